#!/usr/bin/env bash
# Attacks of somebody with a few addresses and a free account, each run
# against an older build and this one in the same run, with a normal user's
# latency beside it (bench/attack_clients.py, loopback addresses only):
#   - right-password logins to the attacker's own account from 3 addresses
#     (96 connections): another user's logins get in, and how fast;
#   - 1,100 connections dripping their heads (a line every 0.5 s) from 34 and
#     from 200 addresses: another user's /wypisz/ (goal: under 100 ms);
#   - 10 wrong guesses at an account, then its owner from a new address;
#   - a login form posted by another site's page: is the session left alone;
#   - every hashing child killed, then 120 logins: the server's memory;
#   - 60 simultaneous plan adds at 195 of 200 rows, 40 measurement posts;
#   - a login name with U+2028 and U+200B: raw or escaped on the console.
#   bench/attacks.sh OLD_TREE [NEW_TREE]
# Each TREE is a source tree with its build in TREE/build (the server and its
# www); its own scripts/database.sh makes its database.  NEW_TREE defaults to
# this one.  An older one:  mkdir -p var/old && git archive COMMIT | tar -x -C
# var/old && cp -r static/vendor var/old/static/ && cmake -S var/old -B
# var/old/build -DCMAKE_BUILD_TYPE=Release && cmake --build var/old/build -j8
# --target sztanga.  ATTACK_SECS (12) is the length of the login flood,
# HEADS_SECS (22) of the dripping heads (past the 10 s head deadline).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
old=$(cd "${1:?OLD_TREE}" && pwd)
new=$(cd "${2:-$here}" && pwd)
secs=${ATTACK_SECS:-12}
work=${BENCH_DIR:-$here/var/bench-attacks}
ulimit -n "$(ulimit -Hn)"
clients() { python3 "$here/bench/attack_clients.py" "$@"; }
free_port() {
    python3 - "$1" <<'PY'
import socket, sys
p = int(sys.argv[1])
while True:
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", p)); break
    except OSError:
        p += 1
    finally:
        s.close()
print(p)
PY
}

tree="" db="" port="" pid=""
sql() { mariadb --no-defaults --socket="$db/sock" -uroot -N baza "$@"; }
server_start() {
    (cd "$tree/build/www" && exec env SZTANGA_HTTP_PORT="$port" "$tree/build/sztanga" \
        >>"$work/server.out" 2>>"$work/server.err") &
    pid=$!
    for _ in $(seq 1 100); do curl -s -o /dev/null "http://127.0.0.1:$port/start/" && return 0; sleep 0.05; done
    echo "attacks: the server of $tree did not start" >&2
    cat "$work/server.err" >&2
    return 1
}
server_stop() {
    [ -n "$pid" ] || return 0
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
}
cleanup() {
    server_stop
    [ -z "$db" ] || "$tree/scripts/database.sh" stop "$db" >/dev/null 2>&1 || true
}
trap cleanup EXIT
register() { curl -s -o /dev/null --data-urlencode "Login=$1" --data-urlencode "Haslo=haslo-$1" "http://127.0.0.1:$port/rejestracja/"; }
cookie() {
    curl -s -D - -o /dev/null --data-urlencode "Login=$1" --data-urlencode "Haslo=haslo-$1" "http://127.0.0.1:$port/logowanie" |
        tr -d '\r' | sed -n 's/^[Ss]et-[Cc]ookie: \(logowanie=[0-9a-f]*\).*/\1/p'
}
fresh() {
    server_stop
    server_start
    COOKIE=$(cookie ofiara)
}

run() {
    local label=$1
    tree=$2
    echo "==== $label: $tree ($(cat "$tree/COMMIT" 2>/dev/null || git -C "$tree" log -1 --format=%h))"
    rm -rf "$work"
    mkdir -p "$work"
    db=$work/db
    "$tree/scripts/database.sh" start "$db" "$(free_port 34760)" >/dev/null
    # shellcheck disable=SC1091
    . "$db/env"
    port=$(free_port 34780)
    server_start
    for u in ofiara napastnik wlasciciel; do register "$u"; done
    # 120 more lifters with ofiara's password, for the logins at once.
    sql -e "INSERT INTO uzytkownicy (login, haslo) SELECT CONCAT('lifter', seq), (SELECT haslo FROM uzytkownicy
            WHERE login='ofiara') FROM seq_1_to_120"
    COOKIE=$(cookie ofiara)
    local id
    id=$(sql -e "SELECT id_uzytkownik FROM uzytkownicy WHERE login='ofiara'")
    sql -e "INSERT INTO cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik)
                SELECT CONCAT('Limit ', seq), '', 'nogi', '', 1 FROM seq_1_to_260;
            INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie)
                SELECT id_cwiczenie, $id, 10, 60, 3 FROM cwiczenie WHERE nazwa LIKE 'Limit %'
                ORDER BY id_cwiczenie LIMIT 195"
    echo "-- right-password logins to the attacker's own account, 96 connections from 3 addresses"
    clients logins "$port" "$secs"
    for spread in 34 200; do
        fresh
        echo "-- 1,100 dripping heads from $spread addresses"
        clients heads "$port" "${HEADS_SECS:-22}" "$spread" "$COOKIE"
    done
    fresh
    echo "-- the owner locked out by guesses"
    clients lockout "$port"
    echo "-- simultaneous posts at the quotas"
    clients quotas "$port" "$COOKIE"
    echo "plan rows: $(sql -e "SELECT COUNT(*) FROM trening_cel WHERE id_uzytkownik=$id") (quota 200)," \
        "today's weight posts: $(sql -e "SELECT COUNT(*) FROM wymiary WHERE id_uzytkownik=$id AND nazwa='waga'") (quota 10)"
    echo "-- a login posted by another site's page"
    clients crosssite "$port" "$COOKIE"
    echo "-- a login name with U+2028 and U+200B on the console"
    curl -s -o /dev/null --data-urlencode "Login=linia$(printf '\xe2\x80\xa8')druga$(printf '\xe2\x80\x8b')" \
        --data-urlencode "Haslo=x" "http://127.0.0.1:$port/rejestracja/"
    sleep 0.2
    if LC_ALL=C grep -q "$(printf 'linia\xe2\x80\xa8druga')" "$work/server.out"; then
        echo "console: written raw"
    else
        echo "console: $(LC_ALL=C grep -a -o 'linia[^ ]*druga[^ ]*' "$work/server.out" | head -1)"
    fi
    fresh
    echo "-- every hashing child killed, then 2 x 60 logins at once"
    clients children "$port" "$pid" 3
    echo "load: $(uptime)"
    cleanup
    db=""
}

echo "machine: $(nproc) cores; $(uptime)"
run before "$old"
run after "$new"
