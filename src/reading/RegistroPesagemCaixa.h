#pragma once

#include "CicloCaixa.h"

#include <QString>

namespace reading {

// Whether a box refused with this coded error was refused for its weight or its pieces, and
// so has a weighing record.
bool RecusadaNaPesagem(const QString& erro);

// The result a box's weighing record keeps: the success text, or the error's code
// ("ERROR_0008").
QString ResultadoDaPesagem(const QString& mensagem);

// Writes the box's weighing record as its station's next one, chained to the station's
// previous record under the station's key. Runs inside the transaction of the box's rows
// (the caller's), so that the record exists exactly when they do; the station's head is
// locked first, so that two lines of one station take turns. idProducaoAutomatica: the
// box's event row; numeroCaixa: empty when the box got none; resultado: the event row's
// message. Raises on database failure and when the key cannot be used.
void GravarRegistroPesagem(const DadosCaixa& caixa, const QString& nomeTerminal,
                           double idProducaoAutomatica, const QString& numeroCaixa,
                           const QString& resultado);

}  // namespace reading
