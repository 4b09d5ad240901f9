# Shared by the load and fault scripts: a private database, the server, and a
# logged-in user with a plan and a workout history.  Source it; call
#   bench_start            (private MariaDB on $BENCH_DB_PORT, server on $BENCH_PORT)
#   bench_user LOGIN       (registers, logs in, seeds 10 plan rows x 10 workouts; sets COOKIE)
#   bench_stop
# Settings (environment): BENCH_BUILD (build directory, default build; the
# server runs in BENCH_BUILD/www), BENCH_DIR (database and server logs),
# BENCH_DB_PORT, BENCH_PORT; BENCH_SERVER_ENV holds extra NAME=VALUE words
# for the server (SZTANGA_DB_MAX_CONNECTIONS=16, say), and
# SZTANGA_TESTDB_MAX_CONNECTIONS / SZTANGA_TESTDB_ARGS reach the database.
# More helpers: bench_free_port, bench_proc (RSS, threads, fds of the server),
# bench_server_start / bench_server_stop (the server alone, the database
# staying up), bench_login LOGIN (again, after a restart), bench_db_pid.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_BUILD=${BENCH_BUILD:-$here/build}
BENCH_BUILD=$(cd "$BENCH_BUILD" 2>/dev/null && pwd || echo "$BENCH_BUILD")
BENCH_DIR=${BENCH_DIR:-$here/var/bench}
BENCH_DB_PORT=${BENCH_DB_PORT:-33210}
BENCH_PORT=${BENCH_PORT:-18099}
BENCH_URL=http://127.0.0.1:$BENCH_PORT

# A TCP port on 127.0.0.1 that can be bound now, from START upwards (keep
# START below the ephemeral range, 32768, where client sockets come and go).
bench_free_port() {
    python3 - "${1:-20000}" <<'PY'
import socket, sys
p = int(sys.argv[1])
while True:
    s = socket.socket()
    try:
        s.bind(("127.0.0.1", p))
        break
    except OSError:
        p += 1
    finally:
        s.close()
print(p)
PY
}

# The load generators' connections all come from 127.0.0.1 and stand for many
# clients: the cap per client address is lifted unless BENCH_PER_ADDRESS sets it.
bench_server_start() {
    # shellcheck disable=SC2086
    (cd "$BENCH_BUILD/www" && exec env SZTANGA_HTTP_PORT="$BENCH_PORT" \
        SZTANGA_HTTP_MAX_PER_ADDRESS="${BENCH_PER_ADDRESS:-1000000}" ${BENCH_SERVER_ENV:-} "$BENCH_BUILD/sztanga" \
        >>"$BENCH_DIR/server.out" 2>>"$BENCH_DIR/server.err") &
    SERVER_PID=$!
    for _ in $(seq 1 100); do curl -s -o /dev/null "$BENCH_URL/start/" && return 0; sleep 0.05; done
    echo "bench: server did not start" >&2; cat "$BENCH_DIR/server.err" >&2; return 1
}

bench_server_stop() {
    if [ -n "${SERVER_PID:-}" ]; then
        kill "$SERVER_PID" 2>/dev/null || true
        wait "$SERVER_PID" 2>/dev/null || true
        SERVER_PID=""
    fi
}

# A fresh database each time: the data directory of an earlier run goes.
bench_start() {
    "$here/scripts/database.sh" stop "$BENCH_DIR/db" 2>/dev/null || true
    rm -rf "$BENCH_DIR/db"
    mkdir -p "$BENCH_DIR"
    : >"$BENCH_DIR/server.out"
    : >"$BENCH_DIR/server.err"
    "$here/scripts/database.sh" start "$BENCH_DIR/db" "$BENCH_DB_PORT"
    # shellcheck disable=SC1091
    . "$BENCH_DIR/db/env"
    bench_server_start
}

bench_db_pid() { cat "$BENCH_DIR/db/pid"; }

bench_sql() { MYSQL_PWD="$SZTANGA_DB_PASSWORD" mariadb --no-defaults -h127.0.0.1 -P"$BENCH_DB_PORT" -u"$SZTANGA_DB_USER" baza "$@"; }

# "rss_kib threads fds" of the running server.
bench_proc() {
    local rss threads fds
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$SERVER_PID/status")
    threads=$(awk '/^Threads:/ {print $2}' "/proc/$SERVER_PID/status")
    fds=$(find "/proc/$SERVER_PID/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l)
    echo "$rss $threads $fds"
}

# Logs LOGIN (registered by bench_user) in again, after a server restart.
bench_login() {
    local login=$1
    COOKIE=$(curl -s -D - -o /dev/null --data-urlencode "Login=$login" --data-urlencode "Haslo=haslo-$login" \
        "$BENCH_URL/logowanie" | tr -d '\r' | sed -n 's/^[Ss]et-[Cc]ookie: \(logowanie=[0-9a-f]*\).*/\1/p')
    [ -n "$COOKIE" ] || { echo "bench: login failed" >&2; return 1; }
    export COOKIE
}

bench_user() {
    local login=$1
    curl -s -o /dev/null --data-urlencode "Login=$login" --data-urlencode "Haslo=haslo-$login" "$BENCH_URL/rejestracja/"
    bench_login "$login"
    local id
    id=$(bench_sql -N -e "SELECT id_uzytkownik FROM uzytkownicy WHERE login='$login'")
    bench_sql -e "UPDATE zmiany SET ciezar_dodaj=5, powtorzenie_dodaj=1, co_ile_ciezar=3, co_ile_powtorzenie=7 WHERE id_uzytkownik=$id"
    for i in $(seq 1 10); do
        bench_sql -e "INSERT INTO cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik) VALUES ('bench-$login-$i', 'opis', 'nogi', '', $id);
            INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie)
                SELECT id_cwiczenie, $id, 10, 60, 3 FROM cwiczenie WHERE nazwa='bench-$login-$i';
            INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t)
                SELECT c.id_cwiczenie, $id, 10, 60 + s.seq, 3, DATE_SUB('2026-01-01', INTERVAL s.seq DAY)
                FROM cwiczenie c, seq_1_to_10 s WHERE c.nazwa='bench-$login-$i';"
    done
    export COOKIE
}

# Survives set -e: every step is allowed to fail.  The database's data
# directory and the server's standard output (console lines: hundreds of MB
# after a long run) go too, unless BENCH_KEEP is set.
bench_stop() {
    bench_server_stop
    "$here/scripts/database.sh" stop "$BENCH_DIR/db" || true
    [ -n "${BENCH_KEEP:-}" ] || rm -rf "$BENCH_DIR/db" "$BENCH_DIR/server.out"
}
