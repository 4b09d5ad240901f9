#!/usr/bin/env bash
# Brings a database to the schema of this checkout.
#   scripts/migrate.sh [-d DATABASE] [--check] [--app] [CLIENT OPTION...]
# CLIENT OPTIONs go first to every mariadb client call (for example
# --no-defaults --socket=var/mariadb/sock -uroot); with none, the client
# connects as it does by itself (on Debian, as root: root over the socket).
# --app connects as the server does, from SZTANGA_DB_* (for --check),
# through SZTANGA_DB_SOCKET when it is set.
# --check changes nothing and says whether the database fits this code.
#
# - A database without tables gets db/schema.sql, the whole current schema,
#   and every migration's number is recorded as applied.
# - A database with tables but no table schema_version was made by the
#   schema from before migrations (version 0).
# - Then every db/migrations/NNNN_what.sql whose number schema_version lacks
#   runs, in order of number, and its number is recorded.
# What a migration's SELECTs answer is printed, after its name: that is how
# it says what it did (rows merged, say).
# Each migration runs in one transaction with the row recording it, so a
# migration of rows only is applied whole or not at all.  MariaDB commits
# DDL (ALTER, CREATE, DROP) on the spot, though: a migration stopped after
# its DDL is not recorded and runs again next time, so its DDL must be safe
# to rerun (IF [NOT] EXISTS forms; db/migrations/README.md).
#
# Exit status: 0 up to date, 1 failure, 2 (--check only) migrations pending,
# 3 the database is newer than this code, or was migrated by other code
# (nothing is changed).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
migrations=${SZTANGA_MIGRATIONS_DIR:-$here/db/migrations}
schema=${SZTANGA_SCHEMA_FILE:-$here/db/schema.sql}
database=baza
check=0
app=0
opts=()
while [ $# -gt 0 ]; do
    case "$1" in
    -d) database=${2:?-d needs a database name}; shift 2 ;;
    --check) check=1; shift ;;
    --app) app=1; shift ;;
    *) opts+=("$1"); shift ;;
    esac
done
say() { echo "migrate: $*" >&2; }
[[ $database =~ ^[A-Za-z0-9_]+$ ]] || { say "bad database name '$database'"; exit 1; }
if [ $app = 1 ]; then
    : "${SZTANGA_DB_USER:?migrate: --app needs SZTANGA_DB_USER and SZTANGA_DB_PASSWORD}"
    export MYSQL_PWD=${SZTANGA_DB_PASSWORD:-}
    # As the server: through SZTANGA_DB_SOCKET when set, else over TCP.
    if [ -n "${SZTANGA_DB_SOCKET:-}" ]; then
        where=(--socket="$SZTANGA_DB_SOCKET")
    else
        where=(-h"${SZTANGA_DB_HOST:-127.0.0.1}" -P"${SZTANGA_DB_PORT:-3306}")
    fi
    opts=(--no-defaults "${where[@]}" -u"$SZTANGA_DB_USER" ${opts[@]+"${opts[@]}"})
fi
sql() { mariadb ${opts[@]+"${opts[@]}"} --default-character-set=utf8mb4 --batch --skip-column-names "$@"; }

