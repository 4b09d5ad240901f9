# The dumps of a backup directory and their order (sourced by backup.sh and
# restore.sh).  A dump is named DATABASE-YYYY-MM-DDThhmmssZ.sql.gz; the
# database's name may itself hold '-', '_' and digits, so the stamp is read
# from the end of the name, and dumps are ordered by the whole stamp.

dump_stamp_re='[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{6}Z'

# dumps_newest_first [DATABASE] <NAMES
# The dump names among NAMES (one a line), newest first; with DATABASE, only
# that database's.  Dumps with the same stamp follow in reverse name order.
dumps_newest_first() {
    local db_re='.+'
    if [ $# -gt 0 ]; then
        db_re=$(printf '%s' "$1" | sed 's/[][\.*^$+?(){}|/]/\\&/g')
    fi
    grep -E "^${db_re}-${dump_stamp_re}\.sql\.gz$" |
        sed -E "s/^.*-(${dump_stamp_re})\.sql\.gz$/\1 &/" | LC_ALL=C sort -r | cut -d' ' -f2-
}

# Beside each dump NAME: NAME.sha256 (its checksum, as sha256sum writes it)
# and NAME.rows (each table of the dump and its rows, "TABLE COUNT", one a
# line, tables without rows too).  restore.sh refuses a dump that does not
# match them.
dump_sidecars() { printf '%s\n' "$1.sha256" "$1.rows"; }

# dump_rows FILE: the tables a dump creates and the rows it inserts into each
# (one INSERT line per row), "TABLE COUNT", sorted by table.
dump_rows() {
    gzip -dc "$1" | sed -n -e 's/^CREATE TABLE `\([^`]*\)` (.*/\1 0/p' -e 's/^INSERT INTO `\([^`]*\)` VALUES .*/\1 1/p' |
        awk '{ n[$1] += $2 } END { for (t in n) print t, n[t] }' | LC_ALL=C sort
}

# dump_checksum FILE: its SHA-256, hex.
dump_checksum() { sha256sum "$1" | cut -d' ' -f1; }

# journal_error TAG MESSAGE: one line of priority err in the system's log (the
# journal), where an operator's alert looks; nothing where there is no logger.
journal_error() {
    command -v logger >/dev/null 2>&1 && logger -t "$1" -p user.err -- "$2" 2>/dev/null || true
}
