#!/usr/bin/env bash
# The demo: every line kind of the demo plant in turn on a fresh demo ERP database, each
# played by line-sim (devices and a label printer) and run by the station through erp-host,
# then a summary per line. With erp-host options instead, the console alone on the demo
# database (created when missing). STATION_DEMO_DB names another database: a file, or a
# PostgreSQL server's (postgresql://user@host:port/db, made with "station-db create URI --demo"
# and used as it is).
# Usage: tools/demo.sh BUILD_DIR [erp-host options]
set -euo pipefail
build=$1; shift
here=$(cd "$(dirname "$0")" && pwd)
out=$build/demo
erp_host=$build/tools/erp-host/erp-host
line_sim=$build/tools/line-sim/line-sim
station_db=$build/tools/station-db/station-db
mkdir -p "$out"
# The demo plant's parameters belong to the station ESTACAO01: the station takes a terminal
# client's name before the computer's, so the demo presents itself as that client.
export ClientName=${ClientName:-ESTACAO01}

db=${STATION_DEMO_DB:-$out/erp-demo.db}
on_server() { [[ $db == postgresql://* || $db == postgres://* ]]; }

if [ $# -gt 0 ]; then
    on_server || [ -f "$db" ] || "$station_db" create "$db" --demo
    exec "$erp_host" --db "$db" "$@"
fi

# A fresh plant each time, so every line has boxes waiting to be weighed.
if [ -z "${STATION_DEMO_DB:-}" ]; then
    rm -f "$db" "$db-wal" "$db-shm"
fi
on_server || [ -f "$db" ] || "$station_db" create "$db" --demo
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    echo "No display: the console runs off screen; its pictures go to $out/"
fi

# name, line, station, boxes (a reader line's box lasts its weighing time-out, 7 s)
tour=("aplipack 1 ESTACAO01 6" "torfresma 2 ESTACAO01 6" "asuan 3 ESTACAO01 5"
      "serial-scale 4 ESTACAO01 3" "ip-scale 4 ESTACAO02 3")
summary=$out/summary.txt
: >"$summary"
status=0
for entry in "${tour[@]}"; do
    read -r name line station boxes <<<"$entry"
    echo "== line $line ($name), station $station: $boxes boxes"
    if ! bash "$here/run-line.sh" "$erp_host" "$line_sim" "$db" "$out/$name" "$line" "$station" \
        "$boxes"; then
        status=1
    fi
    cp -f "$out/$name/console.png" "$out/console-$name.png" 2>/dev/null || true
    {
        echo "line $line ($name, station $station)"
        grep -h '^summary:' "$out/$name/line-sim.log" | sed 's/^summary: /  sent: /'
        grep -h '^erp-host: outcome' "$out/$name/erp-host.log" | sed 's/^erp-host: outcome /  /'
    } | tee -a "$summary"
done
echo "Summary: $summary; labels received and logs: $out/<line>/; console pictures: $out/console-*.png"
exit "$status"
