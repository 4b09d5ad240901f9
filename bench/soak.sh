#!/usr/bin/env bash
# Soak: a mix of GET /wypisz/, /wyniki/, /start/ and a static file (every 20th
# request closing its connection) at half the rate the server reaches with it,
# for MINUTES, against a private database and server on 127.0.0.1.  Samples
# the server's RSS, threads and descriptors from /proc every 10 s (written to
# BENCH_DIR/soak.csv) and checks that RSS at the end is within 10 MiB of the
# value at minute 5 (at a third of the run when it is shorter than 15 min),
# that threads and descriptors stay within the connections in use, and that
# they are back to their idle values afterwards.
#   bench/soak.sh [MINUTES] [BUILD_DIR]       (default 30, build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
minutes=${1:-30}
export BENCH_BUILD=${2:-${BENCH_BUILD:-$here/build}}
export BENCH_DIR=${BENCH_DIR:-$here/var/bench-soak}
. "$here/bench/lib.sh"
BENCH_DB_PORT=$(bench_free_port 24500)
BENCH_PORT=$(bench_free_port 18500)
BENCH_URL=http://127.0.0.1:$BENCH_PORT
command -v wrk >/dev/null || { echo "bench: wrk is missing (apt-get install wrk)" >&2; exit 1; }
trap bench_stop EXIT
bench_start
bench_user "soak$(date +%s)"
export BENCH_PATHS="/wypisz/ /wyniki/ /start/ /static/sztanga.css" BENCH_CLOSE_EVERY=20
conns=32
failed=0
fail() { echo "soak: FAIL $*"; failed=1; }
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) (shared with other work)"
read -r idleRss idleThreads idleFds <<<"$(bench_proc)"

rate_of() { awk '/^Requests\/sec/ { print int($2) }' <<<"$1"; }
full=$(rate_of "$(wrk -t4 -c"$conns" -d10s -s "$here/bench/check.lua" "$BENCH_URL/")")
target=$((full / 2))
# One calibration run: the pause per request is the cycle time at the
# target rate less the time a request takes.
d0=$((conns * 1000 / target))
r0=$(rate_of "$(BENCH_DELAY_MS=$d0 wrk -t4 -c"$conns" -d10s -s "$here/bench/check.lua" "$BENCH_URL/")")
delay=$(awk -v c="$conns" -v t="$target" -v r="$r0" -v d="$d0" \
    'BEGIN { l = c * 1000 / r - d; x = c * 1000 / t - l; if (x < 1) x = 1; print int(x + 0.5) }')
echo "full rate of the mix: $full req/s; target $target req/s; $conns connections, ${delay} ms pause per request"

ref=$((minutes >= 15 ? 300 : minutes * 60 / 3))
csv=$BENCH_DIR/soak.csv
echo "seconds,rss_kib,threads,fds" >"$csv"
BENCH_DELAY_MS=$delay wrk -t4 -c"$conns" -d"${minutes}m" --latency -s "$here/bench/check.lua" "$BENCH_URL/" \
    >"$BENCH_DIR/soak-wrk.out" 2>&1 &
wrkPid=$!
start=$SECONDS
refRss=""
while kill -0 "$wrkPid" 2>/dev/null; do
    if ! kill -0 "$SERVER_PID" 2>/dev/null; then
        # Its wrk would go on against the port, and the next soak's server.
        fail "the server died"
        kill "$wrkPid" 2>/dev/null || true
        break
    fi
    read -r rss threads fds <<<"$(bench_proc)"
    t=$((SECONDS - start))
    echo "$t,$rss,$threads,$fds" >>"$csv"
    if [ -z "$refRss" ] && ((t >= ref)); then refRss=$rss; fi
    # The console lines still go to a file (appended), but it is kept short.
    : >"$BENCH_DIR/server.out"
    sleep 10
done
wait "$wrkPid" || true
endRss=$(tail -1 "$csv" | cut -d, -f2)
grep -E 'Requests/sec|requests in|50%|99%|Socket errors|Non-2xx|non-200' "$BENCH_DIR/soak-wrk.out" | sed 's/^ */   /'
awk -F, -v ref="$ref" 'NR > 1 && $1 >= 60 {
        if (!n++) { tmin = tmax = $3; fmin = fmax = $4 }
        if ($3 < tmin) tmin = $3; if ($3 > tmax) tmax = $3
        if ($4 < fmin) fmin = $4; if ($4 > fmax) fmax = $4 }
    END { printf "after the first minute: threads %d-%d, fds %d-%d (%d samples)\n", tmin, tmax, fmin, fmax, n }' "$csv"
echo "RSS: idle ${idleRss} KiB, at ${ref} s ${refRss:-?} KiB, at the end ($minutes min) ${endRss} KiB"
if [ -n "$refRss" ]; then
    ((endRss - refRss <= 10240)) || fail "RSS grew by $((endRss - refRss)) KiB after ${ref} s"
fi
maxThreads=$(awk -F, 'NR > 1 { if ($3 > m) m = $3 } END { print m + 0 }' "$csv")
maxFds=$(awk -F, 'NR > 1 { if ($4 > m) m = $4 } END { print m + 0 }' "$csv")
((maxThreads <= conns + 2)) || fail "$maxThreads threads for $conns connections"
# Each connection: its socket and at most a database connection.
((maxFds <= idleFds + 2 * conns + 2)) || fail "$maxFds descriptors for $conns connections"
grep -q 'Socket errors' "$BENCH_DIR/soak-wrk.out" && fail "socket errors"
grep -q 'non-200 answers: 0, incomplete pages: 0' "$BENCH_DIR/soak-wrk.out" || fail "non-200 or incomplete answers"
sleep 2
read -r rss threads fds <<<"$(bench_proc)"
echo "after the run: RSS ${rss} KiB, $threads threads, $fds fds (idle before: $idleThreads threads, $idleFds fds)"
# The static file of the mix stays open in the server's open-file cache (with
# its gzip copy when a client took one): at most two descriptors more.
((threads == idleThreads && fds >= idleFds && fds <= idleFds + 2)) || fail "threads or descriptors left over"
echo "stderr lines: $(wc -l <"$BENCH_DIR/server.err")"
[ "$failed" = 0 ] && echo "soak: all goals met"
exit "$failed"
