#!/usr/bin/env bash
# Runs every test: installs what is missing, builds, starts a private MariaDB
# (own data directory, port and socket) and runs the unit, end-to-end and
# browser tests against it, the fuzz targets briefly, and the unit and
# end-to-end tests again under ASan with UBSan and under TSan.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
build="$here/build"
scripts/setup.sh "$build"

# One database per run, so that two runs on one machine never share one.
db="$here/var/testdb.$$"
port=${SZTANGA_TEST_DB_PORT:-$(scripts/database.sh port 33061)}
rm -rf "$db"
trap 'scripts/database.sh stop "$db"; rm -rf "$db"' EXIT
scripts/database.sh start "$db" "$port"
. "$db/env"

status=0
ctest --test-dir "$build" --output-on-failure -j"$(nproc)" --timeout 600 || status=1

# Browser tests: the real server in a real (headless) Chromium, on a
# database as the run command leaves it (no rows of the tests above).
if ls tests/browser/*.test.mjs >/dev/null 2>&1; then
    scripts/database.sh reset "$db"
    node --test --test-concurrency=1 tests/browser/ || status=1
fi

# The fuzz targets build with clang and run briefly on their corpora.
if [ -x scripts/fuzz.sh ]; then
    scripts/fuzz.sh smoke || status=1
fi

# The scaled-out deployment, briefly (about a minute): three Galera nodes,
# two instances and HAProxy in network namespaces of its own.  It needs root
# for the namespaces; SZTANGA_SKIP_CLUSTER=1 skips it.
if [ "${SZTANGA_SKIP_CLUSTER:-0}" = 1 ]; then
    echo "test: cluster smoke skipped (SZTANGA_SKIP_CLUSTER=1)" >&2
elif [ "$(id -u)" -ne 0 ]; then
    echo "test: cluster smoke skipped (needs root for network namespaces)" >&2
else
    bash tests/cluster_smoke.sh "$build" || status=1
fi

# The unit and end-to-end tests once more, built with ASan and UBSan, then
# with TSan, each when the time left allows it: each takes about 7 minutes
# on two cores, and one starts only while ${SZTANGA_SANITIZER_SECONDS:-900} s
# remain of the ${SZTANGA_CI_SECONDS:-1800} s a CI run has.
# SZTANGA_SKIP_SANITIZERS=1 skips them; SZTANGA_SANITIZERS=address keeps one.
if [ "${SZTANGA_SKIP_SANITIZERS:-0}" = 1 ]; then
    echo "test: sanitizer builds skipped (SZTANGA_SKIP_SANITIZERS=1)" >&2
else
    for kind in ${SZTANGA_SANITIZERS:-address thread}; do
        if [ $((SECONDS + ${SZTANGA_SANITIZER_SECONDS:-900})) -gt "${SZTANGA_CI_SECONDS:-1800}" ]; then
            echo "test: $kind sanitizer build skipped: ${SECONDS} s gone, not enough time left" >&2
            continue
        fi
        scripts/sanitize.sh "$kind" || status=1
    done
fi
exit $status
