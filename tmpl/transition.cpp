#include "tmpl/transition.h"

#include <array>

#include "tmpl/charref.h"
#include "base/ascii.h"

namespace tmpl::detail {
namespace {

using base::icontains;
using base::iequals;
using base::isAlpha;
using base::isSpace;
using base::istartsWith;

// Bytes that end a tag name; attribute names end at "=" too.
bool endsTagName(char c) { return isSpace(c) || c == '/' || c == '>'; }
bool endsAttrName(char c) { return endsTagName(c) || c == '='; }

Elem elemKind(std::string_view name) {
    if (iequals(name, "script")) return Elem::Script;
    if (iequals(name, "style")) return Elem::Style;
    if (iequals(name, "textarea")) return Elem::Textarea;
    if (iequals(name, "title")) return Elem::Title;
    return Elem::None;
}

// The state after the ">" of a tag.
void endTag(Context& c) {
    switch (c.elem) {
        case Elem::Script:
        case Elem::Style: c.state = State::RawText; break;
        case Elem::Textarea:
        case Elem::Title: c.state = State::RCDATA; break;
        case Elem::None: c.state = State::Text; break;
    }
    c.attr = Attr::None;
    c.delim = Delim::None;
    c.url = UrlPart::None;
}

// Reads a tag name starting at s[i]; returns the index after it.
std::size_t tagName(Context& c, std::string_view s, std::size_t i, bool start) {
    std::size_t j = i;
    while (j < s.size() && !endsTagName(s[j])) ++j;
    c.state = State::Tag;
    c.elem = start ? elemKind(s.substr(i, j - i)) : Elem::None;
    c.glued = j == s.size();
    return j;
}

// Finds the end tag of the element of an RCDATA or raw text; returns the
// index after its name, or npos.
std::size_t findEndTag(std::string_view s, std::size_t i, Elem e) {
    const std::string_view name = elemName(e);
    for (std::size_t p = s.find("</", i); p != std::string_view::npos; p = s.find("</", p + 1)) {
        const std::size_t q = p + 2;
        if (q + name.size() > s.size() || !iequals(s.substr(q, name.size()), name)) continue;
        const std::size_t r = q + name.size();
        if (r == s.size() || endsTagName(s[r])) return r;
    }
    return std::string_view::npos;
}

// Text that ends in "<", "</" or "</" and the start of the element's name:
// what follows could complete its end tag.
bool endsInEndTagStart(std::string_view s, Elem e) {
    const std::size_t lt = s.rfind('<');
    if (lt == std::string_view::npos) return false;
    const std::string_view tail = s.substr(lt + 1);
    if (tail.empty()) return true;
    if (tail[0] != '/') return false;
    const std::string_view name = elemName(e);
    const std::string_view got = tail.substr(1);
    return got.size() < name.size() && iequals(got, name.substr(0, got.size()));
}

// What a URL parser drops before a URL: C0 controls and the space.  (A NUL
// reaches it as U+FFFD.)
bool isUrlBlank(char c) { return c > 0 && c <= ' '; }

// Moves the URL part across `v`, a piece of a URL attribute's value whose
// character references are decoded.
void trackUrl(Context& c, std::string_view v) {
    if (v.find_first_of("#?") != std::string_view::npos) {
        c.url = UrlPart::QueryOrFrag;
        return;
    }
    if (c.url == UrlPart::None)
        for (char ch : v)
            if (!isUrlBlank(ch)) {
                c.url = UrlPart::PreQuery;
                return;
            }
}

// ---- the transitions, one per state ----

// Between tags: up to the next "<" and what it opens.
std::size_t inText(Context& c, std::string_view s, std::size_t i) {
    const std::size_t n = s.size();
    const std::size_t p = s.find('<', i);
    if (p == std::string_view::npos) return n;
    i = p + 1;
    if (i == n) {
        c.state = State::TagOpen;
        return n;
    }
    const char ch = s[i];
    if (isAlpha(ch)) return tagName(c, s, i, true);
    if (ch == '/') {
        if (i + 1 == n) {
            c.state = State::TagOpen;
            return n;
        }
        if (isAlpha(s[i + 1])) return tagName(c, s, i + 1, false);
        c.state = State::Bogus;
        return i + 1;
    }
    if (ch == '!') {
        if (s.substr(i, 3) == "!--") {
            c.state = State::Comment;
            return i + 3;
        }
        c.state = State::Bogus;
        return i + 1;
    }
    if (ch == '?') {
        c.state = State::Bogus;
        return i + 1;
    }
    return i;  // a "<" that opens nothing
}

// A text that began right after "<" (`advance` decides it at the seam).
std::size_t inTagOpen(Context& c, std::string_view, std::size_t i) {
    c.state = State::Text;
    return i;
}

// Inside <textarea>, <title>, <script> or <style>: only the element's own end
// tag ends it.
std::size_t inElementText(Context& c, std::string_view s, std::size_t i) {
    const std::size_t r = findEndTag(s, i, c.elem);
    if (r == std::string_view::npos) {
        c.glued = endsInEndTagStart(s.substr(i), c.elem);
        return s.size();
    }
    c.state = State::Tag;
    c.elem = Elem::None;
    c.glued = r == s.size();
    return r;
}

// Inside a tag, before an attribute name: the name and its kind, or ">".
std::size_t inTag(Context& c, std::string_view s, std::size_t i) {
    const std::size_t n = s.size();
    while (i < n && (isSpace(s[i]) || s[i] == '/')) ++i;
    if (i == n) return n;
    if (s[i] == '>') {
        endTag(c);
        return i + 1;
    }
    std::size_t j = i + 1;  // a name may start with "="
    while (j < n && !endsAttrName(s[j])) ++j;
    c.attr = attrKind(s.substr(i, j - i));
    c.state = State::AfterName;
    c.glued = j == n;
    return j;
}

// After an attribute name: "=" gives it a value; anything else starts the
// next attribute or ends the tag.
std::size_t inAfterName(Context& c, std::string_view s, std::size_t i) {
    const std::size_t n = s.size();
    while (i < n && isSpace(s[i])) ++i;
    if (i == n) return n;
    if (s[i] == '=') {
        c.state = State::BeforeValue;
        return i + 1;
    }
    if (s[i] == '>') {
        endTag(c);
        return i + 1;
    }
    if (s[i] == '/') ++i;
    c.state = State::Tag;
    c.attr = Attr::None;
    return i;
}

// After "=": a quote opens a quoted value; anything else but ">" is unquoted.
std::size_t inBeforeValue(Context& c, std::string_view s, std::size_t i) {
    const std::size_t n = s.size();
    while (i < n && isSpace(s[i])) ++i;
    if (i == n) return n;
    if (s[i] == '"' || s[i] == '\'') {
        c.delim = s[i] == '"' ? Delim::Double : Delim::Single;
        c.state = State::Value;
        c.url = UrlPart::None;
        return i + 1;
    }
    if (s[i] == '>') {
        endTag(c);
        return i + 1;
    }
    c.state = State::Unquoted;
    return i;
}

// An unquoted value ends at a blank or at ">".
std::size_t inUnquoted(Context& c, std::string_view s, std::size_t i) {
    const std::size_t n = s.size();
    while (i < n && !isSpace(s[i]) && s[i] != '>') ++i;
    if (i == n) return n;
    if (s[i] == '>') {
        endTag(c);
    } else {
        c.state = State::Tag;
        c.attr = Attr::None;
    }
    return i + 1;
}

// A quoted value up to its quote; in a URL attribute, which part of the URL
// the text reaches, read as the browser reads it: after its character
// references are decoded ("&Tab;" is a blank, "&#63;" a "?").
std::size_t inValue(Context& c, std::string_view s, std::size_t i) {
    const char d = c.delim == Delim::Double ? '"' : '\'';
    const std::size_t p = s.find(d, i);
    const std::string_view v = s.substr(i, p == std::string_view::npos ? std::string_view::npos : p - i);
    if (c.attr == Attr::Url) {
        if (v.find('&') == std::string_view::npos)
            trackUrl(c, v);
        else
            trackUrl(c, decodeReferences(v));
    }
    if (p == std::string_view::npos) return s.size();
    c.state = State::Tag;
    c.attr = Attr::None;
    c.delim = Delim::None;
    c.url = UrlPart::None;
    return p + 1;
}

std::size_t inComment(Context& c, std::string_view s, std::size_t i) {
    const std::size_t p = s.find("-->", i);
    if (p == std::string_view::npos) return s.size();
    c.state = State::Text;
    return p + 3;
}

// Inside <! >, <? > or </ >: up to the next ">".
std::size_t inBogus(Context& c, std::string_view s, std::size_t i) {
    const std::size_t p = s.find('>', i);
    if (p == std::string_view::npos) return s.size();
    c.state = State::Text;
    return p + 1;
}

using Transition = std::size_t (*)(Context&, std::string_view, std::size_t);

constexpr std::size_t kStates = static_cast<std::size_t>(State::Bogus) + 1;
constexpr std::size_t at(State s) { return static_cast<std::size_t>(s); }

constexpr std::array<Transition, kStates> kTransitions = [] {
    std::array<Transition, kStates> t{};
    t[at(State::Text)] = inText;
    t[at(State::TagOpen)] = inTagOpen;
    t[at(State::Tag)] = inTag;
    t[at(State::AfterName)] = inAfterName;
    t[at(State::BeforeValue)] = inBeforeValue;
    t[at(State::Unquoted)] = inUnquoted;
    t[at(State::Value)] = inValue;
    t[at(State::RCDATA)] = inElementText;
    t[at(State::RawText)] = inElementText;
    t[at(State::Comment)] = inComment;
    t[at(State::Bogus)] = inBogus;
    return t;
}();

constexpr bool complete() {
    for (Transition f : kTransitions)
        if (!f) return false;
    return true;
}
static_assert(complete(), "every state has its transition");

// The rules where a text meets the piece before it: a name, a tag start or
// an end tag must not go on across an action.
bool resume(Context& c, std::string_view s, std::string& why) {
    if (c.glued && (c.state == State::RCDATA || c.state == State::RawText)) {
        if (!isSpace(s[0]) && s[0] != '>') {
            why = "end tag split by an action";
            return false;
        }
        c.glued = false;
    }
    if (c.glued) {
        const bool name = c.state == State::AfterName ? !endsAttrName(s[0]) : !endsTagName(s[0]);
        if (name) {
            why = "tag or attribute name split by an action";
            return false;
        }
        c.glued = false;
    }
    if (c.state == State::TagOpen) {
        const char ch = s[0];
        if (isAlpha(ch) || ch == '/' || ch == '!' || ch == '?') {
            why = "tag start split by an action";
            return false;
        }
        c.state = State::Text;
    }
    return true;
}

}  // namespace

Attr attrKind(std::string_view name) {
    if (istartsWith(name, "data-"))
        name.remove_prefix(5);
    else if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) {
        if (iequals(name.substr(0, colon), "xmlns")) return Attr::Url;
        name.remove_prefix(colon + 1);
    }
    if (istartsWith(name, "on")) return Attr::Script;
    if (iequals(name, "style")) return Attr::Style;
    if (icontains(name, "srcset")) return Attr::Srcset;
    if (iequals(name, "srcdoc")) return Attr::Srcdoc;
    if (iequals(name, "content")) return Attr::Content;
    static constexpr std::string_view kUrlAttrs[] = {
        "href",     "action", "formaction", "cite",    "poster", "background", "data",
        "codebase", "longdesc", "manifest", "icon",    "usemap", "profile",    "classid", "archive"};
    for (std::string_view u : kUrlAttrs)
        if (iequals(name, u)) return Attr::Url;
    if (icontains(name, "src") || icontains(name, "uri") || icontains(name, "url")) return Attr::Url;
    return Attr::Normal;
}

std::size_t transition(Context& c, std::string_view s, std::size_t i) {
    return kTransitions[at(c.state)](c, s, i);
}

bool advance(Context& c, std::string_view s, std::string& why) {
    if (s.empty()) return true;
    if (!resume(c, s, why)) return false;
    for (std::size_t i = 0; i < s.size();) i = transition(c, s, i);
    // "<a href=\"&{{.}}\">": the value could complete the reference into a
    // blank ("Tab;javascript:...") that hides the start of the URL.
    if (c.state == State::Value && c.attr == Attr::Url && c.url == UrlPart::None &&
        openReference(s) != std::string_view::npos) {
        why = "character reference split by an action";
        return false;
    }
    return true;
}

}  // namespace tmpl::detail
