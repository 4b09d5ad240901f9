#!/usr/bin/env bash
# Runs every test: installs what is missing, builds, starts a private MariaDB
# (own data directory, port and socket) and runs the unit, end-to-end and
# browser tests against it.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
build="$here/build"
scripts/setup.sh "$build"

db="$here/var/testdb"
port=${SZTANGA_TEST_DB_PORT:-}
if [ -z "$port" ]; then
    for p in $(seq 33061 33120); do
        (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null || { port=$p; break; }
    done
fi
rm -rf "$db"
trap 'scripts/testdb.sh stop "$db"' EXIT
scripts/testdb.sh start "$db" "$port"
. "$db/env"

status=0
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600 || status=1

# Browser tests: the real server in a real (headless) Chromium.
if ls tests/browser/*.test.mjs >/dev/null 2>&1; then
    node --test --test-concurrency=1 tests/browser/ || status=1
fi

# The fuzz targets build with clang and run briefly on their corpora.
if [ -x scripts/fuzz.sh ]; then
    scripts/fuzz.sh smoke || status=1
fi
exit $status
