#pragma once

#include "LinhaFixture.h"

// The Aplipack conveyor's server on a free port, which line 01 is pointed at.
class AplipackTest : public LinhaFixture {
protected:
    AplipackTest() {
        // Port 0 lets the system pick a free port; serverPort() is read only after listen, so the
        // line row gets the real port.
        servidor.listen(QHostAddress::LocalHost, 0);
        erpdb::teste::executar(
            QStringLiteral("UPDATE orvex_pcp.linha_producao SET port_automatizacao = :p "
                           "WHERE id_linha_producao = 1"),
            {{"p", double(servidor.serverPort())}});
        // The example's pre-label: id_alfa 0012345, id 987, on line 01.
        erpdb::teste::executar(QStringLiteral(
            "INSERT INTO orvex_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, "
            "sequencial_produto, id_tabela_pcp, amostra) VALUES (987, '0012345', 1, 101, 1001, "
            "'N')"));
    }

    QTcpSocket* conectar() {
        // If the line never connects, the expectation fails and nextPendingConnection() returns a
        // null socket.
        EXPECT_TRUE(aguardar([this] { return servidor.hasPendingConnections(); }));
        return servidor.nextPendingConnection();
    }
    void enviar(QTcpSocket* esteira, const QByteArray& texto) {
        esteira->write(texto);
        esteira->flush();
    }

    QTcpServer servidor;
};
