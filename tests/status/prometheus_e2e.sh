#!/usr/bin/env bash
# A station watched from outside: a headless erp-host runs an Aplipack line of the demo plant
# through line-sim with its status endpoint on a free loopback port, and a Prometheus server
# of the test's own (free port, 1 s scrape interval, temporary storage) scrapes it. The boxes
# Prometheus reads back must be the rows the station stored. Then: a station whose status
# address is in use says so and runs on; a station with the endpoint off listens on no port.
# The status page, opened in headless Chromium meanwhile, must draw its chart and show the
# last box; its screenshot goes to SCREENSHOT.
# Usage: prometheus_e2e.sh ERP_HOST LINE_SIM STATION_DB FREE_PORTS SCREENSHOT
set -uo pipefail
erp_host=$1 line_sim=$2 station_db=$3 free_ports=$4 screenshot=$5
boxes=6
command -v prometheus >/dev/null || { echo "FAIL prometheus is not installed"; exit 1; }
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
sql() { "$station_db" sql "$db" "$1" | tail -n 1; }
# The value of a PromQL query's first sample, or empty.
query() {
    curl -sf --get "http://127.0.0.1:$prom_port/api/v1/query" --data-urlencode "query=$1" |
        python3 -c 'import json,sys; r=json.load(sys.stdin)["data"]["result"]; print(r[0]["value"][1] if r else "")'
}
# Pids of the processes listening on TCP sockets.
listeners() { ss -ltnpH | grep -o 'pid=[0-9]*' | cut -d= -f2; }

IFS=, read -r status_port prom_port <<<"$(bash "$free_ports" 2)"
db=$work/erp.db
export QT_QPA_PLATFORM=offscreen ClientName=ESTACAO01 STATION_PORT_MAP=$work/ports
mkdir -p "$work/labels" "$work/ports" "$work/tsdb"
"$station_db" create "$db" --demo >/dev/null || { echo "FAIL cannot create the demo"; exit 1; }
first_event=$(sql "select nvl(max(id_producao_automatica), 0) from orvex_pcp.producao_automatica")

cat >"$work/prometheus.yml" <<YAML
global:
  scrape_interval: 1s
scrape_configs:
  - job_name: station
    static_configs:
      - targets: ['127.0.0.1:$status_port']
YAML
prometheus --config.file="$work/prometheus.yml" --storage.tsdb.path="$work/tsdb" \
    --web.listen-address="127.0.0.1:$prom_port" >"$work/prometheus.log" 2>&1 &
pids+=($!)

"$line_sim" --line 1 --db "$db" --station ESTACAO01 --boxes "$boxes" --scenario mixed \
    --printer-dir "$work/labels" >"$work/line-sim.log" 2>&1 &
pids+=($!)
for _ in $(seq 300); do
    grep -q 'waiting for the station' "$work/line-sim.log" && break
    sleep 0.1
done
STATION_STATUS_ADDRESS=127.0.0.1:$status_port "$erp_host" --db "$db" --line 1 --start \
    --run-ms 120000 >"$work/erp-host.log" 2>&1 &
host=$!
pids+=("$host")

# Prometheus has the station's rows once its count stops short of nothing and matches the
# database's.
rows=0 scraped=
for _ in $(seq 120); do
    rows=$(sql "select count(*) from orvex_pcp.producao_automatica where id_producao_automatica > $first_event")
    scraped=$(query 'sum(station_boxes_total{station="ESTACAO01",line="1"})')
    [ "$rows" -ge "$boxes" ] && [ "$scraped" = "$rows" ] && break
    sleep 1
done
echo "rows stored: $rows, rows Prometheus read: ${scraped:-none}"
[ "$rows" -ge "$boxes" ] || fail "$boxes boxes sent but $rows rows stored"
[ "$scraped" = "$rows" ] || fail "Prometheus read ${scraped:-nothing} rows, the station stored $rows"
stored=$(sql "select count(*) from orvex_pcp.producao_automatica where id_producao_automatica > $first_event and mensagem_erro = 'Gerado Lote Entrada'")
scraped_stored=$(query 'station_boxes_total{outcome="Gerado Lote Entrada"}')
[ "$scraped_stored" = "$stored" ] || fail "stored boxes: $stored, Prometheus read ${scraped_stored:-nothing}"
[ "$(query 'station_production_running{line="1"}')" = 1 ] || fail "production not read as running"
# The conveyor was connected while the boxes came (line-sim leaves once it sent them).
[ "$(query 'max_over_time(station_device_state{device="conveyor",state="connected"}[5m])')" = 1 ] ||
    fail "the conveyor never read as connected"
[ -n "$(query 'station_box_cycle_seconds_count{line="1"} > 0')" ] || fail "no box cycle observed"
[ -n "$(query 'station_box_stored_seconds_count{line="1"} > 0')" ] || fail "no stored box timed"
[ "$(query 'up{job="station"}')" = 1 ] || fail "the scrape target is not up"

# The page as a supervisor's browser shows it, once its script ran.
chromium_run() {
    chromium --headless --no-sandbox --disable-gpu --virtual-time-budget=3000 \
        --user-data-dir="$work/chromium" "$@" "http://127.0.0.1:$status_port/" 2>>"$work/chromium.log"
}
if command -v chromium >/dev/null; then
    chromium_run --dump-dom >"$work/page.html"
    grep -q '<svg[^>]*id="grafico-caixas"' "$work/page.html" || fail "the page drew no chart"
    grep -q '<rect' "$work/page.html" || fail "the chart has no bars"
    last=$(grep -o '<span id="ultima-caixa">[^<]*' "$work/page.html" | sed 's/.*>//')
    [[ "$last" =~ ^[0-9]{4}-[0-9]{2}-[0-9]{2}\ [0-9:.]+$ ]] || fail "the page shows no last box: '$last'"
    grep -q 'Gerado Lote Entrada' "$work/page.html" || fail "the page lists no stored box"
    rm -f "$screenshot"
    chromium_run --screenshot="$screenshot" --window-size=412,915 >/dev/null
    [ -s "$screenshot" ] || fail "no screenshot of the page"
else
    fail "chromium is not installed"
fi
kill -TERM "$host"
wait "$host" || fail "erp-host ended with status $?"

# The status address in use (Prometheus' own): a clear line, and the station runs on.
STATION_STATUS_ADDRESS=127.0.0.1:$prom_port "$erp_host" --db "$db" --line 1 --start \
    --run-ms 3000 >"$work/in-use.log" 2>&1
grep -q "Status endpoint off: cannot listen on 127.0.0.1:$prom_port" "$work/in-use.log" ||
    fail "no log line for the address in use: $(cat "$work/in-use.log")"
grep -q '^erp-host: production stopped$' "$work/in-use.log" ||
    fail "the station did not run on without its endpoint: $(cat "$work/in-use.log")"

# The endpoint off: no listening socket of the station's.
env -u STATION_STATUS_ADDRESS "$erp_host" --db "$db" --line 1 --start --run-ms 4000 \
    >"$work/off.log" 2>&1 &
off=$!
sleep 2.5
listeners | grep -qx "$off" && fail "a station with the endpoint off listens: $(ss -ltnpH | grep "pid=$off,")"
wait "$off" || fail "erp-host without the endpoint ended with status $?"

echo "status end to end: $failures failed"
[ "$failures" -eq 0 ]
