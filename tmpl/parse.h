#pragma once
// Parsing template text into a SetData, and the escaping pass over it.
#include <cstdint>
#include <string_view>

#include "tmpl/set_data.h"

namespace tmpl::detail {

// Parses `src` (file 0 = the page, 1 = the shared definitions) into `d`,
// adding its templates.  Only the page's top-level text becomes the
// whole-file template; a page definition replaces a shared one of the same
// name.  Throws LoadError.
void parseInto(SetData& d, std::uint8_t file, std::string_view src);

// Links {{template}} calls to their targets and decides the escaper of
// every action.  Throws LoadError.
void finish(SetData& d);

}  // namespace tmpl::detail
