#!/usr/bin/env bash
# The scaled-out deployment on one machine (deploy/: Galera, HAProxy), its
# throughput and its faults.  Everything runs in network namespaces that this
# script makes and removes (bench/cluster_lib.sh); nothing else is a target.
# Run as root; bounded in time; leaves nothing behind.
#   bench/cluster.sh up [BUILD]          bring it up and leave it running
#   bench/cluster.sh down                take everything down
#   bench/cluster.sh throughput [BUILD]  /start/ and /wypisz/ with 1, 2, 3 instances
#   bench/cluster.sh faults [BUILD] [RUNS] [KINDS]
#         KINDS from: writer (the writing node killed), instance (a Sztanga
#         instance killed), partition (a node cut off with nftables, then healed)
#   bench/cluster.sh recovery [BUILD] [RUNS]  every node killed at once under
#         writes, brought back by deploy/galera/recover.sh
#   bench/cluster.sh writes [BUILD] [RUNS]  steady writes, no fault: acknowledged
#         per second (CL_DB_ARGS: mariadbd options for every node)
#   bench/cluster.sh all [BUILD]         throughput, then every fault 3 times
# The test command's short check of the same deployment is tests/cluster_smoke.sh.
# Settings: CL_SECS (throughput seconds per round, 10), CL_FAULT_SECS (writes
# per fault run, 24), CL_USERS (writing users, 12), CL_PIN=1 (each process
# on cores of its own, as if on machines of its own; needs 15 cores),
# CL_INJECT=outage|lost-row (writer kills only: a fault the checks must
# catch, so that the run fails: no database for the rest of each run, or one
# acknowledged workout deleted before the check).
set -euo pipefail
cmd=${1:-all}
export CL_BUILD=${2:-${CL_BUILD:-build}}
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/cluster_lib.sh
. "$here/bench/cluster_lib.sh"
[ "$(id -u)" -eq 0 ] || { echo "cluster: run as root (network namespaces)" >&2; exit 2; }
# One run at a time on a machine: the namespaces and the data directory are
# the same for every run.
# "down" clears up after any run, so it takes no lock.
if [ "$cmd" != down ]; then
    exec 9>/run/sztanga-cluster.lock
    flock -n 9 || { echo "cluster: another run is in progress" >&2; exit 2; }
fi

SECS=${CL_SECS:-10}
FAULT_SECS=${CL_FAULT_SECS:-24}
USERS=${CL_USERS:-12}
NAMES=${CL_NAMES:-50000}
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
now() { python3 -c 'import time; print(f"{time.monotonic():.3f}")'; }

# Shared exercises for the writers (owner 1, so every user sees them).
seed_names() {
    cl_sql 1 baza -e "INSERT INTO cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik)
        SELECT CONCAT('clw-', seq), 'opis', 'nogi', '', 1 FROM seq_1_to_$NAMES"
}

admin() { echo "$1" | socat - "UNIX-CONNECT:$CL_DIR/lb/admin.sock" >/dev/null; }

