/*
 * Appends text to a buffer as a quoted JSON string, escaping quotes, backslashes and bytes below
 * 0x20; other bytes pass unchanged, so the text must already be valid UTF-8.
 */
#pragma once
// A JSON string literal of UTF-8 text.
#include <cstdio>
#include <string>
#include <string_view>

namespace sztanga::dane {

inline void dopiszJson(std::string& out, std::string_view s) {
    out.push_back('"');
    for (char c : s) {
        // Where char is signed, the bytes of "ą" are negative and would pass for control
        // characters without this cast.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out.push_back('\\');
            out.push_back(c);
        } else if (u < 0x20) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\u%04x", u);
            out.append(buf);
        } else {
            out.push_back(c);
        }
    }
    out.push_back('"');
}

}  // namespace sztanga::dane
