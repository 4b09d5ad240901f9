#!/usr/bin/env bash
# Time and size of a backup and of its restore for a club-sized database:
#   bench/backup.sh [LOG_ROWS] [MEASUREMENT_ROWS]     (default 200000 50000)
# A private MariaDB (BENCH_DIR, default var/bench-backup) gets the current
# schema, LOG_ROWS workout log rows (1,000 users, 50 exercises, a row per
# exercise and day) and MEASUREMENT_ROWS measurements; then scripts/backup.sh
# and scripts/restore.sh into a second database.  Prints the figures with
# the machine's load.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
log_rows=${1:-200000}
measurements=${2:-50000}
dir=${BENCH_DIR:-$here/var/bench-backup}
rm -rf "$dir"
port=$("$here/scripts/database.sh" port 33260)
trap '"$here/scripts/database.sh" stop "$dir/db"; rm -rf "$dir"' EXIT
"$here/scripts/database.sh" start "$dir/db" "$port" 2>/dev/null
client=(--no-defaults --socket="$dir/db/sock" -uroot)
root() { mariadb "${client[@]}" --default-character-set=utf8mb4 -N -B "$@"; }

root baza -e "
    INSERT INTO uzytkownicy (login, haslo) SELECT CONCAT('uzytkownik', seq), 'x' FROM seq_2_to_1001;
    INSERT INTO trening_rzeczywisty (id_cwiczenia, id_uzytkownik, powtorzenia, ciezar, serie, data_t)
        SELECT 1 + seq % 50, 2 + seq DIV 50 % 1000, 8, 40 + seq % 60, 5,
               DATE_ADD('2020-01-01', INTERVAL seq DIV 50000 DAY)
        FROM seq_0_to_$((log_rows - 1));
    INSERT INTO wymiary (id_uzytkownik, wymiar, nazwa, data)
        SELECT 2 + seq % 1000, 70 + seq % 30, 'waga', DATE_ADD('2020-01-01', INTERVAL seq DIV 1000 DAY)
        FROM seq_0_to_$((measurements - 1));"

ms() { date +%s%3N; }
t0=$(ms)
dump=$("$here/scripts/backup.sh" -o "$dir/backups" "${client[@]}" 2>/dev/null)
t1=$(ms)
"$here/scripts/restore.sh" "$dump" -d restored "${client[@]}" 2>/dev/null
t2=$(ms)
echo "backup: $(gzip -dc "$dump" | grep -c '^INSERT') rows, dump $(du -k "$dump" | cut -f1) KiB compressed," \
     "$((t1 - t0)) ms to back up, $((t2 - t1)) ms to restore and count; load:$(uptime | sed 's/.*load average://')"
