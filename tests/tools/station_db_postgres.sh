#!/usr/bin/env bash
# station-db on a database of the tests' PostgreSQL server: create the stand-in's schema,
# run statements, move the server clock; a password in the URI and a second create refused.
set -uo pipefail
db_tool=$1
state=${STATION_TEST_PG_STATE:?no PostgreSQL test cluster state file}
cluster=$(dirname "$0")/../support/pg-cluster.sh
database=station_db_$$
uri=$(bash "$cluster" database "$state" "$database") || exit 1
trap 'bash "$cluster" drop "$state" "$database"; bash "$cluster" drop "$state" "${database}_demo"' EXIT
bash "$cluster" database "$state" "${database}_demo" >/dev/null || exit 1
failures=0

check() {  # check NAME EXPECTED_REGEX -- station-db arguments...
    local name=$1 expected=$2
    shift 3
    local output
    output=$("$db_tool" "$@" 2>&1)
    if ! grep -Eq -- "$expected" <<<"$output"; then
        echo "FAIL $name: expected /$expected/, got:"
        echo "$output" | sed 's/^/    /'
        failures=$((failures + 1))
    else
        echo "ok   $name"
    fi
}

check "create" "^$" -- create "$uri"
check "create twice" "already holds an ERP stand-in database" -- create "$uri"
check "demo plant" "Linhas de produção ativas: 6" -- create "${uri}_demo" --demo
check "demo plant's pending boxes" $'^N\n29$' -- \
    sql "${uri}_demo" "select count(*) n from orvex_pcp.pre_etiqueta"
check "a password in the URI" "PGPASSWORD or the password file" -- \
    sql "${uri/postgres@/postgres:segredo@}" "select 1 from dual"
check "another user than the URI's" "the user is the URI's" -- \
    sql "$uri" "select 1 from dual" --user ORVEX_TESTE
check "empty table" $'^N\n0$' -- sql "$uri" "select count(*) n from orvex_pcp.linha_producao"
check "first box number" $'^SEQUENCIAL\n1$' -- \
    sql "$uri" "SELECT ORVEX_PCP.SQ_NUMERO_CAIXA.NEXTVAL SEQUENCIAL FROM DUAL"
check "insert" "^1 row\\(s\\) affected" -- \
    sql "$uri" "insert into orvex.orvex_session (name, c_value, n_value) values (:n, :c, :v)" \
    --param n=*BDE*LANGUAGE --param c=2 --param v=n:1
check "delete without FROM" "^1 row\\(s\\) affected" -- \
    sql "$uri" "delete orvex.orvex_session where name like '*BDE*%'"
check "clock frozen" "^$" -- clock "$uri" --freeze "15/12/2026 08:30:00"
check "SYSDATE on the frozen clock" $'^D\n15/12/2026 08:30:00$' -- \
    sql "$uri" "select to_char(sysdate, 'DD/MM/YYYY HH24:MI:SS') d from dual"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed"; exit 1; }
