#!/usr/bin/env bash
# Pages gzipped for clients that take it, against the same pages as they are,
# on one server (the choice is the client's Accept-Encoding): for the log
# (/wypisz/, 10 plan rows), one exercise's history of 45 workouts and the
# results (145 workouts in all), the bytes of each page both ways (checked
# to be the same page after decompression), and the server's CPU per request
# at 8 connections, the two ways alternated ROUNDS times.
# Goals: every page at most a quarter of its size gzipped; the gzip at most
# doubles the server's CPU per page (it is a few tens of us of zlib's fastest
# level on an idle core; a busy machine stretches every figure).
#   bench/gzip.sh [BUILD] [SECONDS]     (build, 5)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export BENCH_BUILD=${1:-${BENCH_BUILD:-$here/build}}
secs=${2:-5}
rounds=${ROUNDS:-3}
export BENCH_DIR=${BENCH_DIR:-$here/var/bench-gzip}
. "$here/bench/lib.sh"
command -v wrk >/dev/null || { echo "bench: wrk is missing (apt-get install wrk)" >&2; exit 1; }
BENCH_DB_PORT=$(bench_free_port "${BENCH_DB_PORT_FROM:-24600}")
BENCH_PORT=$(bench_free_port "${BENCH_PORT_FROM:-18600}")
BENCH_URL=http://127.0.0.1:$BENCH_PORT
trap bench_stop EXIT
failed=0
fail() { echo "gzip: FAIL $*"; failed=1; }

bench_start >/dev/null
bench_user gzipbench
id=$(bench_sql -N -e "SELECT id_uzytkownik FROM uzytkownicy WHERE login='gzipbench'")
# 35 more workouts of the first exercise: a history of 45.
bench_sql -e "INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t)
    SELECT c.id_cwiczenie, $id, 8, 50 + s.seq, 4, DATE_SUB('2025-06-01', INTERVAL s.seq * 2 DAY)
    FROM cwiczenie c, seq_1_to_35 s WHERE c.nazwa='bench-gzipbench-1'"
pages="/wypisz/ /historia/?Nazwa=bench-gzipbench-1 /wyniki/"

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) (shared with other work)"
echo "build: $BENCH_BUILD ($(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo ?))"
echo "== bytes of each page (body as sent)"
for p in $pages; do
    plain=$(curl -s -H "Cookie: $COOKIE" -o "$BENCH_DIR/plain" -w '%{size_download}' "$BENCH_URL$p")
    gz=$(curl -s -H "Cookie: $COOKIE" -H 'Accept-Encoding: gzip' -D "$BENCH_DIR/head" -o "$BENCH_DIR/page.gz" \
        -w '%{size_download}' "$BENCH_URL$p")
    grep -qi '^content-encoding: gzip' "$BENCH_DIR/head" || fail "$p: not gzipped"
    gunzip -c "$BENCH_DIR/page.gz" | cmp -s - "$BENCH_DIR/plain" || fail "$p: not the same page after gunzip"
    printf '%-40s %7d -> %6d bytes (%.1f %%)\n' "$p" "$plain" "$gz" "$(awk -v a="$plain" -v b="$gz" 'BEGIN { print b * 100 / a }')"
    ((gz * 4 <= plain)) || fail "$p: gzip $gz of $plain bytes"
done

cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
tick=$(getconf CLK_TCK)
# "req/s server_us_per_request" of wrk on PATH with the extra header words.
measure() {
    local path=$1 s0 s1 out n rate
    shift
    s0=$(cpu_ticks "$SERVER_PID")
    out=$(wrk -t2 -c8 -d"${secs}s" -s "$here/bench/check.lua" "$@" "$BENCH_URL$path" 2>&1)
    s1=$(cpu_ticks "$SERVER_PID")
    grep -q 'non-200 answers: 0, incomplete pages: 0' <<<"$out" || fail "$path: non-200 or incomplete answers"
    rate=$(awk '/^Requests\/sec/ { print int($2) }' <<<"$out")
    n=$(awk '/requests in/ { print $1 }' <<<"$out")
    awk -v r="$rate" -v s="$((s1 - s0))" -v n="$n" -v t="$tick" 'BEGIN { printf "%d %.0f\n", r, s / t / n * 1e6 }'
}
declare -A sum
add() { sum[$1]=$(awk -v a="${sum[$1]:-0}" -v b="$2" 'BEGIN { print a + b }'); }
echo "== server CPU per request, 8 connections, ${secs} s per run, $rounds rounds"
for round in $(seq 1 "$rounds"); do
    for p in $pages; do
        read -r r1 c1 <<<"$(measure "$p")"
        read -r r2 c2 <<<"$(measure "$p" -H 'Accept-Encoding: gzip')"
        add "$p plain" "$c1"; add "$p gzip" "$c2"
        printf '   round %d %-40s as is %6d req/s %5d us   gzip %6d req/s %5d us\n' "$round" "$p" "$r1" "$c1" "$r2" "$c2"
    done
done
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "== means (server CPU per request)"
for p in $pages; do
    a=$(awk -v s="${sum[$p plain]}" -v n="$rounds" 'BEGIN { printf "%.0f", s / n }')
    b=$(awk -v s="${sum[$p gzip]}" -v n="$rounds" 'BEGIN { printf "%.0f", s / n }')
    printf '%-40s as is %5d us, gzip %5d us (%+d us)\n' "$p" "$a" "$b" "$((b - a))"
    ((b <= 2 * a)) || fail "$p: gzip $b us against $a us as is"
done
[ "$failed" = 0 ] && echo "gzip: all goals met"
exit "$failed"
