#!/usr/bin/env bash
# Twenty stations on one database of the tests' PostgreSQL server (tools/vinte-estacoes.sh):
# every box accounted for, lots that weigh their boxes, no repeated number, every label.
# Usage: vinte_estacoes.sh SCENARIO ERP_HOST LINE_SIM STATION_DB [STATIONS BOXES RUN_MS]
set -uo pipefail
scenario=$1 erp_host=$2 line_sim=$3 station_db=$4
shift 4
state=${STATION_TEST_PG_STATE:?no PostgreSQL test cluster state file}
cluster=$(dirname "$0")/../support/pg-cluster.sh
database=vinte_$$
work=$(mktemp -d)
uri=$(bash "$cluster" database "$state" "$database") || exit 1
trap 'bash "$cluster" drop "$state" "$database"; rm -rf "$work"' EXIT
# The demo's ERP user, as the other tests on this server make it (roles belong to the whole
# server): the script would otherwise make it an ordinary role, which the others cannot use.
bash "$cluster" role "$state" orvex_demo || exit 1
bash "$scenario" "$erp_host" "$line_sim" "$station_db" "$uri" "$work/run" "$@"
status=$?
[ "$status" -eq 0 ] || tail -n 5 "$work"/run/logs/*.log
exit "$status"
