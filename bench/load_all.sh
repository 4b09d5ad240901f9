#!/usr/bin/env bash
# The server under load, against a private database and server on 127.0.0.1:
#   1. 64 connections on an authenticated GET /wypisz/ and then /wyniki/
#      (user with 10 plan rows and 100 workouts): requests/s, p50/p99; every
#      answer must be a 200 with a whole page, no socket error.
#   2. 2000 connections (above the cap of 1024) on /start/, then on /wypisz/:
#      no crash, RSS sampled each second, threads within the cap; a request
#      to /start/ right after must answer within 100 ms.  /wypisz/ shows the
#      time to work off the requests still queued for the database.
#   3. 500 slow clients, one header byte every 3 s, while 16 connections of
#      normal traffic run: normal p99 under 1 s, each slow connection closed
#      at the head deadline (10 s).
# Prints the figures and "load: FAIL ..." lines for every broken goal; exits 1
# when one broke.
#   bench/load_all.sh [BUILD_DIR]          (default build)
# Durations: STEADY_SECS (60), MANY_SECS (30), SLOW_COUNT (500), SLOW_SECS (25);
# MANY_PATHS ("/start/ /wypisz/").
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export BENCH_BUILD=${1:-${BENCH_BUILD:-$here/build}}
export BENCH_DIR=${BENCH_DIR:-$here/var/bench-load}
. "$here/bench/lib.sh"
BENCH_DB_PORT=$(bench_free_port 24400)
BENCH_PORT=$(bench_free_port 18400)
BENCH_URL=http://127.0.0.1:$BENCH_PORT
steady=${STEADY_SECS:-60}
many=${MANY_SECS:-30}
slow=${SLOW_COUNT:-500}
slowSecs=${SLOW_SECS:-25}
command -v wrk >/dev/null || { echo "bench: wrk is missing (apt-get install wrk)" >&2; exit 1; }
# 2000 client sockets in wrk, as many in the server, plus its database connections.
ulimit -n 20000
trap bench_stop EXIT
bench_start
bench_user "load$(date +%s)"
failed=0
fail() { echo "load: FAIL $*"; failed=1; }
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) (shared with other work)"

# wrk with bench/check.lua; prints the lines that matter and checks them.
wrk_run() {
    local what=$1; shift
    local out
    out=$(wrk "$@" --latency -s "$here/bench/check.lua" 2>&1) || true
    echo "== $what"
    grep -E 'Requests/sec|requests in|50%|99%|Socket errors|Non-2xx|non-200' <<<"$out" | sed 's/^ */   /'
    WRK_OUT=$out
}
no_errors() {
    grep -q 'Socket errors' <<<"$WRK_OUT" && fail "$1: socket errors"
    grep -q 'Non-2xx' <<<"$WRK_OUT" && fail "$1: non-2xx answers"
    grep -q 'non-200 answers: 0, incomplete pages: 0' <<<"$WRK_OUT" || fail "$1: non-200 or incomplete answers"
    return 0
}

# 1. Steady load.
for path in /wypisz/ /wyniki/; do
    wrk_run "$path, 64 connections, ${steady} s" -t4 -c64 -d"${steady}s" "$BENCH_URL$path"
    no_errors "$path"
done
echo "abandoned requests so far (stderr lines): $(wc -l <"$BENCH_DIR/server.err")"

