/*
 * Cuts template source into literal text and the tokens of its actions. A reader alternates:
 * text() hands out the literal up to the next "{{" and stops just inside the action, comment()
 * swallows the action if it is a comment, and otherwise next() yields tokens up to the closing
 * delimiter. The position, the line count and the pending trim are shared by these steps, so the
 * order of calls matters: a "-}}" seen by comment() or closeAction() takes effect only in the
 * following text(). Code after a fail() call relies on it not returning.
 */
#include "tmpl/lex.h"

#include <charconv>

#include "tmpl/tmpl.h"
#include "base/ascii.h"

namespace tmpl::detail {
namespace {

using base::isSpace;
// ASCII only: a letter such as "ą" starts no name and ends in the "unexpected" error of next().
bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdent(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
using base::isDigit;

// The cast matters where char is signed: without it, bytes from 0x80 up would be negative and
// count as control characters.
std::string quoteChar(char c) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "control character";
    return std::string("\"") + c + "\"";
}

}  // namespace

// Does not return. The message reads like "t.html:3: unclosed comment".
void loadError(const std::string& file, std::uint32_t line, const std::string& what) {
    throw LoadError(file + ":" + std::to_string(line) + ": " + what);
}

// For error messages. A variable's text already includes its "$", whereas a field's text lacks the
// dot, which is added back here.
std::string describe(const Tok& k) {
    std::string s;
    switch (k.t) {
        case Tok::End: return "end of action";
        case Tok::Dot: return "\".\"";
        case Tok::LParen: return "\"(\"";
        case Tok::RParen: return "\")\"";
        case Tok::Pipe: return "\"|\"";
        case Tok::Comma: return "\",\"";
        case Tok::Declare: return "\":=\"";
        case Tok::Str: s = "string \""; s += k.s; s += '"'; return s;
        case Tok::Num: s = "number "; s += k.s; return s;
        case Tok::Field: s = "field ."; s += k.s; return s;
        case Tok::Var:
        case Tok::Ident: s = "\""; s += k.s; s += '"'; return s;
    }
    return "token";
}

// Counts the newlines it passes, so `p` must be neither before pos_ nor past the end of the
// source.
void Lexer::advanceTo(std::size_t p) {
    for (std::size_t i = pos_; i < p; ++i)
        if (src_[i] == '\n') ++line_;
    pos_ = p;
}

bool Lexer::text(std::string_view& out, std::uint32_t& line) {
    const std::size_t open = src_.find("{{", pos_);
    const bool last = open == std::string_view::npos;
    // The blank after "-" is required: "{{- 3}}" trims the text before it, while "{{-3}}" prints
    // the number -3.
    const bool trimLeft = !last && open + 3 < src_.size() && src_[open + 2] == '-' && isSpace(src_[open + 3]);
    out = last ? src_.substr(pos_) : src_.substr(pos_, open - pos_);
    line = line_;
    // `line` moves past the trimmed newlines so that it names the line of the first byte kept.
    // line_ is left alone, since advanceTo() below counts the same newlines from the unmoved pos_.
    if (trimNext_) {
        std::size_t k = 0;
        while (k < out.size() && isSpace(out[k])) {
            if (out[k] == '\n') ++line;
            ++k;
        }
        out.remove_prefix(k);
        trimNext_ = false;
    }
    if (trimLeft)
        while (!out.empty() && isSpace(out.back())) out.remove_suffix(1);
    advanceTo(last ? src_.size() : open + (trimLeft ? 3 : 2));
    return !last;
}

// Leaves the position untouched when it returns false, so next() can then read the action from its
// start.
bool Lexer::comment() {
    std::size_t p = pos_;
    while (p < src_.size() && isSpace(src_[p])) ++p;
    if (src_.substr(p, 2) != "/*") return false;
    const std::size_t close = src_.find("*/", p + 2);
    if (close == std::string_view::npos) fail(line_, "unclosed comment");
    advanceTo(close + 2);
    std::string_view rest = src_.substr(pos_);
    if (rest.starts_with("}}")) {
        advanceTo(pos_ + 2);
    } else if (rest.size() >= 4 && isSpace(rest[0]) && rest.substr(1, 3) == "-}}") {
        advanceTo(pos_ + 4);
        trimNext_ = true;
    } else {
        fail(line_, "comment ends before closing delimiter");
    }
    return true;
}

Tok Lexer::next() {
    Tok k;
    const std::size_t start = pos_;
    while (pos_ < src_.size() && isSpace(src_[pos_])) {
        if (src_[pos_] == '\n') ++line_;
        ++pos_;
    }
    k.spaceBefore = pos_ != start;
    k.line = line_;
    if (pos_ >= src_.size()) fail(line_, "unclosed action");
    const char c = src_[pos_];
    const std::string_view rest = src_.substr(pos_);
    if (rest.starts_with("}}")) {
        k.t = Tok::End;
        pos_ += 2;
        return k;
    }
    // Without a blank before it, as in "x-}}", the "-" is no trim marker and is reported as
    // unexpected.
    if (rest.starts_with("-}}") && k.spaceBefore) {
        k.t = Tok::End;
        k.trimAfter = true;
        pos_ += 3;
        return k;
    }
    if (c == '"' || c == '`') return string(k);
    // A sign belongs to a number only when a digit follows directly.
    if (isDigit(c) || ((c == '-' || c == '+') && rest.size() > 1 && isDigit(rest[1]))) return number(k);
    if (c == '.') {
        std::size_t j = pos_ + 1;
        // ".a.b" gives two Field tokens, the second with spaceBefore false.
        if (j < src_.size() && isIdentStart(src_[j])) {
            while (j < src_.size() && isIdent(src_[j])) ++j;
            k.t = Tok::Field;
            k.s = src_.substr(pos_ + 1, j - pos_ - 1);
        } else {
            k.t = Tok::Dot;
        }
        pos_ = j;
        return k;
    }
    if (c == '$') {
        std::size_t j = pos_ + 1;
        while (j < src_.size() && isIdent(src_[j])) ++j;
        k.t = Tok::Var;
        k.s = src_.substr(pos_, j - pos_);
        pos_ = j;
        return k;
    }
    if (isIdentStart(c)) {
        std::size_t j = pos_;
        while (j < src_.size() && isIdent(src_[j])) ++j;
        k.t = Tok::Ident;
        k.s = src_.substr(pos_, j - pos_);
        pos_ = j;
        return k;
    }
    if (rest.starts_with(":=")) {
        k.t = Tok::Declare;
        pos_ += 2;
        return k;
    }
    switch (c) {
        case '(': k.t = Tok::LParen; break;
        case ')': k.t = Tok::RParen; break;
        case '|': k.t = Tok::Pipe; break;
        case ',': k.t = Tok::Comma; break;
        default: fail(line_, "unexpected " + quoteChar(c) + " in action");
    }
    ++pos_;
    return k;
}

Tok Lexer::number(Tok k) {
    std::size_t j = pos_;
    if (src_[j] == '-' || src_[j] == '+') ++j;
    while (j < src_.size() && isDigit(src_[j])) ++j;
    if (j < src_.size() && (isIdent(src_[j]) || src_[j] == '.')) fail(line_, "bad number syntax");
    // std::from_chars accepts a leading "-" but not a "+", so the plus is skipped.
    const char* b = src_.data() + pos_ + (src_[pos_] == '+' ? 1 : 0);
    const auto r = std::from_chars(b, src_.data() + j, k.num);
    if (r.ec != std::errc()) fail(line_, "integer literal out of range");
    k.t = Tok::Num;
    k.s = src_.substr(pos_, j - pos_);
    pos_ = j;
    return k;
}

Tok Lexer::string(Tok k) {
    const char q = src_[pos_];
    std::size_t j = pos_ + 1;
    k.t = Tok::Str;
    if (q == '`') {
        const std::size_t e = src_.find('`', j);
        if (e == std::string_view::npos) fail(line_, "unterminated raw string");
        k.s = src_.substr(j, e - j);
        advanceTo(e + 1);
        return k;
    }
    bool escaped = false;
    // Steps over the byte after each backslash, so an escaped quote does not end the string.
    for (; j < src_.size() && src_[j] != '"'; ++j) {
        if (src_[j] == '\n') fail(line_, "unterminated string");
        if (src_[j] == '\\') {
            escaped = true;
            ++j;
            if (j >= src_.size()) break;
        }
    }
    if (j >= src_.size()) fail(line_, "unterminated string");
    const std::string_view raw = src_.substr(pos_ + 1, j - pos_ - 1);
    pos_ = j + 1;
    if (!escaped) {
        k.s = raw;
        return k;
    }
    std::string out;
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] != '\\') {
            out += raw[i];
            continue;
        }
        // The index stays in range because the scan above took a byte after every backslash.
        switch (raw[++i]) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case '\\': out += '\\'; break;
            case '"': out += '"'; break;
            case '\'': out += '\''; break;
            default: fail(line_, "unknown escape sequence in string");
        }
    }
    // The decoded text is no slice of the source, so literals_ keeps it.
    literals_.push_back(std::move(out));
    k.s = literals_.back();
    return k;
}

// Runs next() in full before going back, so a malformed token already fails here.
Tok Lexer::peek() {
    const Mark m = mark();
    Tok k = next();
    reset(m);
    return k;
}

void Lexer::closeAction(const char* what) {
    const Tok k = next();
    if (k.t != Tok::End) fail(k.line, std::string("unexpected ") + describe(k) + " in " + what);
    // Set here and not in next(), so peeking at a "-}}" does not trim anything.
    if (k.trimAfter) trimNext_ = true;
}

}  // namespace tmpl::detail