# A user logged in on instance N through HAProxy; prints its Cookie header.
login_on() {
    local n=$1 login=bench-$1
    cl_ns client curl -s -o /dev/null --cookie "SZTANGA_INSTANCE=app$n" \
        --data-urlencode "Login=$login" --data-urlencode "Haslo=haslo-$login" "http://$CL_LB/rejestracja/"
    local token
    token=$(cl_ns client curl -s -D - -o /dev/null --cookie "SZTANGA_INSTANCE=app$n" \
        --data-urlencode "Login=$login" --data-urlencode "Haslo=haslo-$login" "http://$CL_LB/logowanie" |
        tr -d '\r' | sed -n 's/^[Ss]et-[Cc]ookie: logowanie=\([0-9a-f]*\).*/\1/p')
    local id
    id=$(cl_sql 1 baza -e "SELECT id_uzytkownik FROM uzytkownicy WHERE login='$login'")
    cl_sql 1 baza -e "UPDATE zmiany SET ciezar_dodaj=5, powtorzenie_dodaj=1, co_ile_ciezar=3, co_ile_powtorzenie=7
                        WHERE id_uzytkownik=$id;
        INSERT IGNORE INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie)
            SELECT id_cwiczenie, $id, 10, 60, 3 FROM cwiczenie WHERE nazwa IN
            ('clw-1','clw-2','clw-3','clw-4','clw-5','clw-6','clw-7','clw-8','clw-9','clw-10');
        INSERT IGNORE INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t)
            SELECT c.id_cwiczenie, $id, 10, 60 + s.seq, 3, DATE_SUB('2026-01-01', INTERVAL s.seq DAY)
            FROM cwiczenie c, seq_1_to_10 s WHERE c.nazwa IN
            ('clw-1','clw-2','clw-3','clw-4','clw-5','clw-6','clw-7','clw-8','clw-9','clw-10');"
    echo "SZTANGA_INSTANCE=app$n; logowanie=$token"
}

# wrk from the client namespace; each thread takes the cookie of one of the
# instances in use (COOKIES, '|'-separated).
wrk_rate() {  # PATH CONNECTIONS -> requests per second
    local path=$1 conns=$2
    cl_ns client $(cl_pin_prefix client) env COOKIES="$COOKIES" wrk -t"$WRK_THREADS" -c"$conns" -d"${SECS}s" --latency \
        -s "$here/bench/check.lua" "http://$CL_LB$path" >"$CL_DIR/wrk.out" 2>&1 || true
    local rate bad
    rate=$(awk '/^Requests\/sec:/ {printf "%.0f", $2}' "$CL_DIR/wrk.out")
    bad=$(awk -F'[:,] *' '/^non-200 answers:/ {print $2 + $4}' "$CL_DIR/wrk.out")
    [ "${bad:-0}" = 0 ] || fail "$path: $bad answers not a whole 200 page with $k instance(s)"
    echo "${rate:-0}"
}

throughput() {
    CL_APPS=3 cl_up
    seed_names
    local cookies=() n
    for n in 1 2 3; do cookies+=("$(login_on "$n")"); done
    echo "instances  /start/ req/s (64 conn)  /wypisz/ req/s (64 conn)   [load: $(cut -d' ' -f1-3 /proc/loadavg)]"
    for k in 1 2 3; do
        for n in 1 2 3; do
            if [ "$n" -le "$k" ]; then admin "enable server sztanga/app$n"; else admin "disable server sztanga/app$n"; fi
        done
        COOKIES=$(IFS='|'; echo "${cookies[*]:0:$k}")
        WRK_THREADS=$((k * 2))
        local s w
        s=$(wrk_rate /start/ 64)
        w=$(wrk_rate /wypisz/ 64)
        printf '%9d  %24s  %24s\n' "$k" "$s" "$w"
    done
    echo "(load after: $(cut -d' ' -f1-3 /proc/loadavg); every instance, every Galera node and HAProxy share this machine's $(nproc) cores)"
    cl_down quiet
}

# Every acknowledged workout of ACKED must be stored on node N; the number
# missing goes to MISSING.  The weight is compared as a number (the column is
# decimal: 60 is stored as 60.00).  Run in this shell, never in a $(...): its
# failures must count.
check_acked() {  # NODE ACKED
    local n=$1 acked=$2
    if ! cl_sql "$n" baza -e "SELECT u.login, c.nazwa, CAST(r.ciezar AS DOUBLE) FROM trening_rzeczywisty r
        JOIN uzytkownicy u ON u.id_uzytkownik = r.id_uzytkownik
        JOIN cwiczenie c ON c.id_cwiczenie = r.id_cwiczenia WHERE u.login LIKE 'cl-%'" >"$CL_DIR/stored.raw.$n"; then
        fail "db$n does not answer: its acknowledged workouts cannot be checked"
        MISSING="?"
        return
    fi
    tr '\t' ' ' <"$CL_DIR/stored.raw.$n" | sort -u >"$CL_DIR/stored.$n"
    MISSING=$(cut -d' ' -f1-3 "$acked" | sort -u | comm -23 - "$CL_DIR/stored.$n" | wc -l)
    [ "$MISSING" = 0 ] || fail "db$n lacks $MISSING acknowledged workouts"
}

