#!/usr/bin/env bash
# How low MariaDB's CPU per GET /wypisz/ can go while its statements and its
# fresh connection stay as they are (a user with 10 plan rows: 5 statement
# texts, 14 executions), measured in two parts on a private database:
#   1. the statements' own work inside the server: each text prepared once in
#      a stored procedure and executed LOOPS times there, with no client and no
#      network in between (a row-returning statement reads INTO variables, or
#      is counted in a derived table, which the server merges); the cost of
#      the loop itself, measured with a trivial statement, is taken off;
#   2. the way they travel: bench/db_floor.cpp opens a connection through the
#      socket, runs the same number of texts and executions of "SELECT ?" as
#      the server does, and closes it;
# then the server's CPU per real /wypisz/ from one client (curl, COUNT
# requests), to compare with the sum of the two parts.
#   bench/db_floor.sh [BUILD_DIR] [COUNT] [LOOPS]     (build, 2000, 20000)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export BENCH_BUILD=${1:-${BENCH_BUILD:-$here/build}}
count=${2:-2000}
loops=${3:-20000}
export BENCH_DIR=${BENCH_DIR:-$here/var/bench-floor}
. "$here/bench/lib.sh"
BENCH_DB_PORT=$(bench_free_port 24900)
BENCH_PORT=$(bench_free_port 18900)
BENCH_URL=http://127.0.0.1:$BENCH_PORT
floor=$BENCH_BUILD/db_floor
if [ ! -x "$floor" ] || [ "$here/bench/db_floor.cpp" -nt "$floor" ]; then
    # shellcheck disable=SC2046
    g++ -O2 -std=c++20 "$here/bench/db_floor.cpp" $(mariadb_config --cflags --libs) -o "$floor"
fi
trap bench_stop EXIT
bench_start
bench_server_stop
BENCH_SERVER_ENV="SZTANGA_DB_SOCKET=$SZTANGA_TESTDB_SOCKET ${BENCH_SERVER_ENV:-}" bench_server_start
login=floor$(date +%s)
bench_user "$login"
uid=$(bench_sql -N -e "SELECT id_uzytkownik FROM uzytkownicy WHERE login='$login'")
name=$(bench_sql -N -e "SELECT nazwa FROM cwiczenie WHERE uzytkownik=$uid LIMIT 1")
dbPid=$(bench_db_pid)
tick=$(getconf CLK_TCK)
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
root() { mariadb --no-defaults --socket="$SZTANGA_TESTDB_SOCKET" -uroot "$@"; }
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg)"

root baza <<'SQL'
DROP PROCEDURE IF EXISTS floor_loop;
DELIMITER //
CREATE PROCEDURE floor_loop(n INT, q TEXT, params INT)
BEGIN
    DECLARE i INT DEFAULT 0;
    SET @floor_q = q;
    PREPARE s FROM @floor_q;
    WHILE i < n DO
        IF params = 1 THEN EXECUTE s USING @floor_u;
        ELSE EXECUTE s USING @floor_name, @floor_u, @floor_u; END IF;
        SET i = i + 1;
    END WHILE;
    DEALLOCATE PREPARE s;
END//
CREATE PROCEDURE floor_prepare(n INT, q TEXT)
BEGIN
    DECLARE i INT DEFAULT 0;
    SET @floor_q = q;
    WHILE i < n DO PREPARE s FROM @floor_q; SET i = i + 1; END WHILE;
    DEALLOCATE PREPARE s;
END//
DELIMITER ;
SQL

