#!/usr/bin/env bash
# The workout log under load: an authenticated GET /wypisz/ for a user with 10
# plan rows and 100 recorded workouts, against a private database and server.
#   bench/wypisz_load.sh [SECONDS] [CONNECTIONS] [BUILD_DIR]   (10 s, 64, build)
# With CO_ILE_CIEZAR=5 (10 workouts per exercise, a multiple) every visit also
# runs the guarded rise statement of each row, which finds it risen already.
# Prints wrk's requests/s, latency percentiles and any errors, then checks
# that a page fetched after the run is a complete log page.
set -euo pipefail
secs=${1:-10}
conns=${2:-64}
. "$(dirname "$0")/lib.sh"
build=$(cd "${3:-$here/build}" && pwd)
command -v wrk >/dev/null || { echo "bench: wrk is missing (apt-get install wrk)" >&2; exit 1; }

# As in lib.sh, but with the server of the chosen build directory.
bench_start() {
    mkdir -p "$BENCH_DIR"
    "$here/scripts/database.sh" start "$BENCH_DIR/db" "$BENCH_DB_PORT"
    # shellcheck disable=SC1091
    . "$BENCH_DIR/db/env"
    (cd "$build/www" && SZTANGA_HTTP_PORT=$BENCH_PORT SZTANGA_HTTP_MAX_PER_ADDRESS=1000000 exec "$build/sztanga" \
        >"$BENCH_DIR/server.out" 2>"$BENCH_DIR/server.err") &
    SERVER_PID=$!
    for _ in $(seq 1 100); do curl -s -o /dev/null "$BENCH_URL/start/" && return 0; sleep 0.05; done
    echo "bench: server did not start" >&2; cat "$BENCH_DIR/server.err" >&2; return 1
}

# Under set -e a failing `wait` inside lib.sh's bench_stop skips the database stop.
bench_stop() {
    if [ -n "${SERVER_PID:-}" ]; then kill "$SERVER_PID" 2>/dev/null || true; wait "$SERVER_PID" 2>/dev/null || true; fi
    "$here/scripts/database.sh" stop "$BENCH_DIR/db"
}

trap bench_stop EXIT
bench_start
login=wypisz$(date +%s%N)
bench_user "$login"
if [ -n "${CO_ILE_CIEZAR:-}" ]; then
    bench_sql -e "UPDATE zmiany z, uzytkownicy u SET z.co_ile_ciezar=${CO_ILE_CIEZAR//[^0-9-]/}
                  WHERE z.id_uzytkownik=u.id_uzytkownik AND u.login='$login'"
fi
echo "plan rows: $(bench_sql -N -e "SELECT COUNT(*) FROM trening_cel c, uzytkownicy u WHERE c.id_uzytkownik=u.id_uzytkownik AND u.login='$login'")," \
     "workouts: $(bench_sql -N -e "SELECT COUNT(*) FROM trening_rzeczywisty r, uzytkownicy u WHERE r.id_uzytkownik=u.id_uzytkownik AND u.login='$login'")"

threads=$(( $(nproc) < 4 ? $(nproc) : 4 ))
wrk -t"$threads" -c"$conns" -d"${secs}s" --latency -s "$here/bench/cookie.lua" "$BENCH_URL/wypisz/" |
    grep -E 'Requests/sec|Latency|50%|90%|99%|Non-2xx|Socket errors|requests in'

page=$(curl -s -H "Cookie: $COOKIE" "$BENCH_URL/wypisz/")
rows=$(grep -c '<th scope="row">' <<<"$page" || true)
if [[ "$page" == *"</html>"* && "$rows" == 10 ]]; then
    echo "page after the run: complete, $rows plan rows"
else
    echo "page after the run: NOT complete ($rows plan rows)" >&2
    exit 1
fi
abandoned=$(wc -l <"$BENCH_DIR/server.err")
echo "abandoned requests (stderr lines): $abandoned"
