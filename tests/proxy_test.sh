#!/usr/bin/env bash
# Sztanga behind deploy/haproxy/sztanga.cfg on the loopback, with a throwaway
# certificate: plain HTTP is redirected, HTTPS answers carry HSTS, a login
# over HTTPS sets a Secure cookie, and the client's address that HAProxy
# forwards is the one the login limit counts, while forwarding headers from
# anyone but the proxy (or sent through it) count for nothing.  Clients are
# told apart by their loopback source addresses (127.0.0.2, .3, .4).
# ctest: uses baza
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
. "$here/tests/support/schema.sh"
build=${SZTANGA_BUILD_DIR:-$here/build}
binary=${SZTANGA_BINARY:-$build/sztanga}
for c in haproxy openssl curl; do
    command -v $c >/dev/null || { fail "$c missing (scripts/setup.sh installs it)"; exit 1; }
done
grep -aq SZTANGA_TRUSTED_PROXY "$binary" || { echo "skipped: this build has no SZTANGA_TRUSTED_PROXY"; exit 77; }

tmp=$(mktemp -d)
login=proxy_$$ haslo='tajne hasło 1'
pids=()
cleanup() {
    for p in ${pids[@]+"${pids[@]}"}; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
    root baza -e "DELETE FROM uzytkownicy WHERE login = '$login'"
    rm -rf "$tmp"
}
trap cleanup EXIT

# Ports below the ephemeral range, so that no client connection holds them.
port() {
    local p
    while :; do
        p=$((20000 + RANDOM % 12000))
        (exec 3<>/dev/tcp/127.0.0.1/$p) 2>/dev/null || { echo $p; return; }
    done
}

openssl req -x509 -newkey ec -pkeyopt ec_paramgen_curve:P-256 -nodes -days 1 -subj /CN=localhost \
    -addext subjectAltName=DNS:localhost -keyout "$tmp/key.pem" -out "$tmp/cert.pem" 2>/dev/null
cat "$tmp/cert.pem" "$tmp/key.pem" >"$tmp/sztanga.pem"
hash=$(printf '%s' "$haslo" | "$build/haslo") || { fail "no hash"; exit 1; }
root baza -e "INSERT INTO uzytkownicy (login, haslo) VALUES ('$login', '$hash')"

# Sztanga and HAProxy on free ports, picked again when one was taken meanwhile.
# The shipped configuration gets test ports, the certificate and the log on
# standard output; no chroot, user or daemon of its own.
start() {
    app=$(port) http=$(port) https=$(port)
    sed -E "s|^    bind :80$|    bind 127.0.0.1:$http|
            s|^    bind :443 ssl crt /etc/haproxy/certs/sztanga.pem|    bind 127.0.0.1:$https ssl crt $tmp/sztanga.pem|
            s|127\.0\.0\.1:8099|127.0.0.1:$app|
            s|^    log /dev/log local0$|    log stdout format raw local0|
            s|/etc/haproxy/errors/sztanga/|$here/deploy/haproxy/errors/|
            /^    (log \/dev\/log local1|chroot|user|group|daemon)( |$)/d" \
        "$here/deploy/haproxy/sztanga.cfg" >"$tmp/haproxy.cfg"
    grep -q "bind 127.0.0.1:$https ssl" "$tmp/haproxy.cfg" && grep -q "127.0.0.1:$app" "$tmp/haproxy.cfg" ||
        { fail "the test could not adapt deploy/haproxy/sztanga.cfg"; exit 1; }
    (cd "$build/www" && exec env SZTANGA_HTTP_PORT=$app SZTANGA_TRUSTED_PROXY=127.0.0.1 \
        SZTANGA_LOGIN_FAILURES_PER_ADDRESS=3 SZTANGA_LOGIN_FAILURES_PER_ACCOUNT=1000 \
        "$binary" >"$tmp/sztanga.log" 2>&1) &
    pids+=($!)
    haproxy -db -f "$tmp/haproxy.cfg" >"$tmp/haproxy.log" 2>&1 &
    pids+=($!)
    # Ready when HAProxy itself serves a page: its first health check may
    # have found Sztanga still starting (a sanitizer build starts slowly),
    # and it answers 503 until the next one.
    for _ in $(seq 1 300); do
        curl -sf -o /dev/null "http://127.0.0.1:$app/start/" &&
            curl -skf -o /dev/null "https://127.0.0.1:$https/start/" && return 0
        kill -0 "${pids[0]}" 2>/dev/null && kill -0 "${pids[1]}" 2>/dev/null || break
        sleep 0.05
    done
    kill "${pids[@]}" 2>/dev/null; wait "${pids[@]}" 2>/dev/null; pids=()
    return 1
}
for attempt in 1 2 3 4 5; do
    start && break
    [ $attempt = 5 ] && { fail "Sztanga or HAProxy did not start"; cat "$tmp/sztanga.log" "$tmp/haproxy.log"; exit 1; }
done

