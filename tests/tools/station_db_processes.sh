#!/usr/bin/env bash
# station-db against one database from several processes at once, and what create and the
# value parsers refuse.
set -uo pipefail
db_tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db=$work/erp.db
failures=0

fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

"$db_tool" create "$db" --demo >/dev/null || { echo "create failed"; exit 1; }

# The stand-in is its owner's alone.
mode=$(stat -c %a "$db")
[ "$mode" = 600 ] && echo "ok   database readable by its owner only" || fail "database mode $mode"

# Four processes take box numbers at once: none fails, none gets a number twice.
processes=4
each=40
for p in $(seq $processes); do
    (
        for _ in $(seq $each); do
            output=$("$db_tool" sql "$db" "SELECT ORVEX_PCP.SQ_NUMERO_CAIXA.NEXTVAL S FROM DUAL" 2>&1)
            if [[ $output == S$'\n'* ]]; then echo "${output#S$'\n'}"; else echo "error: $output"; fi
        done >"$work/values.$p"
    ) &
done
wait
cat "$work"/values.* >"$work/all"
bad=$(grep -cv '^[0-9][0-9]*$' "$work/all")
distinct=$(grep '^[0-9][0-9]*$' "$work/all" | sort -u | wc -l)
if [ "$bad" -ne 0 ]; then
    fail "$bad of $((processes * each)) calls failed:"
    grep -v '^[0-9][0-9]*$' "$work/all" | sort | uniq -c | sed 's/^/    /'
elif [ "$distinct" -ne $((processes * each)) ]; then
    fail "$distinct distinct values for $((processes * each)) calls"
else
    echo "ok   $processes processes took $((processes * each)) distinct box numbers"
fi

# A database that its reader may not write is still read (as another user when run as root).
readonly_dir=$work/somente-leitura
mkdir "$readonly_dir"
cp "$db" "$readonly_dir/erp.db"
chmod 444 "$readonly_dir/erp.db"
as_reader=()
if [ "$(id -u)" -eq 0 ]; then
    chmod 755 "$work"
    chown nobody "$readonly_dir"
    chmod 444 "$readonly_dir/erp.db"
    as_reader=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
output=$("${as_reader[@]}" "$db_tool" sql "$readonly_dir/erp.db" "select count(*) n from orvex_ven.produto" 2>&1)
[ "$output" = $'N\n6' ] && echo "ok   read-only database read" || fail "read-only database: $output"

# A create that fails leaves no file behind: here SQLite cannot make its journal.
broken=$work/falha.db
mkdir "$broken-wal" "$broken.creating-wal"
if "$db_tool" create "$broken" --demo >/dev/null 2>&1; then
    fail "create succeeded without a journal"
elif [ -e "$broken" ] || [ -e "$broken.creating" ]; then
    fail "a failed create left $(ls "$work" | tr '\n' ' ')"
else
    echo "ok   failed create left nothing"
fi

# Values that are not numbers or are absurd are refused before anything is written.
refused() {  # refused NAME -- station-db arguments...
    local name=$1
    shift 2
    local output status
    output=$("$db_tool" "$@" 2>&1)
    status=$?
    if [ "$status" -eq 0 ]; then
        fail "$name accepted: $output"
    else
        echo "ok   $name refused: $output"
    fi
}
refused "n:inf" -- sql "$db" "select :v v from dual" --param v=n:inf
refused "n:nan" -- sql "$db" "select :v v from dual" --param v=n:nan
refused "n:1e400" -- sql "$db" "select :v v from dual" --param v=n:1e400
refused "offset inf" -- clock "$db" --offset-minutes inf
refused "offset of a thousand years" -- clock "$db" --offset-minutes 525600000
refused "unknown create option" -- create "$work/outro.db" --demonstracao
[ -e "$work/outro.db" ] && fail "a refused create made a file"
check_clock=$("$db_tool" sql "$db" "select offset_minutes o, frozen f from ora_server_clock" 2>&1)
[ "$(tail -n +2 <<<"$check_clock")" = "" ] && echo "ok   server clock untouched" ||
    fail "server clock changed: $check_clock"

echo "station-db processes: $failures failed"
[ "$failures" -eq 0 ]
