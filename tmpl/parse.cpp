// The parser: turns the lexer's pieces into the nodes and expressions of a
// SetData, keeping the variables in scope and the nesting depth.
#include "tmpl/parse.h"

#include <string>
#include <vector>

#include "tmpl/lex.h"
#include "tmpl/tmpl.h"

namespace tmpl::detail {
namespace {

// Recursive descent over one template file in a single pass, appending to the flat arrays of a
// SetData, whose entries refer to each other by index. list() alternates literal text and actions;
// action() looks at the first word and either starts a block, which calls list() again for its
// body, or parses a pipeline to print. The Term that list() returns tells the caller which action
// ended the body, and the caller decides whether that was allowed. Errors leave through fail(),
// which throws, so depth and scope are not unwound. A later file's definition replaces an earlier
// file's, so the order of parseInto() calls matters.
struct FnInfo {
    std::string_view name;
    Fn fn;
    std::uint32_t minArgs;
    std::uint32_t maxArgs;
};
// The largest 32-bit value, so the check against maxArgs in command() sets no practical limit.
constexpr std::uint32_t kMany = 0xffffffffu;
// The counts include a value that arrives through a pipe: ".A | eq .B" has two arguments and
// satisfies the minimum for eq.
constexpr FnInfo kFns[] = {
    {"eq", Fn::Eq, 2, kMany}, {"ne", Fn::Ne, 2, 2},    {"lt", Fn::Lt, 2, 2},        {"le", Fn::Le, 2, 2},
    {"gt", Fn::Gt, 2, 2},     {"ge", Fn::Ge, 2, 2},    {"not", Fn::Not, 1, 1},      {"and", Fn::And, 1, kMany},
    {"or", Fn::Or, 1, kMany}, {"len", Fn::Len, 1, 1}, {"index", Fn::Index, 1, kMany},
};
// The result points into the constant table and stays valid. An unknown name gives nullptr, which
// the callers turn into an error.
const FnInfo* findFn(std::string_view name) {
    for (const FnInfo& f : kFns)
        if (f.name == name) return &f;
    return nullptr;
}

// How a list of nodes ended.
enum class Stop : std::uint8_t { Eof, End, Else, ElseIf };
// Besides the reason, `expr` carries the condition of an {{else if}} and is kNoExpr for the other
// endings. `line` is that of the ending action, or the last line at the end of the file.
struct Term {
    Stop stop = Stop::Eof;
    std::uint32_t expr = kNoExpr;
    std::uint32_t line = 0;
};

// The name includes its "$", as in "$x"; the root variable is just "$".
struct Var {
    std::string_view name;
    std::uint16_t slot;
};

class Parser {
public:
    // The lexer keeps a reference to the file name, so d.files must already have this entry and
    // must not move it while the parser lives.
    Parser(SetData& d, std::uint8_t file, std::string_view src) : d_(d), file_(file), lx_(src, d.files[file], d.literals) {}

    void run() {
        Template top;
        top.name = "";
        top.begin = size();
        top.file = file_;
        // "$" takes slot 0 in each template, so declared variables start at slot 1.
        vars_ = {{"$", 0}};
        slots_ = 1;
        Term t = list();
        // No block is open at this level, so the end of the file is the only valid ending.
        if (t.stop == Stop::End) fail(t.line, "unexpected {{end}}");
        if (t.stop != Stop::Eof) fail(t.line, "unexpected {{else}}");
        top.end = size();
        top.slots = slots_;
        // The top-level text of other files is parsed and checked, but no template is made from
        // it; they contribute just their definitions.
        if (file_ == 0) d_.templates.push_back(top);
    }

private:
    SetData& d_;
    std::uint8_t file_;
    Lexer lx_;
    // Pipeline stages and {{else if}} links count here as well, so one limit bounds how deep the
    // result can nest.
    int depth_ = 0;         // nested blocks and parentheses
    // Needed beside depth_, because define() does not raise the depth and a definition directly
    // inside another would otherwise look top-level.
    bool inDefine_ = false;
    // Used as a stack with the innermost variable last. A variable's slot equals its position
    // here, so entries may be removed only from the end.
    std::vector<Var> vars_;
    std::uint16_t slots_ = 1;  // most slots in use at once in this template

