#pragma once

#include "BackendPlc.h"
#include "ContratoOpcUa.h"

#include <optional>

namespace opc {

// The PLC as an OPC UA server at an opc.tcp:// endpoint, through a ClienteOpcUa. A tag name
// becomes a node id through the node template (every "{tag}" replaced by the name, so an
// array element CB1_Balanza[3] is the node ns=1;s=CB1_Balanza[3] with the default template).
// Adding a tag checks that its node exists and keeps its data type, which writes use.
// Each failure's reason goes to standard error once, until another reason replaces it.
class BackendOpcUa final : public BackendPlc {
public:
    static constexpr const char* kModeloNoPadrao = "ns=1;s={tag}";

    BackendOpcUa(std::string endpoint, std::string modeloNo, std::unique_ptr<ClienteOpcUa> cliente);

    // The endpoint for the server named `servidor`: the name itself when it is an opc.tcp://
    // endpoint, else the setting STATION_PLC_ADDRESS when that is one; nothing otherwise (the
    // line protocol's PLC then serves the name).
    static std::optional<std::string> endpointConfigurado(const std::string& servidor);
    // The setting STATION_OPCUA_NODE_ID, kModeloNoPadrao when unset.
    static std::string modeloNoConfigurado();

    bool conectar(const std::string& servidor) override;
    bool listarItens(std::vector<std::string>* nomes) override;
    int32_t adicionarItem(const std::string& nome) override;
    bool lerItem(int32_t item, VarianteOpc* valor, int64_t* horario) override;
    bool escreverItem(int32_t item, const VarianteOpc& valor) override;

private:
    struct Item {
        std::string no;
        std::string tipo;
    };

    std::string noDaTag(const std::string& nome) const;
    const Item* buscar(int32_t item) const;
    // Passes a call's result on, telling a new failure's reason.
    bool relatar(bool sucesso, const std::string& erro);

    std::string m_endpoint;
    std::string m_modeloNo;
    std::unique_ptr<ClienteOpcUa> m_cliente;
    std::vector<Item> m_itens;  // handle - 1
    std::string m_ultimoErro;
};

}  // namespace opc
