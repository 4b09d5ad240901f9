#!/usr/bin/env bash
# Loads a dump of scripts/backup.sh into an empty database and checks that
# every table holds as many rows as the dump has for it.
#   scripts/restore.sh [--unchecked] FILE [-d DATABASE] [CLIENT OPTION...]
#   scripts/restore.sh --check FILE|DIR [CLIENT OPTION...]
# Before anything is loaded the dump must match its FILE.sha256 and
# FILE.rows (written by backup.sh beside it): a dump changed or cut since,
# even with its trailer kept, is refused.  --unchecked restores a dump that
# has neither (one made before backup.sh wrote them); it is still checked
# for its trailer and its own rows.
# DATABASE (default baza) is created when missing and must have no tables:
# to put a backup in place of a live database, stop Sztanga, drop or rename
# the database, restore, start Sztanga (README.md, Backups).
# --check restores FILE, or the newest dump in DIR, into a scratch database
# (restore_check_PID), counts it and drops it: a backup proved loadable.  A
# failed check also leaves a line of priority err in the journal (tag
# sztanga-backup).
# Exit status 0 restored and counted; 1 anything else.
set -euo pipefail
check=0 unchecked=0
case "${1:-}" in
--check) check=1; shift ;;
--unchecked) unchecked=1; shift ;;
esac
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
failed=""
die() { failed=$*; say "$*"; exit 1; }
sql() { mariadb ${opts[@]+"${opts[@]}"} --default-character-set=utf8mb4 --batch --skip-column-names "$@"; }
if [ $check = 1 ]; then
    database=restore_check_$$
    finish() {
        local status=$?
        sql -e "DROP DATABASE IF EXISTS \`$database\`" || true
        [ $status = 0 ] || journal_error sztanga-backup "trial restore of $file failed: ${failed:-exit status $status}"
    }
    trap finish EXIT
    if [ -d "$file" ]; then
        newest=$(ls -1 "$file" | dumps_newest_first | head -n1)
        [ -n "$newest" ] || die "no dump in $file"
        file=$file/$newest
    fi
fi
[[ $database =~ ^[A-Za-z0-9_-]+$ ]] || die "bad database name '$database'"
[ -r "$file" ] || die "cannot read $file"
gzip -t "$file" 2>/dev/null || die "$file is not a whole gzip file"
gzip -dc "$file" | tail -n1 | grep -q '^-- Dump completed' || die "$file is cut short (no dump trailer)"
if [ $unchecked = 0 ]; then
    [ -r "$file.sha256" ] && [ -r "$file.rows" ] ||
        die "$file has no checksum and row counts beside it ($(basename "$file").sha256, .rows): it cannot be checked; restore.sh --unchecked restores it all the same"
    [ "$(dump_checksum "$file")" = "$(cut -d' ' -f1 "$file.sha256")" ] ||
        die "$file does not match its checksum ($(basename "$file").sha256): it changed since the backup; nothing was restored"
    rows=$(dump_rows "$file")
    diff <(LC_ALL=C sort "$file.rows") <(echo "$rows") >/dev/null ||
        die "$file does not hold the rows its counts name ($(basename "$file").rows): $(diff <(LC_ALL=C sort "$file.rows") <(echo "$rows") | grep '^[<>]' | head -n 3 | tr '\n' ' ')nothing was restored"
fi

tables=$(sql -e "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA = '$database'")
[ "$tables" -eq 0 ] || die "$database already has $tables tables: restore only into an empty database; nothing was changed"

# Rows per table in the dump: one INSERT line per row.
declare -A want=()
while read -r n t; do want[$t]=$n; done < <(gzip -dc "$file" |
    sed -n 's/^INSERT INTO `\([^`]*\)` VALUES .*/\1/p' | sort | uniq -c)

start=$(date +%s%3N)
sql -e "CREATE DATABASE IF NOT EXISTS \`$database\` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"
gzip -dc "$file" | sql "$database" || die "loading $file into $database failed"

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
[ $bad = 0 ] || die "$database does not match $file"
say "$file into $database: $total rows, every table's count matches, in $(( $(date +%s%3N) - start )) ms"
[ $check = 1 ] || "$here/scripts/migrate.sh" --check -d "$database" ${opts[@]+"${opts[@]}"} || true
