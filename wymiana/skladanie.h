#pragma once
// Folding the sets of a file into one record per exercise and day: the
// heaviest working set (weights kept to hundredths of a kg), its
// repetitions and the number of working sets.  Warm-ups and sets without
// repetitions are counted and left out; a set without a weight is a
// body-weight set (0 kg).
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "wymiana/wczytany.h"

namespace sztanga::wymiana {

struct Seria {
    std::size_t linia = 0;
    std::string_view nazwa;
    std::string dzien;       // "2006-01-02"
    std::string_view ciezar;  // as written: empty for body weight
    double mnoznik = 1;       // to kg (0.45359237 for lbs)
    std::string_view powtorzenia;
    bool rozgrzewka = false;
    // What the set log keeps of the set beside the record: its kind ('r'
    // working, 'w' warm-up, 'd' drop set, 'f' to failure), RPE, seconds and
    // the exercise's note, as written (empty when the file has none).
    char rodzaj = 'r';
    std::string_view rpe, czas, notatka;
};

class Skladacz {
public:
    explicit Skladacz(Wczytany& w) : w_(w) {}
    void dodaj(const Seria& s);
    // Writes the records into w.rekordy (by name, then day).
    void zakoncz();
    // Index of a name in w.nazwy, added when new.
    std::size_t nazwa(std::string_view n);
    // Rough bytes held beside the Wczytany.
    std::size_t rozmiar() const;

private:
    struct Dzien {
        double kg = -1;
        long long powtorzenia = 0;
        long long serie = 0;
    };
    // Keeps the set in w.serie (and its note), within the day's quota.
    void zachowaj(const Seria& s, std::size_t cwiczenie, long long powtorzenia, double kg, double wPliku);

    Wczytany& w_;
    std::unordered_map<std::string, std::size_t> indeksy_;
    std::map<std::pair<std::size_t, std::string>, std::int32_t> kolejne_;  // sets kept per exercise and day
    std::map<std::pair<std::size_t, std::string>, std::size_t> notatki_;   // index into w.notatki
    std::map<std::pair<std::size_t, std::string>, Dzien> dni_;
};

// Records a row that could not be used.
void niezrozumiany(Wczytany& w, std::size_t linia, std::string powod);

}  // namespace sztanga::wymiana
