// Renders a plan page of 50 rows (about 20 KB) with the template engine.
// bench/go_tmpl/ renders the same template and data with Go's html/template;
// bench/go_tmpl/run.sh runs both and prints the ratio.
//
//   tmpl_bench [--dump=FILE] [benchmark flags]   (--dump writes one rendering)
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "pages/records.h"
#include "tmpl/tmpl.h"

// Counts heap allocations, to show that a render allocates nothing once the
// output buffer has its capacity.
std::atomic<std::size_t> gAllocations{0};

void* operator new(std::size_t n) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::string templatePath() {
    return (std::filesystem::path(__FILE__).parent_path() / "go_tmpl" / "plan.html").string();
}

// The same rows as bench/go_tmpl/main.go.
sztanga::Plan_rodzaj planPage() {
    static const char* names[] = {"Przysiad ze sztangą", "Wyciskanie leżąc", "Martwy ciąg", "Wiosłowanie",
                                  "Podciąganie nachwytem", "Pompki na poręczach", "Wykroki <z hantlami>",
                                  "Plank & brzuch"};
    sztanga::Plan_rodzaj r;
    r.Rodzaj_treningu = "FBW";
    for (int i = 0; i < 50; ++i) {
        sztanga::Plan p;
        p.Nazwa = std::string(names[i % 8]) + " " + std::to_string(i);
        p.Serie = 3 + i % 3;
        p.Powtorzenia = 5 + i % 8;
        p.Ciezar = 20 + 5 * i;
        p.data_t = "2024-01-01";
        r.Plan.push_back(p);
    }
    return r;
}

const tmpl::Set& planSet() {
    static const tmpl::Set s = tmpl::Set::parseFile(templatePath());
    return s;
}

void BM_PlanPage(benchmark::State& state) {
    const tmpl::Set& s = planSet();
    const sztanga::Plan_rodzaj data = planPage();
    const tmpl::Value v = tmpl::value(data);
    std::string out;
    std::size_t bytes = 0;
    const std::size_t before = gAllocations.load();
    for (auto _ : state) {
        out.clear();  // keeps its capacity: no allocation after the first pass
        std::string err = s.execute(out, "Index", v);
        benchmark::DoNotOptimize(out.data());
        if (!err.empty()) state.SkipWithError(err.c_str());
        bytes = out.size();
    }
    state.counters["allocs_per_render"] =
        static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations());
    state.counters["page_bytes"] = static_cast<double>(bytes);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_PlanPage);

// Rendering into a fresh string each time, as a handler does.
void BM_PlanPageFreshBuffer(benchmark::State& state) {
    const tmpl::Set& s = planSet();
    const sztanga::Plan_rodzaj data = planPage();
    const tmpl::Value v = tmpl::value(data);
    for (auto _ : state) {
        std::string out;
        out.reserve(32 * 1024);
        benchmark::DoNotOptimize(s.execute(out, "Index", v));
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_PlanPageFreshBuffer);

void BM_ParsePlanPage(benchmark::State& state) {
    std::ifstream f(templatePath());
    std::stringstream ss;
    ss << f.rdbuf();
    const std::string text = ss.str();
    for (auto _ : state) benchmark::DoNotOptimize(tmpl::Set::parse("plan.html", text));
}
BENCHMARK(BM_ParsePlanPage);

}  // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--dump=", 7) != 0) continue;
        const sztanga::Plan_rodzaj data = planPage();
        std::string out;
        const std::string err = planSet().execute(out, "Index", tmpl::value(data));
        std::ofstream(argv[i] + 7, std::ios::binary) << out;
        if (!err.empty()) std::fprintf(stderr, "%s\n", err.c_str());
        return err.empty() ? 0 : 1;
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
