#pragma once
// Parsing template text into a SetData.
#include <cstdint>
#include <string_view>

#include "tmpl/set_data.h"

namespace tmpl::detail {

// Parses `src` (file 0 = the page, 1 = the shared definitions) into `d`,
// adding its templates.  Only the page's top-level text becomes the
// whole-file template; a page definition replaces a shared one of the same
// name.  Throws LoadError.
void parseInto(SetData& d, std::uint8_t file, std::string_view src);

}  // namespace tmpl::detail
