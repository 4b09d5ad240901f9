#pragma once
// A handler that serves the files below one directory.
#include <string>

#include "http/http.h"

namespace http {

// Serves files below `root` under the pattern's prefix ("/static/").
Handler staticFiles(std::string root, std::string prefix);

}  // namespace http
