/*
 * Decodes one UTF-8 sequence by its lead byte, then its continuation bytes, then a range check;
 * the scan repeats this over a whole string.
 */
#include "base/utf8.h"

namespace base {

std::size_t utf8At(std::string_view s, char32_t& cp) {
    if (s.empty()) return 0;
    const auto c = static_cast<unsigned char>(s[0]);
    std::size_t n;
    if (c < 0x80) {
        // 0xc0 and 0xc1 are left out, since they could only start overlong forms.
        cp = c;
        return 1;
    } else if (c >= 0xc2 && c <= 0xdf) {
        n = 2;
        cp = c & 0x1f;
    } else if (c >= 0xe0 && c <= 0xef) {
        n = 3;
        cp = c & 0x0f;
    } else if (c >= 0xf0 && c <= 0xf4) {
        n = 4;
        cp = c & 0x07;
    } else {
        return 0;
    }
    if (s.size() < n) return 0;
    char32_t v = cp;
    for (std::size_t i = 1; i < n; ++i) {
        const auto d = static_cast<unsigned char>(s[i]);
        if ((d & 0xc0) != 0x80) return 0;
        v = (v << 6) | (d & 0x3f);
    }
    // Catches what the lead byte can't: e0 9f bf decodes to 0x7ff, which fits in two bytes. `cp`
    // counts only when the result is not 0.
    if ((n == 3 && v < 0x800) || (n == 4 && v < 0x10000) || v > 0x10ffff || (v >= 0xd800 && v <= 0xdfff)) return 0;
    cp = v;
    return n;
}

std::size_t invalidUtf8At(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size()) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        char32_t cp;
        const std::size_t n = utf8At(s.substr(i), cp);
        if (n == 0) return i;
        i += n;
    }
    return std::string_view::npos;
}

}  // namespace base
