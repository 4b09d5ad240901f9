#!/usr/bin/env bash
# Database faults under load, against a private database and server on
# 127.0.0.1.  Each run has 64 wrk connections on GET /wypisz/ and /wyniki/ of
# one user, probes of every kind of route (bench/probe.py) and writers that
# POST workouts and measurements for another user and log each POST that got
# a whole page (bench/acked_posts.py); afterwards every acknowledged write
# must be in the database.
#   stop    the database stopped for FAULT_SECS (20) and started again:
#           /start/, /static/ and the access-denied page answer 200 all the
#           time, the database routes answer again within 5 s of its return
#   freeze  the database frozen (SIGSTOP) for FAULT_SECS, the server's read
#           timeout lowered to FREEZE_READ_TIMEOUT (5 s): database requests
#           end at the timeout, threads stay within the cap, full recovery
#   cap     MariaDB with max_connections=20, the server capped at 16, 100
#           connections for 30 s: no "Too many connections"
#   bench/faults.sh [BUILD_DIR] [stop|freeze|cap ...]      (default build, all)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export BENCH_BUILD=${1:-${BENCH_BUILD:-$here/build}}
shift || true
scenarios=${*:-stop freeze cap}
export BENCH_DIR=${BENCH_DIR:-$here/var/bench-faults}
. "$here/bench/lib.sh"
BENCH_DB_PORT=$(bench_free_port 24600)
BENCH_PORT=$(bench_free_port 18600)
BENCH_URL=http://127.0.0.1:$BENCH_PORT
faultSecs=${FAULT_SECS:-20}
command -v wrk >/dev/null || { echo "bench: wrk is missing (apt-get install wrk)" >&2; exit 1; }
ulimit -n 20000
failed=0
fail() { echo "faults: FAIL $*"; failed=1; }
now() { date +%s.%N; }

frozen=""
cleanup() {
    [ -z "$frozen" ] || kill -CONT "$frozen" 2>/dev/null || true
    jobs -p | xargs -r kill 2>/dev/null || true
    bench_stop
}
trap cleanup EXIT

# Two users: one for the reading load (COOKIE), one for the writers
# (ACK_COOKIE) with 20000 catalogue exercises ack-1, ack-2, ...
setup_users() {
    bench_user "ack$1"
    ACK_COOKIE=$COOKIE
    ACK_LOGIN="ack$1"
    local uid
    uid=$(bench_sql -N -e "SELECT id_uzytkownik FROM uzytkownicy WHERE login='$ACK_LOGIN'")
    bench_sql -e "INSERT INTO cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik)
                  SELECT CONCAT('ack-', seq), 'opis', 'nogi', '', $uid FROM seq_1_to_20000"
    bench_user "read$1"
}

# Every acknowledged line of FILE must be stored for the writers' user.
check_acked() {
    local file=$1 uid
    uid=$(bench_sql -N -e "SELECT id_uzytkownik FROM uzytkownicy WHERE login='$ACK_LOGIN'")
    bench_sql -e "DROP TABLE IF EXISTS bench_ack; CREATE TABLE bench_ack (kind CHAR(1), nazwa VARCHAR(255), val INT)"
    awk '$1 == "w" { v = "(\"w\", \"" $2 "\", " $3 ")" } $1 == "m" { v = "(\"m\", \"\", " $2 ")" }
         { b = b (n++ % 500 ? "," : "") v; if (n % 500 == 0) { print "INSERT INTO bench_ack VALUES " b ";"; b = "" } }
         END { if (n % 500) print "INSERT INTO bench_ack VALUES " b ";" }' "$file" | bench_sql
    local acked lostW lostM
    acked=$(bench_sql -N -e "SELECT COUNT(*) FROM bench_ack")
    lostW=$(bench_sql -N -e "SELECT COUNT(*) FROM bench_ack a WHERE a.kind='w' AND NOT EXISTS (
        SELECT 1 FROM trening_rzeczywisty r JOIN cwiczenie c ON c.id_cwiczenie = r.id_cwiczenia
        WHERE c.nazwa = a.nazwa AND r.id_uzytkownik = $uid AND r.ciezar = a.val)")
    lostM=$(bench_sql -N -e "SELECT COUNT(*) FROM bench_ack a WHERE a.kind='m' AND (
        SELECT COUNT(*) FROM wymiary w WHERE w.id_uzytkownik = $uid AND w.wymiar = a.val
        AND w.nazwa IN ('talia', 'biodra', 'waga')) < 3")
    echo "   acknowledged writes checked: $acked; workouts missing: $lostW, measurements missing: $lostM"
    [ "$acked" -gt 0 ] || fail "no write was acknowledged"
    [ "$lostW" = 0 ] && [ "$lostM" = 0 ] || fail "acknowledged writes lost"
}

