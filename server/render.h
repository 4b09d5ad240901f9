#pragma once
// Rendering pages into a response.
#include <string>

#include "http/http.h"
#include "tmpl/tmpl.h"

namespace sztanga {

// Definitions shared by every page (layout, navigation), parsed with each file.
inline constexpr const char* kUklad = "uklad.html";

// Parses `file` from the working directory afresh and executes it as a whole
// file.  A file that cannot be read or parsed abandons the request; an error
// while executing is ignored (what was written stays).
void renderFile(http::Response& w, const std::string& file, const tmpl::Value& data);

// Executes the named template "Index" of a global template; errors ignored.
void renderIndex(http::Response& w, const tmpl::Set& set, const tmpl::Value& data);

}  // namespace sztanga
