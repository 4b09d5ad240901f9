#pragma once
// Shared by the results and measurements tests: a clean database with the
// shared catalogue owner (id 1), the user "ala" with a session, and helpers
// that write plan and log rows directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "pages/records.h"
#include "server/render.h"
#include "tests/support/harness.h"

namespace sztanga::test {

using Lines = std::vector<std::string>;

inline bool zawiera(const std::string& s, const std::string& what) { return s.find(what) != std::string::npos; }

class Postepy : public ::testing::Test {
protected:
    void SetUp() override {
        if (!haveDatabase()) GTEST_SKIP() << "no test database (SZTANGA_DB_* not set)";
        resetDatabase();
        sql("INSERT INTO baza.uzytkownicy (id_uzytkownik, login, haslo) VALUES (1, 'admin', '!')");
        t.setToday(2019, 5, 1);
        ala = t.createUser("ala");
        alaCookie = t.sessionFor(ala);
    }

    void plan(std::int64_t user, std::int64_t cwiczenie, std::int64_t ciezar) {
        sql("INSERT INTO baza.trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie) VALUES (?, ?, 5, ?, "
            "3)",
            {db::integer(cwiczenie), db::integer(user), db::integer(ciezar)});
    }
    void trening(std::int64_t user, std::int64_t cwiczenie, std::int64_t ciezar, const std::string& dzien) {
        sql("INSERT INTO baza.trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t) "
            "VALUES (?, ?, 5, ?, 3, ?)",
            {db::integer(cwiczenie), db::integer(user), db::integer(ciezar), db::text(dzien)});
    }

    // The access-denied page exactly as the gate writes it.
    static std::string brakDostepu() {
        http::Response w;
        renderFile(w, "brakdostepu.html", tmpl::value(zakladka()));
        return w.body;
    }

    TestApp t;
    std::int64_t ala = 0;
    std::string alaCookie;
};

}  // namespace sztanga::test
