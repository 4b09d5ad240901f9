# The scaled-out Sztanga on one machine: three Galera nodes, up to three
# Sztanga instances and HAProxy, each in its own network namespace on a bridge
# that lives in a namespace of its own.  The host's own network is never
# touched, and the only addresses ever used are those of these namespaces
# (10.231.0.0/24 exists nowhere else).  Source it; see bench/cluster.sh.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
CL_BUILD=${CL_BUILD:-$here/build}
CL_BUILD=$(cd "$CL_BUILD" 2>/dev/null && pwd || echo "$CL_BUILD")
CL_DIR=${CL_DIR:-$here/var/cluster}
CL_NET=10.231.0
CL_LB=$CL_NET.2
CL_CLIENT=$CL_NET.3
CL_DB_NODES=(1 2 3)
CL_APPS=${CL_APPS:-3}
CL_DB_PASSWORD=${CL_DB_PASSWORD:-}

# With CL_PIN=1 (and at least 15 cores) every process gets cores of its own,
# as if each were a machine: instances 2 cores each, Galera nodes 2, 1 and 1,
# HAProxy 2, the client the rest.  Without it they all share every core.
cl_cpus() {  # app1|db1|lb|client...
    if [ "${CL_PIN:-0}" != 1 ] || [ "$(nproc)" -lt 15 ]; then return 0; fi
    case "$1" in
    app1) echo 0-1 ;; app2) echo 2-3 ;; app3) echo 4-5 ;;
    db1) echo 6-7 ;; db2) echo 8 ;; db3) echo 9 ;;
    lb) echo 10-11 ;; *) echo "12-$(($(nproc) - 1))" ;;
    esac
}
cl_pin_prefix() {  # NAME: "taskset -c CPUS", or nothing
    local c; c=$(cl_cpus "$1")
    [ -z "$c" ] || echo "taskset -c $c"
}

cl_db_addr() { echo "$CL_NET.$((10 + $1))"; }
cl_app_addr() { echo "$CL_NET.$((20 + $1))"; }
cl_ns() { ip netns exec "sz-$1" "${@:2}"; }

cl_log() { printf 'cluster: %s\n' "$*" >&2; }

# What the cluster needs beyond the project's own packages.
cl_install() {
    local missing=() p
    for p in galera-4 haproxy rsync socat nftables wrk; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    cl_log "installing ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq
    # The packages must not start system services of their own.
    local made=""
    if [ ! -e /usr/sbin/policy-rc.d ]; then
        printf '#!/bin/sh\nexit 101\n' >/usr/sbin/policy-rc.d; chmod +x /usr/sbin/policy-rc.d; made=1
    fi
    apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
    [ -z "$made" ] || rm -f /usr/sbin/policy-rc.d
}

cl_host() {  # NAME ADDRESS: a namespace with one leg on the bridge
    local name=$1 addr=$2
    ip netns add "sz-$name"
    ip -n sz-net link add "v-$name" type veth peer name eth0 netns "sz-$name"
    ip -n sz-net link set "v-$name" master br0 up
    ip -n "sz-$name" addr add "$addr/24" dev eth0
    ip -n "sz-$name" link set eth0 up
    ip -n "sz-$name" link set lo up
}

cl_net_up() {
    ip netns add sz-net
    ip -n sz-net link add br0 type bridge
    ip -n sz-net link set br0 up
    cl_host lb "$CL_LB"
    cl_host client "$CL_CLIENT"
    local n
    for n in "${CL_DB_NODES[@]}"; do cl_host "db$n" "$(cl_db_addr "$n")"; done
    for n in $(seq 1 "$CL_APPS"); do cl_host "app$n" "$(cl_app_addr "$n")"; done
}

cl_sql() {  # NODE SQL...: as root through the node's socket
    local n=$1; shift
    mariadb --no-defaults --socket="$CL_DIR/db$n/data/sock" -uroot -N -B "$@"
}

cl_wsrep() {  # NODE VARIABLE
    # SHOW STATUS answers on a node outside the primary component too, where
    # most queries are refused.
    cl_sql "$1" -e "SHOW GLOBAL STATUS LIKE '$2'" 2>/dev/null | cut -f2 || true
}