# Starts the reading load, the probes and the writers for SECS.
start_load() {
    local secs=$1 conns=${2:-64}
    COOKIE=$COOKIE BENCH_PATHS="/wypisz/ /wyniki/" wrk -t4 -c"$conns" -d"${secs}s" --timeout 30s --latency \
        -s "$here/bench/check.lua" "$BENCH_URL/" >"$BENCH_DIR/wrk.out" 2>&1 &
    WRK_PID=$!
    python3 "$here/bench/probe.py" run "$BENCH_PORT" "$COOKIE" "$secs" "$BENCH_DIR/probe.log" &
    PROBE_PID=$!
    python3 "$here/bench/acked_posts.py" "$BENCH_PORT" "$ACK_COOKIE" ack "$BENCH_DIR/acked.txt" "$secs" 4 \
        >"$BENCH_DIR/acked.out" &
    ACK_PID=$!
}

# Threads of the server, sampled until the given wall time; prints the peak.
peak_threads_until() {
    local until=$1 peak=0 t
    while awk -v u="$until" -v n="$(now)" 'BEGIN { exit !(n < u) }'; do
        t=$(bench_proc | cut -d' ' -f2)
        ((t > peak)) && peak=$t
        sleep 0.5
    done
    echo "$peak"
}

finish_load() {
    wait "$WRK_PID" "$PROBE_PID" "$ACK_PID" || true
    grep -E 'Requests/sec|requests in|Socket errors|non-200' "$BENCH_DIR/wrk.out" | sed 's/^ */   wrk: /'
    sed 's/^/   /' "$BENCH_DIR/acked.out"
}

idle_check() {
    local start=$SECONDS threads
    while threads=$(bench_proc | cut -d' ' -f2) && ((threads > 1 && SECONDS - start < 40)); do sleep 0.5; done
    read -r rss threads fds <<<"$(bench_proc)"
    echo "   after the load: $threads threads, $fds fds, RSS $rss KiB (idle after $((SECONDS - start)) s)"
    ((threads == 1)) || fail "$threads threads left after the load (hung requests?)"
    kill -0 "$SERVER_PID" 2>/dev/null || fail "the server is gone"
}

stderr_summary() {
    echo "   server stderr: $(wc -l <"$BENCH_DIR/server.err") lines (abandoned requests); most frequent:"
    sed -E 's/[0-9]+/N/g' "$BENCH_DIR/server.err" | sort | uniq -c | sort -rn | head -4 | sed 's/^/      /'
}

run_stop() {
    echo "== database stopped for ${faultSecs} s under load"
    BENCH_SERVER_ENV="" bench_start
    setup_users stop
    local total=$((faultSecs + 40))
    start_load "$total"
    sleep 15
    local down up
    down=$(now)
    "$here/scripts/database.sh" stop "$BENCH_DIR/db"
    local peak
    peak=$(peak_threads_until "$(awk -v d="$down" -v s="$faultSecs" 'BEGIN { printf "%.3f", d + s }')")
    "$here/scripts/database.sh" start "$BENCH_DIR/db" "$BENCH_DB_PORT" 2>/dev/null
    up=$(now)
    echo "   stopped at +15 s, back after $(awk -v d="$down" -v u="$up" 'BEGIN { printf "%.1f", u - d }') s; peak threads while down: $peak"
    finish_load
    local rep
    rep=$(python3 "$here/bench/probe.py" report "$BENCH_DIR/probe.log" "$down" "$up") || failed=1
    sed 's/^/   /' <<<"$rep"
    idle_check
    stderr_summary
    check_acked "$BENCH_DIR/acked.txt"
    bench_stop
}

