#pragma once

#include <QString>

namespace console {

// Whether a TCP connection to address:port opens within 200 ms; false on any error.
// Blocks the caller for at most that time.
bool PortIsOpen(quint16 porta, const QString& endereco);

// The console's hidden port test reaches this port at the address STATION_PORT_TEST_ADDRESS.
inline constexpr quint16 kPortaTeste = 9095;

}  // namespace console
