/*
 * Estimates the memory a read file holds, and rereads its weights as pounds in a copy, starting
 * from the weights as written.
 */
#include "wymiana/wczytany.h"

#include <cmath>

namespace sztanga::wymiana {

std::size_t Wczytany::rozmiar() const {
    std::size_t n = sizeof(*this);
    for (const auto& s : nazwy) n += sizeof(s) + s.capacity();
    n += rekordy.capacity() * sizeof(Rekord) + pomiary.capacity() * sizeof(Pomiar) +
         plan.capacity() * sizeof(PozycjaPlanu) + niezrozumiane.capacity() * (sizeof(Niezrozumiany) + 64);
    n += serie.capacity() * sizeof(SeriaPliku);
    // Up to 15 characters are taken to fit inside the string object, already counted by sizeof, so
    // a ten-character day adds nothing.
    for (const auto& x : serie) n += x.dzien.capacity() > 15 ? x.dzien.capacity() : 0;
    for (const auto& x : notatki) n += sizeof(x) + x.tresc.capacity();
    for (const auto& c : wlasne) n += sizeof(c) + c.nazwa.capacity() + c.rodzaj.capacity() + c.opis.capacity() + c.zdjecie.capacity();
    return n;
}

Wczytany wFuntach(const Wczytany& w) {
    Wczytany f = w;
    // Starting from wPliku, not ciezar, avoids rounding twice. One positive factor keeps the
    // heaviest set heaviest, so nothing is folded again.
    for (auto& r : f.rekordy) r.ciezar = kgDoSetnych(r.wPliku * kFunt);
    for (auto& x : f.serie) x.setne = std::llround(x.wPliku * kFunt * 100);
    return f;
}

}  // namespace sztanga::wymiana
