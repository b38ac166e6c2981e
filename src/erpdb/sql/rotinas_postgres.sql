-- The ERP's server routines on PostgreSQL, as the stand-in offers them on SQLite. A package
-- member SCHEMA.PKG.ROUTINE is the function schema.pkg__routine. Run as one script.
-- Parameters start with p_ so that no column of the same name hides them.

-- PKG_ORVEX.SET_EMPRESA(codigo): makes the company the session's current one, a setting the
-- session keeps through rollbacks and carries into a session made again.
INSERT INTO public.ora_session_settings VALUES ('orvex.empresa');

CREATE FUNCTION orvex.pkg_orvex__set_empresa(p_codigo numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    IF p_codigo IS NULL THEN
        RAISE EXCEPTION 'ORA-20001: Empresa não informada.';
    END IF;
    PERFORM set_config('orvex.empresa', trunc(p_codigo)::text, false);
END $$;

-- PKG_ORVEX.GET_EMPRESA: the session's current company, the default company (1) when none
-- was set.
CREATE FUNCTION orvex.pkg_orvex__get_empresa() RETURNS numeric
LANGUAGE sql STABLE AS $$
    SELECT coalesce(nullif(current_setting('orvex.empresa', true), '')::numeric, 1)
$$;

-- SET_NLS_PARAMETERS: the session's language and number settings of the ERP (Brazilian:
-- comma decimals, dot thousands, day/month/year dates), which the driver's text of numbers
-- and dates follows.
CREATE FUNCTION orvex.set_nls_parameters() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    PERFORM set_config('ora.nls_language', 'BRAZILIAN PORTUGUESE', false);
    PERFORM set_config('ora.nls_numeric_characters', ',.', false);
    PERFORM set_config('ora.nls_date_format', 'DD/MM/YYYY', false);
END $$;

-- PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(ordem): "Iniciada" while the order has
-- a history entry started and not ended, "Encerrada" when all its entries ended, "Não
-- iniciada" when it has none.
CREATE FUNCTION orvex_pcp.pkg_historico_horas_tabela_pcp__situacao_tabela_pcp(p_ordem numeric)
RETURNS text LANGUAGE sql STABLE AS $$
    SELECT CASE
               WHEN sum(CASE WHEN data_inicio IS NOT NULL AND data_fim IS NULL THEN 1 ELSE 0
                        END) > 0 THEN 'Iniciada'
               WHEN count(*) > 0 THEN 'Encerrada'
               ELSE 'Não iniciada'
           END
      FROM orvex_pcp.historico_horas_tabela_pcp WHERE id_tabela_pcp = p_ordem
$$;

-- PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO(ordem): the situation of the order's
-- newest history entry; Null when it has none.
CREATE FUNCTION orvex_pcp.pkg_historico_horas_tabela_pcp__situacao_historico(p_ordem numeric)
RETURNS text LANGUAGE sql STABLE AS $$
    SELECT situacao FROM orvex_pcp.historico_horas_tabela_pcp
     WHERE id_tabela_pcp = p_ordem
     ORDER BY data_inicio DESC NULLS LAST, id_historico_horas DESC
     LIMIT 1
$$;

-- PESO_BRUTO_PRODUTO(produto, peso, pecas, caixas, tara_ordem): the contents' weight, plus
-- each box's packaging (the order's tare when given and not 0, else the packaging's weight),
-- plus the per-piece wrapping; rounded to grams. Null for an unknown product. Routines that
-- read tables are PL/pgSQL, whose plans the session keeps: a SQL function that reads a table
-- is planned again in every statement that calls it (this one twice a box, in the tare).
CREATE FUNCTION orvex_ven.peso_bruto_produto(p_produto numeric, p_peso numeric, p_pecas numeric,
                                             p_caixas numeric, p_tara_ordem numeric)
RETURNS numeric LANGUAGE plpgsql STABLE AS $$
BEGIN
    RETURN (SELECT round(coalesce(p_peso, 0)
                         + coalesce(p_caixas, 1)
                           * CASE WHEN coalesce(p_tara_ordem, 0) <> 0
                                  THEN p_tara_ordem ELSE coalesce(e.peso, 0) END
                         + coalesce(p_pecas, 0) * coalesce(e.peso_por_peca, 0), 3)
              FROM orvex_ven.produto p
              LEFT JOIN orvex_ven.embalagem e ON e.id_embalagem = p.id_embalagem
             WHERE p.sequencial_produto = p_produto);