# The longest pause in seconds from T on: between T, each acknowledged write
# after it and the end of the run, so that an outage that lasts to the end
# counts whole.
longest_gap() {  # ACKED T
    { echo "$2"; awk -v t="$2" '$4 > t {print $4}' "$1"; cat "$1.end"; } | sort -n | awk '
        NR > 1 && $1 - prev > gap { gap = $1 - prev } { prev = $1 } END { printf "%.2f", gap + 0 }'
}

# Every 0.2 s until the file STOP exists: each node of NODES that is not in
# the primary component, as "SECONDS dbN STATUS" lines in OUT.
watch_primary() {  # OUT STOP NODES...
    local out=$1 stop=$2 n st
    shift 2
    : >"$out"
    while [ ! -e "$stop" ]; do
        for n in "$@"; do
            st=$(cl_wsrep "$n" WSREP_CLUSTER_STATUS)
            [ "$st" = Primary ] || echo "$(now) db$n ${st:-no-answer}" >>"$out"
        done
        sleep 0.2
    done
}

writer_start() {  # RUN
    cl_ns client python3 "$here/bench/cluster_writer.py" "$CL_LB" clw "$CL_DIR/acked.$1" "$CL_DIR/fails.$1" \
        "$FAULT_SECS" "$USERS" "$NAMES" "$1" >"$CL_DIR/writer.$1.out" 2>&1 &
    WRITER=$!
}

# After the run: records that were already there on their first try mean
# the users were not fresh, and such a page proves nothing.
check_fresh() {  # RUN
    local stale
    stale=$(grep -c ' stale ' "$CL_DIR/fails.$1" || true)
    [ "$stale" = 0 ] || fail "$stale first tries were answered 'already recorded today' in run $1"
}

