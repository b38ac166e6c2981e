/*
 * Builds the SQL text of the queries and statements used while reading boxes on an automated
 * production line. Most functions fill an engine::Query with one statement and leave binding the
 * named parameters and executing to the caller; a few instead return the next value of a database
 * sequence through host::ProximoSequencial, to be bound as the new row's id in the matching
 * insert. The functions share no state and can be called in any order, but each one sets the
 * query's whole text, so a Query must be rebuilt before it runs a different statement. Several
 * builders paste in shared fragments, which expect the table aliases named beside them.
 */
#include "ConsultasLeitura.h"

#include "engine/Query.h"
#include "host/RotinasBanco.h"

namespace reading {

// Finds the stored box already produced from a pre-label. Rows whose id_lote_entrada is null are
// filtered out, so an empty result means this pre-label has no stored box yet.
void montarCaixaProduzida(engine::Query& consulta) {
    // Clearing first makes the lines below start a fresh statement instead of extending text left
    // in the query by an earlier builder.
    consulta.clearSql();
    consulta.addLine(QStringLiteral(" select id_lote_entrada from orvex_pcp.producao_automatica"));
    consulta.addLine(QStringLiteral("  where id_pre_etiqueta = :id_pre_etiqueta"));
    consulta.addLine(QStringLiteral("  and id_lote_entrada is not null"));
}

// Reads a pre-label together with the company of its production line. The comma join is an inner
// join, so a pre-label whose line row is missing returns no row at all rather than a null company
// code.
void montarPreEtiquetaLinha(engine::Query& consulta) {
    consulta.clearSql();
    consulta.addLine(QStringLiteral(
        " select pe.id_pre_etiqueta, pe.id_linha_producao, pe.amostra, pe.data_coleta_amostra,"));
    consulta.addLine(QStringLiteral("        l.codigo_empresa"));
    consulta.addLine(
        QStringLiteral("   from orvex_pcp.pre_Etiqueta pe, orvex_pcp.linha_producao l"));
    consulta.addLine(QStringLiteral("  where l.id_linha_producao = pe.id_linha_producao"));
    consulta.addLine(QStringLiteral("    and pe.id_pre_etiqueta = :id_pre_etiqueta"));
}

void montarQ_LinhaProducao(engine::Query& consulta) {
    // Loads the settings of one production line. A row comes back only when the line is active,
    // uses the automated conveyor, and the connected database user (trimmed) is linked to it in
    // USUARIO_LINHA_PRODUCAO. An empty result therefore covers an unknown line, an inactive one, a
    // manual one, and a user who is not allowed to use it.
    consulta.setSql(QStringLiteral(
        "SELECT LP.ID_LINHA_PRODUCAO, LP.CODIGO_EMPRESA, LP.DESCRICAO, LP.TIPO_PROCESSO,\n"
        "       LP.CODIGO_FABRICA, LP.CODIGO_ALMOXARIFADO_PRODUCAO,\n"
        "       LP.UTILIZA_ESTEIRA_AUTOMATIZADA, LP.FORNECEDOR_ESTEIRA_AUTOMAT,\n"
        "       LP.HOST_AUTOMATIZACAO, LP.PORT_AUTOMATIZACAO, LP.TIMEOUT_PESAGEM,\n"
        "       LP.IMPRIME_ETIQUETA_ERRO, LP.ID_LAYOUT_PRE_ETQ_ERRO,\n"
        "       LP.ID_LAYOUT_PRE_ETQ_PRODUTO, LP.ID_LAYOUT_PRE_ETQ_QUANTIDADE,\n"
        "       LP.ID_LAYOUT_ETQ_ENTRADA_DESOSSA, LP.DESATIVAR_CONTROLE_PC_PRODUZ,\n"
        "       LP.PERMITE_SELECIONAR_OP, LP.LOTE_ABATE_ETIQUETA_OP_DESTINO,\n"
        "       LP.INFORMAR_QTDE_PECAS, LP.POSSUI_ETAPAS_PRODUCAO,\n"
        "       LP.LOCALIZA_OP_SAID_PROD_CODBARRA, LP.IDENTIFICA_PRODUTO_PRODUZIR,\n"
        "       LP.PERMITE_ALT_DT_IMPRES_SD_PRD\n"
        "  FROM ORVEX_PCP.LINHA_PRODUCAO LP\n"
        "  JOIN ORVEX_PCP.USUARIO_LINHA_PRODUCAO ULP\n"
        "    ON ULP.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO\n"
        " WHERE LP.ID_LINHA_PRODUCAO = :id_linha_producao\n"
        "   AND LP.ATIVA = 1\n"
        "   AND LP.UTILIZA_ESTEIRA_AUTOMATIZADA = 1\n"
        "   AND ULP.USUARIO = TRIM(USER)"));
}

void montarQ_InsereProducao_Automatica(engine::Query& consulta) {
    // Records one automatic production event. DATA_CRIACAO and USUARIO_CRIACAO come from the
    // database's SYSDATE and USER, so they are not bound. SUBSTR keeps only the first 200
    // characters of the PLC string, so a longer reading is cut rather than rejected. The id comes
    // from proximoIdProducaoAutomatica.
    consulta.setSql(QStringLiteral(
        "INSERT INTO ORVEX_PCP.PRODUCAO_AUTOMATICA\n"
        "  (ID_PRODUCAO_AUTOMATICA, ID_LINHA_PRODUCAO, ID_PRE_ETIQUETA, ID_LOTE_ENTRADA,\n"
        "   DATA_PRODUCAO, DATA_CRIACAO, USUARIO_CRIACAO, STRING_PLC, MENSAGEM_ERRO,\n"
        "   ID_TABELA_PCP)\n"
        "VALUES\n"
        "  (:id_producao_automatica, :id_linha_producao, :id_pre_etiqueta, :id_lote_entrada,\n"
        "   :data_producao, SYSDATE, USER, SUBSTR(:string_plc, 1, 200), :mensagem_erro,\n"
        "   :id_tabela_pcp)"));
}

double proximoIdProducaoAutomatica() {
    // Takes the next value of the automatic-production sequence. It is returned as a double and is
    // meant to be bound to :id_producao_automatica before the insert runs.
    return host::ProximoSequencial(QStringLiteral("orvex_pcp.sq_producao_automatica"));
}

// ---- the thread's set-up and the device protocol

void montarQ_Balanca(engine::Query& consulta) {
    // Lists the scale items of a station and company that count as default. NVL makes an item with
    // a null PADRAO count as default too. Rows are ordered by item id, so the first row is the
    // lowest default item.
    consulta.setSql(
        QStringLiteral("SELECT PBI.ID_PARAMETRO_BALANCA_ITEM, PBI.COMUNICACAO, PBI.PORTA\n"
                       "  FROM ORVEX_PCP.PARAMETRO_BALANCA PB\n"
                       "  JOIN ORVEX_PCP.PARAMETRO_BALANCA_ITEM PBI\n"
                       "    ON PBI.ID_PARAMETRO_BALANCA = PB.ID_PARAMETRO_BALANCA\n"
                       " WHERE PB.ESTACAO = :NOME_ESTACAO\n"
                       "   AND PB.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
                       "   AND NVL(PBI.PADRAO, 1) = 1\n"
                       " ORDER BY PBI.ID_PARAMETRO_BALANCA_ITEM"));
}

void montarQ_ListaBalanca(engine::Query& consulta) {
    // Lists each port configured for the station and company once, paired with its lowest item id.
    // Unlike montarQ_Balanca, this query does not filter on PADRAO, so non-default items appear
    // here as well.
    consulta.setSql(QStringLiteral(
        "SELECT PBI.PORTA, MIN(PBI.ID_PARAMETRO_BALANCA_ITEM) ID_PARAMETRO_BALANCA_ITEM\n"
        "  FROM ORVEX_PCP.PARAMETRO_BALANCA PB\n"
        "  JOIN ORVEX_PCP.PARAMETRO_BALANCA_ITEM PBI\n"
        "    ON PBI.ID_PARAMETRO_BALANCA = PB.ID_PARAMETRO_BALANCA\n"
        " WHERE PB.ESTACAO = :NOME_ESTACAO\n"
        "   AND PB.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        " GROUP BY PBI.PORTA\n"
        " ORDER BY PBI.PORTA"));
}

void montarQ_ParametrosPLC(engine::Query& consulta) {
    // Reads the PLC tag settings stored on the station's scale parameters. A station with more
    // than one PARAMETRO_BALANCA row for the company would return more than one row; the query
    // itself does not choose between them.
    consulta.setSql(QStringLiteral(
        "SELECT PLC_COMUNICACAO, PLC_TAG_SERVER, PLC_TAG_IDENTIFICADOR, PLC_TAG_READ_ITEM1,\n"
        "       PLC_TAG_WRITE_ITEM1\n"
        "  FROM ORVEX_PCP.PARAMETRO_BALANCA\n"
        " WHERE CODIGO_EMPRESA = :codigo_empresa\n"
        "   AND ESTACAO = :estacao"));
}

void montarPreEtiquetaAlfanumerica(engine::Query& consulta) {
    // Looks a pre-label up by its alphanumeric id. It returns the same four columns as
    // montarPreEtiquetaLeitor, so a caller can read either result the same way. Unlike
    // montarPreEtiquetaLinha, it does not fetch the company code.
    consulta.setSql(QStringLiteral(
        "SELECT PE.ID_PRE_ETIQUETA, PE.ID_LINHA_PRODUCAO, PE.AMOSTRA, PE.DATA_COLETA_AMOSTRA\n"
        "  FROM ORVEX_PCP.PRE_ETIQUETA PE\n"
        " WHERE PE.ID_ALFA = :vIdAlfanumerico"));
}

void montarPreEtiquetaLeitor(engine::Query& consulta) {
    // Looks a pre-label up by its numeric id and returns the same columns as the alphanumeric
    // lookup.
    consulta.setSql(QStringLiteral(
        "SELECT PE.ID_PRE_ETIQUETA, PE.ID_LINHA_PRODUCAO, PE.AMOSTRA, PE.DATA_COLETA_AMOSTRA\n"
        "  FROM ORVEX_PCP.PRE_ETIQUETA PE\n"
        " WHERE PE.ID_PRE_ETIQUETA = :id_pre_etiqueta"));
}

}  // namespace reading

