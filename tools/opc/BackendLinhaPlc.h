#pragma once

#include "BackendPlc.h"

#include <chrono>
#include <cstdint>
#include <optional>

namespace opc {

class CanalLinha;

// The PLC at host:port, spoken to in the line protocol of ProtocoloPlc.h with blocking
// requests bounded by a time-out. A request that fails drops the connection (a late reply
// must never pass for the next one); the next request connects again and repeats HELLO.
class BackendLinhaPlc final : public BackendPlc {
public:
    BackendLinhaPlc(std::string host, uint16_t porta);
    ~BackendLinhaPlc() override;

    // The address of the setting STATION_PLC_ADDRESS ("host:port"), 127.0.0.1:9203 when
    // unset; nothing when the setting is not a valid address.
    static std::optional<std::pair<std::string, uint16_t>> enderecoConfigurado();

    bool conectar(const std::string& servidor) override;
    bool listarItens(std::vector<std::string>* nomes) override;
    int32_t adicionarItem(const std::string& nome) override;
    bool lerItem(int32_t item, VarianteOpc* valor, int64_t* horario) override;
    bool escreverItem(int32_t item, const VarianteOpc& valor) override;

private:
    bool abrir();
    // Sends one request and takes the first line of its reply.
    bool pedir(const std::string& pedido, std::string* resposta);
    bool receber(std::string* linha);
    void descartarConexao();

    std::string m_host;
    uint16_t m_porta;
    std::string m_servidor;
    std::unique_ptr<CanalLinha> m_canal;
};

}  // namespace opc