    [[noreturn]] void fail(std::uint32_t line, const std::string& what) const { lx_.fail(line, what); }

    // Also the index the next emitted node will get, which is why it serves for both the begin and
    // the exclusive end of a range of nodes.
    std::uint32_t size() const { return static_cast<std::uint32_t>(d_.nodes.size()); }

    // Returns an index, not a reference, because block nodes are completed after their bodies have
    // been appended behind them.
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

    void enter(std::uint32_t line) {
        // Checked after counting, so a depth of exactly kMaxNesting is still accepted.
        if (++depth_ > kMaxNesting) fail(line, "blocks, parentheses or pipelines nested too deeply");
    }
    void leave() { --depth_; }

    // ---- expressions ----

    static bool startsOperand(const Tok& k) {
        switch (k.t) {
            case Tok::Dot:
            case Tok::Field:
            case Tok::Var:
            case Tok::Str:
            case Tok::Num:
            case Tok::LParen:
            case Tok::Ident: return true;
            default: return false;
        }
    }

    // Parses "a | f | g" from left to right, wrapping the result so far as an argument of the next
    // call: ".A | not | not" gives not(not(.A)). The token that ends it, such as ")" or the end of
    // the action, is left for the caller to check.
    std::uint32_t pipeline(const char* where) {
        std::uint32_t e = command(kNoExpr, where);
        int stages = 0;  // each stage evaluates the one before it
        while (lx_.peek().t == Tok::Pipe) {
            const Tok bar = lx_.next();
            enter(bar.line);
            ++stages;
            e = command(e, where);
        }
        // The depth stays raised until the whole pipeline is read, then drops in one step:
        // starting at depth 2, three pipes reach 5 and return to 2.
        depth_ -= stages;
        return e;
    }

    std::uint32_t command(std::uint32_t piped, const char* where) {
        const Tok k = lx_.peek();
        // "true" and "false" are lexed as identifiers but are values, so they take the path at the
        // bottom.
        if (k.t == Tok::Ident && k.s != "true" && k.s != "false") {
            lx_.next();
            const FnInfo* f = findFn(k.s);
            if (!f) fail(k.line, "function \"" + std::string(k.s) + "\" not defined");
            std::vector<std::uint32_t> args;
            while (true) {
                const Tok a = lx_.peek();
                if (!startsOperand(a)) break;
                // Refuses operands that touch, as in "len(.A)". Fields that continue a value, as
                // in ".A.B", do not get here, since operand() has already taken them.
                if (!a.spaceBefore) fail(a.line, "missing space before " + describe(a));
                args.push_back(operand());
            }
            // The piped value becomes the last argument: ".N | lt 3" means lt(3, .N).
            if (piped != kNoExpr) args.push_back(piped);
            if (args.size() < f->minArgs || args.size() > f->maxArgs)
                fail(k.line, "wrong number of arguments for " + std::string(k.s) + ": got " +
                                 std::to_string(args.size()));
            Expr e;
            e.kind = ExprKind::Call;
            e.fn = f->fn;
            e.first = static_cast<std::uint32_t>(d_.args.size());
            e.count = static_cast<std::uint32_t>(args.size());
            // Appended only now, in one go, because a parenthesised argument may hold a call that
            // adds its own arguments first. In "eq (len .A) 2" with d_.args empty, len takes entry
            // 0 and eq gets entries 1 and 2 side by side, as first and count require.
            d_.args.insert(d_.args.end(), args.begin(), args.end());
            return addExpr(e);
        }
        if (piped != kNoExpr) fail(k.line, "only a function can follow \"|\"");
        if (!startsOperand(k)) fail(k.line, "missing value for " + std::string(where));
        const std::uint32_t e = operand();
        const Tok after = lx_.peek();
        // A field or variable takes no arguments, so a second operand after it cannot be right.
        if (startsOperand(after)) fail(after.line, "unexpected " + describe(after) + " after a value; a function call must start with the function");
        return e;
    }

