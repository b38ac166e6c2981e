#pragma once

// What the OPC library's OPC UA backend asks of an OPC UA client, and what it gets back.
// Today the client is the bridge process ponte-opcua/ponte.js (node-opcua's client), spoken
// to in one JSON object a line over its standard input and output, one request and then its
// answer; a C/C++ OPC UA library can implement ClienteOpcUa in its place.
//
// Requests ("pedido" names the request) and their answers on success:
//
//   {"pedido":"conectar","endpoint":"opc.tcp://host:port/path","seguranca":"SignAndEncrypt",
//    "pki":"/folder","usuario":"name","senha":"password"}
//        secure channel and session              -> {"ok":true}
//        "seguranca" is the message security: None, or Sign or SignAndEncrypt on the policy
//        Basic256Sha256. "pki" is the folder of the station's certificates: its own (own/,
//        made on first use), the servers' it trusts (trusted/certs/) and those it refused
//        (rejected/): a server whose certificate is not in trusted/certs is refused, its
//        certificate put in rejected/ and the answer naming that file. Without "usuario" the
//        session is anonymous. The password travels only here, never in the bridge's
//        arguments or environment.
//   {"pedido":"listar"}
//        variables under Objects and its folders -> {"ok":true,"nomes":["name",...]}
//   {"pedido":"verificar","no":"ns=1;s=Tag"}
//        the node exists; its built-in data type -> {"ok":true,"tipo":"Int16"}
//   {"pedido":"ler","no":"ns=1;s=Tag"}
//        the value and its source time           -> {"ok":true,"tipo":"vazio|inteiro|real|texto",
//                                                    "valor":<number|text>,"origemMs":<ms since
//                                                    1970>}
//   {"pedido":"escrever","no":"ns=1;s=Tag","tipo":"Int16","valor":"1"}
//        the text as a value of the node's type  -> {"ok":true}
//
// Every failure answers {"ok":false,"erro":"<reason in plain words>"}: a server that cannot
// be reached or refuses the session, a node that does not exist, a bad status of a read or a
// write, a value the station cannot hold (arrays, structures), a text that is no value of the
// node's type. Texts are UTF-8 on the wire; the station's 8-bit texts travel as Latin-1.
// The bridge closes its session and ends when its standard input closes; an answer that does not
// come within the caller's time-out counts as a failure, and the caller must not read it as the
// next one's.

#include "devices/InterfaceOpc.h"

#include <cstdint>
#include <string>
#include <vector>

namespace opc {

// How a session is secured, and whose it is.
struct SegurancaOpcUa {
    std::string modo = "None";  // None, Sign or SignAndEncrypt, as on the wire
    std::string pastaPki;       // the station's certificates: own, trusted, rejected
    std::string usuario;        // empty: anonymous
    std::string senha;
};

// One OPC UA client session. Each call blocks for at most its own time-out; false with the
// reason in *erro on failure. The owner serialises the calls.
class ClienteOpcUa {
public:
    virtual ~ClienteOpcUa() = default;

    virtual bool conectar(const std::string& endpoint, const SegurancaOpcUa& seguranca,
                          std::string* erro) = 0;
    virtual bool listar(std::vector<std::string>* nomes, std::string* erro) = 0;
    // The node's built-in data type by its OPC UA name ("Int16", "String", ...).
    virtual bool verificar(const std::string& no, std::string* tipo, std::string* erro) = 0;
    // The value and its source time as a file time (100 ns since 1601-01-01 UTC).
    virtual bool ler(const std::string& no, VarianteOpc* valor, int64_t* horario,
                     std::string* erro) = 0;
    // The value written as the node's data type `tipo` (the answer of verificar).
    virtual bool escrever(const std::string& no, const std::string& tipo, const VarianteOpc& valor,
                          std::string* erro) = 0;
};

}  // namespace opc
