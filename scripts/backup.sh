#!/usr/bin/env bash
# A consistent, compressed dump of the database, named by the time it began,
# keeping only the newest ones.
#   scripts/backup.sh [-d DATABASE] [-o DIR] [-c COPY_DIR] [-k KEEP] [CLIENT OPTION...]
# DIR: SZTANGA_BACKUP_DIR, else var/backups of the checkout.  KEEP: how many
# dumps of DATABASE stay in DIR (SZTANGA_BACKUP_KEEP, default 14); older ones
# are removed after a dump succeeded.  COPY_DIR (SZTANGA_BACKUP_COPY_DIR,
# default none): a second place, say a mounted remote disk, that gets a copy
# of each dump with its checksum and row counts, checked after copying, and
# keeps KEEP of them too.  CLIENT OPTIONs go first to
# mariadb-dump (with none, it connects as root over the socket when run as
# root on Debian).
# The dump is one InnoDB snapshot (--single-transaction: the server keeps
# serving meanwhile), one INSERT per row so that scripts/restore.sh can count
# what it loads, routines and triggers included, no CREATE DATABASE (it loads
# into a database of any name).  Beside the dump: NAME.sha256 and NAME.rows
# (scripts/dumps.sh), which scripts/restore.sh checks.  Prints the file's
# path.  Any failure (the dump, its check, the copy) exits 1 and leaves a line
# of priority err in the journal (tag sztanga-backup).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
database=baza
dir=${SZTANGA_BACKUP_DIR:-$here/var/backups}
copy=${SZTANGA_BACKUP_COPY_DIR:-}
keep=${SZTANGA_BACKUP_KEEP:-14}
opts=()
while [ $# -gt 0 ]; do
    case "$1" in
    -d) database=${2:?-d needs a database}; shift 2 ;;
    -o) dir=${2:?-o needs a directory}; shift 2 ;;
    -c) copy=${2:?-c needs a directory}; shift 2 ;;
    -k) keep=${2:?-k needs a count}; shift 2 ;;
    *) opts+=("$1"); shift ;;
    esac
done
. "$here/scripts/dumps.sh"
say() { echo "backup: $*" >&2; }
failed=""
die() { failed=$*; say "$*"; exit 1; }
partials=()
finish() {
    local status=$?
    rm -f ${partials[@]+"${partials[@]}"}
    if [ $status != 0 ]; then
        journal_error sztanga-backup "backup of $database failed: ${failed:-exit status $status}"
    fi
}
trap finish EXIT
[[ $database =~ ^[A-Za-z0-9_-]+$ ]] || die "bad database name '$database'"
[[ $keep =~ ^[1-9][0-9]*$ ]] || die "the retention count must be 1 or more, not '$keep'"
umask 077
mkdir -p "$dir" || die "cannot make $dir"

name="$database-$(date -u +%Y-%m-%dT%H%M%SZ).sql.gz"
partial="$dir/.$name.partial"
partials+=("$partial" "$dir/.$name.sha256.partial" "$dir/.$name.rows.partial")
start=$(date +%s%3N)
mariadb-dump ${opts[@]+"${opts[@]}"} --default-character-set=utf8mb4 --single-transaction --quick \
    --skip-extended-insert --no-autocommit --routines --triggers --hex-blob --skip-lock-tables \
    "$database" | gzip -6 >"$partial" || die "$database: mariadb-dump failed"
# The dump ends with its own trailer only when it ran to the end.
gzip -dc "$partial" | tail -n1 | grep -q '^-- Dump completed' || die "$database: the dump did not complete"
# Its checksum and row counts go in place first: a dump is never there
# without them.
sum=$(dump_checksum "$partial")
printf '%s  %s\n' "$sum" "$name" >"$dir/.$name.sha256.partial"
dump_rows "$partial" >"$dir/.$name.rows.partial"
mv "$dir/.$name.sha256.partial" "$dir/$name.sha256"
mv "$dir/.$name.rows.partial" "$dir/$name.rows"
mv "$partial" "$dir/$name"
say "$dir/$name: $(du -h "$dir/$name" | cut -f1), $(awk '{ n += $2 } END { print n + 0 }' "$dir/$name.rows") rows, in $(( $(date +%s%3N) - start )) ms"

# Retention: the newest KEEP dumps of this database, by their stamps, with
# their checksums and counts.
retain() {
    ls -1 "$1" | dumps_newest_first "$database" | tail -n +$((keep + 1)) |
        while read -r old; do
            rm -f "$1/$old" $(dump_sidecars "$1/$old") && say "removed $1/$old (keeping $keep)"
        done
}
retain "$dir"

# The second place: each file copied beside a temporary name, the copy's
# checksum compared, then put in place.
if [ -n "$copy" ]; then
    mkdir -p "$copy" 2>/dev/null || die "cannot make the copy directory $copy"
    for f in "$name.sha256" "$name.rows" "$name"; do
        partials+=("$copy/.$f.partial")
        cp "$dir/$f" "$copy/.$f.partial" 2>/dev/null || die "cannot copy $f to $copy"
    done
    [ "$(dump_checksum "$copy/.$name.partial")" = "$sum" ] || die "the copy of $name in $copy does not match its checksum"
    for f in "$name.sha256" "$name.rows" "$name"; do
        mv "$copy/.$f.partial" "$copy/$f" || die "cannot put $f in place in $copy"
    done
    say "copied to $copy/$name"
    retain "$copy"
fi
echo "$dir/$name"