END $$;

-- PKG_PARAMETRO_BALANCA_ITEM.SETAR_PORTA_SERIAL_BALANCA(item, porta): stores the serial port
-- on which the station found the scale item; an unknown item is an error.
CREATE FUNCTION orvex_pcp.pkg_parametro_balanca_item__setar_porta_serial_balanca(
    p_item numeric, p_porta text) RETURNS void LANGUAGE plpgsql AS $$
BEGIN
    UPDATE orvex_pcp.parametro_balanca_item SET porta = nullif(trim(p_porta), '')
     WHERE id_parametro_balanca_item = p_item;
    IF NOT FOUND THEN
        RAISE EXCEPTION 'ORA-20003: Item de balança % não encontrado.', p_item;
    END IF;
END $$;

-- PKG_LAYOUT_EXP.SETAR_DATA_UTILIZACAO(layout): stamps the layout's last use with the
-- server clock. An unknown layout changes nothing.
CREATE FUNCTION orvex_ven.pkg_layout_exp__setar_data_utilizacao(p_layout numeric) RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    UPDATE orvex_ven.layout_exp SET data_utilizacao = ora_sysdate() WHERE id_layout_exp = p_layout;
END $$;

-- PKG_ERRO.MENSAGEM_ERRO(mensagem): the text to show the user for an error's message: its
-- first line that is not a stack line ("ORA-06512: at ..."), without its "ORA-nnnnn: "
-- prefixes; well-known errors get an operator's wording, in Oracle's codes, SQLite's wording
-- or this server's own; an empty message a generic text.
CREATE FUNCTION orvex.pkg_erro__mensagem_erro(p_mensagem text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_linha text := '';
    v_candidata text;
    v_traducao text[];
BEGIN
    FOREACH v_candidata IN ARRAY pg_catalog.string_to_array(coalesce(p_mensagem, ''), E'\n') LOOP
        v_candidata := pg_catalog.btrim(v_candidata, E' \t\r\f\v');
        IF v_candidata <> '' AND v_candidata NOT LIKE 'ORA-06512%' THEN
            v_linha := v_candidata;
            EXIT;
        END IF;
    END LOOP;
    FOREACH v_traducao SLICE 1 IN ARRAY ARRAY[
        ['ORA-00001', 'Registro já existe (chave duplicada).'],
        ['UNIQUE constraint failed', 'Registro já existe (chave duplicada).'],
        ['ORA-01400', 'Campo obrigatório não informado.'],
        ['NOT NULL constraint failed', 'Campo obrigatório não informado.'],
        ['ORA-02291', 'Registro relacionado não encontrado.'],
        ['ORA-02292', 'Registro possui dependentes e não pode ser excluído.'],
        ['ORA-03113', 'Conexão com o banco de dados perdida.'],
        ['ORA-03114', 'Conexão com o banco de dados perdida.'],
        ['database is locked', 'Banco de dados ocupado. Tente novamente.'],
        ['duplicate key value violates unique constraint',
         'Registro já existe (chave duplicada).'],
        ['violates not-null constraint', 'Campo obrigatório não informado.'],
        ['update or delete on table',
         'Registro possui dependentes e não pode ser excluído.'],
        ['violates foreign key constraint', 'Registro relacionado não encontrado.'],
        ['lock timeout', 'Banco de dados ocupado. Tente novamente.']] LOOP
        IF pg_catalog.strpos(v_linha, v_traducao[1]) > 0 THEN
            RETURN v_traducao[2];
        END IF;
    END LOOP;
    v_linha := pg_catalog.regexp_replace(v_linha, '^(ORA-\d{5}:\s*)+', '');
    IF v_linha = '' THEN
        RETURN 'Erro não identificado no banco de dados.';
    END IF;
    RETURN v_linha;
END $$;

-- The text left-padded with zeros to the width, never cut.
CREATE FUNCTION orvex_pcp.com_zeros(p_texto text, p_largura integer) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT CASE WHEN pg_catalog.length(p_texto) >= p_largura THEN p_texto
                ELSE pg_catalog.lpad(p_texto, p_largura, '0') END
$$;

-- PKG_LOTE_SEPARACAO.ETIQUETA_LOTE(data, produto, sequencia, formato): the lot's label text.
-- The format (day, month, two-digit year, a hyphen and a three-digit sequence when none is
-- given) is read as runs of one letter: DD day, MM month, AA or AAAA year, P... the product
-- code and S... the lot sequence, both left-padded with zeros to the run's length (never
-- cut); every other character is copied as it stands. Null without a date.
CREATE FUNCTION orvex_pcp.pkg_lote_separacao__etiqueta_lote(
    p_data timestamp, p_produto text, p_sequencia numeric, p_formato text) RETURNS text
