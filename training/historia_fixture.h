#pragma once
// Fixture of the history, correction, target and today routes: ala and ola
// have both recorded the shared "Przysiad" on several days; each has an own
// exercise the other must never reach.
#include <regex>
#include <string>
#include <vector>

#include "training/trening_fixture.h"

namespace sztanga::test {

class Historie : public Trening {
protected:
    void SetUp() override {
        Trening::SetUp();
        if (IsSkipped()) return;
        dzien(2019, 5, 1);
        ola = t->createUser("ola");
        przysiad = t->addExercise("Przysiad", 1, "nogi");
        wlasneAli = t->addExercise("Wiosło Ali", ala, "plecy");
        wlasneOli = t->addExercise("Tajne Oli", ola, "plecy");
        doPlanu(przysiad, ala, 8, 80, 3);
        doPlanu(przysiad, ola, 5, 100, 5);
        wpis(przysiad, ala, "2019-04-26", 8, 80, 3);
        wpis(przysiad, ala, "2019-04-28", 8, 85, 3);
        wpis(przysiad, ala, "2019-04-29", 5, 90, 5);
        wpis(przysiad, ola, "2019-04-27", 5, 100, 5);
        wpis(wlasneOli, ola, "2019-04-27", 1, 1, 1);
    }

    void wpis(std::int64_t cwiczenie, std::int64_t user, const std::string& data, int powt, int ciezar, int serie) {
        sql("INSERT INTO baza.trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t) "
            "VALUES (?, ?, ?, ?, ?, ?)",
            {db::integer(cwiczenie), db::integer(user), db::integer(powt), db::integer(ciezar), db::integer(serie),
             db::text(data)});
    }

    std::int64_t ola = 0, przysiad = 0, wlasneAli = 0, wlasneOli = 0;
};

// The rows of the history table as "date entry volume maximum".
inline std::vector<std::string> wierszeHistorii(const std::string& body) {
    static const std::regex re(
        R"re(<th scope="row">([^<]*)</th>\s*<td class="opis-wpisu">([^<]*)</td>\s*<td class="liczba">([^<]*)</td>\s*<td class="liczba">([^<]*)</td>)re");
    return wszystkie(body, re);
}
// The records as "value date".
inline std::vector<std::string> rekordy(const std::string& body) {
    static const std::regex re(R"re(<dd><strong>([^<]*)</strong> <span class="kiedy">([^<]*)</span></dd>)re");
    return wszystkie(body, re);
}
// The message of a page, "sukces ..." or "blad ...", or "".
inline std::string komunikatStrony(const std::string& body) {
    static const std::regex re(R"re(<div class="komunikat (blad|sukces)"[^>]*>\s*<p>([^<]*)</p>)re");
    std::smatch m;
    return std::regex_search(body, m, re) ? m[1].str() + " " + m[2].str() : "";
}

}  // namespace sztanga::test
