#pragma once
// Character references ("&Tab;", "&#34;", "&#x3F;") in attribute values,
// decoded as a browser's HTML tokenizer decodes them, so that the context
// tracking sees the value the browser's URL parser will see.
#include <cstddef>
#include <string>
#include <string_view>

namespace tmpl::detail {

// `s` with its character references decoded (as UTF-8).  Numeric references
// decode as the tokenizer decodes them, with or without the ";".  Named
// references decode when their value is ASCII ("&Tab;", "&NewLine;",
// "&num;", "&quest;", "&colon;", ...); every other name stays as written,
// which reads the same to the context rules: like the characters it stands
// for, its text is neither blank nor a URL delimiter.  A reference still
// open at the end of `s` is left out (see openReference).
std::string decodeReferences(std::string_view s);

// Where a reference starts that the text after `s` could still complete or
// change ("&", "&Ta", "&#", "&#1", "&#x"); npos when there is none.
std::size_t openReference(std::string_view s);

}  // namespace tmpl::detail
