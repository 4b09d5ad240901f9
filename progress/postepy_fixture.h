#pragma once
// Shared by the results and measurements tests: a clean database with the
// shared catalogue owner (id 1), the user "ala" with a session, and helpers
// that write plan and log rows directly.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/handler_test.h"

namespace sztanga::test {

class Postepy : public HandlerTest {
protected:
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
};

}  // namespace sztanga::test
