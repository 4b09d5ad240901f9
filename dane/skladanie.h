#pragma once
// Folding the sets of a file into one record per exercise and day: the
// heaviest working set (weights rounded to whole kg at the end), its
// repetitions and the number of working sets.  Warm-ups and sets without
// repetitions are counted and left out; a set without a weight is a
// body-weight set (0 kg).
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "dane/wczytany.h"

namespace sztanga::dane {

struct Seria {
    std::size_t linia = 0;
    std::string_view nazwa;
    std::string dzien;       // "2006-01-02"
    std::string_view ciezar;  // as written: empty for body weight
    double mnoznik = 1;       // to kg (0.45359237 for lbs)
    std::string_view powtorzenia;
    bool rozgrzewka = false;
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
    Wczytany& w_;
    std::unordered_map<std::string, std::size_t> indeksy_;
    std::map<std::pair<std::size_t, std::string>, Dzien> dni_;
};

// Records a row that could not be used.
void niezrozumiany(Wczytany& w, std::size_t linia, std::string powod);

}  // namespace sztanga::dane
