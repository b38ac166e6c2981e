#!/usr/bin/env bash
# One line of the demo plant end to end (tools/run-line.sh: line-sim and erp-host): the run
# must store the good boxes, print their labels, record the errors and leave the console's
# screenshot. With "postgres", the demo database is one of the tests' PostgreSQL server.
# Usage: line_end_to_end.sh RUN_LINE ERP_HOST LINE_SIM STATION_DB LINE STATION BOXES [postgres]
set -uo pipefail
run_line=$1 erp_host=$2 line_sim=$3 station_db=$4 line=$5 station=$6 boxes=$7 backend=${8:-sqlite}
work=$(mktemp -d)
db=$work/erp.db
if [ "$backend" = postgres ]; then
    state=${STATION_TEST_PG_STATE:?no PostgreSQL test cluster state file}
    cluster=$(dirname "$0")/../support/pg-cluster.sh
    database=line_end_to_end_$$
    uri=$(bash "$cluster" database "$state" "$database") || exit 1
    trap 'bash "$cluster" drop "$state" "$database"; rm -rf "$work"' EXIT
    # The station's user is the URI's: the demo's ERP user, whose lines the console lists.
    bash "$cluster" role "$state" orvex_demo || exit 1
    db=${uri/postgres@/orvex_demo@}
else
    trap 'rm -rf "$work"' EXIT
fi
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
sql() { "$station_db" sql "$db" "$1" | tail -n 1; }

export QT_QPA_PLATFORM=offscreen
"$station_db" create "$db" --demo >/dev/null || { echo "FAIL cannot create the demo"; exit 1; }
last_stock=$(sql "select nvl(max(id_lote_entrada), 0) from orvex_pcp.lote_entrada")

bash "$run_line" "$erp_host" "$line_sim" "$db" "$work/run" "$line" "$station" "$boxes" ||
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
for number in $("$station_db" sql "$db" \
    "select numero_caixa from orvex_pcp.lote_entrada where id_lote_entrada > $last_stock" | tail -n +2); do
    grep -qF "$number" "$work"/run/labels/*.zpl || fail "no label carries the box number $number"
done
if grep -q '(ERROR_' "$work/run/line-sim.log"; then
    grep -q '^erp-host: outcome ERROR_' "$work/run/erp-host.log" || fail "no error outcome recorded"
fi
[ -s "$work/run/console.png" ] || fail "no screenshot of the console"
echo "line $line end to end: $failures failed"
[ "$failures" -eq 0 ]
