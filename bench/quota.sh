#!/usr/bin/env bash
# One user's data cannot cost the server what it costs another: an account
# that posts one own-exercise name N times (N=1000, cheap posts), then N
# distinct names, plans the name once and logs it once.  Figures: the rows
# stored and refused, the account's own /wyniki/ and /wypisz/ (time, bytes),
# the console output of one /wyniki/, and another user's /wyniki/ latency
# before and while the account's clients load its pages (goal: the quota
# holds, p99 under 200 ms).       bench/quota.sh [BUILD]
# QUOTA_N (1000), QUOTA_SECS (20), QUOTA_CLIENTS (10) change the run.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
BENCH_BUILD=${1:-$here/build}
BENCH_DIR=${BENCH_DIR:-$here/var/bench-quota}
# shellcheck source=bench/lib.sh
. "$here/bench/lib.sh"
BENCH_DB_PORT=$(bench_free_port 33400)
BENCH_PORT=$(bench_free_port 18400)
BENCH_URL=http://127.0.0.1:$BENCH_PORT
N=${QUOTA_N:-1000}
SECS=${QUOTA_SECS:-20}
CLIENTS=${QUOTA_CLIENTS:-10}
trap bench_stop EXIT
fail=0
clients() { python3 "$here/bench/quota_clients.py" "$@"; }

bench_start
bench_user ofiara
victim=$COOKIE
curl -s -o /dev/null --data-urlencode "Login=napastnik" --data-urlencode "Haslo=haslo-napastnik" "$BENCH_URL/rejestracja/"
bench_login napastnik
attacker=$COOKIE
aid=$(bench_sql -N -e "SELECT id_uzytkownik FROM uzytkownicy WHERE login='napastnik'")
own() { bench_sql -N -e "SELECT COUNT(*) FROM cwiczenie WHERE uzytkownik=$aid"; }

echo "machine: $(uptime)"
base=$(clients load "$BENCH_PORT" "$attacker" "$victim" 5 0)
echo "another user's /wyniki/ alone:          $(echo "$base" | awk '/^victim/ {print $2 " requests, p50 " $3 " ms, p99 " $4 " ms, max " $5 " ms"}')"

out=$(clients posts "$BENCH_PORT" "$attacker" /dodajcwiczenie/ Nazwa "Wiosłowanie" "$N")
echo "$N posts of one name:                  $(own) stored, $(echo "$out" | awk '/^refused/ {print $2}') refused, $(echo "$out" | awk '/^sent/ {print $2}') s"
[ "$(own)" = 1 ] || { echo "FAIL: one owner holds one name once"; fail=1; }
out=$(clients posts "$BENCH_PORT" "$attacker" /dodajcwiczenie/ Nazwa "Ćwiczenie" "$N" distinct)
echo "$N posts of distinct names:            $(own) stored in all, $(echo "$out" | awk '/^refused/ {print $2}') refused, $(echo "$out" | awk '/^sent/ {print $2}') s"
[ "$(own)" -le 500 ] || { echo "FAIL: more than 500 own exercises stored"; fail=1; }

curl -s -o /dev/null -b "$attacker" --data-urlencode "Nazwa=Wiosłowanie" -d "Powtorzenia=10&Ciezar=60&Serie=3" "$BENCH_URL/planer/"
curl -s -o /dev/null -b "$attacker" --data-urlencode "Nazwa=Wiosłowanie" -d "Akcja=zatwierdz&Powtorzenia=10&Ciezar=60&Serie=3" \
    "$BENCH_URL/wypisz/"
echo "the name planned once and logged once:  $(bench_sql -N -e "SELECT COUNT(*) FROM trening_cel WHERE id_uzytkownik=$aid") plan rows, $(bench_sql -N -e "SELECT COUNT(*) FROM trening_rzeczywisty WHERE id_uzytkownik=$aid") log rows"

before=$(stat -c %s "$BENCH_DIR/server.out")
w=$(clients get "$BENCH_PORT" "$attacker" /wyniki/)
after=$(stat -c %s "$BENCH_DIR/server.out")
echo "the account's /wyniki/:                 $(echo "$w" | awk '{print $1 " s, " $2 " bytes"}'), console $((after - before)) bytes"
w=$(clients get "$BENCH_PORT" "$attacker" /wypisz/)
echo "the account's /wypisz/:                 $(echo "$w" | awk '{print $1 " s, " $2 " bytes"}')"

load=$(clients load "$BENCH_PORT" "$attacker" "$victim" "$SECS" "$CLIENTS")
echo "another user's /wyniki/ meanwhile:      $(echo "$load" | awk '/^victim/ {print $2 " requests, p50 " $3 " ms, p99 " $4 " ms, max " $5 " ms"}') ($CLIENTS clients of the account: $(echo "$load" | awk '/^attacker/ {print $2}') pages in ${SECS} s)"
p99=$(echo "$load" | awk '/^victim/ {print int($4)}')
[ "$p99" -lt 200 ] || { echo "FAIL: another user's p99 ${p99} ms (goal: under 200 ms)"; fail=1; }
exit $fail
