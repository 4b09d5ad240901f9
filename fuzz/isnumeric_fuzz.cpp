// IsNumeric against a second reading of the same rule built on strtod.
//
// strtod reads more than the rule allows (leading blanks, hexadecimal,
// "nan(...)", a signed nan), so the reference refuses those first and then
// asks strtod, in the C locale, to take the whole text: a decimal that
// overflows to infinity is refused, one that underflows is accepted.
#include <locale.h>
#include <stdlib.h>

#include <cerrno>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "server/isnumeric.h"

namespace {

bool reference(const std::string& s) {
    if (s.empty() || s.find('\0') != std::string::npos) return false;
    if (s.find_first_of("xX(") != std::string::npos) return false;
    const unsigned char first = static_cast<unsigned char>(s.front());
    if (first == ' ' || (first >= '\t' && first <= '\r')) return false;
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t{});
    char* end = nullptr;
    errno = 0;
    const double v = ::strtod_l(s.c_str(), &end, c);
    if (end != s.c_str() + s.size()) return false;
    if (std::isnan(v)) return s.front() != '+' && s.front() != '-';
    if (std::isinf(v)) {
        // The words are accepted; a decimal that overflowed is not.
        return s.find_first_of("iI") != std::string::npos;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string s(reinterpret_cast<const char*>(data), size);
    if (sztanga::IsNumeric(s) != reference(s)) std::abort();
    return 0;
}
