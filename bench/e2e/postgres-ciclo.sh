#!/usr/bin/env bash
# Runs e2e_ciclo_servidor_bench against a private PostgreSQL 15 server in a temporary folder
# (the tests' cluster script): the demo plant plus twenty stations on Torfresma lines
# (tools/vinte-estacoes.sql) with their printers on /dev/null, then stops the server.
# Afterwards it reports the server's cost of a box: the CPU time of all the server's processes
# over the run divided by the boxes recorded (stations' start-ups included, so more boxes per
# station, CICLO_CAIXAS, give the steadier figure), how many stations at a line's speed
# (75 boxes a minute) one server core carries at that cost, and the statements by total time.
#   bench/e2e/postgres-ciclo.sh BUILD_DIR [benchmark arguments]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
shift
cluster=$here/../../tests/support/pg-cluster.sh
state=$(mktemp -u /tmp/station-pg-bench.XXXXXX)
"$cluster" start "$state"
trap '"$cluster" stop "$state"' EXIT
uri=$("$cluster" database "$state" ciclo)
psql() { /usr/lib/postgresql/15/bin/psql "$uri" -X -q -v ON_ERROR_STOP=1 "$@"; }
# Statements by total time need their collector loaded when the server starts.
psql -c "ALTER SYSTEM SET shared_preload_libraries = 'pg_stat_statements'"
"$cluster" restart "$state"
psql -c "CREATE EXTENSION pg_stat_statements" \
    -c "ALTER SYSTEM SET pg_stat_statements.track_planning = on" -c "SELECT pg_reload_conf()" >/dev/null
"$build/tools/station-db/station-db" create "$uri" --demo >/dev/null
ports=$(bash "$here/../../tools/free-ports.sh" 20)
psql -v ports="$ports" -v boxes=200 -v dir=/dev/null -f "$here/../../tools/vinte-estacoes.sql"
psql -c "UPDATE orvex_pcp.linha_producao SET fornecedor_esteira_automat = 'Torfresma',
                host_automatizacao = NULL WHERE id_linha_producao > 100" \
    -c "UPDATE orvex_pcp.parametro_balanca SET porta_impressora_1 = '/dev/null'
         WHERE id_parametro_balanca > 100"

data=$(cat "$state")/data
events() { psql -At -c "SELECT count(*) FROM orvex_pcp.producao_automatica"; }
events_before=$(events)
psql -At -c "SELECT pg_stat_statements_reset()" >/dev/null
cpu_before=$(bash "$here/cpu-servidor.sh" "$data")
STATION_BENCH_PG_URI=${uri/postgres@/orvex_demo@} STATION_BENCH_PORTS=$ports \
    "$build/bench/e2e/e2e_ciclo_servidor_bench" "$@"
cpu_after=$(bash "$here/cpu-servidor.sh" "$data")
boxes=$(($(events) - events_before))

echo
awk -v cpu="$cpu_after" -v before="$cpu_before" -v boxes="$boxes" 'BEGIN {
    used = cpu - before
    printf "server CPU: %.2f s for %d boxes recorded", used, boxes
    if (boxes > 0 && used > 0) {
        per_box = used / boxes
        printf ", %.2f ms a box; one server core carries %d stations at 75 boxes a minute\n",
               per_box * 1000, 1 / (per_box * 75 / 60)
    } else
        printf "\n"
}'
echo "statements by total time (calls, total ms, mean ms, planning ms of the total, rows):"
psql -At -F ' | ' -c "
    SELECT calls, round((total_exec_time + total_plan_time)::numeric, 1),
           round(((total_exec_time + total_plan_time) / nullif(calls, 0))::numeric, 3),
           round(total_plan_time::numeric, 1), rows,
           regexp_replace(left(query, 110), '\s+', ' ', 'g')
      FROM pg_stat_statements ORDER BY total_exec_time + total_plan_time DESC LIMIT 15"
