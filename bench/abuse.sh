#!/usr/bin/env bash
# Memory and connection slots under hostile clients (no login needed):
#   - 120 simultaneous 1 MiB urlencoded bodies of one-letter fields, from 8
#     addresses, then 120 bodies as large as each route accepts: the
#     server's peak resident set (goal: under 200 MB);
#   - one client holding 1,100 idle keep-alive sockets, from one address and
#     from 40 addresses: another client's /start/ latency (goal: every answer
#     under 100 ms).
# Each part on a freshly started server.  bench/abuse.sh [BUILD]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
BENCH_BUILD=${1:-$here/build}
BENCH_DIR=${BENCH_DIR:-$here/var/bench-abuse}
# shellcheck source=bench/lib.sh
. "$here/bench/lib.sh"
BENCH_PER_ADDRESS=${BENCH_PER_ADDRESS:-32}  # the server's default, not lib.sh's load setting
BENCH_DB_PORT=$(bench_free_port 33300)
BENCH_PORT=$(bench_free_port 18300)
BENCH_URL=http://127.0.0.1:$BENCH_PORT
trap bench_stop EXIT
ulimit -n 8192
fail=0

bench_start
out=$(python3 "$here/bench/abuse_clients.py" bodies "$BENCH_PORT" "$SERVER_PID" 120 8)
echo "$out" | grep -v 'PEAK_MB'
peak=$(echo "$out" | sed -n 's/^PEAK_MB //p')
[ "$peak" -lt 200 ] || { echo "FAIL: peak RSS ${peak} MB (goal: under 200 MB)"; fail=1; }
peak=$(echo "$out" | sed -n 's/^LIMITS_PEAK_MB //p')
[ "$peak" -lt 200 ] || { echo "FAIL: peak RSS ${peak} MB at the limits (goal: under 200 MB)"; fail=1; }

for spread in 1 40; do
    bench_server_stop
    bench_server_start
    out=$(python3 "$here/bench/abuse_clients.py" idle "$BENCH_PORT" 1100 "$spread")
    echo "$out" | grep -v '^WORST_MS'
    worst=$(echo "$out" | sed -n 's/^WORST_MS //p')
    awk -v w="$worst" 'BEGIN { exit !(w < 100) }' ||
        { echo "FAIL: /start/ took up to ${worst} ms beside 1,100 idle sockets from $spread address(es) (goal: under 100 ms)"; fail=1; }
done
echo "load: $(uptime)"
exit $fail
