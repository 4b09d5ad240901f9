#include "tmpl/charref.h"
#include "base/ascii.h"

#include <cstdint>

namespace tmpl::detail {
namespace {

using base::hexValue;
using base::isAlnum;
using base::isDigit;
using base::isHexDigit;

struct Named {
    std::string_view name;  // with its ";" where the reference needs one
    char value;
};

// The named references whose value is one ASCII character.  The few without
// ";" are the legacy names a browser also takes without it.
constexpr Named kNamed[] = {
    {"Tab;", '\t'},      {"NewLine;", '\n'},   {"excl;", '!'},     {"quot;", '"'},     {"quot", '"'},
    {"QUOT;", '"'},      {"QUOT", '"'},        {"num;", '#'},      {"dollar;", '$'},   {"percnt;", '%'},
    {"amp;", '&'},       {"amp", '&'},         {"AMP;", '&'},      {"AMP", '&'},       {"apos;", '\''},
    {"lpar;", '('},      {"rpar;", ')'},       {"ast;", '*'},      {"midast;", '*'},   {"plus;", '+'},
    {"comma;", ','},     {"period;", '.'},     {"sol;", '/'},      {"colon;", ':'},    {"semi;", ';'},
    {"lt;", '<'},        {"lt", '<'},          {"LT;", '<'},       {"LT", '<'},        {"equals;", '='},
    {"gt;", '>'},        {"gt", '>'},          {"GT;", '>'},       {"GT", '>'},        {"quest;", '?'},
    {"commat;", '@'},    {"lsqb;", '['},       {"lbrack;", '['},   {"bsol;", '\\'},    {"rsqb;", ']'},
    {"rbrack;", ']'},    {"Hat;", '^'},        {"lowbar;", '_'},   {"UnderBar;", '_'}, {"grave;", '`'},
    {"DiacriticalGrave;", '`'}, {"lcub;", '{'}, {"lbrace;", '{'},  {"verbar;", '|'},   {"vert;", '|'},
    {"VerticalLine;", '|'}, {"rcub;", '}'},    {"rbrace;", '}'},
};

void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// "&#..." at s[i]: appends its character and returns the index after it, or
// returns i when no digit follows (then "&" is only text).
std::size_t numeric(std::string_view s, std::size_t i, std::string& out) {
    std::size_t j = i + 2;
    const bool hex = j < s.size() && (s[j] == 'x' || s[j] == 'X');
    if (hex) ++j;
    const std::size_t digits = j;
    std::uint32_t cp = 0;
    for (; j < s.size() && (hex ? isHexDigit(s[j]) : isDigit(s[j])); ++j) {
        const std::uint32_t d = static_cast<std::uint32_t>(hex ? hexValue(s[j]) : s[j] - '0');
        cp = cp > 0x10FFFF ? cp : cp * (hex ? 16 : 10) + d;  // stays out of range once out
    }
    if (j == digits) return i;
    if (j < s.size() && s[j] == ';') ++j;
    // NUL, surrogates and values past Unicode become U+FFFD.  (The
    // tokenizer also maps 0x80-0x9F to the characters of windows-1252: none
    // of them is ASCII, and neither are the code points themselves.)
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    appendUtf8(out, cp);
    return j;
}

// "&name" at s[i]: appends its character and returns the index after it, or
// returns i when the name is not one of kNamed.
std::size_t named(std::string_view s, std::size_t i, std::string& out) {
    const std::string_view rest = s.substr(i + 1);
    const Named* best = nullptr;
    for (const Named& n : kNamed)
        if (rest.starts_with(n.name) && (!best || n.name.size() > best->name.size())) best = &n;
    if (!best) return i;
    const std::size_t j = i + 1 + best->name.size();
    // In an attribute, a name without ";" followed by "=" or a letter or
    // digit is text ("&amp=", "&ampx").
    if (best->name.back() != ';' && j < s.size() && (s[j] == '=' || isAlnum(s[j]))) return i;
    out += best->value;
    return j;
}

}  // namespace

std::size_t openReference(std::string_view s) {
    std::size_t i = s.size();
    while (i > 0 && isAlnum(s[i - 1])) --i;
    // "&", "&name": a name that could go on.
    if (i > 0 && s[i - 1] == '&') return i - 1;
    const std::string_view run = s.substr(i);
    // "&#", "&#12", "&#x", "&#x1f": digits that could go on.
    std::size_t hash = i;
    if (run.empty() || run.find_first_not_of("0123456789") == std::string_view::npos) {
        if (hash > 0 && s[hash - 1] == '#') --hash;
        else return std::string_view::npos;
    } else if ((run[0] == 'x' || run[0] == 'X') &&
               run.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string_view::npos) {
        if (hash > 0 && s[hash - 1] == '#') --hash;
        else return std::string_view::npos;
    } else {
        return std::string_view::npos;
    }
    if (hash > 0 && s[hash - 1] == '&') return hash - 1;
    return std::string_view::npos;
}

std::string decodeReferences(std::string_view s) {
    const std::size_t open = openReference(s);
    if (open != std::string_view::npos) s = s.substr(0, open);
    std::string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t amp = s.find('&', i);
        if (amp == std::string_view::npos) break;
        out.append(s.substr(i, amp - i));
        std::size_t next = amp;
        if (amp + 1 < s.size()) next = s[amp + 1] == '#' ? numeric(s, amp, out) : named(s, amp, out);
        if (next == amp) {
            out += '&';
            next = amp + 1;
        }
        i = next;
    }
    out.append(s.substr(i));
    return out;
}

}  // namespace tmpl::detail
