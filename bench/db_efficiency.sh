#!/usr/bin/env bash
# Database work of GET /wypisz/ and /wyniki/ (a user with 10 plan rows and
# 100 workouts) against the conventional baseline bench/baseline_wypisz.cpp
# (a fresh connection per request, prepare-execute-close for every
# statement, the same statements), on a private database and server:
#   1. the server's own counters (SHOW GLOBAL STATUS: Connections,
#      Com_stmt_prepare, Com_stmt_execute, Com_stmt_close, Questions) over
#      COUNT requests (default 1000) of each, per request;
#   2. requests/s of both at 1, 16 and 64 connections (SECONDS each).
# Goals: one connection per request, each statement text prepared at most
# once per request, at least twice the baseline's rate at 16 and 64.
#   bench/db_efficiency.sh [BUILD_DIR] [SECONDS] [COUNT]     (build, 10, 1000)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export BENCH_BUILD=${1:-${BENCH_BUILD:-$here/build}}
secs=${2:-10}
count=${3:-1000}
export BENCH_DIR=${BENCH_DIR:-$here/var/bench-dbeff}
. "$here/bench/lib.sh"
BENCH_DB_PORT=$(bench_free_port 24800)
BENCH_PORT=$(bench_free_port 18800)
BENCH_URL=http://127.0.0.1:$BENCH_PORT
command -v wrk >/dev/null || { echo "bench: wrk is missing (apt-get install wrk)" >&2; exit 1; }
baseline=$BENCH_BUILD/baseline_wypisz
if [ ! -x "$baseline" ] || [ "$here/bench/baseline_wypisz.cpp" -nt "$baseline" ]; then
    # shellcheck disable=SC2046
    g++ -O2 -std=c++20 "$here/bench/baseline_wypisz.cpp" $(mariadb_config --cflags --libs) -pthread -o "$baseline"
fi
trap bench_stop EXIT
bench_start
login=eff$(date +%s)
bench_user "$login"
uid=$(bench_sql -N -e "SELECT id_uzytkownik FROM uzytkownicy WHERE login='$login'")
failed=0
fail() { echo "db: FAIL $*"; failed=1; }
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) (shared with other work)"
echo "user: $(bench_sql -N -e "SELECT COUNT(*) FROM trening_cel WHERE id_uzytkownik=$uid") plan rows," \
     "$(bench_sql -N -e "SELECT COUNT(*) FROM trening_rzeczywisty WHERE id_uzytkownik=$uid") workouts"

names="Connections Com_stmt_prepare Com_stmt_execute Com_stmt_close Questions"
counters() {
    bench_sql -N -e "SHOW GLOBAL STATUS WHERE Variable_name IN ('${names// /\',\'}')" |
        awk '{ v[$1] = $2 } END { printf "%s %s %s %s %s\n", v["Connections"], v["Com_stmt_prepare"],
             v["Com_stmt_execute"], v["Com_stmt_close"], v["Questions"] }'
}
# What reading the counters itself adds.
read -r -a c0 <<<"$(counters)"
read -r -a c1 <<<"$(counters)"
over=()
for i in 0 1 2 3 4; do over[i]=$((c1[i] - c0[i])); done

# COMMAND... runs COUNT requests; prints the counters per request.
per_request() {
    local before after i out=""
    read -r -a before <<<"$(counters)"
    "$@" >/dev/null
    read -r -a after <<<"$(counters)"
    for i in 0 1 2 3 4; do
        out+=$(awk -v d="$((after[i] - before[i] - over[i]))" -v n="$count" 'BEGIN { printf " %8.2f", d / n }')
    done
    echo "$out"
}
curl_requests() {
    local path=$1
    for _ in $(seq 1 "$count"); do printf 'url = "%s"\noutput = "/dev/null"\n' "$BENCH_URL$path"; done >"$BENCH_DIR/urls"
    curl -s -H "Cookie: $COOKIE" --config "$BENCH_DIR/urls"
}

