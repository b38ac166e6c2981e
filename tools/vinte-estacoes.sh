#!/usr/bin/env bash
# Many stations on one PostgreSQL server: builds the demo plant on the database URI (an empty
# database; "private" starts a server of its own in a temporary folder and stops it after),
# adds a line, a station and pre-labels per station and the demo's ERP user as a role of the
# server (tools/vinte-estacoes.sql; URI's user owns the database), then runs one
# headless erp-host and one line-sim per station at the same time, all on the same export and
# domestic orders, products and production day, for a bounded time. The printers are file
# ports; what each station prints is collected in OUT/labels/impressoraNN.zpl. Afterwards it
# prints a summary and checks the database: every box sent accounted for (each event has its
# row; each good box stored with its stock and success rows, or pulled as a lot sample), stock
# rows = success rows, every lot weighs exactly its boxes and numbers them 1..n, no two lots
# share a day and sequence, no box number repeats, no pre-label booked in a lot without its
# stock row (or its sample row), each stored box's label on its printer, no label pending.
# With KILLS, every line is a Torfresma line whose conveyor sends a box again when the station
# closed on it unanswered, and each station is killed (SIGKILL) KILLS times at random moments
# and started again; its last run ends (SIGTERM) once its line-sim is done (RUN_MS does not
# apply). Boxes may then be recorded more than once (a box stored before the kill is sent
# again and found produced), and a box stored without its label has an ERROR_9992 row instead.
# Usage: tools/vinte-estacoes.sh ERP_HOST LINE_SIM STATION_DB URI|private OUT
#            [STATIONS (20)] [BOXES per line (12)] [RUN_MS per station (90000)] [KILLS (0)]
# Exits 0 when every station ran and every check passed.
set -uo pipefail
erp_host=$1 line_sim=$2 station_db=$3 uri=$4 out=$5
stations=${6:-20} boxes=${7:-12} run_ms=${8:-90000} kills=${9:-0}
here=$(cd "$(dirname "$0")" && pwd)
pg_bin=/usr/lib/postgresql/15/bin
failures=0
fail() {
    echo "FAIL $*"
    failures=$((failures + 1))
}

rm -rf "$out"
mkdir -p "$out/labels" "$out/logs" "$out/tmp" || exit 1
if [ "$uri" = private ]; then
    state=$out/pg.state
    cluster=$here/../tests/support/pg-cluster.sh
    bash "$cluster" start "$state" >/dev/null || exit 1
    trap 'bash "$cluster" stop "$state"' EXIT
    uri=$(bash "$cluster" database "$state" vinte) || exit 1
fi
psql() { "$pg_bin/psql" "$uri" -X -q -v ON_ERROR_STOP=1 "$@"; }
sql() { psql -At -c "$1"; }

ports=$(bash "$here/free-ports.sh" "$stations")  # one per station's conveyor

"$station_db" create "$uri" --demo >/dev/null || { echo "FAIL cannot create the demo plant"; exit 1; }
psql -v ports="$ports" -v boxes="$boxes" -v dir="$out/labels" \
    -f "$here/vinte-estacoes.sql" || { echo "FAIL cannot add the stations"; exit 1; }
if [ "$kills" -gt 0 ]; then
    # Only a Torfresma conveyor knows a box went unanswered and sends it again.
    sql "update orvex_pcp.linha_producao set fornecedor_esteira_automat = 'Torfresma',
           host_automatizacao = null where id_linha_producao > 100" >/dev/null ||
        { echo "FAIL cannot make the lines Torfresma lines"; exit 1; }
fi
# The stations' URI: the same database as the demo's ERP user.
station_uri=$(sed -E 's#^(postgres(ql)?://)[^@/]*@#\1orvex_demo@#' <<<"$uri")
first_event=$(sql "select max(id_producao_automatica) from orvex_pcp.producao_automatica")
first_stock=$(sql "select max(id_lote_entrada) from orvex_pcp.lote_entrada")

# Each printer port is a FIFO read by a collector that also holds it open for writing, so
# that the stations' writes never wait and every label stays in the collected file.
collectors=() hosts=() sims=()
for n in $(seq -f %02g 1 "$stations"); do
    mkfifo "$out/labels/impressora$n" || exit 1
    cat 0<>"$out/labels/impressora$n" >"$out/labels/impressora$n.zpl" &
    collectors+=($!)
done
stop_collectors() {
    sleep 1  # what the last labels wrote is read by then
    for pid in "${collectors[@]}"; do kill "$pid" 2>/dev/null; done
    wait "${collectors[@]}" 2>/dev/null
}
trap 'stop_collectors; for pid in "${hosts[@]}" "${sims[@]}"; do kill "$pid" 2>/dev/null; done' INT TERM

