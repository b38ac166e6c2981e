#pragma once

#include <QByteArray>

namespace status {

// The status page a supervisor opens in a browser: self-contained (its style and script are
// inline), it reads /api/estado and redraws itself every few seconds.
QByteArray paginaEstado();

}  // namespace status
