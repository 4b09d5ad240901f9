#!/usr/bin/env bash
# mariadbd settings one at a time: each variant gets a private MariaDB of its
# own (scripts/database.sh with the variant's extra options) and its own
# server of one build, and /wypisz/ at CONNECTIONS connections runs against
# each in turn, ROUNDS times; printed per variant: req/s and CPU per request
# of the server and of mariadbd (means).
#   bench/db_tuning.sh [BUILD_DIR] [SECONDS]            (build, 10)
# Variants: VARIANTS, entries separated by '|', each "name:options" (the
# default compares TCP, the socket, and the socket with each candidate
# setting); a name starting with "tcp" connects over TCP, the others
# through the socket.  ROUNDS (3), CONNECTIONS (64), ROUTE (/wypisz/).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
buildDir=$(cd "${1:-$here/build}" && pwd)
secs=${2:-10}
rounds=${ROUNDS:-3}
conns=${CONNECTIONS:-64}
route=${ROUTE:-/wypisz/}
export BENCH_DIR=${BENCH_DIR:-$here/var/bench-tuning}
. "$here/bench/lib.sh"
command -v wrk >/dev/null || { echo "bench: wrk is missing (apt-get install wrk)" >&2; exit 1; }
mkdir -p "$BENCH_DIR"
default="tcp:|socket:|pool:--thread-handling=pool-of-threads|tcp-pool:--thread-handling=pool-of-threads"
default+="|tables:--table-open-cache=400 --table-definition-cache=400|nostats:--innodb-stats-auto-recalc=OFF"
IFS='|' read -r -a variants <<<"${VARIANTS:-$default}"
declare -A port pid cookie sum cnt
names=()
stop_all() {
    for n in "${names[@]}"; do
        [ -z "${pid[$n]:-}" ] || { kill "${pid[$n]}" 2>/dev/null || true; wait "${pid[$n]}" 2>/dev/null || true; }
        "$here/scripts/database.sh" stop "$BENCH_DIR/db-$n" 2>/dev/null || true
        rm -rf "$BENCH_DIR/db-$n"
    done
}
trap stop_all EXIT

use() {
    BENCH_DB_PORT=${port[$1 db]}
    BENCH_PORT=${port[$1 http]}
    BENCH_URL=http://127.0.0.1:$BENCH_PORT
    # shellcheck disable=SC1090
    . "$BENCH_DIR/db-$1/env"
    SERVER_PID=${pid[$1]:-}
    COOKIE=${cookie[$1]:-}
    export COOKIE
}

for v in "${variants[@]}"; do
    n=${v%%:*}; opts=${v#*:}
    names+=("$n")
    port[$n db]=$(bench_free_port 24600)
    SZTANGA_TESTDB_ARGS=$opts "$here/scripts/database.sh" start "$BENCH_DIR/db-$n" "${port[$n db]}" 2>/dev/null
    port[$n http]=$(bench_free_port 18600)
    use "$n"
    sock=""; [[ "$n" == tcp* ]] || sock=$SZTANGA_TESTDB_SOCKET
    (cd "$buildDir/www" && exec env SZTANGA_HTTP_PORT="$BENCH_PORT" SZTANGA_HTTP_MAX_PER_ADDRESS=1000000 \
        ${sock:+SZTANGA_DB_SOCKET=$sock} "$buildDir/sztanga" >/dev/null 2>>"$BENCH_DIR/err-$n") &
    pid[$n]=$!
    SERVER_PID=${pid[$n]}
    for _ in $(seq 1 100); do curl -s -o /dev/null "$BENCH_URL/start/" && break; sleep 0.05; done
    bench_user "tune$n"
    cookie[$n]=$COOKIE
done

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
tick=$(getconf CLK_TCK)
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) (shared with other work)"
echo "$route, $conns connections, ${secs} s per run, $rounds rounds, variants in turn"
for round in $(seq 1 "$rounds"); do
    for n in "${names[@]}"; do
        use "$n"
        dbPid=$(cat "$BENCH_DIR/db-$n/pid")
        s0=$(cpu_ticks "$SERVER_PID"); d0=$(cpu_ticks "$dbPid")
        out=$(wrk -t4 -c"$conns" -d"${secs}s" -s "$here/bench/check.lua" "$BENCH_URL$route" 2>&1)
        s1=$(cpu_ticks "$SERVER_PID"); d1=$(cpu_ticks "$dbPid")
        grep -q 'non-200 answers: 0, incomplete pages: 0' <<<"$out" || echo "   $n: non-200 or incomplete answers"
        r=$(awk '/^Requests\/sec/ { print int($2) }' <<<"$out")
        k=$(awk '/requests in/ { print $1 }' <<<"$out")
        read -r su du <<<"$(awk -v s="$((s1 - s0))" -v d="$((d1 - d0))" -v k="$k" -v t="$tick" \
            'BEGIN { printf "%.0f %.0f\n", s / t / k * 1e6, d / t / k * 1e6 }')"
        printf '   round %d %-10s %6d req/s  CPU %d+%d us\n' "$round" "$n" "$r" "$su" "$du"
        for x in "r $r" "s $su" "d $du"; do
            set -- $x
            sum[$n $1]=$((${sum[$n $1]:-0} + $2))
        done
        cnt[$n]=$((${cnt[$n]:-0} + 1))
    done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== means: req/s, CPU us per request server + mariadbd"
for v in "${variants[@]}"; do
    n=${v%%:*}; c=${cnt[$n]}
    printf '%-10s %6d req/s  CPU %5d + %5d us   %s\n' "$n" $((${sum[$n r]} / c)) $((${sum[$n s]} / c)) \
        $((${sum[$n d]} / c)) "${v#*:}"
done
