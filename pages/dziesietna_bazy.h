#pragma once
// A decimal column (a weight, a step, a measurement) of the current row.
#include "base/abandon.h"
#include "db/baza.h"
#include "pages/dziesietna.h"

namespace sztanga {

// The column read as text ("62.50") and taken as a decimal of two places; a
// value that is none abandons the request, like any value that does not read.
inline Dziesietna dziesietna(db::Result& r, unsigned kolumna) {
    const std::string t = r.text(kolumna);
    const auto d = czytajDziesietna(t);
    if (!d) throw base::Abandoned("column " + std::to_string(kolumna) + " is no decimal of two places: " + t);
    return *d;
}

}  // namespace sztanga
