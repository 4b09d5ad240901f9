// The session table at scale: the cost of one login's work on it (end the
// browser's old session, create a new one) when it already holds N live
// sessions of N accounts, and of a lookup.  No database needed.
//
//   build/sesje_bench --benchmark_filter=Logowanie
#include <benchmark/benchmark.h>
#include <sodium.h>

#include <chrono>
#include <string>
#include <vector>

#include "server/sesje.h"

namespace {

using namespace sztanga;
using Clock = std::chrono::system_clock;

std::string token() {
    unsigned char raw[32];
    randombytes_buf(raw, sizeof raw);
    char hex[65];
    sodium_bin2hex(hex, sizeof hex, raw, sizeof raw);
    return hex;
}

// N live sessions made over the last hour, one per account.
struct Tabela {
    explicit Tabela(std::size_t n) : now(Clock::now()) {
        for (std::size_t i = 0; i < n; ++i) {
            std::string t = token();
            auto made = now - std::chrono::seconds(3600) + std::chrono::seconds(3600) * i / n;
            sesje.insert(t, std::to_string(i + 2), made + std::chrono::seconds(7200), made);
            tokens.push_back(std::move(t));
        }
    }
    Sesje sesje;
    Clock::time_point now;
    std::vector<std::string> tokens;
};

void BM_Logowanie(benchmark::State& state) {
    Tabela t(static_cast<std::size_t>(state.range(0)));
    std::vector<std::string> nowe(1024);
    for (auto& s : nowe) s = token();
    std::size_t i = 0;
    for (auto _ : state) {
        // A browser of account k logs in again: its session ends, a new one starts.
        std::size_t k = i % t.tokens.size();
        std::string& stary = t.tokens[k];
        std::string& nowy = nowe[i % nowe.size()];
        t.sesje.remove(stary);
        t.sesje.insert(nowy, std::to_string(k + 2), t.now + std::chrono::seconds(7200), t.now);
        std::swap(stary, nowy);
        ++i;
    }
    state.counters["sessions"] = static_cast<double>(t.sesje.size());
}

void BM_Sprawdzenie(benchmark::State& state) {
    Tabela t(static_cast<std::size_t>(state.range(0)));
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(t.sesje.lookup(t.tokens[i++ % t.tokens.size()], t.now));
}

BENCHMARK(BM_Logowanie)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Sprawdzenie)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    if (sodium_init() < 0) return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
