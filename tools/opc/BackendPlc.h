#pragma once

#include "devices/InterfaceOpc.h"

#include <memory>
#include <string>
#include <vector>

namespace opc {

// How the OPC library reaches one PLC server. One object per library connection; its owner
// serialises the calls (one at a time), so an implementation needs no lock of its own.
// Today's implementation speaks the PLC simulator's loopback line protocol; an OPC UA
// client can take its place behind this interface.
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

// The backend the library uses.
std::unique_ptr<BackendPlc> criarBackendPlc();

}  // namespace opc
