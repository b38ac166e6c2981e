#pragma once

#include "ContratoOpcUa.h"

#include <string>

namespace opc {

// The security of an OPC UA session, from the library's settings, read when a connection
// opens:
//   STATION_OPCUA_SECURITY       None (the default), Sign or SignAndEncrypt
//   STATION_OPCUA_USER           the user name (only with Sign or SignAndEncrypt); unset:
//                                an anonymous session
//   STATION_OPCUA_PASSWORD_FILE  the file holding that user's password (its first line), of
//                                the station's user and readable by nobody else
//   STATION_OPCUA_PKI            the folder of the station's certificates, made private
//                                (0700); by default producao-automatica/opcua-pki in the
//                                user's data folder (~/.local/share)
// False with the reason when they cannot be used; the reason never holds the password.
bool segurancaConfigurada(SegurancaOpcUa* seguranca, std::string* erro);

}  // namespace opc
