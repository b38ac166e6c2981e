#include "ConsultasLeitura.h"

#include "engine/Query.h"
#include "host/RotinasBanco.h"

namespace reading {

void montarCaixaProduzida(engine::Query& consulta) {
    consulta.clearSql();
    consulta.addLine(QStringLiteral(" select id_lote_entrada from orvex_pcp.producao_automatica"));
    consulta.addLine(QStringLiteral("  where id_pre_etiqueta = :id_pre_etiqueta"));
    consulta.addLine(QStringLiteral("  and id_lote_entrada is not null"));
}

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
    return host::ProximoSequencial(QStringLiteral("orvex_pcp.sq_producao_automatica"));
}

// ---- the thread's set-up and the device protocol

void montarQ_Balanca(engine::Query& consulta) {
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
    consulta.setSql(QStringLiteral(
        "SELECT PLC_COMUNICACAO, PLC_TAG_SERVER, PLC_TAG_IDENTIFICADOR, PLC_TAG_READ_ITEM1,\n"
        "       PLC_TAG_WRITE_ITEM1\n"
        "  FROM ORVEX_PCP.PARAMETRO_BALANCA\n"
        " WHERE CODIGO_EMPRESA = :codigo_empresa\n"
        "   AND ESTACAO = :estacao"));
}

void montarPreEtiquetaAlfanumerica(engine::Query& consulta) {
    consulta.setSql(QStringLiteral(
        "SELECT PE.ID_PRE_ETIQUETA, PE.ID_LINHA_PRODUCAO, PE.AMOSTRA, PE.DATA_COLETA_AMOSTRA\n"
        "  FROM ORVEX_PCP.PRE_ETIQUETA PE\n"
        " WHERE PE.ID_ALFA = :vIdAlfanumerico"));
}

void montarPreEtiquetaLeitor(engine::Query& consulta) {
    consulta.setSql(QStringLiteral(
        "SELECT PE.ID_PRE_ETIQUETA, PE.ID_LINHA_PRODUCAO, PE.AMOSTRA, PE.DATA_COLETA_AMOSTRA\n"
        "  FROM ORVEX_PCP.PRE_ETIQUETA PE\n"
        " WHERE PE.ID_PRE_ETIQUETA = :id_pre_etiqueta"));
}

}  // namespace reading