LANGUAGE plpgsql IMMUTABLE AS $$
DECLARE
    v_padrao text := coalesce(nullif(pg_catalog.btrim(p_formato), ''), 'DDMMAA-SSS');
    v_texto text := '';
    v_inicio integer := 1;
    v_fim integer;
    v_letra text;
    v_largura integer;
BEGIN
    IF p_data IS NULL THEN
        RETURN NULL;
    END IF;
    WHILE v_inicio <= pg_catalog.length(v_padrao) LOOP
        v_letra := pg_catalog.substr(v_padrao, v_inicio, 1);
        v_fim := v_inicio;
        WHILE v_fim <= pg_catalog.length(v_padrao)
              AND pg_catalog.substr(v_padrao, v_fim, 1) = v_letra LOOP
            v_fim := v_fim + 1;
        END LOOP;
        v_largura := v_fim - v_inicio;
        v_texto := v_texto || CASE v_letra
            WHEN 'D' THEN orvex_pcp.com_zeros(extract(day FROM p_data)::integer::text, v_largura)
            WHEN 'M' THEN orvex_pcp.com_zeros(extract(month FROM p_data)::integer::text, v_largura)
            WHEN 'A' THEN pg_catalog.right(
                orvex_pcp.com_zeros(extract(year FROM p_data)::integer::text, v_largura),
                v_largura)
            WHEN 'P' THEN orvex_pcp.com_zeros(pg_catalog.btrim(coalesce(p_produto, '')),
                                              v_largura)
            WHEN 'S' THEN orvex_pcp.com_zeros(pg_catalog.trunc(p_sequencia)::bigint::text,
                                              v_largura)
            ELSE pg_catalog.substr(v_padrao, v_inicio, v_largura)
        END;
        v_inicio := v_fim;
    END LOOP;
    RETURN v_texto;
END $$;

-- PKG_LINHA_PRODUCAO.VISUALIZAOPTURNO(ordem, linha, tipo): 1 when the order may be worked
-- now: it has no shift of its own, or the server clock is inside its shift (a shift may
-- cross midnight); 0 otherwise, also for an unknown order. The line and the kind of view
-- choose nothing: every line of the stand-in follows the order's shift.
CREATE FUNCTION orvex_pcp.pkg_linha_producao__visualizaopturno(
    p_ordem numeric, p_linha numeric, p_tipo text) RETURNS numeric
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_inicio time;
    v_fim time;
    v_agora time := public.ora_sysdate()::timestamp::time;
BEGIN
    SELECT tu.hora_inicio::timestamp::time, tu.hora_fim::timestamp::time
      INTO v_inicio, v_fim
      FROM orvex_pcp.tabela_pcp t
      LEFT JOIN orvex_pcp.turno tu ON tu.id_turno = t.id_turno
     WHERE t.id_tabela_pcp = p_ordem;
    IF NOT FOUND THEN
        RETURN 0;
    END IF;
    IF v_inicio IS NULL OR v_fim IS NULL THEN
        RETURN 1;
    END IF;
    IF v_inicio <= v_fim THEN
        RETURN CASE WHEN v_agora >= v_inicio AND v_agora < v_fim THEN 1 ELSE 0 END;
    END IF;
    RETURN CASE WHEN v_agora >= v_inicio OR v_agora < v_fim THEN 1 ELSE 0 END;
END $$;

-- The session's scratch tables. On the ERP they are global temporary tables, each session
-- seeing only its own rows; here each row carries the key of the session that wrote it and
-- the table's name is a view of the current session's rows, through which statements also
-- insert, change and delete. The key joins the backend's process id with its start (as a
-- number of seconds, the same whatever a session's time zone), so that a later session given
-- the same process id sees nothing of an ended one.
CREATE FUNCTION orvex.chave_de(p_pid integer, p_inicio timestamptz) RETURNS text
LANGUAGE sql IMMUTABLE AS $$
    SELECT p_pid::text || '@' || extract(epoch FROM p_inicio)::text
