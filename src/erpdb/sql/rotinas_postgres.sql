-- The ERP's server routines on PostgreSQL, as the stand-in offers them on SQLite. A package
-- member SCHEMA.PKG.ROUTINE is the function schema.pkg__routine. Run as one script.
-- Parameters start with p_ so that no column of the same name hides them.

-- PKG_ORVEX.SET_EMPRESA(codigo): makes the company the session's current one.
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
-- plus the per-piece wrapping; rounded to grams. Null for an unknown product.
CREATE FUNCTION orvex_ven.peso_bruto_produto(p_produto numeric, p_peso numeric, p_pecas numeric,
                                             p_caixas numeric, p_tara_ordem numeric)
RETURNS numeric LANGUAGE sql STABLE AS $$
    SELECT round(coalesce(p_peso, 0)
                 + coalesce(p_caixas, 1) * CASE WHEN coalesce(p_tara_ordem, 0) <> 0
                                                THEN p_tara_ordem ELSE coalesce(e.peso, 0) END
                 + coalesce(p_pecas, 0) * coalesce(e.peso_por_peca, 0), 3)
      FROM orvex_ven.produto p
      LEFT JOIN orvex_ven.embalagem e ON e.id_embalagem = p.id_embalagem
     WHERE p.sequencial_produto = p_produto
$$;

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
LANGUAGE sql AS $$
    UPDATE orvex_ven.layout_exp SET data_utilizacao = ora_sysdate() WHERE id_layout_exp = p_layout
$$;
