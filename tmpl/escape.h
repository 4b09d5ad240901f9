#pragma once
// Escapers for values printed into HTML.  Which one an action uses is fixed
// when the template is parsed, from the context the action stands in.
#include <cstdint>
#include <string>
#include <string_view>

namespace tmpl::detail {

enum class Esc : std::uint8_t {
    Html,      // text, RCDATA and quoted attribute values
    UrlStart,  // the start of a URL attribute: scheme filter, then UrlPath
    UrlPath,   // inside the path of a URL: normalise, then attribute-escape
    UrlQuery,  // inside the query or fragment: percent-encode reserved bytes
};

// Replacement for a value whose URL scheme is not allowed.
inline constexpr std::string_view kUnsafeUrl = "#ZgotmplZ";

// Appends `s` to `out` escaped by `e`.
void appendEscaped(std::string& out, std::string_view s, Esc e);

// The parts, for tests and for the benchmark.
void appendHtml(std::string& out, std::string_view s);
bool urlSchemeAllowed(std::string_view s);

}  // namespace tmpl::detail
