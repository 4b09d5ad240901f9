// Joining the contexts of two branches, the escaper of a context, and its
// name in messages.
#include "tmpl/context.h"

namespace tmpl::detail {

std::string_view elemName(Elem e) {
    switch (e) {
        case Elem::Script: return "script";
        case Elem::Style: return "style";
        case Elem::Textarea: return "textarea";
        case Elem::Title: return "title";
        case Elem::None: break;
    }
    return "";
}

namespace {

bool betweenAttrs(State s) { return s == State::Tag || s == State::AfterName; }

}  // namespace

// Tries equality, then a difference in the URL part alone, then two positions between attributes.
// out is written only on success and must not be the same object as b, which is still read after
// out is assigned.
bool join(const Context& a, const Context& b, Context& out) {
    if (a == b) {
        out = a;
        return true;
    }
    // x is a with b's URL part, so x == b means nothing else differs. PreQuery and QueryOrFrag
    // give Unknown, which is an error only if an action follows in that URL.
    Context x = a;
    x.url = b.url;
    if (x == b) {  // only the URL part differs
        out = a;
        out.url = UrlPart::Unknown;
        return true;
    }
    // "<option{{if .S}} selected{{end}}>": both sides are between attributes
    // and the following text decides; keep the stricter reading.
    if (betweenAttrs(a.state) && betweenAttrs(b.state) && a.elem == b.elem) {
        out = a;
        // AfterName joined with Tag gives Tag and Attr::None, because an attribute name seen in
        // one branch cannot be relied on after it.
        if (a.state != b.state || a.attr != b.attr) {
            out.state = State::Tag;
            out.attr = Attr::None;
        }
        out.glued = a.glued || b.glued;
        return true;
    }
    return false;
}

// Only State::Value goes on to the attribute switch, and only Attr::Url goes on to the URL switch.
// esc is set on success and why on failure.
bool escaperFor(const Context& c, Esc& esc, std::string& why) {
    switch (c.state) {
        case State::Text: esc = Esc::Html; return true;
        case State::RCDATA:
            // HTML escaping leaves letters alone, so a value printed here could complete the end
            // tag's name.
            if (c.glued) {
                why = "action inside an end tag";
                return false;
            }
            esc = Esc::Html;
            return true;
        case State::TagOpen:
        case State::Tag:
        case State::AfterName: why = "action in a tag or attribute name"; return false;
        // The HTML escaper does not touch blanks, so without quotes a value could end here and
        // start a new attribute.
        case State::BeforeValue:
        case State::Unquoted: why = "action in an unquoted attribute value"; return false;
        case State::Comment:
        case State::Bogus: why = "action in an HTML comment"; return false;
        // Browsers do not decode character references in script and style, so HTML escaping would
        // not fit here.
        case State::RawText:
            why = c.elem == Elem::Style ? "action inside <style>" : "action inside <script>";
            return false;
        case State::Value: break;
    }
    switch (c.attr) {
        case Attr::None:
        case Attr::Normal: esc = Esc::Html; return true;
        case Attr::Script: why = "action in an event handler attribute"; return false;
        case Attr::Style: why = "action in a style attribute"; return false;
        case Attr::Srcset: why = "action in a srcset attribute"; return false;
        case Attr::Content: why = "action in a content attribute"; return false;
        case Attr::Srcdoc: why = "action in a srcdoc attribute"; return false;
        case Attr::Url: break;
    }
    // With nothing of the URL written yet, the value may bring its own scheme and needs the
    // filter: href="{{.}}" gets UrlStart, "/c/{{.}}" UrlPath and "/s?q={{.}}" UrlQuery.
    switch (c.url) {
        case UrlPart::None: esc = Esc::UrlStart; return true;
        case UrlPart::PreQuery: esc = Esc::UrlPath; return true;
        case UrlPart::QueryOrFrag: esc = Esc::UrlQuery; return true;
        case UrlPart::Unknown: break;
    }
    why = "action in an ambiguous URL context (the branches before it end in different URL parts)";
    return false;
}

// Adds the element and, for URL attributes, the URL part to the state's name, as in "RCDATA
// <title>" or "attribute value (URL query)".
std::string describe(const Context& c) {
    std::string s;
    switch (c.state) {
        case State::Text: s = "text"; break;
        case State::TagOpen: s = "tag start"; break;
        case State::Tag: s = "tag"; break;
        case State::AfterName: s = "attribute name"; break;
        case State::BeforeValue: s = "before attribute value"; break;
        case State::Unquoted: s = "unquoted attribute value"; break;
        case State::Value: s = "attribute value"; break;
        case State::RCDATA: s = "RCDATA"; break;
        case State::RawText: s = "raw text"; break;
        case State::Comment: s = "comment"; break;
        case State::Bogus: s = "markup declaration"; break;
    }
    if (c.elem != Elem::None) {
        s += " <";
        s += elemName(c.elem);
        s += ">";
    }
    if (c.state == State::Value && c.attr == Attr::Url) {
        // Indexed by the value of UrlPart, so the order must follow the enum: QueryOrFrag is 2 and
        // gives "URL query".
        static constexpr std::string_view parts[] = {"URL start", "URL path", "URL query", "URL part unknown"};
        s += " (";
        s += parts[static_cast<int>(c.url)];
        s += ")";
    }
    return s;
}

}  // namespace tmpl::detail
