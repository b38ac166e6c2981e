#pragma once

#include <string>

namespace opc {

// The folder of the OPC UA bridge's scripts, ponte.js and plc-simulado.js: the installed one
// (each script bundled with node-opcua), found relative to the OPC library's folder or to the
// running program's, else the build's (the sources, with their package.json and node_modules).
std::string pastaPonteOpcUa();

}  // namespace opc
