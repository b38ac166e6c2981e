/*
 * Talks to the simulated PLC over CanalLinha, one request line and its reply at a time, keeping
 * the connection in m_canal. conectar records the server name and opens the channel with a HELLO
 * handshake. Every request goes through pedir, which reopens the channel on demand and repeats
 * that handshake. A failed send, a failed receive or a malformed reply resets m_canal, so a null
 * m_canal is the only "not connected" state.
 */
#include "BackendLinhaPlc.h"

#include "CanalLinha.h"
#include "ProtocoloPlc.h"

#include <cstdlib>

namespace opc {
namespace {

// Generous for a loaded machine; a PLC that takes longer is treated as unreachable.
constexpr std::chrono::milliseconds kPrazo{3000};

const char* const kEnderecoPadrao = "127.0.0.1:9203";

}  // namespace

BackendLinhaPlc::BackendLinhaPlc(std::string host, uint16_t porta)
    : m_host(std::move(host)), m_porta(porta) {}

BackendLinhaPlc::~BackendLinhaPlc() = default;

// An empty setting counts as unset. Taking the last colon lets a host part contain colons; for
// example "plc:9203" gives host "plc" and port 9203, while ":9203" (empty host), "plc:0" and
// "plc:70000" give nothing.
std::optional<std::pair<std::string, uint16_t>> BackendLinhaPlc::enderecoConfigurado() {
    const char* ajuste = std::getenv("STATION_PLC_ADDRESS");
    const std::string_view endereco =
        (ajuste != nullptr && *ajuste != '\0') ? ajuste : kEnderecoPadrao;
    const size_t doisPontos = endereco.rfind(':');
    if (doisPontos == std::string_view::npos || doisPontos == 0) {
        return std::nullopt;
    }
    const auto porta = inteiroDecimal(endereco.substr(doisPontos + 1));
    if (!porta || *porta <= 0 || *porta > 65535) {
        return std::nullopt;
    }
    return std::make_pair(std::string(endereco.substr(0, doisPontos)),
                          static_cast<uint16_t>(*porta));
}

// The name is stored before abrir so that later reconnections from pedir repeat HELLO with it. Any
// older channel is dropped first.
bool BackendLinhaPlc::conectar(const std::string& servidor) {
    if (!cabeNaLinha(servidor)) {
        return false;
    }
    m_servidor = servidor;
    descartarConexao();
    return abrir();
}

// The handshake succeeds only on a reply that is exactly "OK"; anything else leaves m_canal null.
bool BackendLinhaPlc::abrir() {
    std::string erro;
    m_canal = CanalLinha::conectar(m_host, m_porta, kPrazo, &erro);
    std::string resposta;
    if (m_canal == nullptr || !m_canal->enviarLinha("HELLO " + m_servidor, kPrazo) ||
        !receber(&resposta) || resposta != "OK") {
        descartarConexao();
        return false;
    }
    return true;
}

void BackendLinhaPlc::descartarConexao() {
    m_canal.reset();
}

// Requires a non-null m_canal. A receive failure drops the channel so that a reply arriving late
// is never read as the answer to the next request.
bool BackendLinhaPlc::receber(std::string* linha) {
    if (!m_canal->receberLinha(linha, kPrazo)) {
        descartarConexao();
        return false;
    }
    return true;
}

bool BackendLinhaPlc::pedir(const std::string& pedido, std::string* resposta) {
    // Before any conectar, m_servidor is empty, so no connection is attempted and the request
    // fails.
    if (m_canal == nullptr && (m_servidor.empty() || !abrir())) {
        return false;
    }
    if (!m_canal->enviarLinha(pedido, kPrazo)) {
        descartarConexao();
        return false;
    }
    return receber(resposta);
}

bool BackendLinhaPlc::listarItens(std::vector<std::string>* nomes) {
    std::string resposta;
    // The first line must be "OK <count>", followed by that many name lines; for example "OK 2"
    // then "A" and "B" gives {"A","B"}.
    if (!pedir("ITEMS", &resposta) || resposta.rfind("OK ", 0) != 0) {
        return false;
    }
    const auto quantidade = inteiroDecimal(std::string_view(resposta).substr(3));
    if (!quantidade || *quantidade < 0) {
        // With an unreadable count, the number of name lines still pending is unknown, so the
        // channel is dropped rather than left out of step.
        descartarConexao();
        return false;
    }
    std::vector<std::string> lidos;
    for (int64_t i = 0; i < *quantidade; ++i) {
        std::string nome;
        if (!receber(&nome)) {
            return false;
        }
        lidos.push_back(std::move(nome));
    }
    *nomes = std::move(lidos);
    return true;
}

int32_t BackendLinhaPlc::adicionarItem(const std::string& nome) {
    std::string resposta;
    if (!cabeNaLinha(nome) || !pedir("ADD " + nome, &resposta) || resposta.rfind("OK ", 0) != 0) {
        return 0;
    }
    const auto item = inteiroDecimal(std::string_view(resposta).substr(3));
    // The handle must fit in 1..INT32_MAX, so "OK 7" gives 7, while "OK 0", a negative value or an
    // overflowing value gives 0, the failure value.
    return (item && *item > 0 && *item <= INT32_MAX) ? static_cast<int32_t>(*item) : 0;
}

bool BackendLinhaPlc::lerItem(int32_t item, VarianteOpc* valor, int64_t* horario) {
    std::string resposta;
    return pedir("READ " + std::to_string(item), &resposta) &&
           interpretarLeitura(resposta, valor, horario);
}

bool BackendLinhaPlc::escreverItem(int32_t item, const VarianteOpc& valor) {
    const std::string conteudo = formatarValorEscrita(valor);
    std::string resposta;
    // An empty formatted value means it cannot be written, and nothing is sent.
    return !conteudo.empty() &&
           pedir("WRITE " + std::to_string(item) + ' ' + conteudo, &resposta) && resposta == "OK";
}

}  // namespace opc
