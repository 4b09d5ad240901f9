#include "tmpl/parse.h"

#include <charconv>
#include <string>
#include <vector>

#include "tmpl/tmpl.h"

namespace tmpl::detail {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isIdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool isIdent(char c) { return isIdentStart(c) || (c >= '0' && c <= '9'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

enum class T : std::uint8_t { End, Ident, Field, Dot, Var, Str, Num, LParen, RParen, Pipe, Declare, Comma };

struct Tok {
    T t = T::End;
    std::string_view s;
    std::int64_t num = 0;
    bool spaceBefore = false;
    bool trimAfter = false;  // " -}}"
    std::uint32_t line = 0;
};

struct FnInfo {
    std::string_view name;
    Fn fn;
    std::uint32_t minArgs;
    std::uint32_t maxArgs;
};
constexpr std::uint32_t kMany = 0xffffffffu;
constexpr FnInfo kFns[] = {
    {"eq", Fn::Eq, 2, kMany}, {"ne", Fn::Ne, 2, 2},    {"lt", Fn::Lt, 2, 2},        {"le", Fn::Le, 2, 2},
    {"gt", Fn::Gt, 2, 2},     {"ge", Fn::Ge, 2, 2},    {"not", Fn::Not, 1, 1},      {"and", Fn::And, 1, kMany},
    {"or", Fn::Or, 1, kMany}, {"len", Fn::Len, 1, 1}, {"index", Fn::Index, 1, kMany},
};
const FnInfo* findFn(std::string_view name) {
    for (const FnInfo& f : kFns)
        if (f.name == name) return &f;
    return nullptr;
}

// How a list of nodes ended.
enum class Stop : std::uint8_t { Eof, End, Else, ElseIf };
struct Term {
    Stop stop = Stop::Eof;
    std::uint32_t expr = kNoExpr;
    std::uint32_t line = 0;
};

struct Var {
    std::string_view name;
    std::uint16_t slot;
};

class Parser {
public:
    Parser(SetData& d, std::uint8_t file, std::string_view src) : d_(d), file_(file), src_(src) {}

    void run() {
        Template top;
        top.name = "";
        top.begin = size();
        top.file = file_;
        vars_ = {{"$", 0}};
        slots_ = 1;
        Term t = list();
        if (t.stop == Stop::End) fail(t.line, "unexpected {{end}}");
        if (t.stop != Stop::Eof) fail(t.line, "unexpected {{else}}");
        top.end = size();
        top.slots = slots_;
        if (file_ == 0) d_.templates.push_back(top);
    }

private:
    SetData& d_;
    std::uint8_t file_;
    std::string_view src_;
    std::size_t pos_ = 0;
    std::uint32_t line_ = 1;
    bool trimNext_ = false;
    int depth_ = 0;         // nested blocks and parentheses
    bool inDefine_ = false;
    std::vector<Var> vars_;
    std::uint16_t slots_ = 1;  // most slots in use at once in this template

    [[noreturn]] void fail(std::uint32_t line, const std::string& what) const {
        throw LoadError(d_.files[file_] + ":" + std::to_string(line) + ": " + what);
    }

    std::uint32_t size() const { return static_cast<std::uint32_t>(d_.nodes.size()); }

    void advanceTo(std::size_t p) {
        for (std::size_t i = pos_; i < p; ++i)
            if (src_[i] == '\n') ++line_;
        pos_ = p;
    }

    std::uint32_t emit(Op op, std::uint32_t line, std::uint32_t expr = kNoExpr) {
        Node n;
        n.op = op;
        n.file = file_;
        n.line = line;
        n.expr = expr;
        d_.nodes.push_back(n);
        return size() - 1;
    }

    std::uint32_t addExpr(const Expr& e) {
        d_.exprs.push_back(e);
        return static_cast<std::uint32_t>(d_.exprs.size() - 1);
    }

    void emitText(std::string_view text, std::uint32_t line, bool trimRight) {
        if (trimNext_) {
            std::size_t k = 0;
            while (k < text.size() && isSpace(text[k])) {
                if (text[k] == '\n') ++line;
                ++k;
            }
            text.remove_prefix(k);
        }
        if (trimRight)
            while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
        trimNext_ = false;
        if (text.empty()) return;
        const std::uint32_t i = emit(Op::Text, line);
        d_.nodes[i].text = text;
    }

    void enter(std::uint32_t line) {
        if (++depth_ > kMaxNesting) fail(line, "blocks, parentheses or pipelines nested too deeply");
    }
    void leave() { --depth_; }

    // ---- lexer over the inside of one action ----

    Tok lex() {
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
            k.t = T::End;
            pos_ += 2;
            return k;
        }
        if (rest.starts_with("-}}") && k.spaceBefore) {
            k.t = T::End;
            k.trimAfter = true;
            pos_ += 3;
            return k;
        }
        if (c == '"' || c == '`') return lexString(k);
        if (isDigit(c) || ((c == '-' || c == '+') && rest.size() > 1 && isDigit(rest[1]))) return lexNumber(k);
        if (c == '.') {
            std::size_t j = pos_ + 1;
            if (j < src_.size() && isIdentStart(src_[j])) {
                while (j < src_.size() && isIdent(src_[j])) ++j;
                k.t = T::Field;
                k.s = src_.substr(pos_ + 1, j - pos_ - 1);
            } else {
                k.t = T::Dot;
            }
            pos_ = j;
            return k;
        }
        if (c == '$') {
            std::size_t j = pos_ + 1;
            while (j < src_.size() && isIdent(src_[j])) ++j;
            k.t = T::Var;
            k.s = src_.substr(pos_, j - pos_);
            pos_ = j;
            return k;
        }
        if (isIdentStart(c)) {
            std::size_t j = pos_;
            while (j < src_.size() && isIdent(src_[j])) ++j;
            k.t = T::Ident;
            k.s = src_.substr(pos_, j - pos_);
            pos_ = j;
            return k;
        }
        if (rest.starts_with(":=")) {
            k.t = T::Declare;
            pos_ += 2;
            return k;
        }
        switch (c) {
            case '(': k.t = T::LParen; break;
            case ')': k.t = T::RParen; break;
            case '|': k.t = T::Pipe; break;
            case ',': k.t = T::Comma; break;
            default: fail(line_, "unexpected " + quoteChar(c) + " in action");
        }
        ++pos_;
        return k;
    }

    static std::string quoteChar(char c) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return "control character";
        return std::string("\"") + c + "\"";
    }