# The migrations of this checkout: number -> file, refusing what looks like
# one but is misnamed, and two files of one number.
declare -A file_of=()
latest=0
shopt -s nullglob
for f in "$migrations"/*; do
    n=$(basename "$f")
    case "$n" in README*) continue ;; esac
    if ! [[ $n =~ ^([0-9]{4})_[A-Za-z0-9_]+\.sql$ ]]; then
        say "$f: not a migration name (NNNN_what.sql: four digits, _, letters, digits or _); nothing was changed"
        exit 1
    fi
    v=$((10#${BASH_REMATCH[1]}))
    if [ -n "${file_of[$v]:-}" ]; then
        say "two migrations numbered ${BASH_REMATCH[1]}: $(basename "${file_of[$v]}") and $n; renumber one; nothing was changed"
        exit 1
    fi
    file_of[$v]=$f
    [ "$v" -le "$latest" ] || latest=$v
done
versions=$(printf '%s\n' "${!file_of[@]}" | sort -n | grep . || true)

count() { sql -e "SELECT COUNT(*) FROM information_schema.TABLES WHERE TABLE_SCHEMA='$database' $1"; }
tables=$(count "AND TABLE_NAME <> 'schema_version'")
has_table=$(count "AND TABLE_NAME = 'schema_version'")

version_table="CREATE TABLE IF NOT EXISTS \`$database\`.schema_version (
    version INT NOT NULL PRIMARY KEY,
    name VARCHAR(255) NOT NULL,
    applied_at DATETIME NOT NULL DEFAULT CURRENT_TIMESTAMP
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;"

if [ "$tables" -eq 0 ]; then
    if [ $check = 1 ]; then say "$database has no tables yet: scripts/migrate.sh creates them"; exit 2; fi
    sql -e "CREATE DATABASE IF NOT EXISTS \`$database\` CHARACTER SET utf8mb4 COLLATE utf8mb4_general_ci"
    sql "$database" <"$schema"
    stamp="$version_table"
    for v in $versions; do
        stamp+=" INSERT IGNORE INTO \`$database\`.schema_version (version, name) VALUES ($v, '$(basename "${file_of[$v]}")');"
    done
    sql -e "$stamp"
    say "$database created from $(basename "$schema"), schema version $latest"
    exit 0
fi

if [ "$has_table" -eq 0 ]; then
    if [ $check = 1 ]; then say "$database predates migrations: scripts/migrate.sh brings it to version $latest"; exit 2; fi
    sql -e "$version_table"
    say "$database has no schema_version: taken as made by the schema from before migrations (version 0)"
fi

recorded=$(sql -e "SELECT version FROM \`$database\`.schema_version ORDER BY version")
current=$(printf '%s\n' $recorded | tail -n1)
current=${current:-0}
if [ "$current" -gt "$latest" ]; then
    say "$database is at schema version $current, newer than this code knows (latest: $latest)." \
        "Run the Sztanga that migrated it, or restore a backup made before; nothing was changed."
    exit 3
fi
# A number recorded under another file's name was applied by other code (a
# migration renumbered on another branch, say): running this code's file of
# that number, or skipping it, would both be guesses.
while IFS=$'\t' read -r v name; do
    f=${file_of[$v]:-}
    if [ -n "$f" ] && [ "$(basename "$f")" != "$name" ]; then
        say "$database records migration $v as $name, but this code's $v is $(basename "$f"):" \
            "it was migrated by other code. Restore a backup made before, or mend schema_version by hand; nothing was changed."
        exit 3
    fi
done < <(sql -e "SELECT version, name FROM \`$database\`.schema_version ORDER BY version")

pending=()
for v in $versions; do
    grep -qx "$v" <<<"$recorded" || pending+=("$v")
done
if [ ${#pending[@]} -eq 0 ]; then
    [ $check = 1 ] && say "$database is at schema version $current, up to date"
    exit 0
fi
if [ $check = 1 ]; then
    say "$database is at schema version $current; to apply: ${pending[*]} (scripts/migrate.sh)"
    exit 2
fi
for v in "${pending[@]}"; do
    f=${file_of[$v]}
    [ "$v" -gt "$current" ] || say "$(basename "$f") is older than version $current but was never applied: applying it now"
    start=$(date +%s%3N)
    if ! { printf 'START TRANSACTION;\n'; cat "$f"; printf '\nDELIMITER ;\nINSERT INTO schema_version (version, name) VALUES (%d, '\''%s'\'');\nCOMMIT;\n' \
             "$v" "$(basename "$f")"; } | sql "$database" | sed "s/^/migrate: $(basename "$f"): /" >&2; then
        say "$(basename "$f") failed: not recorded; what it changed before the failure in rows is rolled back, its DDL stays." \
            "Fix the cause and run scripts/migrate.sh again."
        exit 1
    fi
    say "$(basename "$f") applied in $(( $(date +%s%3N) - start )) ms"
done
say "$database is at schema version $latest"
