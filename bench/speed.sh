#!/usr/bin/env bash
# An earlier build against this one, alternated in one run (the machine's
# load drifts): each build with its own private MariaDB, started by its own
# source tree's scripts/database.sh (so with that tree's database settings),
# and its own server; then, ROUNDS times, before and after in turn:
#   - /wyniki/ at 16 and 64 connections with the server's stdout to a file,
#     and again with it to /dev/null (console cost);
#   - /wypisz/ at 64 connections: req/s, CPU of the server and of mariadbd
#     per request (as bench/db_efficiency.sh counts it);
#   - 64 connections of mixed traffic (/wypisz/ /wyniki/ /start/ a static
#     file): the server's peak resident set.
# The after build reaches its database through the Unix socket
# (SZTANGA_DB_SOCKET) unless AFTER_TCP is set; AFTER_DB_ARGS / BEFORE_DB_ARGS
# add mariadbd options (to try one setting at a time).
# Goals: /wyniki/ 1.8x before at 16 and 64 (stdout to a file), and within
# 25 % of its own /dev/null rate; mariadbd CPU per /wypisz/ at most 1.5 ms;
# /wypisz/ at 64 1.5x before; peak RSS at most 32 MiB.
#   bench/speed.sh BEFORE_BUILD [AFTER_BUILD] [SECONDS]     (-, build, 10)
# ROUNDS (default 2).  Build the earlier one from a worktree of its commit:
#   git worktree add --detach ../before COMMIT && cmake -S ../before -B ../before/build \
#     -DCMAKE_BUILD_TYPE=Release && cmake --build ../before/build --target sztanga
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
before=$(cd "${1:?the earlier build directory}" && pwd)
after=$(cd "${2:-$here/build}" && pwd)
secs=${3:-10}
rounds=${ROUNDS:-2}
export BENCH_DIR=${BENCH_DIR:-$here/var/bench-speed}
. "$here/bench/lib.sh"
command -v wrk >/dev/null || { echo "bench: wrk is missing (apt-get install wrk)" >&2; exit 1; }
mkdir -p "$BENCH_DIR"
src_of() { sed -n 's/^CMAKE_HOME_DIRECTORY:INTERNAL=//p' "$1/CMakeCache.txt"; }
declare -A build dbPort httpPort pid cookie dbArgs
build[before]=$before; build[after]=$after
dbArgs[before]=${BEFORE_DB_ARGS:-}; dbArgs[after]=${AFTER_DB_ARGS:-}
variants="before after"
failed=0
fail() { echo "speed: FAIL $*"; failed=1; }

stop_all() {
    for v in $variants; do
        [ -z "${pid[$v]:-}" ] || { kill "${pid[$v]}" 2>/dev/null || true; wait "${pid[$v]}" 2>/dev/null || true; }
        "$(src_of "${build[$v]}")/scripts/database.sh" stop "$BENCH_DIR/db-$v" 2>/dev/null || true
        rm -rf "$BENCH_DIR/db-$v" "$BENCH_DIR/out-$v"
    done
}
trap stop_all EXIT

# Points lib.sh's helpers at one variant's database and server.
use() {
    V=$1
    BENCH_DB_PORT=${dbPort[$V]}
    BENCH_PORT=${httpPort[$V]}
    BENCH_URL=http://127.0.0.1:$BENCH_PORT
    # shellcheck disable=SC1090
    . "$BENCH_DIR/db-$V/env"
    COOKIE=${cookie[$V]:-}
    export COOKIE
}

# The variant's server, its stdout to FILE (a file or /dev/null).
serve() {
    local v=$1 out=$2 sock=""
    [ -z "${pid[$v]:-}" ] || { kill "${pid[$v]}" 2>/dev/null || true; wait "${pid[$v]}" 2>/dev/null || true; }
    use "$v"
    [ "$v" = after ] && [ -z "${AFTER_TCP:-}" ] && sock=$SZTANGA_TESTDB_SOCKET
    (cd "${build[$v]}/www" && exec env SZTANGA_HTTP_PORT="$BENCH_PORT" SZTANGA_HTTP_MAX_PER_ADDRESS=1000000 \
        ${sock:+SZTANGA_DB_SOCKET=$sock} "${build[$v]}/sztanga" >"$out" 2>>"$BENCH_DIR/err-$v") &
    pid[$v]=$!
    SERVER_PID=${pid[$v]}
    for _ in $(seq 1 100); do curl -s -o /dev/null "$BENCH_URL/start/" && break; sleep 0.05; done
    if [ -z "${cookie[$v]:-}" ]; then bench_user "speed$v"; else bench_login "speed$v"; fi
    cookie[$v]=$COOKIE
}