fault_writer() {  # RUN
    writer_start "$1"
    sleep 6
    local w; w=$(cl_writer)
    [ -n "$w" ] || { fail "run $1: HAProxy names no writing node"; wait "$WRITER" || true; return; }
    local others=() n
    for n in "${CL_DB_NODES[@]}"; do [ "$n" = "$w" ] || others+=("$n"); done
    local t; t=$(now)
    cl_db_kill "$w"
    rm -f "$CL_DIR/watch.stop"
    watch_primary "$CL_DIR/watch.$1" "$CL_DIR/watch.stop" "${others[@]}" &
    local watcher=$!
    if [ "${CL_INJECT:-}" = outage ]; then
        # A check that must fail: no database for the rest of the run.
        for n in "${CL_DB_NODES[@]}"; do admin "disable server galera/db$n"; done
    fi
    wait "$WRITER" || true
    touch "$CL_DIR/watch.stop"; wait "$watcher" || true
    if [ "${CL_INJECT:-}" = outage ]; then
        for n in "${CL_DB_NODES[@]}"; do admin "enable server galera/db$n"; done
    fi
    if [ "${CL_INJECT:-}" = lost-row ]; then
        # A check that must fail: one acknowledged workout deleted behind
        # the test's back (on a survivor; Galera carries it to the other).
        local login name
        read -r login name _ <"$CL_DIR/acked.$1"
        cl_sql "${others[0]}" baza -e "DELETE r FROM trening_rzeczywisty r JOIN uzytkownicy u ON u.id_uzytkownik = r.id_uzytkownik
            JOIN cwiczenie c ON c.id_cwiczenie = r.id_cwiczenia WHERE u.login = '$login' AND c.nazwa = '$name'"
    fi
    local gap total missing=""
    gap=$(longest_gap "$CL_DIR/acked.$1" "$t")
    total=$(wc -l <"$CL_DIR/acked.$1")
    for n in "${others[@]}"; do
        check_acked "$n" "$CL_DIR/acked.$1"
        missing+="${missing:+, }db$n $MISSING"
    done
    check_fresh "$1"
    local left
    left=$(cut -d' ' -f2- "$CL_DIR/watch.$1" | sort -u | paste -sd, -)
    printf 'writer node db%s killed, run %s: %s acknowledged, longest pause in writes after the kill %s s, survivors outside the primary component: %s, now writing: db%s, missing: %s\n' \
        "$w" "$1" "$total" "$gap" "${left:-never}" "$(cl_writer)" "$missing"
    echo "$1 $gap $gap" >>"$CL_DIR/failovers"
    [ -z "$left" ] || fail "run $1: a survivor left the primary component ($left)"
    awk -v g="$gap" 'BEGIN { exit !(g > 10) }' && fail "the service was away for $gap s after the writer died"
    # The node comes back and catches up from the others; the writer stays
    # the writer meanwhile (its donor, when it is one, keeps serving).
    local before after
    before=$(cl_writer)
    cl_db_start "$w" >/dev/null || fail "db$w did not rejoin"
    cl_lb_wait_up "galera/db$w" || fail "HAProxy does not take db$w back"
    sleep 2
    after=$(cl_writer)
    [ "$after" = "$before" ] || fail "run $1: the writer moved from db$before to db$after while db$w rejoined"
    grep -h "requested state transfer" "$CL_DIR/db$w/data/err.log" | tail -n1 | sed 's/.*WSREP: /  rejoin: /'
}

fault_instance() {  # RUN
    writer_start "$1"
    sleep 6
    local t; t=$(now)
    cl_app_kill 2
    wait "$WRITER" || true
    local gap total m denied
    gap=$(longest_gap "$CL_DIR/acked.$1" "$t")
    total=$(wc -l <"$CL_DIR/acked.$1")
    denied=$(grep -c denied "$CL_DIR/fails.$1" || true)
    check_acked "$(cl_writer)" "$CL_DIR/acked.$1"; m=$MISSING
    check_fresh "$1"
    printf 'instance killed, run %s: %s acknowledged, %s pages asked for a new login, longest pause %s s, missing %s\n' \
        "$1" "$total" "$denied" "$gap" "$m"
    local after
    after=$(awk -v t="$t" '$4 > t + 3 {print $1}' "$CL_DIR/acked.$1" | sort -u | wc -l)
    [ "$after" = "$USERS" ] || fail "only $after of $USERS users wrote again after the instance died"
    cl_app_start 2
    cl_lb_wait_up sztanga/app2
}

