#!/usr/bin/env bash
# The station's Debian package: made by CPack from what the build made, unpacked into a
# scratch root (no root needed), and run from there as installed: the tools' versions, a label
# preview on a demo database made by the installed station-db, and an Asuan line end to end,
# which loads the installed station library and the installed OPC library, once on the line
# protocol and once over OPC UA through the installed bridge (one bundled script, no
# node_modules beside it). lintian finds no error in it.
# Usage: package.sh CPACK CPACK_CONFIG VERSION RUN_LINE FREE_PORTS
set -uo pipefail
cpack=$1 cpack_config=$2 version=$3 run_line=$4 free_ports=$5
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }

SECONDS=0
"$cpack" -G DEB --config "$cpack_config" -B "$work/out" >"$work/cpack.log" 2>&1 ||
    { cat "$work/cpack.log"; echo "FAIL cpack made no package"; exit 1; }
deb=$work/out/producao-automatica_${version}_amd64.deb
[ -f "$deb" ] || { ls "$work/out"; echo "FAIL no package named $(basename "$deb")"; exit 1; }
echo "cpack: ${SECONDS} s, $(stat -c %s "$deb") bytes"

# What the package holds and needs.
triplet=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
private=usr/lib/$triplet/producao-automatica
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./||' >"$work/contents"
for file in usr/bin/erp-host usr/bin/line-sim usr/bin/station-db \
    "$private/libproducao_automatica.so" "$private/WTClient.DLL" \
    usr/share/man/man1/erp-host.1.gz usr/share/man/man1/line-sim.1.gz \
    usr/share/man/man1/station-db.1.gz usr/share/applications/producao-automatica.desktop \
    usr/share/doc/producao-automatica/copyright usr/share/doc/producao-automatica/changelog.gz \
    usr/share/producao-automatica/opc-ua/ponte.js usr/share/producao-automatica/opc-ua/plc-simulado.js \
    usr/share/producao-automatica/opc-ua/nodesets/Opc.Ua.NodeSet2.xml; do
    grep -qxF "$file" "$work/contents" || fail "the package lacks $file"
done
grep -q node_modules "$work/contents" && fail "the package carries node_modules"
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6widgets6 libqt6serialport6 libpq5 libcups2 libzint libsqlite3-0 \
    fonts-dejavu-core nodejs; do
    [[ "$depends" == *"$package"* ]] || fail "the package does not depend on $package: $depends"
done
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"

SECONDS=0
if ! command -v lintian >/dev/null; then
    fail "lintian is not installed (./run test installs it)"
elif ! lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1; then
    cat "$work/lintian.log"
    fail "lintian finds errors in the package"
else
    grep -E '^[EW]: ' "$work/lintian.log"
fi
echo "lintian: ${SECONDS} s"

# The installed programs, run from the scratch root: they find their libraries relative to
# their own folder.
root=$work/root
dpkg-deb -x "$deb" "$root" || { echo "FAIL the package does not unpack"; exit 1; }
bin=$root/usr/bin
export QT_QPA_PLATFORM=offscreen
for tool in erp-host line-sim station-db; do
    [ "$("$bin/$tool" --version)" = "$tool $version" ] || fail "$tool --version"
done
db=$work/erp.db
"$bin/station-db" create "$db" --demo >/dev/null || { echo "FAIL station-db create"; exit 1; }
"$bin/erp-host" --db "$db" --preview-label 10 --png "$work/label.png" ||
    fail "erp-host --preview-label ended with status $?"
[ "$(head -c 8 "$work/label.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "the label preview is not a PNG picture"

# An Asuan line: the PLC and the label printer on ports nobody else uses.
IFS=, read -r plc printer <<<"$(bash "$free_ports" 2)"
sql() { "$bin/station-db" sql "$db" "$1" | tail -n 1; }
sql "update orvex_pcp.parametro_balanca set porta_impressora_1 = '127.0.0.1:$printer'" >/dev/null
last_stock=$(sql "select nvl(max(id_lote_entrada), 0) from orvex_pcp.lote_entrada")
export STATION_PLC_ADDRESS=127.0.0.1:$plc STATION_LABEL_PAUSE_MS=0
export LD_DEBUG=files LD_DEBUG_OUTPUT=$work/loaded
bash "$run_line" "$bin/erp-host" "$bin/line-sim" "$db" "$work/run" 3 ESTACAO01 2 ||
    fail "the Asuan line run ended with status $?"
unset LD_DEBUG LD_DEBUG_OUTPUT
for library in libproducao_automatica.so WTClient.DLL; do
    loaded=$(grep -ho "calling init: .*/$library\$" "$work"/loaded.* | sort -u |
        sed 's/^calling init: //')
    [ "$loaded" = "$root/$private/$library" ] ||
        fail "the station loaded $library from '${loaded:-nowhere}', not from the package"
done
stored=$(sql "select count(*) from orvex_pcp.lote_entrada where id_lote_entrada > $last_stock")
labels=$(find "$work/run/labels" -name '*.zpl' | wc -l)
echo "boxes stored: $stored, labels received: $labels"
[ "$stored" -ge 1 ] || fail "the installed station stored no box"
[ "$labels" -ge "$stored" ] || fail "$stored boxes stored but $labels labels received"
[ "$(find "$work/run/labels" -name '*.png' | wc -l)" -eq "$labels" ] ||
    fail "the installed line-sim did not draw every label it received"

# The same line over OPC UA: line-sim serves the PLC with the installed PLC server and the
# station reads it through the installed bridge, both run by a Node.js wrapper that notes the
# scripts it was given. Nothing beside them holds node-opcua: they run bundled or not at all.
IFS=, read -r plc printer <<<"$(bash "$free_ports" 2)"
sql "update orvex_pcp.parametro_balanca set porta_impressora_1 = '127.0.0.1:$printer'" >/dev/null
last_stock=$(sql "select nvl(max(id_lote_entrada), 0) from orvex_pcp.lote_entrada")
printf '#!/bin/sh\necho "$1" >>"%s"\nexec %s "$@"\n' "$work/scripts" "${STATION_NODE:-node}" \
    >"$work/node"
chmod +x "$work/node"
STATION_NODE=$work/node STATION_PLC_ADDRESS=opc.tcp://127.0.0.1:$plc \
    bash "$run_line" "$bin/erp-host" "$bin/line-sim" "$db" "$work/run-opcua" 3 ESTACAO01 2 \
    --plc opcua || fail "the Asuan line run over OPC UA ended with status $?"
stored=$(sql "select count(*) from orvex_pcp.lote_entrada where id_lote_entrada > $last_stock")
echo "boxes stored over OPC UA: $stored"
[ "$stored" -ge 1 ] || fail "the installed station stored no box over OPC UA"
bridge=$root/usr/share/producao-automatica/opc-ua
for script in ponte.js plc-simulado.js; do
    ran=$(grep -F "/$script" "$work/scripts" 2>/dev/null | sort -u)
    [ "$ran" = "$bridge/$script" ] || fail "$script ran from '${ran:-nowhere}', not from the package"
done

echo "package: $failures failed"
[ "$failures" -eq 0 ]
