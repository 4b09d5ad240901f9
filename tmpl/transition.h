#pragma once
// How literal text moves a Context forward: one transition per state, each a
// small function in a table indexed by the state (transition.cpp).
#include <cstddef>
#include <string>
#include <string_view>

#include "tmpl/context.h"

namespace tmpl::detail {

// Moves `c` across literal text.  False (with the reason) for text whose
// meaning would depend on how it was split.
bool advance(Context& c, std::string_view text, std::string& why);

// One transition: reads `s` from `i` in the state of `c`, moves `c` on and
// returns where the next transition starts (s.size() when the text is used
// up).  `advance` runs these one after another.
std::size_t transition(Context& c, std::string_view s, std::size_t i);

// The kind of an attribute by its name.
Attr attrKind(std::string_view name);

}  // namespace tmpl::detail
