#!/usr/bin/env bash
# The station library exports exactly DBSync, Ex_F_ProducaoAutomatizada and LibExit.
set -euo pipefail
biblioteca=$1
exportados=$(nm -D --defined-only "$biblioteca" | awk '{print $3}' | sort | tr '\n' ' ')
esperados="DBSync Ex_F_ProducaoAutomatizada LibExit "
if [ "$exportados" != "$esperados" ]; then
    echo "exports: '$exportados'"
    echo "wanted:  '$esperados'"
    exit 1
fi
for simbolo in DBSync Ex_F_ProducaoAutomatizada LibExit; do
    nm -D --defined-only "$biblioteca" | grep -qE " T $simbolo\$" || { echo "$simbolo is not a function"; exit 1; }
done
echo "exports: $exportados"
