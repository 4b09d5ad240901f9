#!/usr/bin/env bash
# The Debian package of scripts/package.sh, from this build: its control
# fields and contents, lintian (every error and warning fails; the info tags
# are those README.md explains), and the server started from a scratch root
# it was unpacked into (dpkg-deb -x), against the test database: ready on
# /zdrowie, the pages and static files from the package's own directories,
# the packaged migrations agreeing with the database.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${SZTANGA_BUILD_DIR:-$here/build}
tmp=$(mktemp -d)
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    rm -rf "$tmp"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
command -v dpkg-deb >/dev/null && command -v dpkg-shlibdeps >/dev/null && command -v fakeroot >/dev/null ||
    { echo "skipped: dpkg-dev or fakeroot missing"; exit 77; }

deb=$(SZTANGA_VERSION=9.9.9 "$here/scripts/package.sh" -b "$build" -o "$tmp" 2>"$tmp/log") ||
    { fail "package.sh: $(cat "$tmp/log")"; exit 1; }
[ "$(basename "$deb")" = "sztanga_9.9.9_$(dpkg --print-architecture).deb" ] || fail "package named $deb"

info=$(dpkg-deb -f "$deb" Package Version Depends Recommends)
for want in "Package: sztanga" "Version: 9.9.9" "libmariadb3" "libsodium23" "mariadb-client (>= 1:10.11)" \
            "adduser" "Recommends: mariadb-server"; do
    grep -qF "$want" <<<"$info" || fail "control lacks \"$want\": $info"
done
contents=$(dpkg-deb -c "$deb" | awk '{ print $NF }')
for want in ./usr/lib/sztanga/sztanga ./usr/share/sztanga/www/koszyk.html ./usr/share/sztanga/www/static/sztanga.css \
            ./usr/share/sztanga/db/schema.sql ./usr/share/sztanga/scripts/migrate.sh ./usr/share/sztanga/scripts/dumps.sh \
            ./lib/systemd/system/sztanga.service ./lib/systemd/system/sztanga-backup.timer \
            ./usr/share/sztanga/haproxy/errors/503.http ./usr/share/doc/sztanga/copyright \
            ./usr/share/doc/sztanga/examples/sztanga.env; do
    grep -qx -- "$want" <<<"$contents" || fail "the package lacks $want"
done
for f in "$here"/db/migrations/[0-9]*.sql; do
    grep -qx -- "./usr/share/sztanga/db/migrations/$(basename "$f")" <<<"$contents" || fail "the package lacks $(basename "$f")"
done
dpkg-deb -e "$deb" "$tmp/control"
for s in postinst prerm postrm; do sh -n "$tmp/control/$s" || fail "$s is no shell script"; done
grep -q 'adduser --system' "$tmp/control/postinst" || fail "postinst makes no system user"

if command -v lintian >/dev/null; then
    lintian --allow-root "$deb" >"$tmp/lintian" 2>&1
    grep -E '^[EW]: ' "$tmp/lintian" && fail "lintian: $(grep -cE '^[EW]: ' "$tmp/lintian") errors and warnings"
else
    echo "note: lintian is not installed (scripts/setup.sh installs it): not checked"
fi

# The units name the package's paths only.
dpkg-deb -x "$deb" "$tmp/root"
for u in "$tmp"/root/lib/systemd/system/*; do
    grep -q /opt/sztanga "$u" && fail "$(basename "$u") names the checkout: $(grep /opt/sztanga "$u")"
    for exe in $(sed -nE 's/^Exec[A-Za-z]*=[-+!@:]*([^ ]+).*/\1/p' "$u"); do
        [ -x "$tmp/root$exe" ] || fail "$(basename "$u") runs $exe, which the package lacks"
    done
done

# Started from the scratch root, as the unit would (its working directory).
if [ -z "${SZTANGA_DB_USER:-}" ]; then
    echo "note: no test database (SZTANGA_DB_*): the unpacked server not started"
else
    out=$("$tmp/root/usr/share/sztanga/scripts/migrate.sh" --check --app 2>&1) ||
        fail "the packaged migrate.sh --check: $out"
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    (cd "$tmp/root/usr/share/sztanga/www" && exec env SZTANGA_HTTP_PORT=$port "$tmp/root/usr/lib/sztanga/sztanga" \
        >"$tmp/out.log" 2>"$tmp/err.log") &
    pid=$!
    for _ in $(seq 1 100); do curl -s -o /dev/null "http://127.0.0.1:$port/start/" && break; sleep 0.05; done
    while read -r path status; do
        got=$(curl -s -o /dev/null -w '%{http_code}' "http://127.0.0.1:$port$path")
        [ "$got" = "$status" ] || fail "unpacked server: $path answered $got, want $status ($(cat "$tmp/err.log"))"
    done <<CASES
/zdrowie 200
/start/ 200
/static/sztanga.css 200
/wypisz/ 200
/nie-ma/ 404
CASES
fi

[ $failures = 0 ] && echo "package: ok ($(du -h "$deb" | cut -f1), $(wc -l <<<"$contents") entries)"
[ $failures = 0 ]
