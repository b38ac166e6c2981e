#!/usr/bin/env bash
# One line of the demo plant end to end (tools/run-line.sh: line-sim and erp-host): the run
# must store the good boxes, print their labels, record the errors and leave the console's
# screenshot.
# Usage: line_end_to_end.sh RUN_LINE ERP_HOST LINE_SIM STATION_DB LINE STATION BOXES
set -uo pipefail
run_line=$1 erp_host=$2 line_sim=$3 station_db=$4 line=$5 station=$6 boxes=$7
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
sql() { "$station_db" sql "$work/erp.db" "$1" | tail -n 1; }

export QT_QPA_PLATFORM=offscreen
"$station_db" create "$work/erp.db" --demo >/dev/null || { echo "FAIL cannot create the demo"; exit 1; }
last_stock=$(sql "select nvl(max(id_lote_entrada), 0) from orvex_pcp.lote_entrada")

bash "$run_line" "$erp_host" "$line_sim" "$work/erp.db" "$work/run" "$line" "$station" "$boxes" ||
    fail "the run ended with status $?"

good=$(grep -c '  good' "$work/run/line-sim.log")
stored=$(sql "select count(*) from orvex_pcp.lote_entrada where id_lote_entrada > $last_stock")
events=$(sql "select count(*) from orvex_pcp.producao_automatica where id_lote_entrada > $last_stock and mensagem_erro = 'Gerado Lote Entrada'")
labels=$(find "$work/run/labels" -name '*.zpl' | wc -l)
echo "good boxes sent: $good, stored: $stored, success rows: $events, labels received: $labels"
[ "$good" -ge 1 ] || fail "line-sim sent no good box"
[ "$stored" -ge "$good" ] || fail "$good good boxes sent but $stored stored"
[ "$events" -eq "$stored" ] || fail "$stored stock rows but $events success rows"
[ "$labels" -ge "$stored" ] || fail "$stored boxes stored but $labels labels received"
for number in $("$station_db" sql "$work/erp.db" \
    "select numero_caixa from orvex_pcp.lote_entrada where id_lote_entrada > $last_stock" | tail -n +2); do
    grep -qF "$number" "$work"/run/labels/*.zpl || fail "no label carries the box number $number"
done
if grep -q '(ERROR_' "$work/run/line-sim.log"; then
    grep -q '^erp-host: outcome ERROR_' "$work/run/erp-host.log" || fail "no error outcome recorded"
fi
[ -s "$work/run/console.png" ] || fail "no screenshot of the console"
echo "line $line end to end: $failures failed"
[ "$failures" -eq 0 ]