run_freeze() {
    local timeout=${FREEZE_READ_TIMEOUT:-5}
    echo "== database frozen (SIGSTOP) for ${faultSecs} s under load; read timeout ${timeout} s"
    BENCH_SERVER_ENV="SZTANGA_DB_READ_TIMEOUT_SEC=$timeout" bench_start
    setup_users freeze
    local total=$((faultSecs + 40))
    start_load "$total"
    sleep 15
    local down up pid peak
    pid=$(bench_db_pid)
    down=$(now)
    kill -STOP "$pid"
    frozen=$pid
    # 20 more requests for the database at once, 1 s into the freeze.
    (sleep 1; for _ in $(seq 1 20); do
        curl -s -o /dev/null -w '%{http_code} %{time_total}\n' -H "Cookie: $COOKIE" "$BENCH_URL/wyniki/" &
    done; wait) >"$BENCH_DIR/frozen-curl.txt" 2>/dev/null &
    peak=$(peak_threads_until "$(awk -v d="$down" -v s="$faultSecs" 'BEGIN { printf "%.3f", d + s }')")
    kill -CONT "$pid"
    frozen=""
    up=$(now)
    echo "   frozen at +15 s for $(awk -v d="$down" -v u="$up" 'BEGIN { printf "%.1f", u - d }') s; peak threads while frozen: $peak (cap 1024)"
    ((peak <= 1024 + 8)) || fail "$peak threads while frozen"
    finish_load
    local rep
    rep=$(python3 "$here/bench/probe.py" report "$BENCH_DIR/probe.log" "$down" "$up") || failed=1
    sed 's/^/   /' <<<"$rep"
    # How long the database requests that failed while frozen took.
    awk -v d="$down" -v u="$up" '$1 >= d && $1 < u && ($2 == "/wypisz/" || $2 == "/wyniki/") && $3 == "none" {
            n++; s += $4; if (!m || $4 > m) m = $4; if (!lo || $4 < lo) lo = $4 }
        END { if (n) printf "   probes abandoned while frozen: %d, took %.2f-%.2f s (mean %.2f)\n", n, lo, m, s / n }' \
        "$BENCH_DIR/probe.log"
    sort -t' ' -k2 -n "$BENCH_DIR/frozen-curl.txt" | awk '{ s[NR] = $2; c[$1 == "000" ? "no answer" : $1]++ }
        END { for (k in c) d = d " " k " x" c[k]; if (NR) printf "   20 requests 1 s into the freeze:%s; took %.2f/%.2f/%.2f s (min/median/max)\n", d, s[1], s[int((NR + 1) / 2)], s[NR] }'
    idle_check
    stderr_summary
    check_acked "$BENCH_DIR/acked.txt"
    bench_stop
}

run_cap() {
    echo "== MariaDB max_connections=20, the server's cap 16, 100 connections for 30 s"
    SZTANGA_TESTDB_MAX_CONNECTIONS=20 BENCH_SERVER_ENV="SZTANGA_DB_MAX_CONNECTIONS=16" bench_start
    setup_users cap
    start_load 30 96
    local peak
    peak=$(peak_threads_until "$(awk -v n="$(now)" 'BEGIN { printf "%.3f", n + 29 }')")
    finish_load
    echo "   peak threads: $peak; MariaDB Max_used_connections:" \
        "$(bench_sql -N -e "SHOW GLOBAL STATUS LIKE 'Max_used_connections'" | cut -f2)"
    local tooMany
    tooMany=$(grep -c 'Too many connections' "$BENCH_DIR/server.err" || true)
    echo "   \"Too many connections\" in the server's stderr: $tooMany"
    [ "$tooMany" = 0 ] || fail "\"Too many connections\" $tooMany times"
    grep -q 'Socket errors' "$BENCH_DIR/wrk.out" && fail "socket errors under 100 connections"
    grep -q 'non-200 answers: 0, incomplete pages: 0' "$BENCH_DIR/wrk.out" || fail "non-200 answers under 100 connections"
    idle_check
    stderr_summary
    check_acked "$BENCH_DIR/acked.txt"
    bench_stop
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) (shared with other work)"
for s in $scenarios; do
    case "$s" in
    stop) run_stop ;;
    freeze) run_freeze ;;
    cap) run_cap ;;
    *) echo "faults: unknown scenario $s" >&2; exit 2 ;;
    esac
done
[ "$failed" = 0 ] && echo "faults: all goals met"
exit "$failed"