$$;

-- A session that started through ora_session_start keeps its key in a setting of its own
-- (read for every row a scratch table shows, so it must be cheap: a look at every session's
-- activity grows with the sessions); any other session looks itself up. In PL/pgSQL, whose
-- plans the session keeps: a SQL function with subqueries is planned again, the activity
-- view included, in every statement that reads a scratch table.
CREATE FUNCTION orvex.chave_sessao() RETURNS text
LANGUAGE plpgsql STABLE AS $$
DECLARE
    v_chave text := pg_catalog.current_setting('orvex.sessao', true);
BEGIN
    IF pg_catalog.split_part(v_chave, '@', 1) = pg_catalog.pg_backend_pid()::text THEN
        RETURN v_chave;
    END IF;
    RETURN (SELECT orvex.chave_de(pid, backend_start)
              FROM pg_catalog.pg_stat_activity WHERE pid = pg_catalog.pg_backend_pid());
END $$;

CREATE TABLE orvex.clausula_in_sessao (
    sessao    text NOT NULL DEFAULT orvex.chave_sessao(),
    chave     numeric NOT NULL,
    numero    numeric,
    data      oracle.date,
    caracter  varchar(4000)
);
CREATE INDEX ix_clausula_in_sessao ON orvex.clausula_in_sessao (sessao, chave);
CREATE VIEW orvex.clausula_in AS
    SELECT chave, numero, data, caracter FROM orvex.clausula_in_sessao
     WHERE sessao = orvex.chave_sessao();

CREATE TABLE orvex_fis.inconsistencia_pendente_sessao (
    sessao          text NOT NULL DEFAULT orvex.chave_sessao(),
    codigo_empresa  numeric,
    data            oracle.date,
    chave           varchar(60),
    especie         varchar(10),
    documento       varchar(30),
    descricao_erro  text
);
CREATE INDEX ix_inconsistencia_pendente_sessao
    ON orvex_fis.inconsistencia_pendente_sessao (sessao);
CREATE VIEW orvex_fis.inconsistencia_pendente AS
    SELECT codigo_empresa, data, chave, especie, documento, descricao_erro
      FROM orvex_fis.inconsistencia_pendente_sessao WHERE sessao = orvex.chave_sessao();

-- The rows of sessions that ended (a station closed, crashed or killed) go when a session
-- starts. Rows another session is deleting at that moment are left to it. It runs with its
-- owner's rights, which see every session's start.
CREATE OR REPLACE FUNCTION public.ora_session_start() RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
BEGIN
    PERFORM set_config('orvex.sessao', orvex.chave_de(pid, backend_start), false)
       FROM pg_stat_activity WHERE pid = pg_backend_pid();
    -- The sessions as they are now, not as this transaction saw them first.
    PERFORM pg_stat_clear_snapshot();
    WITH vivas AS (
        SELECT orvex.chave_de(pid, backend_start) AS sessao
          FROM pg_stat_activity WHERE backend_start IS NOT NULL
    ), clausulas AS (
        DELETE FROM orvex.clausula_in_sessao WHERE ctid IN (
            SELECT ctid FROM orvex.clausula_in_sessao
             WHERE sessao NOT IN (SELECT sessao FROM vivas) FOR UPDATE SKIP LOCKED)
    )
    DELETE FROM orvex_fis.inconsistencia_pendente_sessao WHERE ctid IN (
        SELECT ctid FROM orvex_fis.inconsistencia_pendente_sessao
         WHERE sessao NOT IN (SELECT sessao FROM vivas) FOR UPDATE SKIP LOCKED);
END $$;

-- PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA: moves the accounting inconsistencies
-- the session has collected into the table the user reviews.
CREATE FUNCTION orvex_fis.pkg_inconsistencia_contabil__grava_inconsistencia() RETURNS void
LANGUAGE plpgsql AS $$
BEGIN
    INSERT INTO orvex_fis.inconsistencia_contabilizacao
           (id_inconsistencia, codigo_empresa, data, chave, especie, documento, descricao_erro,
            usuario)
    SELECT pg_catalog.nextval('orvex_fis.sq_inconsistencia_contabilizacao'), codigo_empresa,
           data, chave, especie, documento, descricao_erro, pg_catalog.upper(session_user)
      FROM orvex_fis.inconsistencia_pendente;
    DELETE FROM orvex_fis.inconsistencia_pendente;
