#!/usr/bin/env bash
# One line of the demo plant end to end: line-sim plays the line's devices and printer,
# erp-host runs the station headless on it, and the run must store the good boxes, print
# their labels, record the errors and leave the console's screenshot.
# Usage: line_end_to_end.sh ERP_HOST LINE_SIM STATION_DB LINE STATION BOXES [line-sim options]
set -uo pipefail
erp_host=$1 line_sim=$2 station_db=$3 line=$4 station=$5 boxes=$6
shift 6
work=$(mktemp -d)
sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
sql() { "$station_db" sql "$work/erp.db" "$1" | tail -n 1; }

export ClientName=$station QT_QPA_PLATFORM=offscreen STATION_PORT_MAP=$work/ports
mkdir -p "$work/ports" "$work/labels"
"$station_db" create "$work/erp.db" --demo >/dev/null || { echo "FAIL cannot create the demo"; exit 1; }
last_stock=$(sql "select nvl(max(id_lote_entrada), 0) from orvex_pcp.lote_entrada")

"$line_sim" --line "$line" --db "$work/erp.db" --station "$station" --boxes "$boxes" \
    --scenario mixed --printer-dir "$work/labels" "$@" >"$work/sim.log" 2>&1 &
sim_pid=$!
"$erp_host" --db "$work/erp.db" --line "$line" --start --stop-after-boxes "$boxes" \
    --run-ms 120000 --screenshot "$work/console.png" >"$work/host.log" 2>&1
host_status=$?
wait "$sim_pid"
sim_status=$?
sim_pid=
echo "--- line-sim"; cat "$work/sim.log"
echo "--- erp-host"; grep -v ' boxes recorded$' "$work/host.log"

[ "$host_status" -eq 0 ] || fail "erp-host ended with status $host_status"
[ "$sim_status" -eq 0 ] || fail "line-sim ended with status $sim_status"
good=$(grep -c '  good' "$work/sim.log")
stored=$(sql "select count(*) from orvex_pcp.lote_entrada where id_lote_entrada > $last_stock")
events=$(sql "select count(*) from orvex_pcp.producao_automatica where id_lote_entrada > $last_stock and mensagem_erro = 'Gerado Lote Entrada'")
labels=$(find "$work/labels" -name '*.zpl' | wc -l)
echo "good boxes sent: $good, stored: $stored, success rows: $events, labels received: $labels"
[ "$good" -ge 1 ] || fail "line-sim sent no good box"
[ "$stored" -ge "$good" ] || fail "$good good boxes sent but $stored stored"
[ "$events" -eq "$stored" ] || fail "$stored stock rows but $events success rows"
[ "$labels" -ge "$stored" ] || fail "$stored boxes stored but $labels labels received"
for number in $("$station_db" sql "$work/erp.db" \
    "select numero_caixa from orvex_pcp.lote_entrada where id_lote_entrada > $last_stock" | tail -n +2); do
    grep -qF "$number" "$work"/labels/*.zpl || fail "no label carries the box number $number"
done
errors=$(grep -c '(ERROR_' "$work/sim.log")
if [ "$errors" -gt 0 ]; then
    grep -q '^erp-host: outcome ERROR_' "$work/host.log" || fail "no error outcome recorded"
fi
[ -s "$work/console.png" ] || fail "no screenshot of the console"
echo "line $line end to end: $failures failed"
[ "$failures" -eq 0 ]
