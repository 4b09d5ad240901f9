#pragma once
// Where in an HTML document a point of a template stands.  Literal text moves
// the context forward (transition.h); each action gets the escaper of the
// context it is in.
#include <cstdint>
#include <string>
#include <string_view>

#include "tmpl/escape.h"

namespace tmpl::detail {

enum class State : std::uint8_t {
    Text,         // between tags
    TagOpen,      // right after "<" or "</" at the end of a text
    Tag,          // inside a tag, before an attribute name
    AfterName,    // after an attribute name
    BeforeValue,  // after "="
    Unquoted,     // inside an unquoted attribute value
    Value,        // inside a quoted attribute value (see Attr)
    RCDATA,       // inside <textarea> or <title>
    RawText,      // inside <script> or <style>
    Comment,      // inside <!-- -->
    Bogus,        // inside <! >, <? > or </ >
};

enum class Delim : std::uint8_t { None, Double, Single };
enum class UrlPart : std::uint8_t { None, PreQuery, QueryOrFrag, Unknown };
enum class Attr : std::uint8_t { None, Normal, Url, Script, Style, Srcset, Content, Srcdoc };
enum class Elem : std::uint8_t { None, Script, Style, Textarea, Title };

struct Context {
    State state = State::Text;
    Delim delim = Delim::None;
    UrlPart url = UrlPart::None;
    Attr attr = Attr::None;
    Elem elem = Elem::None;
    // The last byte was part of a tag or attribute name: text that goes on
    // with a name byte would make a name out of two template pieces.
    bool glued = false;

    bool operator==(const Context&) const = default;
};

// The context after either of two branches; false when they cannot meet.
bool join(const Context& a, const Context& b, Context& out);

// The escaper of an action standing in `c`; false (with the reason) where
// actions are refused.
bool escaperFor(const Context& c, Esc& esc, std::string& why);

// For messages: "text", "attribute value (URL, query)", ...
std::string describe(const Context& c);

// "script", "style", "textarea", "title"; empty for none.
std::string_view elemName(Elem e);

}  // namespace tmpl::detail
