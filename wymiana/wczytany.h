#pragma once
// What an imported file holds once it is read: the workouts folded into one
// record per exercise and day (as the log keeps them), and what only
// Sztanga's own export carries (measurements, the plan, own exercises and the
// settings).  Exercise names are the file's; they are matched to the
// catalogue later, when the user sees them.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "pages/dziesietna.h"

namespace sztanga::wymiana {

// One day's record of one exercise: the heaviest working set, its
// repetitions and the number of working sets.  `dzien` is "2006-01-02".
struct Rekord {
    std::size_t cwiczenie = 0;  // index into Wczytany::nazwy
    std::string dzien;
    Dziesietna ciezar;  // kg, exact to hundredths (pounds converted and rounded to them)
    std::int64_t powtorzenia = 0;
    std::int64_t serie = 0;
    // The heaviest set's weight as the file wrote it, for a file that does
    // not name its unit (the user chooses it in the preview).
    double wPliku = 0;
};

struct Pomiar {
    std::string dzien;
    std::string nazwa;  // "talia", "biodra" or "waga"
    Dziesietna wymiar;
};

struct PozycjaPlanu {
    std::size_t cwiczenie = 0;
    std::int64_t powtorzenia = 0;
    Dziesietna ciezar;
    std::int64_t serie = 0;
    // The workout count at the row's last raise (a backup carries it).
    std::int64_t ostatniWzrost = 0;
};

struct WlasneCwiczenie {
    std::string nazwa, rodzaj, opis, zdjecie;
};

struct Ustawienia {
    Dziesietna ciezar_dodaj;
    std::int64_t powtorzenie_dodaj = 0, co_ile_ciezar = 0, co_ile_powtorzenie = 0;
    std::string rodzaj_treningu;
};

// The first working set with a weight, shown as it reads in each unit when
// the file does not name its unit.
struct Probka {
    std::size_t linia = 0;
    std::string nazwa;
    double ciezar = 0;  // as written
    std::int64_t powtorzenia = 0;
};

// One set of a file as the set log keeps it (training/serie.h), beside the
// day's record folded from the sets.  Sets without repetitions are not kept.
struct SeriaPliku {
    std::size_t cwiczenie = 0;  // index into Wczytany::nazwy
    std::string dzien;
    std::int32_t kolejnosc = 0;  // 1, 2, ... within the exercise and day, in the file's order
    std::int32_t powtorzenia = 0;
    std::int64_t setne = 0;      // hundredths of a kilogram
    double wPliku = 0;           // the weight as written, for wFuntach()
    char rodzaj = 'r';           // 'r' working, 'w' warm-up, 'd' drop set, 'f' to failure
    std::int8_t rpe = 0;         // halves, 0 when none
    std::int32_t czas = -1;      // seconds, -1 when none
};

// The note of an exercise and day (the distinct notes of its sets joined).
struct NotatkaPliku {
    std::size_t cwiczenie = 0;
    std::string dzien;
    std::string tresc;
};

// A row the reader could not use; the file is still read.
struct Niezrozumiany {
    std::size_t linia = 0;
    std::string powod;
};

struct Wczytany {
    std::string format;               // shown to the user: "Strong", "Hevy", ...
    std::vector<std::string> nazwy;   // exercise names as the file spells them, first seen first
    std::vector<Rekord> rekordy;      // by name, then day
    std::vector<SeriaPliku> serie;    // every set with repetitions, in the file's order
    std::vector<NotatkaPliku> notatki;
    std::size_t seriiPonadLimit = 0;  // sets past the day's quota of one exercise, left out
    std::vector<Pomiar> pomiary;
    std::vector<PozycjaPlanu> plan;
    std::vector<WlasneCwiczenie> wlasne;
    std::optional<Ustawienia> ustawienia;
    std::vector<Niezrozumiany> niezrozumiane;  // the first kPokazNiezrozumiane of them
    std::size_t wszystkichNiezrozumianych = 0;
    std::size_t rozgrzewek = 0;        // warm-up sets left out
    std::size_t bezPowtorzen = 0;      // sets without repetitions, skipped
    std::size_t wierszy = 0;           // data rows read
    // The weights were read as written, as kilograms, because neither the
    // header nor a column names their unit; wFuntach() reads them as pounds.
    bool jednostkaNieznana = false;
    std::optional<Probka> probka;

    // Rough bytes held, for the bound of the preview cache.
    std::size_t rozmiar() const;
};

inline constexpr std::size_t kPokazNiezrozumiane = 50;

inline constexpr double kFunt = 0.45359237;  // kg

// Kilograms (a file's weight times its unit) to the hundredths kept.
inline Dziesietna kgDoSetnych(double kg) { return {static_cast<std::int64_t>(kg * 100.0 + (kg < 0 ? -0.5 : 0.5))}; }

// The same file with its weights read as pounds.
Wczytany wFuntach(const Wczytany& w);

// The file could not be read at all: a message naming the line.
struct BladPliku {
    std::string tekst;
};

}  // namespace sztanga::wymiana
