// The number test for form input.
#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "server/isnumeric.h"
#include "base/ascii.h"

namespace sztanga {
namespace {

using base::isDigit;

bool equalsNoCase(std::string_view s, std::string_view word) {
    if (s.size() != word.size()) return false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != word[i]) return false;
    }
    return true;
}

// Sign, digits with at most one '.', at least one digit, optional exponent.
bool decimalSyntax(std::string_view s) {
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t digits = 0;
    bool dot = false;
    for (; i < s.size(); ++i) {
        if (isDigit(s[i])) {
            ++digits;
        } else if (s[i] == '.' && !dot) {
            dot = true;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (i == s.size()) return true;
    if (s[i] != 'e' && s[i] != 'E') return false;
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t expDigits = 0;
    for (; i < s.size() && isDigit(s[i]); ++i) ++expDigits;
    return expDigits > 0 && i == s.size();
}

}  // namespace

bool IsNumeric(std::string_view s) {
    std::string_view word = s;
    if (!word.empty() && (word.front() == '+' || word.front() == '-')) word.remove_prefix(1);
    if (equalsNoCase(word, "inf") || equalsNoCase(word, "infinity")) return true;
    if (equalsNoCase(s, "nan")) return true;
    if (!decimalSyntax(s)) return false;
    // Read in the C locale whatever the process's locale: '.' is the point.
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t{});
    const std::string text(s);
    errno = 0;
    const double v = ::strtod_l(text.c_str(), nullptr, c);
    // Overflow is refused; underflow reads as zero and is accepted.
    return !(errno == ERANGE && std::isinf(v));
}

}  // namespace sztanga
