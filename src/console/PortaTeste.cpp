#include "PortaTeste.h"

#include <QTcpSocket>

namespace console {

bool PortIsOpen(quint16 porta, const QString& endereco) {
    QTcpSocket cliente;
    cliente.connectToHost(endereco, porta);
    return cliente.waitForConnected(200);
}

QString enderecoTestePorta() {
    const QString endereco = qEnvironmentVariable("STATION_PORT_TEST_ADDRESS");
    return endereco.isEmpty() ? QStringLiteral("127.0.0.1") : endereco;
}

}  // namespace console
