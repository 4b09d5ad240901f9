#!/usr/bin/env bash
# Bringing a Galera cluster back after every node stopped at once (a power
# cut, every mariadbd killed).  Each grastate.dat then says "seqno: -1" and
# "safe_to_bootstrap: 0": the position has to be recovered from each node's
# InnoDB log, and the node with the highest one started as a new cluster.
#
#   recover.sh position [-- MARIADBD OPTION...]
#       On one node whose server is stopped: its last committed position,
#       UUID:SEQNO, from `mariadbd --wsrep-recover` (the server starts, reads
#       its log, prints the position and stops; nothing is served).  The
#       options name the node's settings where they are not Debian's
#       (--defaults-file=FILE --user=mysql).
#   recover.sh pick POSITION...
#       The 1-based index of the position to bootstrap from: the highest
#       seqno.  Refuses positions of different cluster UUIDs (nodes of
#       another cluster, or a node that was rebuilt: bootstrap by hand).
#   recover.sh mark-safe DATADIR
#       On the chosen node: safe_to_bootstrap: 1 in DATADIR/grastate.dat.
#
# The whole procedure (README.md, "Scaling out"):
#   on every node:       deploy/galera/recover.sh position        -> UUID:SEQNO
#   anywhere:            deploy/galera/recover.sh pick P1 P2 P3    -> the node to start first
#   on that node:        deploy/galera/recover.sh mark-safe /var/lib/mysql && galera_new_cluster
#   on the others:       systemctl start mariadb   (each catches up by IST from the first)
# bench/cluster.sh recovery runs it against three killed nodes and checks
# that nothing acknowledged is missing.
set -euo pipefail
say() { echo "recover: $*" >&2; }
cmd=${1:-}
shift || true

case "$cmd" in
position)
    [ "${1:-}" != -- ] || shift
    log=$(mktemp)
    trap 'rm -f "$log"' EXIT
    # The server may run as another user (--user=mysql): it must write there.
    chmod 666 "$log"
    # --log-error last, so that it wins over the node's own settings.
    if ! mariadbd "$@" --wsrep-recover --log-error="$log" >/dev/null 2>&1; then
        say "mariadbd --wsrep-recover failed:"; tail -n 20 "$log" >&2; exit 1
    fi
    pos=$(sed -n 's/.*WSREP: Recovered position: *\([0-9a-f-]*:-\{0,1\}[0-9]*\).*/\1/p' "$log" | tail -n1)
    [ -n "$pos" ] || { say "no recovered position in mariadbd's log:"; tail -n 20 "$log" >&2; exit 1; }
    echo "$pos"
    ;;
pick)
    [ $# -gt 0 ] || { say "pick needs the positions"; exit 2; }
    uuid=${1%%:*} best=0 bestseq=""
    i=0
    for p in "$@"; do
        i=$((i + 1))
        [[ $p =~ ^[0-9a-f-]+:-?[0-9]+$ ]] || { say "not a position: $p"; exit 1; }
        [ "${p%%:*}" = "$uuid" ] || { say "positions of different clusters ($uuid, ${p%%:*}): bootstrap by hand"; exit 1; }
        s=${p##*:}
        if [ -z "$bestseq" ] || [ "$s" -gt "$bestseq" ]; then best=$i bestseq=$s; fi
    done
    [ "$bestseq" -ge 0 ] || { say "no node knows a committed position: bootstrap by hand"; exit 1; }
    echo "$best"
    ;;
mark-safe)
    f=${1:?mark-safe needs the data directory}/grastate.dat
    [ -f "$f" ] || { say "no $f"; exit 1; }
    sed -i 's/^safe_to_bootstrap:.*/safe_to_bootstrap: 1/' "$f"
    grep -q '^safe_to_bootstrap: 1$' "$f" || { say "could not mark $f"; exit 1; }
    ;;
*)
    echo "usage: $0 position [-- MARIADBD OPTION...] | pick POSITION... | mark-safe DATADIR" >&2
    exit 2
    ;;
esac