    // Reads one value with the field names attached to it and returns its expression's index.
    // Function calls are accepted only inside parentheses, through pipeline().
    std::uint32_t operand() {
        Tok k = lx_.next();
        Expr e;
        switch (k.t) {
            case Tok::Dot: e.kind = ExprKind::Dot; break;
            case Tok::Field: {
                e.kind = ExprKind::Dot;
                // ".A" is stored as a chain on top of the dot; the field just read is passed on
                // because the lexer is already past it.
                const std::uint32_t base = addExpr(e);
                return chain(base, k.s);
            }
            case Tok::Var: {
                e.kind = ExprKind::Var;
                e.slot = lookup(k);
                break;
            }
            case Tok::Str:
                e.kind = ExprKind::Str;
                e.str = k.s;
                break;
            case Tok::Num:
                e.kind = ExprKind::Int;
                e.num = k.num;
                break;
            case Tok::Ident:
                if (k.s == "true" || k.s == "false") {
                    e.kind = ExprKind::Bool;
                    // Booleans share the number field: 1 for true, 0 for false.
                    e.num = k.s == "true";
                    break;
                }
                if (findFn(k.s)) fail(k.line, "function \"" + std::string(k.s) + "\" used as a value; put it in parentheses");
                // fail() does not return, so control cannot run on into the next case.
                fail(k.line, "function \"" + std::string(k.s) + "\" not defined");
            case Tok::LParen: {
                enter(k.line);
                const std::uint32_t inner = pipeline("parenthesised pipeline");
                const Tok r = lx_.next();
                if (r.t != Tok::RParen) fail(r.line, "unclosed left parenthesis");
                leave();
                const Tok f = lx_.peek();
                // Only a field that touches the parenthesis belongs to it: "(index .A 0).B" is one
                // value, whereas in "(index .A 0) .B" the field is a separate operand.
                if (f.t == Tok::Field && !f.spaceBefore) return chain(inner, {});
                return inner;
            }
            default: fail(k.line, "unexpected " + describe(k));
        }
        const std::uint32_t base = addExpr(e);
        if (e.kind == ExprKind::Var) {
            const Tok f = lx_.peek();
            // The same rule for variables: "$x.A" is a chain, "eq $x .A" has two arguments. With
            // no field attached, no chain is made.
            if (f.t == Tok::Field && !f.spaceBefore) return chain(base, {});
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
            const Tok f = lx_.peek();
            if (f.t != Tok::Field || f.spaceBefore) break;
            lx_.next();
            d_.names.push_back(f.s);
        }
        e.count = static_cast<std::uint32_t>(d_.names.size()) - e.first;
        return addExpr(e);
    }

    std::uint16_t lookup(const Tok& k) {
        // Searches from the innermost variable outwards, so a name declared again in a nested loop
        // hides the outer one.
        for (auto it = vars_.rbegin(); it != vars_.rend(); ++it)
            if (it->name == k.s) return it->slot;
        fail(k.line, "undefined variable \"" + std::string(k.s) + "\"");
    }

    std::uint16_t declare(const Tok& k) {
        if (k.s == "$") fail(k.line, "cannot declare \"$\"");
        const auto slot = static_cast<std::uint16_t>(vars_.size());
        if (slot >= kMaxSlots) fail(k.line, "too many variables in scope");
        vars_.push_back({k.s, slot});
        // Keeps the highest count reached, since range() shrinks vars_ again. Two loops in a row
        // with two variables each both use slots 1 and 2, and slots_ ends at 3, not 5.
        if (vars_.size() > slots_) slots_ = static_cast<std::uint16_t>(vars_.size());
        return slot;
    }

    // ---- actions and lists ----

