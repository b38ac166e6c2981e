#pragma once

#include "SimuladorPlc.h"

#include <chrono>
#include <memory>
#include <string>

namespace opc {

class ProcessoFilho;

// What the OPC UA face serves: security None and anonymous sessions by default.
struct SegurancaServidorOpcUa {
    std::string modo = "None";  // or Sign, SignAndEncrypt on the policy Basic256Sha256
    std::string pastaPki;       // its certificates (own/certs/certificate.pem); it accepts
                                // any client's certificate
    std::string usuario;        // when set, the only user, and no anonymous session
    std::string arquivoSenha;   // the user's password, in its first line
};

// The OPC UA face of a running PLC simulator: ponte-opcua/plc-simulado.js, an OPC UA server
// whose variables ns=1;s=<tag> pass every read and write on to the simulator at
// 127.0.0.1:portaPlc, so its handshake and faults hold over OPC UA too. A tag the simulator
// refuses to add is a node the server lacks. Ends with the object.
class PlcOpcUaSimulado {
public:
    // The folder of the bridge's scripts: the installed one, else the build's, where
    // node_modules must be installed.
    static std::string pastaPacote();

    // Starts the server on 127.0.0.1:porta (0: a free one) for the simulator started with
    // `plc` at portaPlc, and waits until it serves; null with the reason in *erro
    // (the build's node_modules missing: say to install them).
    static std::unique_ptr<PlcOpcUaSimulado> iniciar(uint16_t portaPlc,
                                                     const SimuladorPlc::Opcoes& plc,
                                                     uint16_t porta, std::string* erro,
                                                     const SegurancaServidorOpcUa& seguranca = {});
    // The certificate a server with its PKI folder in `pastaPki` made for itself.
    static std::string certificadoServidor(const std::string& pastaPki);
    ~PlcOpcUaSimulado();

    // opc.tcp://127.0.0.1:<port>
    const std::string& endpoint() const { return m_endpoint; }
    // The server's process, for a test that stops it (SIGSTOP: a server that never answers).
    int pid() const;

private:
    PlcOpcUaSimulado(std::unique_ptr<ProcessoFilho> processo, std::string endpoint);

    std::unique_ptr<ProcessoFilho> m_processo;
    std::string m_endpoint;
};

}  // namespace opc
