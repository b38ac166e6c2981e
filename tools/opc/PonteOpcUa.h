#pragma once

#include "ContratoOpcUa.h"

#include <chrono>
#include <memory>
#include <string>

namespace opc {

class ProcessoFilho;

// ClienteOpcUa through the bridge process ponte-opcua/ponte.js run by Node.js, in the JSON
// lines of ContratoOpcUa.h. The bridge starts with the first request. A request that gets no
// answer in time, or whose bridge ended, kills the bridge (a late answer must never pass for
// the next request's); the next request starts a new one and connects it again first.
class PonteOpcUa final : public ClienteOpcUa {
public:
    // Node.js is the setting STATION_NODE ("node" in PATH when unset); the bridge's script is
    // the setting STATION_OPCUA_BRIDGE, or `scriptPadrao` when unset.
    explicit PonteOpcUa(std::string scriptPadrao);
    ~PonteOpcUa() override;

    bool conectar(const std::string& endpoint, const SegurancaOpcUa& seguranca,
                  std::string* erro) override;
    bool listar(std::vector<std::string>* nomes, std::string* erro) override;
    bool verificar(const std::string& no, std::string* tipo, std::string* erro) override;
    bool ler(const std::string& no, VarianteOpc* valor, int64_t* horario,
             std::string* erro) override;
    bool escrever(const std::string& no, const std::string& tipo, const VarianteOpc& valor,
                  std::string* erro) override;

private:
    struct Resposta;

    // Sends one request and waits for its answer: false with the reason when the bridge
    // cannot be reached or answers a failure.
    bool pedir(const std::string& pedido, std::chrono::milliseconds prazo, Resposta* resposta,
               std::string* erro);
    bool trocar(const std::string& pedido, std::chrono::milliseconds prazo, Resposta* resposta,
                std::string* erro);
    bool iniciarPonte(std::string* erro);
    void descartarPonte();

    std::string m_script;
    // What the bridge is to be connected to, once asked.
    std::string m_endpoint;
    SegurancaOpcUa m_seguranca;
    std::unique_ptr<ProcessoFilho> m_ponte;
};

}  // namespace opc
