#pragma once
// The one UTF-8 decoder: well-formed sequences only (no overlong forms, no
// surrogates, nothing above U+10FFFF, nothing cut short).
#include <cstddef>
#include <string_view>

namespace base {

// The length of the UTF-8 sequence at the start of `s` (1 for ASCII) and its
// code point in `cp`; 0 when `s` is empty or does not start with one.
std::size_t utf8At(std::string_view s, char32_t& cp);

// The offset of the first byte of `s` that does not start a well-formed
// sequence; std::string_view::npos when all of `s` is UTF-8.
std::size_t invalidUtf8At(std::string_view s);

inline bool validUtf8(std::string_view s) { return invalidUtf8At(s) == std::string_view::npos; }

}  // namespace base
