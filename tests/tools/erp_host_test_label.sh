#!/usr/bin/env bash
# erp-host --test-label prints both styles of the demo plant's layouts to a file port and
# reports a missing layout with a failing status.
set -uo pipefail
erp_host=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

for layout in 10 11 13; do
    if "$erp_host" --db "$work/erp.db" --test-label $layout --port "$work/label-$layout.zpl" >"$work/out" 2>&1 &&
        grep -q '\^XA' "$work/label-$layout.zpl" && grep -q '\^XZ' "$work/label-$layout.zpl"; then
        echo "ok   layout $layout printed"
    else
        echo "FAIL layout $layout:"; cat "$work/out"; failures=$((failures + 1))
    fi
done

if "$erp_host" --db "$work/erp.db" --test-label 99 --port "$work/none.zpl" >"$work/out" 2>&1; then
    echo "FAIL a missing layout printed"; failures=$((failures + 1))
elif grep -q "Verifique a existência do Layout Informado(99)!" "$work/out"; then
    echo "ok   missing layout reported"
else
    echo "FAIL missing layout message:"; cat "$work/out"; failures=$((failures + 1))
fi
echo "erp-host test labels: $failures failed"
[ "$failures" -eq 0 ]
