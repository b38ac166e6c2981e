#!/usr/bin/env bash
# Prints N loopback TCP ports nobody listens on, comma-separated, from a random start.
# Usage: tools/free-ports.sh N
set -uo pipefail
wanted=${1:?how many ports}
ports=() port=$((20000 + RANDOM % 20000))
while [ "${#ports[@]}" -lt "$wanted" ]; do
    port=$((port + 1))
    (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null || ports+=("$port")
done
(IFS=,; echo "${ports[*]}")