# Starts node N: with "bootstrap" as a new cluster (the first node, or the
# one chosen after every node stopped), from POSITION when given.  A node
# that died (grastate.dat says seqno -1) first recovers its position from
# its own log (deploy/galera/recover.sh), so that it rejoins by an
# incremental transfer from a donor's cache instead of a full copy.
cl_db_start() {  # NODE [bootstrap|join] [POSITION]
    local n=$1 boot=${2:-} startpos=${3:-}
    [ "$boot" = bootstrap ] || boot=""
    local d="$CL_DIR/db$n" addr peers="" donors="" m
    addr=$(cl_db_addr "$n")
    for m in "${CL_DB_NODES[@]}"; do peers+="${peers:+,}$(cl_db_addr "$m")"; done
    # Donors: the other nodes, the last in HAProxy's order first.  The writer
    # is the first node up in that order, so a rejoining node takes its
    # state from a standby where one is up (the trailing comma allows any).
    for m in $(printf '%s\n' "${CL_DB_NODES[@]}" | sort -rn); do [ "$m" = "$n" ] || donors+="db$m,"; done
    # The server runs as mysql, as a packaged one does: the rsync daemon of a
    # state transfer then writes the joiner's files as that user too.
    mkdir -p "$d/data"
    chown -R mysql:mysql "$d"
    sed -e "s#@DATADIR@#$d/data#g" -e "s#@ADDRESS@#$addr#g" -e "s#@PEERS@#$peers#g" -e "s#@NAME@#db$n#g" \
        -e "s#@DONORS@#$donors#g" "$here/deploy/galera/node.cnf" >"$d/my.cnf"
    if [ ! -d "$d/data/mysql" ]; then
        mariadb-install-db --defaults-file="$d/my.cnf" --user=mysql --auth-root-authentication-method=normal \
            --skip-test-db --skip-name-resolve --wsrep-on=OFF >"$d/install.log" 2>&1
    fi
    if [ -z "$startpos" ] && [ -f "$d/data/grastate.dat" ] && grep -Eq '^seqno: *-1' "$d/data/grastate.dat"; then
        startpos=$(cl_ns "db$n" "$here/deploy/galera/recover.sh" position -- --defaults-file="$d/my.cnf" --user=mysql) ||
            { cl_log "db$n: no position recovered"; return 1; }
        cl_log "db$n recovered position $startpos"
    fi
    # shellcheck disable=SC2086
    cl_ns "db$n" $(cl_pin_prefix "db$n") setsid mariadbd --defaults-file="$d/my.cnf" --user=mysql ${boot:+--wsrep-new-cluster} \
        ${startpos:+--wsrep_start_position=$startpos} ${CL_DB_ARGS:-} </dev/null >"$d/out.log" 2>&1 9>&- &
    echo $! >"$d/mariadbd.pid"; disown
    local i
    for i in $(seq 1 600); do
        [ "$(cl_wsrep "$n" WSREP_LOCAL_STATE_COMMENT)" = Synced ] && break
        sleep 0.1
    done
    [ "$(cl_wsrep "$n" WSREP_LOCAL_STATE_COMMENT)" = Synced ] || {
        cl_log "db$n did not become Synced, see $d/data/err.log"; tail -20 "$d/data/err.log" >&2; return 1; }
    # The health answer for HAProxy, beside the node.
    cl_ns "db$n" setsid socat "TCP-LISTEN:9200,bind=$addr,reuseaddr,fork" \
        EXEC:"$here/deploy/galera/clustercheck.sh $d/data/sock" </dev/null >"$d/check.log" 2>&1 9>&- &
    echo $! >"$d/check.pid"; disown
    cl_log "db$n synced ($(cl_wsrep "$n" WSREP_CLUSTER_SIZE) in the cluster)"
}

cl_db_kill() {  # NODE: SIGKILL, as a machine that dies
    local d="$CL_DIR/db$1"
    kill -9 "$(cat "$d/check.pid" 2>/dev/null)" "$(cat "$d/data/pid" 2>/dev/null)" 2>/dev/null || true
    ip netns pids "sz-db$1" 2>/dev/null | xargs -r kill -9 2>/dev/null || true
}