    Tok lexNumber(Tok k) {
        std::size_t j = pos_;
        if (src_[j] == '-' || src_[j] == '+') ++j;
        while (j < src_.size() && isDigit(src_[j])) ++j;
        if (j < src_.size() && (isIdent(src_[j]) || src_[j] == '.')) fail(line_, "bad number syntax");
        const char* b = src_.data() + pos_ + (src_[pos_] == '+' ? 1 : 0);
        const auto r = std::from_chars(b, src_.data() + j, k.num);
        if (r.ec != std::errc()) fail(line_, "integer literal out of range");
        k.t = T::Num;
        k.s = src_.substr(pos_, j - pos_);
        pos_ = j;
        return k;
    }

    Tok lexString(Tok k) {
        const char q = src_[pos_];
        std::size_t j = pos_ + 1;
        k.t = T::Str;
        if (q == '`') {
            const std::size_t e = src_.find('`', j);
            if (e == std::string_view::npos) fail(line_, "unterminated raw string");
            k.s = src_.substr(j, e - j);
            advanceTo(e + 1);
            return k;
        }
        bool escaped = false;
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
        d_.literals.push_back(std::move(out));
        k.s = d_.literals.back();
        return k;
    }

    Tok peek() {
        const std::size_t p = pos_;
        const std::uint32_t l = line_;
        Tok k = lex();
        pos_ = p;
        line_ = l;
        return k;
    }

    void expectEnd(const char* after) {
        Tok k = lex();
        if (k.t != T::End) fail(k.line, std::string("unexpected ") + describe(k) + " in " + after);
        if (k.trimAfter) trimNext_ = true;
    }

