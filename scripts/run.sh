#!/usr/bin/env bash
# Installs what is missing, builds, starts a local MariaDB (unless one already
# answers on 127.0.0.1:3306), creates its schema or migrates it to this
# version (scripts/migrate.sh), adds the shared catalogue, and runs Sztanga on
# http://localhost:8099.  Ctrl-C stops the server and the database this script
# started.  Running it again keeps every stored row.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
scripts/setup.sh "$here/build"

var="$here/var"
mkdir -p "$var"
started_db=""
server=""
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    if [ -n "$started_db" ]; then
        echo "run: stopping the database" >&2
        "$here/scripts/database.sh" stop "$var/mariadb"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM

answers() { (exec 3<>/dev/tcp/127.0.0.1/3306) 2>/dev/null; }

if [ -f "$var/mariadb/pid" ] && kill -0 "$(cat "$var/mariadb/pid")" 2>/dev/null; then
    SZTANGA_DB_GRANT="SELECT, INSERT, UPDATE, DELETE" scripts/database.sh start "$var/mariadb" 3306
elif answers; then
    # Somebody else's server: provision it through its local root account.
    if [ ! -f "$var/sztanga.env" ]; then
        pw=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
        ( umask 077; printf 'export SZTANGA_DB_USER=sztanga\nexport SZTANGA_DB_PASSWORD=%s\n' "$pw" >"$var/sztanga.env" )
    fi
    . "$var/sztanga.env"
    SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
    $SUDO scripts/migrate.sh -uroot
    $SUDO mariadb -uroot -e "CREATE USER IF NOT EXISTS 'sztanga'@'127.0.0.1' IDENTIFIED BY '$SZTANGA_DB_PASSWORD';
        GRANT SELECT, INSERT, UPDATE, DELETE ON baza.* TO 'sztanga'@'127.0.0.1';"
    for f in db/seed*.sql; do $SUDO mariadb -uroot baza <"$f"; done
else
    SZTANGA_DB_GRANT="SELECT, INSERT, UPDATE, DELETE" scripts/database.sh start "$var/mariadb" 3306
    started_db=1
fi
[ -f "$var/mariadb/env" ] && cp -f "$var/mariadb/env" "$var/sztanga.env"
. "$var/sztanga.env"
export SZTANGA_DB_HOST=127.0.0.1 SZTANGA_DB_PORT=3306
# Our own database is reached through its socket (cheaper than TCP for both).
if [ -S "$var/mariadb/sock" ] && [ -f "$var/mariadb/pid" ] && kill -0 "$(cat "$var/mariadb/pid")" 2>/dev/null; then
    export SZTANGA_DB_SOCKET="$var/mariadb/sock"
fi

# The operator's account (id 1) gets a password only when one is given.
if [ -n "${SZTANGA_ADMIN_PASSWORD:-}" ] && [ -x build/haslo ]; then
    hash=$(printf '%s' "$SZTANGA_ADMIN_PASSWORD" | build/haslo)
    MYSQL_PWD="$SZTANGA_DB_PASSWORD" mariadb --no-defaults -h127.0.0.1 -P3306 -u"$SZTANGA_DB_USER" baza \
        -e "UPDATE uzytkownicy SET haslo='$hash' WHERE id_uzytkownik=1"
fi

# The working directory: the page templates and static/.
www="$var/www"
mkdir -p "$www"
for f in templates/*.html; do ln -sfn "$here/$f" "$www/$(basename "$f")"; done
ln -sfn "$here/static" "$www/static"

echo "run: Sztanga on http://localhost:${SZTANGA_HTTP_PORT:-8099} (Ctrl-C stops it)" >&2
cd "$www"
"$here/build/sztanga" &
server=$!
wait "$server"
