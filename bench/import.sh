#!/usr/bin/env bash
# The whole import of a 10 MiB Hevy-style file (bench/import_plik.py) into a
# fresh account through the real server: upload with parse and preview, the
# commit of its records, the same file again (adds nothing), and the export
# of the account's years of daily workouts afterwards.  Figures: wall time of
# each request (curl), the server's resident set before and its peak
# (VmHWM) after, the rows stored.  Goal: preview plus commit under 2 s and
# the peak under 100 MB; each export well under a second.
#                                                   bench/import.sh [BUILD]
# IMPORT_SIZE (10485760) changes the file's size.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
BENCH_BUILD=${1:-$here/build}
BENCH_DIR=${BENCH_DIR:-$here/var/bench-import}
# shellcheck source=bench/lib.sh
. "$here/bench/lib.sh"
BENCH_DB_PORT=$(bench_free_port 33500)
BENCH_PORT=$(bench_free_port 18500)
BENCH_URL=http://127.0.0.1:$BENCH_PORT
SIZE=${IMPORT_SIZE:-10485760}
trap bench_stop EXIT
fail=0

bench_start
bench_sql <"$here/db/seed_admin.sql"
bench_sql <"$here/db/seed_cwiczenia.sql"
curl -s -o /dev/null --data-urlencode "Login=importer" --data-urlencode "Haslo=haslo-importer" "$BENCH_URL/rejestracja/"
bench_login importer
uid=$(bench_sql -N -e "SELECT id_uzytkownik FROM uzytkownicy WHERE login='importer'")
plik=$BENCH_DIR/hevy.csv
python3 "$here/bench/import_plik.py" "$SIZE" >"$plik"

hwm() { awk '/^VmHWM:/ {print int($2 / 1024)}' "/proc/$SERVER_PID/status"; }
rss() { awk '/^VmRSS:/ {print int($2 / 1024)}' "/proc/$SERVER_PID/status"; }
echo "machine: $(uptime)"
echo "file: $(stat -c %s "$plik") bytes, $(($(wc -l <"$plik") - 1)) lines"
echo "server before: RSS $(rss) MB, peak $(hwm) MB"

preview() {
    curl -s -o "$BENCH_DIR/podglad.html" -w '%{time_total}' -b "$COOKIE" -F Akcja=wczytaj -F "Plik=@$plik;type=text/csv" \
        "$BENCH_URL/import/"
}
token() { sed -n 's/.*name="Podglad" value="\([0-9a-f]*\)".*/\1/p' "$BENCH_DIR/podglad.html"; }
field() { sed -n "s/.*id=\"$1\">\([^<]*\)<.*/\1/p" "$BENCH_DIR/podglad.html"; }
commit() {
    curl -s -o "$BENCH_DIR/zapis.html" -w '%{time_total}' -b "$COOKIE" --data "Podglad=$(token)&Akcja=zapisz" "$BENCH_URL/import/"
}

t1=$(preview)
cp "$BENCH_DIR/podglad.html" "$BENCH_DIR/podglad_pierwszy.html"  # the first preview, to look at
echo "upload, parse and preview: ${t1} s; $(field podglad-dodac) records to add over $(field podglad-dni) days"
t2=$(commit)
grep -q "Import zapisany" "$BENCH_DIR/zapis.html" || { echo "FAIL: the commit did not say it was stored"; fail=1; }
stored=$(bench_sql -N -e "SELECT COUNT(*) FROM trening_rzeczywisty WHERE id_uzytkownik=$uid")
own=$(bench_sql -N -e "SELECT COUNT(*) FROM cwiczenie WHERE uzytkownik=$uid")
echo "commit: ${t2} s; $stored records stored, $own own exercises created"
total=$(echo "$t1 + $t2" | bc)
peak=$(hwm)
echo "whole import: ${total} s, server peak ${peak} MB (RSS now $(rss) MB)"
[ "$(echo "$total < 2" | bc)" = 1 ] || { echo "FAIL: the import took ${total} s (goal under 2 s)"; fail=1; }
[ "$peak" -lt 100 ] || { echo "FAIL: peak ${peak} MB (goal under 100 MB)"; fail=1; }

t3=$(preview)
again=$(field podglad-dodac)
t4=$(commit)
echo "the same file again: preview ${t3} s ($again to add, $(field podglad-juz) there already), commit ${t4} s"
[ "$again" = 0 ] || { echo "FAIL: a second import would add $again records"; fail=1; }
[ "$(bench_sql -N -e "SELECT COUNT(*) FROM trening_rzeczywisty WHERE id_uzytkownik=$uid")" = "$stored" ] ||
    { echo "FAIL: the second import stored rows"; fail=1; }

for f in dziennik.csv serie.csv kopia.json; do
    best=9
    for _ in 1 2 3 4 5; do
        t=$(curl -s -o "$BENCH_DIR/$f" -w '%{time_total}' -b "$COOKIE" "$BENCH_URL/eksport/$f")
        best=$(echo "if ($t < $best) $t else $best" | bc)
    done
    echo "export $f: best of 5 ${best} s, $(stat -c %s "$BENCH_DIR/$f") bytes"
    [ "$(echo "$best < 1" | bc)" = 1 ] || { echo "FAIL: export of $f took ${best} s"; fail=1; }
done
echo "server peak at the end: $(hwm) MB"
exit $fail
