#pragma once
// Settings from the environment, read the same way by every floor.
#include <string_view>

namespace base {

// The variable's value, or nullptr when it is unset or empty.
const char* envText(const char* name);

// A whole decimal number from `lo` to `hi`, or `fallback` when the variable is
// unset or empty.  Anything else (a sign, blanks, a fraction, out of range)
// throws std::runtime_error naming the variable, the range and the value.
long long envNumber(const char* name, long long fallback, long long lo, long long hi);

}  // namespace base
