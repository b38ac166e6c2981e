#!/usr/bin/env bash
# The demo: a fresh demo ERP database, then the station on it.
# Usage: tools/demo.sh BUILD_DIR [erp-host options]
set -euo pipefail
build=$1; shift
db=${STATION_DEMO_DB:-$build/demo/erp-demo.db}
mkdir -p "$(dirname "$db")"
if [ ! -f "$db" ]; then
    "$build/tools/station-db/station-db" create "$db" --demo
else
    echo "Using the demo database $db"
fi
if [ -x "$build/tools/erp-host/erp-host" ]; then
    # The demo plant's parameters belong to the station ESTACAO01: the station takes a
    # terminal client's name before the computer's, so the demo presents itself as that client.
    export ClientName=${ClientName:-ESTACAO01}
    if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ $# -eq 0 ]; then
        # No screen: show line 1 off screen for a few seconds and keep a picture of it.
        set -- --line 1 --close-after 5000 --screenshot "$build/demo/console.png"
        echo "No display: the console runs off screen; its picture goes to $build/demo/console.png"
    fi
    exec "$build/tools/erp-host/erp-host" --db "$db" "$@"
fi
"$build/tools/station-db/station-db" sql "$db" \
    "select id_linha_producao, descricao, fornecedor_esteira_automat from orvex_pcp.linha_producao order by 1"
