#!/usr/bin/env bash
# Runs one line of a stand-in database: line-sim plays the line's devices and its label
# printer, erp-host runs the station on it ("Iniciar", then "Parar" once the boxes are
# recorded). Progress goes to standard output; OUT keeps line-sim.log, erp-host.log, the
# labels received (labels/*.zpl) and the console's picture (console.png).
# Usage: tools/run-line.sh ERP_HOST LINE_SIM DB OUT LINE STATION BOXES [line-sim options]
# The status is erp-host's (0: the line ran to its end), or line-sim's when that failed.
set -uo pipefail
erp_host=$1 line_sim=$2 db=$3 out=$4 line=$5 station=$6 boxes=$7
shift 7
rm -rf "$out/labels"
mkdir -p "$out/labels" "$out/ports"
export ClientName=$station STATION_PORT_MAP=$out/ports

"$line_sim" --line "$line" --db "$db" --station "$station" --boxes "$boxes" \
    --scenario mixed --printer-dir "$out/labels" "$@" \
    > >(tee "$out/line-sim.log" | sed -u 's/^/  line-sim: /') 2>&1 &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null' EXIT
# "Iniciar" comes once the line's devices are there (the PLC listening, the ports linked): a
# station that finds no PLC at the start stops, as it would on a real line.
for _ in $(seq 600); do
    grep -qE 'waiting for the station|connecting to' "$out/line-sim.log" 2>/dev/null && break
    kill -0 "$sim_pid" 2>/dev/null || break
    sleep 0.1
done
"$erp_host" --db "$db" --line "$line" --start --stop-after-boxes "$boxes" --run-ms 120000 \
    --screenshot "$out/console.png" 2>&1 | tee "$out/erp-host.log" |
    grep --line-buffered -E '^erp-host: (production|outcome|[0-9]+ boxes)' | sed -u 's/^/  /'
host_status=${PIPESTATUS[0]}
wait "$sim_pid"
sim_status=$?
trap - EXIT
if [ "$host_status" -ne 0 ]; then
    exit "$host_status"
fi
exit "$sim_status"
