// Boost.JSON compiled into this library (header-only mode), once.
#include <boost/json/src.hpp>

#include "base/json.h"

namespace base {

// The replacement can run byte by byte over the finished literal: no JSON escape contains these
// three characters, and UTF-8 multi-byte sequences hold only bytes from 0x80 up.
void appendJsonString(std::string& out, std::string_view s) {
    const std::string quoted = boost::json::serialize(boost::json::string_view(s.data(), s.size()));
    out.reserve(out.size() + quoted.size());
    for (char c : quoted) {
        switch (c) {
            case '<': out += "\\u003c"; break;
            case '>': out += "\\u003e"; break;
            case '&': out += "\\u0026"; break;
            default: out += c;
        }
    }
}

}  // namespace base
