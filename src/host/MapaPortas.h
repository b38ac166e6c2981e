#pragma once

#include <QString>

namespace host {

// Resolves a port name of the station's parameters ("COM3", "LPT1") to a device or file
// path. The setting STATION_PORT_MAP (environment) names a folder whose entries, named
// after the ports, are links to the devices; a name without an entry falls back to the
// Linux device (COMn -> /dev/ttyS<n-1>, LPTn -> /dev/lp<n-1>). A name that is already a
// path (it holds a '/') is used as it is; any other name is returned unchanged.
QString resolverPorta(const QString& nomePorta);

}  // namespace host
