#include "PortaTeste.h"

#include <QTcpSocket>

namespace console {

// Opens a throwaway TCP client and reports whether it connects within 200 ms.
bool PortIsOpen(quint16 porta, const QString& endereco) {
    QTcpSocket cliente;
    cliente.connectToHost(endereco, porta);
    return cliente.waitForConnected(200);
}

}  // namespace console
