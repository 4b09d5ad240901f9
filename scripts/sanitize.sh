#!/usr/bin/env bash
# Builds the server and its unit and end-to-end tests with a sanitizer and
# runs them.
#   scripts/sanitize.sh address    ASan and UBSan, in build-asan
#   scripts/sanitize.sh thread     TSan, in build-tsan
# Uses the database of SZTANGA_DB_* when set (as scripts/test.sh sets it),
# else starts a private one for the run.  Every sanitizer report goes to a
# file of its own under the build directory, so that a report from a server
# child process fails the run as well as one from a test binary.
# SZTANGA_SANITIZE_JOBS sets the build's parallelism (default: all cores).
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"
kind=${1:-address}
case "$kind" in
address) build="$here/build-asan" ;;
thread) build="$here/build-tsan" ;;
*) echo "usage: $0 address | thread" >&2; exit 2 ;;
esac
jobs=${SZTANGA_SANITIZE_JOBS:-$(nproc)}

if [ -z "${SZTANGA_DB_USER:-}" ]; then
    db="$here/var/sanitizedb-$kind"
    port=$(scripts/database.sh port 33121)
    rm -rf "$db"
    trap 'scripts/database.sh stop "$db"' EXIT
    scripts/database.sh start "$db" "$port"
    . "$db/env"
fi

start=$SECONDS
mkdir -p "$build"
if ! { cmake -S "$here" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSZTANGA_SANITIZE="$kind" -DSZTANGA_BENCH=OFF &&
       cmake --build "$build" -j"$jobs"; } >"$build/build.log" 2>&1; then
    tail -40 "$build/build.log" >&2
    echo "sanitize: $kind build failed, see $build/build.log" >&2
    exit 1
fi
built=$SECONDS

reports="$build/sanitizer-reports"
rm -rf "$reports"
mkdir -p "$reports"
export ASAN_OPTIONS="log_path=$reports/asan:detect_leaks=1:strict_string_checks=1"
export UBSAN_OPTIONS="log_path=$reports/ubsan:print_stacktrace=1"
export TSAN_OPTIONS="log_path=$reports/tsan:second_deadlock_stack=1:halt_on_error=0"
status=0
ctest --test-dir "$build" --output-on-failure -j"$jobs" --timeout 900 || status=1
if compgen -G "$reports/*" >/dev/null; then
    echo "sanitize: $kind reports:" >&2
    for f in "$reports"/*; do
        echo "== $f" >&2
        head -60 "$f" >&2
    done
    status=1
fi
echo "sanitize: $kind build $((built - start)) s, tests $((SECONDS - built)) s, $([ $status = 0 ] && echo clean || echo FAILED)" >&2
exit $status
