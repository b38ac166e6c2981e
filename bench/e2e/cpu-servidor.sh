#!/usr/bin/env bash
# The CPU time a local PostgreSQL server has used so far, in seconds: its postmaster and every
# process it started, those still running and those that ended (an ended backend's time is
# added to the postmaster's children's time when it is reaped).
#   cpu-servidor.sh DATA_FOLDER
set -euo pipefail
data=${1:?data folder}
postmaster=$(head -1 "$data/postmaster.pid")
ticks=$(getconf CLK_TCK)
# Fields 14-17 of /proc/PID/stat: user, system, children's user, children's system, in ticks.
# The command name (field 2) is in parentheses and may hold blanks: read after its ")".
cpu_of() { sed 's/.*) //' "/proc/$1/stat" | awk '{print $12 + $13 + $14 + $15}'; }
total=$(cpu_of "$postmaster")
for child in $(pgrep -P "$postmaster"); do
    total=$((total + $(cpu_of "$child" 2>/dev/null || echo 0)))
done
awk -v t="$total" -v hz="$ticks" 'BEGIN {printf "%.2f\n", t / hz}'
