#!/usr/bin/env bash
# "/static/" against Debian's nginx: one 20 KB file served by the server and
# by nginx (worker_processes auto, sendfile, keep-alive: Debian's defaults)
# on another local port, 64 connections each, in turn ROUNDS times (machine
# load drifts), then the ratio of the mean requests/s.  Goal: at least 1.0
# (0.9 on a busy machine: the load average is printed with every round).
# BEFORE (an earlier build directory) adds that build's server to every
# round, serving the same file from its own tree's static/.
# nginx comes from the Debian package, unpacked into BENCH_DIR (never
# installed system-wide, so no service starts); needs apt-get once.
#   bench/nginx_static.sh [BUILD_DIR] [SECONDS]      (default build, 15 s)
# ROUNDS (default 2), CONNECTIONS (default 64), BEFORE.  BUSY=N makes the
# machine busy in a way that can be repeated: N processes spinning on the CPU
# at normal priority for the whole run (N = the core count doubles the load
# average, as a few parallel builds would).  PIN=N splits the machine: wrk
# runs N threads on the first N cores, the servers (nginx's workers too) on
# the others, so that neither side takes the other's cores and a saturated
# load generator is not what gets measured.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
export BENCH_BUILD=${1:-${BENCH_BUILD:-$here/build}}
secs=${2:-15}
rounds=${ROUNDS:-2}
conns=${CONNECTIONS:-64}
export BENCH_DIR=${BENCH_DIR:-$here/var/bench-nginx}
. "$here/bench/lib.sh"
BENCH_DB_PORT=$(bench_free_port 24700)
BENCH_PORT=$(bench_free_port 18700)
BENCH_URL=http://127.0.0.1:$BENCH_PORT
nginxPort=$(bench_free_port $((BENCH_PORT + 1)))
command -v wrk >/dev/null || { echo "bench: wrk is missing (apt-get install wrk)" >&2; exit 1; }
mkdir -p "$BENCH_DIR"

# nginx's binary from the package, unpacked here.
nginx=$BENCH_DIR/pkg/usr/sbin/nginx
if [ ! -x "$nginx" ]; then
    (cd "$BENCH_DIR" && rm -f nginx_*.deb && { apt-get download nginx >/dev/null 2>&1 ||
        { apt-get update >/dev/null && apt-get download nginx >/dev/null; }; } &&
        dpkg-deb -x nginx_*.deb pkg)
fi
"$nginx" -v 2>&1 | sed 's/^/nginx: /'

file=bench-static-20k.txt
head -c 15360 /dev/urandom | base64 -w 100 | head -c 20480 >"$here/static/$file"
before=""; beforeStatic=""; beforePid=""; beforePort=""
if [ -n "${BEFORE:-}" ]; then
    before=$(cd "$BEFORE" && pwd)
    beforeStatic=$(cd "$before/www/static" && pwd -P)
    [ "$beforeStatic" = "$(cd "$here/static" && pwd -P)" ] || cp "$here/static/$file" "$beforeStatic/$file"
    beforePort=$(bench_free_port $((nginxPort + 1)))
fi
www=$BENCH_DIR/nginx-www
mkdir -p "$www/static" "$BENCH_DIR/nginx-tmp"
cp "$here/static/$file" "$www/static/$file"
cat >"$BENCH_DIR/nginx.conf" <<CONF
worker_processes auto;
pid $BENCH_DIR/nginx.pid;
error_log $BENCH_DIR/nginx-error.log;
events { worker_connections 4096; }
http {
    types { text/plain txt; }
    default_type application/octet-stream;
    sendfile on;
    tcp_nopush on;
    keepalive_timeout 65;
    keepalive_requests 1000000;
    access_log off;
    client_body_temp_path $BENCH_DIR/nginx-tmp/body;
    proxy_temp_path $BENCH_DIR/nginx-tmp/proxy;
    fastcgi_temp_path $BENCH_DIR/nginx-tmp/fastcgi;
    uwsgi_temp_path $BENCH_DIR/nginx-tmp/uwsgi;
    scgi_temp_path $BENCH_DIR/nginx-tmp/scgi;
    server {
        listen 127.0.0.1:$nginxPort;
        root $www;
    }
}
CONF
pin=${PIN:-0}
last=$(($(nproc) - 1))
serverCpus=""; wrkCpus=""; wrkThreads=4
if [ "$pin" -gt 0 ]; then
    serverCpus="taskset -c $pin-$last"; wrkCpus="taskset -c 0-$((pin - 1))"; wrkThreads=$pin
