// Parses random templates and executes them on a fixed record.
//
// Input: the page text, optionally followed by "\n===\n" and shared
// definitions.  Inputs whose running time would grow without bound (several
// {{template}} calls that may recurse, or a recursive call around a range)
// are skipped: the engine caps the call depth but not the work per call.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "tmpl/tmpl.h"

namespace {

struct Item {
    std::int64_t N = 0;
    std::string S;
    std::string h;  // hidden
};

struct Record {
    std::string S;
    std::string U;
    std::int64_t N = 0;
    bool B = false;
    std::vector<Item> L;
    std::vector<std::string> T;
    std::vector<std::int64_t> E;
    std::vector<std::vector<std::int64_t>> M;
    Item R;
};

}  // namespace

template <>
struct tmpl::Describe<Item> {
    static constexpr auto fields =
        std::make_tuple(field("N", &Item::N), field("S", &Item::S), hidden("h", &Item::h));
};
template <>
struct tmpl::Describe<Record> {
    static constexpr auto fields =
        std::make_tuple(field("S", &Record::S), field("U", &Record::U), field("N", &Record::N),
                        field("B", &Record::B), field("L", &Record::L), field("T", &Record::T),
                        field("E", &Record::E), field("M", &Record::M), field("R", &Record::R));
};

namespace {

std::size_t count(std::string_view s, std::string_view w) {
    std::size_t n = 0;
    for (std::size_t p = s.find(w); p != std::string_view::npos; p = s.find(w, p + 1)) ++n;
    return n;
}

const Record& record() {
    static const Record r = [] {
        Record x;
        x.S = "<script>alert('x')</script> & \" + \0 ą";
        x.S.push_back('\0');
        x.U = "javascript:alert(1)?a=b&c=d#f";
        x.N = -9223372036854775807LL - 1;
        x.B = true;
        x.L = {{1, "jeden", "sekret"}, {-2, "dwa</textarea>", "sekret"}};
        x.T = {"", "a b", "%zz"};
        x.M = {{1, 2}, {}, {3}};
        x.R = {7, "R", "h"};
        return x;
    }();
    return r;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view in(reinterpret_cast<const char*>(data), size);
    const std::size_t calls = count(in, "template");
    const std::size_t ranges = count(in, "range");
    if (calls > 1 || (calls == 1 && ranges > 0) || ranges > 5) return 0;

    std::string page(in), shared;
    if (const std::size_t cut = in.find("\n===\n"); cut != std::string_view::npos) {
        page = std::string(in.substr(0, cut));
        shared = std::string(in.substr(cut + 5));
    }
    tmpl::Set set;
    try {
        set = tmpl::Set::parse("f.html", page, shared);
    } catch (const tmpl::LoadError& e) {
        if (std::string_view(e.what()).empty()) std::abort();
        return 0;
    }
    // Without any "<" in the template everything is text, and the record's
    // "<" must come out escaped.
    const bool noTags = in.find('<') == std::string_view::npos;
    const tmpl::Value v = tmpl::value(record());
    for (std::string_view name : {"", "a", "b", "Index"}) {
        if (!set.has(name)) continue;
        std::string out1, out2;
        const std::string e1 = set.execute(out1, name, v);
        const std::string e2 = set.execute(out2, name, v);
        // Execution has no state of its own: the same input, the same result.
        if (e1 != e2 || out1 != out2) std::abort();
        if (noTags && out1.find('<') != std::string::npos) std::abort();
    }
    std::string out;
    if (set.execute(out, "no such name", v).empty() || !out.empty()) std::abort();
    return 0;
}