    static std::string describe(const Tok& k) {
        std::string s;
        switch (k.t) {
            case T::End: return "end of action";
            case T::Dot: return "\".\"";
            case T::LParen: return "\"(\"";
            case T::RParen: return "\")\"";
            case T::Pipe: return "\"|\"";
            case T::Comma: return "\",\"";
            case T::Declare: return "\":=\"";
            case T::Str: s = "string \""; s += k.s; s += '"'; return s;
            case T::Num: s = "number "; s += k.s; return s;
            case T::Field: s = "field ."; s += k.s; return s;
            case T::Var:
            case T::Ident: s = "\""; s += k.s; s += '"'; return s;
        }
        return "token";
    }

    // ---- expressions ----

    static bool startsOperand(const Tok& k) {
        switch (k.t) {
            case T::Dot:
            case T::Field:
            case T::Var:
            case T::Str:
            case T::Num:
            case T::LParen:
            case T::Ident: return true;
            default: return false;
        }
    }

    std::uint32_t pipeline(const char* where) {
        std::uint32_t e = command(kNoExpr, where);
        int stages = 0;  // each stage evaluates the one before it
        while (peek().t == T::Pipe) {
            const Tok bar = lex();
            enter(bar.line);
            ++stages;
            e = command(e, where);
        }
        depth_ -= stages;
        return e;
    }

    std::uint32_t command(std::uint32_t piped, const char* where) {
        const Tok k = peek();
        if (k.t == T::Ident && k.s != "true" && k.s != "false") {
            lex();
            const FnInfo* f = findFn(k.s);
            if (!f) fail(k.line, "function \"" + std::string(k.s) + "\" not defined");
            std::vector<std::uint32_t> args;
            while (true) {
                const Tok a = peek();
                if (!startsOperand(a)) break;
                if (!a.spaceBefore) fail(a.line, "missing space before " + describe(a));
                args.push_back(operand());
            }
            if (piped != kNoExpr) args.push_back(piped);
            if (args.size() < f->minArgs || args.size() > f->maxArgs)
                fail(k.line, "wrong number of arguments for " + std::string(k.s) + ": got " +
                                 std::to_string(args.size()));
            Expr e;
            e.kind = ExprKind::Call;
            e.fn = f->fn;
            e.first = static_cast<std::uint32_t>(d_.args.size());
            e.count = static_cast<std::uint32_t>(args.size());
            d_.args.insert(d_.args.end(), args.begin(), args.end());
            return addExpr(e);
        }
        if (piped != kNoExpr) fail(k.line, "only a function can follow \"|\"");
        if (!startsOperand(k)) fail(k.line, "missing value for " + std::string(where));
        const std::uint32_t e = operand();
        const Tok after = peek();
        if (startsOperand(after)) fail(after.line, "unexpected " + describe(after) + " after a value; a function call must start with the function");
        return e;
    }

    std::uint32_t operand() {
        Tok k = lex();
        Expr e;
        switch (k.t) {
            case T::Dot: e.kind = ExprKind::Dot; break;
            case T::Field: {
                e.kind = ExprKind::Dot;
                const std::uint32_t base = addExpr(e);
                return chain(base, k.s);
            }
            case T::Var: {
                e.kind = ExprKind::Var;
                e.slot = lookup(k);
                break;
            }
            case T::Str:
                e.kind = ExprKind::Str;
                e.str = k.s;
                break;
            case T::Num:
                e.kind = ExprKind::Int;
                e.num = k.num;
                break;
            case T::Ident:
                if (k.s == "true" || k.s == "false") {
                    e.kind = ExprKind::Bool;
                    e.num = k.s == "true";
                    break;
                }
                if (findFn(k.s)) fail(k.line, "function \"" + std::string(k.s) + "\" used as a value; put it in parentheses");
                fail(k.line, "function \"" + std::string(k.s) + "\" not defined");
            case T::LParen: {
                enter(k.line);
                const std::uint32_t inner = pipeline("parenthesised pipeline");
                const Tok r = lex();
                if (r.t != T::RParen) fail(r.line, "unclosed left parenthesis");
                leave();
                const Tok f = peek();
                if (f.t == T::Field && !f.spaceBefore) return chain(inner, {});
                return inner;
            }
            default: fail(k.line, "unexpected " + describe(k));
        }
        const std::uint32_t base = addExpr(e);
        if (e.kind == ExprKind::Var) {
            const Tok f = peek();
            if (f.t == T::Field && !f.spaceBefore) return chain(base, {});
        }
        return base;
    }

