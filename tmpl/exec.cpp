/*
 * Runs a parsed template by walking a flat array of nodes and appending the result to a string.
 * run() builds an Exec, whose call() sets up the variables of one template and hands its node
 * range to list(). Block nodes recurse into sub-ranges, while expressions go through eval(), which
 * passes field chains to chain() and functions to apply(). A false return is passed up at once and
 * ends the run, so output written before an error stays in place. The current frame and node are
 * shared state that messages and variable lookups read.
 */
#include "tmpl/exec.h"

#include "tmpl/escape.h"
#include "tmpl/format.h"

namespace tmpl::detail {
namespace {

// These names end up in error texts, where the tests compare them literally; Kind::Text reads as
// "string" there.
std::string_view kindName(const Value& v) {
    switch (v.kind()) {
        case Kind::Nil: return "nil";
        case Kind::Int: return "int";
        case Kind::Bool: return "bool";
        case Kind::Text: return "string";
        case Kind::List: return "list";
        case Kind::Record: return "record";
    }
    return "?";
}

// One running template call. vars points at an array on the C++ stack of call(), so a Frame must
// not outlive that call.
struct Frame {
    const Template* t;
    Value* vars;
};

class Exec {
public:
    Exec(const SetData& d, std::string& out) : d_(d), out_(out) {}

    bool call(const Template& t, const Value& dot) {
        // The check comes before the new frame is set, so the message names the calling template.
        // With a limit of 64 the file itself is call 1, and a template that calls itself gets 63
        // runs before call 65 is refused.
        if (++depth_ > kMaxCallDepth) {
            --depth_;
            return fail("exceeded the maximum template call depth (" + std::to_string(kMaxCallDepth) + ")");
        }
        // A called template gets fresh variables and can't see those of its caller. Slot 0 is $,
        // which is therefore the argument of this call and not the data of the whole run. The
        // array is on the stack, so the depth limit also bounds the stack used here.
        Value vars[kMaxSlots];
        vars[0] = dot;
        Frame f{&t, vars};
        const Frame* outer = frame_;
        frame_ = &f;
        const bool ok = list(t.begin, t.end, dot);
        // Put back on failure too, so that frame_ never points at the dead local f.
        frame_ = outer;
        --depth_;
        return ok;
    }

    std::string err;

private:
    const SetData& d_;
    std::string& out_;
    const Frame* frame_ = nullptr;
    const Node* node_ = nullptr;  // the node being executed, for messages
    int depth_ = 0;

    bool fail(const std::string& what) {
        // The first error wins; a later one can't overwrite it.
        if (!err.empty()) return false;
        const Node* n = node_;
        // Needs a current frame, so fail() may only be used below a call() that has set one. The
        // template that holds the file's top level has an empty name and is reported under the
        // name of the set.
        const Template& t = *frame_->t;
        const std::string who = t.name.empty() ? d_.name : std::string(t.name);
        err = n ? d_.files[n->file] + ":" + std::to_string(n->line) + ": executing \"" + who + "\": " + what
                : "executing \"" + who + "\": " + what;
        return false;
    }

    // Executes the nodes in [b, e); an empty range succeeds and writes nothing. A block node at i
    // owns i + 1 up to n.mid as its main branch and n.mid up to n.end as its else branch, so after
    // a block the walk goes on at n.end and not at i + 1.
    bool list(std::uint32_t b, std::uint32_t e, const Value& dot) {
        std::uint32_t i = b;
        while (i < e) {
            const Node& n = d_.nodes[i];
            // Set before the expression of the node is evaluated, so that an error in it carries
            // the right file and line. A nested list() moves it on, and the next turn of the loop
            // sets it again.
            node_ = &n;
            switch (n.op) {
                case Op::Text:
                    out_.append(n.text);
                    ++i;
                    break;
                case Op::Print: {
                    Value v;
                    if (!eval(n.expr, dot, v)) return false;
                    print(v, n.esc);
                    ++i;
                    break;
                }
                case Op::If: {
                    Value v;
                    if (!eval(n.expr, dot, v)) return false;
                    if (!(v.truthy() ? list(i + 1, n.mid, dot) : list(n.mid, n.end, dot))) return false;
                    i = n.end;
                    break;
                }
                case Op::With: {
                    Value v;
                    if (!eval(n.expr, dot, v)) return false;
                    // Only the main branch sees the new value as dot; the else branch keeps the
                    // outer one.
                    if (!(v.truthy() ? list(i + 1, n.mid, v) : list(n.mid, n.end, dot))) return false;
                    i = n.end;
                    break;
                }
                case Op::Range:
                    if (!range(i, n, dot)) return false;
                    i = n.end;
                    break;
                case Op::Call: {
                    // An unknown target is an error only when the call is reached, so the text
                    // before it has already been written.
                    if (n.target < 0) return fail("no such template \"" + std::string(n.text) + "\"");
                    Value arg;
                    // Without an argument the callee runs with a default Value as dot, which
                    // prints as nothing.
                    if (n.expr != kNoExpr && !eval(n.expr, dot, arg)) return false;
                    if (!call(d_.templates[static_cast<std::size_t>(n.target)], arg)) return false;
                    ++i;
                    break;
                }
                case Op::Skip: i = n.end; break;
            }
        }
        return true;
    }

