#include "BackendLinhaPlc.h"
#include "BackendOpcUa.h"
#include "PastaPonte.h"
#include "PonteOpcUa.h"

namespace opc {

std::unique_ptr<BackendPlc> criarBackendPlc(const std::string& servidor) {
    if (const auto endpoint = BackendOpcUa::endpointConfigurado(servidor)) {
        return std::make_unique<BackendOpcUa>(
            *endpoint, BackendOpcUa::modeloNoConfigurado(),
            std::make_unique<PonteOpcUa>(pastaPonteOpcUa() + "/ponte.js"));
    }
    const auto endereco = BackendLinhaPlc::enderecoConfigurado();
    if (!endereco) {
        return nullptr;
    }
    return std::make_unique<BackendLinhaPlc>(endereco->first, endereco->second);
}

}  // namespace opc
