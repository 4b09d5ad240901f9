// The escaping pass: walks every template from the text context, moves the
// context across literal text and fixes the escaper of each action.
#include "tmpl/analyse.h"

#include <string>

#include "tmpl/context.h"
#include "tmpl/transition.h"
#include "tmpl/tmpl.h"

namespace tmpl::detail {
namespace {

// Walks the flat node array by index. A block at i holds its first branch in [i + 1, n.mid) and
// its else branch in [n.mid, n.end). The first error ends the pass by exception.
class Analyser {
public:
    explicit Analyser(SetData& d) : d_(d) {}

    // A template must end in exactly the context it started in, glued flag included. Op::Call
    // relies on this to leave the caller's context unchanged.
    void templ(const Template& t) {
        const Context end = list(t.begin, t.end, Context{});
        if (!(end == Context{})) {
            const std::string who = t.name.empty() ? "the file" : "template \"" + std::string(t.name) + "\"";
            fail(t.file, t.line, who + " ends in a non-text context (" + describe(end) + ")");
        }
    }

private:
    SetData& d_;

    [[noreturn]] void fail(std::uint8_t file, std::uint32_t line, const std::string& what) const {
        throw LoadError(d_.files[file] + ":" + std::to_string(line) + ": " + what);
    }
    [[noreturn]] void fail(const Node& n, const std::string& what) const { fail(n.file, n.line, what); }

    static std::string pair(const Context& a, const Context& b) { return describe(a) + " and " + describe(b); }

    // Returns the context after nodes [b, e) when entered in c, storing each action's escaper on
    // the way. An empty range returns c, so a branch with no nodes counts as leaving the context
    // alone.
    Context list(std::uint32_t b, std::uint32_t e, Context c) {
        std::string why;
        std::uint32_t i = b;
        while (i < e) {
            Node& n = d_.nodes[i];
            switch (n.op) {
                case Op::Text:
                    if (!advance(c, n.text, why)) fail(n, why);
                    ++i;
                    break;
                case Op::Print: {
                    Esc esc = Esc::Html;
                    // c stays as it is after an action, so two actions in a row get the same
                    // escaper.
                    if (!escaperFor(c, esc, why)) fail(n, why);
                    n.esc = esc;
                    ++i;
                    break;
                }
                case Op::If:
                case Op::With: {
                    const Context a = list(i + 1, n.mid, c);
                    const Context z = list(n.mid, n.end, c);
                    if (!join(a, z, c))
                        fail(n, std::string(n.op == Op::If ? "{{if}}" : "{{with}}") +
                                    " branches end in different contexts: " + pair(a, z));
                    i = n.end;
                    break;
                }
                case Op::Range: {
                    // Zero, one or more passes of the body: it must come back
                    // to a context it can start from again.
                    const Context once = list(i + 1, n.mid, c);
                    // The context at the top of the body, on the first pass or a later one. If c
                    // is in a URL path and the body ends in the query, loop has UrlPart::Unknown.
                    Context loop;
                    if (!join(c, once, loop))
                        fail(n, "{{range}} loop re-entry ends in a different context: " + pair(c, once));
                    if (!(loop == c)) {
                        // The second walk overwrites the body's escapers with those for loop, and
                        // refuses actions that loop does not allow. It has to end in loop again,
                        // so no third walk is needed.
                        const Context again = list(i + 1, n.mid, loop);
                        Context fixed;
                        if (!join(loop, again, fixed) || !(fixed == loop))
                            fail(n, "{{range}} loop re-entry ends in a different context: " + pair(loop, again));
                    }
                    // The else branch runs when there were no passes, so it starts from c and not
                    // from loop.
                    const Context other = list(n.mid, n.end, c);
                    if (!join(loop, other, c))
                        fail(n, "{{range}} body and its {{else}} end in different contexts: " + pair(loop, other));
                    i = n.end;
                    break;
                }
                case Op::Call:
                    if (!(c == Context{}))
                        fail(n, "{{template}} called outside HTML text (in " + describe(c) + ")");
                    ++i;
                    break;
                case Op::Skip: i = n.end; break;
            }
        }
        return c;
    }
};

}  // namespace

void finish(SetData& d) {
    // Goes over the whole array, so calls nested in blocks are linked too.
    for (Node& n : d.nodes)
        if (n.op == Op::Call) n.target = d.find(n.text);
    Analyser a(d);
    for (const Template& t : d.templates) a.templ(t);
}

}  // namespace tmpl::detail