fault_partition() {  # RUN
    writer_start "$1"
    sleep 4
    # The writing node loses the others: every packet on its link is dropped.
    local c; c=$(cl_writer)
    [ -n "$c" ] || { fail "run $1: HAProxy names no writing node"; wait "$WRITER" || true; return; }
    cl_ns "db$c" nft -f - <<'NFT'
table inet cut {
  chain in { type filter hook input priority 0; policy accept; iifname "eth0" drop; }
  chain out { type filter hook output priority 0; policy accept; oifname "eth0" drop; }
}
NFT
    local status="" i
    for i in $(seq 1 100); do
        status=$(cl_wsrep "$c" WSREP_CLUSTER_STATUS)
        [ "$status" = non-Primary ] && break
        sleep 0.1
    done
    local refused=no
    if ! cl_sql "$c" baza -e "INSERT INTO wymiary (id_uzytkownik, wymiar, nazwa, data) VALUES (1, 1, 'waga', '2026-01-01')" \
        >/dev/null 2>&1; then refused=yes; fi
    [ "$status" = non-Primary ] || fail "the cut-off node stayed $status"
    [ "$refused" = yes ] || fail "the cut-off node accepted a write"
    sleep 6
    cl_ns "db$c" nft delete table inet cut
    wait "$WRITER" || true
    for i in $(seq 1 300); do
        [ "$(cl_wsrep "$c" WSREP_LOCAL_STATE_COMMENT)" = Synced ] && [ "$(cl_wsrep "$c" WSREP_CLUSTER_SIZE)" = 3 ] && break
        sleep 0.1
    done
    local total m same=yes n
    total=$(wc -l <"$CL_DIR/acked.$1")
    for n in 1 2 3; do cl_checksums "$n" >"$CL_DIR/sum.$n"; done
    cmp -s "$CL_DIR/sum.1" "$CL_DIR/sum.2" && cmp -s "$CL_DIR/sum.1" "$CL_DIR/sum.3" || same=no
    check_acked "$c" "$CL_DIR/acked.$1"; m=$MISSING
    check_fresh "$1"
    printf 'writing node db%s cut off, run %s: it went %s, a direct write refused: %s; %s acknowledged meanwhile; after healing: %s, size %s, missing on it %s, checksums identical: %s\n' \
        "$c" "$1" "$status" "$refused" "$total" "$(cl_wsrep "$c" WSREP_LOCAL_STATE_COMMENT)" "$(cl_wsrep "$c" WSREP_CLUSTER_SIZE)" "$m" "$same"
    [ "$same" = yes ] || fail "tables differ between the nodes after healing: $(diff "$CL_DIR/sum.1" "$CL_DIR/sum.2"; diff "$CL_DIR/sum.1" "$CL_DIR/sum.3")"
    cl_lb_wait_up "galera/db$c" || fail "HAProxy does not take db$c back"
}

# Every node killed at once under steady writes, then brought back with
# deploy/galera/recover.sh: each node's position recovered, the highest
# marked safe and bootstrapped, the others started from theirs.  Every
# acknowledged workout must be on every node, and the tables equal.
recovery() {  # RUNS
    local runs=${1:-1} r
    CL_APPS=3 cl_up
    seed_names
    echo "[load: $(cut -d' ' -f1-3 /proc/loadavg)]"
    for r in $(seq 1 "$runs"); do recovery_run "recovery$r"; done
    cl_down quiet
}

recovery_run() {  # RUN
    writer_start "$1"
    sleep 6
    local n t0 positions=() states=""
    # Within milliseconds of one another, as in a power cut.
    for n in "${CL_DB_NODES[@]}"; do cl_db_kill "$n"; done
    cl_log "run $1: every node killed"
    wait "$WRITER" || true
    for n in "${CL_DB_NODES[@]}"; do
        states+="db$n $(sed -nE 's/^(seqno|safe_to_bootstrap): *//p' "$CL_DIR/db$n/data/grastate.dat" | paste -sd/ -); "
    done
    t0=$(now)
    local p
    for n in "${CL_DB_NODES[@]}"; do
        p=$(cl_ns "db$n" "$here/deploy/galera/recover.sh" position -- --defaults-file="$CL_DIR/db$n/my.cnf" --user=mysql) ||
            { fail "db$n: no position recovered"; return; }
        positions+=("$p")
    done
    cl_log "run $1: positions ${positions[*]}"
    local first
    first=$("$here/deploy/galera/recover.sh" pick "${positions[@]}") || { fail "no node to bootstrap from"; return; }
    "$here/deploy/galera/recover.sh" mark-safe "$CL_DIR/db$first/data" || fail "db$first not marked safe"
    cl_db_start "$first" bootstrap "${positions[$((first - 1))]}" || fail "db$first did not bootstrap"
    for n in "${CL_DB_NODES[@]}"; do
        [ "$n" = "$first" ] || cl_db_start "$n" join "${positions[$((n - 1))]}" || fail "db$n did not rejoin"
    done
    for n in "${CL_DB_NODES[@]}"; do cl_lb_wait_up "galera/db$n" || fail "HAProxy does not take db$n back"; done
    local took total missing="" same=yes
    took=$(awk -v a="$t0" -v b="$(now)" 'BEGIN { printf "%.1f", b - a }')
    total=$(wc -l <"$CL_DIR/acked.$1")
    for n in "${CL_DB_NODES[@]}"; do
        check_acked "$n" "$CL_DIR/acked.$1"
        missing+="${missing:+, }db$n $MISSING"
        cl_checksums "$n" >"$CL_DIR/sum.$n"
    done
    check_fresh "$1"
    cmp -s "$CL_DIR/sum.1" "$CL_DIR/sum.2" && cmp -s "$CL_DIR/sum.1" "$CL_DIR/sum.3" || same=no
    [ "$same" = yes ] || fail "tables differ between the nodes after the recovery"
    printf 'all nodes killed, run %s: grastate.dat said %s positions %s, bootstrapped db%s, all synced in %s s; %s acknowledged, missing: %s, checksums identical: %s\n' \
        "$1" "$states" "${positions[*]}" "$first" "$took" "$total" "$missing" "$same"
}

