#!/usr/bin/env bash
# The files of deploy/ as their own tools read them: the systemd units with
# `systemd-analyze verify` (or, where systemd is missing, a check of their
# syntax), the HAProxy configuration with `haproxy -c`.  Paths under
# /opt/sztanga point at this checkout and its build, so that the commands
# named in the units exist.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${SZTANGA_BUILD_DIR:-$here/build}
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

mkdir -p "$tmp/units"
for f in "$here"/deploy/systemd/*; do
    sed "s|/opt/sztanga/build|$build|g; s|/opt/sztanga|$here|g" "$f" >"$tmp/units/$(basename "$f")"
done

# Without systemd: sections and keys of the unit syntax, values present,
# commands absolute and executable, a timer's unit beside it.
syntax() {
    local f=$1
    awk -v name="$(basename "$f")" '
        /^[ \t]*([#;].*)?$/ { next }
        /^\[(Unit|Service|Timer|Install)\]$/ { section = $0; next }
        /^\[/ { printf "%s:%d: unknown section %s\n", name, NR, $0; bad = 1; next }
        !/^[A-Z][A-Za-z]*=/ { printf "%s:%d: not Key=value: %s\n", name, NR, $0; bad = 1; next }
        section == "" { printf "%s:%d: a setting before any section\n", name, NR; bad = 1 }
        /^Exec[A-Za-z]*=/ { cmd = $0; sub(/^[^=]*=[-+!@:]*/, "", cmd); split(cmd, w, " "); print "exec " w[1] }
        END { exit bad }' "$f"
}
if command -v systemd-analyze >/dev/null; then
    out=$(cd "$tmp/units" && systemd-analyze verify --man=no ./*.service ./*.timer 2>&1) || fail "systemd-analyze verify: $out"
    [ -z "$out" ] || fail "systemd-analyze verify says: $out"
    checked="systemd-analyze verify"
else
    for f in "$tmp"/units/*; do
        out=$(syntax "$f") || fail "$out"
        for c in $(sed -n 's/^exec //p' <<<"$out"); do
            [ -x "$c" ] || fail "$(basename "$f"): $c is not executable"
        done
    done
    for t in "$tmp"/units/*.timer; do
        [ -f "${t%.timer}.service" ] || fail "$(basename "$t") has no service beside it"
    done
    checked="a syntax check (no systemd-analyze)"
fi
# What the service promises, whichever check ran.
for k in User=sztanga EnvironmentFile=/etc/sztanga/sztanga.env Restart=on-failure NoNewPrivileges=yes \
         ProtectSystem=strict PrivateTmp=yes ReadOnlyPaths=/opt/sztanga; do
    grep -qx "$k" "$here/deploy/systemd/sztanga.service" || fail "sztanga.service lacks $k"
done

# HAProxy: the configuration as shipped, with a throwaway certificate.
if command -v haproxy >/dev/null && command -v openssl >/dev/null; then
    openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 -subj /CN=localhost \
        -keyout "$tmp/key.pem" -out "$tmp/cert.pem" 2>/dev/null || fail "openssl could not make a certificate"
    cat "$tmp/cert.pem" "$tmp/key.pem" >"$tmp/sztanga.pem"
    sed "s|/etc/haproxy/certs/sztanga.pem|$tmp/sztanga.pem|; s|/etc/haproxy/errors/sztanga/|$here/deploy/haproxy/errors/|" "$here/deploy/haproxy/sztanga.cfg" >"$tmp/haproxy.cfg"
    out=$(haproxy -c -f "$tmp/haproxy.cfg" 2>&1) || fail "haproxy -c: $out"
    grep -qi "warning" <<<"$out" && fail "haproxy -c warns: $out"
else
    fail "haproxy or openssl missing (scripts/setup.sh installs them)"
fi

[ $failures = 0 ] && echo "deploy: ok (units by $checked, haproxy -c)"
[ $failures = 0 ]
