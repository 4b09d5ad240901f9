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
