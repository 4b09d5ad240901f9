#!/usr/bin/env bash
# deploy/galera/recover.sh without a server: which node a cluster whose nodes
# all stopped is bootstrapped from (the highest seqno; refusals where that
# would be a guess), and the mark in grastate.dat.  Its position step runs
# mariadbd and is exercised by bench/cluster.sh recovery.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
recover=$here/deploy/galera/recover.sh
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
u=4e62d175-0693-11f2-9253-cf7e7460d14c
v=acabf813-0693-11f2-92c3-36f249682a96

while IFS='|' read -r what want positions; do
    [ -n "$what" ] || continue
    # shellcheck disable=SC2086
    got=$("$recover" pick $positions 2>"$tmp/err"); status=$?
    if [ "$want" = refused ]; then
        [ $status != 0 ] || fail "$what: picked $got, want a refusal"
    else
        [ $status = 0 ] && [ "$got" = "$want" ] || fail "$what: got '$got' (exit $status: $(cat "$tmp/err")), want $want"
    fi
done <<CASES
the highest seqno|2|$u:5960 $u:20718 $u:20717
equal seqnos: the first|1|$u:8585 $u:8585 $u:8585
seqnos compared as numbers|3|$u:999 $u:1000 $u:10000
one node knows nothing|2|$u:-1 $u:3544 $u:3543
two clusters|refused|$u:10 $v:20 $u:5
nobody knows a position|refused|$u:-1 $u:-1 $u:-1
not a position|refused|$u:10 garbage $u:5
CASES

printf '# GALERA saved state\nversion: 2.1\nuuid:    %s\nseqno:   -1\nsafe_to_bootstrap: 0\n' "$u" >"$tmp/grastate.dat"
"$recover" mark-safe "$tmp" || fail "mark-safe failed"
grep -qx 'safe_to_bootstrap: 1' "$tmp/grastate.dat" || fail "not marked: $(cat "$tmp/grastate.dat")"
grep -qx "uuid:    $u" "$tmp/grastate.dat" || fail "mark-safe changed the uuid line"
"$recover" mark-safe "$tmp/missing" 2>/dev/null && fail "mark-safe of a directory without grastate.dat succeeded"

[ $failures = 0 ] && echo "galera recover: ok"
[ $failures = 0 ]
