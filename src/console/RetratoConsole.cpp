/*
 * On the console's thread, copies the fields a reading thread needs out of the console's current
 * query rows into a plain RetratoConsole value of numbers and strings.
 */
#include "RetratoConsole.h"

#include "engine/Errors.h"
#include "engine/Query.h"

namespace console {

RetratoConsole retratar(const FontesRetrato& fontes) {
    const engine::Query& linha = fontes.linha;
    RetratoConsole retrato;
    retrato.idLinhaProducao = linha.FieldByName("ID_LINHA_PRODUCAO").asFloat();
    retrato.codigoEmpresa = linha.FieldByName("CODIGO_EMPRESA").asInteger();
    retrato.vEsteira = linha.FieldByName("FORNECEDOR_ESTEIRA_AUTOMAT").asString();
    // A null IMPRIME_ETIQUETA_ERRO raises instead of being read as zero, so no snapshot is
    // returned.
    if (linha.FieldByName("IMPRIME_ETIQUETA_ERRO").isNull()) {
        throw engine::Error(QStringLiteral("'' is not a valid integer value"));
    }
    retrato.vImprimiEtiquetaErro = int(linha.FieldByName("IMPRIME_ETIQUETA_ERRO").asInteger());
    retrato.hostAutomatizacao = linha.FieldByName("HOST_AUTOMATIZACAO").asString().trimmed();
    retrato.portAutomatizacao = int(linha.FieldByName("PORT_AUTOMATIZACAO").asInteger());
    // False when the parameters query is empty; otherwise only the value 1 enables it, so 0 or 2
    // both give false.
    retrato.vHabilitado_UE =
        !fontes.parametros.isEmpty() &&
        fontes.parametros.FieldByName(QStringLiteral("HABILITADO_UE")).asInteger() == 1;
    retrato.estacao = fontes.estacao;
    retrato.etiquetaErro.idLayoutPreEtqErro = linha.FieldByName("ID_LAYOUT_PRE_ETQ_ERRO").asFloat();
    retrato.etiquetaErro.nomeTerminal = fontes.nomeTerminal;
    // Without scale parameters, or with an empty set of them, the printer port keeps its default.
    if (fontes.parametrosProducao && !fontes.parametrosProducao->isEmpty()) {
        retrato.etiquetaErro.portaImpressora =
            fontes.parametrosProducao->FieldByName(QStringLiteral("PORTA_IMPRESSORA_1")).asString();
    }
    const engine::Query& processo = fontes.processos;
    // A closed query, or one past its last row, leaves every process field at zero.
    if (processo.active() && !processo.Eof()) {
        retrato.processo.idProcesso = processo.FieldByName("ID_PROCESSO").asFloat();
        retrato.processo.agrupar = processo.FieldByName("AGRUPAR").asString();
        retrato.processo.possuiProcessoIrmao =
            processo.FieldByName("POSSUI_PROCESSO_IRMAO").asFloat();
        retrato.processo.codigoAlmoxarifado = processo.FieldByName("CODIGO_ALMOXARIFADO").asFloat();
    }
    return retrato;
}

}  // namespace console
