/*
 * Each parsed set goes through dodaj, which checks it, updates the running best for its exercise
 * and day, then hands it to zachowaj for the set list and notes. Names become indexes through
 * nazwa, and those indexes key every per-day map. The day records reach the shared Wczytany only
 * when zakoncz runs after the last set, while sets, notes, counters and refused rows are written
 * there at once.
 */
#include "wymiana/skladanie.h"

#include <cmath>

#include "wymiana/limity.h"
#include "wymiana/pola.h"

namespace sztanga::wymiana {

// The total counts every refused row, but only the first kPokazNiezrozumiane keep their reason, so
// the total can exceed the list's length.
void niezrozumiany(Wczytany& w, std::size_t linia, std::string powod) {
    ++w.wszystkichNiezrozumianych;
    if (w.niezrozumiane.size() < kPokazNiezrozumiane) w.niezrozumiane.push_back({linia, std::move(powod)});
}

std::size_t Skladacz::nazwa(std::string_view n) {
    // The list's size before the append is the new name's index, so map and list agree only while
    // names are added here alone.
    auto [it, nowa] = indeksy_.try_emplace(std::string(n), w_.nazwy.size());
    if (nowa) w_.nazwy.emplace_back(n);
    return it->second;
}

std::size_t Skladacz::rozmiar() const {
    // A tree node holds its key and value and four words; a hash node two,
    // and its bucket one more.
    return dni_.size() * (sizeof(decltype(dni_)::value_type) + 48) +
           indeksy_.size() * (sizeof(decltype(indeksy_)::value_type) + 32) + indeksy_.bucket_count() * 8;
}

void Skladacz::zachowaj(const Seria& s, std::size_t cwiczenie, long long powtorzenia, double kg, double wPliku) {
    std::int32_t& ile = kolejne_[{cwiczenie, s.dzien}];
    // Tested before the increment, so a refused set takes no number; its note is dropped with it.
    if (ile >= kSeriiDniaZPliku) {
        ++w_.seriiPonadLimit;
        return;
    }
    SeriaPliku x;
    x.cwiczenie = cwiczenie;
    x.dzien = s.dzien;
    x.kolejnosc = ++ile;
    x.powtorzenia = static_cast<std::int32_t>(powtorzenia);
    x.setne = std::llround(kg * 100);
    x.wPliku = wPliku;
    x.rodzaj = s.rozgrzewka ? 'w' : s.rodzaj;
    // An RPE outside 1 to 10 is left out; halves are kept.
    if (const Liczba r = liczba(s.rpe); !r.pusta && !r.zla && r.wartosc >= 1 && r.wartosc <= 10)
        x.rpe = static_cast<std::int8_t>(std::llround(r.wartosc * 2));
    if (const Liczba c = liczba(s.czas); !c.pusta && !c.zla && c.wartosc >= 0 && c.wartosc <= 86400)
        x.czas = static_cast<std::int32_t>(std::llround(c.wartosc));
    w_.serie.push_back(std::move(x));

    const std::string_view t = przytnij(s.notatka);
    if (t.empty()) return;
    auto [it, nowa] = notatki_.try_emplace({cwiczenie, s.dzien}, w_.notatki.size());
    if (nowa) {
        w_.notatki.push_back({cwiczenie, s.dzien, std::string(t)});
    } else {
        std::string& jest = w_.notatki[it->second].tresc;
        // A note repeated on each set is stored once; so is one already contained in the longer
        // text.
        if (jest.find(t) == std::string::npos) jest.append("; ").append(t);
    }
    // A note keeps to the note's bound, cut between characters.
    std::string& tresc = w_.notatki[it->second].tresc;
    // UTF-8 continuation bytes are not counted, so the loop stops on the first byte of the first
    // character too many.
    std::size_t znakow = 0, i = 0;
    for (; i < tresc.size(); ++i)
        if ((static_cast<unsigned char>(tresc[i]) & 0xC0) != 0x80 && ++znakow > kZnakowNotatki) break;
    if (i < tresc.size()) tresc.resize(i);
}

void Skladacz::dodaj(const Seria& s) {
    const std::string_view n = przytnij(s.nazwa);
    if (n.empty()) return niezrozumiany(w_, s.linia, "brak nazwy ćwiczenia");
    if (const auto z = znakSterujacy(n)) return niezrozumiany(w_, s.linia, oZnakuSterujacym(*z));
    if (s.rozgrzewka) {
        ++w_.rozgrzewek;
        // Kept as a set when it has repetitions and a weight that reads.
        const Liczba p = liczba(s.powtorzenia), c = liczba(s.ciezar);
        if (p.zla || p.pusta || std::llround(p.wartosc) <= 0 || p.wartosc > 1000 || c.zla) return;
        const double kg = c.pusta || c.wartosc < 0 ? 0 : c.wartosc * s.mnoznik;
        // 4410 lbs is 2000.34 kg: it passes here and is stored as 2000, with 4410 kept as the
        // file's value.
        if (kg > 2000.4) return;
        zachowaj(s, nazwa(n), std::llround(p.wartosc), std::min(kg, 2000.0), c.pusta || c.wartosc < 0 ? 0 : c.wartosc);
        return;
    }
    const Liczba p = liczba(s.powtorzenia);
    if (p.zla) return niezrozumiany(w_, s.linia, "powtórzenia nie są liczbą");
    if (p.pusta || std::llround(p.wartosc) <= 0) {
        ++w_.bezPowtorzen;
        return;
    }
    if (p.wartosc > 1000) return niezrozumiany(w_, s.linia, "więcej niż 1000 powtórzeń");
    const Liczba c = liczba(s.ciezar);
    if (c.zla) return niezrozumiany(w_, s.linia, "ciężar nie jest liczbą");
    // An assisted exercise's negative weight counts as body weight.
    const double kg = c.pusta || c.wartosc < 0 ? 0 : c.wartosc * s.mnoznik;
    if (kgDoSetnych(kg) > kCiezarMax) return niezrozumiany(w_, s.linia, "ciężar ponad 2000 kg");

    if (!w_.probka && kg > 0)
        w_.probka = Probka{s.linia, std::string(n), c.wartosc, std::llround(p.wartosc)};
    Dzien& d = dni_[{nazwa(n), s.dzien}];
    const long long powt = std::llround(p.wartosc);
    // Starting at -1 lets a first set of 0 kg win. Of 100 kg x 5, 100 x 8 and 90 x 12, the day
    // keeps 100 x 8.
    if (kg > d.kg || (kg == d.kg && powt > d.powtorzenia)) {
        d.kg = kg;
        d.powtorzenia = powt;
    }
    if (d.serie < 1000) ++d.serie;
    // Comes after the day's record, so a set beyond the quota still counts there.
    zachowaj(s, nazwa(n), powt, std::min(kg, 2000.0), c.pusta || c.wartosc < 0 ? 0 : c.wartosc);
}

void Skladacz::zakoncz() {
    w_.rekordy.reserve(w_.rekordy.size() + dni_.size());
    // Map order gives names by first appearance, not alphabetically.
    for (const auto& [klucz, d] : dni_)
        w_.rekordy.push_back({klucz.first, klucz.second, kgDoSetnych(d.kg), d.powtorzenia, d.serie, d.kg});
    dni_.clear();
}

}  // namespace sztanga::wymiana
