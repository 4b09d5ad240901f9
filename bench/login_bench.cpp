// Login under a burst: latency of POST /logowanie and the process's peak
// memory when many browsers log in at the same moment.
//
//   scripts/database.sh start /tmp/bench-db 33410 && . /tmp/bench-db/env
//   cd build/www && ../login_bench
//
// Needs the database (SZTANGA_DB_*) and the page templates of the working
// directory.  It registers the account "bench-login" if it is missing.
// BM_Logowanie runs the real handler (two statements, one Argon2id
// verification, a session); BM_WeryfikacjaBezLimitu verifies without the
// hashing slots, to show the memory the slots save.
#include <benchmark/benchmark.h>
#include <mysql.h>
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "accounts/haslo.h"
#include "accounts/logowanie.h"
#include "accounts/rejestracja.h"
#include "db/baza.h"
#include "server/app.h"
#include "server/sesje.h"

namespace {

using namespace sztanga;

class Cisza final : public base::Console {
public:
    void write(std::string_view) override {}
};

constexpr const char* kLogin = "bench-login";
constexpr const char* kHaslo = "bench hasło 123";

struct Srodowisko {
    Srodowisko()
        : szablony((sodium_init(), mysql_library_init(0, nullptr, nullptr), Templates::load())),
          connector(db::Settings::fromEnv()),
          app{szablony, sesje, connector, konsola},
          konta(connector.settings().maxConnections) {
        http::Response w;
        http::Request r = http::makeRequest("POST", "/rejestracja/", {{"Content-Type", "application/x-www-form-urlencoded"}},
                                            cialo());
        rejestracja(app, konta, w, r);
        hash = skrotHasla(kHaslo);
    }
    static std::string cialo() { return "Login=bench-login&Haslo=bench+has%C5%82o+123"; }

    Templates szablony;
    Sesje sesje;
    db::Connector connector;
    Cisza konsola;
    App app;
    StanKont konta;
    std::string hash;

    std::mutex m;
    std::vector<double> czasy;  // ms, one per login of the current run
};

Srodowisko& srodowisko() {
    static Srodowisko s;
    return s;
}

long kib(const char* pole) {
    std::ifstream f("/proc/self/status");
    std::string k;
    long v = 0;
    while (f >> k) {
        if (k == pole) {
            f >> v;
            return v;
        }
        f.ignore(1 << 12, '\n');
    }
    return 0;
}

// Resets the peak of the resident set to the current size.
void zerujSzczyt() { std::ofstream("/proc/self/clear_refs") << "5"; }

double percentyl(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

template <class F>
void seria(benchmark::State& state, F&& jedno) {
    Srodowisko& s = srodowisko();
    long przed = 0;
    if (state.thread_index() == 0) {
        s.czasy.clear();
        zerujSzczyt();
        przed = kib("VmRSS:");
    }
    std::vector<double> moje;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        jedno(s);
        moje.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    {
        std::lock_guard lock(s.m);
        s.czasy.insert(s.czasy.end(), moje.begin(), moje.end());
    }
    // The timing loop ends at a barrier, but the merge above does not: wait
    // until every thread has added its figures.
    const auto oczekiwane = static_cast<std::size_t>(state.iterations()) * static_cast<std::size_t>(state.threads());
    if (state.thread_index() == 0) {
        for (;;) {
            {
                std::lock_guard lock(s.m);
                if (s.czasy.size() >= oczekiwane) break;
            }
            std::this_thread::yield();
        }
        std::lock_guard lock(s.m);
        state.counters["p50_ms"] = percentyl(s.czasy, 0.50);
        state.counters["p95_ms"] = percentyl(s.czasy, 0.95);
        state.counters["max_ms"] = percentyl(s.czasy, 1.0);
        state.counters["peak_MiB"] = static_cast<double>(kib("VmHWM:")) / 1024.0;
        state.counters["peak_above_start_MiB"] = static_cast<double>(kib("VmHWM:") - przed) / 1024.0;
    }
}

void BM_Logowanie(benchmark::State& state) {
    seria(state, [](Srodowisko& s) {
        http::Response w;
        http::Request r = http::makeRequest("POST", "/logowanie", {{"Content-Type", "application/x-www-form-urlencoded"}},
                                            Srodowisko::cialo());
        logowanieHandler(s.app, s.konta, w, r);
        if (w.setCookies.empty()) throw std::runtime_error("login failed");
    });
    state.SetItemsProcessed(state.iterations());
}

void BM_WeryfikacjaBezLimitu(benchmark::State& state) {
    seria(state, [](Srodowisko& s) {
        if (!sprawdzHaslo(s.hash, kHaslo)) throw std::runtime_error("verification failed");
    });
    state.SetItemsProcessed(state.iterations());
}

// 32 browsers logging in at once, each twice in a row; then one alone.
BENCHMARK(BM_Logowanie)->Threads(32)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Logowanie)->Threads(1)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WeryfikacjaBezLimitu)->Threads(32)->Iterations(2)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    try {
        srodowisko();
    } catch (const std::exception& e) {
        std::cerr << "login_bench: " << e.what() << " (needs SZTANGA_DB_* and the templates of build/www)\n";
        return 1;
    }
    std::cerr << "hashing slots: " << std::thread::hardware_concurrency() << "\n";
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
