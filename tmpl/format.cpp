/*
 * Appends the plain text of a value to a string, calling itself for the items of lists and the
 * visible fields of records, and does no HTML escaping, which is left to the caller.
 */
#include "tmpl/format.h"

#include <charconv>

namespace tmpl {

void format(std::string& out, const Value& v) {
    switch (v.kind()) {
        case Kind::Nil: return;
        case Kind::Int: {
            // A 64-bit integer takes at most 20 characters with its sign, so to_chars can't run
            // out of room.
            char b[24];
            const auto r = std::to_chars(b, b + sizeof b, v.asInt());
            out.append(b, static_cast<std::size_t>(r.ptr - b));
            return;
        }
        case Kind::Bool: out.append(v.asBool() ? "true" : "false"); return;
        case Kind::Text: out.append(v.asText()); return;
        case Kind::List: {
            out += '[';
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (i) out += ' ';
                format(out, v.at(i));
            }
            out += ']';
            return;
        }
        case Kind::Record: {
            out += '{';
            // The index can't decide about the space: if field 0 is hidden, field 1 is the first
            // one printed.
            bool first = true;
            for (std::size_t i = 0; i < v.type()->nfields; ++i) {
                const FieldInfo& f = v.type()->fields[i];
                if (f.hidden) continue;
                if (!first) out += ' ';
                first = false;
                format(out, v.field(f));
            }
            out += '}';
            return;
        }
    }
}

std::string format(const Value& v) {
    std::string out;
    format(out, v);
    return out;
}

}  // namespace tmpl
