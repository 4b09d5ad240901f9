# Shared by the load and fault scripts: a private database, the server, and a
# logged-in user with a plan and a workout history.  Source it; call
#   bench_start            (private MariaDB on $BENCH_DB_PORT, server on $BENCH_PORT)
#   bench_user LOGIN       (registers, logs in, seeds 10 plan rows x 10 workouts; sets COOKIE)
#   bench_stop
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
BENCH_DIR=${BENCH_DIR:-$here/var/bench}
BENCH_DB_PORT=${BENCH_DB_PORT:-33210}
BENCH_PORT=${BENCH_PORT:-18099}
BENCH_URL=http://127.0.0.1:$BENCH_PORT

bench_start() {
    mkdir -p "$BENCH_DIR"
    "$here/scripts/testdb.sh" start "$BENCH_DIR/db" "$BENCH_DB_PORT"
    # shellcheck disable=SC1091
    . "$BENCH_DIR/db/env"
    (cd "$here/build/www" && SZTANGA_HTTP_PORT=$BENCH_PORT exec "$here/build/sztanga" \
        >"$BENCH_DIR/server.out" 2>"$BENCH_DIR/server.err") &
    SERVER_PID=$!
    for _ in $(seq 1 100); do curl -s -o /dev/null "$BENCH_URL/start/" && return 0; sleep 0.05; done
    echo "bench: server did not start" >&2; cat "$BENCH_DIR/server.err" >&2; return 1
}

bench_sql() { MYSQL_PWD="$SZTANGA_DB_PASSWORD" mariadb --no-defaults -h127.0.0.1 -P"$BENCH_DB_PORT" -u"$SZTANGA_DB_USER" baza "$@"; }

bench_user() {
    local login=$1
    curl -s -o /dev/null --data-urlencode "Login=$login" --data-urlencode "Haslo=haslo-$login" "$BENCH_URL/rejestracja/"
    COOKIE=$(curl -s -D - -o /dev/null --data-urlencode "Login=$login" --data-urlencode "Haslo=haslo-$login" \
        "$BENCH_URL/logowanie" | tr -d '\r' | sed -n 's/^[Ss]et-[Cc]ookie: \(logowanie=[0-9a-f]*\).*/\1/p')
    [ -n "$COOKIE" ] || { echo "bench: login failed" >&2; return 1; }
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

bench_stop() {
    if [ -n "${SERVER_PID:-}" ]; then
        kill "$SERVER_PID" 2>/dev/null || true
        wait "$SERVER_PID" 2>/dev/null || true
        SERVER_PID=""
    fi
    "$here/scripts/testdb.sh" stop "$BENCH_DIR/db"
}
