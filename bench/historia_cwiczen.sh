#!/usr/bin/env bash
# Every exercise findable and own exercises fixed, on a private database and
# server, for one user at the import's bound of 100,000 log records (250
# exercises, 400 days each; 70 of them own):
#   1. "/wszystkie/" (every exercise with its count, last day and best);
#   2. a merge of an own exercise of 400 days into a shared one that has 200
#      of those days too (one transaction: 200 folded, 200 moved);
#   3. a save of a past day ("/zapiszdzien/").
# Each request is timed by curl; a page reports the median of 20.
#   bench/historia_cwiczen.sh [BUILD_DIR]     (build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export BENCH_BUILD=${1:-${BENCH_BUILD:-$here/build}}
export BENCH_DIR=${BENCH_DIR:-$here/var/bench-historia}
. "$here/bench/lib.sh"
BENCH_DB_PORT=$(bench_free_port 25100)
BENCH_PORT=$(bench_free_port 19100)
BENCH_URL=http://127.0.0.1:$BENCH_PORT
trap bench_stop EXIT
bench_start
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) (shared with other work)"

login=historia-$(date +%s)
bench_user "$login"
id=$(bench_sql -N -e "SELECT id_uzytkownik FROM uzytkownicy WHERE login='$login'")
bench_sql -e "DELETE FROM trening_rzeczywisty WHERE id_uzytkownik=$id; DELETE FROM trening_cel WHERE id_uzytkownik=$id;
    DELETE FROM cwiczenie WHERE uzytkownik=$id;
    INSERT INTO cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik)
        SELECT CONCAT('wspolne-', seq), '', 'nogi', '', 1 FROM seq_1_to_180;
    INSERT INTO cwiczenie (nazwa, opis, rodzaj, zdjecie, uzytkownik)
        SELECT CONCAT('wlasne-', seq), '', 'nogi', '', $id FROM seq_1_to_70;
    INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t)
        SELECT c.id_cwiczenie, $id, 8, 50 + s.seq % 40, 3, DATE_SUB(CURDATE(), INTERVAL s.seq DAY)
        FROM cwiczenie c, seq_1_to_400 s
        WHERE c.nazwa LIKE 'wlasne-%' AND c.uzytkownik=$id OR c.nazwa LIKE 'wspolne-%' AND c.uzytkownik=1;
    -- The merge's target shares every other day with its source.
    DELETE R FROM trening_rzeczywisty R JOIN cwiczenie C ON C.id_cwiczenie=R.id_cwiczenia
        WHERE C.nazwa='wspolne-1' AND R.id_uzytkownik=$id AND DAYOFYEAR(R.data_t) % 2 = 0;
    INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie)
        SELECT id_cwiczenie, $id, 8, 60, 3 FROM cwiczenie WHERE nazwa='wlasne-1' AND uzytkownik=$id;"
echo "records of the user: $(bench_sql -N -e "SELECT COUNT(*) FROM trening_rzeczywisty WHERE id_uzytkownik=$id")"

# Median of 20 GETs of a page, in ms.
median() {
    for _ in $(seq 1 20); do
        curl -s -o /dev/null -w '%{time_total}\n' -H "Cookie: $COOKIE" "$BENCH_URL$1"
    done | sort -n | awk '{ t[NR] = $1 } END { printf "%.1f ms\n", t[int((NR + 1) / 2)] * 1000 }'
}
printf '%-40s %s\n' "/wszystkie/ (250 exercises)" "$(median /wszystkie/)"
printf '%-40s %s\n' "/historia/ of one (400 days)" "$(median '/historia/?Nazwa=wspolne-2')"

zrodlo=$(bench_sql -N -e "SELECT id_cwiczenie FROM cwiczenie WHERE nazwa='wlasne-1' AND uzytkownik=$id")
t=$(curl -s -o "$BENCH_DIR/polacz.html" -w '%{time_total}' -H "Cookie: $COOKIE" --data-urlencode "Akcja=polacz" \
    --data-urlencode "Cwiczenie=$zrodlo" --data-urlencode "Cel=wspolne-1" "$BENCH_URL/edytujcwiczenie/")
printf '%-40s %.1f ms (%s)\n' "merge of 400 days, 200 folded" "$(awk -v t="$t" 'BEGIN { print t * 1000 }')" \
    "$(grep -o 'przeniesiono [^;.]*' "$BENCH_DIR/polacz.html" | head -1)"

dzien=$(date -d yesterday +%F)
bench_sql -e "INSERT INTO trening_cel (id_cwiczenie, id_uzytkownik, powtorzenia, ciezar, serie)
    SELECT id_cwiczenie, $id, 8, 60, 3 FROM cwiczenie WHERE nazwa='wlasne-2' AND uzytkownik=$id;
    DELETE R FROM trening_rzeczywisty R JOIN cwiczenie C ON C.id_cwiczenie=R.id_cwiczenia
        WHERE C.nazwa='wlasne-2' AND R.id_uzytkownik=$id AND R.data_t='$dzien'"
t=$(curl -s -o /dev/null -w '%{time_total} %{http_code}' -H "Cookie: $COOKIE" --data-urlencode "Nazwa=wlasne-2" \
    --data-urlencode "Data=$dzien" --data-urlencode "Powtorzenia=8" --data-urlencode "Ciezar=62,5" \
    --data-urlencode "Serie=3" "$BENCH_URL/zapiszdzien/")
printf '%-40s %.1f ms (status %s)\n' "/zapiszdzien/ (a plan of 1)" "$(awk -v t="${t% *}" 'BEGIN { print t * 1000 }')" "${t#* }"