for v in $variants; do
    dbPort[$v]=$(bench_free_port $((24300 + ${#v} * 10)))
    httpPort[$v]=$(bench_free_port $((18300 + ${#v} * 10)))
    SZTANGA_TESTDB_ARGS=${dbArgs[$v]} "$(src_of "${build[$v]}")/scripts/database.sh" start "$BENCH_DIR/db-$v" \
        "${dbPort[$v]}" 2>/dev/null
    : >"$BENCH_DIR/err-$v"
done

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
tick=$(getconf CLK_TCK)
# wrk on PATH with C connections; prints "req/s server_us_per_request db_us_per_request peak_rss_kib".
measure() {
    local path=$1 c=$2 out s0 d0 s1 d1 n rate peak=0 rss dbPid wrkPid
    dbPid=$(cat "$BENCH_DIR/db-$V/pid")
    s0=$(cpu_ticks "$SERVER_PID"); d0=$(cpu_ticks "$dbPid")
    wrk -t4 -c"$c" -d"${secs}s" -s "$here/bench/check.lua" "$BENCH_URL$path" >"$BENCH_DIR/wrk.out" 2>&1 &
    wrkPid=$!
    while kill -0 "$wrkPid" 2>/dev/null; do
        rss=$(awk '/^VmRSS:/ { print $2 }' "/proc/$SERVER_PID/status")
        ((rss > peak)) && peak=$rss
        sleep 0.5
    done
    wait "$wrkPid" || true
    s1=$(cpu_ticks "$SERVER_PID"); d1=$(cpu_ticks "$dbPid")
    out=$(cat "$BENCH_DIR/wrk.out")
    grep -q 'non-200 answers: 0, incomplete pages: 0' <<<"$out" || fail "$V $path at $c: non-200 or incomplete answers"
    grep -q 'Socket errors' <<<"$out" && fail "$V $path at $c: $(grep 'Socket errors' <<<"$out")"
    rate=$(awk '/^Requests\/sec/ { print int($2) }' <<<"$out")
    n=$(awk '/requests in/ { print $1 }' <<<"$out")
    awk -v r="$rate" -v s="$((s1 - s0))" -v d="$((d1 - d0))" -v n="$n" -v t="$tick" -v p="$peak" \
        'BEGIN { printf "%d %.0f %.0f %d\n", r, s / t / n * 1e6, d / t / n * 1e6, p }'
}

declare -A sum cnt
record() { sum[$1]=$(awk -v a="${sum[$1]:-0}" -v b="$2" 'BEGIN { print a + b }'); cnt[$1]=$((${cnt[$1]:-0} + 1)); }
mean() { awk -v a="${sum[$1]:-0}" -v n="${cnt[$1]:-1}" 'BEGIN { printf "%.0f", a / n }'; }
maxOf() { [ "$2" -gt "${sum[$1]:-0}" ] && sum[$1]=$2; cnt[$1]=1; }

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) (shared with other work)"
echo "before: $before ($(git -C "$(src_of "$before")" rev-parse --short HEAD 2>/dev/null || echo ?))"
echo "after:  $after ($(git -C "$(src_of "$after")" rev-parse --short HEAD 2>/dev/null || echo ?))," \
     "database over $([ -n "${AFTER_TCP:-}" ] && echo TCP || echo its socket)"
echo "${secs} s per run, $rounds rounds; every line: req/s, then CPU us per request server+mariadbd, peak RSS"
for round in $(seq 1 "$rounds"); do
    for v in $variants; do
        serve "$v" "$BENCH_DIR/out-$v"
        for c in 16 64; do
            read -r r su _ _ <<<"$(measure /wyniki/ "$c")"
            record "$v wyniki file $c" "$r"; record "$v wyniki file $c cpu" "$su"
            printf '   round %d %-6s /wyniki/  %2d conns, stdout to a file: %6d   server CPU %d us\n' "$round" "$v" "$c" "$r" "$su"
        done
        read -r r su du _ <<<"$(measure /wypisz/ 64)"
        record "$v wypisz" "$r"; record "$v wypisz db" "$du"; record "$v wypisz server" "$su"
        printf '   round %d %-6s /wypisz/  64 conns, stdout to a file: %6d   CPU %d+%d us\n' "$round" "$v" "$r" "$su" "$du"
        read -r r _ _ p <<<"$(
            BENCH_PATHS="/wypisz/ /wyniki/ /start/ /static/sztanga.css" measure / 64)"
        maxOf "$v rss" "$p"
        printf '   round %d %-6s mixed     64 conns: %6d req/s, peak RSS %d KiB\n' "$round" "$v" "$r" "$p"
        : >"$BENCH_DIR/out-$v"
        serve "$v" /dev/null
        for c in 16 64; do
            read -r r su _ _ <<<"$(measure /wyniki/ "$c")"
            record "$v wyniki null $c" "$r"; record "$v wyniki null $c cpu" "$su"
            printf '   round %d %-6s /wyniki/  %2d conns, stdout to /dev/null: %6d   server CPU %d us\n' "$round" "$v" "$c" "$r" "$su"
        done
    done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"

echo "== means over $rounds rounds (before -> after, ratio)"
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b / a }'; }
for c in 16 64; do
    b=$(mean "before wyniki file $c"); a=$(mean "after wyniki file $c")
    bn=$(mean "before wyniki null $c"); an=$(mean "after wyniki null $c")
    echo "/wyniki/ $c conns, stdout to a file: $b -> $a req/s ($(ratio "$b" "$a")x; goal 1.8)"
    echo "/wyniki/ $c conns, stdout to /dev/null: $bn -> $an req/s; after: a file gives $(ratio "$an" "$a") of /dev/null (goal 0.75)"
    echo "/wyniki/ $c conns, server CPU per request (steadier than req/s on a shared machine):" \
         "file $(mean "before wyniki file $c cpu") -> $(mean "after wyniki file $c cpu") us," \
         "/dev/null $(mean "before wyniki null $c cpu") -> $(mean "after wyniki null $c cpu") us"
    awk -v r="$(ratio "$b" "$a")" 'BEGIN { exit !(r >= 1.8) }' || fail "/wyniki/ at $c: $(ratio "$b" "$a")x before"
    awk -v r="$(ratio "$an" "$a")" 'BEGIN { exit !(r >= 0.75) }' || fail "/wyniki/ at $c: a file gives $(ratio "$an" "$a") of /dev/null"
done
b=$(mean "before wypisz"); a=$(mean "after wypisz")
echo "/wypisz/ 64 conns: $b -> $a req/s ($(ratio "$b" "$a")x; goal 1.5)"
echo "/wypisz/ CPU per request, server: $(mean "before wypisz server") -> $(mean "after wypisz server") us;" \
     "mariadbd: $(mean "before wypisz db") -> $(mean "after wypisz db") us (goal 1500)"
awk -v r="$(ratio "$b" "$a")" 'BEGIN { exit !(r >= 1.5) }' || fail "/wypisz/ at 64: $(ratio "$b" "$a")x before"
(($(mean "after wypisz db") <= 1500)) || fail "mariadbd CPU per /wypisz/ $(mean "after wypisz db") us"
echo "peak RSS, 64 connections of mixed traffic: ${sum[before rss]} -> ${sum[after rss]} KiB (goal 32768)"
((${sum[after rss]} <= 32768)) || fail "peak RSS ${sum[after rss]} KiB"
for v in $variants; do echo "$v: stderr lines $(wc -l <"$BENCH_DIR/err-$v")"; done
[ "$failed" = 0 ] && echo "speed: all goals met"
exit "$failed"
