#!/usr/bin/env bash
# Throughput and latency of the main routes with wrk, against a private
# database and server on this machine.
#   bench/load.sh [SECONDS] [CONNECTIONS]       (default 10 s, 64 connections)
set -euo pipefail
secs=${1:-10}
conns=${2:-64}
. "$(dirname "$0")/lib.sh"
command -v wrk >/dev/null || { echo "bench: wrk is missing (apt-get install wrk)" >&2; exit 1; }
trap bench_stop EXIT
bench_start
bench_user bench1
head -c 20480 /dev/urandom | base64 -w 100 | head -c 20480 >"$here/static/bench-20k.txt"
trap 'rm -f "$here/static/bench-20k.txt"; bench_stop' EXIT
threads=$(( $(nproc) < 4 ? $(nproc) : 4 ))
run() {
    echo "== $1"
    wrk -t"$threads" -c"$conns" -d"${secs}s" --latency -s "$here/bench/cookie.lua" "$BENCH_URL$1" |
        grep -E 'Requests/sec|Latency|50%|99%|Non-2xx|Socket errors|requests in'
}
run /static/bench-20k.txt
run /start/
run /wypisz/
run /wyniki/
