#pragma once

#include "devices/InterfaceOpc.h"

#include <memory>
#include <string>
#include <vector>

namespace opc {

// How the OPC library reaches one PLC server. One object per library connection; its owner
// serialises the calls (one at a time), so an implementation needs no lock of its own.
// Two implementations: the PLC simulator's loopback line protocol (BackendLinhaPlc) and an
// OPC UA client (BackendOpcUa).
class BackendPlc {
public:
    virtual ~BackendPlc() = default;

    // Reaches the PLC and checks that it serves `servidor`.
    virtual bool conectar(const std::string& servidor) = 0;
    // The tag names the server offers; false when the PLC could not be asked.
    virtual bool listarItens(std::vector<std::string>* nomes) = 0;
    // The PLC's handle of a tag (> 0), 0 when the tag is unknown or the PLC unreachable.
    virtual int32_t adicionarItem(const std::string& nome) = 0;
    virtual bool lerItem(int32_t item, VarianteOpc* valor, int64_t* horario) = 0;
    virtual bool escreverItem(int32_t item, const VarianteOpc& valor) = 0;
};

// The backend for the server named `servidor`: OPC UA when an opc.tcp:// endpoint is
// configured for it (BackendOpcUa::endpointConfigurado), else the line protocol at
// STATION_PLC_ADDRESS; null when that setting is not a valid address.
std::unique_ptr<BackendPlc> criarBackendPlc(const std::string& servidor);

}  // namespace opc
