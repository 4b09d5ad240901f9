#include "tmpl/escape.h"
#include "base/ascii.h"

#include <array>

namespace tmpl::detail {
namespace {

// Bytes that HTML text and quoted attribute values never carry as they are.
struct HtmlTable {
    std::array<bool, 256> special{};
    constexpr HtmlTable() {
        for (char c : std::string_view("&<>\"'+")) special[static_cast<unsigned char>(c)] = true;
        special[0] = true;
    }
};
constexpr HtmlTable kHtml;

std::string_view htmlReplacement(char c) {
    switch (c) {
        case '&': return "&amp;";
        case '<': return "&lt;";
        case '>': return "&gt;";
        case '"': return "&#34;";
        case '\'': return "&#39;";
        case '+': return "&#43;";
        default: return "\xEF\xBF\xBD";  // NUL: U+FFFD
    }
}

// URL byte classes.
enum : std::uint8_t { kEncode = 0, kUnreserved = 1, kReserved = 2, kPercent = 3 };

struct UrlTable {
    std::array<std::uint8_t, 256> cls{};
    constexpr UrlTable() {
        for (int c = 'a'; c <= 'z'; ++c) cls[c] = kUnreserved;
        for (int c = 'A'; c <= 'Z'; ++c) cls[c] = kUnreserved;
        for (int c = '0'; c <= '9'; ++c) cls[c] = kUnreserved;
        for (char c : std::string_view("-._~")) cls[static_cast<unsigned char>(c)] = kUnreserved;
        // Reserved bytes that keep their meaning in a path.  The single quote
        // and parentheses are encoded so the value stays inert anywhere.
        for (char c : std::string_view("!#$&*+,/:;=?@[]")) cls[static_cast<unsigned char>(c)] = kReserved;
        cls['%'] = kPercent;
    }
};
constexpr UrlTable kUrl;

constexpr char kHex[] = "0123456789abcdef";

using base::isHexDigit;

void appendPercent(std::string& out, unsigned char c) {
    const char b[3] = {'%', kHex[c >> 4], kHex[c & 15]};
    out.append(b, 3);
}

// Percent-encodes what is not valid in a URL (path) or every reserved byte
// too (query), and escapes what is left for a quoted attribute.
void appendUrl(std::string& out, std::string_view s, bool query) {
    std::size_t run = 0;  // start of the pending run copied as is
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::uint8_t k = kUrl.cls[c];
        if (k == kUnreserved) continue;
        if (!query) {
            if (k == kReserved && c != '&' && c != '+') continue;
            if (k == kPercent && i + 2 < s.size() && isHexDigit(s[i + 1]) && isHexDigit(s[i + 2]))
                continue;
        }
        out.append(s.data() + run, i - run);
        run = i + 1;
        if (!query && c == '&')
            out.append("&amp;");
        else if (!query && c == '+')
            out.append("&#43;");
        else
            appendPercent(out, c);
    }
    out.append(s.data() + run, s.size() - run);
}

}  // namespace

void appendHtml(std::string& out, std::string_view s) {
    std::size_t run = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (!kHtml.special[static_cast<unsigned char>(s[i])]) continue;
        out.append(s.data() + run, i - run);
        out.append(htmlReplacement(s[i]));
        run = i + 1;
    }
    out.append(s.data() + run, s.size() - run);
}

bool urlSchemeAllowed(std::string_view s) {
    const std::size_t colon = s.find(':');
    if (colon == std::string_view::npos) return true;
    const std::string_view scheme = s.substr(0, colon);
    if (scheme.find('/') != std::string_view::npos) return true;  // a relative path
    auto is = [&](std::string_view want) {
        if (scheme.size() != want.size()) return false;
        for (std::size_t i = 0; i < want.size(); ++i) {
            char c = scheme[i];
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            if (c != want[i]) return false;
        }
        return true;
    };
    return is("http") || is("https") || is("mailto");
}

void appendEscaped(std::string& out, std::string_view s, Esc e) {
    switch (e) {
        case Esc::Html: appendHtml(out, s); return;
        case Esc::UrlStart:
            if (!urlSchemeAllowed(s)) {
                out.append(kUnsafeUrl);
                return;
            }
            appendUrl(out, s, false);
            return;
        case Esc::UrlPath: appendUrl(out, s, false); return;
        case Esc::UrlQuery: appendUrl(out, s, true); return;
    }
}

}  // namespace tmpl::detail