    bool range(std::uint32_t i, const Node& n, const Value& dot) {
        Value v;
        if (!eval(n.expr, dot, v)) return false;
        // Nil counts as an empty list and takes the else branch. This must come before the kind
        // check below, which would refuse nil.
        if (v.kind() == Kind::Nil || (v.kind() == Kind::List && v.size() == 0)) return list(n.mid, n.end, dot);
        if (v.kind() != Kind::List) return fail("range can't iterate over " + std::string(kindName(v)));
        const std::size_t count = v.size();
        for (std::size_t k = 0; k < count; ++k) {
            const Value e = v.at(k);
            // The slots belong to the frame and not to the loop, so they are rewritten before the
            // body runs for the next element. The element is also the body's dot, which is why
            // {{range $s := .Slowa}}{{$s}}{{.}}{{end}} prints "aabbcc".
            if (n.keySlot != kNoSlot) frame_->vars[n.keySlot] = Value::ofInt(static_cast<std::int64_t>(k));
            if (n.valSlot != kNoSlot) frame_->vars[n.valSlot] = e;
            if (!list(i + 1, n.mid, e)) return false;
        }
        return true;
    }

    void print(const Value& v, Esc esc) {
        switch (v.kind()) {
            case Kind::Nil: return;
            case Kind::Int: format(out_, v); return;  // digits and "-" need no escaping
            case Kind::Bool: out_.append(v.asBool() ? "true" : "false"); return;
            case Kind::Text: appendEscaped(out_, v.asText(), esc); return;
            case Kind::List:
            case Kind::Record: {
                std::string s;
                // Formatted into a temporary first, because the texts inside a list or record need
                // escaping as well, and format() writes them raw.
                format(s, v);
                appendEscaped(out_, s, esc);
                return;
            }
        }
    }

    // Leaves the value of expression x in r. When it returns false, r holds nothing to rely on.
    bool eval(std::uint32_t x, const Value& dot, Value& r) {
        const Expr& e = d_.exprs[x];
        switch (e.kind) {
            case ExprKind::Dot: r = dot; return true;
            case ExprKind::Var: r = frame_->vars[e.slot]; return true;
            case ExprKind::Str: r = Value::ofText(e.str); return true;
            case ExprKind::Int: r = Value::ofInt(e.num); return true;
            case ExprKind::Bool: r = Value::ofBool(e.num != 0); return true;
            case ExprKind::Chain: {
                Value base;
                if (!eval(e.base, dot, base)) return false;
                return chain(e, base, r);
            }
            case ExprKind::Call: return apply(e, dot, r);
        }
        return false;
    }

    // Walks base.A.B... on the raw records and builds one value at the end.
    bool chain(const Expr& e, const Value& base, Value& r) {
        if (base.kind() != Kind::Record) return noField(d_.names[e.first], kindName(base));
        const TypeInfo* type = base.type();
        const char* p = static_cast<const char*>(base.ptr());
        for (std::uint32_t k = 0; k < e.count; ++k) {
            const std::string_view name = d_.names[e.first + k];
            if (type->kind != Kind::Record) return noField(name, kindName(Value::of(type, p)));
            const FieldInfo* f = findField(*type, name);
            if (!f) return noField(name, "record");
            // p and type move together: adding the offset of a field gives the address where a
            // value of the field's type begins. No Value is built for the steps in between.
            p += f->offset;
            type = f->type;
        }
        r = Value::of(type, p);
        return true;
    }

    // The visible field of that name; hidden fields are not found.
    static const FieldInfo* findField(const TypeInfo& t, std::string_view name) {
        // An empty name matches no field. Comparing length and first character first spares most
        // full comparisons.
        const char first = name.empty() ? '\0' : name[0];
        for (std::size_t k = 0; k < t.nfields; ++k) {
            const FieldInfo& f = t.fields[k];
            if (f.name.size() == name.size() && !name.empty() && f.name[0] == first &&
                std::char_traits<char>::compare(f.name.data(), name.data(), name.size()) == 0)
                return f.hidden ? nullptr : &f;
        }
        return nullptr;
    }

    bool noField(std::string_view name, std::string_view type) {
        return fail("can't evaluate field " + std::string(name) + " in type " + std::string(type));
    }

