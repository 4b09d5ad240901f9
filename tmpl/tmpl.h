#pragma once
// HTML templates with contextual autoescaping.
//
// A file is parsed into a Set named after the file: its top-level text is the
// whole-file template ("") and every {{define "Name"}} adds a named template.
// Escaping is decided at parse time; a parsed Set is immutable and may be
// executed by many threads at once.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "tmpl/value.h"

namespace tmpl {

// A file that cannot be read or parsed.  what() names the file, and for a
// parse error the line and what is wrong ("koszyk.html:12: unexpected {{end}}").
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct SetData;  // parsed, escaped templates

class Set {
public:
    Set();
    ~Set();
    Set(Set&&) noexcept;
    Set& operator=(Set&&) noexcept;

    // Reads and parses `file`.  When `sharedFile` is given, its definitions are
    // parsed into the same set (a page's layout and navigation); a missing
    // shared file fails just like a missing page file.  Throws LoadError.
    static Set parseFile(const std::string& file, const std::string& sharedFile = "");
    // The same from memory; `name` stands in for the file name in errors.
    static Set parse(const std::string& name, std::string text, std::string sharedText = "");

    const std::string& name() const;
    bool has(std::string_view templateName) const;

    // Executes the template `templateName` ("" = the whole file) against `data`,
    // appending to `out`.  Returns the empty text on success, else the error;
    // output written before the error stays.  A name the set lacks writes
    // nothing and is an error.
    std::string execute(std::string& out, std::string_view templateName, const Value& data) const;

private:
    std::unique_ptr<const SetData> d_;
};

}  // namespace tmpl