    // base.first.next... : `first` is an already lexed field name, or empty.
    std::uint32_t chain(std::uint32_t base, std::string_view first) {
        Expr e;
        e.kind = ExprKind::Chain;
        e.base = base;
        e.first = static_cast<std::uint32_t>(d_.names.size());
        if (!first.empty()) d_.names.push_back(first);
        while (true) {
            const Tok f = peek();
            if (f.t != T::Field || f.spaceBefore) break;
            lex();
            d_.names.push_back(f.s);
        }
        e.count = static_cast<std::uint32_t>(d_.names.size()) - e.first;
        return addExpr(e);
    }

    std::uint16_t lookup(const Tok& k) {
        for (auto it = vars_.rbegin(); it != vars_.rend(); ++it)
            if (it->name == k.s) return it->slot;
        fail(k.line, "undefined variable \"" + std::string(k.s) + "\"");
    }

    std::uint16_t declare(const Tok& k) {
        if (k.s == "$") fail(k.line, "cannot declare \"$\"");
        const auto slot = static_cast<std::uint16_t>(vars_.size());
        if (slot >= kMaxSlots) fail(k.line, "too many variables in scope");
        vars_.push_back({k.s, slot});
        if (vars_.size() > slots_) slots_ = static_cast<std::uint16_t>(vars_.size());
        return slot;
    }

    // ---- actions and lists ----

    // Parses nodes until EOF, {{end}} or {{else}}.
    Term list() {
        while (true) {
            const std::size_t open = src_.find("{{", pos_);
            const std::uint32_t textLine = line_;
            if (open == std::string_view::npos) {
                emitText(src_.substr(pos_), textLine, false);
                advanceTo(src_.size());
                return {Stop::Eof, kNoExpr, line_};
            }
            const bool trimLeft = open + 3 < src_.size() && src_[open + 2] == '-' && isSpace(src_[open + 3]);
            emitText(src_.substr(pos_, open - pos_), textLine, trimLeft);
            advanceTo(open + (trimLeft ? 3 : 2));
            const std::uint32_t line = line_;
            if (comment()) continue;
            Term t;
            if (action(line, t)) return t;
        }
    }

