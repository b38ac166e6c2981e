#!/usr/bin/env bash
# The tests' private PostgreSQL 15 cluster, in a temporary folder, reachable only through
# its own socket folder (no TCP port), with orafce in a template database the tests copy.
#   pg-cluster.sh start STATE_FILE   writes the socket folder into STATE_FILE
#   pg-cluster.sh stop STATE_FILE    stops the cluster and removes its folder
#   pg-cluster.sh restart|halt|resume STATE_FILE
#                                    the server restarted at once, stopped or started again,
#                                    its folder kept (open sessions are ended, as by a fault)
#   pg-cluster.sh database STATE_FILE NAME
#                                    a database made from the template; prints its URI
#                                    (user postgres)
#   pg-cluster.sh drop STATE_FILE NAME
#                                    drops that database, its sessions ended
#   pg-cluster.sh role STATE_FILE NAME
#                                    a login superuser role, unless the server has it already
#                                    (roles belong to the whole server, other runs make it too)
set -euo pipefail
bin=/usr/lib/postgresql/15/bin
action=${1:?start or stop}
state=${2:?state file}

as_owner() {
    # PostgreSQL refuses to run as root: the cluster then belongs to the postgres user.
    if [ "$(id -u)" -eq 0 ]; then
        runuser -u postgres -- "$@"
    else
        "$@"
    fi
}

start_server() {
    as_owner "$bin/pg_ctl" -D "$1/data" -l "$1/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$1' -c fsync=off -c max_connections=200" \
        start >/dev/null || fail "the server did not start: $(tail -5 "$1/server.log")"
}

stop_server() {
    as_owner "$bin/pg_ctl" -D "$1/data" -m fast -w -t 60 stop >/dev/null
}

fail() {
    echo "PostgreSQL test cluster: $*" >&2
    exit 1
}

# Runs psql as the administrator on the maintenance database of the cluster in folder $1.
admin_psql() {
    "$bin/psql" -h "$1" -U postgres -d postgres -v ON_ERROR_STOP=1 -q "${@:2}"
}

# The folder of the cluster named in the state file.
running_cluster() {
    [ -s "$state" ] || fail "no cluster in $state"
    cat "$state"
}

case "$action" in
start)
    [ -x "$bin/initdb" ] || fail "$bin/initdb not found (install postgresql-15)"
    [ -e /usr/share/postgresql/15/extension/orafce.control ] ||
        fail "orafce not found (install postgresql-15-orafce)"
    if [ -s "$state" ]; then
        "$0" stop "$state" || true
    fi
    dir=$(mktemp -d /tmp/station-pg.XXXXXX)
    chmod 700 "$dir"
    [ "$(id -u)" -ne 0 ] || chown postgres: "$dir"
    as_owner "$bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 \
        >"$dir/initdb.log" 2>&1 || fail "initdb failed: $(tail -5 "$dir/initdb.log")"
    start_server "$dir"
    echo "$dir" >"$state"
    admin_psql "$dir" -c "CREATE DATABASE station_template" ||
        fail "cannot create the template database"
    "$bin/psql" -h "$dir" -U postgres -d station_template -v ON_ERROR_STOP=1 -q \
        -c "CREATE EXTENSION orafce" || fail "cannot create orafce"
    echo "PostgreSQL test cluster ready in $dir"
    ;;
stop)
    [ -s "$state" ] || exit 0
    dir=$(cat "$state")
    stop_server "$dir" || true
    rm -rf "$dir" "$state"
    ;;
restart | halt | resume)
    dir=$(running_cluster) || exit 1
    [ "$action" = resume ] || stop_server "$dir" || fail "the server did not stop"
    [ "$action" = halt ] || start_server "$dir"
    ;;
database)
    name=${3:?database name}
    dir=$(running_cluster) || exit 1
    admin_psql "$dir" -c "CREATE DATABASE $name TEMPLATE station_template" ||
        fail "cannot create the database $name"
    # The socket folder as the URI's host, its slashes encoded.
    echo "postgresql://postgres@${dir//\//%2F}/$name"
    ;;
drop)
    name=${3:?database name}
    dir=$(running_cluster) || exit 1
    admin_psql "$dir" -c "DROP DATABASE IF EXISTS $name WITH (FORCE)"
    ;;
role)
    name=${3:?role name}
    dir=$(running_cluster) || exit 1
    admin_psql "$dir" -c "DO \$\$ BEGIN CREATE ROLE $name LOGIN SUPERUSER;
        EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END \$\$" ||
        fail "cannot make the role $name"
    ;;
*)
    fail "unknown action $action"
    ;;
esac
