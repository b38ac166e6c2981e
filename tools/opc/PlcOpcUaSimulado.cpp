/*
 * Starts plc-simulado.js under Node.js as a ProcessoFilho, with command-line options built from
 * the simulator's options and the security settings, then waits for the child's first line on its
 * channel. A line starting with "ready " carries the endpoint after that prefix. The object keeps
 * both the process and that endpoint, and destroying the object destroys the process.
 */
#include "PlcOpcUaSimulado.h"

#include "CanalLinha.h"
#include "PastaPonte.h"
#include "ProcessoFilho.h"

#include <filesystem>

namespace opc {
namespace {

// Loading node-opcua's standard address space takes seconds on a loaded machine.
constexpr std::chrono::seconds kPrazoInicio{90};

// The prefix of the child's first line once it serves; whatever follows it on that line is kept as
// the endpoint.
constexpr std::string_view kPronto = "ready ";

}  // namespace

PlcOpcUaSimulado::PlcOpcUaSimulado(std::unique_ptr<ProcessoFilho> processo, std::string endpoint)
    : m_processo(std::move(processo)), m_endpoint(std::move(endpoint)) {}

PlcOpcUaSimulado::~PlcOpcUaSimulado() = default;

int PlcOpcUaSimulado::pid() const {
    return m_processo->pid();
}

std::string PlcOpcUaSimulado::pastaPacote() {
    return pastaPonteOpcUa();
}

std::string PlcOpcUaSimulado::certificadoServidor(const std::string& pastaPki) {
    return (std::filesystem::path(pastaPki) / "own" / "certs" / "certificate.pem").string();
}

std::unique_ptr<PlcOpcUaSimulado> PlcOpcUaSimulado::iniciar(
    uint16_t portaPlc, const SimuladorPlc::Opcoes& plc, uint16_t porta, std::string* erro,
    const SegurancaServidorOpcUa& seguranca) {
    const std::filesystem::path pasta = pastaPacote();
    // The build's folder runs the sources, which need their packages; an installed one holds
    // the scripts bundled with them.
    if (std::filesystem::exists(pasta / "package.json") &&
        !std::filesystem::is_directory(pasta / "node_modules" / "node-opcua")) {
        *erro = "node-opcua is not installed in " + pasta.string() +
                " (./run test installs it: npm ci in that folder)";
        return nullptr;
    }
    std::vector<std::string> argumentos{(pasta / "plc-simulado.js").string()};
    // Appends the option name and its value as two separate arguments, so a value that holds
    // blanks stays one argument.
    const auto opcao = [&argumentos](const char* nome, const std::string& valor) {
        argumentos.insert(argumentos.end(), {nome, valor});
    };
    opcao("--plc-port", std::to_string(portaPlc));
    opcao("--server", plc.servidor);
    opcao("--port", std::to_string(porta));
    opcao("--write-tag", plc.tags.estacao);
    opcao("--text-tag", plc.tags.identificador);
    opcao("--security", seguranca.modo);
    // The PKI folder is passed only when it is set.
    if (!seguranca.pastaPki.empty()) {
        opcao("--pki", seguranca.pastaPki);
    }
    // The password file goes only with a user; with no user, neither option is passed and
    // arquivoSenha is ignored.
    if (!seguranca.usuario.empty()) {
        opcao("--user", seguranca.usuario);
        opcao("--password-file", seguranca.arquivoSenha);
    }
    auto processo = ProcessoFilho::iniciar(programaNode(), argumentos, erro);
    if (processo == nullptr) {
        return nullptr;
    }
    std::string linha;
    // This fails when no line arrives within 90 s or the channel ends, or when the first line is
    // anything other than ready. Returning null destroys processo, which closes the channel and
    // reaps the child or kills it.
    if (!processo->canal().receberLinha(&linha, kPrazoInicio) || !linha.starts_with(kPronto)) {
        *erro = "the OPC UA PLC did not start (its reason is on standard error)";
        return nullptr;
    }
    return std::unique_ptr<PlcOpcUaSimulado>(
        new PlcOpcUaSimulado(std::move(processo), linha.substr(kPronto.size())));
}

}  // namespace opc
