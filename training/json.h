#pragma once
// JSON texts for the small read-only data routes.
#include <string>
#include <string_view>

namespace sztanga {

// `s` as a quoted JSON string; control characters, quotes, backslashes and
// "<", ">", "&" escaped, the rest of the UTF-8 left as it is.
std::string jsonTekst(std::string_view s);

}  // namespace sztanga
