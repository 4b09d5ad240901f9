#!/usr/bin/env bash
# The set log, on a private database and server:
#   1. adding one set (POST /seria/dodaj, JSON answer) at 16 and 64
#      connections, 16 users (one per wrk thread): requests/s, latency p50 /
#      p99, and CPU of the server and of mariadbd per request;
#   2. the history page of an exercise with 3,000 sets (600 days of five),
#      and that exercise's day page: requests/s, latency, CPU per request.
# Each user starts with 10 plan rows and 100 day records (bench/lib.sh).
# SERIE_CONNS: the connection counts of part 1, in order (default "16 64";
# below 16, one user per connection).
# SERIE_HISTORIA: sets of history the first exercise of every user holds
# before part 1 (default 0; 3000 is 600 days of five, before 2023); part 1
# then adds to that exercise only (SERIE_CWICZENIA=1), to show what an add costs when the
# exercise has a long history.
#   bench/serie.sh [BUILD_DIR] [SECONDS]     (build, 10)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export BENCH_BUILD=${1:-${BENCH_BUILD:-$here/build}}
secs=${2:-10}
export BENCH_DIR=${BENCH_DIR:-$here/var/bench-serie}
. "$here/bench/lib.sh"
BENCH_DB_PORT=$(bench_free_port 24900)
BENCH_PORT=$(bench_free_port 18900)
BENCH_URL=http://127.0.0.1:$BENCH_PORT
command -v wrk >/dev/null || { echo "bench: wrk is missing (apt-get install wrk)" >&2; exit 1; }
# Seventeen accounts from one address: past the limits of registrations and password hashes per address.
export BENCH_SERVER_ENV="${BENCH_SERVER_ENV:-} SZTANGA_REGISTRATIONS_PER_ADDRESS=0 SZTANGA_LOGIN_HASHES_PER_ADDRESS=0"
trap bench_stop EXIT
bench_start
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) (shared with other work)"

cookies="" logins=""
for i in $(seq 1 16); do
    login=serie$i-$(date +%s)
    bench_user "$login"
    cookies+="${cookies:+|}$COOKIE"
    logins+="${logins:+|}$login"
done
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
tick=$(getconf CLK_TCK)
dbPid=$(bench_db_pid)

# wrk's output, then "rate p50 p99 cpu-server cpu-db" (us per request).
measure() {
    local s0 d0 s1 d1 out n
    s0=$(cpu_ticks "$SERVER_PID"); d0=$(cpu_ticks "$dbPid")
    out=$(wrk "$@")
    s1=$(cpu_ticks "$SERVER_PID"); d1=$(cpu_ticks "$dbPid")
    n=$(awk '/requests in/ { print $1 }' <<<"$out")
    awk -v s="$((s1 - s0))" -v d="$((d1 - d0))" -v n="$n" -v t="$tick" -v out="$out" 'BEGIN {
        split(out, l, "\n"); rate = "?"; p50 = "?"; p99 = "?"; ref = ""
        for (i in l) {
            if (l[i] ~ /^Requests\/sec/) { split(l[i], f, " "); rate = int(f[2]) }
            if (l[i] ~ /^ +50%/) { split(l[i], f, " "); p50 = f[2] }
            if (l[i] ~ /^ +99%/) { split(l[i], f, " "); p99 = f[2] }
            if (l[i] ~ /^refused|Non-2xx/) ref = ref " " l[i]
        }
        printf "%8s %9s %9s %9.0f %9.0f %s\n", rate, p50, p99, s / t / n * 1e6, d / t / n * 1e6, ref }'
}

