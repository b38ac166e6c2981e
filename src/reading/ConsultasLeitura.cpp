#include "ConsultasLeitura.h"

#include "engine/Query.h"

namespace reading {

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
        "SELECT ROWNUM - 1 INDICE, L.PORTA, L.ID_PARAMETRO_BALANCA_ITEM\n"
        "  FROM (SELECT PBI.PORTA, MIN(PBI.ID_PARAMETRO_BALANCA_ITEM) ID_PARAMETRO_BALANCA_ITEM\n"
        "          FROM ORVEX_PCP.PARAMETRO_BALANCA PB\n"
        "          JOIN ORVEX_PCP.PARAMETRO_BALANCA_ITEM PBI\n"
        "            ON PBI.ID_PARAMETRO_BALANCA = PB.ID_PARAMETRO_BALANCA\n"
        "         WHERE PB.ESTACAO = :NOME_ESTACAO\n"
        "           AND PB.CODIGO_EMPRESA = :CODIGO_EMPRESA\n"
        "         GROUP BY PBI.PORTA\n"
        "         ORDER BY PBI.PORTA) L"));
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
