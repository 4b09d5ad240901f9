// "/wymiary/": a POST stores waist, hips and weight with today's date; every
// visit lists the user's weight history.
//
// Fixed for compatibility: the weight history in the console's record form,
// printed after the page on a visit that is not a POST, and nothing on a POST.
#include "progress/wymiary.h"

#include <optional>
#include <string>
#include <vector>

#include "db/baza.h"
#include "pages/dziesietna_bazy.h"
#include "pages/records.h"
#include "progress/limity.h"
#include "server/account_lock.h"
#include "server/odmowa.h"
#include "server/render.h"
#include "server/sesje.h"
#include "tmpl/format.h"

namespace sztanga {

namespace {

constexpr const char* kTalia = "INSERT INTO  baza.wymiary ( id_uzytkownik, wymiar, nazwa, data)  VALUES ( ?,?,'talia',?)";
constexpr const char* kBiodra =
    "INSERT INTO  baza.wymiary ( id_uzytkownik, wymiar, nazwa, data)  VALUES ( ?,?,'biodra',?)";
constexpr const char* kWaga = "INSERT INTO  baza.wymiary ( id_uzytkownik, wymiar, nazwa, data)  VALUES ( ?,?,'waga',?)";
constexpr const char* kHistoriaWagi = "SELECT wymiar, nazwa, data from wymiary where nazwa='waga' and id_uzytkownik=?";
constexpr const char* kDzisiejsze =
    "SELECT COUNT(*) FROM baza.wymiary WHERE id_uzytkownik=? AND nazwa='waga' AND data=?";
constexpr const char* kDlugoscHistorii = "SELECT COUNT(*) FROM baza.wymiary WHERE id_uzytkownik=? AND nazwa='waga'";

const std::string kZlyPomiar =
    "Nie zapisano pomiarów — talia, biodra i waga to liczby od 0 do 1000 z najwyżej jednym miejscem po przecinku, "
    "np. 80,4.";
const std::string kDzisDosc = "Nie zapisano pomiarów — dziennie możesz zapisać najwyżej " +
                              std::to_string(kLimitPomiarowDziennie) + " pomiarów. Kolejne zapiszesz jutro.";
const std::string kHistoriaZaDluga = "Historia wagi ma ponad " + std::to_string(kLimitHistoriiWagi) +
                                     " wpisów, więcej niż zmieści jedna strona; nic nie zostało usunięte.";

// A measurement as stored (with a dot), or nothing when it is none.
std::optional<std::string> pomiar(const std::string& tekst) {
    const auto d = czytajDziesietna(tekst, 1);
    if (!d || *d < Dziesietna::zCalych(0) || *d > Dziesietna::zCalych(1000)) return std::nullopt;
    return zKropka(*d);
}

std::int64_t liczba(db::Baza& b, const char* sql, std::initializer_list<db::Param> params) {
    db::Result r = b.query(sql, params);
    return r.next() ? r.int64(0) : 0;
}

}  // namespace

void wymiary(App& app, http::Response& w, http::Request& r) {
    db::Baza b(app.db);
    if (brakDostepu(app, w, r)) return;
    const std::string id = getCookie(app, w, r);

    // The inserts' results are held until the handler returns.
    db::Result talia, biodra, waga;
    const bool post = r.method == "POST";
    if (post) {
        const auto t = pomiar(r.formValue("talia"));
        const auto bi = pomiar(r.formValue("biodra"));
        const auto wa = pomiar(r.formValue("waga"));
        const std::string dzis = app.today();
        if (!t || !bi || !wa) {
            odmowa(w, kZlyPomiar);
        } else {
            // The day's count and the three rows are one step, and the rows
            // are stored together or not at all.
            AccountLock blokada(b, id);
            if (liczba(b, kDzisiejsze, {db::text(id), db::text(dzis)}) >= kLimitPomiarowDziennie) {
                odmowa(w, kDzisDosc);
            } else {
                talia = b.query(kTalia, {db::text(id), db::text(*t), db::text(dzis)});
                biodra = b.query(kBiodra, {db::text(id), db::text(*bi), db::text(dzis)});
                waga = b.query(kWaga, {db::text(id), db::text(*wa), db::text(dzis)});
            }
            blokada.commit();
        }
    }

    // A history too long for one page is refused before it is read.
    if (liczba(b, kDlugoscHistorii, {db::text(id)}) > kLimitHistoriiWagi) {
        zbytDuzo(w, kHistoriaZaDluga);
        return;
    }

    std::vector<Wymiary> lista;
    db::Result historia = b.query(kHistoriaWagi, {db::text(id)});
    while (historia.next()) {
        Wymiary x;
        x.Wymiar = zPrzecinkiem(dziesietna(historia, 0));
        x.Nazwa = historia.text(1);
        x.Data = historia.text(2);
        lista.push_back(x);
    }
    const tmpl::Value dane = tmpl::value(lista);
    renderIndex(w, app.templates.tmpl5, dane);
    if (!post) app.console.line(tmpl::format(dane));
}

}  // namespace sztanga
