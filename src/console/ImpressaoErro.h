#pragma once

#include "labels/TEtiqueta.h"

#include <QString>

namespace console {

// What an error pre-label takes from the console and from the reading thread's line row.
struct OrigemEtiquetaErro {
    QString portaImpressora;        // PORTA_IMPRESSORA_1 of the station's parameters
    double idLayoutPreEtqErro = 0;  // ID_LAYOUT_PRE_ETQ_ERRO of the line
    QString nomeTerminal;           // the station shown by the console
};

// The label record of an error pre-label: qtd copies of the line's error layout, in the
// language idioma (14 when 0), with NumeroCaixa (the error's production record) as the box
// number, printed through the spooler flag with nothing else to do. Raises the database's
// error when the current company cannot be read.
labels::TEtiqueta EtiquetaErro(const OrigemEtiquetaErro& origem, int qtd, double idioma,
                               const QString& NumeroCaixa);

// Prints an error pre-label through a label job and waits until the job has finished.
// Returns true when the label was printed; false when anything failed (nothing is shown: a failed
// error label never stops the reading thread). Called from the reading thread.
bool ImpressaoErro(const OrigemEtiquetaErro& origem, int qtd, double idioma,
                   const QString& NumeroCaixa);

}  // namespace console
