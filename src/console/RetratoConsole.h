#pragma once

#include "ImpressaoErro.h"

#include <QString>

namespace console {

// What a reading thread takes from the console when it is built, copied by the console on
// its own thread: the worker never reads a query of the console.
struct RetratoConsole {
    double idLinhaProducao = 0;
    qint64 codigoEmpresa = 0;
    QString vEsteira;  // FORNECEDOR_ESTEIRA_AUTOMAT, compared exactly
    int vImprimiEtiquetaErro = 0;
    QString hostAutomatizacao;  // the conveyor's address (Aplipack) or its only peer (Torfresma)
    int portAutomatizacao = 0;
    bool vHabilitado_UE = false;
    QString estacao;  // the console's station edit
    OrigemEtiquetaErro etiquetaErro;

    // The selected process row (Q_Processo); all zero when no process is selected.
    struct Processo {
        double idProcesso = 0;
        QString agrupar;
        double possuiProcessoIrmao = 0;
        double codigoAlmoxarifado = 0;
    };
    Processo processo;
};

}  // namespace console
