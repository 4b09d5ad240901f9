// Request decoding: target, query and form bodies, cookies; path cleaning and
// HTTP dates.  Written by hand to stay lenient: one bad pair never costs the
// rest of a form.
#include "http/http.h"
#include "base/ascii.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <ctime>

namespace http {
namespace {

using base::asciiLower;
using base::hexValue;
using base::iequals;
using base::isSpace;
using base::trim;

// The characters HTTP allows in a token. Separators such as space, '=', ';' and '(' fall through
// to false, as do control bytes and bytes from 0x80 up.
bool isTokenChar(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    // Setting bit 0x20 folds capitals onto small letters: 'A' (0x41) becomes 'a' (0x61). No other
    // byte lands in the range: '@' becomes '`' and '[' becomes '{', just outside it on either
    // side.
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    switch (c) {
    case '!': case '#': case '$': case '%': case '&': case '\'': case '*':
    case '+': case '-': case '.': case '^': case '_': case '`': case '|': case '~':
        return true;
    default:
        return false;
    }
}

// An empty name is no token, which is how parseCookies comes to drop "=1".
bool isToken(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (!isTokenChar(static_cast<unsigned char>(c))) return false;
    return true;
}

// A media type and its parameters: "multipart/form-data; boundary=xyz".
struct MediaType {
    std::string type;  // lower case
    Pairs params;      // names lower case, values unquoted
};

// Cuts the type at the first ';' and then takes one parameter per turn of the loop. Also used by
// partName, since a Content-Disposition value has the same shape. Text without a further '=' ends
// the loop and keeps the parameters read so far.
MediaType parseMediaType(std::string_view v) {
    MediaType m;
    std::size_t semi = v.find(';');
    std::string_view t = trim(v.substr(0, semi));
    for (char c : t) m.type.push_back(asciiLower(c));
    // semi is an index into v as it stands now, so each branch below must search for it again
    // after shortening v.
    while (semi != std::string_view::npos) {
        v.remove_prefix(semi + 1);
        std::size_t eq = v.find('=');
        if (eq == std::string_view::npos) break;
        std::string name;
        for (char c : trim(v.substr(0, eq))) name.push_back(asciiLower(c));
        v.remove_prefix(eq + 1);
        while (!v.empty() && isSpace(v.front())) v.remove_prefix(1);
        std::string value;
        if (!v.empty() && v.front() == '"') {
            // Inside quotes a ';' is plain text, and a backslash makes the next character literal:
            // "q\"uote" gives q"uote. Hence the search for the next ';' starts after the closing
            // quote.
            std::size_t i = 1;
            for (; i < v.size() && v[i] != '"'; ++i) {
                if (v[i] == '\\' && i + 1 < v.size()) ++i;
                value.push_back(v[i]);
            }
            // With no closing quote i stops at v.size(), and removing i + 1 characters would go
            // past the end of the view.
            v.remove_prefix(std::min(i + 1, v.size()));
            semi = v.find(';');
        } else {
            semi = v.find(';');
            value = std::string(trim(v.substr(0, semi)));
        }
        m.params.emplace_back(std::move(name), std::move(value));
    }
    return m;
}

// The result is a view into m, which must outlive it. Names were lowered when parsed, so name must
// be given in lower case. A missing parameter gives an empty view, which eachPart and countParts
// take as no boundary.
std::string_view paramOf(const MediaType& m, std::string_view name) {
    for (const auto& [k, v] : m.params)
        if (k == name) return v;
    return {};
}

// Compares names exactly, case included. The pointer goes into pairs and holds until that vector
// changes; null lets cookie() tell a missing name from an empty value.
const std::string* firstOf(const Pairs& pairs, std::string_view name) {
    for (const auto& [k, v] : pairs)
        if (k == name) return &v;
    return nullptr;
}

// Adds after what is already there. Lookups take the first match, so the order of append calls
// decides which source wins.
void append(Pairs& to, Pairs from) {
    for (auto& p : from) to.push_back(std::move(p));
}

// One multipart part: its header block and its content.
bool partName(std::string_view headers, std::string& name, bool& isFile) {
    isFile = false;
    bool found = false;
    while (!headers.empty()) {
        std::size_t nl = headers.find('\n');
        std::string_view line = headers.substr(0, nl);
        headers.remove_prefix(nl == std::string_view::npos ? headers.size() : nl + 1);
        std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) continue;
        // Other headers of the part, such as its Content-Type, are passed over.
        if (!iequals(trim(line.substr(0, colon)), "content-disposition")) continue;
        MediaType d = parseMediaType(line.substr(colon + 1));
        if (d.type != "form-data") return false;
        for (const auto& [k, v] : d.params) {
            if (k == "name") {
                name = v;
                found = true;
            } else if (k == "filename") {
                // A form sent with no file chosen carries its file field
                // with an empty name and no content: no file.
                isFile = !v.empty();
            }
        }
    }
    // A part without a name, or with an empty one, is refused, and eachPart then skips it.
    return found && !name.empty();
}

}  // namespace

