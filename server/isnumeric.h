#pragma once
// The number test for form input.
#include <string_view>

namespace sztanga {

// True when the whole text is a decimal number (optional sign, digits with at
// most one '.', optional exponent) within the range of a double, or one of
// inf, infinity, nan in any case (inf and infinity optionally signed).
bool IsNumeric(std::string_view s);

}  // namespace sztanga
