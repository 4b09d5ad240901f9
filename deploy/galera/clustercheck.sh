#!/usr/bin/env bash
# Health of one Galera node for HAProxy, as an HTTP answer on standard output:
# 200 while the node is Synced (wsrep_local_state 4) and in the primary
# component, 503 otherwise.  Run by a socket listener per connection, e.g.
#   socat TCP-LISTEN:9200,bind=ADDR,reuseaddr,fork EXEC:"clustercheck.sh SOCKET"
# It reads the local server through its socket as root, so it needs no
# account of its own and no password in a file.
sock=${1:?socket of the local server}
# Drain the request head (HAProxy sends a short GET), without waiting long.
while IFS= read -r -t 1 line; do line=${line%$'\r'}; [ -z "$line" ] && break; done
# SHOW STATUS answers on a node outside the primary component too, where
# most queries are refused.
state=$(mariadb --no-defaults --socket="$sock" -uroot -N -B -e \
    "SHOW GLOBAL STATUS WHERE Variable_name IN ('wsrep_local_state', 'wsrep_cluster_status')" 2>/dev/null |
    sort | cut -f2 | paste -sd' ')
# Sorted by name: wsrep_cluster_status, then wsrep_local_state.
if [ "$state" = "Primary 4" ]; then
    body="Galera node synced"
    printf 'HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s' "${#body}" "$body"
else
    body="Galera node not ready: ${state:-no answer}"
    printf 'HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain\r\nContent-Length: %d\r\nConnection: close\r\n\r\n%s' "${#body}" "$body"
fi
