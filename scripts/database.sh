#!/usr/bin/env bash
# A private MariaDB with its own data directory, port and socket: the run
# command's local database (scripts/run.sh), each test run's and each
# benchmark's.
#   scripts/database.sh start DIR PORT   -> starts it, creates or migrates the schema, writes DIR/env
#   scripts/database.sh reset DIR        -> empties every table and loads the seeds again
#   scripts/database.sh stop DIR
#   scripts/database.sh port FROM        -> prints the first free local port from FROM on
# DIR/env holds the SZTANGA_DB_* settings to source (mode 600).
# SZTANGA_DB_GRANT narrows the account's rights (default: ALL on baza, for tests).
set -euo pipefail
cmd=${1:?start|stop}
dir=${2:?data directory}
here=$(cd "$(dirname "$0")/.." && pwd)

mysql_root() { mariadb --no-defaults --socket="$dir/sock" -uroot "$@"; }

case "$cmd" in
start)
    port=${3:?port}
    mkdir -p "$dir"
    dir=$(cd "$dir" && pwd)
    if [ -f "$dir/pid" ] && kill -0 "$(cat "$dir/pid")" 2>/dev/null; then
        echo "database: already running in $dir" >&2
    else
        if [ ! -d "$dir/data/mysql" ]; then
            mariadb-install-db --no-defaults --user=root --datadir="$dir/data" \
                --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve >"$dir/install.log" 2>&1
        fi
        # Tried one at a time with bench/db_tuning.sh (/wypisz/, 64 connections) and
        # left out, none cutting mariadbd's CPU per request beyond the noise of a
        # shared machine (about 3 %): condition selectivity 1, no statistics
        # tables, READ COMMITTED, no session tracking, a larger thread cache, no
        # index dives (eq_range_index_dive_limit=1), no index merge, no rowid
        # filter, the adaptive hash index; the thread pool (with or without a
        # dedicated listener) and jemalloc cost 5-15 % more.  The query cache
        # cuts the CPU per page by a third but its one lock costs a third of the
        # rate at 16 connections.  Already off by default: performance schema,
        # query cache, binary log.  The socket does help (SZTANGA_DB_SOCKET);
        # bench/db_floor.sh shows what is left: the statements' own work.
        ${SZTANGA_TESTDB_WRAPPER:-} mariadbd --no-defaults --user=root --datadir="$dir/data" --socket="$dir/sock" \
            --pid-file="$dir/pid" --log-error="$dir/err.log" --port="$port" --bind-address=127.0.0.1 \
            --skip-name-resolve --innodb-buffer-pool-size=64M --innodb-flush-log-at-trx-commit=2 \
            --character-set-server=utf8mb4 --collation-server=utf8mb4_general_ci \
            --max-connections="${SZTANGA_TESTDB_MAX_CONNECTIONS:-300}" ${SZTANGA_TESTDB_ARGS:-} \
            </dev/null >/dev/null 2>&1 &
        server=$!
        # A busy machine can take a while; a server that died (its port taken,
        # say) is reported at once, with the end of its log.
        for _ in $(seq 1 1200); do
            mariadb-admin --no-defaults --socket="$dir/sock" -uroot ping >/dev/null 2>&1 && break
            kill -0 "$server" 2>/dev/null || break
            sleep 0.05
        done
        mariadb-admin --no-defaults --socket="$dir/sock" -uroot ping >/dev/null 2>&1 || {
            echo "database: server did not start, see $dir/err.log:" >&2
            tail -n 15 "$dir/err.log" >&2 2>/dev/null
            exit 1; }
    fi
    if [ ! -f "$dir/env" ]; then
        pw=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
        mysql_root -e "CREATE USER IF NOT EXISTS 'sztanga'@'127.0.0.1' IDENTIFIED BY '$pw';
                       ALTER USER 'sztanga'@'127.0.0.1' IDENTIFIED BY '$pw';
                       GRANT ${SZTANGA_DB_GRANT:-ALL} ON baza.* TO 'sztanga'@'127.0.0.1';"
        [ -n "${SZTANGA_DB_GRANT:-}" ] || mysql_root -e "GRANT PROCESS, RELOAD ON *.* TO 'sztanga'@'127.0.0.1';"
        umask 077
        cat >"$dir/env" <<ENV
export SZTANGA_DB_HOST=127.0.0.1
export SZTANGA_DB_PORT=$port
export SZTANGA_DB_USER=sztanga
export SZTANGA_DB_PASSWORD=$pw
export SZTANGA_TESTDB_SOCKET=$dir/sock
ENV
    fi
    # The same account through the socket (SZTANGA_DB_SOCKET), where the
    # server sees it as coming from localhost.
    pw=$(sed -n 's/^export SZTANGA_DB_PASSWORD=//p' "$dir/env")
    mysql_root -e "CREATE USER IF NOT EXISTS 'sztanga'@'localhost' IDENTIFIED BY '$pw';
                   GRANT ${SZTANGA_DB_GRANT:-ALL} ON baza.* TO 'sztanga'@'localhost';"
    [ -n "${SZTANGA_DB_GRANT:-}" ] || mysql_root -e "GRANT PROCESS, RELOAD ON *.* TO 'sztanga'@'localhost';"
    # The schema: created, or migrated to this checkout's version.
    "$here/scripts/migrate.sh" --no-defaults --socket="$dir/sock" -uroot
    for f in "$here"/db/seed*.sql; do [ -f "$f" ] && mysql_root baza <"$f"; done
    echo "database: running on 127.0.0.1:$port, settings in $dir/env" >&2
    ;;
port)
    from=${2:?first port}
    for p in $(seq "$from" $((from + 59))); do
        (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null || { echo "$p"; exit 0; }
    done
    echo "database: no free port from $from" >&2; exit 1
    ;;
reset)
    # Every table but schema_version emptied, then the seeds again: a clean
    # start for a suite.
    empty=$(mysql_root -N -e "SELECT GROUP_CONCAT(CONCAT('TRUNCATE \`', TABLE_NAME, '\`;') SEPARATOR ' ')
                              FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'baza'
                              AND TABLE_TYPE = 'BASE TABLE' AND TABLE_NAME <> 'schema_version'")
    mysql_root baza -e "SET FOREIGN_KEY_CHECKS = 0; $empty"
    for f in "$here"/db/seed*.sql; do [ -f "$f" ] && mysql_root baza <"$f"; done
    ;;
stop)
    if [ -f "$dir/pid" ]; then
        pid=$(cat "$dir/pid")
        kill "$pid" 2>/dev/null || true
        for _ in $(seq 1 200); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
        kill -9 "$pid" 2>/dev/null || true
        rm -f "$dir/pid"
    fi
    ;;
*)
    echo "usage: $0 start DIR PORT | reset DIR | stop DIR | port FROM" >&2; exit 2 ;;
esac
