// "/import/": a file from Sztanga's own export, Strong or Hevy into the log.
// A POST with "Akcja" "wczytaj" and the file "Plik" reads it and shows the
// preview; "sprawdz" shows it again with the posted choices for the names
// the catalogue lacks; "zapisz" writes it in one transaction.  Between the
// requests the file waits, read, in the import's bounded cache under a token
// ("Podglad").  Nothing is written before "zapisz"; other methods show the
// upload form.
//
// A page beside the original ones: none of its output is fixed for
// compatibility.
#include "wymiana/import.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "base/abandon.h"
#include "base/console.h"
#include "wymiana/limity.h"
#include "wymiana/podglad.h"
#include "wymiana/schowek.h"
#include "wymiana/wczytaj.h"
#include "wymiana/zapis.h"
#include "db/baza.h"
#include "pages/daty.h"
#include "server/render.h"
#include "server/sesje.h"
#include "tmpl/value.h"

namespace sztanga {
namespace {

// Turns an uploaded training file into log entries over several requests, and shows each stage on
// one page. importDanych branches on the posted action: the file is read and put into the cache
// under a token, previewed again from there, and in the end claimed and written. Each stage only
// fills a StronaImportu, which is rendered once at the end through the Describe lists below. pokaz
// turns the reading and its counts into the preview, both for the first look and when a save finds
// errors.
struct Opcja {
    std::string Wartosc, Nazwa;
    bool Wybrana = false;
};

// One name from the file that the user has to decide on, with the list to choose from and the
// number of records that depend on it.
struct Nieznana {
    std::string Pole;  // the index in the file, for the field names
    std::string ZPliku, Rodzaj;
    std::int64_t Rekordow = 0;
    std::vector<Opcja> Opcje;
};

// A name that needs no question: ZPliku is how the file spells it, Cel the exercise its records go
// to.
struct Znana {
    std::string ZPliku, Cel;
    std::int64_t Rekordow = 0;
};

// A line of the file that could not be used, with the reason.
struct Wiersz {
    std::int64_t Linia = 0;
    std::string Powod;
};

// Everything the template may show, for each stage of the page. The defaults describe the bare
// upload form, so a branch sets only what its stage needs.
struct StronaImportu {
    std::string Blad;
    // Blad is a single message about the request as a whole; these come from counting the file
    // against the user's data and are shown with the preview.
    std::vector<std::string> Bledy;
    bool Podglad = false;
    std::string Token, Format;
    std::int64_t Dni = 0;
    std::string Pierwszy, Ostatni;
    std::int64_t DoDodania = 0, JuzSa = 0, WPlikuDwa = 0, Pominiete = 0, Rozgrzewek = 0, BezPowtorzen = 0;
    std::int64_t PomiarowDoDodania = 0, PomiarowJuzSa = 0, PlanuDoDodania = 0, PlanuJuzJest = 0, NowychCwiczen = 0;
    bool Ustawienia = false;
    // The unit question, for a file that does not name its unit.
    bool PytajOJednostke = false, Funty = false;
    // One set of the file as written, then as it would be stored if read in kilograms and in
    // pounds, so that the user can recognise the right unit.
    std::string Probka, ProbkaKg, ProbkaLb;
    std::vector<Wiersz> Niezrozumiane;
    // Taken from the reader's own total, not from the length of the list above.
    std::int64_t Niezrozumianych = 0;
    std::vector<Znana> Znane;
    std::vector<Nieznana> Nieznane;
    std::vector<std::string> Rodzaje;
    bool Zapisano = false;
    std::int64_t ZapisanoRekordow = 0, ZapisanoPomiarow = 0, ZapisanoPlanu = 0, ZapisanoCwiczen = 0;
    std::int64_t ZapisanoSerii = 0, ZapisanoNotatek = 0;
    bool ZapisanoUstawienia = false;
    // The page gets its limit from the same constant that importDanych checks.
    std::int64_t NajwiekszyPlik = static_cast<std::int64_t>(wymiana::kNajwiekszyPlik);
};

}  // namespace
}  // namespace sztanga

