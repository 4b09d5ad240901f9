/*
 * Adds the single sets and the note of each day to a history whose entries are already read. Sets
 * and notes are gathered in a map keyed by catalogue id and day, then matched to the entries by
 * the same pair. Where a day has working sets, its volume and estimated maximum are replaced, and
 * the records of those two are then chosen anew over all entries. The other records stay as the
 * caller found them.
 */
#include "training/historia_serii.h"

#include <cmath>
#include <map>
#include <utility>

#include "training/serie.h"

namespace sztanga {

namespace {

// Begins at FROM because dolaczSerie puts kKolumnySerii in front. Ordering by `kolejnosc` within a
// day gives the sets their numbers there.
constexpr const char* kSerie =
    " FROM baza.serie AS S FORCE INDEX (cwiczenie), baza.cwiczenie AS C WHERE C.id_cwiczenie=S.id_cwiczenia AND C.nazwa=? AND "
    "(C.uzytkownik=? OR C.uzytkownik=1) AND S.id_uzytkownik=? ORDER BY S.data_t DESC, S.kolejnosc, S.id_serii";
constexpr const char* kNotatki =
    "SELECT N.id_cwiczenia, N.data_t, N.tresc FROM baza.notatki_dnia AS N, baza.cwiczenie AS C WHERE "
    "C.id_cwiczenie=N.id_cwiczenia AND C.nazwa=? AND (C.uzytkownik=? OR C.uzytkownik=1) AND N.id_uzytkownik=?";

struct Dzien {
    std::vector<SeriaNaStronie> serie;
    std::int64_t objetosc = 0;  // hundredths × reps, working sets
    // -1 means no working set was seen; 0 is a real result, for sets without weight.
    std::int64_t maks = -1;     // hundredths, best working set
    std::string notatka;
};

}  // namespace

void dolaczSerie(db::Baza& b, const std::string& id, Historia& h) {
    if (h.Wpisy.empty()) return;
    std::map<std::pair<std::int64_t, std::string>, Dzien> dni;
    {
        db::Result r = b.query(std::string("SELECT ") + kKolumnySerii + kSerie,
                               {db::text(h.Nazwa), db::text(id), db::text(id)});
        while (r.next()) {
            const Seria s = czytajSerie(r);
            Dzien& d = dni[{s.cwiczenie, s.data}];
            // The number is the position in the day, counted from 1, warm-ups included.
            d.serie.push_back(naStronie(s, static_cast<std::int64_t>(d.serie.size()) + 1));
            if (!s.robocza()) continue;
            // 8 repetitions of 62.5 kg add 6250 × 8 = 50000 hundredths, that is 500 kg.
            d.objetosc += s.setne * s.powtorzenia;
            d.maks = std::max(d.maks, szacowanyMaks(s.setne, s.powtorzenia));
        }
    }
    {
        db::Result r = b.query(kNotatki, {db::text(h.Nazwa), db::text(id), db::text(id)});
        while (r.next()) dni[{r.int64(0), r.text(1)}].notatka = r.text(2);
    }
    // With neither sets nor notes, the records already in `h` stand.
    if (dni.empty()) return;

    double najMaks = 0, najObj = 0;
    bool jestM = false, jestO = false;
    for (Wpis& w : h.Wpisy) {
        auto it = dni.find({w.Cwiczenie, w.Data});
        if (it != dni.end()) {
            Dzien& d = it->second;
            w.Notatka = std::move(d.notatka);
            // A day with only a note or only warm-ups keeps the figures of its log entry.
            if (d.maks >= 0) {
                w.Objetosc = kgPolskie(d.objetosc);
                w.Maks = kgPolskie(d.maks);
                w.MaksLiczba = kgLiczba(d.maks);
            }
            w.SerieDnia = std::move(d.serie);
        }
        // The records of the volume and the estimate, as the history keeps
        // them: on a tie the older day (later in the list) wins.
        const double m = std::stod(w.MaksLiczba.empty() ? "0" : w.MaksLiczba);
        if (!jestM || m >= najMaks) {
            jestM = true;
            najMaks = m;
            h.NajMaks = {w.Maks, w.DataPolska};
        }
        // Objetosc has no dotted twin as Maks has, so a copy is converted for std::stod: "1312,5"
        // becomes 1312.5.
        std::string liczba = w.Objetosc;
        for (char& c : liczba)
            if (c == ',') c = '.';
        const double o = liczba.empty() ? 0 : std::stod(liczba);
        if (!jestO || o >= najObj) {
            jestO = true;
            najObj = o;
            h.NajObjetosc = {w.Objetosc, w.DataPolska};
        }
    }
}

}  // namespace sztanga