    // Parses nodes until EOF, {{end}} or {{else}}.
    Term list() {
        while (true) {
            std::string_view text;
            std::uint32_t textLine = 0;
            const bool more = lx_.text(text, textLine);
            // Adjacent actions, or blanks that were trimmed away, leave no text and get no node.
            if (!text.empty()) {
                const std::uint32_t i = emit(Op::Text, textLine);
                d_.nodes[i].text = text;
            }
            if (!more) return {Stop::Eof, kNoExpr, lx_.line()};
            // Taken after text() has moved past the "{{" and before the action is read, so an
            // action spanning several lines is reported where it starts.
            const std::uint32_t line = lx_.line();
            if (lx_.comment()) continue;
            Term t;
            if (action(line, t)) return t;
        }
    }

    // One action after "{{".  True when it ends the current list.
    bool action(std::uint32_t line, Term& t) {
        // Only peeks, because a word that is no keyword must still be there for pipeline() to
        // read.
        const Tok k = lx_.peek();
        if (k.t == Tok::End) fail(line, "missing value for command");
        if (k.t == Tok::Ident) {
            const std::string_view w = k.s;
            if (w == "end") {
                lx_.next();
                lx_.closeAction("{{end}}");
                t = {Stop::End, kNoExpr, line};
                return true;
            }
            if (w == "else") {
                lx_.next();
                const Tok n = lx_.peek();
                if (n.t == Tok::Ident && n.s == "if") {
                    lx_.next();
                    // The condition is parsed here, but its node is emitted by branches(), after
                    // that has recorded where the else part begins.
                    const std::uint32_t e = pipeline("if");
                    lx_.closeAction("{{else if}}");
                    t = {Stop::ElseIf, e, line};
                    return true;
                }
                lx_.closeAction("{{else}}");
                t = {Stop::Else, kNoExpr, line};
                return true;
            }
            if (w == "if" || w == "with") {
                lx_.next();
                block(w == "if" ? Op::If : Op::With, line, w == "if" ? "{{if}}" : "{{with}}");
                return false;
            }
            if (w == "range") {
                lx_.next();
                range(line);
                return false;
            }
            if (w == "template") {
                lx_.next();
                call(line);
                return false;
            }
            if (w == "define") {
                lx_.next();
                define(line);
                return false;
            }
            // Caught by name to give a clearer message than an undefined function would.
            if (w == "block" || w == "break" || w == "continue" || w == "nil")
                fail(line, "{{" + std::string(w) + "}} is not supported");
        }
        if (k.t == Tok::Var) {
            // Telling "$x := 1" from "$x" takes two tokens, more than peek() shows, so the lexer
            // is moved ahead and put back. Without this check the message would be about an
            // undefined variable.
            const Lexer::Mark m = lx_.mark();
            lx_.next();
            const Tok n = lx_.peek();
            lx_.reset(m);
            if (n.t == Tok::Declare || n.t == Tok::Comma) fail(line, "variables can only be declared in {{range}}");
        }
        const std::uint32_t e = pipeline("command");
        lx_.closeAction("command");
        emit(Op::Print, line, e);
        return false;
    }

    // The body of an if/with (and the else part of any block) up to {{end}}.
    void branches(std::uint32_t node, const char* what) {
        Term t = list();
        d_.nodes[node].mid = size();
        if (t.stop == Stop::ElseIf) {
            // An {{else if}} becomes an If node nested in the else part. The inner call reads the
            // single {{end}} that closes the whole chain, so none is read here.
            const std::uint32_t inner = emit(Op::If, t.line, t.expr);
            enter(t.line);
            branches(inner, what);
            leave();
        } else if (t.stop == Stop::Else) {
            Term e = list();
            if (e.stop == Stop::Else || e.stop == Stop::ElseIf) fail(e.line, std::string("more than one {{else}} in ") + what);
            // Reports the line of the opening action, which helps more than the end of the file,
            // where the lack is noticed.
            if (e.stop != Stop::End) fail(d_.nodes[node].line, std::string("missing {{end}} for ") + what);
        } else if (t.stop != Stop::End) {
            fail(d_.nodes[node].line, std::string("missing {{end}} for ") + what);
        }
        d_.nodes[node].end = size();
    }

