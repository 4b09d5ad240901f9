#!/usr/bin/env bash
# The server's memory under hostile and crowded uploads to /import/: one
# 10 MiB file of nothing but commas, the same after a Hevy header (rows of
# commas), a 10 MiB JSON backup of tiny records, and 120 uploads at once of just under 1 MiB each (commas, then a
# real Hevy-style file), each from its own account.  Figures: the server's
# resident set (VmRSS) and its peak (VmHWM) after each step, in MB.  Goal:
# an import holds at most 4 times its file (64 MiB at most) beside the
# request's own body.
#                                             bench/import_memory.sh [BUILD]
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
BENCH_BUILD=${1:-$here/build}
BENCH_DIR=${BENCH_DIR:-$here/var/bench-import-memory}
# shellcheck source=bench/lib.sh
. "$here/bench/lib.sh"
BENCH_DB_PORT=$(bench_free_port 33520)
BENCH_PORT=$(bench_free_port 18520)
BENCH_URL=http://127.0.0.1:$BENCH_PORT
BENCH_SERVER_ENV="SZTANGA_REGISTRATIONS_PER_ADDRESS=0 SZTANGA_LOGIN_HASHES_PER_ADDRESS=0 ${BENCH_SERVER_ENV:-}"
USERS=${IMPORT_USERS:-120}
trap bench_stop EXIT

bench_start
bench_sql <"$here/db/seed_admin.sql"
bench_sql <"$here/db/seed_cwiczenia.sql"
hwm() { awk '/^VmHWM:/ {print int($2 / 1024)}' "/proc/$SERVER_PID/status"; }
rss() { awk '/^VmRSS:/ {print int($2 / 1024)}' "/proc/$SERVER_PID/status"; }
echo "machine: $(uptime)"

python3 - "$BENCH_DIR" <<'PY'
import sys
d = sys.argv[1]
big, small = 10 << 20, (1 << 20) - 4096
hevy = ('"title","start_time","end_time","description","exercise_title","superset_id","exercise_notes",'
        '"set_index","set_type","weight_kg","reps","distance_km","duration_seconds","rpe"\n')
open(d + "/przecinki.csv", "w").write("," * big)
row = "," * 99 + "\n"
open(d + "/hevy_przecinki.csv", "w").write(hevy + row * ((big - len(hevy)) // len(row)))
open(d + "/male_przecinki.csv", "w").write("," * small)
rec = '["2026-01-02", "a", 1, 1, 1],\n'
open(d + "/kopia_drobna.json", "w").write('{"format": "sztanga", "dziennik": [\n' + rec * ((big - 64) // len(rec)) +
                                          '["2026-01-03", "a", 1, 1, 1]]}\n')
PY
python3 "$here/bench/import_plik.py" $(((1 << 20) - 4096)) >"$BENCH_DIR/male_hevy.csv"

# Users 1..N registered and logged in; their cookies in $cookies (each step
# starts a fresh server, so that its peak is its own).
cookies=$BENCH_DIR/cookies
zaloguj() {
    : >"$cookies"
    for i in $(seq 1 "$1"); do
        curl -s -o /dev/null --data-urlencode "Login=pamiec$i" --data-urlencode "Haslo=haslo-pamiec$i" "$BENCH_URL/rejestracja/"
        # A busy machine may queue the hashing past its wait: try again.
        for _ in 1 2 3 4 5; do bench_login "pamiec$i" 2>/dev/null && break; sleep 1; done
        [ -n "${COOKIE:-}" ] || { echo "bench: login of pamiec$i failed" >&2; exit 1; }
        echo "$COOKIE" >>"$cookies"
        COOKIE=""
    done
}
nowy() {
    bench_server_stop
    bench_server_start
}

for f in przecinki.csv hevy_przecinki.csv kopia_drobna.json; do
    nowy
    zaloguj 1
    before="RSS $(rss) MB"
    t=$(curl -s -o "$BENCH_DIR/odpowiedz.html" -w '%{http_code} %{time_total}' -b "$(head -1 "$cookies")" -F Akcja=wczytaj \
        -F "Plik=@$BENCH_DIR/$f;type=text/csv" "$BENCH_URL/import/")
    echo "10 MiB $f: answer $t s; server $before before, RSS $(rss) MB after, peak $(hwm) MB"
done
nowy
zaloguj "$USERS"
echo "server with $USERS sessions: RSS $(rss) MB, peak $(hwm) MB"
for f in male_przecinki.csv male_hevy.csv; do
    echo "$USERS uploads at once of $f ($(stat -c %s "$BENCH_DIR/$f") bytes): $(python3 "$here/bench/import_memory.py" \
        "$BENCH_URL" "$cookies" "$BENCH_DIR/$f" "$USERS"); RSS $(rss) MB, peak $(hwm) MB"
done
