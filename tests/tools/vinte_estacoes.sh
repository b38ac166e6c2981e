#!/usr/bin/env bash
# Twenty stations on one database of the tests' PostgreSQL server (tools/vinte-estacoes.sh):
# every box accounted for, lots that weigh their boxes, no repeated number, every label.
# Usage: vinte_estacoes.sh SCENARIO ERP_HOST LINE_SIM STATION_DB [STATIONS BOXES RUN_MS]
set -uo pipefail
scenario=$1 erp_host=$2 line_sim=$3 station_db=$4
shift 4
state=${STATION_TEST_PG_STATE:?no PostgreSQL test cluster state file}
[ -s "$state" ] || { echo "The tests' PostgreSQL server is not running (no $state)"; exit 1; }
socket=$(cat "$state")
database=vinte_$$
work=$(mktemp -d)
psql() { /usr/lib/postgresql/15/bin/psql -h "$socket" -U postgres -d postgres -v ON_ERROR_STOP=1 -q "$@"; }
psql -c "CREATE DATABASE $database TEMPLATE station_template" || exit 1
# The demo's ERP user, as the other tests on this server make it (roles belong to the whole
# server): the script would otherwise make it an ordinary role, which the others cannot use.
psql -c "DO \$\$ BEGIN CREATE ROLE orvex_demo LOGIN SUPERUSER;
         EXCEPTION WHEN duplicate_object OR unique_violation THEN NULL; END \$\$" || exit 1
trap 'psql -c "DROP DATABASE IF EXISTS $database WITH (FORCE)"; rm -rf "$work"' EXIT
bash "$scenario" "$erp_host" "$line_sim" "$station_db" \
    "postgresql://postgres@${socket//\//%2F}/$database" "$work/run" "$@"
status=$?
[ "$status" -eq 0 ] || tail -n 5 "$work"/run/logs/*.log
exit "$status"