# One station: erp-host on its line. With KILLS, killed at a random moment between 0.5 and
# 4.5 s after each start, KILLS times, then run until it is sent SIGTERM; the last run's pid
# goes to OUT/tmp/NN/host.pid.
run_station() {
    local n=$1 line=$2
    local -a host=("$erp_host" --db "$station_uri" --line "$line" --start)
    export ClientName=VINTE$n TMPDIR=$out/tmp/$n QT_QPA_PLATFORM=offscreen
    if [ "$kills" -eq 0 ]; then
        STATION_LABEL_PAUSE_MS=0 exec "${host[@]}" --run-ms "$run_ms"
    fi
    local k pid ms
    for k in $(seq "$kills"); do
        "${host[@]}" &
        pid=$!
        ms=$((500 + RANDOM % 4000))
        sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
        kill -KILL "$pid" 2>/dev/null
        wait "$pid" 2>/dev/null
        echo "erp-host: killed ($k of $kills)"
    done
    "${host[@]}" &
    echo $! >"$out/tmp/$n/host.pid"
    wait $!
}

echo "$stations stations on $uri: up to $boxes boxes each, $run_ms ms, $kills kills each"
for n in $(seq -f %02g 1 "$stations"); do
    line=$((100 + 10#$n))
    mkdir -p "$out/tmp/$n"
    run_station "$n" "$line" >"$out/logs/erp-host$n.log" 2>&1 &
    hosts+=($!)
    "$line_sim" --line "$line" --db "$station_uri" --station "VINTE$n" --boxes "$boxes" \
        --scenario mixed --wait-station 120000 --resend "$kills" \
        >"$out/logs/line-sim$n.log" 2>&1 &
    sims+=($!)
done
for i in "${!sims[@]}"; do
    wait "${sims[$i]}" || fail "station $((i + 1)): line-sim ended with status $? (see $out/logs)"
done
if [ "$kills" -gt 0 ]; then
    sleep 2  # the last box's label and reply
    for n in $(seq -f %02g 1 "$stations"); do
        kill -TERM "$(cat "$out/tmp/$n/host.pid" 2>/dev/null)" 2>/dev/null ||
            fail "station $n: its last erp-host is not running"
    done
fi
for i in "${!hosts[@]}"; do
    wait "${hosts[$i]}" || fail "station $((i + 1)): erp-host ended with status $? (see $out/logs)"
done
stop_collectors
trap - INT TERM

# What line-sim sent: "box i/n: MESSAGE  CASE", on a Torfresma line followed by " -> " and the
# replies. A good box names its pre-label, by number on a Torfresma line (10 digits after the
# product's 9), by alphanumeric id on an Aplipack line.
good_box='^box .*  good( -> .*)?$'
sent=$(cat "$out"/logs/line-sim*.log | grep -c '^box ')
good_ids=$(grep -hE "$good_box" "$out"/logs/line-sim*.log | awk '{print $3}' |
    awk 'length($0) > 25 {printf "%s%d", sep, substr($0, 10, 10); sep = ","}')
good_alfas=$(grep -hE "$good_box" "$out"/logs/line-sim*.log | awk '{print $3}' |
    awk 'length($0) <= 25 {printf "%s'\''%s'\''", sep, substr($0, 3, 7); sep = ","}')
good=$(cat "$out"/logs/line-sim*.log | grep -cE "$good_box")
since="id_producao_automatica > $first_event"
success="mensagem_erro = 'Gerado Lote Entrada'"
events=$(sql "select count(*) from orvex_pcp.producao_automatica
               where $since and (id_lote_entrada is null or $success)")
label_failures=$(sql "select count(*) from orvex_pcp.producao_automatica
                       where $since and id_lote_entrada is not null and not ($success)")
stored=$(sql "select count(*) from orvex_pcp.lote_entrada where id_lote_entrada > $first_stock")
successes=$(sql "select count(*) from orvex_pcp.producao_automatica where $since and $success
                   and id_lote_entrada in (select id_lote_entrada from orvex_pcp.lote_entrada)")
good_prelabels="select id_pre_etiqueta from orvex_pcp.pre_etiqueta
                 where id_pre_etiqueta in (${good_ids:-0}) or id_alfa in (${good_alfas:-''})"
good_found=$(sql "select count(*) from ($good_prelabels) g")
lost=$(sql "select string_agg(g.id_pre_etiqueta::text, ' ') from ($good_prelabels) g
             where not exists (select 1 from orvex_pcp.producao_automatica pa
                                where pa.id_pre_etiqueta = g.id_pre_etiqueta
                                  and (pa.$success or pa.mensagem_erro like 'ERROR_0020%'))")
twice=$(sql "select string_agg(id_pre_etiqueta::text, ' ') from (
               select id_pre_etiqueta from orvex_pcp.producao_automatica
                where $since and $success group by id_pre_etiqueta having count(*) > 1) d")
lots=$(sql "select count(*) from orvex_pcp.lote_separacao")
bad_lots=$(sql "select string_agg(ls.id_lote_separacao || ': ' || ls.peso_produzido || ' kg, boxes '
                                  || coalesce(s.soma, 0) || ' kg, ' || coalesce(s.caixas, 0)
                                  || ' boxes at ' || coalesce(s.posicoes, 0) || ' positions up to '
                                  || coalesce(s.ultima, 0), '; ')
                  from orvex_pcp.lote_separacao ls
                  left join (select id_lote_separacao, sum(peso_liquido) soma, count(*) caixas,
                                    count(distinct sequencia_etiqueta) posicoes,
                                    max(sequencia_etiqueta) ultima
                               from orvex_pcp.pre_etiqueta group by id_lote_separacao) s
                    on s.id_lote_separacao = ls.id_lote_separacao
                 where ls.peso_produzido <> coalesce(s.soma, 0) or s.caixas <> s.posicoes
                    or s.caixas <> s.ultima")
shared_sequences=$(sql "select count(*) from orvex_pcp.lote_separacao a
                          join orvex_pcp.lote_separacao b on b.data_lote = a.data_lote
                           and b.sequencia_lote = a.sequencia_lote
                           and b.id_lote_separacao > a.id_lote_separacao")
repeated_numbers=$(sql "select count(numero_caixa) - count(distinct numero_caixa)
                          from orvex_pcp.lote_entrada")
# A pre-label in a lot is a stored box (its success row) or a sample pulled (ERROR_0020).
booked_unstored=$(sql "select string_agg(pe.id_pre_etiqueta::text, ' ')
                         from orvex_pcp.pre_etiqueta pe
                        where pe.id_lote_separacao is not null
                          and not exists (select 1 from orvex_pcp.producao_automatica pa
                                           where pa.id_pre_etiqueta = pe.id_pre_etiqueta
                                             and (pa.$success and pa.id_lote_entrada in
                                                    (select id_lote_entrada from orvex_pcp.lote_entrada)
                                                  or pa.mensagem_erro like 'ERROR_0020%'))")
pending=$(sql "select count(*) from orvex_pcp.etiqueta_pendente")
unlabelled=0
while IFS='|' read -r number line failed; do
    n=$(printf '%02d' $((line - 100)))
    [ "$failed" -eq 0 ] || continue  # the station recorded that its label did not print
    grep -qF "^FD$number^FS" "$out/labels/impressora$n.zpl" ||
        { unlabelled=$((unlabelled + 1)); echo "no label of box $number on printer $n"; }
done < <(sql "select le.numero_caixa, le.id_linha_producao,
                     (select count(*) from orvex_pcp.producao_automatica pa
                       where pa.id_lote_entrada = le.id_lote_entrada
                         and pa.mensagem_erro like 'ERROR_9992%')
                from orvex_pcp.lote_entrada le where le.id_lote_entrada > $first_stock")

echo "boxes sent: $sent ($good good), events recorded: $events, stored: $stored," \
    "success rows: $successes, lots: $lots, labels that failed: $label_failures"
sql "select coalesce(substr(mensagem_erro, 1, 10), '?') || ': ' || count(*)
       from orvex_pcp.producao_automatica where $since and id_lote_entrada is null
      group by substr(mensagem_erro, 1, 10) order by 1" | sed 's/^/  recorded /'
[ "$good" -ge 1 ] || fail "line-sim sent no good box"
[ "$good_found" -eq "$good" ] || fail "$good good boxes sent, $good_found of them found as pre-labels"
if [ "$kills" -eq 0 ]; then
    [ "$events" -eq "$sent" ] || fail "$sent boxes sent but $events events recorded"
    [ "$label_failures" -eq 0 ] || fail "$label_failures labels failed"
else
    # A box sent again after a kill may be recorded twice (found produced the second time).
    [ "$events" -ge "$sent" ] || fail "$sent boxes sent but only $events events recorded"
    kills_done=$(cat "$out"/logs/erp-host*.log | grep -c '^erp-host: killed')
    echo "stations killed: $kills_done times"
    [ "$kills_done" -eq $((kills * stations)) ] || fail "$kills_done kills of $((kills * stations))"
fi
[ -z "$lost" ] || fail "good boxes neither stored nor pulled as samples: $lost"
[ -z "$twice" ] || fail "pre-labels stored twice: $twice"
[ "$stored" -eq "$successes" ] || fail "$stored stock rows but $successes success rows"
[ "$lots" -ge 1 ] || fail "no lot was opened"
[ -z "$bad_lots" ] || fail "lots that do not match their boxes: $bad_lots"
[ "$shared_sequences" -eq 0 ] || fail "$shared_sequences lots share a day and sequence"
[ "$repeated_numbers" -eq 0 ] || fail "$repeated_numbers box numbers repeat"
[ -z "$booked_unstored" ] || fail "pre-labels booked in a lot but neither stored nor sampled: $booked_unstored"
[ "$unlabelled" -eq 0 ] || fail "$unlabelled stored boxes without their label or a failed-label row"
[ "$pending" -eq 0 ] || fail "$pending stored boxes whose label is still pending"
echo "$stations stations: $failures failed"
[ "$failures" -eq 0 ]
