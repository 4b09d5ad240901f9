#!/usr/bin/env bash
# Loads a dump of scripts/backup.sh into an empty database and checks that
# every table holds as many rows as the dump has for it.
#   scripts/restore.sh FILE [-d DATABASE] [CLIENT OPTION...]
#   scripts/restore.sh --check FILE|DIR [CLIENT OPTION...]
# DATABASE (default baza) is created when missing and must have no tables:
# to put a backup in place of a live database, stop Sztanga, drop or rename
# the database, restore, start Sztanga (README.md, Backups).
# --check restores FILE, or the newest dump in DIR, into a scratch database
# (restore_check_PID), counts it and drops it: a backup proved loadable.
# Exit status 0 restored and counted; 1 anything else.
set -euo pipefail
check=0
if [ "${1:-}" = --check ]; then check=1; shift; fi
file=${1:?usage: $0 FILE [-d DATABASE] [CLIENT OPTION...] | $0 --check FILE|DIR [CLIENT OPTION...]}
shift
database=baza
opts=()
while [ $# -gt 0 ]; do
    case "$1" in
    -d) database=${2:?-d needs a database}; shift 2 ;;
    *) opts+=("$1"); shift ;;
    esac
done
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/scripts/dumps.sh"
say() { echo "restore: $*" >&2; }
sql() { mariadb ${opts[@]+"${opts[@]}"} --default-character-set=utf8mb4 --batch --skip-column-names "$@"; }
if [ $check = 1 ]; then
    if [ -d "$file" ]; then
        newest=$(ls -1 "$file" | dumps_newest_first | head -n1)
        [ -n "$newest" ] || { say "no dump in $file"; exit 1; }
        file=$file/$newest
    fi
    database=restore_check_$$
    trap 'sql -e "DROP DATABASE IF EXISTS \`$database\`"' EXIT
fi
[[ $database =~ ^[A-Za-z0-9_-]+$ ]] || { say "bad database name '$database'"; exit 1; }
[ -r "$file" ] || { say "cannot read $file"; exit 1; }
gzip -t "$file" 2>/dev/null || { say "$file is not a whole gzip file"; exit 1; }
gzip -dc "$file" | tail -n1 | grep -q '^-- Dump completed' || { say "$file is cut short (no dump trailer)"; exit 1; }

tables=$(sql -e "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '$database'")
[ "$tables" -eq 0 ] || { say "$database already has $tables tables: restore only into an empty database; nothing was changed"; exit 1; }

# Rows per table in the dump: one INSERT line per row.
declare -A want=()
while read -r n t; do want[$t]=$n; done < <(gzip -dc "$file" |
    sed -n 's/^INSERT INTO `\([^`]*\)` VALUES .*/\1/p' | sort | uniq -c)

start=$(date +%s%3N)
sql -e "CREATE DATABASE IF NOT EXISTS \`$database\` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"
gzip -dc "$file" | sql "$database" || { say "loading $file into $database failed"; exit 1; }

bad=0 total=0
for t in $(sql -e "SELECT TABLE_NAME FROM information_schema.TABLES WHERE TABLE_SCHEMA = '$database'
                   AND TABLE_TYPE = 'BASE TABLE' ORDER BY 1"); do
    got=$(sql "$database" -e "SELECT COUNT(*) FROM \`$t\`")
    if [ "$got" != "${want[$t]:-0}" ]; then
        say "$t: $got rows, the dump has ${want[$t]:-0}"; bad=1
    fi
    total=$((total + got))
    unset "want[$t]"
done
for t in "${!want[@]}"; do say "$t: in the dump, missing from $database"; bad=1; done
[ $bad = 0 ] || { say "$database does not match $file"; exit 1; }
say "$file into $database: $total rows, every table's count matches, in $(( $(date +%s%3N) - start )) ms"
[ $check = 1 ] || "$here/scripts/migrate.sh" --check -d "$database" ${opts[@]+"${opts[@]}"} || true