// Decodes in a single pass, so "%2541" gives "%41" and not "A". After false, out holds what was
// decoded before the bad escape, so the caller must replace or ignore it.
bool unescape(std::string_view in, std::string& out, bool plusSpace) {
    out.clear();
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        char c = in[i];
        if (c == '%') {
            // Both digits must lie inside the input: "%41" has i + 2 = 2 below its size 3, while
            // "%4" has 2 against a size of 2 and fails.
            if (i + 2 >= in.size()) return false;
            int hi = hexValue(in[i + 1]);
            int lo = hexValue(in[i + 2]);
            if (hi < 0 || lo < 0) return false;
            out.push_back(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else if (c == '+' && plusSpace) {
            out.push_back(' ');
        } else {
            out.push_back(c);
        }
    }
    return true;
}

Pairs parseQuery(std::string_view s) {
    Pairs out;
    // Buffers shared by all pairs: unescape clears them on each call, and emplace_back below
    // copies them, so they must not be moved from there.
    std::string key, value;
    while (!s.empty()) {
        std::size_t amp = s.find('&');
        std::string_view pair = s.substr(0, amp);
        s.remove_prefix(amp == std::string_view::npos ? s.size() : amp + 1);
        if (pair.empty() || pair.find(';') != std::string_view::npos) continue;
        std::size_t eq = pair.find('=');
        std::string_view k = pair.substr(0, eq);
        // Without '=' the whole piece is the key and the value is empty: "flag" gives {"flag",
        // ""}.
        std::string_view v = eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
        if (!unescape(k, key, true) || !unescape(v, value, true)) continue;
        out.emplace_back(key, value);
    }
    return out;
}

// Cuts at ';' first and judges each piece alone, so a bad name or value costs that cookie and not
// its neighbours. Values are not percent-decoded.
Pairs parseCookies(std::string_view header) {
    Pairs out;
    header = trim(header);
    while (!header.empty()) {
        std::size_t semi = header.find(';');
        std::string_view part = trim(header.substr(0, semi));
        header.remove_prefix(semi == std::string_view::npos ? header.size() : semi + 1);
        if (part.empty()) continue;
        std::size_t eq = part.find('=');
        std::string_view name = trim(part.substr(0, eq));
        std::string_view value = eq == std::string_view::npos ? std::string_view{} : part.substr(eq + 1);
        if (!isToken(name)) continue;
        // The size test keeps a lone quote from counting as both ends. It stays in the value and
        // the check below then refuses it.
        if (value.size() > 1 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        bool ok = true;
        for (char ch : value) {
            auto c = static_cast<unsigned char>(ch);
            // Leaves printable ASCII, space included. The surrounding quotes are gone by now, so a
            // quote found here stands inside the value or has no partner.
            if (c < 0x20 || c >= 0x7f || c == '"' || c == ';' || c == '\\') {
                ok = false;
                break;
            }
        }
        if (ok) out.emplace_back(std::string(name), std::string(value));
    }
    return out;
}

namespace {

// Calls `part(name, isFile, content)` for each well-formed part of a
// multipart body, in order.
template <class F>
void eachPart(std::string_view body, std::string_view boundary, F&& part) {
    // With an empty boundary the delimiter would be just "--", and ordinary text lines could match
    // it.
    if (boundary.empty()) return;
    const std::string dash = "--" + std::string(boundary);
    // The first delimiter may open the body or follow a preamble line.
    std::size_t pos;
    if (body.substr(0, dash.size()) == dash) {
        pos = 0;
    } else {
        pos = body.find("\n" + dash);
        if (pos == std::string_view::npos) return;
        // Steps over the newline, so that pos stands on the first dash of a delimiter, as the loop
        // expects at the top of each turn.
        ++pos;
    }
    for (;;) {
        pos += dash.size();
        if (body.substr(pos, 2) == "--") break;  // closing delimiter
        std::size_t eol = body.find('\n', pos);
        if (eol == std::string_view::npos) break;
        std::size_t start = eol + 1;
        // The next delimiter ends this part; a missing one ends the body.
        std::size_t next = body.find("\n" + dash, start);
        // A part with no delimiter after it was cut short: it is dropped, while the parts already
        // handed over stand.
        if (next == std::string_view::npos) break;
        std::size_t end = next;
        // The line break before a delimiter belongs to the delimiter, not to the content:
        // "1\r\n--b" yields "1". Line breaks further inside stay.
        if (end > start && body[end - 1] == '\r') --end;
        std::string_view content = body.substr(start, end - start);
        // The blank line parts headers from content. CRLF is tried first, then bare LF; skip is
        // the length of whichever was found. A part with neither is passed over.
        std::size_t hdrEnd = content.find("\r\n\r\n");
        std::size_t skip = 4;
        if (hdrEnd == std::string_view::npos) {
            hdrEnd = content.find("\n\n");
            skip = 2;
        }
        if (hdrEnd != std::string_view::npos) {
            std::string name;
            bool isFile = false;
            if (partName(content.substr(0, hdrEnd), name, isFile)) part(name, isFile, content.substr(hdrEnd + skip));
        }
        // next points at the newline, so the delimiter that ended this part opens the next one.
        pos = next + 1;
    }
}

}  // namespace

Pairs parseMultipart(std::string_view body, std::string_view boundary) {
    Pairs out;
    eachPart(body, boundary, [&](std::string& name, bool isFile, std::string_view content) {
        if (!isFile) out.emplace_back(std::move(name), std::string(content));
    });
    return out;
}

// Parses Content-Type afresh and walks the raw body, so it does not depend on parseForm having
// run. The view dies with r.body.
std::optional<std::string_view> uploadedFile(const Request& r, std::string_view field) {
    MediaType ct = parseMediaType(r.header("Content-Type").value_or(""));
    if (ct.type != "multipart/form-data") return std::nullopt;
    std::optional<std::string_view> found;
    eachPart(r.body, paramOf(ct, "boundary"), [&](const std::string& name, bool isFile, std::string_view content) {
        // The walk goes on after a match; testing found keeps the first file of that name.
        if (isFile && !found && name == field) found = content;
    });
    return found;
}

// Keeps a stack of segments as views into p: a name is pushed, ".." pops one, and at the root ".."
// does nothing. "/a/../b" pushes a, pops it and pushes b, giving "/b".
std::string cleanPath(std::string_view p) {
    if (p.empty()) return "/";
    // Looks at the text as given, so "/a/b/.." ends without a slash ("/a") and "/a/b/../" with one
    // ("/a/").
    const bool trailing = p.back() == '/';
    std::vector<std::string_view> segs;
    std::size_t i = 0;
    while (i <= p.size()) {
        std::size_t j = p.find('/', i);
        if (j == std::string_view::npos) j = p.size();
        std::string_view seg = p.substr(i, j - i);
        if (seg.empty() || seg == ".") {
        } else if (seg == "..") {
            if (!segs.empty()) segs.pop_back();
        } else {
            segs.push_back(seg);
        }
        i = j + 1;
    }
    std::string out;
    out.reserve(p.size() + 1);
    for (auto seg : segs) {
        out.push_back('/');
        out.append(seg);
    }
    // Must come before the trailing slash is added, or "/../" would rely on that slash alone and
    // "/.." would give an empty path.
    if (out.empty()) return "/";
    if (trailing) out.push_back('/');
    return out;
}

std::string httpDate(long long unixSeconds) {
    static constexpr const char* days[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    gmtime_r(&t, &tm);
    const int year = tm.tm_year + 1900;
    // The template below has room for four year digits and no sign, so other years go through
    // snprintf.
    if (year < 0 || year > 9999) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%s, %02d %s %04d %02d:%02d:%02d GMT", days[tm.tm_wday], tm.tm_mday,
                      months[tm.tm_mon], year, tm.tm_hour, tm.tm_min, tm.tm_sec);
        return buf;
    }
    // Written digit by digit: this runs for every response.
    char buf[] = "Ddd, 00 Mmm 0000 00:00:00 GMT";
    // Writes v as two digits at a fixed place in the template; v must be 0 to 99. The year takes
    // two calls: 2006 is written as 20 at 12 and 06 at 14.
    auto two = [&buf](int at, int v) {
        buf[at] = static_cast<char>('0' + v / 10);
        buf[at + 1] = static_cast<char>('0' + v % 10);
    };
    std::copy_n(days[tm.tm_wday], 3, buf);
    two(5, tm.tm_mday);
    std::copy_n(months[tm.tm_mon], 3, buf + 8);
    two(12, year / 100);
    two(14, year % 100);
    two(17, tm.tm_hour);
    two(20, tm.tm_min);
    two(23, tm.tm_sec);
    // Leaves out the terminating zero that sizeof counts.
    return std::string(buf, sizeof buf - 1);
}

Request makeBareRequest(std::string method, std::string target, Pairs headers, std::string body) {
    Request r;
    r.method = std::move(method);
    r.target = std::move(target);
    r.headers = std::move(headers);
    r.body = std::move(body);

    // Views r.target, since the target parameter has been moved from by now.
    std::string_view t = r.target;
    // Absolute form ("http://host/path?q"): the path starts after the authority.
    if (t.size() > 7 && (iequals(t.substr(0, 7), "http://") || (t.size() > 8 && iequals(t.substr(0, 8), "https://")))) {
        std::size_t slash = t.find_first_of("/?", t.find("//") + 2);
        t = slash == std::string_view::npos ? std::string_view{} : t.substr(slash);
    }
    std::size_t q = t.find('?');
    std::string_view rawPath = t.substr(0, q);
    if (q != std::string_view::npos) r.rawQuery = std::string(t.substr(q + 1));
    // Routing works on the decoded path; a path with a bad escape stays as sent.
    if (!unescape(rawPath, r.path, false)) r.path = std::string(rawPath);

    for (const auto& [k, v] : r.headers)
        if (iequals(k, "Cookie")) append(r.cookies, parseCookies(v));
    return r;
}

namespace {

enum class BodyKind { None, Urlencoded, Multipart };

// Hands the parsed type back through ct, so that parseForm can read the boundary from it. Methods
// are compared exactly, so "post" does not make an urlencoded form, while multipart is accepted
// under every method.
BodyKind bodyKind(const Request& r, MediaType& ct) {
    ct = parseMediaType(r.header("Content-Type").value_or(""));
    if ((r.method == "POST" || r.method == "PUT" || r.method == "PATCH") &&
        ct.type == "application/x-www-form-urlencoded")
        return BodyKind::Urlencoded;
    if (ct.type == "multipart/form-data") return BodyKind::Multipart;
    return BodyKind::None;
}

// Non-empty pieces between '&': an upper bound of parseQuery's pairs.
std::size_t countQueryPairs(std::string_view s) {
    std::size_t n = 0;
    bool inPair = false;
    for (char c : s) {
        if (c == '&') {
            inPair = false;
        } else if (!inPair) {
            inPair = true;
            ++n;
        }
    }
    return n;
}

// Delimiter lines: an upper bound of the parts.
std::size_t countParts(std::string_view body, std::string_view boundary) {
    if (boundary.empty()) return 0;
    const std::string dash = "--" + std::string(boundary);
    std::size_t n = 0;
    // Counts the closing delimiter too, and the same text inside content, so seven parts count as
    // eight against the cap.
    for (std::size_t at = body.find(dash); at != std::string_view::npos; at = body.find(dash, at + dash.size())) ++n;
    return n;
}

}  // namespace

bool hasFormBody(const Request& r) {
    MediaType ct;
    return bodyKind(r, ct) != BodyKind::None;
}

bool parseForm(Request& r, std::size_t maxPairs) {
    // Cleared before the count, so a refused request ends with an empty form and a second call
    // does not double the pairs.
    r.form.clear();
    MediaType ct;
    const BodyKind kind = bodyKind(r, ct);
    std::size_t pairs = countQueryPairs(r.rawQuery);
    if (kind == BodyKind::Urlencoded) pairs += countQueryPairs(r.body);
    if (kind == BodyKind::Multipart) pairs += countParts(r.body, paramOf(ct, "boundary"));
    if (pairs > maxPairs) return false;
    r.form.reserve(pairs);
    if (kind == BodyKind::Urlencoded) append(r.form, parseQuery(r.body));
    if (kind == BodyKind::Multipart) append(r.form, parseMultipart(r.body, paramOf(ct, "boundary")));
    // The query goes in last, so formValue finds a posted value before one of the same name in the
    // target.
    append(r.form, parseQuery(r.rawQuery));
    return true;
}

Request makeRequest(std::string method, std::string target, Pairs headers, std::string body) {
    Request r = makeBareRequest(std::move(method), std::move(target), std::move(headers), std::move(body));
    // No count can exceed SIZE_MAX, so the result is always true and needs no check.
    parseForm(r, SIZE_MAX);
    return r;
}

// A missing field and an empty one look the same here; search form itself to tell them apart.
std::string Request::formValue(std::string_view name) const {
    const std::string* v = firstOf(form, name);
    return v ? *v : std::string();
}

std::optional<std::string> Request::cookie(std::string_view name) const {
    const std::string* v = firstOf(cookies, name);
    if (!v) return std::nullopt;
    return *v;
}

std::optional<std::string> Request::header(std::string_view name) const {
    for (const auto& [k, v] : headers)
        if (iequals(k, name)) return v;
    return std::nullopt;
}

}  // namespace http
