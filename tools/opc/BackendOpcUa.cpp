/*
 * Adapts the PLC interface to an OPC UA client. Each tag name is turned into a node id by filling
 * the node template, and that node is checked through the client. Its node id and data type are
 * then kept in m_itens, and the position in m_itens plus one is returned as the handle. Reads and
 * writes map the handle back to that entry and go to the client. Every client result passes
 * through relatar, which prints a failure reason to standard error only when it differs from the
 * last one reported.
 */
#include "BackendOpcUa.h"

#include "SegurancaOpcUa.h"

#include <cstdlib>
#include <iostream>

namespace opc {
namespace {

constexpr std::string_view kPrefixoEndpoint = "opc.tcp://";
constexpr std::string_view kMarcaTag = "{tag}";

bool ehEndpoint(std::string_view texto) {
    return texto.starts_with(kPrefixoEndpoint);
}

}  // namespace

BackendOpcUa::BackendOpcUa(std::string endpoint, std::string modeloNo,
                           std::unique_ptr<ClienteOpcUa> cliente)
    : m_endpoint(std::move(endpoint)),
      m_modeloNo(std::move(modeloNo)),
      m_cliente(std::move(cliente)) {}

std::optional<std::string> BackendOpcUa::endpointConfigurado(const std::string& servidor) {
    if (ehEndpoint(servidor)) {
        return servidor;
    }
    const char* endereco = std::getenv("STATION_PLC_ADDRESS");
    if (endereco != nullptr && ehEndpoint(endereco)) {
        return std::string(endereco);
    }
    return std::nullopt;
}

std::string BackendOpcUa::modeloNoConfigurado() {
    const char* modelo = std::getenv("STATION_OPCUA_NODE_ID");
    return (modelo != nullptr && *modelo != '\0') ? std::string(modelo)
                                                  : std::string(kModeloNoPadrao);
}

std::string BackendOpcUa::noDaTag(const std::string& nome) const {
    std::string no = m_modeloNo;
    // The search resumes after the inserted name, so a name that itself contains "{tag}" is not
    // expanded again; with template "ns=1;s={tag}" and name "A", the result is "ns=1;s=A".
    for (size_t marca = no.find(kMarcaTag); marca != std::string::npos;
         marca = no.find(kMarcaTag, marca + nome.size())) {
        no.replace(marca, kMarcaTag.size(), nome);
    }
    return no;
}

const BackendOpcUa::Item* BackendOpcUa::buscar(int32_t item) const {
    // Handle 1 maps to index 0. Zero, negative handles and handles past the last added tag give
    // null.
    return item >= 1 && static_cast<size_t>(item) <= m_itens.size()
               ? &m_itens[static_cast<size_t>(item - 1)]
               : nullptr;
}

bool BackendOpcUa::relatar(bool sucesso, const std::string& erro) {
    // Success clears the remembered reason, so a failure that comes back after a success is
    // printed again.
    if (sucesso) {
        m_ultimoErro.clear();
    } else if (erro != m_ultimoErro) {
        m_ultimoErro = erro;
        std::cerr << "WTClient: OPC UA " << m_endpoint << ": " << erro << std::endl;
    }
    return sucesso;
}

bool BackendOpcUa::conectar(const std::string& /*servidor: the endpoint names the server*/) {
    SegurancaOpcUa seguranca;
    std::string erro;
    if (!segurancaConfigurada(&seguranca, &erro)) {
        return relatar(false, erro);
    }
    return relatar(m_cliente->conectar(m_endpoint, seguranca, &erro), erro);
}

bool BackendOpcUa::listarItens(std::vector<std::string>* nomes) {
    std::string erro;
    return relatar(m_cliente->listar(nomes, &erro), erro);
}

int32_t BackendOpcUa::adicionarItem(const std::string& nome) {
    // The data type starts empty and is filled by verificar. A tag whose check fails is not stored
    // and gets handle 0.
    Item item{noDaTag(nome), {}};
    std::string erro;
    if (!relatar(m_cliente->verificar(item.no, &item.tipo, &erro), erro)) {
        return 0;
    }
    m_itens.push_back(std::move(item));
    // Handles count up from 1 in the order tags are added; adding the same name twice gives two
    // handles.
    return static_cast<int32_t>(m_itens.size());
}

bool BackendOpcUa::lerItem(int32_t item, VarianteOpc* valor, int64_t* horario) {
    const Item* lido = buscar(item);
    std::string erro;
    // An unknown handle fails without calling the client or printing anything.
    return lido != nullptr && relatar(m_cliente->ler(lido->no, valor, horario, &erro), erro);
}

bool BackendOpcUa::escreverItem(int32_t item, const VarianteOpc& valor) {
    const Item* escrito = buscar(item);
    std::string erro;
    return escrito != nullptr &&
           relatar(m_cliente->escrever(escrito->no, escrito->tipo, valor, &erro), erro);
}

}  // namespace opc
