// "/obwody/": the waist and hips history of the user, newest first, beside
// the weight history of the measurements page (whose script shows it there).
// Changes nothing.
//
// A page beside the original ones: none of its output is fixed for
// compatibility.
#include "pages/daty.h"
#include "progress/obwody.h"

#include <cstdint>
#include <string>
#include <vector>

#include "db/baza.h"
#include "pages/dziesietna_bazy.h"
#include "server/render.h"
#include "server/sesje.h"
#include "tmpl/value.h"

namespace sztanga {
namespace {

struct Pomiar {
    std::string Wymiar;  // "81,5"
    std::string Data;   // "2026-12-22"
    std::string Dzien;  // "22.12.2026"
};

struct Obwody {
    std::vector<Pomiar> Talia;
    std::vector<Pomiar> Biodra;
};

}  // namespace
}  // namespace sztanga

template <>
struct tmpl::Describe<sztanga::Pomiar> {
    using T = sztanga::Pomiar;
    static constexpr auto fields =
        std::make_tuple(field("Wymiar", &T::Wymiar), field("Data", &T::Data), field("Dzien", &T::Dzien));
};
template <>
struct tmpl::Describe<sztanga::Obwody> {
    using T = sztanga::Obwody;
    static constexpr auto fields = std::make_tuple(field("Talia", &T::Talia), field("Biodra", &T::Biodra));
};

namespace sztanga {

void obwody(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    const std::string id = getCookie(app, w, r);

    Obwody o;
    db::Baza b(app.db);
    db::Result wiersze = b.query(
        "SELECT wymiar, nazwa, data FROM wymiary WHERE id_uzytkownik=? AND nazwa IN ('talia', 'biodra') "
        "ORDER BY data DESC",
        {db::text(id)});
    while (wiersze.next()) {
        Pomiar p;
        p.Wymiar = zPrzecinkiem(dziesietna(wiersze, 0));
        const std::string nazwa = wiersze.text(1);
        p.Data = wiersze.text(2);
        p.Dzien = dataPolska(p.Data);
        (nazwa == "talia" ? o.Talia : o.Biodra).push_back(std::move(p));
    }
    renderFile(w, "obwody.html", tmpl::value(o));
}

}  // namespace sztanga