// Specialisations of tmpl::Describe cannot stand inside namespace sztanga, so it is closed above
// and reopened below. They must also come before the first tmpl::value call that needs them.
template <>
struct tmpl::Describe<sztanga::Opcja> {
    using T = sztanga::Opcja;
    // The string is the name the template uses and the pointer is the member behind it.
    static constexpr auto fields =
        std::make_tuple(field("Wartosc", &T::Wartosc), field("Nazwa", &T::Nazwa), field("Wybrana", &T::Wybrana));
};
template <>
struct tmpl::Describe<sztanga::Nieznana> {
    using T = sztanga::Nieznana;
    static constexpr auto fields = std::make_tuple(field("Pole", &T::Pole), field("ZPliku", &T::ZPliku),
                                                   field("Rodzaj", &T::Rodzaj), field("Rekordow", &T::Rekordow),
                                                   field("Opcje", &T::Opcje));
};
template <>
struct tmpl::Describe<sztanga::Znana> {
    using T = sztanga::Znana;
    static constexpr auto fields =
        std::make_tuple(field("ZPliku", &T::ZPliku), field("Cel", &T::Cel), field("Rekordow", &T::Rekordow));
};
template <>
struct tmpl::Describe<sztanga::Wiersz> {
    using T = sztanga::Wiersz;
    static constexpr auto fields = std::make_tuple(field("Linia", &T::Linia), field("Powod", &T::Powod));
};
// A member added to StronaImportu does not reach the template until it is listed here.
template <>
struct tmpl::Describe<sztanga::StronaImportu> {
    using T = sztanga::StronaImportu;
    static constexpr auto fields = std::make_tuple(
        field("Blad", &T::Blad), field("Bledy", &T::Bledy), field("Podglad", &T::Podglad), field("Token", &T::Token),
        field("Format", &T::Format), field("Dni", &T::Dni), field("Pierwszy", &T::Pierwszy),
        field("Ostatni", &T::Ostatni), field("DoDodania", &T::DoDodania), field("JuzSa", &T::JuzSa),
        field("WPlikuDwa", &T::WPlikuDwa), field("Pominiete", &T::Pominiete), field("Rozgrzewek", &T::Rozgrzewek),
        field("BezPowtorzen", &T::BezPowtorzen), field("PomiarowDoDodania", &T::PomiarowDoDodania),
        field("PomiarowJuzSa", &T::PomiarowJuzSa), field("PlanuDoDodania", &T::PlanuDoDodania),
        field("PlanuJuzJest", &T::PlanuJuzJest), field("NowychCwiczen", &T::NowychCwiczen),
        field("Ustawienia", &T::Ustawienia), field("PytajOJednostke", &T::PytajOJednostke),
        field("Funty", &T::Funty), field("Probka", &T::Probka), field("ProbkaKg", &T::ProbkaKg),
        field("ProbkaLb", &T::ProbkaLb), field("Niezrozumiane", &T::Niezrozumiane),
        field("Niezrozumianych", &T::Niezrozumianych), field("Znane", &T::Znane), field("Nieznane", &T::Nieznane),
        field("Rodzaje", &T::Rodzaje), field("Zapisano", &T::Zapisano), field("ZapisanoRekordow", &T::ZapisanoRekordow),
        field("ZapisanoPomiarow", &T::ZapisanoPomiarow), field("ZapisanoPlanu", &T::ZapisanoPlanu),
        field("ZapisanoCwiczen", &T::ZapisanoCwiczen), field("ZapisanoSerii", &T::ZapisanoSerii),
        field("ZapisanoNotatek", &T::ZapisanoNotatek), field("ZapisanoUstawienia", &T::ZapisanoUstawienia),
        field("NajwiekszyPlik", &T::NajwiekszyPlik));
};