# The schema, the seeds and every migration, on the first node (Galera
# carries them to the others), and the account of the instances.
cl_schema() {
    "$here/scripts/migrate.sh" --no-defaults --socket="$CL_DIR/db1/data/sock" -uroot
    local f
    for f in "$here"/db/seed*.sql; do [ -f "$f" ] && cl_sql 1 baza <"$f"; done
    # Galera replicates InnoDB tables only, and row events of a table without a
    # primary key cannot be applied safely: refuse such a schema.
    local bad
    bad=$(cl_sql 1 -e "SELECT t.TABLE_NAME FROM information_schema.TABLES t
        WHERE t.TABLE_SCHEMA='baza' AND (t.ENGINE <> 'InnoDB' OR NOT EXISTS (
            SELECT 1 FROM information_schema.TABLE_CONSTRAINTS c WHERE c.TABLE_SCHEMA='baza'
            AND c.TABLE_NAME=t.TABLE_NAME AND c.CONSTRAINT_TYPE='PRIMARY KEY'))")
    [ -z "$bad" ] || { cl_log "tables that are not InnoDB with a primary key: $(echo $bad)"; return 1; }
    [ -n "$CL_DB_PASSWORD" ] || CL_DB_PASSWORD=$(head -c 18 /dev/urandom | base64 | tr -d '/+=')
    cl_sql 1 -e "CREATE USER IF NOT EXISTS 'sztanga'@'$CL_LB' IDENTIFIED BY '$CL_DB_PASSWORD';
                 GRANT SELECT, INSERT, UPDATE, DELETE ON baza.* TO 'sztanga'@'$CL_LB';"
    (umask 077; printf 'CL_DB_PASSWORD=%s\n' "$CL_DB_PASSWORD" >"$CL_DIR/db.env")
}

# The instances believe HAProxy's X-Forwarded-For, so that limits count each
# client's own address; every bench client shares the client namespace's
# address, so the per-address caps are lifted here.
cl_app_start() {  # INSTANCE
    local n=$1
    local d="$CL_DIR/app$n"
    mkdir -p "$d"
    # shellcheck disable=SC1091
    [ -n "$CL_DB_PASSWORD" ] || . "$CL_DIR/db.env"
    (cd "$CL_BUILD/www" && exec ip netns exec "sz-app$n" env \
        SZTANGA_DB_HOST="$CL_LB" SZTANGA_DB_PORT=3306 SZTANGA_DB_USER=sztanga SZTANGA_DB_PASSWORD="$CL_DB_PASSWORD" \
        SZTANGA_DB_READ_TIMEOUT_SEC=10 SZTANGA_TRUSTED_PROXY="$CL_LB" \
        SZTANGA_HTTP_MAX_PER_ADDRESS=1000000 SZTANGA_REGISTRATIONS_PER_ADDRESS=1000000 ${CL_APP_ENV:-} \
        $(cl_pin_prefix "app$n") setsid "$CL_BUILD/sztanga" </dev/null >"$d/out.log" 2>"$d/err.log") 9>&- &
    echo $! >"$d/pid"; disown
    local i
    for i in $(seq 1 100); do
        cl_ns client curl -s -o /dev/null "http://$(cl_app_addr "$n"):8099/start/" && return 0
        sleep 0.05
    done
    cl_log "app$n did not start"; cat "$d/err.log" >&2; return 1
}

# Waits until HAProxy counts SERVER (sztanga/app1, galera/db2...) as up.
cl_lb_wait_up() {
    local i
    for i in $(seq 1 100); do
        echo "show stat" | socat - "UNIX-CONNECT:$CL_DIR/lb/admin.sock" 2>/dev/null |
            awk -F, -v b="${1%/*}" -v s="${1#*/}" '$1 == b && $2 == s && $18 == "UP" {ok=1} END {exit !ok}' && return 0
        sleep 0.1
    done
    cl_log "HAProxy does not count $1 as up"; return 1
}

# The Galera node that writes now: the one HAProxy's stick table names.  A
# read of the table can come back empty (the socket's answer cut short, or
# no entry yet): read again for up to 3 s, and print nothing rather than a
# guess, so that a "writer" kill never hits a standby.
cl_writer() {
    local n="" i
    for i in $(seq 1 30); do
        n=$(echo "show table galera" | socat -t 2 - "UNIX-CONNECT:$CL_DIR/lb/admin.sock" 2>/dev/null |
            sed -n 's/.*server_key=db\([0-9]*\).*/\1/p' | awk 'NR == 1')
        [ -n "$n" ] && break
        sleep 0.1
    done
    echo "$n"
}

cl_app_kill() { ip netns pids "sz-app$1" 2>/dev/null | xargs -r kill -9 2>/dev/null || true; }

cl_lb_start() {
    local apps="" dbs="" n
    for n in $(seq 1 "$CL_APPS"); do
        apps+="    server app$n $(cl_app_addr "$n"):8099 check cookie app$n"$'\n'
    done
    for n in "${CL_DB_NODES[@]}"; do
        # The first node that is up writes; the others stand by in order.
        dbs+="    server db$n $(cl_db_addr "$n"):3306 check"$'\n'
    done
    mkdir -p "$CL_DIR/lb"
    awk -v lb="$CL_LB" -v apps="$apps" -v dbs="$dbs" -v sock="$CL_DIR/lb/admin.sock" -v errors="$here/deploy/haproxy/errors" \
        '{ gsub(/@LB@/, lb); gsub(/@ADMIN_SOCK@/, sock); gsub(/@ERRORS@/, errors); if ($0 ~ /@APP_SERVERS@/) printf "%s", apps; else if ($0 ~ /@DB_SERVERS@/) printf "%s", dbs; else print }' \
        "$here/deploy/haproxy/cluster.cfg" >"$CL_DIR/lb/haproxy.cfg"
    haproxy -c -q -f "$CL_DIR/lb/haproxy.cfg"
    cl_ns lb $(cl_pin_prefix lb) setsid haproxy -f "$CL_DIR/lb/haproxy.cfg" -p "$CL_DIR/lb/pid" </dev/null >"$CL_DIR/lb/out.log" 2>&1 9>&- &
    disown
    local i
    for i in $(seq 1 100); do
        cl_ns client curl -s -o /dev/null "http://$CL_LB/start/" && break
        sleep 0.05
    done
    # The database frontend is up once a node passes its checks.
    for i in $(seq 1 100); do
        [ -n "$CL_DB_PASSWORD" ] || . "$CL_DIR/db.env"
        MYSQL_PWD="$CL_DB_PASSWORD" cl_ns client mariadb --no-defaults -h"$CL_LB" -usztanga -e 'SELECT 1' baza \
            >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    cl_log "HAProxy does not reach the database"; return 1
}

cl_up() {
    cl_down quiet
    [ -x "$CL_BUILD/sztanga" ] || { cl_log "no server in $CL_BUILD (build it first)"; return 1; }
    cl_install
    mkdir -p "$CL_DIR"
    cl_net_up
    cl_db_start 1 bootstrap
    cl_schema
    local n
    for n in "${CL_DB_NODES[@]:1}"; do cl_db_start "$n"; done
    for n in $(seq 1 "$CL_APPS"); do cl_app_start "$n"; done
    # The client in the cluster reaches the instances; the instances reach
    # the database through HAProxy, so HAProxy is the last to start.
    cl_lb_start
    cl_log "up: http://$CL_LB/ in namespace sz-client, $CL_APPS instances, ${#CL_DB_NODES[@]} Galera nodes"
}

# Everything the script made goes: every process in the namespaces, the
# namespaces, the data (unless CL_KEEP is set).
cl_down() {
    local ns
    for ns in $(ip netns list 2>/dev/null | awk '{print $1}' | grep '^sz-'); do
        ip netns pids "$ns" 2>/dev/null | xargs -r kill -9 2>/dev/null || true
    done
    sleep 0.2
    for ns in $(ip netns list 2>/dev/null | awk '{print $1}' | grep '^sz-'); do
        ip netns del "$ns" 2>/dev/null || true
    done
    [ -n "${CL_KEEP:-}" ] || rm -rf "$CL_DIR"
    [ "${1:-}" = quiet ] || cl_log "down: nothing left"
}

# Tables' checksums on one node, one line per table: every base table of
# baza, whatever the migrations added.
cl_checksums() {
    local tables
    tables=$(cl_sql "$1" -e "SELECT GROUP_CONCAT(CONCAT('baza.\`', TABLE_NAME, '\`') ORDER BY TABLE_NAME)
        FROM information_schema.TABLES WHERE TABLE_SCHEMA = 'baza' AND TABLE_TYPE = 'BASE TABLE'")
    cl_sql "$1" baza -e "CHECKSUM TABLE $tables" | awk '{print $1, $2}'
}
