#pragma once

#include "ImpressaoErro.h"

#include <QString>

namespace engine {
class Query;
}  // namespace engine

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

// The console's rows a snapshot is taken from, each query on its current row.
struct FontesRetrato {
    const engine::Query& linha;               // the chosen line (Q_Empresa)
    const engine::Query& parametros;          // the company's parameters (Q_Parametros)
    const engine::Query* parametrosProducao;  // the station's scale parameters; may be none
    const engine::Query& processos;           // the line's processes, on the selected one
    QString estacao;                          // the station edit, as the channel holds it
    QString nomeTerminal;                     // the station name the console shows
};

// The copy of the rows that a reading thread takes. Raises engine::Error when the line has no
// imprime_etiqueta_erro (the start is abandoned).
RetratoConsole retratar(const FontesRetrato& fontes);

}  // namespace console
