#pragma once

#include "engine/Query.h"
#include "host/BancoDados.h"

#include <QString>

namespace reading {

struct DadosCaixa;

// The pre-label a reader code or a conveyor identifier names, and the line it was printed
// for: the line's weighing time-out and error-label switch go to the box. Built on the
// console's thread, used on the worker.
class PreEtiquetaLinha {
public:
    PreEtiquetaLinha();

    // The pre-label statement, for the caller to prepare and bind.
    engine::Query& consulta() { return Q_PreEtiqueta; }
    // Runs the pre-label statement; on a row keeps the id as text and the line, then reopens
    // the line. Otherwise the box's vERRO is ERROR_0004 (no pre-label) or ERROR_0014 (no line).
    void buscar(DadosCaixa& caixa, QString* idPreEtiqueta);
    // TIMEOUT_PESAGEM of the last line reopened, in milliseconds.
    int limitePesagem() const { return vLimite; }

private:
    bool buscarPreEtiqueta(DadosCaixa& caixa, QString* idPreEtiqueta);
    bool reabrirLinha(DadosCaixa& caixa);

    engine::Query Q_PreEtiqueta{host::kBancoDados};
    engine::Query Q_LinhaProducao{host::kBancoDados};
    int vLimite = 0;
};

}  // namespace reading
