#include "wymiana/wczytaj.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "wymiana/csv.h"
#include "wymiana/kopia.h"
#include "wymiana/limity.h"
#include "wymiana/pola.h"
#include "wymiana/skladanie.h"

namespace sztanga::wymiana {
namespace {

// Column names as the formats spell them, compared without case and
// surrounding spaces.
std::string kluczKolumny(std::string_view n) {
    std::string out(przytnij(n));
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// Header names to positions.
class Kolumny {
public:
    explicit Kolumny(const std::vector<std::string>& naglowek) : n_(naglowek.size()) {
        for (std::size_t i = 0; i < naglowek.size(); ++i) m_.emplace(kluczKolumny(naglowek[i]), i);
    }
    bool ma(const char* n) const { return m_.count(kluczKolumny(n)) != 0; }
    std::size_t operator[](const char* n) const { return m_.at(kluczKolumny(n)); }
    // Fields a row needs: as many as the header has (a name may repeat).
    std::size_t ile() const { return n_; }

private:
    std::size_t n_;
    std::unordered_map<std::string, std::size_t> m_;
};

enum class Format { Brak, Hevy, Strong, Serie, Dziennik, Plan, Pomiary };

// Each format by the columns it needs, in any order and beside any others;
// of a group, one name is enough.  A file fits the first format it has every
// group of (the log's columns hold the plan's, so the log comes first).
struct OpisFormatu {
    Format format;
    const char* nazwa;
    std::vector<std::vector<const char*>> kolumny;
};

const std::vector<OpisFormatu>& formaty() {
    static const std::vector<OpisFormatu> f = {
        {Format::Hevy, "eksport Hevy",
         {{"start_time"}, {"exercise_title"}, {"set_type"}, {"reps"}, {"weight_kg", "weight_lbs"}}},
        {Format::Strong, "eksport Stronga",
         {{"Date"}, {"Exercise Name"}, {"Set Order"}, {"Reps"}, {"Weight", "Weight (kg)", "Weight (lbs)"}}},
        {Format::Dziennik, "dziennik Sztangi", {{"data"}, {"cwiczenie"}, {"powtorzenia"}, {"ciezar"}, {"serie"}}},
        {Format::Plan, "plan Sztangi", {{"cwiczenie"}, {"powtorzenia"}, {"ciezar"}, {"serie"}}},
        {Format::Pomiary, "pomiary Sztangi", {{"data"}, {"nazwa"}, {"wymiar"}}},
        // Last: a header near another format is told that one's columns.
        {Format::Serie, "serie Sztangi",
         {{"data"}, {"cwiczenie"}, {"kolejnosc"}, {"powtorzenia"}, {"ciezar"}, {"rodzaj"}}},
    };
    return f;
}

// The format of a header, or the one it comes nearest to with the columns
// it lacks.
struct Rozpoznanie {
    const OpisFormatu* opis = nullptr;
    std::size_t jest = 0;
    std::vector<std::string> brak;
    bool pasuje() const { return opis && brak.empty(); }
};

Rozpoznanie rozpoznaj(const Kolumny& k) {
    Rozpoznanie najlepsze;
    for (const auto& f : formaty()) {
        Rozpoznanie r{&f, 0, {}};
        for (const auto& grupa : f.kolumny) {
            bool ma = false;
            for (const char* n : grupa) ma = ma || k.ma(n);
            if (ma) {
                ++r.jest;
                continue;
            }
            std::string opis = std::string("„") + grupa[0] + "”";
            for (std::size_t i = 1; i < grupa.size(); ++i) opis += std::string(" albo „") + grupa[i] + "”";
            r.brak.push_back(std::move(opis));
        }
        if (r.pasuje()) return r;
        if (r.jest > najlepsze.jest) najlepsze = std::move(r);
    }
    return najlepsze;
}

std::string bladLinii(std::size_t linia, const std::string& co) { return "Wiersz " + std::to_string(linia) + ": " + co; }

struct Czytanie {
    Wczytany w;
    std::optional<BladPliku> blad;
    bool wlasny = false;  // Sztanga's own export: a row cut short means the file is damaged
    std::size_t linii = 0;  // of the whole file, for the lists' first reservation
    // The memory the reading may hold, and what it holds now (roughly).
    std::size_t budzet = 0;
    std::function<std::size_t()> zajete;
};

std::string mib(std::size_t bajtow) { return std::to_string(std::max<std::size_t>(1, (bajtow + (1u << 19)) >> 20)); }

// Each data row of a CSV body, with its fields and line; a row shorter than
// the header is not understood.  Stops at broken quoting.
// Each data row of a CSV body, with its fields and line; a row shorter than
// the header is not understood (in Sztanga's own files it refuses the file).
// Stops at broken quoting, and when the reading outgrows its memory.
void wiersze(CzytnikCsv& r, std::size_t potrzeba, Czytanie& c,
             const std::function<void(const std::vector<std::string>&, std::size_t)>& wiersz) {
    std::vector<std::string> pola;
    std::string blad;
    std::size_t doSprawdzenia = 0;
    while (r.nastepny(pola, blad)) {
        ++c.w.wierszy;
        if (pola.size() == 1 && przytnij(pola[0]).empty()) continue;
        if (pola.size() < potrzeba) {
            const std::string ile = "za mało pól (" + std::to_string(pola.size()) + " z " + std::to_string(potrzeba) + ")";
            if (c.wlasny) {
                c.blad = BladPliku{bladLinii(r.linia(), ile + "; plik eksportu Sztangi jest uszkodzony albo obcięty.")};
                return;
            }
            niezrozumiany(c.w, r.linia(), ile);
            continue;
        }
        wiersz(pola, r.linia());
        if (c.blad) return;
        if (++doSprawdzenia == 1024) {
            doSprawdzenia = 0;
            if (c.zajete && c.zajete() > c.budzet) {
                c.blad = BladPliku{bladLinii(r.linia(), "wczytanie pliku zajęłoby ponad " + mib(c.budzet) +
                                                            " MiB pamięci. Podziel plik na mniejsze części.")};
                return;
            }
        }
    }
    if (!blad.empty()) c.blad = BladPliku{blad};
}

// The day of a row, or the whole file is refused.
std::optional<std::string> dzienWiersza(const std::string& pole, std::size_t linia, Czytanie& c) {
    auto d = dzien(pole);
    if (!d) c.blad = BladPliku{bladLinii(linia, "„" + pole.substr(0, 40) + "” nie jest datą.")};
    return d;
}

// The first weight column the header has, with its unit (0 when the file
// does not say; the row's own unit column may).
struct KolumnaCiezaru {
    std::size_t indeks = 0;
    double mnoznik = 0;
};

KolumnaCiezaru kolumnaCiezaru(const Kolumny& k, const char* kg, const char* lbs, const char* bez) {
    if (k.ma(kg)) return {k[kg], 1};
    if (k.ma(lbs)) return {k[lbs], kFunt};
    return {k[bez], 0};
}

void obce(CzytnikCsv& r, const Kolumny& k, Format f, Czytanie& c) {
    Skladacz s(c.w);
    std::size_t kData, kNazwa, kPowt, kRodzaj;
    std::optional<std::size_t> kJednostka, kRpe, kCzas, kNotatka;
    const auto jesli = [&](const char* n) { return k.ma(n) ? std::optional<std::size_t>(k[n]) : std::nullopt; };
    KolumnaCiezaru ciezar;
    if (f == Format::Hevy) {
        c.w.format = "Hevy";
        kData = k["start_time"], kNazwa = k["exercise_title"], kPowt = k["reps"], kRodzaj = k["set_type"];
        ciezar = kolumnaCiezaru(k, "weight_kg", "weight_lbs", "weight_kg");
        kRpe = jesli("rpe"), kCzas = jesli("duration_seconds"), kNotatka = jesli("exercise_notes");
    } else {
        c.w.format = "Strong";
        kData = k["Date"], kNazwa = k["Exercise Name"], kPowt = k["Reps"], kRodzaj = k["Set Order"];
        ciezar = kolumnaCiezaru(k, "Weight (kg)", "Weight (lbs)", "Weight");
        if (ciezar.mnoznik == 0 && k.ma("Weight Unit")) kJednostka = k["Weight Unit"];
        kRpe = jesli("RPE"), kCzas = jesli("Seconds"), kNotatka = jesli("Notes");
    }
    // Neither the header nor a column says: the weights are read as they
    // stand and the preview asks for the unit.
    if (ciezar.mnoznik == 0 && !kJednostka) c.w.jednostkaNieznana = true;
    const double mnoznik = ciezar.mnoznik == 0 ? 1 : ciezar.mnoznik;
    c.zajete = [&] { return c.w.rozmiar() + s.rozmiar(); };
    wiersze(r, k.ile(), c, [&](const std::vector<std::string>& p, std::size_t linia) {
        auto d = dzienWiersza(p[kData], linia, c);
        if (!d) return;
        Seria z;
        z.linia = linia;
        z.nazwa = p[kNazwa];
        z.dzien = std::move(*d);
        z.ciezar = p[ciezar.indeks];
        z.powtorzenia = p[kPowt];
        z.mnoznik = mnoznik;
        if (kRpe) z.rpe = p[*kRpe];
        if (kCzas) z.czas = p[*kCzas];
        if (kNotatka) z.notatka = p[*kNotatka];
        const std::string_view rodzaj = przytnij(p[kRodzaj]);
        if (f == Format::Hevy) {
            if (rodzaj == "warmup") z.rozgrzewka = true;
            else if (rodzaj == "failure") z.rodzaj = 'f';
            else if (rodzaj == "dropset") z.rodzaj = 'd';
            else if (rodzaj != "normal")
                return niezrozumiany(c.w, linia, "nieznany rodzaj serii „" + std::string(rodzaj.substr(0, 40)) + "”");
        } else {
            // The set's number, or a letter: W a warm-up, D a drop set, F to failure.
            if (rodzaj == "Rest Timer" || rodzaj == "Note") return;
            if (rodzaj == "W") z.rozgrzewka = true;
            else if (rodzaj == "D") z.rodzaj = 'd';
            else if (rodzaj == "F") z.rodzaj = 'f';
            else if (!calkowita(rodzaj, 0, 1000000))
                return niezrozumiany(c.w, linia, "nieznany numer serii „" + std::string(rodzaj.substr(0, 40)) + "”");
        }
        if (kJednostka) {
            const std::string_view j = przytnij(p[*kJednostka]);
            if (j == "lbs" || j == "lb") z.mnoznik = kFunt;
            else if (j == "kg" || (j.empty() && przytnij(p[ciezar.indeks]).empty())) z.mnoznik = 1;
            else return niezrozumiany(c.w, linia, "nieznana jednostka ciężaru „" + std::string(j.substr(0, 20)) + "”");
        }
        s.dodaj(z);
    });
    s.zakoncz();
}

// The exercise of a log or plan row with its repetitions, weight and sets;
// nothing when one is missing or out of range (the line is reported).
struct CwiczenieWiersza {
    std::string_view nazwa;
    long long powtorzenia;
    Dziesietna ciezar;
    long long serie;
};

std::optional<CwiczenieWiersza> cwiczenieWiersza(const std::vector<std::string>& p, const Kolumny& k,
                                                 std::size_t linia, Czytanie& c) {
    // A name the export kept from a spreadsheet's formulas comes back as it was.
    const std::string_view n = przytnij(bezOslony(p[k["cwiczenie"]]));
    auto powt = calkowita(p[k["powtorzenia"]], 0, 1000);
    auto ciezar = czytajCiezar(przytnij(p[k["ciezar"]]));
    auto serie = calkowita(p[k["serie"]], 0, 1000);
    if (n.empty()) {
        niezrozumiany(c.w, linia, "brak nazwy ćwiczenia");
        return std::nullopt;
    }
    if (const auto z = znakSterujacy(n)) {
        niezrozumiany(c.w, linia, oZnakuSterujacym(*z));
        return std::nullopt;
    }
    if (!powt || !serie) {
        niezrozumiany(c.w, linia, "powtórzenia, ciężar i serie muszą być liczbami całkowitymi w zakresie");
        return std::nullopt;
    }
    if (!ciezar) {
        niezrozumiany(c.w, linia, "ciężar musi być liczbą od 0 do 2000 z najwyżej dwoma miejscami po przecinku");
        return std::nullopt;
    }
    return CwiczenieWiersza{n, *powt, *ciezar, *serie};
}

void dziennik(CzytnikCsv& r, const Kolumny& k, Czytanie& c) {
    c.w.format = "Sztanga: dziennik treningów (CSV)";
    Skladacz s(c.w);
    std::unordered_set<std::uint64_t> byly;
    c.w.rekordy.reserve(std::min<std::size_t>(c.linii, static_cast<std::size_t>(kLimitDziennika) + 1));
    c.zajete = [&] { return c.w.rozmiar() + s.rozmiar() + byly.size() * 32 + byly.bucket_count() * 8; };
    wiersze(r, k.ile(), c, [&](const std::vector<std::string>& p, std::size_t linia) {
        auto d = dzienWiersza(p[k["data"]], linia, c);
        if (!d) return;
        auto w = cwiczenieWiersza(p, k, linia, c);
        if (!w) return;
        const std::size_t i = s.nazwa(w->nazwa);
        if (!byly.insert((static_cast<std::uint64_t>(i) << 32) | liczbaDnia(*d)).second)
            return niezrozumiany(c.w, linia, "drugi zapis tego ćwiczenia tego dnia");
        if (c.w.rekordy.size() == static_cast<std::size_t>(kLimitDziennika)) {
            c.blad = BladPliku{"Plik ma ponad " + std::to_string(kLimitDziennika) + " dziennych zapisów treningów."};
            return;
        }
        c.w.rekordy.push_back({i, *d, w->ciezar, w->powtorzenia, w->serie});
    });
}

// Sztanga's own serie.csv: every set, folded into the day's records as the
// other logs' sets are.
void serie(CzytnikCsv& r, const Kolumny& k, Czytanie& c) {
    c.w.format = "Sztanga: serie (CSV)";
    Skladacz s(c.w);
    const auto jesli = [&](const char* n) { return k.ma(n) ? std::optional<std::size_t>(k[n]) : std::nullopt; };
    const auto kRpe = jesli("rpe"), kCzas = jesli("czas"), kNotatka = jesli("notatka");
    c.zajete = [&] { return c.w.rozmiar() + s.rozmiar(); };
    wiersze(r, k.ile(), c, [&](const std::vector<std::string>& p, std::size_t linia) {
        auto d = dzienWiersza(p[k["data"]], linia, c);
        if (!d) return;
        Seria z;
        z.linia = linia;
        z.nazwa = bezOslony(p[k["cwiczenie"]]);
        z.dzien = std::move(*d);
        z.ciezar = p[k["ciezar"]];
        z.powtorzenia = p[k["powtorzenia"]];
        const std::string_view rodzaj = przytnij(p[k["rodzaj"]]);
        if (rodzaj == "rozgrzewka") z.rozgrzewka = true;
        else if (rodzaj == "drop") z.rodzaj = 'd';
        else if (rodzaj == "upadek") z.rodzaj = 'f';
        else if (rodzaj != "robocza" && !rodzaj.empty())
            return niezrozumiany(c.w, linia, "nieznany rodzaj serii „" + std::string(rodzaj.substr(0, 40)) + "”");
        if (kRpe) z.rpe = p[*kRpe];
        if (kCzas) z.czas = p[*kCzas];
        if (kNotatka) z.notatka = p[*kNotatka];
        s.dodaj(z);
    });
    s.zakoncz();
}

void plan(CzytnikCsv& r, const Kolumny& k, Czytanie& c) {
    c.w.format = "Sztanga: plan treningowy (CSV)";
    Skladacz s(c.w);
    std::set<std::size_t> byly;
    c.zajete = [&] { return c.w.rozmiar() + s.rozmiar() + byly.size() * 48; };
    wiersze(r, k.ile(), c, [&](const std::vector<std::string>& p, std::size_t linia) {
        auto w = cwiczenieWiersza(p, k, linia, c);
        if (!w) return;
        const std::size_t i = s.nazwa(w->nazwa);
        if (!byly.insert(i).second) return niezrozumiany(c.w, linia, "to ćwiczenie już jest w planie");
        c.w.plan.push_back({i, w->powtorzenia, w->ciezar, w->serie});
    });
}

void pomiary(CzytnikCsv& r, const Kolumny& k, Czytanie& c) {
    c.w.format = "Sztanga: pomiary ciała (CSV)";
    c.w.pomiary.reserve(std::min<std::size_t>(c.linii, static_cast<std::size_t>(kLimitPomiarow) + 1));
    c.zajete = [&] { return c.w.rozmiar(); };
    wiersze(r, k.ile(), c, [&](const std::vector<std::string>& p, std::size_t linia) {
        auto d = dzienWiersza(p[k["data"]], linia, c);
        if (!d) return;
        const std::string n(przytnij(p[k["nazwa"]]));
        auto wymiar = czytajDziesietna(przytnij(p[k["wymiar"]]));
        if (wymiar && (*wymiar < Dziesietna{-999999} || *wymiar > Dziesietna{999999})) wymiar.reset();
        if (n != "talia" && n != "biodra" && n != "waga")
            return niezrozumiany(c.w, linia, "pomiar musi być jednym z: talia, biodra, waga");
        if (!wymiar)
            return niezrozumiany(c.w, linia,
                                 "wartość pomiaru musi być liczbą od -9999,99 do 9999,99 z najwyżej dwoma miejscami po przecinku");
        if (c.w.pomiary.size() == static_cast<std::size_t>(kLimitPomiarow)) {
            c.blad = BladPliku{"Plik ma ponad " + std::to_string(kLimitPomiarow) + " pomiarów."};
            return;
        }
        c.w.pomiary.push_back({*d, n, *wymiar});
    });
}

// The bounds of one file, whatever its format.
std::variant<Wczytany, BladPliku> wGranicach(std::variant<Wczytany, BladPliku> v) {
    const Wczytany* w = std::get_if<Wczytany>(&v);
    if (!w) return v;
    if (w->nazwy.size() > kLimitNazwWPliku)
        return BladPliku{"Plik ma ponad " + std::to_string(kLimitNazwWPliku) + " różnych nazw ćwiczeń."};
    if (static_cast<std::int64_t>(w->rekordy.size()) > kLimitDziennika)
        return BladPliku{"Plik ma ponad " + std::to_string(kLimitDziennika) + " dziennych zapisów treningów."};
    if (static_cast<std::int64_t>(w->pomiary.size()) > kLimitPomiarow)
        return BladPliku{"Plik ma ponad " + std::to_string(kLimitPomiarow) + " pomiarów."};
    return v;
}

// The header row read with each separator the formats use: the one it
// fits, else the nearest match for the refusal.
struct Naglowek {
    char sep = ',';
    std::vector<std::string> pola;
    Rozpoznanie r;
};

std::variant<Wczytany, BladPliku> czytajPlik(std::string_view t) {
    if (t.substr(0, 3) == "\xEF\xBB\xBF") t.remove_prefix(3);
    if (const std::size_t zla = liniaZlegoUtf8(t))
        return BladPliku{bladLinii(zla, "plik nie jest zapisany w UTF-8. Zapisz go jako UTF-8 i spróbuj jeszcze raz.")};
    std::size_t start = t.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos) return BladPliku{"Plik jest pusty."};
    if (t[start] == '{') return wczytajKopie(t);

    std::optional<Naglowek> wybrany;
    std::string bladNaglowka;
    for (char sep : {',', ';'}) {
        CzytnikCsv r(t, sep);
        Naglowek n{sep, {}, {}};
        std::string blad;
        if (!r.nastepny(n.pola, blad)) {
            // A header of more fields than any format has is no header.
            if (r.zaDuzoPol()) return BladPliku{blad};
            if (bladNaglowka.empty()) bladNaglowka = blad;
            continue;
        }
        n.r = rozpoznaj(Kolumny(n.pola));
        if (!wybrany || n.r.pasuje() || n.r.jest > wybrany->r.jest) wybrany = std::move(n);
        if (wybrany->r.pasuje()) break;
    }
    if (!wybrany && !bladNaglowka.empty()) return BladPliku{bladNaglowka};
    if (!wybrany || !wybrany->r.pasuje()) {
        std::string tekst = "Wiersz 1: nie rozpoznano formatu pliku.";
        if (wybrany && wybrany->r.opis) {
            tekst += " Najbliżej mu do formatu „" + std::string(wybrany->r.opis->nazwa) + "”, ale brakuje kolumn: ";
            for (std::size_t i = 0; i < wybrany->r.brak.size(); ++i) tekst += (i ? ", " : "") + wybrany->r.brak[i];
            tekst += ".";
        }
        return BladPliku{tekst +
                         " Import przyjmuje eksport Sztangi (CSV albo JSON), Stronga i Hevy; plik rozpoznaje po "
                         "nazwach kolumn w pierwszym wierszu."};
    }

    Czytanie c;
    c.linii = static_cast<std::size_t>(std::count(t.begin(), t.end(), '\n')) + 1;
    c.budzet = budzetPamieci(t.size());
    c.wlasny = wybrany->r.opis->format == Format::Serie || wybrany->r.opis->format == Format::Dziennik || wybrany->r.opis->format == Format::Plan ||
               wybrany->r.opis->format == Format::Pomiary;
    CzytnikCsv r(t, wybrany->sep);
    std::vector<std::string> naglowek;
    std::string blad;
    r.nastepny(naglowek, blad);
    const Kolumny k(naglowek);
    switch (const Format f = wybrany->r.opis->format) {
    case Format::Hevy:
    case Format::Strong: obce(r, k, f, c); break;
    case Format::Serie: serie(r, k, c); break;
    case Format::Dziennik: dziennik(r, k, c); break;
    case Format::Plan: plan(r, k, c); break;
    case Format::Pomiary: pomiary(r, k, c); break;
    case Format::Brak: break;
    }
    if (c.blad) return *c.blad;
    c.w.niezrozumiane.shrink_to_fit();
    return std::move(c.w);
}

}  // namespace

std::variant<Wczytany, BladPliku> wczytaj(std::string_view plik) { return wGranicach(czytajPlik(plik)); }

}  // namespace sztanga::wymiana
