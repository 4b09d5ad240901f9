// Round trips of the database layer against the test server (SZTANGA_DB_*).
//
//   Request/direct:1    a handle that runs five statements once each, as a
//   Request/direct:0    handler does, with and without one-round-trip execution
//   Repeat/direct:1     one statement text run again and again on one handle
//   Connect             a handle with a single "SELECT 1"
//
// The counters are the server's Com_stmt_prepare, Com_stmt_execute and
// Questions per iteration (the server's global status, so run it alone).
#include <benchmark/benchmark.h>
#include <mysql.h>

#include <cstdlib>
#include <map>
#include <string>

#include "db/baza.h"

namespace {

bool haveServer() {
    const char* u = std::getenv("SZTANGA_DB_USER");
    return u && *u;
}

db::Settings settings(bool direct) {
    db::Settings s = db::Settings::fromEnv();
    s.directExecute = direct;
    return s;
}

std::map<std::string, double> serverCounters() {
    db::Connector c(db::Settings::fromEnv());
    db::Baza b(c);
    std::map<std::string, double> out;
    db::Result r = b.query(
        "SHOW GLOBAL STATUS WHERE Variable_name IN ('Com_stmt_prepare', 'Com_stmt_execute', 'Questions')");
    while (r.next()) out[r.text(0)] = static_cast<double>(r.int64(1));
    return out;
}

void report(benchmark::State& state, const std::map<std::string, double>& before) {
    auto after = serverCounters();
    double n = static_cast<double>(state.iterations());
    // The probe's own statements are a fixed few per run; per iteration they vanish.
    state.counters["prepare"] = (after["Com_stmt_prepare"] - before.at("Com_stmt_prepare")) / n;
    state.counters["execute"] = (after["Com_stmt_execute"] - before.at("Com_stmt_execute")) / n;
    state.counters["questions"] = (after["Questions"] - before.at("Questions")) / n;
}

void Request(benchmark::State& state) {
    if (!haveServer()) return state.SkipWithError("SZTANGA_DB_USER is not set");
    db::Connector c(settings(state.range(0) != 0));
    auto before = serverCounters();
    for (auto _ : state) {
        db::Baza b(c);
        for (const char* sql : {"SELECT ?", "SELECT ? + 1", "SELECT ? + 2", "SELECT ? + 3", "SELECT ? + 4"}) {
            db::Result r = b.query(sql, {db::integer(7)});
            r.next();
            benchmark::DoNotOptimize(r.int64(0));
        }
    }
    report(state, before);
}
BENCHMARK(Request)->ArgName("direct")->Arg(1)->Arg(0)->UseRealTime();

void Repeat(benchmark::State& state) {
    if (!haveServer()) return state.SkipWithError("SZTANGA_DB_USER is not set");
    db::Connector c(settings(state.range(0) != 0));
    db::Baza b(c);
    b.query("SELECT ?", {db::integer(0)});
    auto before = serverCounters();
    std::int64_t i = 0;
    for (auto _ : state) {
        db::Result r = b.query("SELECT ?", {db::integer(++i)});
        r.next();
        benchmark::DoNotOptimize(r.int64(0));
    }
    report(state, before);
}
BENCHMARK(Repeat)->ArgName("direct")->Arg(1)->Arg(0)->UseRealTime();

void Connect(benchmark::State& state) {
    if (!haveServer()) return state.SkipWithError("SZTANGA_DB_USER is not set");
    db::Connector c(settings(true));
    auto before = serverCounters();
    for (auto _ : state) {
        db::Baza b(c);
        b.query("SELECT 1");
    }
    report(state, before);
}
BENCHMARK(Connect)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    mysql_library_init(0, nullptr, nullptr);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    mysql_library_end();
    return 0;
}
