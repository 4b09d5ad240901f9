// "/edytujcwiczenie/": the user's own exercise named in "Nazwa": its form,
// and on a POST ("Cwiczenie" is its catalogue id, which must be the user's
// own):
//   "Akcja" "zapisz": the new "NowaNazwa", "Rodzaj", "Opis" and "Zdjecie".
//     A name that the user already sees (shared or own, compared as every
//     page compares names) is refused, as adding is.  The history, the plan
//     row and the import's choices point at the id, so they follow.
//   "Akcja" "polacz": merges it into "Cel" (another exercise the user sees;
//     catalogue/laczenie.h), then shows the own-exercise page with a note of
//     how many workouts moved and how many days were folded.
// The page also says how many workouts the exercise holds before it is
// deleted ("/usuncwiczenie/"), and offers the merge instead.
#include "catalogue/edycja_cwiczenia.h"

#include <charconv>
#include <optional>
#include <string>

#include "catalogue/laczenie.h"
#include "catalogue/wlasne_cwiczenia.h"
#include "db/baza.h"
#include "pages/records.h"
#include "server/account_lock.h"
#include "server/odmowa.h"
#include "server/render.h"
#include "server/sesje.h"

namespace sztanga {

namespace {

constexpr const char* kPoNazwie =
    "SELECT id_cwiczenie, nazwa, rodzaj, opis, zdjecie FROM baza.cwiczenie WHERE nazwa = ? AND uzytkownik = ? "
    "ORDER BY duplikat, id_cwiczenie LIMIT 1";
constexpr const char* kPoId =
    "SELECT id_cwiczenie, nazwa, rodzaj, opis, zdjecie FROM baza.cwiczenie WHERE id_cwiczenie = ? AND uzytkownik = ?";
constexpr const char* kTreningi =
    "SELECT COUNT(*) FROM baza.trening_rzeczywisty WHERE id_cwiczenia = ? AND id_uzytkownik = ?";
constexpr const char* kInne =
    "SELECT nazwa FROM baza.cwiczenie WHERE (uzytkownik = ? OR uzytkownik = 1) AND id_cwiczenie <> ? "
    "GROUP BY nazwa ORDER BY nazwa";
constexpr const char* kNazwaZajeta =
    "SELECT COUNT(*) FROM baza.cwiczenie WHERE nazwa = ? AND (uzytkownik = ? OR uzytkownik = 1) AND id_cwiczenie <> ?";
constexpr const char* kZmien =
    "UPDATE baza.cwiczenie SET nazwa = ?, rodzaj = ?, opis = ?, zdjecie = ? WHERE id_cwiczenie = ? AND uzytkownik = ?";
// The target of a merge: the user's own row of the name before a shared one.
constexpr const char* kCel =
    "SELECT id_cwiczenie FROM baza.cwiczenie WHERE nazwa = ? AND (uzytkownik = ? OR uzytkownik = 1) AND "
    "id_cwiczenie <> ? ORDER BY uzytkownik = 1, duplikat, id_cwiczenie LIMIT 1";

const std::string kZajeta =
    "Nie zapisano — masz już ćwiczenie o tej nazwie (własne albo wspólne). Wielkość liter i spacje na końcu nie "
    "odróżniają nazw; wybierz inną nazwę.";

// Characters of UTF-8 text (the columns count characters).
std::size_t znaki(const std::string& s) {
    std::size_t n = 0;
    for (unsigned char c : s)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

std::string treningi(std::int64_t n) {
    const std::int64_t d = n % 10, s = n % 100;
    const char* slowo = n == 1 ? "zapisany trening"
                        : (d >= 2 && d <= 4 && (s < 12 || s > 14)) ? "zapisane treningi"
                                                                   : "zapisanych treningów";
    return std::to_string(n) + " " + slowo;
}

std::string dni(std::int64_t n) { return std::to_string(n) + (n == 1 ? " dzień" : " dni"); }

bool czytaj(db::Baza& b, const char* sql, std::initializer_list<db::Param> p, EdycjaCwiczenia& e) {
    db::Result r = b.query(sql, p);
    if (!r.next()) return false;
    e.Wlasne = true;
    e.Cwiczenie = r.int64(0);
    e.Nazwa = r.text(1);
    e.Rodzaj = r.text(2);
    e.Opis = r.text(3);
    e.Zdjecie = r.text(4);
    return true;
}

void uzupelnij(db::Baza& b, const std::string& id, EdycjaCwiczenia& e) {
    if (!e.Wlasne) return;
    {
        db::Result r = b.query(kTreningi, {db::integer(e.Cwiczenie), db::text(id)});
        e.Treningi = r.next() ? r.int64(0) : 0;
    }
    e.TreningiSlownie = treningi(e.Treningi);
    db::Result inne = b.query(kInne, {db::text(id), db::integer(e.Cwiczenie)});
    while (inne.next()) e.Inne.push_back(inne.text(0));
}

std::optional<std::string> zmien(db::Baza& b, http::Request& r, const std::string& id, EdycjaCwiczenia& e) {
    const std::string nazwa = r.formValue("NowaNazwa");
    const std::string rodzaj = r.formValue("Rodzaj");
    const std::string opis = r.formValue("Opis");
    const std::string zdjecie = r.formValue("Zdjecie");
    if (nazwa.find_first_not_of(" \t\r\n") == std::string::npos) return "Nie zapisano — nazwa nie może być pusta.";
    if (znaki(nazwa) > 255 || znaki(rodzaj) > 255)
        return "Nie zapisano — nazwa i partia mięśni mają najwyżej 255 znaków.";
    if (znaki(opis) > 10000) return "Nie zapisano — opis ma najwyżej 10 000 znaków.";
    if (znaki(zdjecie) > 2048) return "Nie zapisano — adres ilustracji ma najwyżej 2048 znaków.";
    AccountLock blokada(b, id);
    {
        db::Result zajeta = b.query(kNazwaZajeta, {db::text(nazwa), db::text(id), db::integer(e.Cwiczenie)});
        if (zajeta.next() && zajeta.int64(0) > 0) return kZajeta;
    }
    db::Error err;
    b.tryQuery(kZmien,
               {db::text(nazwa), db::text(rodzaj), db::text(opis), db::text(zdjecie), db::integer(e.Cwiczenie),
                db::text(id)},
               err);
    if (err.code == db::ER_DUP_ENTRY) return kZajeta;
    if (err) throw base::Abandoned(err.text);
    blokada.commit();
    e.Nazwa = nazwa;
    e.Rodzaj = rodzaj;
    e.Opis = opis;
    e.Zdjecie = zdjecie;
    return std::nullopt;
}

}  // namespace

void edycjaCwiczenia(App& app, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    db::Baza b(app.db);
    const std::string id = getCookie(app, w, r);
    EdycjaCwiczenia e;

    if (r.method != "POST") {
        czytaj(b, kPoNazwie, {db::text(r.formValue("Nazwa")), db::text(id)}, e);
    } else {
        const std::string cwiczenie = r.formValue("Cwiczenie");
        std::int64_t numer = 0;
        const auto [koniec, blad] = std::from_chars(cwiczenie.data(), cwiczenie.data() + cwiczenie.size(), numer);
        if (blad != std::errc{} || koniec != cwiczenie.data() + cwiczenie.size()) numer = 0;
        if (numer <= 0 || !czytaj(b, kPoId, {db::integer(numer), db::text(id)}, e)) {
            e.Komunikat = "Nie ma takiego własnego ćwiczenia — nic nie zmieniono.";
            e.Blad = true;
        } else if (r.formValue("Akcja") == "zapisz") {
            const std::string stara = e.Nazwa;
            if (auto blad = zmien(b, r, id, e)) {
                e.Komunikat = *blad;
                e.Blad = true;
            } else {
                e.Komunikat = stara == e.Nazwa ? "Zapisano zmiany ćwiczenia „" + e.Nazwa + "”."
                                               : "Zapisano zmiany: „" + stara + "” nazywa się teraz „" + e.Nazwa +
                                                     "”. Historia, plan i wyniki idą za nim.";
            }
        } else if (r.formValue("Akcja") == "polacz") {
            const std::string celNazwa = r.formValue("Cel");
            std::int64_t cel = 0;
            {
                db::Result c = b.query(kCel, {db::text(celNazwa), db::text(id), db::integer(e.Cwiczenie)});
                if (c.next()) cel = c.int64(0);
            }
            if (cel == 0) {
                e.Komunikat = "Wybierz z listy ćwiczenie, z którym połączyć „" + e.Nazwa + "” — nic nie zmieniono.";
                e.Blad = true;
            } else {
                const Polaczenie p = polacz(b, id, e.Cwiczenie, cel);
                komunikat k;
                k.Opis = "Połączono „" + e.Nazwa + "” z „" + celNazwa + "”: przeniesiono " + treningi(p.przeniesione) +
                         (p.zlozone > 0 ? ", z czego " + dni(p.zlozone) +
                                              " miało już wpis „" + celNazwa + "” i złożono je w jeden wpis"
                                        : "") +
                         (p.plan ? "; plan wskazuje teraz „" + celNazwa + "”" : "") + ". „" + e.Nazwa +
                         "” usunięto.";
                renderFile(w, "zapisano.html", tmpl::value(k));
                db::Result lista;
                stronaWlasnychCwiczen(app, w, b, id, lista);
                return;
            }
        } else {
            e.Komunikat = "Nieznane polecenie — nic nie zmieniono.";
            e.Blad = true;
        }
        if (e.Blad) w.status = 400;
    }
    uzupelnij(b, id, e);
    renderFile(w, "edytujcwiczenie.html", tmpl::value(e));
}

}  // namespace sztanga
