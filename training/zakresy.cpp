/*
 * Tells whether a numeric text lies outside a range, parsing it in the "C" locale whatever the
 * process locale is.
 */
#include "training/zakresy.h"

#include <locale.h>
#include <stdlib.h>

#include <string>

#include "server/isnumeric.h"

namespace sztanga {

bool pozaZakresem(std::string_view tekst, Zakres z) {
    if (!IsNumeric(tekst)) return false;
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t{});
    const std::string s(tekst);
    const double v = ::strtod_l(s.c_str(), nullptr, c);
    // NaN fails both comparisons, so the negated form reports it as outside.
    return !(v >= z.od && v <= z.doWlacznie);
}

}  // namespace sztanga