echo "== per request, over $count requests each"
printf '%-22s %8s %8s %8s %8s %8s\n' "" Connect Prepare Execute Close Question
for route in wypisz wyniki; do
    ours=$(per_request curl_requests "/$route/")
    base=$(per_request "$baseline" "$route" "$uid" 1 0 "$count")
    printf '%-22s%s\n' "sztanga /$route/" "$ours" "baseline $route" "$base"
    read -r conn prep exe _ <<<"$ours"
    awk -v c="$conn" 'BEGIN { exit !(c > 0.99 && c < 1.01) }' || fail "/$route/: $conn connections per request"
    # Distinct statement texts: 5 for /wypisz/, 2 for /wyniki/.
    distinct=$([ "$route" = wypisz ] && echo 5 || echo 2)
    awk -v p="$prep" -v d="$distinct" 'BEGIN { exit !(p <= d + 0.01) }' || fail "/$route/: $prep prepares per request"
done

echo "== requests/s and CPU per request (sztanga over HTTP with wrk; the baseline without HTTP)"
echo "   CPU: us per request of the client side (the server, or the baseline program) + mariadbd"
printf '%-9s %5s %10s %10s %7s   %-16s %-16s\n' route conns sztanga baseline ratio "CPU sztanga" "CPU baseline"
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
tick=$(getconf CLK_TCK)
dbPid=$(bench_db_pid)
for route in wypisz wyniki; do
    for c in 1 16 64; do
        t=$((c < 4 ? c : 4))
        s0=$(cpu_ticks "$SERVER_PID"); d0=$(cpu_ticks "$dbPid")
        out=$(wrk -t"$t" -c"$c" -d"${secs}s" -s "$here/bench/check.lua" "$BENCH_URL/$route/")
        s1=$(cpu_ticks "$SERVER_PID"); d1=$(cpu_ticks "$dbPid")
        ours=$(awk '/^Requests\/sec/ { print int($2) }' <<<"$out")
        n=$(awk '/requests in/ { print $1 }' <<<"$out")
        cpuOurs=$(awk -v s="$((s1 - s0))" -v d="$((d1 - d0))" -v n="$n" -v t="$tick" \
            'BEGIN { printf "%.0f+%.0f", s / t / n * 1e6, d / t / n * 1e6 }')
        d0=$(cpu_ticks "$dbPid")
        bout=$("$baseline" "$route" "$uid" "$c" "$secs")
        d1=$(cpu_ticks "$dbPid")
        base=$(awk '/^baseline/ { print $(NF - 1) }' <<<"$bout")
        n=$(awk '/^baseline/ { for (i = 1; i <= NF; i++) if ($i == "requests") print $(i - 1) }' <<<"$bout")
        cpuBase=$(awk -v line="$bout" -v d="$((d1 - d0))" -v n="$n" -v t="$tick" 'BEGIN {
            match(line, /CPU [0-9]+ us/); c = substr(line, RSTART + 4, RLENGTH - 7); printf "%.0f+%.0f", c, d / t / n * 1e6 }')
        ratio=$(awk -v a="$ours" -v b="$base" 'BEGIN { printf "%.2f", a / b }')
        printf '%-9s %5s %10s %10s %7s   %-16s %-16s\n' "/$route/" "$c" "$ours" "$base" "$ratio" "$cpuOurs" "$cpuBase"
        if ((c >= 16)); then
            awk -v r="$ratio" 'BEGIN { exit !(r >= 2) }' || fail "/$route/ at $c connections: ${ratio}x the baseline (goal 2)"
        fi
    done
done
d0=$(cpu_ticks "$dbPid")
bout=$("$baseline" connect "$uid" 16 "$secs")
d1=$(cpu_ticks "$dbPid")
awk -v line="$bout" -v d="$((d1 - d0))" -v t="$tick" 'BEGIN {
    split(line, f, " "); for (i in f) if (f[i] == "requests") n = f[i - 1]
    match(line, /CPU [0-9]+ us/); c = substr(line, RSTART + 4, RLENGTH - 7)
    match(line, /[0-9]+ req\/s/); r = substr(line, RSTART, RLENGTH - 6)
    printf "connect and close alone, 16 threads: %s per s, CPU %s+%.0f us\n", r, c, d / t / n * 1e6 }'
echo "server stderr lines: $(wc -l <"$BENCH_DIR/server.err")"
[ "$failed" = 0 ] && echo "db: all goals met"
exit "$failed"
