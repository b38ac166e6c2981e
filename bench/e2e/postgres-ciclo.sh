#!/usr/bin/env bash
# Runs e2e_ciclo_servidor_bench against a private PostgreSQL 15 server in a temporary folder
# (the tests' cluster script): the demo plant plus twenty stations on Torfresma lines
# (tools/vinte-estacoes.sql) with their printers on /dev/null, then stops the server.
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
"$build/tools/station-db/station-db" create "$uri" --demo >/dev/null
ports=$(bash "$here/../../tools/free-ports.sh" 20)
/usr/lib/postgresql/15/bin/psql "$uri" -X -q -v ON_ERROR_STOP=1 -v ports="$ports" -v boxes=200 \
    -v dir=/dev/null -f "$here/../../tools/vinte-estacoes.sql"
/usr/lib/postgresql/15/bin/psql "$uri" -X -q -v ON_ERROR_STOP=1 \
    -c "UPDATE orvex_pcp.linha_producao SET fornecedor_esteira_automat = 'Torfresma',
               host_automatizacao = NULL WHERE id_linha_producao > 100" \
    -c "UPDATE orvex_pcp.parametro_balanca SET porta_impressora_1 = '/dev/null'
         WHERE id_parametro_balanca > 100"
STATION_BENCH_PG_URI=${uri/postgres@/orvex_demo@} STATION_BENCH_PORTS=$ports \
    "$build/bench/e2e/e2e_ciclo_servidor_bench" "$@"