# Steady writes without a fault: acknowledged workouts per second, RUNS
# times (CL_DB_ARGS adds mariadbd options to every node, for instance
# --innodb-flush-log-at-trx-commit=1).
writes() {  # RUNS
    local runs=${1:-3} r total
    CL_APPS=3 cl_up
    seed_names
    echo "[load: $(cut -d' ' -f1-3 /proc/loadavg)] ${CL_DB_ARGS:-node.cnf as it is}"
    for r in $(seq 1 "$runs"); do
        writer_start "writes$r"
        wait "$WRITER" || true
        total=$(wc -l <"$CL_DIR/acked.writes$r")
        check_acked "$(cl_writer)" "$CL_DIR/acked.writes$r"
        check_fresh "writes$r"
        printf 'steady writes, run %s: %s acknowledged in %s s, %s per second, missing %s\n' "$r" "$total" "$FAULT_SECS" \
            "$(awk -v n="$total" -v s="$FAULT_SECS" 'BEGIN { printf "%.0f", n / s }')" "$MISSING"
    done
    echo "[load after: $(cut -d' ' -f1-3 /proc/loadavg)]"
    cl_down quiet
}

faults() {
    local runs=${1:-3} kinds=${2:-writer instance partition} kind r
    CL_APPS=3 cl_up
    seed_names
    echo "[load: $(cut -d' ' -f1-3 /proc/loadavg)]"
    : >"$CL_DIR/failovers"
    for kind in $kinds; do
        for r in $(seq 1 "$runs"); do "fault_$kind" "$kind$r"; done
    done
    if [ -s "$CL_DIR/failovers" ]; then
        sort -k3 -n "$CL_DIR/failovers" | awk '{ g[NR] = $3 } END {
            printf "writer kills: %d; longest pause in writes after the kill: min %.2f s, median %.2f s, max %.2f s\n", NR, g[1], g[int((NR + 1) / 2)], g[NR] }'
    fi
    echo "[load after: $(cut -d' ' -f1-3 /proc/loadavg)]"
    cl_down quiet
}

trap 'cl_down quiet' EXIT
case "$cmd" in
up) trap - EXIT; CL_KEEP=1 cl_up ;;
down) trap - EXIT; cl_down ;;
throughput) throughput ;;
faults) faults "${3:-3}" "${4:-writer instance partition}" ;;
recovery) recovery "${3:-1}" ;;
writes) writes "${3:-3}" ;;
all) throughput; faults 3 ;;
*) echo "usage: $0 up|down|throughput|faults|recovery|writes|all [BUILD]" >&2; exit 2 ;;
esac
[ "$failures" = 0 ] || { echo "cluster: $failures check(s) failed"; exit 1; }
