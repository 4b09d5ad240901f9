#pragma once
// The set log: every set of a workout, beside the log's one record per
// exercise and day.  That record is kept as the summary of the day's sets
// (training/seria.h, podsumuj) in the same transaction as every change of a
// set: created by the first working set, updated, removed with the last.  A
// record made by the log form alone has no sets and stays as it is; the
// first set added to its day takes its sets over first (as many sets of its
// repetitions and weight as it counts), so nothing recorded is lost.
//
// Every change runs under a lock of the user's account row, so the quotas
// (training/limity.h) and the order of the sets hold against simultaneous
// requests.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/baza.h"
#include "training/seria.h"

namespace sztanga {

// What a lifter enters for one set.
struct DaneSerii {
    std::int64_t powtorzenia = 0;
    std::int64_t setne = 0;
    RodzajSerii rodzaj = RodzajSerii::Robocza;
    int rpe = 0;
    std::int64_t czas = -1;
};

// The records a working set can beat, against every other set and record of
// the exercise.
struct Rekordy {
    bool ciezar = false, maks = false, objetoscSerii = false, objetoscDnia = false;
    bool jakis() const { return ciezar || maks || objetoscSerii || objetoscDnia; }
};

struct Zapis {
    bool zapisano = false;
    std::string komunikat;  // what happened, or why nothing did
    std::string rekord;     // "Nowy rekord: 105 kg × 5 — szacowany maks. 122,5 kg", or empty
    std::string pobite;     // "największy ciężar, szacowany maks." when rekord is set
    std::string nazwa;      // the exercise
    std::int64_t cwiczenie = 0;
    std::string data;       // the day, "2026-12-22"
    std::int64_t seria = 0; // the set added or corrected
};

// Adds a set of the exercise `nazwa` (one the user sees) on `data` (not
// checked here), and sets the day's note when `notatka` is given (empty
// text removes it).  A save with a key (training/klucz_zapisu.h, checked by
// the caller) that was recorded before adds nothing and says so.
Zapis dodajSerie(db::Baza& b, const std::string& uzytkownik, const std::string& nazwa, const std::string& data,
                 const DaneSerii& d, const std::optional<std::string>& notatka, const std::string& klucz = "");
// Corrects / deletes one of the user's sets.
Zapis poprawSerie(db::Baza& b, const std::string& uzytkownik, std::int64_t seria, const DaneSerii& d);
Zapis usunSerie(db::Baza& b, const std::string& uzytkownik, std::int64_t seria);
// Sets, replaces or (with empty text) removes the note of an exercise and day.
Zapis zapiszNotatke(db::Baza& b, const std::string& uzytkownik, const std::string& nazwa, const std::string& data,
                    const std::string& notatka);

// The sets of one catalogue row on one day, in their order.
std::vector<Seria> serieDnia(db::Baza& b, const std::string& uzytkownik, std::int64_t cwiczenie,
                             const std::string& data);
// Columns of a set row, for statements that read sets: id, exercise, day,
// order, repetitions, hundredths, kind, RPE halves, seconds.
inline constexpr const char* kKolumnySerii =
    "S.id_serii, S.id_cwiczenia, S.data_t, S.kolejnosc, S.powtorzenia, CAST(S.ciezar * 100 AS SIGNED), S.rodzaj, "
    "IFNULL(CAST(S.rpe * 2 AS SIGNED), 0), IFNULL(S.czas, -1)";
Seria czytajSerie(db::Result& r, unsigned od = 0);

}  // namespace sztanga