# 2. Far more connections than the server takes at once.
many_run() {
    local path=$1
    read -r rss0 threads0 fds0 <<<"$(bench_proc)"
    echo "== 2000 connections on $path, ${many} s (cap 1024); before: RSS ${rss0} KiB, $threads0 threads, $fds0 fds"
    wrk -t8 -c2000 -d"${many}s" --timeout 10s --latency -s "$here/bench/check.lua" "$BENCH_URL$path" \
        >"$BENCH_DIR/wrk2000.out" 2>&1 &
    local wrkPid=$! peakRss=0 peakThreads=0 peakFds=0 rss threads fds t
    while kill -0 "$wrkPid" 2>/dev/null; do
        if ! kill -0 "$SERVER_PID" 2>/dev/null; then fail "the server died under 2000 connections"; break; fi
        read -r rss threads fds <<<"$(bench_proc)"
        ((rss > peakRss)) && peakRss=$rss
        ((threads > peakThreads)) && peakThreads=$threads
        ((fds > peakFds)) && peakFds=$fds
        sleep 1
    done
    wait "$wrkPid" || true
    t=$(curl -s -o /dev/null -w '%{http_code} %{time_total}' -H "Cookie: $COOKIE" "$BENCH_URL$path")
    grep -E 'Requests/sec|requests in|50%|99%|Socket errors|Non-2xx|non-200' "$BENCH_DIR/wrk2000.out" | sed 's/^ */   /'
    echo "   peak during the run: RSS ${peakRss} KiB, $peakThreads threads, $peakFds fds"
    echo "   request right after: GET $path -> ${t% *}, ${t#* } s"
    [ "${t% *}" = 200 ] || fail "GET $path after 2000 connections answered ${t% *}"
    if [ "$path" = /start/ ]; then
        awk -v s="${t#* }" 'BEGIN { exit !(s < 0.1) }' || fail "GET $path after 2000 connections took ${t#* } s"
    fi
    local start=$SECONDS
    while (($(bench_proc | cut -d' ' -f2) > 1 && SECONDS - start < 30)); do sleep 0.1; done
    t=$(curl -s -o /dev/null -w '%{http_code} %{time_total}' -H "Cookie: $COOKIE" "$BENCH_URL$path")
    read -r rss1 threads1 fds1 <<<"$(bench_proc)"
    echo "   once the threads are gone (within $((SECONDS - start)) s): GET $path -> ${t% *}, ${t#* } s;" \
         "RSS ${rss1} KiB, $threads1 threads, $fds1 fds"
    ((peakThreads <= 1024 + 8)) || fail "more threads than the connection cap: $peakThreads"
}
for path in ${MANY_PATHS:-/start/ /wypisz/}; do many_run "$path"; done

# 3. Slow clients beside normal traffic.
echo "== $slow slow clients (one head byte every 3 s) and 16 normal connections on /wypisz/ for ${slowSecs} s"
python3 "$here/bench/slow_clients.py" "$BENCH_PORT" "$slow" 3 40 >"$BENCH_DIR/slow.out" &
slowPid=$!
sleep 2
wrk_run "normal traffic beside the slow clients" -t2 -c16 -d"${slowSecs}s" "$BENCH_URL/wypisz/"
no_errors "normal traffic beside slow clients"
wait "$slowPid" || true
cat "$BENCH_DIR/slow.out" | sed 's/^/   /'
p99=$(awk '$1 == "99%" { v = $2; m = 1; if (v ~ /us$/) m = 1e-6; else if (v ~ /ms$/) m = 1e-3; else if (v ~ /m$/) m = 60; print v * m }' <<<"$WRK_OUT")
awk -v s="${p99:-9}" 'BEGIN { exit !(s < 1.0) }' || fail "normal p99 ${p99} s beside slow clients"
closedLine=$(grep 'closed by the server' "$BENCH_DIR/slow.out" || true)
if [[ "$closedLine" =~ closed\ by\ the\ server\ ([0-9]+).*median/max\ ([0-9.]+)/([0-9.]+)/([0-9.]+) ]]; then
    [ "${BASH_REMATCH[1]}" -ge "$slow" ] || fail "only ${BASH_REMATCH[1]} of $slow slow connections were closed"
    awk -v a="${BASH_REMATCH[2]}" -v b="${BASH_REMATCH[4]}" 'BEGIN { exit !(a >= 9 && b <= 12) }' ||
        fail "slow connections closed outside 9-12 s"
else
    fail "slow clients: no summary"
fi

kill -0 "$SERVER_PID" 2>/dev/null || fail "the server is gone"
read -r rss2 threads2 fds2 <<<"$(bench_proc)"
echo "end: RSS ${rss2} KiB, $threads2 threads, $fds2 fds; stderr lines: $(wc -l <"$BENCH_DIR/server.err")"
sort "$BENCH_DIR/server.err" | uniq -c | sort -rn | head -5 | sed 's/^/   stderr: /'
[ "$failed" = 0 ] && echo "load: all goals met"
exit "$failed"
