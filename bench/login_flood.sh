#!/usr/bin/env bash
# A wrong-password login flood beside an ordinary user: another user's
# GET /wyniki/ latency while ATTACKERS (800) connections post wrong passwords
# back to back for FLOOD_SECS (10), against a private database and server on
# 127.0.0.1.  Modes (MODES, default "spread one"): "spread", every attacker
# from its own loopback address against its own account (what the limits per
# address and per account see least of); "one", all from one address against
# one account.  The server starts afresh for each mode.  Goal: p99 of
# /wyniki/ during the flood under 200 ms.  Prints "flood: FAIL ..." and exits
# 1 when it is missed.
#   bench/login_flood.sh [BUILD_DIR]          (default build)
# BENCH_SERVER_ENV reaches the server (SZTANGA_LOGIN_FAILURES_PER_ADDRESS=0 ...).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export BENCH_BUILD=${1:-${BENCH_BUILD:-$here/build}}
export BENCH_DIR=${BENCH_DIR:-$here/var/bench-flood}
. "$here/bench/lib.sh"
BENCH_DB_PORT=$(bench_free_port 24600)
BENCH_PORT=$(bench_free_port 18600)
BENCH_URL=http://127.0.0.1:$BENCH_PORT
attackers=${ATTACKERS:-800}
secs=${FLOOD_SECS:-10}
modes=${MODES:-spread one}
ulimit -n 20000
trap bench_stop EXIT
bench_start
user="wyniki$(date +%s)"
bench_user "$user"
# The accounts under attack: one registered, the rest copies of its hash.
curl -s -o /dev/null --data-urlencode "Login=cel-0" --data-urlencode "Haslo=prawdziwe haslo" "$BENCH_URL/rejestracja/"
bench_sql -e "INSERT INTO uzytkownicy (login, haslo)
    SELECT CONCAT('cel-', seq), (SELECT haslo FROM uzytkownicy WHERE login='cel-0') FROM seq_1_to_$((attackers - 1))"
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) (shared with other work)"
echo "server: $BENCH_BUILD/sztanga ${BENCH_SERVER_ENV:-}"
failed=0
for mode in $modes; do
    bench_server_stop
    bench_server_start
    bench_login "$user"
    echo "== $mode"
    out=$(python3 "$here/bench/login_flood.py" "$BENCH_PORT" "$COOKIE" "$attackers" "$secs" "$mode")
    echo "$out" | grep -v '^P99_DURING_MS'
    p99=$(echo "$out" | sed -n 's/^P99_DURING_MS //p')
    if ! awk -v p="$p99" 'BEGIN { exit !(p < 200) }'; then
        echo "flood: FAIL /wyniki/ p99 during the $mode flood is $p99 ms (goal: under 200 ms)"
        failed=1
    fi
    echo "load average after: $(cut -d' ' -f1-3 /proc/loadavg)"
done
exit $failed
