#!/usr/bin/env bash
# The scaled-out deployment's short check for the test command: a workout
# recorded through HAProxy is on every Galera node, and one more is recorded
# after the writing node dies.  Runs in network namespaces made and removed by
# bench/cluster_lib.sh (as bench/cluster.sh does); root only, about 20 s,
# leaves nothing behind.
#   tests/cluster_smoke.sh [BUILD]
set -euo pipefail
export CL_BUILD=${1:-${CL_BUILD:-build}}
here=$(cd "$(dirname "$0")/.." && pwd)
# shellcheck source=bench/cluster_lib.sh
. "$here/bench/cluster_lib.sh"
[ "$(id -u)" -eq 0 ] || { echo "cluster smoke: run as root (network namespaces)" >&2; exit 2; }
# The namespaces and the data directory are those of bench/cluster.sh: one
# run of either at a time.
exec 9>/run/sztanga-cluster.lock
flock -n 9 || { echo "cluster smoke: another cluster run is in progress" >&2; exit 2; }

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# One browser's POST through HAProxy; the page on stdout.  The cookies are
# kept by hand: behind a trusted proxy Sztanga marks its cookie Secure (the
# real deployment has TLS in front), which curl would keep from plain HTTP.
smoke_post() {  # PATH DATA
    local jar="$CL_DIR/smoke.cookies" cookie=""
    [ -f "$jar" ] && cookie=$(paste -sd';' "$jar" | sed 's/;/; /g')
    cl_ns client curl -s -m 15 -D "$CL_DIR/smoke.head" ${cookie:+-H "Cookie: $cookie"} --data "$2" "http://$CL_LB$1"
    local name value
    tr -d '\r' <"$CL_DIR/smoke.head" | sed -n 's/^[Ss]et-[Cc]ookie: \([^=;]*\)=\([^;]*\).*/\1 \2/p' |
        while read -r name value; do
            { grep -v "^$name=" "$jar" 2>/dev/null || true; echo "$name=$value"; } >"$jar.new"
            mv "$jar.new" "$jar"
        done
}

# True when Sztanga answered the POST with its own page: HAProxy's error
# pages (502 when an instance closes a request it abandoned) are HTML too.
smoke_page() {  # PATH DATA
    smoke_post "$1" "$2" | grep -q '</html>' && head -n1 "$CL_DIR/smoke.head" | grep -q '^HTTP/[0-9.]* 200'
}

smoke_has() {  # NODE NAME: is the workout of cl-smoke for NAME stored there?
    [ "$(cl_sql "$1" baza -e "SELECT COUNT(*) FROM trening_rzeczywisty r JOIN cwiczenie c ON c.id_cwiczenie = r.id_cwiczenia
        JOIN uzytkownicy u ON u.id_uzytkownik = r.id_uzytkownik WHERE u.login = 'cl-smoke' AND c.nazwa = '$2'")" = 1 ]
}

smoke() {
    local t0=$SECONDS
    CL_APPS=2 cl_up
    cl_sql 1 baza -e "INSERT INTO cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik) VALUES
        ('clw-smoke-1', 'opis', 'nogi', '', 1), ('clw-smoke-2', 'opis', 'nogi', '', 1)"
    smoke_post /rejestracja/ 'Login=cl-smoke&Haslo=haslo-cl-smoke' >/dev/null
    smoke_post /logowanie 'Login=cl-smoke&Haslo=haslo-cl-smoke' >/dev/null
    grep -q '^logowanie=.' "$CL_DIR/smoke.cookies" || fail "no session through HAProxy"
    smoke_page /wypisz/ 'Akcja=zatwierdz&Nazwa=clw-smoke-1&Ciezar=60&Powtorzenia=5&Serie=3' ||
        fail "no page for a workout through HAProxy"
    local n
    for n in 1 2 3; do smoke_has "$n" clw-smoke-1 || fail "the workout is not on db$n"; done
    cl_db_kill 1
    local ok=""
    for _ in $(seq 1 40); do
        if smoke_page /wypisz/ 'Akcja=zatwierdz&Nazwa=clw-smoke-2&Ciezar=60&Powtorzenia=5&Serie=3'; then
            ok=1
            break
        fi
        sleep 0.5
    done
    [ -n "$ok" ] || fail "no workout recorded within 20 s after the writing node died"
    for n in 2 3; do smoke_has "$n" clw-smoke-2 || fail "the second workout is not on db$n"; done
    echo "cluster smoke: $((SECONDS - t0)) s, $failures failure(s)"
}

trap 'cl_down quiet' EXIT
smoke
[ "$failures" = 0 ] || { echo "cluster smoke: $failures check(s) failed"; exit 1; }
