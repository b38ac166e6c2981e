/*
 * Looks up a pre-label and then the production line it names, both on the box. The caller prepares
 * and binds the pre-label statement through consulta(). Only when that statement returns a row is
 * the line statement, prepared once in the constructor, reopened for the line just read.
 */
#include "PreEtiquetaLinha.h"

#include "CicloCaixa.h"
#include "ConsultasLeitura.h"
#include "console/CatalogoErros.h"

namespace reading {

PreEtiquetaLinha::PreEtiquetaLinha() {
    montarQ_LinhaProducao(Q_LinhaProducao);
}

void PreEtiquetaLinha::buscar(DadosCaixa& caixa, QString* idPreEtiqueta) {
    if (buscarPreEtiqueta(caixa, idPreEtiqueta)) {
        reabrirLinha(caixa);
    }
}

bool PreEtiquetaLinha::buscarPreEtiqueta(DadosCaixa& caixa, QString* idPreEtiqueta) {
    // Closing before opening re-runs the statement with the caller's current binding instead of
    // leaving the previous result open.
    Q_PreEtiqueta.Close();
    Q_PreEtiqueta.Open();
    if (Q_PreEtiqueta.isEmpty()) {
        // On no row, vLinhaProducao and the caller's id text are left as they were.
        caixa.vERRO = console::ERROR_0004();
        return false;
    }
    *idPreEtiqueta = QString::number(
        qint64(Q_PreEtiqueta.FieldByName(QStringLiteral("ID_PRE_ETIQUETA")).asFloat()));
    caixa.vLinhaProducao =
        int(Q_PreEtiqueta.FieldByName(QStringLiteral("ID_LINHA_PRODUCAO")).asInteger());
    return true;
}

bool PreEtiquetaLinha::reabrirLinha(DadosCaixa& caixa) {
    Q_LinhaProducao.Close();
    // The int line id is bound as a float parameter.
    Q_LinhaProducao.ParamByName(QStringLiteral("id_linha_producao"))
        .setAsFloat(caixa.vLinhaProducao);
    Q_LinhaProducao.Open();
    if (Q_LinhaProducao.isEmpty()) {
        caixa.vERRO = console::ERROR_0014();
        return false;
    }
    // vLimite changes only when the line has a row; on ERROR_0014 limitePesagem still reports the
    // previous line's time-out.
    vLimite = int(Q_LinhaProducao.FieldByName(QStringLiteral("TIMEOUT_PESAGEM")).asInteger());
    caixa.vImprimiEtiquetaErro =
        int(Q_LinhaProducao.FieldByName(QStringLiteral("IMPRIME_ETIQUETA_ERRO")).asInteger());
    return true;
}

}  // namespace reading
