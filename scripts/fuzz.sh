#!/usr/bin/env bash
# Builds the libFuzzer targets (fuzz/*_fuzz.cpp) with clang, ASan and UBSan,
# and runs each of them.
#   scripts/fuzz.sh smoke          each target for ${SZTANGA_FUZZ_SMOKE_SECONDS:-15} s (the test command)
#   scripts/fuzz.sh run SECONDS    each target for SECONDS (long runs: bench/)
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
mode=${1:-smoke}
case "$mode" in
smoke) secs=${SZTANGA_FUZZ_SMOKE_SECONDS:-15} ;;
run) secs=${2:?seconds} ;;
*) echo "usage: $0 smoke | run SECONDS" >&2; exit 2 ;;
esac
targets=()
for f in "$here"/fuzz/*_fuzz.cpp; do [ -f "$f" ] && targets+=("$(basename "$f" .cpp)"); done
[ ${#targets[@]} -gt 0 ] || exit 0
if ! command -v clang++ >/dev/null; then
    SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO=sudo
    $SUDO apt-get install -y -qq clang >/dev/null
fi
build="$here/build-fuzz"
cmake -S "$here" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DSZTANGA_FUZZ=ON -DSZTANGA_SANITIZE=address -DSZTANGA_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}" >/dev/null
status=0
for t in "${targets[@]}"; do
    corpus="$here/fuzz/corpus/${t%_fuzz}"
    work="$build/corpus/${t%_fuzz}"
    mkdir -p "$work"
    dirs=("$work")
    [ -d "$corpus" ] && dirs+=("$corpus")
    log="$build/$t.log"
    if (cd "$build" && "./$t" -max_total_time="$secs" -print_final_stats=1 -timeout=10 "${dirs[@]}") >"$log" 2>&1; then
        echo "fuzz: $t ok ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$') execs in ${secs}s)"
    else
        echo "fuzz: $t FAILED, see $log" >&2
        tail -40 "$log" >&2
        status=1
    fi
done
exit $status
