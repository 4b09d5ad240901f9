#pragma once
// The lexer of one template file: the literal text between actions, the
// {{/* */}} comments and the tokens inside an action.  The parser asks for
// one piece at a time; the lexer keeps the position, the line and the trim
// markers ("{{- " and " -}}").
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace tmpl::detail {

struct Tok {
    enum Kind : std::uint8_t { End, Ident, Field, Dot, Var, Str, Num, LParen, RParen, Pipe, Declare, Comma };
    Kind t = End;
    std::string_view s;  // the name, the field, the variable, the string's value or the number's text
    std::int64_t num = 0;
    bool spaceBefore = false;
    bool trimAfter = false;  // " -}}"
    std::uint32_t line = 0;
};

// For messages: "end of action", "field .Nazwa", "string \"x\"", ...
std::string describe(const Tok& k);

// Throws LoadError "file:line: what".
[[noreturn]] void loadError(const std::string& file, std::uint32_t line, const std::string& what);

class Lexer {
public:
    // `literals` keeps the values of string literals that had escapes.
    Lexer(std::string_view src, const std::string& file, std::deque<std::string>& literals)
        : src_(src), file_(file), literals_(literals) {}

    // The literal text up to the next "{{" (or to the end), trimmed as the
    // markers around it ask, and the line it starts on.  Moves past the "{{"
    // (or "{{- "); false when the text ran to the end of the file.
    bool text(std::string_view& out, std::uint32_t& line);

    // Right after "{{": skips a {{/* ... */}} comment, if that is what follows.
    bool comment();

    Tok next();
    Tok peek();
    // Reads the "}}" that must end an action; `what` names the action.
    void closeAction(const char* what);

    // A point to come back to after looking ahead.
    struct Mark {
        std::size_t pos;
        std::uint32_t line;
    };
    Mark mark() const { return {pos_, line_}; }
    void reset(Mark m) {
        pos_ = m.pos;
        line_ = m.line;
    }

    std::uint32_t line() const { return line_; }
    [[noreturn]] void fail(std::uint32_t line, const std::string& what) const { loadError(file_, line, what); }

private:
    std::string_view src_;
    const std::string& file_;
    std::deque<std::string>& literals_;
    std::size_t pos_ = 0;
    std::uint32_t line_ = 1;
    bool trimNext_ = false;  // the next text loses its leading blanks

    void advanceTo(std::size_t p);
    Tok number(Tok k);
    Tok string(Tok k);
};

}  // namespace tmpl::detail
