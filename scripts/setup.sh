#!/usr/bin/env bash
# Installs the Debian and npm packages that are missing and builds the server.
#   scripts/setup.sh [BUILD_DIR]      (default: build)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$here/build}
SUDO=""
[ "$(id -u)" -eq 0 ] || SUDO=sudo

pkgs=(cmake g++ make pkg-config git ca-certificates
      libboost1.81-dev libmariadb-dev libsodium-dev
      libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev
      mariadb-server mariadb-client
      chromium wrk curl haproxy openssl
      dpkg-dev fakeroot lintian)
missing=()
for p in "${pkgs[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
# Node.js may come from elsewhere than Debian (its own npm included): look
# for the commands, not the packages.
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
if [ ${#missing[@]} -gt 0 ]; then
    echo "setup: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -qq
    # Installing mariadb-server must not start the system's own server.
    if [ ! -e /usr/sbin/policy-rc.d ]; then
        printf '#!/bin/sh\nexit 101\n' | $SUDO tee /usr/sbin/policy-rc.d >/dev/null
        $SUDO chmod +x /usr/sbin/policy-rc.d
        trap '$SUDO rm -f /usr/sbin/policy-rc.d' EXIT
    fi
    $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# npm packages, exactly as pinned in package-lock.json.
cd "$here"
if [ ! -d node_modules/chart.js ] || [ ! -d node_modules/playwright-core ] || \
   [ package-lock.json -nt node_modules/.package-lock.json ]; then
    npm ci --no-audit --no-fund --loglevel=error >&2
fi
# Vendor files carry their version in the name, so browsers may keep them a
# year (the pages name the version they use).
mkdir -p static/vendor
chart=$(node -p "require('./node_modules/chart.js/package.json').version")
cp -f node_modules/chart.js/dist/chart.umd.min.js "static/vendor/chart-$chart.umd.min.js"
scripts/gzip_static.sh static

cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j"$(nproc)" >&2
