#pragma once
// JSON for everything the server writes: Boost.JSON (compiled into this
// library once, json.cpp) and the one writer of string literals.
#include <string>
#include <string_view>

namespace base {

// `s` as a quoted JSON string appended to `out`: quotes, backslashes and
// control characters escaped as JSON asks, and "<", ">", "&" as \u003c,
// \u003e, \u0026, so that the text stays inert inside HTML too.  The rest of
// the UTF-8 is left as it is.
void appendJsonString(std::string& out, std::string_view s);

inline std::string jsonString(std::string_view s) {
    std::string out;
    appendJsonString(out, s);
    return out;
}

}  // namespace base
