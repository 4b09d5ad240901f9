#!/usr/bin/env bash
# Builds the Debian package of this checkout: sztanga_VERSION_amd64.deb.
#   scripts/package.sh [-b BUILD_DIR] [-o OUT_DIR] [-v VERSION]
# BUILD_DIR: a build of this checkout to take the server from (default: a
# fresh one in build-deb/, with Debian's hardening flags from
# dpkg-buildflags).  OUT_DIR: where the package goes (default: the checkout).
# VERSION: SZTANGA_VERSION, else 1.0.N with N the number of commits.  The
# maintainer: SZTANGA_MAINTAINER (default: Sztanga developers <sztanga@example.org>).
# Prints the package's path.
#
# What it installs:
#   /usr/lib/sztanga/sztanga                the server
#   /usr/share/sztanga/www/                 its working directory: the templates and static/
#   /usr/share/sztanga/db/                  schema.sql, migrations/, the seeds
#   /usr/share/sztanga/scripts/             migrate.sh, backup.sh, restore.sh, dumps.sh
#   /usr/share/sztanga/haproxy/             the HAProxy configuration and its error pages
#   /lib/systemd/system/                    sztanga.service, sztanga-backup.service and .timer
#   /usr/share/doc/sztanga/                 README.md, the example settings, copyright, changelog
# Built without debhelper (no debian/ directory to keep): dpkg-shlibdeps
# names the libraries, dpkg-deb builds it; lintian checks it (tests/package_test.sh).
# Installing makes the system user sztanga and, when missing,
# /etc/sztanga/sztanga.env (mode 600, a random database password); it starts
# nothing: the database comes first (README.md, "Installing the Debian package").
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build="" out=$here version=${SZTANGA_VERSION:-}
maintainer=${SZTANGA_MAINTAINER:-Sztanga developers <sztanga@example.org>}
while [ $# -gt 0 ]; do
    case "$1" in
    -b) build=${2:?-b needs a build directory}; shift 2 ;;
    -o) out=${2:?-o needs a directory}; shift 2 ;;
    -v) version=${2:?-v needs a version}; shift 2 ;;
    *) echo "usage: $0 [-b BUILD_DIR] [-o OUT_DIR] [-v VERSION]" >&2; exit 2 ;;
    esac
done
say() { echo "package: $*" >&2; }
[ -n "$version" ] || version=1.0.$(git -C "$here" rev-list --count HEAD 2>/dev/null || echo 0)
[[ $version =~ ^[0-9][A-Za-z0-9.+~]*$ ]] || { say "not a Debian version: $version"; exit 1; }
arch=$(dpkg --print-architecture)

if [ -z "$build" ]; then
    build=$here/build-deb
    export CXXFLAGS="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
    export LDFLAGS="$(dpkg-buildflags --get LDFLAGS) -Wl,-z,now"
    cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSZTANGA_BENCH=OFF >/dev/null
    jobs=$(nproc); [ "$jobs" -le 8 ] || jobs=8
    cmake --build "$build" -j"$jobs" --target sztanga >&2
fi
[ -x "$build/sztanga" ] || { say "no server in $build (build it first)"; exit 1; }

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
umask 022
lib=$root/usr/lib/sztanga share=$root/usr/share/sztanga doc=$root/usr/share/doc/sztanga
units=$root/lib/systemd/system
install -d "$lib" "$share/www" "$share/db/migrations" "$share/scripts" "$share/haproxy/errors" "$doc" "$units" "$root/DEBIAN"