namespace sztanga {
namespace {

// The exercises offered as targets: the user's own and the shared ones, without those marked as
// duplicates.
constexpr const char* kWidoczne =
    "SELECT nazwa FROM baza.cwiczenie WHERE (uzytkownik=? OR uzytkownik=1) AND duplikat=0 ORDER BY nazwa";
// Empty kinds are left out, so that the list of suggestions has no blank entry.
constexpr const char* kRodzaje =
    "SELECT DISTINCT rodzaj FROM baza.cwiczenie WHERE (uzytkownik=? OR uzytkownik=1) AND rodzaj<>'' ORDER BY rodzaj";

// Sizes are counted without a sign, while the page's fields are signed 64-bit numbers.
std::int64_t ile(std::size_t n) { return static_cast<std::int64_t>(n); }

// The limit is spelled out in the text, so it has to change together with kNajwiekszyPlik.
constexpr const char* kZaDuzy = "Plik jest większy niż 10 MiB; podziel go na mniejsze części. Nic nie zapisano.";
constexpr const char* kWygasl =
    "Ten podgląd wygasł albo zastąpił go nowszy. Wczytaj plik jeszcze raz; nic nie zapisano.";

// A weight as the file writes it: "102.5" as "102,5".
std::string liczbaPolska(double v) {
    // std::to_string writes six decimals, so 102.5 arrives as "102.500000"; anything finer is
    // rounded away.
    std::string s = std::to_string(v);
    // The dot stops the trimming, so the zeros of a whole number survive: "100.000000" becomes
    // "100." and the next step takes the dot off, giving "100".
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    for (char& c : s)
        if (c == '.') c = ',';
    return s;
}

// The file read in the unit the preview's form chose ("Jednostka" "lb"),
// when the file does not name its own.
std::shared_ptr<const wymiana::Wczytany> wJednostce(std::shared_ptr<const wymiana::Wczytany> w, const http::Request& r,
                                                  bool& funty) {
    // The posted unit counts only when the file leaves its unit open; for a file that names it the
    // field is ignored. The flag also goes back to the caller, so that the form keeps the choice.
    funty = w->jednostkaNieznana && r.formValue("Jednostka") == "lb";
    if (!funty) return w;
    // The pounds are applied to a copy. The cached reading stays as the file gave it, so switching
    // between units never converts twice.
    return std::make_shared<const wymiana::Wczytany>(wymiana::wFuntach(*w));
}

// Expects counts made from this same reading, in the unit already chosen; otherwise the numbers
// and the names would not belong together.
void pokaz(db::Baza& b, const std::string& id, const std::string& token, const wymiana::Wczytany& w,
           const wymiana::Podglad& p, StronaImportu& s) {
    s.Podglad = true;
    if (w.jednostkaNieznana) {
        s.PytajOJednostke = true;
        // Without a usable sample the unit is still asked for, just with no example.
        if (w.probka) {
            const auto& x = *w.probka;
            s.Probka = "wiersz " + std::to_string(x.linia) + ", " + x.nazwa + ": " + liczbaPolska(x.ciezar) + " × " +
                       std::to_string(x.powtorzenia);
            // The same number is taken once as kilograms and once multiplied by kFunt, with the
            // same rounding, so the two lines differ only in the unit.
            s.ProbkaKg = zPrzecinkiem(wymiana::kgDoSetnych(x.ciezar)) + " kg × " + std::to_string(x.powtorzenia);
            s.ProbkaLb =
                zPrzecinkiem(wymiana::kgDoSetnych(x.ciezar * wymiana::kFunt)) + " kg × " + std::to_string(x.powtorzenia);
        }
    }
    s.Token = token;
    s.Format = w.format;
    s.Bledy = p.bledy;
    s.Dni = ile(p.dni);
    s.Pierwszy = dataPolska(p.pierwszy);
    s.Ostatni = dataPolska(p.ostatni);
    s.DoDodania = ile(p.doDodania), s.JuzSa = ile(p.juzSa), s.WPlikuDwa = ile(p.wPlikuDwa), s.Pominiete = ile(p.pominiete);
    s.Rozgrzewek = ile(w.rozgrzewek), s.BezPowtorzen = ile(w.bezPowtorzen);
    s.PomiarowDoDodania = ile(p.pomiarowDoDodania), s.PomiarowJuzSa = ile(p.pomiarowJuzSa);
    s.PlanuDoDodania = ile(p.planuDoDodania), s.PlanuJuzJest = ile(p.planuJuzJest);
    s.NowychCwiczen = ile(p.nowychCwiczen);
    s.Ustawienia = p.ustawienia;
    for (const auto& n : w.niezrozumiane) s.Niezrozumiane.push_back({ile(n.linia), n.powod});
    s.Niezrozumianych = ile(w.wszystkichNiezrozumianych);

    std::vector<std::string> widoczne;
    std::size_t nieznanych = 0;
    // Counts the names that need a decision: neither found in the catalogue nor described by a
    // backup. Each true adds 1.
    for (const auto& n : p.nazwy) nieznanych += !n.znana && !n.zKopii;
    // Past the bound the preview says so (p.bledy) instead of a form too
    // large for one page.
    const bool zaDuzo = nieznanych > wymiana::kLimitNieznanychNazw;
    // The catalogue is read only when there are lists to build from it.
    if (nieznanych && !zaDuzo) {
        db::Result r = b.query(kWidoczne, {db::text(id)});
        while (r.next()) widoczne.push_back(r.text(0));
        db::Result k = b.query(kRodzaje, {db::text(id)});
        // The set sorts the kinds and removes repeats, so "nogi" appears once even if the
        // catalogue has it too. The six fixed kinds are offered even when no exercise uses them
        // yet.
        std::set<std::string> rodzaje = {"nogi", "plecy", "klatka", "barki", "ramiona", "brzuch"};
        while (k.next()) rodzaje.insert(k.text(0));
        s.Rodzaje.assign(rodzaje.begin(), rodzaje.end());
    }
    for (const auto& n : p.nazwy) {
        // An exercise that comes from a backup is listed as settled as well, with a remark that it
        // will be created as the user's own.
        if (n.znana || n.zKopii) {
            s.Znane.push_back({n.zPliku, n.zKopii ? n.cel + " (nowe własne, z kopii)" : n.cel, ile(n.rekordow)});
            continue;
        }
        // Past the limit the names without a match are left out one by one, while the settled ones
        // are still listed.
        if (zaDuzo) continue;
        // The values follow the order of Nieznana's members. The index, not the name, identifies
        // the field, so any characters in the name do no harm to the form.
        Nieznana x{std::to_string(n.indeks), n.zPliku, n.rodzaj, ile(n.rekordow), {}};
        // Room for each visible exercise and the two fixed choices.
        x.Opcje.reserve(widoczne.size() + 2);
        // Short, so that a phone's narrow list shows them whole (the name stands beside).
        x.Opcje.push_back({wymiana::kNowe, "Nowe własne", n.wybor == wymiana::kNowe});
        x.Opcje.push_back({wymiana::kPomin, "Pomiń", n.wybor == wymiana::kPomin});
        // The option equal to the current choice is preselected, so a choice already posted is
        // still there when the preview is shown again.
        for (const auto& v : widoczne) x.Opcje.push_back({v, v, v == n.wybor});
        s.Nieznane.push_back(std::move(x));
    }
}

}  // namespace

void importDanych(App& app, wymiana::Schowek& schowek, http::Response& w, http::Request& r) {
    if (brakDostepu(app, w, r)) return;
    const std::string id = getCookie(app, w, r);
    db::Baza b(app.db);
    StronaImportu s;

    if (r.method == "POST") {
        const std::string akcja = r.formValue("Akcja");
        if (akcja == "wczytaj") {
            // A missing, an empty and an oversized file are told apart before any parsing, each
            // with its own message.
            const auto plik = http::uploadedFile(r, "Plik");
            if (!plik) {
                s.Blad = "Nie wybrano pliku: wybierz plik do importu.";
            } else if (plik->empty()) {
                s.Blad = "Wybrany plik jest pusty (0 bajtów); nic nie zapisano.";
            } else if (plik->size() > wymiana::kNajwiekszyPlik) {
                s.Blad = kZaDuzy;
            } else {
                auto v = wymiana::wczytaj(*plik);
                // The reader returns either an error with a text for the user or the whole
                // reading; nothing goes into the cache on an error.
                if (auto* blad = std::get_if<wymiana::BladPliku>(&v)) {
                    s.Blad = "Nie wczytano pliku. " + blad->tekst + " Nic nie zapisano.";
                } else {
                    // The reading becomes shared and const: this request can go on using it after
                    // the cache has got its pointer, and neither side can alter it.
                    auto wczytany = std::make_shared<const wymiana::Wczytany>(std::move(std::get<wymiana::Wczytany>(v)));
                    // Tells apart the two reasons for getting no token: zero means that the user's
                    // previous import is just being saved, anything else is the number of seconds
                    // until there is room.
                    std::chrono::seconds za{0};
                    const auto token = schowek.wloz(id, wczytany, app.now(), &za);
                    if (!token && za.count() == 0) {
                        s.Blad = "Poprzedni import właśnie się zapisuje; wczytaj ten plik za chwilę. Nic nie zapisano.";
                    } else if (!token) {
                        // Rounds up to whole minutes, so that nobody is told to come back too
                        // early: 60 seconds give 1 and 61 give 2. It is never less than 1.
                        const auto minut = std::max<long long>(1, (za.count() + 59) / 60);
                        s.Blad = "Serwer trzyma teraz tyle podglądów importu innych osób, ile może; miejsce zwolni się "
                                 "za około " + std::to_string(minut) + " min. Wczytaj plik wtedy jeszcze raz; nic nie zapisano.";
                    } else {
                        pokaz(b, id, *token, *wczytany, wymiana::policz(b, id, *wczytany, r), s);
                    }
                }
            }
        } else if (akcja == "sprawdz") {
            const std::string token = r.formValue("Podglad");
            bool funty = false;
            // The token is looked up together with the user's id; an empty result is reported as
            // an expired preview.
            auto wczytany = schowek.wez(id, token, app.now());
            if (!wczytany) {
                s.Blad = kWygasl;
            } else {
                // The unit has to be settled before policz, since the counts are made from the
                // converted weights.
                wczytany = wJednostce(std::move(wczytany), r, funty);
                s.Funty = funty;
                pokaz(b, id, token, *wczytany, wymiana::policz(b, id, *wczytany, r), s);
            }
        } else if (akcja == "zapisz") {
            const std::string token = r.formValue("Podglad");
            // The claim makes a second post of the same preview (a double
            // click, another tab) wait for nothing: it is told, and writes nothing.
            wymiana::Schowek::Zapis zajety = schowek.zajmij(id, token, app.now());
            // Asked before the file itself, so that a repeated post hears that the import is
            // stored and not that its preview has expired.
            if (zajety.juzZapisany()) {
                s.Blad = "Nic nie dodano: ten import jest już zapisany.";
            } else if (!zajety.plik()) {
                s.Blad = kWygasl;
            } else {
                bool funty = false;
                const auto wczytany = wJednostce(zajety.plik(), r, funty);
                s.Funty = funty;
                // Declared outside the try block because zapisz fills it and the code after the
                // handler still needs its errors.
                wymiana::Podglad p;
                wymiana::Zapisane z;
                bool odmowa = false;
                try {
                    // Gets the request again, so the names are decided by the choices posted with
                    // this save and not by those of the last preview.
                    z = wymiana::zapisz(b, id, *wczytany, r, p);
                } catch (const base::Abandoned& e) {
                    // The transaction has rolled back: nothing of it is stored,
                    // and the preview can be committed again.
                    base::errorLine(std::string("import ") + id + ": " + e.what());
                    odmowa = true;
                }
                if (odmowa) {
                    s.Blad = "Nie zapisano importu: baza danych odmówiła zapisu albo połączenie z nią zostało "
                             "zerwane. Nic nie zapisano; spróbuj zapisać jeszcze raz za chwilę.";
                } else if (!p.bledy.empty()) {
                    // Errors found while saving bring the preview back under the same token. The
                    // import is not marked as saved, so the user can correct the choices and post
                    // again.
                    pokaz(b, id, token, *wczytany, p, s);
                } else {
                    // Marked only after a write without errors; done any sooner, a failed import
                    // would be refused as already saved on the next try.
                    zajety.zapisany();
                    s.Zapisano = true;
                    s.ZapisanoRekordow = static_cast<std::int64_t>(z.rekordow);
                    s.ZapisanoPomiarow = static_cast<std::int64_t>(z.pomiarow);
                    s.ZapisanoPlanu = static_cast<std::int64_t>(z.planu);
                    s.ZapisanoCwiczen = static_cast<std::int64_t>(z.cwiczen);
                    s.ZapisanoSerii = static_cast<std::int64_t>(z.serii);
                    s.ZapisanoNotatek = static_cast<std::int64_t>(z.notatek);
                    s.ZapisanoUstawienia = z.ustawienia;
                    // The console line holds the user's id and four counts, in the order records,
                    // measurements, plan rows and new exercises.
                    app.console.line("import " + id + " " + std::to_string(z.rekordow) + " " +
                                     std::to_string(z.pomiarow) + " " + std::to_string(z.planu) + " " +
                                     std::to_string(z.cwiczen));
                }
            }
        }
    }
    // Any other method or an unknown action arrives here with the defaults untouched and gets the
    // upload form.
    renderFile(w, "import.html", tmpl::value(s));
}

// Builds the page for an oversized file without a request, a user or the database. Only the body
// is returned, so the caller has to set the status and the headers itself.
std::string stronaZaDuzegoPliku() {
    StronaImportu s;
    s.Blad = kZaDuzy;
    http::Response w;
    renderFile(w, "import.html", tmpl::value(s));
    return std::move(w.body);
}

}  // namespace sztanga
