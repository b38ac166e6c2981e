#!/usr/bin/env bash
# A station killed with SIGKILL again and again while its line runs, at full count: one
# Torfresma station on a private PostgreSQL server (tools/vinte-estacoes.sh with KILLS), BOXES
# boxes, KILLS kills at random moments; prints the run's summary and the checks' outcome.
#   bench/e2e/estacao-derrubada.sh BUILD_DIR [KILLS (20)] [BOXES (200)]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
kills=${2:-20} boxes=${3:-200}
out=$(mktemp -d /tmp/estacao-derrubada.XXXXXX)
start=$(date +%s)
bash "$here/../../tools/vinte-estacoes.sh" "$build/tools/erp-host/erp-host" \
    "$build/tools/line-sim/line-sim" "$build/tools/station-db/station-db" private "$out/run" \
    1 "$boxes" 0 "$kills"
status=$?
echo "$kills kills, $boxes boxes: $(($(date +%s) - start)) s, status $status (logs in $out)"
exit "$status"