# request FROM-ADDRESS URL [CURL ARGS...]: the status, then the head's lines.
request() {
    local from=$1 url=$2
    shift 2
    curl -s --interface "$from" --cacert "$tmp/cert.pem" --resolve "localhost:$https:127.0.0.1" \
        -o /dev/null -D - -w '%{http_code}\n' "$@" "$url" | tr -d '\r'
}
via_proxy=https://localhost:$https/logowanie
direct=http://127.0.0.1:$app/logowanie
session() { grep -iE '^set-cookie: logowanie=[^;]+' <<<"$1"; }
log_in() { request "$1" "$2" --data-urlencode "Login=$login" --data-urlencode "Haslo=${3:-$haslo}" "${@:4}"; }

# Plain HTTP: a redirect to HTTPS and nothing from Sztanga.
out=$(request 127.0.0.2 "http://127.0.0.1:$http/start/?a=1")
[ "$(tail -n1 <<<"$out")" = 301 ] || fail "plain HTTP answered $(tail -n1 <<<"$out"), want 301"
grep -qiE "^location: https://127\.0\.0\.1(:[0-9]+)?/start/\?a=1$" <<<"$out" || fail "redirect: $out"

# HTTPS: HSTS, and a login sets the session cookie with Secure.
out=$(request 127.0.0.3 "https://localhost:$https/start/")
[ "$(tail -n1 <<<"$out")" = 200 ] || fail "HTTPS /start/ answered: $out"
grep -qi '^strict-transport-security: max-age=31536000' <<<"$out" || fail "no HSTS: $out"
out=$(log_in 127.0.0.3 "$via_proxy")
cookie=$(session "$out") || fail "login over HTTPS set no session: $out"
grep -qiE ';[ ]*secure(;|$)' <<<"$cookie" || fail "session cookie without Secure: $cookie"
grep -qiE ';[ ]*httponly(;|$)' <<<"$cookie" || fail "session cookie without HttpOnly: $cookie"

# The login limit counts the address HAProxy forwards.
if ! grep -aq SZTANGA_LOGIN_FAILURES_PER_ADDRESS "$binary"; then
    echo "note: this build has no per-address login limit (SZTANGA_LOGIN_FAILURES_PER_ADDRESS): forwarded addresses not checked"
else
    for _ in 1 2 3 4; do log_in 127.0.0.2 "$via_proxy" "zle haslo" >/dev/null; done
    out=$(log_in 127.0.0.2 "$via_proxy")
    session "$out" >/dev/null && fail "127.0.0.2 logged in past its limit of failed logins"
    out=$(log_in 127.0.0.3 "$via_proxy")
    session "$out" >/dev/null || fail "127.0.0.3 through the proxy was limited for 127.0.0.2's failures"
    # 127.0.0.2 cannot pass for another address: not straight to Sztanga,
    # not through HAProxy, with either header.
    while read -r how url header; do
        out=$(log_in 127.0.0.2 "$url" "$haslo" -H "$header")
        session "$out" >/dev/null && fail "127.0.0.2 escaped its limit $how with \"$header\""
    done <<CASES
direct $direct X-Forwarded-For: 127.0.0.9
direct $direct Forwarded: for=127.0.0.9
through-the-proxy $via_proxy X-Forwarded-For: 127.0.0.9
through-the-proxy $via_proxy Forwarded: for=127.0.0.9
CASES
    # Nor can another client be charged with 127.0.0.2's failures.
    out=$(log_in 127.0.0.4 "$direct" "$haslo" -H "X-Forwarded-For: 127.0.0.2")
    session "$out" >/dev/null || fail "127.0.0.4 naming 127.0.0.2 in its header was limited"
fi

# The health check reaches the database: /zdrowie through the proxy.
out=$(request 127.0.0.3 "https://localhost:$https/zdrowie")
[ "$(tail -n1 <<<"$out")" = 200 ] || fail "/zdrowie through the proxy: $out"

# Sztanga gone: HAProxy's own Polish page, with HSTS.
kill "${pids[0]}"; wait "${pids[0]}" 2>/dev/null
page=$(curl -s --cacert "$tmp/cert.pem" --resolve "localhost:$https:127.0.0.1" -D "$tmp/head" \
       "https://localhost:$https/start/")
status=$(head -n1 "$tmp/head" | cut -d' ' -f2)
case "$status" in 502|503) ;; *) fail "with Sztanga gone HAProxy answered $status" ;; esac
grep -qi '^strict-transport-security: max-age=31536000' "$tmp/head" || fail "HAProxy's $status without HSTS"
grep -q '<html lang="pl">' <<<"$page" && grep -q 'Spróbuj ponownie za chwilę' <<<"$page" ||
    fail "HAProxy's $status is not the Polish page: $page"

if [ $failures != 0 ]; then
    echo "--- sztanga"; tail -n 20 "$tmp/sztanga.log"; echo "--- haproxy"; tail -n 20 "$tmp/haproxy.log"
fi
[ $failures = 0 ] && echo "proxy: ok"
[ $failures = 0 ]
