// The decimal weights' reading and writing, per value: what one log row or
// one exported record costs beside the statement it goes with.
#include <benchmark/benchmark.h>

#include <string>

#include "pages/dziesietna.h"

namespace {

const char* const kTeksty[] = {"62,5", "62.25", "100", "0,05", "1999.99", "142.88", "80,4", "2,5"};

void Czytanie(benchmark::State& s) {
    std::size_t i = 0;
    for (auto _ : s) benchmark::DoNotOptimize(sztanga::czytajCiezar(kTeksty[i++ % 8]));
}
BENCHMARK(Czytanie);

void Funty(benchmark::State& s) {
    for (auto _ : s) benchmark::DoNotOptimize(sztanga::zFuntow("315.5"));
}
BENCHMARK(Funty);

void Pisanie(benchmark::State& s) {
    std::int64_t v = 6250;
    for (auto _ : s) {
        std::string t = sztanga::zPrzecinkiem({v});
        benchmark::DoNotOptimize(t);
        v = (v + 125) % 200000;
    }
}
BENCHMARK(Pisanie);

}  // namespace

BENCHMARK_MAIN();
