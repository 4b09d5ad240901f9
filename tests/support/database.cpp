/*
 * Lets tests look at and change the database directly, past the code under test. The work goes
 * through sql(), which connects anew for a single statement and turns the result into rows of
 * strings. A temporary table or open transaction therefore does not carry over between calls.
 * sessionStatus instead runs on the handle its caller passes, since session counters belong to one
 * connection.
 */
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
    // A variable that is set but empty counts as missing too.
    return u && *u;
}

db::Settings testSettings() {
    static std::once_flag once;
    // mysql_library_init is not thread-safe, so it must run once, before a first connection would
    // trigger it on demand.
    std::call_once(once, [] { mysql_library_init(0, nullptr, nullptr); });
    return db::Settings::fromEnv();
}

void resetDatabase() {
    // TRUNCATE also restarts AUTO_INCREMENT, which DELETE would not, so ids start from 1 again in
    // the next test.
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
                // Without a point the zeros are significant: "100" must not become "1". With one,
                // the loop stops at the point at the latest, so "0.00" ends as "0".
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
    // No row at all throws as well, so a missing row is not mistaken for an empty value.
    if (rows.size() != 1 || rows[0].size() != 1) throw std::runtime_error("sqlValue: not a single value");
    return rows[0][0];
}

Rows setSummaryMismatches() {
    // Comparing from the summary side cannot find a summary row that is absent, so the 'bez
    // licznika' and 'bez dnia' branches start from the sets. IFNULL matters when no sets are left:
    // a stale 500 <> NULL would select nothing, while 500 <> 0 reports the row. Sets marked
    // 'rozgrzewka' count in serie_konta only. For 50 x 10, maks is 50 * (30 + 10) = 2000 and
    // objetosc is 500.
    return sql("SELECT 'konto', K.id_uzytkownik, K.ile FROM baza.serie_konta AS K WHERE K.ile <> (SELECT COUNT(*) "
            "FROM baza.serie AS S WHERE S.id_uzytkownik = K.id_uzytkownik) "
            "UNION ALL SELECT 'bez licznika', S.id_uzytkownik, COUNT(*) FROM baza.serie AS S WHERE NOT EXISTS "
            "(SELECT 1 FROM baza.serie_konta AS K WHERE K.id_uzytkownik = S.id_uzytkownik) GROUP BY S.id_uzytkownik "
            "UNION ALL SELECT 'dzien', O.data_t, O.objetosc FROM baza.objetosc_dni AS O WHERE O.objetosc <> "
            "(SELECT IFNULL(SUM(S.ciezar * S.powtorzenia), 0) FROM baza.serie AS S WHERE S.id_uzytkownik = "
            "O.id_uzytkownik AND S.id_cwiczenia = O.id_cwiczenia AND S.data_t = O.data_t AND S.rodzaj <> 'rozgrzewka') "
            "UNION ALL SELECT 'bez dnia', S.data_t, COUNT(*) FROM baza.serie AS S WHERE S.rodzaj <> 'rozgrzewka' AND "
            "NOT EXISTS (SELECT 1 FROM baza.objetosc_dni AS O WHERE O.id_uzytkownik = S.id_uzytkownik AND "
            "O.id_cwiczenia = S.id_cwiczenia AND O.data_t = S.data_t) GROUP BY S.id_uzytkownik, S.id_cwiczenia, S.data_t "
            "UNION ALL SELECT 'najlepsze', N.id_cwiczenia, N.ile FROM baza.najlepsze_serie AS N WHERE "
            "(N.ile, N.ciezar, N.maks, N.objetosc) <> (SELECT COUNT(*), IFNULL(MAX(S.ciezar), 0), "
            "IFNULL(MAX(S.ciezar * (30 + S.powtorzenia)), 0), IFNULL(MAX(S.ciezar * S.powtorzenia), 0) FROM "
            "baza.serie AS S WHERE S.id_uzytkownik = N.id_uzytkownik AND S.id_cwiczenia = N.id_cwiczenia AND "
            "S.rodzaj <> 'rozgrzewka')");
}

std::int64_t sessionStatus(db::Baza& b, std::string_view name) {
    db::Result r = b.query("SHOW SESSION STATUS WHERE Variable_name = ?", {db::text(name)});
    // Column 0 is the variable's name and column 1 its value; -1 means the server knows no such
    // variable.
    std::int64_t v = r.next() ? r.int64(1) : -1;
    r.release();
    return v;
}

}  // namespace sztanga::test
