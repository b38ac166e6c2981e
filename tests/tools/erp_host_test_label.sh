#!/usr/bin/env bash
# erp-host --test-label prints both styles of the demo plant's layouts to a file port and
# reports a missing layout with a failing status; --preview-label draws them as PNG, even
# a layout whose font sizes are absurd.
set -uo pipefail
erp_host=$1
db_tool=$2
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
# --preview-label draws the same label without touching the database.
for layout in 10 11; do
    before=$(md5sum <"$work/erp.db")
    if "$erp_host" --db "$work/erp.db" --preview-label $layout --png "$work/label-$layout.png" >"$work/out" 2>&1 &&
        [ "$(head -c 8 "$work/label-$layout.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] &&
        [ "$(md5sum <"$work/erp.db")" = "$before" ]; then
        echo "ok   layout $layout drawn"
    else
        echo "FAIL layout $layout preview:"; cat "$work/out"; failures=$((failures + 1))
    fi
done
# A layout asking for an absurd font size (2 dots high, 2000 wide) is still drawn.
cp "$work/erp.db" "$work/absurd.db"
"$db_tool" sql "$work/absurd.db" "update orvex_ven.layout_exp
    set layout_etiqueta = replace(layout_etiqueta, '^A0N,28,28', '^A0N,2,2000')
    where id_layout_exp = 10" >/dev/null
if grep -q -a '\^A0N,2,2000' "$work/absurd.db" &&
    "$erp_host" --db "$work/absurd.db" --preview-label 10 --png "$work/absurd.png" >"$work/out" 2>&1 &&
    [ "$(head -c 8 "$work/absurd.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]; then
    echo "ok   absurd font size drawn"
else
    echo "FAIL absurd font size (status $?):"; cat "$work/out"; failures=$((failures + 1))
fi
if "$erp_host" --db "$work/erp.db" --preview-label 10 >"$work/out" 2>&1 || ! grep -q -- "--preview-label wants --png" "$work/out"; then
    echo "FAIL --preview-label without --png:"; cat "$work/out"; failures=$((failures + 1))
fi

echo "erp-host test labels: $failures failed"
[ "$failures" -eq 0 ]