END $$;

-- PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA: forgets the inconsistencies the session
-- has collected and not yet recorded.
CREATE FUNCTION orvex_fis.pkg_inconsistencia_contabil__zera_inconsistencia() RETURNS void
LANGUAGE sql AS $$
    DELETE FROM orvex_fis.inconsistencia_pendente
$$;

-- The application role's password: the stand-in stores only a slow salted derivation of it,
-- "pbkdf2-sha256:<iterations>:<salt hex>:<key hex>" (PBKDF2 with HMAC-SHA256, one 32-byte
-- block), the same form in a file and on a server. HMAC comes from pgcrypto.
CREATE EXTENSION IF NOT EXISTS pgcrypto WITH SCHEMA public;

CREATE FUNCTION orvex.derivar_senha(p_senha bytea, p_sal bytea, p_iteracoes integer)
RETURNS bytea LANGUAGE plpgsql IMMUTABLE STRICT SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_bloco bytea := public.hmac(p_sal || '\x00000001'::bytea, p_senha, 'sha256');
    v_soma bit(256) := ('x' || encode(v_bloco, 'hex'))::bit(256);
    v_chave bytea := '\x0000000000000000000000000000000000000000000000000000000000000000';
BEGIN
    FOR i IN 2..p_iteracoes LOOP
        v_bloco := public.hmac(v_bloco, p_senha, 'sha256');
        v_soma := v_soma # ('x' || encode(v_bloco, 'hex'))::bit(256);
    END LOOP;
    FOR i IN 0..31 LOOP
        v_chave := set_byte(v_chave, i, substring(v_soma FROM i * 8 + 1 FOR 8)::integer);
    END LOOP;
    RETURN v_chave;
END $$;

-- SET ROLE role IDENTIFIED BY password, as the file's stand-in checks it: only the
-- application role exists, and only with the password whose derivation is stored. It runs
-- with its owner's rights, so that the stations' users need not read the stored derivation;
-- no message names the password.
CREATE OR REPLACE FUNCTION public.ora_set_role(role text, password text) RETURNS void
LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $$
DECLARE
    v_papel text := upper(btrim(role));
    v_partes text[];
BEGIN
    IF v_papel <> 'ORVEX_USER' THEN
        RAISE EXCEPTION 'ORA-01919: role ''%'' does not exist', v_papel;
    END IF;
    SELECT regexp_match(valor, '^pbkdf2-sha256:([1-9][0-9]{0,8}):((?:[0-9a-fA-F]{2})+):'
                               '([0-9a-fA-F]{64})$')
      INTO v_partes
      FROM orvex.configuracao_servidor WHERE nome = 'SENHA_PAPEL_' || v_papel;
    IF v_partes IS NULL OR password IS NULL
       OR orvex.derivar_senha(convert_to(password, 'UTF8'), decode(v_partes[2], 'hex'),
                              v_partes[1]::integer) <> decode(v_partes[3], 'hex') THEN
        RAISE EXCEPTION 'ORA-01979: missing or invalid password for role ''%''', v_papel;
    END IF;
END $$;

-- The weighing record is written once: no change and no removal of a record, also not by the
-- ERP's own users. A DBA who drops the trigger can still change a row; the record's chain of
-- hashes is what shows that.
CREATE FUNCTION orvex_pcp.registro_pesagem_imutavel() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN
    RAISE EXCEPTION 'ORA-20010: O registro de pesagem não pode ser alterado nem excluído.';
END $$;
CREATE TRIGGER registro_pesagem_imutavel
    BEFORE UPDATE OR DELETE ON orvex_pcp.registro_pesagem
    FOR EACH ROW EXECUTE FUNCTION orvex_pcp.registro_pesagem_imutavel();
CREATE TRIGGER registro_pesagem_sem_truncate
    BEFORE TRUNCATE ON orvex_pcp.registro_pesagem
    FOR EACH STATEMENT EXECUTE FUNCTION orvex_pcp.registro_pesagem_imutavel();