    void block(Op op, std::uint32_t line, const char* what) {
        const std::uint32_t e = pipeline(what);
        lx_.closeAction(what);
        const std::uint32_t node = emit(op, line, e);
        enter(line);
        branches(node, what);
        leave();
    }

    void range(std::uint32_t line) {
        // Remembers the scope, so that the loop's variables can be dropped after its {{end}}.
        const std::size_t mark = vars_.size();
        std::uint16_t key = kNoSlot, val = kNoSlot;
        const Tok a = lx_.peek();
        if (a.t == Tok::Var) {
            const Lexer::Mark m = lx_.mark();
            lx_.next();
            const Tok b = lx_.next();
            if (b.t == Tok::Comma) {
                const Tok c = lx_.next();
                if (c.t != Tok::Var) fail(c.line, "expected a variable after \",\" in {{range}}");
                const Tok d = lx_.next();
                if (d.t != Tok::Declare) fail(d.line, "expected \":=\" in {{range}}");
                key = declare(a);
                val = declare(c);
            } else if (b.t == Tok::Declare) {
                // A single variable receives the value, and the key slot stays kNoSlot.
                val = declare(a);
            } else {
                // It was no declaration but the start of the pipeline, as in "{{range $x.Items}}",
                // so the variable must be read again.
                lx_.reset(m);
            }
        }
        const std::uint32_t e = pipeline("{{range}}");
        lx_.closeAction("{{range}}");
        const std::uint32_t node = emit(Op::Range, line, e);
        d_.nodes[node].keySlot = key;
        d_.nodes[node].valSlot = val;
        enter(line);
        branches(node, "{{range}}");
        leave();
        // Comes after branches(), so the variables are visible in the body and the {{else}} part
        // but undefined after {{end}}. slots_ is left as it is.
        vars_.resize(mark);
    }

    void call(std::uint32_t line) {
        const Tok name = lx_.next();
        if (name.t != Tok::Str) fail(name.line, "expected a template name in quotes after {{template}}");
        std::uint32_t e = kNoExpr;
        if (lx_.peek().t != Tok::End) e = pipeline("{{template}}");
        lx_.closeAction("{{template}}");
        const std::uint32_t node = emit(Op::Call, line, e);
        // The name is not looked up here, so a template may be called before its definition has
        // been parsed.
        d_.nodes[node].text = name.s;
    }

    void define(std::uint32_t line) {
        // The depth catches a definition inside a block, the flag one inside another definition.
        if (inDefine_ || depth_ != 0) fail(line, "{{define}} is allowed only at the top level of a file");
        const Tok name = lx_.next();
        if (name.t != Tok::Str) fail(name.line, "expected a template name in quotes after {{define}}");
        if (name.s.empty()) fail(name.line, "a template name cannot be empty");
        lx_.closeAction("{{define}}");
        // The body's nodes land in the middle of the enclosing top-level range. This node's end,
        // set once the body is parsed, marks where the top level continues.
        const std::uint32_t skip = emit(Op::Skip, line);

        std::vector<Var> outerVars = {{"$", 0}};
        // The body starts with just "$" and its own slot count, as a template is numbered
        // independently of the text around it. Both are put back after the body.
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
            // A repeated name is an error within one file only. A definition from another file is
            // overwritten in place, keeping its index.
            if (o.file == file_) fail(line, "template \"" + std::string(t.name) + "\" redefined");
            d_.templates[static_cast<std::size_t>(old)] = t;  // the page's own wins
        } else {
            d_.templates.push_back(t);
        }
    }
};

}  // namespace

// Shared definitions must be parsed before the page for the page's versions to win. After a
// LoadError, what was appended to d so far stays there.
void parseInto(SetData& d, std::uint8_t file, std::string_view src) {
    Parser(d, file, src).run();
}

}  // namespace tmpl::detail