fi
nginxPid=""
busyPids=()
cleanup() {
    for p in "${busyPids[@]}"; do kill "$p" 2>/dev/null || true; done
    [ -z "$nginxPid" ] || { kill "$nginxPid" 2>/dev/null || true; }
    [ -z "$beforePid" ] || { kill "$beforePid" 2>/dev/null || true; }
    rm -f "$here/static/$file"
    [ -z "$beforeStatic" ] || rm -f "$beforeStatic/$file"
    bench_stop
}
trap cleanup EXIT
$serverCpus "$nginx" -e "$BENCH_DIR/nginx-error.log" -c "$BENCH_DIR/nginx.conf" -p "$BENCH_DIR"
sleep 0.3
nginxPid=$(cat "$BENCH_DIR/nginx.pid")
bench_start
# Its connection threads are started by threads that already have the mask.
[ "$pin" = 0 ] || taskset -a -cp "$pin-$last" "$SERVER_PID" >/dev/null
urls=("$BENCH_URL/static/$file" "http://127.0.0.1:$nginxPort/static/$file")
if [ -n "$before" ]; then
    (cd "$before/www" && exec $serverCpus env SZTANGA_HTTP_PORT="$beforePort" SZTANGA_HTTP_MAX_PER_ADDRESS=1000000 \
        "$before/sztanga" >/dev/null 2>>"$BENCH_DIR/before.err") &
    beforePid=$!
    for _ in $(seq 1 100); do curl -s -o /dev/null "http://127.0.0.1:$beforePort/static/$file" && break; sleep 0.05; done
    urls+=("http://127.0.0.1:$beforePort/static/$file")
fi

for u in "${urls[@]}"; do
    cmp -s <(curl -s "$u") "$here/static/$file" || { echo "bench: $u does not serve the file" >&2; exit 1; }
done

for _ in $(seq 1 "${BUSY:-0}"); do
    bash -c 'while :; do :; done' &
    busyPids+=($!)
done
[ "${BUSY:-0}" = 0 ] || { sleep 5; echo "busy: $BUSY spinning processes"; }
echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg) (shared with other work)"
echo "20 KB file, $conns connections, ${secs} s per run, $rounds rounds, wrk $wrkThreads threads${serverCpus:+, servers on cores $pin-$last, wrk on 0-$((pin - 1))}"
rate() {
    local out
    out=$($wrkCpus wrk -t"$wrkThreads" -c"$conns" -d"${secs}s" --latency "$1")
    grep -q 'Socket errors\|Non-2xx' <<<"$out" && echo "   $2: errors: $(grep -E 'Socket errors|Non-2xx' <<<"$out")" >&2
    awk -v who="$2" '/^Requests\/sec/ { r = $2 } $1 == "50%" { p50 = $2 } $1 == "99%" { p99 = $2 }
        END { printf "   %-8s %10.0f req/s  p50 %s  p99 %s\n", who, r, p50, p99 > "/dev/stderr"; print r }' <<<"$out"
}
ours=0; theirs=0; earlier=0
add() { awk -v s="$1" -v x="$2" 'BEGIN { print s + x }'; }
for round in $(seq 1 "$rounds"); do
    echo "   round $round, load average $(cut -d' ' -f1-3 /proc/loadavg)" >&2
    a=$(rate "$BENCH_URL/static/$file" sztanga)
    b=$(rate "http://127.0.0.1:$nginxPort/static/$file" nginx)
    ours=$(add "$ours" "$a")
    theirs=$(add "$theirs" "$b")
    if [ -n "$before" ]; then
        c=$(rate "http://127.0.0.1:$beforePort/static/$file" before)
        earlier=$(add "$earlier" "$c")
    fi
done 2>&1
awk -v a="$ours" -v b="$theirs" -v n="$rounds" 'BEGIN {
    printf "mean: sztanga %.0f req/s, nginx %.0f req/s, ratio %.2f (goal 1.0; 0.9 on a busy machine)\n", a / n, b / n, a / b }'
[ -z "$before" ] || awk -v a="$earlier" -v b="$theirs" -v c="$ours" -v n="$rounds" 'BEGIN {
    printf "before (%s): %.0f req/s, ratio to nginx %.2f; this build %.2fx before\n", "'"$before"'", a / n, a / b, c / a }'
