#include "tmpl/context.h"

namespace tmpl::detail {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool iequal(std::string_view a, std::string_view lowerB) {
    if (a.size() != lowerB.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lowerB[i]) return false;
    return true;
}
bool istarts(std::string_view a, std::string_view lowerB) {
    return a.size() >= lowerB.size() && iequal(a.substr(0, lowerB.size()), lowerB);
}
bool icontains(std::string_view a, std::string_view lowerB) {
    for (std::size_t i = 0; i + lowerB.size() <= a.size(); ++i)
        if (iequal(a.substr(i, lowerB.size()), lowerB)) return true;
    return false;
}

// Bytes that end a tag name; attribute names end at "=" too.
bool endsTagName(char c) { return isSpace(c) || c == '/' || c == '>'; }
bool endsAttrName(char c) { return endsTagName(c) || c == '='; }

Elem elemKind(std::string_view name) {
    if (iequal(name, "script")) return Elem::Script;
    if (iequal(name, "style")) return Elem::Style;
    if (iequal(name, "textarea")) return Elem::Textarea;
    if (iequal(name, "title")) return Elem::Title;
    return Elem::None;
}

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
        if (q + name.size() > s.size() || !iequal(s.substr(q, name.size()), name)) continue;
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
    return got.size() < name.size() && iequal(got, name.substr(0, got.size()));
}

void trackUrl(Context& c, std::string_view v) {
    if (v.find_first_of("#?") != std::string_view::npos) {
        c.url = UrlPart::QueryOrFrag;
        return;
    }
    if (c.url == UrlPart::None)
        for (char ch : v)
            if (!isSpace(ch)) {
                c.url = UrlPart::PreQuery;
                return;
            }
}

bool betweenAttrs(State s) { return s == State::Tag || s == State::AfterName; }

}  // namespace

Attr attrKind(std::string_view name) {
    if (istarts(name, "data-"))
        name.remove_prefix(5);
    else if (const std::size_t colon = name.find(':'); colon != std::string_view::npos) {
        if (iequal(name.substr(0, colon), "xmlns")) return Attr::Url;
        name.remove_prefix(colon + 1);
    }
    if (istarts(name, "on")) return Attr::Script;
    if (iequal(name, "style")) return Attr::Style;
    if (icontains(name, "srcset")) return Attr::Srcset;
    if (iequal(name, "srcdoc")) return Attr::Srcdoc;
    if (iequal(name, "content")) return Attr::Content;
    static constexpr std::string_view kUrlAttrs[] = {
        "href",     "action", "formaction", "cite",    "poster", "background", "data",
        "codebase", "longdesc", "manifest", "icon",    "usemap", "profile",    "classid", "archive"};
    for (std::string_view u : kUrlAttrs)
        if (iequal(name, u)) return Attr::Url;
    if (icontains(name, "src") || icontains(name, "uri") || icontains(name, "url")) return Attr::Url;
    return Attr::Normal;
}