    // A {{/* ... */}} comment, if that is what follows.
    bool comment() {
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

    // One action after "{{".  True when it ends the current list.
    bool action(std::uint32_t line, Term& t) {
        const Tok k = peek();
        if (k.t == T::End) fail(line, "missing value for command");
        if (k.t == T::Ident) {
            const std::string_view w = k.s;
            if (w == "end") {
                lex();
                expectEnd("{{end}}");
                t = {Stop::End, kNoExpr, line};
                return true;
            }
            if (w == "else") {
                lex();
                const Tok n = peek();
                if (n.t == T::Ident && n.s == "if") {
                    lex();
                    const std::uint32_t e = pipeline("if");
                    expectEnd("{{else if}}");
                    t = {Stop::ElseIf, e, line};
                    return true;
                }
                expectEnd("{{else}}");
                t = {Stop::Else, kNoExpr, line};
                return true;
            }
            if (w == "if" || w == "with") {
                lex();
                block(w == "if" ? Op::If : Op::With, line, w == "if" ? "{{if}}" : "{{with}}");
                return false;
            }
            if (w == "range") {
                lex();
                range(line);
                return false;
            }
            if (w == "template") {
                lex();
                call(line);
                return false;
            }
            if (w == "define") {
                lex();
                define(line);
                return false;
            }
            if (w == "block" || w == "break" || w == "continue" || w == "nil")
                fail(line, "{{" + std::string(w) + "}} is not supported");
        }
        if (k.t == T::Var) {
            const std::size_t p = pos_;
            const std::uint32_t l = line_;
            lex();
            const Tok n = peek();
            pos_ = p;
            line_ = l;
            if (n.t == T::Declare || n.t == T::Comma) fail(line, "variables can only be declared in {{range}}");
        }
        const std::uint32_t e = pipeline("command");
        expectEnd("command");
        emit(Op::Print, line, e);
        return false;
    }

    // The body of an if/with (and the else part of any block) up to {{end}}.
    void branches(std::uint32_t node, const char* what) {
        Term t = list();
        d_.nodes[node].mid = size();
        if (t.stop == Stop::ElseIf) {
            const std::uint32_t inner = emit(Op::If, t.line, t.expr);
            enter(t.line);
            branches(inner, what);
            leave();
        } else if (t.stop == Stop::Else) {
            Term e = list();
            if (e.stop == Stop::Else || e.stop == Stop::ElseIf) fail(e.line, std::string("more than one {{else}} in ") + what);
            if (e.stop != Stop::End) fail(d_.nodes[node].line, std::string("missing {{end}} for ") + what);
        } else if (t.stop != Stop::End) {
            fail(d_.nodes[node].line, std::string("missing {{end}} for ") + what);
        }
        d_.nodes[node].end = size();
    }

    void block(Op op, std::uint32_t line, const char* what) {
        const std::uint32_t e = pipeline(what);
        expectEnd(what);
        const std::uint32_t node = emit(op, line, e);
        enter(line);
        branches(node, what);
        leave();
    }

    void range(std::uint32_t line) {
        const std::size_t mark = vars_.size();
        std::uint16_t key = kNoSlot, val = kNoSlot;
        const Tok a = peek();
        if (a.t == T::Var) {
            const std::size_t p = pos_;
            const std::uint32_t l = line_;
            lex();
            const Tok b = lex();
            if (b.t == T::Comma) {
                const Tok c = lex();
                if (c.t != T::Var) fail(c.line, "expected a variable after \",\" in {{range}}");
                const Tok d = lex();
                if (d.t != T::Declare) fail(d.line, "expected \":=\" in {{range}}");
                key = declare(a);
                val = declare(c);
            } else if (b.t == T::Declare) {
                val = declare(a);
            } else {
                pos_ = p;
                line_ = l;
            }
        }
        const std::uint32_t e = pipeline("{{range}}");
        expectEnd("{{range}}");
        const std::uint32_t node = emit(Op::Range, line, e);
        d_.nodes[node].keySlot = key;
        d_.nodes[node].valSlot = val;
        enter(line);
        branches(node, "{{range}}");
        leave();
        vars_.resize(mark);
    }

    void call(std::uint32_t line) {
        const Tok name = lex();
        if (name.t != T::Str) fail(name.line, "expected a template name in quotes after {{template}}");
        std::uint32_t e = kNoExpr;
        if (peek().t != T::End) e = pipeline("{{template}}");
        expectEnd("{{template}}");
        const std::uint32_t node = emit(Op::Call, line, e);
        d_.nodes[node].text = name.s;
    }

    void define(std::uint32_t line) {
        if (inDefine_ || depth_ != 0) fail(line, "{{define}} is allowed only at the top level of a file");
        const Tok name = lex();
        if (name.t != T::Str) fail(name.line, "expected a template name in quotes after {{define}}");
        if (name.s.empty()) fail(name.line, "a template name cannot be empty");
        expectEnd("{{define}}");
        const std::uint32_t skip = emit(Op::Skip, line);

        std::vector<Var> outerVars = {{"$", 0}};
        outerVars.swap(vars_);
        const std::uint16_t outerSlots = slots_;
        slots_ = 1;
        inDefine_ = true;

        Template t;
        t.name = name.s;
        t.begin = size();
        t.line = line;
        t.file = file_;
        Term end = list();
        if (end.stop == Stop::Eof) fail(line, "missing {{end}} for {{define \"" + std::string(name.s) + "\"}}");
        if (end.stop != Stop::End) fail(end.line, "unexpected {{else}} in {{define}}");
        t.end = size();
        t.slots = slots_;
        d_.nodes[skip].end = t.end;

        inDefine_ = false;
        vars_.swap(outerVars);
        slots_ = outerSlots;

        const int old = d_.find(t.name);
        if (old >= 0) {
            const Template& o = d_.templates[static_cast<std::size_t>(old)];
            if (o.file == file_) fail(line, "template \"" + std::string(t.name) + "\" redefined");
            d_.templates[static_cast<std::size_t>(old)] = t;  // the page's own wins
        } else {
            d_.templates.push_back(t);
        }
    }
};

}  // namespace

void parseInto(SetData& d, std::uint8_t file, std::string_view src) {
    Parser(d, file, src).run();
}

}  // namespace tmpl::detail