install -m 755 "$build/sztanga" "$lib/sztanga"
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$lib/sztanga"
install -m 644 "$here"/templates/*.html "$share/www/"
cp -r "$here/static" "$share/www/static"
find "$share/www/static" -type d -exec chmod 755 {} + && find "$share/www/static" -type f -exec chmod 644 {} +
install -m 644 "$here/db/schema.sql" "$here"/db/seed_*.sql "$share/db/"
install -m 644 "$here"/db/migrations/*.sql "$share/db/migrations/"
install -m 755 "$here/scripts/migrate.sh" "$here/scripts/backup.sh" "$here/scripts/restore.sh" "$share/scripts/"
install -m 644 "$here/scripts/dumps.sh" "$share/scripts/"
install -m 644 "$here/deploy/haproxy/sztanga.cfg" "$here/deploy/haproxy/cluster.cfg" "$share/haproxy/"
install -m 644 "$here"/deploy/haproxy/errors/*.http "$share/haproxy/errors/"
install -m 644 "$here/README.md" "$doc/"
install -d "$doc/examples"
install -m 644 "$here/deploy/sztanga.env" "$doc/examples/sztanga.env"

# The units of deploy/systemd/, with the package's paths instead of a checkout's.
for u in sztanga.service sztanga-backup.service sztanga-backup.timer; do
    sed -e 's|file:/opt/sztanga/README.md|file:/usr/share/doc/sztanga/README.md|' \
        -e 's|/opt/sztanga/build/www|/usr/share/sztanga/www|' \
        -e 's|/opt/sztanga/build/sztanga|/usr/lib/sztanga/sztanga|' \
        -e 's|/opt/sztanga/scripts/|/usr/share/sztanga/scripts/|' \
        -e 's|^ReadOnlyPaths=/opt/sztanga$|ReadOnlyPaths=/usr/share/sztanga /usr/lib/sztanga|' \
        -e 's|^# The checkout lives in /opt/sztanga.*$|# Installed by the Debian package (scripts/package.sh).|' \
        -e '/^# built by scripts\/setup.sh and owned by root; the service reads it and$/d' \
        -e 's|^# The page templates and static/, as links into the checkout (CMake makes them).$|# The page templates and static/.|' \
        -e 's|run scripts/migrate.sh first|run /usr/share/sztanga/scripts/migrate.sh first|' \
        "$here/deploy/systemd/$u" >"$units/$u"
    chmod 644 "$units/$u"
    if grep -q /opt/sztanga "$units/$u"; then say "$u still names /opt/sztanga: $(grep -n /opt/sztanga "$units/$u")"; exit 1; fi
done

cat >"$doc/copyright" <<'EOF'
Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: sztanga
Comment: The vendored chart.js under /usr/share/sztanga/www/static/vendor/ is
 Chart.js, MIT licence, copyright Chart.js contributors.

Files: *
Copyright: 2026-2027 the Sztanga developers
License: MIT
 Permission is hereby granted, free of charge, to any person obtaining a copy
 of this software and associated documentation files (the "Software"), to deal
 in the Software without restriction, including without limitation the rights
 to use, copy, modify, merge, publish, distribute, sublicense, and/or sell
 copies of the Software, and to permit persons to whom the Software is
 furnished to do so, subject to the following conditions:
 .
 The above copyright notice and this permission notice shall be included in all
 copies or substantial portions of the Software.
 .
 THE SOFTWARE IS PROVIDED "AS IS", WITHOUT WARRANTY OF ANY KIND, EXPRESS OR
 IMPLIED, INCLUDING BUT NOT LIMITED TO THE WARRANTIES OF MERCHANTABILITY,
 FITNESS FOR A PARTICULAR PURPOSE AND NONINFRINGEMENT. IN NO EVENT SHALL THE
 AUTHORS OR COPYRIGHT HOLDERS BE LIABLE FOR ANY CLAIM, DAMAGES OR OTHER
 LIABILITY, WHETHER IN AN ACTION OF CONTRACT, TORT OR OTHERWISE, ARISING FROM,
 OUT OF OR IN CONNECTION WITH THE SOFTWARE OR THE USE OR OTHER DEALINGS IN THE
 SOFTWARE.
EOF
chmod 644 "$doc/copyright"
{
    echo "sztanga ($version) unstable; urgency=medium"
    echo
    echo "  * Built from commit $(git -C "$here" rev-parse --short HEAD 2>/dev/null || echo unknown)."
    echo
    echo " -- $maintainer  $(date -R -u -d "@$(git -C "$here" log -1 --format=%ct 2>/dev/null || date +%s)")"
} | gzip -9n >"$doc/changelog.gz"
gzip -9n "$doc/README.md"
chmod 644 "$doc/changelog.gz" "$doc/README.md.gz"

# The libraries the server links, as Debian's packages of them.
shlibs=$(cd "$root" && mkdir -p debian && printf 'Source: sztanga\n\nPackage: sztanga\nArchitecture: any\n' >debian/control &&
         dpkg-shlibdeps -O -e"usr/lib/sztanga/sztanga" 2>/dev/null | sed -n 's/^shlibs:Depends=//p'; rm -rf debian)
[ -n "$shlibs" ] || { say "dpkg-shlibdeps found no libraries"; exit 1; }

cat >"$root/DEBIAN/control" <<EOF
Package: sztanga
Version: $version
Architecture: $arch
Maintainer: $maintainer
Installed-Size: $(du -sk --exclude=DEBIAN "$root" | cut -f1)
Depends: $shlibs, adduser, mariadb-client (>= 1:10.11)
Recommends: mariadb-server (>= 1:10.11)
Suggests: haproxy
Section: web
Priority: optional
Description: planner and log of strength training, with a Polish interface
 Sztanga is a self-hosted, multi-user web application for planning and
 logging strength training: a target plan from a shared catalogue of
 exercises and the users' own, a daily log with automatic progression,
 results against the targets, and body measurements.  It serves HTTP on
 port 8099 and keeps its data in MariaDB.
EOF

cat >"$root/DEBIAN/postinst" <<'EOF'
#!/bin/sh
set -e
if [ "$1" = configure ]; then
    if ! getent passwd sztanga >/dev/null; then
        adduser --system --group --no-create-home --home /nonexistent --quiet sztanga
    fi
    # The settings, with a database password of their own: root's, mode 600
    # (systemd reads them before it drops to the service's user).
    if [ ! -e /etc/sztanga/sztanga.env ]; then
        install -d -m 700 /etc/sztanga
        pw=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
        umask 077
        sed "s/^SZTANGA_DB_PASSWORD=.*/SZTANGA_DB_PASSWORD=$pw/" \
            /usr/share/doc/sztanga/examples/sztanga.env >/etc/sztanga/sztanga.env
    fi
    if [ -d /run/systemd/system ]; then
        systemctl --system daemon-reload >/dev/null || true
    fi
fi
exit 0
EOF
cat >"$root/DEBIAN/postrm" <<'EOF'
#!/bin/sh
set -e
if [ -d /run/systemd/system ]; then
    systemctl --system daemon-reload >/dev/null || true
fi
if [ "$1" = purge ]; then
    rm -f /etc/sztanga/sztanga.env
    rmdir /etc/sztanga 2>/dev/null || true
fi
exit 0
EOF
cat >"$root/DEBIAN/prerm" <<'EOF'
#!/bin/sh
set -e
if [ -d /run/systemd/system ] && [ "$1" = remove ] && command -v deb-systemd-invoke >/dev/null; then
    deb-systemd-invoke stop sztanga.service sztanga-backup.timer >/dev/null || true
fi
exit 0
EOF
chmod 755 "$root/DEBIAN/postinst" "$root/DEBIAN/postrm" "$root/DEBIAN/prerm"
(cd "$root" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | LC_ALL=C sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 644 "$root/DEBIAN/md5sums"

mkdir -p "$out"
deb=$out/sztanga_${version}_${arch}.deb
fakeroot dpkg-deb --build -Zxz "$root" "$deb" >/dev/null
say "$deb: $(du -h "$deb" | cut -f1)"
echo "$deb"