// Order and product of a box ---------------------------------------------------------------
namespace reading {
namespace {

// The company's production control: the order must be running by its hours history, its
// latest entry in one of the given situations. `parametros` is the alias of the company's
// production parameters.
QString controleProducao(const QString& parametros, const QString& situacoesHistorico) {
    // Both arguments are pasted into the text verbatim. The second must already be a quoted,
    // comma-separated list; for example, ("PA", "'A', 'S'") yields
    // "NVL(PA.UTILIZA_CONTROLE_PRODUCAO, 0) <> 1" and "IN ('A', 'S')". The fragment also reads
    // T.ID_TABELA_PCP, so the enclosing query must alias TABELA_PCP as T. A null
    // UTILIZA_CONTROLE_PRODUCAO counts as control being off, which lets every order pass the
    // filter.
    return QStringLiteral(
               "   AND (NVL(%1.UTILIZA_CONTROLE_PRODUCAO, 0) <> 1\n"
               "        OR (ORVEX_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP("
               "T.ID_TABELA_PCP) = 'Iniciada'\n"
               "            AND ORVEX_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO("
               "T.ID_TABELA_PCP) IN (%2)))\n")
        .arg(parametros, situacoesHistorico);
}

// The conditions every candidate order of the default search shares.
QString condicoesOrdemDefault(const QString& situacoesHistorico) {
    // Binding :codigo_produto as '0' or :id_processo as 0 turns the matching filter off. A null
    // item process compares as 0, so it matches only when the filter is off or 0 is bound. The
    // caller binds each name once, even though :codigo_produto and :id_processo each appear twice
    // in the text.
    return QStringLiteral(
               "   AND P.CODIGO_PRODUTO = DECODE(:codigo_produto, '0', P.CODIGO_PRODUTO,"
               " :codigo_produto)\n"
               "   AND I.SITUACAO NOT IN ('C', 'P') AND I.SITUACAO = 'A'\n"
               "   AND T.SITUACAO = 'A'\n"
               "   AND T.ID_LINHA_PRODUCAO = :id_linha_producao\n"
               "   AND NVL(I.ID_PROCESSO, 0) = DECODE(:id_processo, 0, NVL(I.ID_PROCESSO, 0),"
               " :id_processo)\n") +
           controleProducao(QStringLiteral("PA"), situacoesHistorico);
}

}  // namespace

void montarQ_OrdemProducaoDefault(engine::Query& consulta) {
    // %1 becomes the literal ORIGEM_BUSCA of the branch and %2 the condition joining TABELA_PCP.
    // TO_CHAR with a nine-zero mask pads the order id and adds Oracle's sign position, so 123
    // becomes " 000000123".
    const QString colunas = QStringLiteral(
        "SELECT TO_CHAR(T.ID_TABELA_PCP, '000000000') ID_TABELA_PCP, I.ID_ITEM_TABELA_PCP,\n"
        "       DECODE(T.DATA_PROGRAMACAO, NULL, 1, 0) GENERICA, T.ID_LINHA_PRODUCAO,\n"
        "       I.DATA_ETIQUETA, %1 ORIGEM_BUSCA, T.PRIORIDADE, I.PRIORIDADE_PRODUCAO\n"
        "  FROM ORVEX_PCP.PARAMETROS PA\n"
        "  JOIN ORVEX_PCP.TABELA_PCP T ON %2\n"
        "  JOIN ORVEX_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
        "  JOIN ORVEX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        " WHERE PA.CODIGO_EMPRESA = :codigo_empresa\n");
    // The first branch (ORIGEM_BUSCA 0) takes the order named in the company's parameters and
    // accepts only history situation 'S'. The second branch (ORIGEM_BUSCA 1) takes the orders
    // programmed for :data and accepts 'A' or 'S'. UNION drops rows that are identical in both
    // branches. Sorting by ORIGEM_BUSCA first puts the parameter order ahead of any programmed
    // one, whatever their priorities.
    consulta.setSql(
        colunas.arg(QStringLiteral("0"), QStringLiteral("T.ID_TABELA_PCP = PA.ID_TABELA_PCP")) +
        condicoesOrdemDefault(QStringLiteral("'S'")) + QStringLiteral("UNION\n") +
        colunas.arg(QStringLiteral("1"), QStringLiteral("T.DATA_PROGRAMACAO = :data")) +
        condicoesOrdemDefault(QStringLiteral("'A', 'S'")) +
        QStringLiteral(" ORDER BY ORIGEM_BUSCA, PRIORIDADE, PRIORIDADE_PRODUCAO"));
}

void montarQ_Prioridade_OP(engine::Query& consulta) {
    // Here the product filter has no '0' wildcard, so a real code must be bound. PARAMETROS is
    // left-joined, so an order whose company has no parameters row still qualifies: its
    // UTILIZA_CONTROLE_PRODUCAO is then null, NVL turns it into 0, and the production-control
    // condition passes. A null from VISUALIZAOPTURNO is treated as visible. The final "3" sorts by
    // the third select column, DATA.
    consulta.setSql(
        QStringLiteral(
            "SELECT TO_CHAR(T.ID_TABELA_PCP, '000000000') ID_TABELA_PCP, T.PRIORIDADE,\n"
            "       NVL(TRUNC(I.DATA_ETIQUETA), TRUNC(SYSDATE)) DATA,\n"
            "       I.ID_ITEM_TABELA_PCP, DECODE(T.DATA_PROGRAMACAO, NULL, 1, 0) GENERICA,\n"
            "       I.DATA_ETIQUETA, T.DESCRICAO, I.PRIORIDADE_PRODUCAO\n"
            "  FROM ORVEX_PCP.TABELA_PCP T\n"
            "  JOIN ORVEX_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
            "  JOIN ORVEX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
            "  LEFT JOIN ORVEX_PCP.PARAMETROS PA ON PA.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
            " WHERE I.SITUACAO = 'A'\n"
            "   AND T.SITUACAO = 'A'\n"
            "   AND T.ID_LINHA_PRODUCAO = :id_linha_producao\n"
            "   AND P.CODIGO_PRODUTO = :codigo_produto\n"
            "   AND NVL(I.ID_PROCESSO, 0) = DECODE(:id_processo, 0, NVL(I.ID_PROCESSO, 0),"
            " :id_processo)\n"
            "   AND NVL(ORVEX_PCP.PKG_LINHA_PRODUCAO.VISUALIZAOPTURNO(T.ID_TABELA_PCP,"
            " :id_linha_producao, 'I'), 1) = 1\n") +
        controleProducao(QStringLiteral("PA"), QStringLiteral("'A', 'S'")) +
        QStringLiteral(" ORDER BY T.PRIORIDADE, I.PRIORIDADE_PRODUCAO, 3"));
}

void montarQ_OrdemProducao(engine::Query& consulta) {
    // The candidates are the listed orders of the current shift. The first item is numbered
    // in the order the rows are listed (order priority, order id, item priority, item id),
    // so the first row's order is always the first item's order.
    const auto candidata = [](const QString& ordem) {
        // The candidate order ids are read from ORVEX.CLAUSULA_IN under the key shown, so they
        // must already be stored there when the query runs. The same filter is applied to the
        // inner TP rows and the outer T rows, so items are numbered only among the orders that are
        // actually listed.
        return QStringLiteral(
                   "%1.ID_TABELA_PCP IN (SELECT C.NUMERO FROM ORVEX.CLAUSULA_IN C"
                   " WHERE C.CHAVE = 9)\n"
                   "   AND NVL(ORVEX_PCP.PKG_LINHA_PRODUCAO.VISUALIZAOPTURNO(%1.ID_TABELA_PCP,\n"
                   "           %1.ID_LINHA_PRODUCAO, 'I'), 1) = 1")
            .arg(ordem);
    };
    // One column list serves both the ROW_NUMBER inside the subquery and the final ORDER BY. That
    // shared list is what keeps POSICAO 1 on the first listed row; changing only one side would
    // break that.
    const auto ordenacao = [](const QString& ordem, const QString& item) {
        return QStringLiteral(
                   "%1.PRIORIDADE, %1.ID_TABELA_PCP, %2.PRIORIDADE_PRODUCAO,"
                   " %2.ID_ITEM_TABELA_PCP")
            .arg(ordem, item);
    };
    // ROW_NUMBER has no PARTITION, so the numbering runs across all candidate items of the product
    // that are not cancelled. Because the join is a LEFT JOIN, every candidate order is listed.
    // Unless the line allows choosing an order, only the item at POSICAO 1 is attached, and the
    // other orders come back with null item columns. For example, with orders A (priority 1) and B
    // (priority 2) each holding the product, only A's row carries an item. An item unit other than
    // 'C', null included, is shown as 'Kg'.
    consulta.setSql(
        QStringLiteral(
            "SELECT T.ID_TABELA_PCP, T.ID_TABELA_PCP || ' - ' || T.DESCRICAO DESCRICAO,\n"
            "       T.OPERACAO, I.ID_ITEM_TABELA_PCP, I.SITUACAO, I.CODIGO_PRODUTO,\n"
            "       I.PRIORIDADE_PRODUCAO, I.CODIGO_ALMOXARIFADO, I.IMPRIME_ETIQUETA_PALLET,\n"
            "       I.ID_LAYOUT_ETIQUETA_PALLET, I.QUANTIDADE_PRODUZIDA_PALLET,\n"
            "       DECODE(I.UNIDADE_PRODUZIDA_PALLET, 'C', 'Cx', 'Kg') UNIDADE_PRODUZIDA_PALLET,\n"
            "       NVL(I.ENDERECAR_AUTOMATICAMENTE, 0) ENDERECAR_AUTOMATICAMENTE,\n"
            "       I.ID_ENDERECO_ALMOXARIFADO, I.PALLET_DISTINTO, I.EXIGE_ETIQUETA_INTERNA\n"
            "  FROM ORVEX_PCP.TABELA_PCP T\n"
            "  LEFT JOIN ORVEX_PCP.LINHA_PRODUCAO LP\n"
            "    ON LP.ID_LINHA_PRODUCAO = T.ID_LINHA_PRODUCAO\n"
            "  LEFT JOIN (SELECT IT.ID_TABELA_PCP, IT.ID_ITEM_TABELA_PCP, IT.SITUACAO,\n"
            "                    PR.CODIGO_PRODUTO, IT.PRIORIDADE_PRODUCAO,\n"
            "                    M.CODIGO_ALMOXARIFADO, IT.IMPRIME_ETIQUETA_PALLET,\n"
            "                    IT.ID_LAYOUT_ETIQUETA_PALLET, IT.QUANTIDADE_PRODUZIDA_PALLET,\n"
            "                    IT.UNIDADE_PRODUZIDA_PALLET, IT.ENDERECAR_AUTOMATICAMENTE,\n"
            "                    IT.ID_ENDERECO_ALMOXARIFADO, IT.PALLET_DISTINTO,\n"
            "                    DA.EXIGE_ETIQUETA_INTERNA,\n"
            "                    ROW_NUMBER() OVER (ORDER BY %1) POSICAO\n"
            "               FROM ORVEX_PCP.ITEM_TABELA_PCP IT\n"
            "               JOIN ORVEX_PCP.TABELA_PCP TP ON TP.ID_TABELA_PCP = IT.ID_TABELA_PCP\n"
            "               JOIN ORVEX_VEN.PRODUTO PR\n"
            "                 ON PR.SEQUENCIAL_PRODUTO = IT.SEQUENCIAL_PRODUTO\n"
            "               LEFT JOIN ORVEX_MAT.MATERIAL M\n"
            "                 ON M.CODIGO_MATERIAL = PR.CODIGO_MATERIAL\n"
            "               LEFT JOIN ORVEX_VEN.ORDEM_VENDA OV\n"
            "                 ON OV.ID_ORDEM_VENDA = NVL(TP.ID_ORDEM_VENDA, IT.ID_ORDEM_VENDA)\n"
            "               LEFT JOIN ORVEX_PEC.DESTINO_ABATE DA\n"
            "                 ON DA.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE\n"
            "              WHERE PR.CODIGO_PRODUTO = :codigo_produto\n"
            "                AND IT.SITUACAO <> 'C'\n"
            "                AND %2) I\n"
            "    ON I.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
            "   AND (I.POSICAO = 1 OR NVL(LP.PERMITE_SELECIONAR_OP, 0) = 1)\n"
            " WHERE %3\n"
            " ORDER BY %4")
            .arg(ordenacao(QStringLiteral("TP"), QStringLiteral("IT")),
                 candidata(QStringLiteral("TP")), candidata(QStringLiteral("T")),
                 ordenacao(QStringLiteral("T"), QStringLiteral("I"))));
}

void montarQ_DetalhesProduto(engine::Query& consulta) {
    // The product is always returned if its code and origin match. The item and order are attached
    // only when both :id_item_tabela_pcp and :ordem_producao match; otherwise their columns are
    // null, and the origin falls back to the product line's. Validity is counted from the label
    // date when CALCULA_VALIDADE_SOBRE is 'E' or null, and from the slaughter date otherwise.
    // QUANTIDADE_PRODUZIR adds the tolerance, so 100 with a tolerance of 5 gives 105. When the
    // item's maximum weight is 0 or null, LIMITE_PESO is the gross weight times 1.7, so 20 gives
    // 34.
    consulta.setSql(QStringLiteral(
        "SELECT DISTINCT P.SEQUENCIAL_PRODUTO, P.CODIGO_PRODUTO, P.DESCRICAO, P.CODIGO_BARRAS,\n"
        "       P.PERMITE_PESO_PADRAO, P.TIPO_PESO_PADRAO,\n"
        "       NVL(P.PESO_LIQUIDO, 0) PESO_LIQUIDO, NVL(P.PESO_BRUTO, 0) PESO_BRUTO,\n"
        "       P.TIPO_CLASSIFICACAO, P.UTILIZA_GANCHEIRA, P.TARA_GANCHEIRA, P.TARA_CARRETILHA,\n"
        "       P.VARIACAO_PESO_PADRAO_MINIMO, P.VARIACAO_PESO_PADRAO_MAXIMO,\n"
        "       OP.ID_TABELA_PCP, I.ID_ITEM_TABELA_PCP,\n"
        "       NVL(OP.ID_ORDEM_VENDA, I.ID_ORDEM_VENDA) ID_ORDEM_VENDA,\n"
        "       I.DATA_PRODUCAO, OP.OPERACAO,\n"
        "       NVL(I.QTD_MINIMA_PECAS, 0) QTD_MINIMA_PECAS,\n"
        "       NVL(I.QTD_MAXIMA_PECAS, 0) QTD_MAXIMA_PECAS,\n"
        "       NVL(I.DIAS_VALIDADE, P.DIAS_VALIDADE) DIAS_VALIDADE,\n"
        "       NVL(P.TIPO_UNIDADE_MEDIDA, 'U') TIPO_UNIDADE_MEDIDA,\n"
        "       NVL(I.LIMITE_MINIMO_PESO, 0) LIMITE_MINIMO_PESO,\n"
        "       NVL(I.LIMITE_MAXIMO_PESO, 0) LIMITE_MAXIMO_PESO,\n"
        "       I.NUMERO_LOTE, I.OPERACAO_LOTE, I.ID_PARAMETRO_LOTE,\n"
        "       NVL(I.ID_IDIOMA, LE.ID_IDIOMA) ID_IDIOMA,\n"
        "       CASE WHEN NVL(P.CALCULA_VALIDADE_SOBRE, 'E') = 'E'\n"
        "            THEN I.DATA_ETIQUETA + NVL(I.DIAS_VALIDADE, P.DIAS_VALIDADE)\n"
        "            ELSE I.DATA_ABATE + NVL(I.DIAS_VALIDADE, P.DIAS_VALIDADE) END DATA_VALIDADE,\n"
        "       I.DATA_ETIQUETA, I.DATA_ABATE, P.DIAS_CONGELAMENTO, I.SEXO,\n"
        "       P.ID_EMBALAGEM, NVL(I.QUANTIDADE_PRODUZIR, 0) * (1 + NVL(I.TOLERANCIA, 0) / 100)\n"
        "           QUANTIDADE_PRODUZIR,\n"
        "       LE.ATIVO, P.LOTE_ABATE_ETIQUETA, P.EXIGE_ETIQUETA_INTERNA,\n"
        "       DECODE(NVL(I.LIMITE_MAXIMO_PESO, 0), 0, NVL(P.PESO_BRUTO, 0) * 1.7,\n"
        "              I.LIMITE_MAXIMO_PESO) LIMITE_PESO\n"
        "  FROM ORVEX_VEN.PRODUTO P\n"
        "  JOIN ORVEX_VEN.LINHA L ON L.ID_LINHA = P.ID_LINHA\n"
        "  LEFT JOIN ORVEX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
        "  LEFT JOIN ORVEX_VEN.LAYOUT_EXP LE ON LE.ID_LAYOUT_EXP = M.ID_LAYOUT_EXP\n"
        "  LEFT JOIN ORVEX_PCP.ITEM_TABELA_PCP I\n"
        "    ON I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
        "   AND I.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp\n"
        "   AND I.ID_TABELA_PCP = :ordem_producao\n"
        "  LEFT JOIN ORVEX_PCP.TABELA_PCP OP ON OP.ID_TABELA_PCP = I.ID_TABELA_PCP\n"
        " WHERE P.CODIGO_PRODUTO = :codigo_produto\n"
        "   AND NVL(OP.ORIGEM, L.ORIGEM) = :origem"));
}

void montarSituacaoItem(engine::Query& consulta) {
    // The join to PRODUTO drops an item whose product row is missing, so such an item reads as not
    // found rather than returning null columns.
    consulta.setSql(
        QStringLiteral("SELECT I.SITUACAO, I.QUANTIDADE_PRODUZIDA, I.ID_PROCESSO\n"
                       "  FROM ORVEX_PCP.ITEM_TABELA_PCP I\n"
                       "  JOIN ORVEX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
                       " WHERE I.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp"));
}

void montarDestinoAbate(engine::Query& consulta, bool comOrdemVenda) {
    // With a sales order, the query reads the destination of that order and needs :ID_ORDEM_VENDA
    // bound. Without one, it reads the domestic destinations of type 'D' and binds nothing. That
    // second form can return several rows, and the query does not choose among them.
    consulta.setSql(
        comOrdemVenda
            ? QStringLiteral(
                  "SELECT /*PRG# 4902*/ DA.UTILIZA_CONTROLE_PECA, DA.DATA_PRODUCAO_DATA_ABATE\n"
                  "  FROM ORVEX_VEN.ORDEM_VENDA OV\n"
                  "  JOIN ORVEX_PEC.DESTINO_ABATE DA\n"
                  "    ON DA.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE\n"
                  " WHERE OV.ID_ORDEM_VENDA = :ID_ORDEM_VENDA")
            : QStringLiteral(
                  "SELECT /*PRG# 4902*/ DA.UTILIZA_CONTROLE_PECA, DA.DATA_PRODUCAO_DATA_ABATE\n"
                  "  FROM ORVEX_PEC.DESTINO_ABATE DA\n"
                  " WHERE DA.MERCADO_INTERNO = 1\n"
                  "   AND DA.TIPO_DESTINO = 'D'"));
}

void montarQuantidadeProduzida(engine::Query& consulta, bool emUnidades) {
    // In units, the query counts the item's stored boxes; otherwise it sums their weight, with NVL
    // giving 0 when there are none. COUNT already yields 0 on no rows. Only LOTE_ENTRADA rows with
    // PRODUCAO = 1 count, which is the value montarQ_InsereLoteEntrada writes. The product code
    // must match the item's product, or no row comes back.
    consulta.setSql(
        QStringLiteral("SELECT /*PRG# 4902*/ NVL(I.QUANTIDADE_PRODUZIR, 0) QUANTIDADE_PRODUZIR,\n"
                       "       (SELECT %1 FROM ORVEX_PCP.LOTE_ENTRADA LE\n"
                       "         WHERE LE.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP\n"
                       "           AND LE.PRODUCAO = 1) QUANTIDADE_PRODUZIDA\n"
                       "  FROM ORVEX_PCP.ITEM_TABELA_PCP I\n"
                       "  JOIN ORVEX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
                       " WHERE I.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp\n"
                       "   AND P.CODIGO_PRODUTO = :codigo_produto")
            .arg(emUnidades ? QStringLiteral("COUNT(1)") : QStringLiteral("NVL(SUM(LE.PESO), 0)")));
}

void montarConcluirItem(engine::Query& consulta) {
    // Marks an item 'C'. Both the item id and its product must match, so a wrong product updates
    // no row. The order searches above skip 'C' items: one excludes them outright and the others
    // require 'A'.
    consulta.setSql(
        QStringLiteral("UPDATE /*PRG# 4902*/ ORVEX_PCP.ITEM_TABELA_PCP SET SITUACAO = 'C'\n"
                       " WHERE ID_ITEM_TABELA_PCP = :id_item_tabela_pcp\n"
                       "   AND SEQUENCIAL_PRODUTO = :sequencial_produto"));
}

void montarQ_Layout_Ordem(engine::Query& consulta) {
    // Binding :layout_reprocesso as 'S' selects the reprocessing layout; any other value, null
    // included, selects the normal one. Items whose chosen layout is null are filtered out.
    // LAYOUT_EXP is left-joined, so ATIVO is null when the layout row is missing.
    consulta.setSql(QStringLiteral(
        "SELECT DECODE(:layout_reprocesso, 'S', I.ID_LAYOUT_EXP_REPROCESSO, I.ID_LAYOUT_EXP)\n"
        "           ID_LAYOUT_EXP,\n"
        "       I.ID_IDIOMA, I.ID_LAYOUT_EXP_REPROCESSO, LE.ATIVO\n"
        "  FROM ORVEX_PCP.ITEM_TABELA_PCP I\n"
        "  JOIN ORVEX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        "  LEFT JOIN ORVEX_VEN.LAYOUT_EXP LE ON LE.ID_LAYOUT_EXP =\n"
        "       DECODE(:layout_reprocesso, 'S', I.ID_LAYOUT_EXP_REPROCESSO, I.ID_LAYOUT_EXP)\n"
        " WHERE I.ID_TABELA_PCP = :id_tabela_pcp\n"
        "   AND P.CODIGO_PRODUTO = :codigo_produto\n"
        "   AND DECODE(:layout_reprocesso, 'S', I.ID_LAYOUT_EXP_REPROCESSO, I.ID_LAYOUT_EXP)\n"
        "       IS NOT NULL"));
}

void montarQ_Layout(engine::Query& consulta) {
    // The join to MATERIAL is an inner join, so a product without a material returns no row. The
    // layout itself is left-joined, so a missing layout row only nulls ID_IDIOMA and ATIVO.
    consulta.setSql(
        QStringLiteral("SELECT M.ID_LAYOUT_EXP, LE.ID_IDIOMA, LE.ATIVO\n"
                       "  FROM ORVEX_VEN.PRODUTO P\n"
                       "  JOIN ORVEX_MAT.MATERIAL M ON M.CODIGO_MATERIAL = P.CODIGO_MATERIAL\n"
                       "  LEFT JOIN ORVEX_VEN.LAYOUT_EXP LE ON LE.ID_LAYOUT_EXP = M.ID_LAYOUT_EXP\n"
                       " WHERE P.CODIGO_PRODUTO = :CODIGO_PRODUTO"));
}

void montarQ_Tara(engine::Query& consulta) {
    // PESO_EMBALAGEM is the order's tare when it is nonzero, otherwise the packaging weight,
    // otherwise 0. For example, an order tare of 0 with a packaging weight of 0.3 gives 0.3.
    // TARA_EMBALAGEM is the item's own value when set; otherwise it is the gross weight from
    // PESO_BRUTO_PRODUTO for :p_qtd_pc pieces minus PESO_EMBALAGEM. The item is left-joined, so
    // with no matching item these columns use the product and packaging values alone.
    consulta.setSql(QStringLiteral(
        "SELECT NVL(E.UTILIZA_EMBALAGEM_PLASTICA, 0) UTILIZA_EMBALAGEM_PLASTICA,\n"
        "       NVL(E.PESO_EMBALAGEM_PLASTICA, 0) PESO_EMBALAGEM_PLASTICA,\n"
        "       NVL(DECODE(NVL(I.TARA_ORDEM_PRODUCAO, 0), 0, E.PESO, I.TARA_ORDEM_PRODUCAO), 0)\n"
        "           PESO_EMBALAGEM,\n"
        "       NVL(I.TARA_EMBALAGEM, 0) + NVL(I.TARA_ORDEM_PRODUCAO, 0) TARA_EMBALAGEM_PRG,\n"
        "       NVL(I.TARA_EMBALAGEM,\n"
        "           ORVEX_VEN.PESO_BRUTO_PRODUTO(P.SEQUENCIAL_PRODUTO, 0, :p_qtd_pc, 1,\n"
        "                                        I.TARA_ORDEM_PRODUCAO)\n"
        "           - NVL(DECODE(NVL(I.TARA_ORDEM_PRODUCAO, 0), 0, E.PESO,\n"
        "                        I.TARA_ORDEM_PRODUCAO), 0)) TARA_EMBALAGEM,\n"
        "       ORVEX_VEN.PESO_BRUTO_PRODUTO(P.SEQUENCIAL_PRODUTO, 0, :p_qtd_pc, 1, 0) "
        "TARA_TOTAL,\n"
        "       P.QUANTIDADE_EMBALAGEM, P.EMBALAGEM_INDIVIDUAL, P.EMBALAGEM_COLETIVA\n"
        "  FROM ORVEX_VEN.PRODUTO P\n"
        "  LEFT JOIN ORVEX_VEN.EMBALAGEM E ON E.ID_EMBALAGEM = P.ID_EMBALAGEM\n"
        "  LEFT JOIN ORVEX_PCP.ITEM_TABELA_PCP I\n"
        "    ON I.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO\n"
        "   AND I.ID_ITEM_TABELA_PCP = :id_item_tabela_pcp\n"
        " WHERE P.CODIGO_PRODUTO = :codigo_produto"));
}

}  // namespace reading

// Lots and samples of a box -----------------------------------------------------------------
// Divisions multiply by 1.0 first: on the stand-in, two whole numbers divide as whole numbers.
namespace reading {
namespace {

// The kilograms an order item is to produce: its quantity when its unit is 'P', else the
// quantity times the product's net weight. Aliases I (item) and P (product).
QString kQuantidadeProduzirKg() {
    // For example, an item in unit 'P' with 500 to produce gives 500. One with 40 to produce and a
    // product net weight of 12.5 gives 500 as well. A null unit takes the second branch.
    return QStringLiteral(
        "DECODE(I.UNIDADE, 'P', I.QUANTIDADE_PRODUZIR, I.QUANTIDADE_PRODUZIR * P.PESO_LIQUIDO)");
}

// The slaughter destination of an order item's sales order (aliases T, I).
QString kDestinoDoItem() {
    // Both joins are inner joins, so any query using this fragment drops items that have no sales
    // order or no slaughter destination. The item's own sales order wins over the order's.
    return QStringLiteral(
        "  JOIN ORVEX_VEN.ORDEM_VENDA OV\n"
        "    ON OV.ID_ORDEM_VENDA = NVL(I.ID_ORDEM_VENDA, T.ID_ORDEM_VENDA)\n"
        "  JOIN ORVEX_PEC.DESTINO_ABATE DA ON DA.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE\n");
}

}  // namespace

// Computes how many pieces of a product an order item still has available to produce, from carcass
// and deboning counts minus what the order has already stored.
void montarQ_ValidarEtiqueta(engine::Query& consulta) {
    // The remainder is E times the item's factor, minus S, G and both composition terms, rounded
    // to 2 places. For example, 10 weighings plus 30 carcasses give 40, and with a factor of 2
    // that is 80. With S = 50, and G built from 20 group pieces whose own factor is 2 (giving 10,
    // times 2 = 20), the result is 80 - 50 - 20 = 10. A zero factor in G is replaced by 1 to avoid
    // dividing by zero. P is joined by :CODIGO_PRODUTO, not through the item.
    consulta.setSql(QStringLiteral(
        "SELECT /*PRG# 8214*/ ROUND(\n"
        // E: deboning weighings of the order, and the carcasses of the item on slaughter lines
        "  ((SELECT COUNT(1) FROM ORVEX_PEC.PESAGEM_DESOSSA PD\n"
        "      JOIN ORVEX_PCP.ORDEM_PRODUCAO O ON O.ID_ORDEM_PRODUCAO = PD.ID_ORDEM_PRODUCAO\n"
        "      JOIN ORVEX_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = O.ID_LINHA_PRODUCAO\n"
        "     WHERE O.ID_TABELA_PCP = T.ID_TABELA_PCP AND L.TIPO_PROCESSO = 'D')\n"
        "   + (SELECT COUNT(1) FROM ORVEX_PEC.CARCACA_PESAGEM CP\n"
        "      JOIN ORVEX_PEC.LOTE_ABATE LA ON LA.ID_LOTE_ABATE = CP.ID_LOTE_ABATE\n"
        "      JOIN ORVEX_PEC.ORDEM_COMPRA_GADO OC\n"
        "        ON OC.ID_ORDEM_COMPRA_GADO = LA.ID_ORDEM_COMPRA_GADO\n"
        "      JOIN ORVEX_PEC.REGISTRO_ABATE RA ON RA.ID_REGISTRO_ABATE = CP.ID_REGISTRO_ABATE\n"
        "      JOIN ORVEX_PEC.DESTINO_ABATE DR ON DR.ID_DESTINO_ABATE = RA.ID_DESTINO_ABATE\n"
        "      JOIN ORVEX_PCP.LINHA_PRODUCAO L ON L.ID_LINHA_PRODUCAO = CP.ID_LINHA_PRODUCAO\n"
        "     WHERE CP.ID_ITEM_TABELA_PCP = I.ID_ITEM_TABELA_PCP AND L.TIPO_PROCESSO = 'M'\n"
        "       AND TRUNC(OC.DATA_ABATE) = TRUNC(T.DATA_PROGRAMACAO)\n"
        "       AND OC.CODIGO_EMPRESA = T.CODIGO_EMPRESA\n"
        "       AND ((OV.ID_ORDEM_VENDA IS NOT NULL\n"
        "             AND ((DV.MODELO_RASTREABILIDADE = 'N'\n"
        "                   AND RA.RESULTADO_CLASSIFICACAO IN ('EX', 'NR'))\n"
        "                  OR (DV.MODELO_RASTREABILIDADE IN ('S', 'B')\n"
        "                      AND RA.RESULTADO_CLASSIFICACAO = 'EX')))\n"
        "            OR (OV.ID_ORDEM_VENDA IS NULL AND DR.MERCADO_INTERNO = 1\n"
        "                AND DR.TIPO_DESTINO = 'D'))))\n"
        "  * NVL(I.FATOR_RASTREABILIDADE_DESOSSA, 1)\n"
        // S: this product's pieces on the order
        "  - NVL((SELECT SUM(LE.QUANTIDADE) FROM ORVEX_PCP.LOTE_ENTRADA LE\n"
        "          WHERE LE.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
        "            AND LE.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO), 0)\n"
        // G: the other products of its group, each by its own item's factor
        "  - ROUND(NVL((SELECT SUM(LE.QUANTIDADE * 1.0\n"
        "                      / DECODE(NVL(I2.FATOR_RASTREABILIDADE_DESOSSA, 1), 0, 1,\n"
        "                               NVL(I2.FATOR_RASTREABILIDADE_DESOSSA, 1)))\n"
        "                FROM ORVEX_PCP.LOTE_ENTRADA LE\n"
        "                JOIN ORVEX_PCP.ITEM_TABELA_PCP I2\n"
        "                  ON I2.ID_ITEM_TABELA_PCP = LE.ID_ITEM_TABELA_PCP\n"
        "                JOIN ORVEX_VEN.PRODUTO P2 ON P2.SEQUENCIAL_PRODUTO = "
        "LE.SEQUENCIAL_PRODUTO\n"
        "               WHERE LE.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
        "                 AND P2.ID_GRUPO_PRODUTO = P.ID_GRUPO_PRODUTO\n"
        "                 AND P2.SEQUENCIAL_PRODUTO <> P.SEQUENCIAL_PRODUTO), 0)\n"
        "          * NVL(I.FATOR_RASTREABILIDADE_DESOSSA, 1), 2)\n"
        // C: the largest product of its composition families, plus the families of its group
        "  - NVL((SELECT MAX((SELECT SUM(LE.QUANTIDADE) FROM ORVEX_PCP.LOTE_ENTRADA LE\n"
        "                      WHERE LE.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
        "                        AND LE.SEQUENCIAL_PRODUTO = FC.SEQUENCIAL_PRODUTO))\n"
        "            FROM ORVEX_PCP.FAMILIA_COMPOSICAO_PRODUTO FC\n"
        "           WHERE FC.ID_FAMILIA_COMPOSICAO IN\n"
        "                 (SELECT F2.ID_FAMILIA_COMPOSICAO\n"
        "                    FROM ORVEX_PCP.FAMILIA_COMPOSICAO_PRODUTO F2\n"
        "                   WHERE F2.SEQUENCIAL_PRODUTO = P.SEQUENCIAL_PRODUTO)), 0)\n"
        "  - NVL((SELECT SUM(LE.QUANTIDADE) FROM ORVEX_PCP.LOTE_ENTRADA LE\n"
        "          WHERE LE.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
        "            AND LE.SEQUENCIAL_PRODUTO IN\n"
        "                (SELECT FC.SEQUENCIAL_PRODUTO\n"
        "                   FROM ORVEX_PCP.FAMILIA_COMPOSICAO_PRODUTO FC\n"
        "                  WHERE FC.ID_GRUPO_PRODUTO = P.ID_GRUPO_PRODUTO)), 0),\n"
        "  2) QUANTIDADE_PC_RESTANTE\n"
        "  FROM ORVEX_PCP.ITEM_TABELA_PCP I\n"
        "  JOIN ORVEX_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = I.ID_TABELA_PCP\n"
        "  JOIN ORVEX_VEN.PRODUTO P ON P.CODIGO_PRODUTO = :CODIGO_PRODUTO\n"
        "  LEFT JOIN ORVEX_VEN.ORDEM_VENDA OV\n"
        "    ON OV.ID_ORDEM_VENDA = NVL(I.ID_ORDEM_VENDA, T.ID_ORDEM_VENDA)\n"
        "  LEFT JOIN ORVEX_PEC.DESTINO_ABATE DV ON DV.ID_DESTINO_ABATE = OV.ID_DESTINO_ABATE\n"
        " WHERE I.ID_ITEM_TABELA_PCP = :ID_ITEM_TABELA_PCP"));
}

void montarQ_DestinoOP(engine::Query& consulta) {
    // Reads the slaughter-destination lot rules for an order and product, along with the kilograms
    // the item is to produce. Because kDestinoDoItem uses inner joins, an item without a sales
    // order or destination returns no row.
    consulta.setSql(
        QStringLiteral(
            "SELECT DA.ID_DESTINO_ABATE, DA.SIGLA, NVL(DA.UTILIZA_SEPARACAO_LOTE, 0)\n"
            "       UTILIZA_SEPARACAO_LOTE, DA.QTDE_MAXIMA_KG_LOTE, DA.FORMATACAO_LOTE,\n"
            "       DA.TEMPO_PARADA_LOTE, DA.COLETA_PRIMEIRA_CAIXA_LOTE,\n"
            "       DA.COLETA_ALEATORIA_CAIXA_LOTE, DA.QTDE_CAIXA_COLETA_LOTE,\n"
            "       DA.COLETA_ULTIMA_CAIXA_LOTE, DA.UTILIZA_COLETA_LOTE, DA.CONTROLE_LOTE_POR_OP,\n"
            "       DA.PROGRAMADO_OP, T.ID_FAMILIA, ") +
        kQuantidadeProduzirKg() +
        QStringLiteral(
            " QUANTIDADE_PRODUZIR\n"
            "  FROM ORVEX_PCP.TABELA_PCP T\n"
            "  JOIN ORVEX_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
            "  JOIN ORVEX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n") +
        kDestinoDoItem() +
        QStringLiteral(" WHERE T.ID_TABELA_PCP = :id_tabela_pcp\n"
                       "   AND I.SEQUENCIAL_PRODUTO = :sequencial_produto"));
}

void montarQ_LoteSeparacao(engine::Query& consulta) {
    // Binding :id_lote_separacao as 0 selects the newest lot, by highest id, of the production
    // date for the product; any other value selects that exact lot. When the day has no lot for
    // the product, MAX is null and no row comes back.
    consulta.setSql(QStringLiteral(
        "SELECT LS.ID_LOTE_SEPARACAO, LS.CODIGO_EMPRESA, LS.DATA_LOTE, LS.SEQUENCIAL_PRODUTO,\n"
        "       LS.SEQUENCIA_LOTE, LS.PESO_LIMITE_LOTE, LS.PESO_PRODUZIDO, LS.TOTAL_AMOSTRAS,\n"
        "       LS.SITUACAO\n"
        "  FROM ORVEX_PCP.LOTE_SEPARACAO LS\n"
        " WHERE LS.ID_LOTE_SEPARACAO =\n"
        "       DECODE(:id_lote_separacao, 0,\n"
        "              (SELECT MAX(L2.ID_LOTE_SEPARACAO) FROM ORVEX_PCP.LOTE_SEPARACAO L2\n"
        "                WHERE TRUNC(L2.DATA_LOTE) = TRUNC(:data_producao)\n"
        "                  AND L2.SEQUENCIAL_PRODUTO = :sequencial_produto),\n"
        "              :id_lote_separacao)"));
}

void montarQ_PreEtiquetaQtdAmostra(engine::Query& consulta) {
    // Counts only pre-labels flagged 'S' in the lot, whether they were flagged automatically or by
    // hand.
    consulta.setSql(
        QStringLiteral("SELECT COUNT(1) QTD_AMOSTRAS FROM ORVEX_PCP.PRE_ETIQUETA\n"
                       " WHERE ID_LOTE_SEPARACAO = :id_lote_separacao AND AMOSTRA = 'S'"));
}

void montarQ_PreEtiqueta(engine::Query& consulta) {
    // Each filter is switched off by binding 0. The window totals are computed over the rows that
    // pass the WHERE, so filtering down to one pre-label makes the lot totals and average cover
    // only that label. ETIQUETA joins the product code padded to 9 digits with the id padded to
    // 10, so 123 and 45 give "0000001230000000045". Rows come newest lot first, newest label
    // first.
    consulta.setSql(
        QStringLiteral(
            "SELECT PE.ID_PRE_ETIQUETA, PE.ID_LOTE_SEPARACAO, LS.SEQUENCIA_LOTE,\n"
            "       PE.SEQUENCIA_ETIQUETA, PE.PESO_LIQUIDO, PE.TARA, PE.PECAS, PE.DATA_CRIACAO,\n"
            "       PE.AMOSTRA, PE.AMOSTRA_AUTOMATICA, PE.USER_SEPARACAO_AMOSTRA,\n"
            "       PE.DATA_SEPARACAO_AMOSTRA, PE.ULTIMA_ETIQUETA_LOTE, PE.ID_TABELA_PCP,\n"
            "       SUM(PE.PESO_LIQUIDO) OVER (PARTITION BY PE.ID_LOTE_SEPARACAO)\n"
            "           TOTAL_PESO_LIQUIDO,\n"
            "       MAX(PE.SEQUENCIA_ETIQUETA) OVER (PARTITION BY PE.ID_LOTE_SEPARACAO)\n"
            "           ULTIMA_SEQUENCIA,\n"
            "       SUM(NVL(PE.AMOSTRA_AUTOMATICA, 0)) OVER (PARTITION BY PE.ID_LOTE_SEPARACAO)\n"
            "           TOTAL_AMOSTRA_AUTOMATICA,\n"
            "       ROUND(SUM(PE.PESO_LIQUIDO * 1.0) OVER (PARTITION BY PE.ID_LOTE_SEPARACAO)\n"
            "             / COUNT(1) OVER (PARTITION BY PE.ID_LOTE_SEPARACAO), 2)\n"
            "           MEDIA_PESO_LIQUIDO,\n"
            "       DECODE(PE.AMOSTRA, 'S', 'Pesagem Selecionada para Amostra', NULL)\n"
            "           DESCRICAO_AMOSTRA,\n"
            "       ORVEX_PCP.PKG_LOTE_SEPARACAO.ETIQUETA_LOTE(LS.DATA_LOTE, P.CODIGO_PRODUTO,\n"
            "           LS.SEQUENCIA_LOTE, DA.FORMATACAO_LOTE) ETIQUETA_LOTE,\n"
            "       LPAD(P.CODIGO_PRODUTO, 9, '0') || LPAD(PE.ID_PRE_ETIQUETA, 10, '0') ETIQUETA,\n"
            "       TO_CHAR(PE.DATA_CRIACAO, 'HH24:MI:SS') HORA_CRIACAO\n"
            "  FROM ORVEX_PCP.PRE_ETIQUETA PE\n"
            "  JOIN ORVEX_PCP.LOTE_SEPARACAO LS ON LS.ID_LOTE_SEPARACAO = PE.ID_LOTE_SEPARACAO\n"
            "  JOIN ORVEX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = PE.SEQUENCIAL_PRODUTO\n"
            "  JOIN ORVEX_PCP.TABELA_PCP T ON T.ID_TABELA_PCP = PE.ID_TABELA_PCP\n"
            "  JOIN ORVEX_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
            "   AND I.SEQUENCIAL_PRODUTO = PE.SEQUENCIAL_PRODUTO\n") +
        kDestinoDoItem() +
        QStringLiteral(
            " WHERE TRUNC(LS.DATA_LOTE) = TRUNC(:DATA_PRODUCAO)\n"
            "   AND PE.SEQUENCIAL_PRODUTO = DECODE(:SEQUENCIAL_PRODUTO, 0, PE.SEQUENCIAL_PRODUTO,\n"
            "                                      :SEQUENCIAL_PRODUTO)\n"
            "   AND PE.ID_PRE_ETIQUETA = DECODE(:ID_PRE_ETIQUETA, 0, PE.ID_PRE_ETIQUETA,\n"
            "                                   :ID_PRE_ETIQUETA)\n"
            "   AND PE.ID_TABELA_PCP = DECODE(:ID_TABELA_PCP, 0, PE.ID_TABELA_PCP, "
            ":ID_TABELA_PCP)\n"
            "   AND PE.ID_LOTE_SEPARACAO = DECODE(:ID_LOTE_SEPARACAO, 0, PE.ID_LOTE_SEPARACAO,\n"
            "                                     :ID_LOTE_SEPARACAO)\n"
            " ORDER BY LS.SEQUENCIA_LOTE DESC, PE.SEQUENCIA_ETIQUETA DESC"));
}

void montarQ_BuscaOPAtiva(engine::Query& consulta) {
    // Net weight already assigned to lots for this order and product, or 0 when there is none. It
    // is pasted in twice below because a select-list alias cannot be reused in the same select.
    const QString pesoNoLote = QStringLiteral(
        "NVL((SELECT SUM(PE.PESO_LIQUIDO) FROM ORVEX_PCP.PRE_ETIQUETA PE\n"
        "      WHERE PE.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
        "        AND PE.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n"
        "        AND PE.ID_LOTE_SEPARACAO IS NOT NULL), 0)");
    // RESTANTE is the destination's lot maximum minus that weight, so 1000 - 640 gives 360; a null
    // maximum makes it null. The query keeps orders of the line, product, destination and
    // programmed date. It skips any order that already has a pre-label marked as the last of a
    // lot.
    consulta.setSql(
        QStringLiteral("SELECT T.ID_TABELA_PCP, T.DESCRICAO, T.SITUACAO,\n"
                       "       I.SITUACAO SITUACAO_ITEM, ") +
        kQuantidadeProduzirKg() +
        QStringLiteral(" QUANTIDADE_PRODUZIR,\n"
                       "       DA.PROGRAMADO_OP, DA.QTDE_MAXIMA_KG_LOTE,\n       ") +
        pesoNoLote + QStringLiteral(" PESO_LIQUIDO,\n       DA.QTDE_MAXIMA_KG_LOTE - ") +
        pesoNoLote +
        QStringLiteral(
            " RESTANTE\n"
            "  FROM ORVEX_PCP.TABELA_PCP T\n"
            "  JOIN ORVEX_PCP.ITEM_TABELA_PCP I ON I.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
            "  JOIN ORVEX_VEN.PRODUTO P ON P.SEQUENCIAL_PRODUTO = I.SEQUENCIAL_PRODUTO\n") +
        kDestinoDoItem() +
        QStringLiteral(" WHERE T.ID_LINHA_PRODUCAO = :id_linha_producao\n"
                       "   AND I.SEQUENCIAL_PRODUTO = :sequencial_produto\n"
                       "   AND DA.ID_DESTINO_ABATE = :id_destino_abate\n"
                       "   AND TRUNC(T.DATA_PROGRAMACAO) = TRUNC(:data_producao)\n"
                       "   AND NOT EXISTS (SELECT 1 FROM ORVEX_PCP.PRE_ETIQUETA PU\n"
                       "                    WHERE PU.ID_TABELA_PCP = T.ID_TABELA_PCP\n"
                       "                      AND PU.ULTIMA_ETIQUETA_LOTE = 1)\n"
                       " ORDER BY T.ID_TABELA_PCP"));
}

void montarAtualizaLote(engine::Query& consulta) {
    // Overwrites the lot's produced weight and situation with the bound values; it does not add to
    // the stored weight.
    consulta.setSql(
        QStringLiteral("UPDATE ORVEX_PCP.LOTE_SEPARACAO SET PESO_PRODUZIDO = :PESO_PRODUZIDO,\n"
                       "       SITUACAO = :SITUACAO\n"
                       " WHERE ID_LOTE_SEPARACAO = :ID_LOTE_SEPARACAO"));
}

void montarFechaLote(engine::Query& consulta) {
    // Marks a lot 'F'. The produced weight is left as it is.
    consulta.setSql(
        QStringLiteral("UPDATE ORVEX_PCP.LOTE_SEPARACAO SET SITUACAO = 'F'\n"
                       " WHERE ID_LOTE_SEPARACAO = :ID_LOTE_SEPARACAO"));
}

void montarSequenciaLoteDia(engine::Query& consulta) {
    // Takes the highest lot sequence of the date across every product and company, since there is
    // no other filter. NVL makes a day with no lots return 0 instead of null.
    consulta.setSql(
        QStringLiteral("SELECT NVL(MAX(SEQUENCIA_LOTE), 0) SEQUENCIA_LOTE\n"
                       "  FROM ORVEX_PCP.LOTE_SEPARACAO\n"
                       " WHERE TRUNC(DATA_LOTE) = TRUNC(:DATA_LOTE)"));
}

void montarQ_InsereLoteSeparacao(engine::Query& consulta) {
    // Every column is bound, including the id, which comes from proximoIdLoteSeparacao.
    consulta.setSql(QStringLiteral(
        "INSERT INTO ORVEX_PCP.LOTE_SEPARACAO\n"
        "  (ID_LOTE_SEPARACAO, CODIGO_EMPRESA, DATA_LOTE, SEQUENCIAL_PRODUTO, SEQUENCIA_LOTE,\n"
        "   PESO_LIMITE_LOTE, PESO_PRODUZIDO, TOTAL_AMOSTRAS, SITUACAO)\n"
        "VALUES\n"
        "  (:ID_LOTE_SEPARACAO, :CODIGO_EMPRESA, :DATA_LOTE, :SEQUENCIAL_PRODUTO,\n"
        "   :SEQUENCIA_LOTE, :PESO_LIMITE_LOTE, :PESO_PRODUZIDO, :TOTAL_AMOSTRAS, :SITUACAO)"));
}

void montarQ_AlteraPreEtiqueta(engine::Query& consulta) {
    // For AMOSTRA_AUTOMATICA and the sample user and date, binding null keeps the stored value.
    // Every other column, AMOSTRA included, is overwritten with whatever is bound, null too.
    consulta.setSql(QStringLiteral(
        "UPDATE ORVEX_PCP.PRE_ETIQUETA\n"
        "   SET PESO_LIQUIDO = :PESO_LIQUIDO, TARA = :TARA, PECAS = :PECAS,\n"
        "       ID_LOTE_SEPARACAO = :ID_LOTE_SEPARACAO, DATA_CRIACAO = :DATA_CRIACAO,\n"
        "       SEQUENCIA_ETIQUETA = :SEQUENCIA_ETIQUETA, AMOSTRA = :AMOSTRA,\n"
        "       AMOSTRA_AUTOMATICA = NVL(:AMOSTRA_AUTOMATICA, AMOSTRA_AUTOMATICA),\n"
        "       USER_SEPARACAO_AMOSTRA = NVL(:USER_SEPARACAO_AMOSTRA, USER_SEPARACAO_AMOSTRA),\n"
        "       DATA_SEPARACAO_AMOSTRA = NVL(:DATA_SEPARACAO_AMOSTRA, DATA_SEPARACAO_AMOSTRA),\n"
        "       ULTIMA_ETIQUETA_LOTE = :ULTIMA_ETIQUETA_LOTE, ID_TABELA_PCP = :ID_TABELA_PCP\n"
        " WHERE ID_PRE_ETIQUETA = :ID_PRE_ETIQUETA"));
}

double proximoIdLoteSeparacao() {
    // Takes the next value of the separation-lot sequence, meant for :ID_LOTE_SEPARACAO in
    // montarQ_InsereLoteSeparacao.
    return host::ProximoSequencial(QStringLiteral("orvex_pcp.sq_lote_separacao"));
}

}  // namespace reading

// Storing a box ------------------------------------------------------------------------------
namespace reading {

void montarQ_InsereLoteEntrada(engine::Query& consulta) {
    // The fixed values write the row as a production entry (PRODUCAO 1) with the other flags and
    // tare columns at 0. That PRODUCAO value is what lets montarQuantidadeProduzida count the box.
    // A :peso_padrao_real or :id_processo of 0 is stored as NULL, and the creating user is taken
    // from USER.
    consulta.setSql(QStringLiteral(
        "INSERT INTO ORVEX_PCP.LOTE_ENTRADA\n"
        "  (ID_LOTE_ENTRADA, NUMERO_CAIXA, DATA_PRODUCAO, SEQUENCIAL_PRODUTO, PESO,\n"
        "   TIPO_MOVIMENTO, ESPECIE_MOVIMENTO, DATA_VALIDADE, QUANTIDADE, TIPO_EMBALAGEM,\n"
        "   TARA_TOTAL, ESTORNO, SEGUNDA_VIA, REPROCESSAMENTO, REIMPRESSAO, PRODUCAO, LIBERADO,\n"
        "   CODIGO_ALMOXARIFADO, TARA_EMBALAGEM, TARA_CAIXA, DATA_ETIQUETA, USUARIO_CRIACAO,\n"
        "   ID_IDIOMA, DATA_IMPRESSA, SEXO, ORIGEM, NOME_TERMINAL, ID_TABELA_PCP,\n"
        "   ID_ITEM_TABELA_PCP, ID_PARAMETRO_LOTE, ID_LINHA_PRODUCAO, CODIGO_SIF,\n"
        "   UTILIZA_PROCESSO_PRODUCAO, PESO_RECIPIENTE, QTDE_VARA, TARA_TOTAL_VARA,\n"
        "   ID_ORDEM_VENDA, DATA_ABATE, PESO_PADRAO_REAL, ID_PROCESSO)\n"
        "VALUES\n"
        "  (:id_lote_entrada, :numero_caixa, :data_producao, :sequencial_produto, :peso,\n"
        "   :tipo_movimento, :especie_movimento, :data_validade, :quantidade, :tipo_embalagem,\n"
        "   :tara_total, 0, 0, 0, 0, 1, 0,\n"
        "   :codigo_almoxarifado, :tara_embalagem, :tara_caixa, :data_etiqueta, USER,\n"
        "   :id_idioma, :data_impressa, :sexo, :origem, :nome_terminal, :id_tabela_pcp,\n"
        "   :id_item_tabela_pcp, :id_parametro_lote, :id_linha_producao, :codigo_sif,\n"
        "   0, 0, 0, 0,\n"
        "   :id_ordem_venda, :data_abate, DECODE(:peso_padrao_real, 0, NULL, :peso_padrao_real),\n"
        "   DECODE(:id_processo, 0, NULL, :id_processo))"));
}

double proximoIdLoteEntrada() {
    // Takes the next value of the stored-box sequence, meant for :id_lote_entrada.
    return host::ProximoSequencial(QStringLiteral("orvex_pcp.sq_lote_entrada"));
}

void montarInsereEtiquetaPendente(engine::Query& consulta) {
    // Queues an automatic production event for label printing on a terminal, stamping the database
    // time.
    consulta.setSql(
        QStringLiteral("INSERT INTO ORVEX_PCP.ETIQUETA_PENDENTE\n"
                       "  (ID_PRODUCAO_AUTOMATICA, NOME_TERMINAL, DATA_CRIACAO)\n"
                       "VALUES (:id_producao_automatica, :nome_terminal, SYSDATE)"));
}

void montarRemoveEtiquetaPendente(engine::Query& consulta) {
    // Removes the queued entry of one production event, whichever terminal it was queued for.
    consulta.setSql(
        QStringLiteral("DELETE FROM ORVEX_PCP.ETIQUETA_PENDENTE\n"
                       " WHERE ID_PRODUCAO_AUTOMATICA = :id_producao_automatica"));
}

void montarEtiquetasPendentes(engine::Query& consulta) {
    // NVL with a space on both sides makes a null terminal name match entries stored without one.
    // Entries come in ascending production-event id.
    consulta.setSql(QStringLiteral(
        "SELECT PA.ID_PRODUCAO_AUTOMATICA, PA.ID_LINHA_PRODUCAO, PA.ID_PRE_ETIQUETA,\n"
        "       PA.ID_LOTE_ENTRADA, PA.DATA_PRODUCAO, PA.STRING_PLC, PA.ID_TABELA_PCP\n"
        "  FROM ORVEX_PCP.ETIQUETA_PENDENTE EP\n"
        "  JOIN ORVEX_PCP.PRODUCAO_AUTOMATICA PA\n"
        "    ON PA.ID_PRODUCAO_AUTOMATICA = EP.ID_PRODUCAO_AUTOMATICA\n"
        " WHERE NVL(EP.NOME_TERMINAL, ' ') = NVL(:nome_terminal, ' ')\n"
        " ORDER BY PA.ID_PRODUCAO_AUTOMATICA"));
}

void montarTravaCabecaPesagem(engine::Query& consulta) {
    // Setting SEQUENCIA to itself changes nothing, but in Oracle it locks the terminal's head row
    // until the transaction ends, so a concurrent writer for the same terminal waits. When the
    // terminal has no head row yet, the statement updates 0 rows and locks nothing.
    consulta.setSql(
        QStringLiteral("UPDATE ORVEX_PCP.REGISTRO_PESAGEM_ULTIMO SET SEQUENCIA = SEQUENCIA\n"
                       " WHERE NOME_TERMINAL = :nome_terminal"));
}

void montarInsereCabecaPesagem(engine::Query& consulta) {
    // Creates a terminal's head row at sequence 0 with the given starting hash.
    consulta.setSql(
        QStringLiteral("INSERT INTO ORVEX_PCP.REGISTRO_PESAGEM_ULTIMO (NOME_TERMINAL, SEQUENCIA, "
                       "HASH)\nVALUES (:nome_terminal, 0, :hash)"));
}

void montarCabecaPesagem(engine::Query& consulta) {
    // Reads the terminal's latest weighing sequence and hash, which are meant for the next
    // record's sequence and HASH_ANTERIOR.
    consulta.setSql(
        QStringLiteral("SELECT SEQUENCIA, HASH FROM ORVEX_PCP.REGISTRO_PESAGEM_ULTIMO\n"
                       " WHERE NOME_TERMINAL = :nome_terminal"));
}

void montarAvancaCabecaPesagem(engine::Query& consulta) {
    // Moves the terminal's head to the sequence and hash of the record just written.
    consulta.setSql(QStringLiteral(
        "UPDATE ORVEX_PCP.REGISTRO_PESAGEM_ULTIMO SET SEQUENCIA = :sequencia, HASH = :hash\n"
        " WHERE NOME_TERMINAL = :nome_terminal"));
}

void montarInsereRegistroPesagem(engine::Query& consulta) {
    // Each weighing record stores the hash of the one before it next to its own hash, chaining a
    // terminal's records by sequence.
    consulta.setSql(QStringLiteral(
        "INSERT INTO ORVEX_PCP.REGISTRO_PESAGEM\n"
        "  (ID_REGISTRO_PESAGEM, NOME_TERMINAL, SEQUENCIA, ID_LINHA_PRODUCAO, DATA_REGISTRO,\n"
        "   LEITURA, FORMATO_LEITURA, PESO_BRUTO, TARA, PESO_LIQUIDO, ID_PRE_ETIQUETA,\n"
        "   NUMERO_CAIXA, ID_PRODUCAO_AUTOMATICA, ID_LOTE_ENTRADA, CODIGO_RESULTADO,\n"
        "   HASH_ANTERIOR, HASH)\n"
        "VALUES\n"
        "  (:id_registro_pesagem, :nome_terminal, :sequencia, :id_linha_producao,\n"
        "   :data_registro, :leitura, :formato_leitura, :peso_bruto, :tara, :peso_liquido,\n"
        "   :id_pre_etiqueta, :numero_caixa, :id_producao_automatica, :id_lote_entrada,\n"
        "   :codigo_resultado, :hash_anterior, :hash)"));
}

double proximoIdRegistroPesagem() {
    // Takes the next value of the weighing-record sequence, meant for :id_registro_pesagem.
    return host::ProximoSequencial(QStringLiteral("orvex_pcp.sq_registro_pesagem"));
}

}  // namespace reading
