#!/usr/bin/env bash
# The station's own statements of its session, shared routines and clock, run through
# station-db against a fresh demo database, each checked against what the station expects.
set -uo pipefail
db_tool=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
db=$work/erp.db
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

STATION_ROLE_PASSWORD=senha-de-teste "$db_tool" create "$db" --demo >/dev/null || { echo "create failed"; exit 1; }

# The host's session rows: read in n_value order, then deleted.
"$db_tool" sql "$db" "insert into orvex.orvex_session (name, c_value, n_value) values ('*BDE*USER NAME', 'ORVEX_DEMO', 2)" >/dev/null
"$db_tool" sql "$db" "insert into orvex.orvex_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)" >/dev/null
check "session rows in n_value order" $'^NAME\tC_VALUE\tN_VALUE\n\\*BDE\\*LANGUAGE\t2\t1\n\\*BDE\\*USER NAME\tORVEX_DEMO\t2$' -- \
    sql "$db" "select name, c_value, n_value from orvex.orvex_session where name like '*BDE*%' order by n_value"
check "session rows deleted" "^2 row\\(s\\) affected" -- sql "$db" "delete orvex.orvex_session where name like '*BDE*%'"
check "no session rows left" $'^COUNT\n0$' -- \
    sql "$db" "select count(*) count from orvex.orvex_session where name like '*BDE*%'"

# Session set-up of a connection the station opens itself.
check "role with its password" "row\\(s\\) affected" -- sql "$db" "SET ROLE ORVEX_USER IDENTIFIED BY senha-de-teste"
check "role with a wrong password" "ORA-01979" -- sql "$db" "SET ROLE ORVEX_USER IDENTIFIED BY errada"
check "NLS block" "row\\(s\\) affected" -- sql "$db" "BEGIN ORVEX.SET_NLS_PARAMETERS; END;"
check "company block" "row\\(s\\) affected" -- sql "$db" "BEGIN ORVEX.PKG_ORVEX.SET_EMPRESA(:empresa); END;" --param empresa=n:2

# Shared routines.
check "company name upper-cased by its caller" $'^NOME\n.+' -- \
    sql "$db" "select RAZAO_SOCIAL NOME from ORVEX_FIS.EMPRESA WHERE Codigo_Empresa=:empresa" --param empresa=n:1
check "logo of the current company" "^LOGOTIPO" -- \
    sql "$db" $'SELECT LOGOTIPO FROM ORVEX_FIS.EMPRESA\n WHERE CODIGO_EMPRESA = ORVEX.PKG_ORVEX.GET_EMPRESA'
check "database user" $'^USER\nORVEX_DEMO$' -- sql "$db" $'select user\n"USER"\nfrom dual'
check "current company without parentheses" $'^EMPRESA\n1$' -- \
    sql "$db" "select ORVEX.PKG_ORVEX.Get_Empresa EMPRESA from dual"
check "first box number" $'^SEQUENCIAL\n[0-9]+$' -- sql "$db" "SELECT ORVEX_PCP.SQ_NUMERO_CAIXA.NEXTVAL SEQUENCIAL FROM DUAL"
first=$("$db_tool" sql "$db" "SELECT ORVEX_PCP.SQ_NUMERO_CAIXA.NEXTVAL SEQUENCIAL FROM DUAL" | tail -1)
second=$("$db_tool" sql "$db" "SELECT ORVEX_PCP.SQ_NUMERO_CAIXA.NEXTVAL SEQUENCIAL FROM DUAL" | tail -1)
if [ "$second" -gt "$first" ]; then echo "ok   sequence increases"; else echo "FAIL sequence: $first then $second"; failures=$((failures + 1)); fi
check "generic look-up with a condition" $'^CODIGO_EMPRESA\n1$' -- \
    sql "$db" $'SELECT CODIGO_EMPRESA FROM ORVEX_FIS.EMPRESA WHERE CODIGO_EMPRESA = :1\nAND (CODIGO_EMPRESA > 0)' --param 1=1
check "scratch list cleared" "row\\(s\\) affected" -- sql "$db" "DELETE ORVEX.CLAUSULA_IN WHERE CHAVE = :Chave" --param Chave=n:7
check "scratch list insert" "^1 row\\(s\\) affected" -- \
    sql "$db" $'INSERT INTO ORVEX.CLAUSULA_IN ( CHAVE , \nNUMERO ) \nVALUES ( :CHAVE , :DADOS )' --param CHAVE=n:7 --param DADOS=15
check "scratch list private to the session" $'^COUNT\n0$' -- sql "$db" "select count(*) count from ORVEX.CLAUSULA_IN"
layout=$("$db_tool" sql "$db" "select min(id_layout_exp) id from orvex_ven.layout_exp" | tail -1)
check "layout usage stamp" "row\\(s\\) affected" -- \
    sql "$db" $' begin \n   orvex_ven.pkg_layout_exp.setar_data_utilizacao(:id_layout_exp); \n end; ' --param id_layout_exp=n:$layout

# Server clock and general settings.
"$db_tool" clock "$db" --freeze "15/12/2026 23:59:30"
check "server clock frozen, Data keeps its case" $'^Data\n15/12/2026 23:59:30$' -- \
    sql "$db" $'SELECT SYSDATE "Data" FROM DUAL'
"$db_tool" clock "$db" --clear
check "general settings row" $'^[A-Z_]+' -- sql "$db" "SELECT * FROM ORVEX.CONFIG_ORVEX"
check "unsupported construct named" "ROWNUM" -- sql "$db" "select 1 from dual where rownum = 1"

echo "station-db statements: $failures failed"
[ "$failures" -eq 0 ]