    // -1, 0 or 1; false when the two cannot be compared.
    bool compare(const Value& a, const Value& b, bool orderOnly, int& out) {
        // Kinds must match exactly, as nothing is converted: eq .Ile "2" is an error and not
        // false.
        if (a.kind() != b.kind())
            return fail("incompatible types for comparison: " + std::string(kindName(a)) + " and " +
                        std::string(kindName(b)));
        switch (a.kind()) {
            case Kind::Int: out = a.asInt() < b.asInt() ? -1 : a.asInt() > b.asInt() ? 1 : 0; return true;
            case Kind::Text: {
                // The size of the result is unspecified, only its sign counts, so it is reduced to
                // -1, 0 or 1. The order is by bytes, not by any language's alphabet.
                const int c = a.asText().compare(b.asText());
                out = c < 0 ? -1 : c > 0 ? 1 : 0;
                return true;
            }
            case Kind::Bool:
            case Kind::Nil:
                // These kinds have equality but no order. The 1 set below only means "different",
                // so it must not reach lt, le, gt or ge.
                if (orderOnly) break;
                out = a.asBool() == b.asBool() ? 0 : 1;
                return true;
            default: break;
        }
        return fail(std::string(orderOnly ? "invalid type for comparison: " : "non-comparable type: ") +
                    std::string(kindName(a)));
    }

    bool apply(const Expr& e, const Value& dot, Value& r) {
        const std::uint32_t* args = d_.args.data() + e.first;
        switch (e.fn) {
            case Fn::Eq:
            case Fn::Ne: {
                Value a;
                if (!eval(args[0], dot, a)) return false;
                bool equal = false;
                // Compares the first argument with the others in turn and stops at the first
                // match, leaving the rest unevaluated. With .Ile at 2, eq .Ile 1 5 2 fails on 1
                // and 5 and matches on 2. ne is the negation, true when none match.
                for (std::uint32_t k = 1; k < e.count && !equal; ++k) {
                    Value b;
                    if (!eval(args[k], dot, b)) return false;
                    int c = 0;
                    if (!compare(a, b, false, c)) return false;
                    equal = c == 0;
                }
                r = Value::ofBool(e.fn == Fn::Eq ? equal : !equal);
                return true;
            }
            case Fn::Lt:
            case Fn::Le:
            case Fn::Gt:
            case Fn::Ge: {
                Value a, b;
                if (!eval(args[0], dot, a) || !eval(args[1], dot, b)) return false;
                int c = 0;
                if (!compare(a, b, true, c)) return false;
                const bool res = e.fn == Fn::Lt ? c < 0 : e.fn == Fn::Le ? c <= 0 : e.fn == Fn::Gt ? c > 0 : c >= 0;
                r = Value::ofBool(res);
                return true;
            }
            case Fn::Not: {
                Value a;
                if (!eval(args[0], dot, a)) return false;
                r = Value::ofBool(!a.truthy());
                return true;
            }
            case Fn::And:
            case Fn::Or:
                for (std::uint32_t k = 0; k < e.count; ++k) {
                    if (!eval(args[k], dot, r)) return false;
                    // The deciding argument is itself the result, not a bool, and later ones are
                    // not evaluated: and 1 0 .Nieistnieje gives 0 without touching the missing
                    // field. If none decides, r keeps the last argument, so and 1 2 gives 2.
                    if (r.truthy() == (e.fn == Fn::Or)) return true;
                }
                return true;
            case Fn::Len: {
                Value a;
                if (!eval(args[0], dot, a)) return false;
                if (a.kind() == Kind::Text) {
                    // Counts bytes, not characters: a two-byte UTF-8 letter such as "ą" adds 2.
                    r = Value::ofInt(static_cast<std::int64_t>(a.asText().size()));
                    return true;
                }
                if (a.kind() == Kind::List) {
                    r = Value::ofInt(static_cast<std::int64_t>(a.size()));
                    return true;
                }
                return fail("len of type " + std::string(kindName(a)));
            }
            case Fn::Index: {
                Value v;
                if (!eval(args[0], dot, v)) return false;
                for (std::uint32_t k = 1; k < e.count; ++k) {
                    Value ix;
                    if (!eval(args[k], dot, ix)) return false;
                    if (ix.kind() != Kind::Int) return fail("cannot index with type " + std::string(kindName(ix)));
                    if (v.kind() != Kind::List) return fail("can't index item of type " + std::string(kindName(v)));
                    // The sign is tested first, since -1 cast to unsigned would be a huge number
                    // and only the text of the message shows the signed value.
                    if (ix.asInt() < 0 || static_cast<std::uint64_t>(ix.asInt()) >= v.size())
                        return fail("index out of range: " + std::to_string(ix.asInt()));
                    // The element becomes the value that the next index applies to, so index x 1 2
                    // takes item 2 of item 1 of x.
                    v = v.at(static_cast<std::size_t>(ix.asInt()));
                }
                r = v;
                return true;
            }
            case Fn::None: break;
        }
        return fail("unknown function");
    }
};

}  // namespace

std::string run(const SetData& d, const Template& t, const Value& data, std::string& out) {
    Exec x(d, out);
    x.call(t, data);
    // err is a member and not a local variable, so without std::move it would be copied. The
    // result of call() can be dropped because the message tells success from failure by being
    // empty or not.
    return std::move(x.err);
}

}  // namespace tmpl::detail
