#!/usr/bin/env bash
# Runs engine_postgres_bench against a private PostgreSQL 15 server in a temporary folder
# (the tests' cluster script), then stops it.
#   bench/engine/postgres-bench.sh BUILD_DIR [benchmark arguments]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
shift
cluster=$here/../../tests/support/pg-cluster.sh
state=$(mktemp -u /tmp/station-pg-bench.XXXXXX)
"$cluster" start "$state"
trap '"$cluster" stop "$state"' EXIT
STATION_BENCH_PG_URI=$("$cluster" database "$state" bench) \
    "$build/bench/engine/engine_postgres_bench" "$@"
