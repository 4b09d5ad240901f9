#pragma once
// Merging an own exercise into another exercise the user sees.
#include <cstdint>
#include <string>

#include "db/baza.h"

namespace sztanga {

struct Polaczenie {
    std::int64_t przeniesione = 0;  // workouts (days) of the merged exercise
    std::int64_t zlozone = 0;       // of them, days the target had too
    bool plan = false;              // a plan row moved (or gave way to the target's)
};

// Moves the user's history (records, sets, day notes), plan row and import
// choices of the own exercise `zrodlo` to `cel` and deletes `zrodlo`, in one
// transaction.  A day that both have keeps one record folded as the import
// folds a day: the heavier record's weight and repetitions (on a tie the
// more repetitions) and the sets of both.  The caller has checked that
// `zrodlo` is the user's own and `cel` another exercise the user sees.
Polaczenie polacz(db::Baza& b, const std::string& uzytkownik, std::int64_t zrodlo, std::int64_t cel);

}  // namespace sztanga