historia=${SERIE_HISTORIA:-0}
if [ "$historia" -gt 0 ]; then
    dni=$(( (historia + 4) / 5 - 1 ))
    bench_sql -e "INSERT INTO serie (id_uzytkownik, id_cwiczenia, data_t, kolejnosc, powtorzenia, ciezar, rodzaj, rpe)
      SELECT c.uzytkownik, c.id_cwiczenie, DATE_SUB('2022-12-31', INTERVAL d.seq * 2 DAY), k.seq, 5 + k.seq % 3,
             60 + d.seq % 50 + k.seq * 2.5, IF(k.seq = 1, 'rozgrzewka', 'robocza'), IF(k.seq = 1, NULL, 7 + k.seq * 0.5)
      FROM cwiczenie c, seq_0_to_${dni} d, seq_1_to_5 k WHERE c.nazwa LIKE 'bench-serie%-1'"
    export SERIE_CWICZENIA=1
fi
sleep 5  # the database settles after the accounts' rows
echo "== adding one set (POST /seria/dodaj) to exercises of $historia sets of history, ${secs} s each"
printf '%5s %8s %9s %9s %9s %9s\n' conns req/s p50 p99 "us srv" "us db"
for c in ${SERIE_CONNS:-16 64}; do
    printf '%5s ' "$c"
    COOKIES=$cookies LOGINS=$logins measure -t"$((c < 16 ? c : 16))" -c"$c" -d"${secs}s" --latency -s "$here/bench/seria.lua" "$BENCH_URL/seria/dodaj"
done
echo "sets stored: $(bench_sql -N -e 'SELECT COUNT(*) FROM serie')," \
     "day records: $(bench_sql -N -e 'SELECT COUNT(*) FROM trening_rzeczywisty')"

# One user with one exercise of 3,000 sets: 600 days of a warm-up and four working sets.
login=historia-$(date +%s)
bench_user "$login"
uid=$(bench_sql -N -e "SELECT id_uzytkownik FROM uzytkownicy WHERE login='$login'")
bench_sql -e "INSERT INTO cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik) VALUES ('Przysiad-3000', '', 'nogi', '', $uid);
  SET @c = (SELECT id_cwiczenie FROM cwiczenie WHERE nazwa='Przysiad-3000');
  INSERT INTO serie (id_uzytkownik, id_cwiczenia, data_t, kolejnosc, powtorzenia, ciezar, rodzaj, rpe)
    SELECT $uid, @c, DATE_SUB('2026-06-01', INTERVAL d.seq * 2 DAY), k.seq, 5 + k.seq % 3, 60 + d.seq % 50 + k.seq * 2.5,
           IF(k.seq = 1, 'rozgrzewka', 'robocza'), IF(k.seq = 1, NULL, 7 + k.seq * 0.5)
    FROM seq_0_to_599 d, seq_1_to_5 k;
  INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t)
    SELECT @c, $uid, 5, ROUND(70 + d.seq % 50), 4, DATE_SUB('2026-06-01', INTERVAL d.seq * 2 DAY) FROM seq_0_to_599 d;
  INSERT INTO notatki_dnia (id_uzytkownik, id_cwiczenia, data_t, tresc)
    SELECT $uid, @c, DATE_SUB('2026-06-01', INTERVAL d.seq * 10 DAY), 'lewy bark' FROM seq_0_to_119 d;"
echo "== a history of $(bench_sql -N -e "SELECT COUNT(*) FROM serie WHERE id_uzytkownik=$uid") sets, ${secs} s each"
bytes=$(curl -s -b "$COOKIE" "$BENCH_URL/historia/?Nazwa=Przysiad-3000" | wc -c)
echo "history page: $bytes bytes"
printf '%-22s %5s %8s %9s %9s %9s %9s\n' page conns req/s p50 p99 "us srv" "us db"
for c in 1 16; do
    printf '%-22s %5s ' "/historia/ 3000 sets" "$c"
    measure -t"$((c < 4 ? c : 4))" -c"$c" -d"${secs}s" --latency -s "$here/bench/check.lua" \
        "$BENCH_URL/historia/?Nazwa=Przysiad-3000"
done
printf '%-22s %5s ' "/dzien/ of that day" 16
measure -t4 -c16 -d"${secs}s" --latency -s "$here/bench/check.lua" "$BENCH_URL/dzien/?Data=2026-06-01"
