#!/usr/bin/env bash
# Runs engine_postgres_bench against a private PostgreSQL 15 server in a temporary folder
# (the tests' cluster script), then stops it.
#   bench/engine/postgres-bench.sh BUILD_DIR [benchmark arguments]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:?build folder}
shift
state=$(mktemp -u /tmp/station-pg-bench.XXXXXX)
"$here/../../tests/support/pg-cluster.sh" start "$state"
trap '"$here/../../tests/support/pg-cluster.sh" stop "$state"' EXIT
socket=$(cat "$state")
/usr/lib/postgresql/15/bin/psql -h "$socket" -U postgres -d postgres -q \
    -c "CREATE DATABASE bench TEMPLATE station_template"
STATION_BENCH_PG_URI="postgresql://postgres@${socket//\//%2F}/bench" \
    "$build/bench/engine/engine_postgres_bench" "$@"
