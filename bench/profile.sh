#!/usr/bin/env bash
# Where the time goes: perf samples (cpu-clock) of the server and of mariadbd
# while wrk runs CONNECTIONS connections on an authenticated GET of ROUTE, on
# a private database and server; prints the top symbols of each and the
# share of time per library.  Needs perf (apt-get install linux-perf).
#   bench/profile.sh [BUILD_DIR] [ROUTE] [SECONDS] [CONNECTIONS]   (build, /wypisz/, 15, 16)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export BENCH_BUILD=${1:-${BENCH_BUILD:-$here/build}}
route=${2:-/wypisz/}
secs=${3:-15}
conns=${4:-16}
top=${TOP:-25}
export BENCH_DIR=${BENCH_DIR:-$here/var/bench-profile}
. "$here/bench/lib.sh"
BENCH_DB_PORT=$(bench_free_port 24900)
BENCH_PORT=$(bench_free_port 18900)
BENCH_URL=http://127.0.0.1:$BENCH_PORT
command -v perf >/dev/null || apt-get install -y linux-perf >/dev/null
command -v wrk >/dev/null || { echo "bench: wrk is missing (apt-get install wrk)" >&2; exit 1; }
trap bench_stop EXIT
bench_start
bench_user "prof$(date +%s)"
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) (shared with other work)"

# CPU time (ticks) of a process, all its threads, the finished ones included.
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
dbPid=$(bench_db_pid)
s0=$(cpu_ticks "$SERVER_PID"); d0=$(cpu_ticks "$dbPid")
wrk -t4 -c"$conns" -d"$((secs + 2))s" -s "$here/bench/check.lua" "$BENCH_URL$route" >"$BENCH_DIR/wrk.out" &
wrkPid=$!
sleep 1
perf record -q -e cpu-clock -F 2000 -p "$SERVER_PID" -o "$BENCH_DIR/server.perf" -- sleep "$secs" 2>/dev/null &
p1=$!
perf record -q -e cpu-clock -F 2000 -p "$dbPid" -o "$BENCH_DIR/db.perf" -- sleep "$secs" 2>/dev/null &
p2=$!
wait "$p1" "$p2" "$wrkPid" || true
s1=$(cpu_ticks "$SERVER_PID"); d1=$(cpu_ticks "$dbPid")
grep -E 'Requests/sec|non-200' "$BENCH_DIR/wrk.out"
requests=$(awk '/requests in/ { print $1 }' "$BENCH_DIR/wrk.out")
tick=$(getconf CLK_TCK)
awk -v s="$((s1 - s0))" -v d="$((d1 - d0))" -v n="$requests" -v t="$tick" 'BEGIN {
    printf "CPU per request: server %.0f us, mariadbd %.0f us (%d requests)\n", s / t / n * 1e6, d / t / n * 1e6, n }'

report() {
    echo "== $1: share of samples per library"
    perf report -q -i "$2" --no-children --sort dso 2>/dev/null | awk 'NF { print "   " $0 }' | head -8 || true
    echo "== $1: top $top symbols"
    perf report -q -i "$2" --no-children --sort dso,symbol 2>/dev/null | awk 'NF { sub(/ +- +- *$/, ""); print "   " $0 }' | head -"$top" || true
}
report "server ($route, $conns connections)" "$BENCH_DIR/server.perf"
report "mariadbd" "$BENCH_DIR/db.perf"