# Microseconds of server CPU per execution of CALL ARGS.
in_server() {
    local d0 d1
    d0=$(cpu_ticks "$dbPid")
    root baza -e "SET @floor_u='$uid', @floor_name='$name'; CALL $1"
    d1=$(cpu_ticks "$dbPid")
    awk -v d="$((d1 - d0))" -v t="$tick" -v n="$loops" 'BEGIN { printf "%.1f", d / t / n * 1e6 }'
}
count_stmt="SELECT COUNT(*) INTO @x FROM baza.trening_rzeczywisty AS a, baza.cwiczenie AS b WHERE a.id_cwiczenia=b.id_cwiczenie AND b.nazwa=? AND a.id_uzytkownik=? AND (b.uzytkownik=? OR b.uzytkownik=1)"
declare -A stmt times
stmt[rodzaj]="SELECT rodzaj_treningu INTO @x FROM baza.zmiany WHERE id_uzytkownik=?"
stmt[plan]="SELECT COUNT(*) INTO @x FROM (SELECT N.serie, N.powtorzenia, P.nazwa, N.ciezar FROM baza.trening_cel AS N, baza.cwiczenie AS P WHERE P.id_cwiczenie = N.id_cwiczenie AND N.id_uzytkownik=?) AS t"
stmt[ustawienia]="SELECT ciezar_dodaj, powtorzenie_dodaj, co_ile_ciezar, co_ile_powtorzenie INTO @a, @b, @c, @d FROM baza.zmiany WHERE id_uzytkownik=?"
stmt[cele]="SELECT COUNT(*) INTO @x FROM (SELECT P.nazwa, N.ciezar, N.powtorzenia, N.ostatni_wzrost FROM baza.trening_cel AS N, baza.cwiczenie AS P WHERE P.id_cwiczenie = N.id_cwiczenie and N.id_uzytkownik=?) AS t"
trivial=$(in_server "floor_loop($loops, 'SELECT ? INTO @x', 1)")
trivialPrepare=$(in_server "floor_prepare($loops, 'SELECT ?')")
echo "== 1. inside the server, us of CPU per execution ($loops each; the loop's own cost taken off:" \
     "$trivial per execution, $trivialPrepare per prepare)"
for k in rodzaj plan ustawienia cele; do
    times[$k]=$(awk -v a="$(in_server "floor_loop($loops, '${stmt[$k]}', 1)")" -v b="$trivial" 'BEGIN { printf "%.1f", a - b }')
    echo "   $k: ${times[$k]}"
done
times[count]=$(awk -v a="$(in_server "floor_loop($loops, '$count_stmt', 3)")" -v b="$trivial" 'BEGIN { printf "%.1f", a - b }')
echo "   count of one exercise's workouts (10 per request): ${times[count]}"
prep=0
for q in "${stmt[rodzaj]}" "${stmt[plan]}" "${stmt[ustawienia]}" "${stmt[cele]}" "$count_stmt"; do
    p=$(awk -v a="$(in_server "floor_prepare($loops, '$q')")" -v b="$trivialPrepare" 'BEGIN { printf "%.1f", a - b }')
    prep=$(awk -v a="$prep" -v b="$p" 'BEGIN { print a + b }')
done
echo "   the five prepares together: $prep"
work=$(awk -v r="${times[rodzaj]}" -v p="${times[plan]}" -v u="${times[ustawienia]}" -v c="${times[cele]}" \
    -v n="${times[count]}" -v q="$prep" 'BEGIN { printf "%.0f", r + p + u + c + 10 * n + q }')
echo "   one /wypisz/: $work us"

echo "== 2. the way they travel ($count requests, one client)"
travel=$("$floor" "$dbPid" "$SZTANGA_TESTDB_SOCKET" "$count" 5 14)
echo "$travel" | sed 's/^/   /'
travelUs=$(sed -n 's/^connect, .*: \([0-9]*\) us.*/\1/p' <<<"$travel")

echo "== 3. the real page ($count requests, one client)"
for _ in $(seq 1 "$count"); do printf 'url = "%s"\noutput = "/dev/null"\n' "$BENCH_URL/wypisz/"; done >"$BENCH_DIR/urls"
d0=$(cpu_ticks "$dbPid")
curl -s -H "Cookie: $COOKIE" --config "$BENCH_DIR/urls"
d1=$(cpu_ticks "$dbPid")
real=$(awk -v d="$((d1 - d0))" -v t="$tick" -v n="$count" 'BEGIN { printf "%.0f", d / t / n * 1e6 }')
echo "   mariadbd CPU per /wypisz/: $real us"
echo "== floor: $work + $travelUs = $((work + travelUs)) us per /wypisz/ (measured $real us; goal 1500)"
echo "load average at the end: $(cut -d' ' -f1-3 /proc/loadavg)"
