#pragma once
// Ranges of the counts a lifter types into the planner and the log.  A value
// that is a number (IsNumeric) but lies outside its range is refused with a
// message; text that is no number still goes to the database as it came.
// Weights have a reader of their own (pages/dziesietna.h: czytajCiezar).
#include <string_view>

namespace sztanga {

struct Zakres {
    double od;
    double doWlacznie;
};

// The form fields' own limits: repetitions and sets per exercise, and the
// four numbers of the progression (a negative interval acts like its
// magnitude, so it has the same bound).
inline constexpr Zakres kZakresPowtorzen{0, 1000};
inline constexpr Zakres kZakresSerii{0, 1000};
inline constexpr Zakres kZakresProgresji{-1000, 1000};

// True when `tekst` is a number outside `z` (infinity and NaN included).
bool pozaZakresem(std::string_view tekst, Zakres z);

}  // namespace sztanga
