#!/usr/bin/env bash
# A consistent, compressed dump of the database, named by the time it began,
# keeping only the newest ones.
#   scripts/backup.sh [-d DATABASE] [-o DIR] [-k KEEP] [CLIENT OPTION...]
# DIR: SZTANGA_BACKUP_DIR, else var/backups of the checkout.  KEEP: how many
# dumps of DATABASE stay in DIR (SZTANGA_BACKUP_KEEP, default 14); older ones
# are removed after a dump succeeded.  CLIENT OPTIONs go first to
# mariadb-dump (with none, it connects as root over the socket when run as
# root on Debian).
# The dump is one InnoDB snapshot (--single-transaction: the server keeps
# serving meanwhile), one INSERT per row so that scripts/restore.sh can count
# what it loads, routines and triggers included, no CREATE DATABASE (it loads
# into a database of any name).  Prints the file's path.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
database=baza
dir=${SZTANGA_BACKUP_DIR:-$here/var/backups}
keep=${SZTANGA_BACKUP_KEEP:-14}
opts=()
while [ $# -gt 0 ]; do
    case "$1" in
    -d) database=${2:?-d needs a database}; shift 2 ;;
    -o) dir=${2:?-o needs a directory}; shift 2 ;;
    -k) keep=${2:?-k needs a count}; shift 2 ;;
    *) opts+=("$1"); shift ;;
    esac
done
. "$here/scripts/dumps.sh"
say() { echo "backup: $*" >&2; }
[[ $database =~ ^[A-Za-z0-9_-]+$ ]] || { say "bad database name '$database'"; exit 1; }
[[ $keep =~ ^[1-9][0-9]*$ ]] || { say "the retention count must be 1 or more, not '$keep'"; exit 1; }
umask 077
mkdir -p "$dir"

name="$database-$(date -u +%Y-%m-%dT%H%M%SZ).sql.gz"
partial="$dir/.$name.partial"
trap 'rm -f "$partial"' EXIT
start=$(date +%s%3N)
mariadb-dump ${opts[@]+"${opts[@]}"} --default-character-set=utf8mb4 --single-transaction --quick \
    --skip-extended-insert --no-autocommit --routines --triggers --hex-blob --skip-lock-tables \
    "$database" | gzip -6 >"$partial"
# The dump ends with its own trailer only when it ran to the end.
gzip -dc "$partial" | tail -n1 | grep -q '^-- Dump completed' || { say "$database: the dump did not complete"; exit 1; }
mv "$partial" "$dir/$name"
trap - EXIT
say "$dir/$name: $(du -h "$dir/$name" | cut -f1), in $(( $(date +%s%3N) - start )) ms"

# Retention: the newest KEEP dumps of this database, by their stamps.
ls -1 "$dir" | dumps_newest_first "$database" | tail -n +$((keep + 1)) |
    while read -r old; do rm -f "$dir/$old" && say "removed $old (keeping $keep)"; done
echo "$dir/$name"
