#include "wymiana/podglad.h"

#include <algorithm>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "catalogue/limity.h"
#include "wymiana/limity.h"
#include "wymiana/nazwy.h"
#include "wymiana/pola.h"
#include "pages/dziesietna_bazy.h"
#include "progress/limity.h"
#include "training/limity.h"

namespace sztanga::wymiana {
namespace {

// One exercise the user sees under a name, compared as every page compares
// names (the column's collation: case and trailing spaces do not count).  Of
// rows stored twice before names were unique, the first.
constexpr const char* kZnajdz =
    "SELECT id_cwiczenie, nazwa FROM baza.cwiczenie WHERE nazwa=? AND (uzytkownik=? OR uzytkownik=1) "
    "ORDER BY duplikat<>0, uzytkownik=1, id_cwiczenie LIMIT 1";
// The user's earlier choice for a name of a file, while its exercise is one
// the user still sees (id 0: the name's rows were left out).
constexpr const char* kPrzypisanie =
    "SELECT p.id_cwiczenie, COALESCE(c.nazwa, '') FROM baza.przypisania_importu AS p LEFT JOIN baza.cwiczenie AS c "
    "ON c.id_cwiczenie=p.id_cwiczenie AND (c.uzytkownik=? OR c.uzytkownik=1) "
    "WHERE p.id_uzytkownik=? AND p.nazwa_z_pliku=?";
constexpr const char* kZapisy = "SELECT id_cwiczenia, data_t FROM baza.trening_rzeczywisty WHERE id_uzytkownik=?";
constexpr const char* kPomiary = "SELECT data, nazwa, wymiar FROM baza.wymiary WHERE id_uzytkownik=?";
constexpr const char* kPlan = "SELECT id_cwiczenie FROM baza.trening_cel WHERE id_uzytkownik=?";
constexpr const char* kWlasnych = "SELECT COUNT(*) FROM baza.cwiczenie WHERE uzytkownik=?";

bool znajdz(db::Baza& b, const std::string& id, const std::string& nazwa, std::int64_t& idCwiczenia,
            std::string& wlasciwa) {
    db::Result r = b.query(kZnajdz, {db::text(nazwa), db::text(id)});
    if (!r.next()) return false;
    idCwiczenia = r.int64(0);
    wlasciwa = r.text(1);
    return true;
}

std::string klucz(std::int64_t id, const std::string& dzien) { return std::to_string(id) + '|' + dzien; }

std::string tysiace(std::size_t n) { return std::to_string(n); }

// What the user has stored now, for the bounds.
struct Stan {
    std::size_t zapisow = 0, wPlanie = 0;
    std::int64_t pomiarow = 0, wag = 0;
    std::map<std::string, std::int64_t> wagiDnia;  // weight entries per day, stored and to add
};

// Each name of the file: the exercise the user sees under it, or the choice
// for it (the form's, the earlier import's, the table of English names, a
// new own exercise); an own exercise of a backup is created as it was.
void wybierzNazwy(db::Baza& b, const std::string& id, const Wczytany& w, const http::Request& form, Podglad& p) {
    std::unordered_map<std::size_t, const WlasneCwiczenie*> zKopii;
    for (std::size_t i = 0; i < w.nazwy.size(); ++i) {
        NazwaPliku n;
        n.indeks = i;
        n.zPliku = w.nazwy[i];
        n.znana = znajdz(b, id, n.zPliku, n.id, n.cel);
        if (!n.znana) {
            bool zKopiiJest = false;
            for (const auto& c : w.wlasne)
                if (przytnij(c.nazwa) == n.zPliku) {
                    zKopii[i] = &c;
                    zKopiiJest = n.zKopii = true;
                }
            const std::string pole = std::to_string(i);
            n.wybor = zKopiiJest ? kNowe : form.formValue("Cwiczenie_" + pole);
            n.rodzaj = zKopiiJest ? zKopii[i]->rodzaj : form.formValue("Rodzaj_" + pole);
            if (n.wybor.empty()) {
                db::Result r = b.query(kPrzypisanie, {db::text(id), db::text(id), db::text(n.zPliku)});
                if (r.next()) {
                    const std::string cel = r.text(1);
                    if (r.int64(0) == 0) n.wybor = kPomin;
                    else if (!cel.empty()) n.wybor = cel;
                }
            }
            if (n.wybor.empty()) {
                std::int64_t idP;
                std::string wl;
                const auto pl = polskaNazwa(n.zPliku);
                n.wybor = pl && znajdz(b, id, *pl, idP, wl) ? wl : kNowe;
            }
            if (n.rodzaj.empty() && !zKopiiJest) n.rodzaj = zgadnijRodzaj(n.zPliku);
            if (n.wybor == kNowe) {
                n.cel = n.zPliku;
                ++p.nowychCwiczen;
                if (n.zPliku.size() > 255) p.bledy.push_back("Nazwa „" + n.zPliku.substr(0, 60) + "…” jest dłuższa niż 255 znaków; przypisz ją do istniejącego ćwiczenia albo pomiń.");
                if (n.rodzaj.size() > 255) p.bledy.push_back("Rodzaj ćwiczenia „" + n.zPliku + "” jest dłuższy niż 255 znaków.");
            } else if (n.wybor != kPomin) {
                if (!znajdz(b, id, n.wybor, n.id, n.cel))
                    p.bledy.push_back("„" + n.zPliku + "”: nie masz ćwiczenia „" + n.wybor + "”.");
            }
        }
        p.nazwy.push_back(std::move(n));
    }

}

// Records: those of a day that already has one of the exercise are left out,
// and a second of one exercise on one day folds into the first.
void policzRekordy(db::Baza& b, const std::string& id, const Wczytany& w, Podglad& p, Stan& s) {
    std::unordered_set<std::string> zapisane;
    {
        db::Result r = b.query(kZapisy, {db::text(id)});
        while (r.next()) zapisane.insert(klucz(r.int64(0), r.text(1)));
    }
    std::set<std::string> dni;
    std::unordered_map<std::string, std::size_t> dodane;  // to its place in p.rekordy
    for (const auto& r : w.rekordy) {
        dni.insert(r.dzien);
        NazwaPliku& n = p.nazwy[r.cwiczenie];
        if (n.wybor == kPomin) {
            ++p.pominiete;
            continue;
        }
        const std::string k = n.id ? klucz(n.id, r.dzien) : "nowe:" + n.cel + '|' + r.dzien;
        if (n.id && zapisane.count(k)) {
            ++p.juzSa;
            continue;
        }
        if (auto [it, nowy] = dodane.try_emplace(k, p.rekordy.size()); !nowy) {
            // Another name of the file is the same exercise that day: the
            // sets fold together, as one name's would.
            Podglad::Zapis& z = p.rekordy[it->second];
            Rekord razem = *z.r;
            if (r.ciezar > razem.ciezar || (r.ciezar == razem.ciezar && r.powtorzenia > razem.powtorzenia)) {
                razem.ciezar = r.ciezar;
                razem.powtorzenia = r.powtorzenia;
                razem.wPliku = r.wPliku;
            }
            razem.serie = std::min<std::int64_t>(1000, razem.serie + r.serie);
            p.zlozone.push_back(std::move(razem));
            z.r = &p.zlozone.back();
            ++p.wPlikuDwa;
            continue;
        }
        ++n.rekordow;
        ++p.doDodania;
        p.rekordy.push_back({r.cwiczenie, &r});
    }
    p.dni = dni.size();
    if (!dni.empty()) p.pierwszy = *dni.begin(), p.ostatni = *dni.rbegin();

    s.zapisow = zapisane.size();
}

// Measurements: a row stored already with that day, kind and value counts
// once for one row of the file.
void policzPomiary(db::Baza& b, const std::string& id, const Wczytany& w, Podglad& p, Stan& s) {
    std::map<std::string, std::int64_t> pomiaryZapisane;
    {
        db::Result r = b.query(kPomiary, {db::text(id)});
        while (r.next()) {
            const std::string d = r.text(0), n = r.text(1);
            ++pomiaryZapisane[d + '|' + n + '|' + std::to_string(r.int64(2))];
            if (n == "waga") ++s.wagiDnia[d], ++s.wag;
            ++s.pomiarow;
        }
    }
    for (const auto& m : w.pomiary) {
        auto& ile = pomiaryZapisane[m.dzien + '|' + m.nazwa + '|' + zKropka(m.wymiar)];
        if (ile > 0) {
            --ile;
            ++p.pomiarowJuzSa;
            continue;
        }
        if (m.nazwa == "waga") ++s.wagiDnia[m.dzien], ++s.wag;
        ++p.pomiarowDoDodania;
        p.pomiary.push_back(&m);
    }

}

// Plan rows: one per exercise, none for an exercise planned already.
void policzPlan(db::Baza& b, const std::string& id, const Wczytany& w, Podglad& p, Stan& s) {
    std::unordered_set<std::int64_t> wPlanie;
    {
        db::Result r = b.query(kPlan, {db::text(id)});
        while (r.next()) wPlanie.insert(r.int64(0));
    }
    std::set<std::string> nowePlanu;
    for (const auto& pp : w.plan) {
        const NazwaPliku& n = p.nazwy[pp.cwiczenie];
        if (n.wybor == kPomin) continue;
        if ((n.id && wPlanie.count(n.id)) || !nowePlanu.insert(n.id ? std::to_string(n.id) : "nowe:" + n.cel).second) {
            ++p.planuJuzJest;
            continue;
        }
        ++p.planuDoDodania;
        p.plan.push_back({pp.cwiczenie, &pp});
    }
    s.wPlanie = wPlanie.size();
}

// The user's bounds, with what is stored now: each one passed is a message.
void sprawdzGranice(db::Baza& b, const std::string& id, Podglad& p, const Stan& s) {
    const auto licz = [&](const char* sql) {
        db::Result r = b.query(sql, {db::text(id)});
        return r.next() ? r.int64(0) : 0;
    };
    std::size_t nieznanych = 0;
    for (const auto& n : p.nazwy) nieznanych += !n.znana && !n.zKopii;
    if (nieznanych > kLimitNieznanychNazw)
        p.bledy.push_back("Plik ma " + tysiace(nieznanych) + " nazw ćwiczeń, których nie ma w Twoim katalogu; jeden import "
                          "przyjmuje najwyżej " + tysiace(kLimitNieznanychNazw) + ". Podziel plik albo dodaj najpierw część ćwiczeń.");
    if (p.nowychCwiczen) {
        const std::int64_t masz = licz(kWlasnych);
        if (masz + static_cast<std::int64_t>(p.nowychCwiczen) > kLimitWlasnychCwiczen)
            p.bledy.push_back("Import utworzyłby " + tysiace(p.nowychCwiczen) + " nowych ćwiczeń, a możesz mieć najwyżej " +
                              std::to_string(kLimitWlasnychCwiczen) + " własnych (masz " + std::to_string(masz) +
                              "). Przypisz część nazw do istniejących ćwiczeń albo je pomiń.");
    }
    if (static_cast<std::int64_t>(s.zapisow + p.doDodania) > kLimitDziennika)
        p.bledy.push_back("Po imporcie dziennik miałby ponad " + std::to_string(kLimitDziennika) + " zapisów; nic nie zapisano.");
    if (p.planuDoDodania) {
        const std::int64_t wPlanieTeraz = static_cast<std::int64_t>(s.wPlanie);
        if (wPlanieTeraz + static_cast<std::int64_t>(p.planuDoDodania) > kLimitPlanu)
            p.bledy.push_back("Po imporcie plan miałby ponad " + std::to_string(kLimitPlanu) + " ćwiczeń.");
    }
    for (const auto& [dzien, ile] : s.wagiDnia)
        if (ile > kLimitPomiarowDziennie) {
            p.bledy.push_back("Dnia " + dzien + " byłoby ponad " + std::to_string(kLimitPomiarowDziennie) +
                              " pomiarów wagi; tyle można zapisać jednego dnia.");
            break;
        }
    if (s.pomiarow + static_cast<std::int64_t>(p.pomiarowDoDodania) > kLimitPomiarow || s.wag > kLimitHistoriiWagi)
        p.bledy.push_back("Po imporcie pomiarów byłoby więcej, niż pokaże strona wymiarów; nic nie zapisano.");
}

}  // namespace

Podglad policz(db::Baza& b, const std::string& id, const Wczytany& w, const http::Request& form) {
    Podglad p;
    Stan s;
    wybierzNazwy(b, id, w, form, p);
    policzRekordy(b, id, w, p, s);
    policzPomiary(b, id, w, p, s);
    policzPlan(b, id, w, p, s);
    p.ustawienia = w.ustawienia.has_value();
    sprawdzGranice(b, id, p, s);
    return p;
}

}  // namespace sztanga::wymiana
