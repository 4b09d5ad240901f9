#!/usr/bin/env bash
# Renders the 50-row plan page with this engine and with Go's html/template,
# one after the other, checks that both pages are the same bytes and prints
# the ratio.  Needs golang-go (Debian package); used for this figure only.
#
#   bench/go_tmpl/run.sh [BUILD_DIR]     (BUILD_DIR holds tmpl_bench; default build)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build}
bench="$build/tmpl_bench"
[ -x "$bench" ] || { echo "no $bench: build the benchmarks first" >&2; exit 1; }
command -v go >/dev/null || { echo "go is not installed (apt-get install golang-go)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
(cd "$here" && GOFLAGS=-mod=mod GOPROXY=off go build -o "$tmp/go_tmpl" .)

"$bench" --dump="$tmp/cpp.html"
"$tmp/go_tmpl" -dump "$tmp/go.html"
if cmp -s "$tmp/cpp.html" "$tmp/go.html"; then
    echo "pages identical: $(wc -c <"$tmp/cpp.html") bytes"
else
    echo "pages differ:" >&2
    diff "$tmp/cpp.html" "$tmp/go.html" | head -20 >&2
    exit 1
fi

"$bench" --benchmark_filter='BM_PlanPage$' --benchmark_min_time=2 --benchmark_format=json >"$tmp/cpp.json"
cpp_ns=$(python3 -c 'import json,sys; b=json.load(open(sys.argv[1]))["benchmarks"][0]; print("%.0f %.2f" % (b["real_time"], b["allocs_per_render"]))' "$tmp/cpp.json")
go_line=$("$tmp/go_tmpl" -time 2s)
go_ns=$(sed -n 's/.*ns_per_op=\([0-9]*\).*/\1/p' <<<"$go_line")
read -r cpp_time cpp_allocs <<<"$cpp_ns"
echo "sztanga tmpl:       $cpp_time ns/page, $cpp_allocs allocations/page"
echo "Go html/template:   $go_line"
python3 -c 'import sys; print("ratio: %.1fx faster" % (float(sys.argv[2]) / float(sys.argv[1])))' "$cpp_time" "$go_ns"