bool advance(Context& c, std::string_view s, std::string& why) {
    if (s.empty()) return true;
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
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        switch (c.state) {
            case State::Text: {
                const std::size_t p = s.find('<', i);
                if (p == std::string_view::npos) return true;
                i = p + 1;
                if (i == n) {
                    c.state = State::TagOpen;
                    return true;
                }
                const char ch = s[i];
                if (isAlpha(ch)) {
                    i = tagName(c, s, i, true);
                } else if (ch == '/') {
                    if (i + 1 == n) {
                        c.state = State::TagOpen;
                        return true;
                    }
                    if (isAlpha(s[i + 1]))
                        i = tagName(c, s, i + 1, false);
                    else {
                        c.state = State::Bogus;
                        i += 1;
                    }
                } else if (ch == '!') {
                    if (s.substr(i, 3) == "!--") {
                        c.state = State::Comment;
                        i += 3;
                    } else {
                        c.state = State::Bogus;
                        i += 1;
                    }
                } else if (ch == '?') {
                    c.state = State::Bogus;
                    i += 1;
                }
                break;
            }
            case State::RCDATA:
            case State::RawText: {
                const std::size_t r = findEndTag(s, i, c.elem);
                if (r == std::string_view::npos) {
                    c.glued = endsInEndTagStart(s.substr(i), c.elem);
                    return true;
                }
                c.state = State::Tag;
                c.elem = Elem::None;
                c.glued = r == n;
                i = r;
                break;
            }
            case State::Tag: {
                while (i < n && (isSpace(s[i]) || s[i] == '/')) ++i;
                if (i == n) return true;
                if (s[i] == '>') {
                    endTag(c);
                    ++i;
                    break;
                }
                std::size_t j = i + 1;  // a name may start with "="
                while (j < n && !endsAttrName(s[j])) ++j;
                c.attr = attrKind(s.substr(i, j - i));
                c.state = State::AfterName;
                c.glued = j == n;
                i = j;
                break;
            }
            case State::AfterName: {
                while (i < n && isSpace(s[i])) ++i;
                if (i == n) return true;
                if (s[i] == '=') {
                    c.state = State::BeforeValue;
                    ++i;
                } else if (s[i] == '>') {
                    endTag(c);
                    ++i;
                } else {
                    if (s[i] == '/') ++i;
                    c.state = State::Tag;
                    c.attr = Attr::None;
                }
                break;
            }
            case State::BeforeValue: {
                while (i < n && isSpace(s[i])) ++i;
                if (i == n) return true;
                if (s[i] == '"' || s[i] == '\'') {
                    c.delim = s[i] == '"' ? Delim::Double : Delim::Single;
                    c.state = State::Value;
                    c.url = UrlPart::None;
                    ++i;
                } else if (s[i] == '>') {
                    endTag(c);
                    ++i;
                } else {
                    c.state = State::Unquoted;
                }
                break;
            }
            case State::Unquoted: {
                while (i < n && !isSpace(s[i]) && s[i] != '>') ++i;
                if (i == n) return true;
                if (s[i] == '>') {
                    endTag(c);
                } else {
                    c.state = State::Tag;
                    c.attr = Attr::None;
                }
                ++i;
                break;
            }
            case State::Value: {
                const char d = c.delim == Delim::Double ? '"' : '\'';
                const std::size_t p = s.find(d, i);
                const std::string_view v = s.substr(i, p == std::string_view::npos ? n - i : p - i);
                if (c.attr == Attr::Url) trackUrl(c, v);
                if (p == std::string_view::npos) return true;
                c.state = State::Tag;
                c.attr = Attr::None;
                c.delim = Delim::None;
                c.url = UrlPart::None;
                i = p + 1;
                break;
            }
            case State::Comment: {
                const std::size_t p = s.find("-->", i);
                if (p == std::string_view::npos) return true;
                c.state = State::Text;
                i = p + 3;
                break;
            }
            case State::Bogus: {
                const std::size_t p = s.find('>', i);
                if (p == std::string_view::npos) return true;
                c.state = State::Text;
                i = p + 1;
                break;
            }
            case State::TagOpen: c.state = State::Text; break;  // not reached
        }
    }
    return true;
}

bool join(const Context& a, const Context& b, Context& out) {
    if (a == b) {
        out = a;
        return true;
    }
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
        if (a.state != b.state || a.attr != b.attr) {
            out.state = State::Tag;
            out.attr = Attr::None;
        }
        out.glued = a.glued || b.glued;
        return true;
    }
    return false;
}

bool escaperFor(const Context& c, Esc& esc, std::string& why) {
    switch (c.state) {
        case State::Text: esc = Esc::Html; return true;
        case State::RCDATA:
            if (c.glued) {
                why = "action inside an end tag";
                return false;
            }
            esc = Esc::Html;
            return true;
        case State::TagOpen:
        case State::Tag:
        case State::AfterName: why = "action in a tag or attribute name"; return false;
        case State::BeforeValue:
        case State::Unquoted: why = "action in an unquoted attribute value"; return false;
        case State::Comment:
        case State::Bogus: why = "action in an HTML comment"; return false;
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
    switch (c.url) {
        case UrlPart::None: esc = Esc::UrlStart; return true;
        case UrlPart::PreQuery: esc = Esc::UrlPath; return true;
        case UrlPart::QueryOrFrag: esc = Esc::UrlQuery; return true;
        case UrlPart::Unknown: break;
    }
    why = "action in an ambiguous URL context (the branches before it end in different URL parts)";
    return false;
}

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
        static constexpr std::string_view parts[] = {"URL start", "URL path", "URL query", "URL part unknown"};
        s += " (";
        s += parts[static_cast<int>(c.url)];
        s += ")";
    }
    return s;
}

}  // namespace tmpl::detail
