#!/usr/bin/env bash
# The tests' private PostgreSQL 15 cluster, in a temporary folder, reachable only through
# its own socket folder (no TCP port), with orafce in a template database the tests copy.
#   pg-cluster.sh start STATE_FILE   writes the socket folder into STATE_FILE
#   pg-cluster.sh stop STATE_FILE    stops the cluster and removes its folder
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

fail() {
    echo "PostgreSQL test cluster: $*" >&2
    exit 1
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
    as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 60 \
        -o "-c listen_addresses='' -c unix_socket_directories='$dir' -c fsync=off -c max_connections=200" \
        start >/dev/null || fail "the server did not start: $(tail -5 "$dir/server.log")"
    echo "$dir" >"$state"
    psql() { "$bin/psql" -h "$dir" -U postgres -v ON_ERROR_STOP=1 -q "$@"; }
    psql -d postgres -c "CREATE DATABASE station_template" ||
        fail "cannot create the template database"
    psql -d station_template -c "CREATE EXTENSION orafce" || fail "cannot create orafce"
    echo "PostgreSQL test cluster ready in $dir"
    ;;
stop)
    [ -s "$state" ] || exit 0
    dir=$(cat "$state")
    as_owner "$bin/pg_ctl" -D "$dir/data" -m fast -w stop >/dev/null || true
    rm -rf "$dir" "$state"
    ;;
*)
    fail "unknown action $action"
    ;;
esac
