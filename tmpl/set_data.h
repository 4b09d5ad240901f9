#pragma once
// The parsed form of a template set: flat arrays of nodes and expressions
// whose texts are views into the file buffers the set owns.  Built once by
// the parser, then never changed.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "tmpl/escape.h"

namespace tmpl {
namespace detail {

// Built-in functions.
enum class Fn : std::uint8_t { None, Eq, Ne, Lt, Le, Gt, Ge, Not, And, Or, Len, Index };

enum class ExprKind : std::uint8_t {
    Dot,    // .
    Var,    // $ or $name: slot
    Chain,  // base.Field1.Field2: base expr, names[first, first+count)
    Str,    // literal text
    Int,    // literal integer
    Bool,   // true / false
    Call,   // fn with args[first, first+count)
};

struct Expr {
    ExprKind kind = ExprKind::Dot;
    Fn fn = Fn::None;
    std::uint16_t slot = 0;
    std::uint32_t base = 0;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::int64_t num = 0;
    std::string_view str;
};

// Nodes of a template body, stored in pre-order.  A block node is followed by
// its body nodes; `mid` is where its {{else}} part starts and `end` the index
// of the node after the whole block.
enum class Op : std::uint8_t {
    Text,   // text: literal output
    Print,  // expr printed through esc
    If,     // if expr: [i+1, mid) else [mid, end)
    With,   // with expr: same layout, dot rebound
    Range,  // range expr: body [i+1, mid), else [mid, end)
    Call,   // {{template text expr}}: target template index or -1
    Skip,   // a {{define}} inside the file's top level: jump to end
};

inline constexpr std::uint16_t kNoSlot = 0xffff;
inline constexpr std::uint32_t kNoExpr = 0xffffffffu;

struct Node {
    Op op = Op::Text;
    Esc esc = Esc::Html;
    std::uint8_t file = 0;  // 0 = the page file, 1 = the shared file
    std::uint16_t keySlot = kNoSlot;  // range $i
    std::uint16_t valSlot = kNoSlot;  // range $e
    std::uint32_t line = 0;
    std::uint32_t expr = kNoExpr;
    std::uint32_t mid = 0;
    std::uint32_t end = 0;
    std::int32_t target = -1;
    std::string_view text;
};

struct Template {
    std::string_view name;  // "" = the whole page file
    std::uint32_t begin = 0;
    std::uint32_t end = 0;
    std::uint32_t line = 1;
    std::uint8_t file = 0;
    std::uint16_t slots = 1;  // variables used, $ included
};

// Variables per template frame ($ and range variables in scope at once).
inline constexpr std::uint16_t kMaxSlots = 16;
// Nested blocks and parentheses inside one template.
inline constexpr int kMaxNesting = 64;
// {{template}} calls active at once during one execution.
inline constexpr int kMaxCallDepth = 64;

}  // namespace detail

struct SetData {
    std::string name;
    std::string files[2];  // names used in messages: page, shared
    std::string text;      // the page file
    std::string shared;    // the shared file
    std::deque<std::string> literals;  // string literals that had escapes
    std::vector<detail::Node> nodes;
    std::vector<detail::Expr> exprs;
    std::vector<std::uint32_t> args;
    std::vector<std::string_view> names;
    std::vector<detail::Template> templates;

    int find(std::string_view templateName) const {
        for (std::size_t i = 0; i < templates.size(); ++i)
            if (templates[i].name == templateName) return static_cast<int>(i);
        return -1;
    }
};

}  // namespace tmpl
