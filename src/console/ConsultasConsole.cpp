/*
 * Sets the SQL text of the console's queries on engine::Query objects through setSql only, leaving
 * named placeholders such as :codigo_empresa and :data_criacao in the text. Most queries are fixed
 * strings. The error list is generated from the error catalogue as one SELECT FROM DUAL per code,
 * joined by UNION ALL. Each code gets its description plus two sample label texts picked by
 * amostraDoCodigo.
 */
#include "ConsultasConsole.h"

#include "CatalogoErros.h"
#include "engine/Query.h"

#include <QStringList>

namespace console {
namespace {

// A text constant of the program as an SQL literal.
QString literal(const QString& texto) {
    // Quotes are doubled in a copy, because replace changes the string in place; "O'x" becomes
    // 'O''x'.
    return QLatin1Char('\'') + QString(texto).replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

// The sample texts of the error table: what the conveyor reads at the scale (LABEL1) and
// what the error pre-label encodes (LABEL2). Only the first ten codes have them.
struct AmostraEtiqueta {
    // Both pointers refer to string literals with static storage duration, so the struct can be
    // returned by value and the texts outlive the call.
    const char16_t* label1;
    const char16_t* label2;
};

AmostraEtiqueta amostraDoCodigo(const QString& codigo) {
    static constexpr AmostraEtiqueta comum = {u"CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 12345g",
                                              u"CCCCCCCCCSSSSSSSSSSTPP%12345g"};
    // Appending ":" gives "ERROR_0006:"; codigoDoErro reads the digits at positions 6 to 9 and
    // returns 6.
    const int numero = codigoDoErro(codigo + QStringLiteral(":"));
    switch (numero) {
        case 1:
            return {u"CB1_Balanza = 0000000000000000000000 Peso = 12345g",
                    u"0000000000000000000000%12345g"};
        case 2:
            return {u"CB1_Balanza = CCCCCCCCCSSSSSSSSSSTPP Peso = 00000g",
                    u"CCCCCCCCCSSSSSSSSSSTPP%00000g"};
        case 3:
        case 4:
        case 5:
        case 7:
        case 8:
        case 9:
            return comum;
        case 6:
            // Code 6 keeps the common scale text but its pre-label has no "%12345g" weight part.
            return {comum.label1, u"CCCCCCCCCSSSSSSSSSSTPP"};
        case 10:
            // Code 10's pre-label ends in "00" where the common sample has "PP".
            return {comum.label1, u"CCCCCCCCCSSSSSSSSSST00%12345g"};
        default:
            // Codes 11 to 22 and 9992 to 9999 get empty samples, which literal turns into '' in
            // the generated SQL.
            return {u"", u""};
    }
}

}  // namespace

void montarQ_Empresa(engine::Query& consulta) {
    // The first branch adds a synthetic 'TODAS' row with line id 0, which matches the main table's
    // ":id_linha_producao = 0" case for all lines. UNION drops duplicate rows and ORDER BY
    // DESCRICAO sorts 'TODAS' among the real lines. Both branches must list the same 24 columns in
    // the same order, so adding a column means adding it to both.
    consulta.setSql(QStringLiteral(
        "SELECT 0 ID_LINHA_PRODUCAO, 1 CODIGO_EMPRESA, 'TODAS' DESCRICAO,\n"
        "       NULL CODIGO_ALMOXARIFADO_PRODUCAO, NULL FORNECEDOR_ESTEIRA_AUTOMAT,\n"
        "       1 UTILIZA_ESTEIRA_AUTOMATIZADA, NULL ID_LAYOUT_PRE_ETQ_PRODUTO,\n"
        "       NULL ID_LAYOUT_PRE_ETQ_QUANTIDADE, NULL TIPO_PROCESSO, NULL CODIGO_FABRICA,\n"
        "       NULL DESATIVAR_CONTROLE_PC_PRODUZ, NULL PERMITE_SELECIONAR_OP,\n"
        "       NULL LOTE_ABATE_ETIQUETA_OP_DESTINO, NULL INFORMAR_QTDE_PECAS,\n"
        "       NULL POSSUI_ETAPAS_PRODUCAO, NULL LOCALIZA_OP_SAID_PROD_CODBARRA,\n"
        "       NULL IDENTIFICA_PRODUTO_PRODUZIR, NULL PERMITE_ALT_DT_IMPRES_SD_PRD,\n"
        "       NULL ID_LAYOUT_ETQ_ENTRADA_DESOSSA, NULL ID_LAYOUT_PRE_ETQ_ERRO,\n"
        "       1 IMPRIME_ETIQUETA_ERRO, 7000 TIMEOUT_PESAGEM, NULL HOST_AUTOMATIZACAO,\n"
        "       NULL PORT_AUTOMATIZACAO\n"
        "  FROM DUAL\n"
        "UNION\n"
        "SELECT LP.ID_LINHA_PRODUCAO, LP.CODIGO_EMPRESA, LP.DESCRICAO,\n"
        "       LP.CODIGO_ALMOXARIFADO_PRODUCAO, LP.FORNECEDOR_ESTEIRA_AUTOMAT,\n"
        "       LP.UTILIZA_ESTEIRA_AUTOMATIZADA, LP.ID_LAYOUT_PRE_ETQ_PRODUTO,\n"
        "       LP.ID_LAYOUT_PRE_ETQ_QUANTIDADE, LP.TIPO_PROCESSO, LP.CODIGO_FABRICA,\n"
        "       LP.DESATIVAR_CONTROLE_PC_PRODUZ, LP.PERMITE_SELECIONAR_OP,\n"
        "       LP.LOTE_ABATE_ETIQUETA_OP_DESTINO, LP.INFORMAR_QTDE_PECAS,\n"
        "       LP.POSSUI_ETAPAS_PRODUCAO, LP.LOCALIZA_OP_SAID_PROD_CODBARRA,\n"
        "       LP.IDENTIFICA_PRODUTO_PRODUZIR, LP.PERMITE_ALT_DT_IMPRES_SD_PRD,\n"
        "       LP.ID_LAYOUT_ETQ_ENTRADA_DESOSSA, LP.ID_LAYOUT_PRE_ETQ_ERRO,\n"
        "       LP.IMPRIME_ETIQUETA_ERRO, LP.TIMEOUT_PESAGEM, LP.HOST_AUTOMATIZACAO,\n"
        "       LP.PORT_AUTOMATIZACAO\n"
        "  FROM ORVEX_PCP.LINHA_PRODUCAO LP\n"
        "  JOIN ORVEX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = LP.CODIGO_EMPRESA\n"
        "  JOIN ORVEX_PCP.USUARIO_LINHA_PRODUCAO ULP\n"
        "    ON ULP.ID_LINHA_PRODUCAO = LP.ID_LINHA_PRODUCAO\n"
        " WHERE LP.CODIGO_EMPRESA IN (SELECT EP.CODIGO_EMPRESA FROM ORVEX.EMPRESAS_PERMITIDAS EP)\n"
        "   AND LP.ATIVA = 1\n"
        "   AND LP.UTILIZA_ESTEIRA_AUTOMATIZADA = 1\n"
        "   AND ULP.USUARIO = TRIM(USER)\n"
        " ORDER BY DESCRICAO"));
}

void montarQ_Parametros(engine::Query& consulta) {
    // The inner joins return no row for a company that lacks a PARAMETRO_NUMERO_ETIQUETA or
    // EMPRESA row. HABILITADO_UE falls back to 0 when ORVEX_PEC.PARAMETROS has no row for the
    // company.
    consulta.setSql(QStringLiteral(
        "SELECT NVL(P.PRODUCAO, '') PRODUCAO, NVL(P.REPROCESSAMENTO, '') REPROCESSAMENTO,\n"
        "       NVL(P.RECLASSIFICACAO, '') RECLASSIFICACAO, P.MIUDOS, P.DESOSSA,\n"
        "       TO_CHAR(P.HORA_INICIO_DIA, 'HH24:MI') HORA_INICIO_DIA,\n"
        "       TO_CHAR(SYSDATE, 'HH24:MI') HORA_TRANSACAO,\n"
        "       P.ATUALIZA_TARA_EMBALAGEM, P.INFORMAR_LAYOUT_REPROCESSO,\n"
        "       P.IMPRESSAO_AUTOMATICA_PRODUCAO, P.IMPRESSAO_AUTOMATICA_MIUDOS,\n"
        "       P.IMPRESSAO_AUTOMATICA_TENDAL, P.SQL_CARNE_COM_OSSO,\n"
        "       P.UTILIZA_ESTOCAGEM_PRODUCAO, P.UTILIZA_ESTOCAGEM_MIUDOS,\n"
        "       P.TIPO_MOV_INDUSTRIALIZADO, P.TARA_CARRETILHA, P.TARA_GANCHEIRA,\n"
        "       P.DESMONTAR_PALLET_LER_ETQ_EXP,\n"
        "       NVL((SELECT PP.HABILITADO_UE FROM ORVEX_PEC.PARAMETROS PP\n"
        "             WHERE PP.CODIGO_EMPRESA = P.CODIGO_EMPRESA), 0) HABILITADO_UE,\n"
        "       P.IMPRIME_LOTE_ABATE_TESTEIRA, P.UTILIZA_CONTROLE_PARADAS,\n"
        "       P.ID_MOTIVO_ESTORNO, PNE.IMPRIME_EMPRESA, E.SIF\n"
        "  FROM ORVEX_PCP.PARAMETROS P\n"
        "  JOIN ORVEX_PCP.PARAMETRO_NUMERO_ETIQUETA PNE ON PNE.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
        "  JOIN ORVEX_FIS.EMPRESA E ON E.CODIGO_EMPRESA = P.CODIGO_EMPRESA\n"
        " WHERE P.CODIGO_EMPRESA = :codigo_empresa"));
}

void montarQ_Processo(engine::Query& consulta) {
    // POSSUI_PROCESSO_IRMAO counts the line's processes with the same AGRUPAR value, the row
    // itself included. Two processes sharing AGRUPAR 'S' give 2 each, and a lone one gives 1. A
    // row whose AGRUPAR is NULL matches nothing and gives 0. Only processes with manual exit
    // weighing ('M') are listed, in sequence order.
    consulta.setSql(QStringLiteral(
        "SELECT LPP.ID_LINHA_PRODUCAO_PROCESSO, LPP.ID_LINHA_PRODUCAO, LPP.ID_PROCESSO,\n"
        "       P.DESCRICAO DESCRICAO_PROCESSO, LPP.SEQUENCIA,\n"
        "       LPP.PESAGEM_ENTRADA,\n"
        "       DECODE(LPP.PESAGEM_ENTRADA, 'A', 'Automática', 'Manual') DESC_PESAGEM_ENTRADA,\n"
        "       LPP.PESAGEM_SAIDA,\n"
        "       DECODE(LPP.PESAGEM_SAIDA, 'A', 'Automática', 'Manual') DESC_PESAGEM_SAIDA,\n"
        "       LPP.AGRUPAR, LPP.IMPRIMIR_ETIQUETA, LPP.CODIGO_ALMOXARIFADO,\n"
        "       (SELECT COUNT(*) FROM ORVEX_PCP.LINHA_PRODUCAO_PROCESSO IRMAO\n"
        "         WHERE IRMAO.ID_LINHA_PRODUCAO = LPP.ID_LINHA_PRODUCAO\n"
        "           AND IRMAO.AGRUPAR = LPP.AGRUPAR) POSSUI_PROCESSO_IRMAO\n"
        "  FROM ORVEX_PCP.PROCESSO P\n"
        "  JOIN ORVEX_PCP.LINHA_PRODUCAO_PROCESSO LPP ON LPP.ID_PROCESSO = P.ID_PROCESSO\n"
        " WHERE LPP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO\n"
        "   AND LPP.PESAGEM_SAIDA = 'M'\n"
        " ORDER BY LPP.SEQUENCIA"));
}

// Rows with a pre-label take the product through it. The pre-label and the product are
// outer-joined: a box whose pre-label is unknown (ERROR_0004) is still listed. The lower
// bound on the event id (the table's key, so an index range) lets a refresh read only the
// events newer than those already shown.
void montarMainTable(engine::Query& consulta) {
    // PESO adds a tare to the entry's net weight. The tare is the product's TARA_PRODUCAO unless
    // that is NULL or 0, in which case it is LE.TARA_TOTAL. For example, a net 10 with
    // TARA_PRODUCAO 0 and TARA_TOTAL 0.5 gives PESO 10.5 and TARA 0.5. PESO_LIQUIDO falls back to
    // the pre-label's PESO_LIQUIDO when there is no entry. The second branch lists boxes without a
    // pre-label, with product and weight columns as NULL. The final ORDER BY sorts both branches
    // together, newest event first. Each branch filters to one calendar day through TRUNC.
    consulta.setSql(QStringLiteral(
        "SELECT PA.ID_PRODUCAO_AUTOMATICA, TO_CHAR(PA.ID_PRE_ETIQUETA) ID_PRE_ETIQUETA,\n"
        "       PA.ID_LINHA_PRODUCAO, PA.DATA_CRIACAO, PA.MENSAGEM_ERRO MENSAGEM,\n"
        "       LE.DATA_ETIQUETA, NVL(LE.ID_TABELA_PCP, PA.ID_TABELA_PCP) OP,\n"
        "       LE.NUMERO_CAIXA,\n"
        "       LE.PESO + DECODE(NVL(PR.TARA_PRODUCAO, 0), 0, LE.TARA_TOTAL, PR.TARA_PRODUCAO) "
        "PESO,\n"
        "       DECODE(NVL(PR.TARA_PRODUCAO, 0), 0, LE.TARA_TOTAL, PR.TARA_PRODUCAO) TARA,\n"
        "       NVL(LE.PESO, PE.PESO_LIQUIDO) PESO_LIQUIDO,\n"
        "       PR.CODIGO_PRODUTO, PR.DESCRICAO DESCPRODUTO, LE.QUANTIDADE QTD_PECAS\n"
        "  FROM ORVEX_PCP.PRODUCAO_AUTOMATICA PA\n"
        "  LEFT JOIN ORVEX_PCP.PRE_ETIQUETA PE ON PE.ID_PRE_ETIQUETA = PA.ID_PRE_ETIQUETA\n"
        "  LEFT JOIN ORVEX_VEN.PRODUTO PR ON PR.SEQUENCIAL_PRODUTO = PE.SEQUENCIAL_PRODUTO\n"
        "  LEFT JOIN ORVEX_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = PA.ID_LOTE_ENTRADA\n"
        " WHERE PA.ORIGEM_AUTOMATICA = 1\n"
        "   AND PA.ID_PRE_ETIQUETA IS NOT NULL\n"
        "   AND TRUNC(PA.DATA_CRIACAO) = :data_criacao\n"
        "   AND (PA.ID_LINHA_PRODUCAO = :id_linha_producao OR :id_linha_producao = 0)\n"
        "   AND PA.ID_PRODUCAO_AUTOMATICA > :id_producao_minimo\n"
        "UNION ALL\n"
        "SELECT PA.ID_PRODUCAO_AUTOMATICA, TO_CHAR(PA.ID_PRE_ETIQUETA) ID_PRE_ETIQUETA,\n"
        "       PA.ID_LINHA_PRODUCAO, PA.DATA_CRIACAO, PA.MENSAGEM_ERRO MENSAGEM,\n"
        "       NULL DATA_ETIQUETA, PA.ID_TABELA_PCP OP, NULL NUMERO_CAIXA, NULL PESO,\n"
        "       NULL TARA, NULL PESO_LIQUIDO, NULL CODIGO_PRODUTO, NULL DESCPRODUTO,\n"
        "       NULL QTD_PECAS\n"
        "  FROM ORVEX_PCP.PRODUCAO_AUTOMATICA PA\n"
        " WHERE PA.ID_PRE_ETIQUETA IS NULL\n"
        "   AND TRUNC(PA.DATA_CRIACAO) = :data_criacao\n"
        "   AND (PA.ID_LINHA_PRODUCAO = :id_linha_producao OR :id_linha_producao = 0)\n"
        "   AND PA.ID_PRODUCAO_AUTOMATICA > :id_producao_minimo\n"
        " ORDER BY ID_PRODUCAO_AUTOMATICA DESC"));
}

void montarQ_ListError(engine::Query& consulta) {
    // Each catalogue entry becomes one single-row SELECT, so 30 entries give 30 SELECTs joined by
    // 29 UNION ALL.
    QStringList linhas;
    for (const ErroCatalogado& erro : catalogoErros()) {
        const AmostraEtiqueta amostra = amostraDoCodigo(erro.codigo);
        // Every value, samples included, goes through literal, so a quote in a description cannot
        // break the generated SQL.
        linhas << QStringLiteral("SELECT %1 CODIGO, %2 DESCRICAO, %3 LABEL1, %4 LABEL2 FROM DUAL")
                      .arg(literal(erro.codigo), literal(erro.textoTabela),
                           literal(QString::fromUtf16(amostra.label1)),
                           literal(QString::fromUtf16(amostra.label2)));
    }
    // The codes sort as the catalogue lists them.
    consulta.setSql(linhas.join(QStringLiteral("\nUNION ALL\n")) +
                    QStringLiteral("\n ORDER BY CODIGO"));
}

}  // namespace console
