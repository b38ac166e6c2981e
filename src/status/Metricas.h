#pragma once

#include "Contadores.h"

#include <QByteArray>
#include <QDateTime>

namespace status {

// The counters in Prometheus' text exposition format (version 0.0.4), every series labelled
// with its station and line.
QByteArray textoMetricas(const std::map<ChaveLinha, EstadoLinha>& linhas);

// The same state as JSON for the status page (/api/estado); `agora` dates the boxes per
// minute of the last hour. Each of the last events carries the colour the console's grid
// gives its row ("cor", null for none).
QByteArray jsonEstado(const std::map<ChaveLinha, EstadoLinha>& linhas, const QDateTime& agora);

}  // namespace status
