#include "tests/support/database.h"

#include <mysql.h>

#include <chrono>
#include <cstdlib>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "base/abandon.h"

namespace sztanga::test {

bool haveDatabase() {
    const char* u = std::getenv("SZTANGA_DB_USER");
    return u && *u;
}

db::Settings testSettings() {
    static std::once_flag once;
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
    return db::Settings::fromEnv();
}

void resetDatabase() {
    for (const char* t : {"uzytkownicy", "zmiany", "cwiczenie", "trening_cel", "trening_rzeczywisty", "wymiary",
                          "przypisania_importu", "serie", "notatki_dnia", "klucze_zapisow", "serie_konta",
                          "objetosc_dni", "najlepsze_serie"}) {
        sql(std::string("TRUNCATE TABLE baza.") + t);
    }
}

Rows sql(std::string_view statement, std::initializer_list<db::Param> params) {
    db::Connector c(testSettings());
    db::Baza b(c);
    db::Result r = b.query(statement, params);
    Rows rows;
    while (r.next()) {
        std::vector<std::string> row;
        for (unsigned i = 0; i < r.columns(); ++i) {
            try {
                // A decimal as the system writes it: "62.50" is "62.5", "60.00" is "60".
                std::string t = r.text(i);
                if (r.decimal(i) && t.find('.') != std::string::npos) {
                    while (t.back() == '0') t.pop_back();
                    if (t.back() == '.') t.pop_back();
                }
                row.push_back(std::move(t));
            } catch (const base::Abandoned&) {
                row.push_back("NULL");
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string sqlValue(std::string_view statement, std::initializer_list<db::Param> params) {
    Rows rows = sql(statement, params);
    if (rows.size() != 1 || rows[0].size() != 1) throw std::runtime_error("sqlValue: not a single value");
    return rows[0][0];
}

std::int64_t sessionStatus(db::Baza& b, std::string_view name) {
    db::Result r = b.query("SHOW SESSION STATUS WHERE Variable_name = ?", {db::text(name)});
    std::int64_t v = r.next() ? r.int64(1) : -1;
    r.release();
    return v;
}

}  // namespace sztanga::test
