#pragma once

#include "LinhaFixture.h"

// Line 02 listens on a free port; the test plays the conveyor's client.
class TorfresmaTest : public LinhaFixture {
protected:
    TorfresmaTest() : porta(portaLivre()) {
        erpdb::teste::executar(
            QStringLiteral("UPDATE orvex_pcp.linha_producao SET port_automatizacao = :p "
                           "WHERE id_linha_producao = 2"),
            {{"p", double(porta)}});
    }

    // Connects a client, sends one event and returns what it receives until it is quiet.
    static QByteArray resposta(QTcpSocket& esteira, const QByteArray& evento) {
        esteira.write(evento);
        esteira.flush();
        QByteArray recebido;
        aguardar([&] {
            recebido += esteira.readAll();
            return !recebido.isEmpty();
        });
        return recebido;
    }
    // Sends one event and collects what the conveyor receives until `esperado` bytes came.
    static QByteArray respostas(QTcpSocket& esteira, const QByteArray& evento, qsizetype esperado) {
        esteira.write(evento);
        esteira.flush();
        QByteArray recebido;
        aguardar([&] {
            recebido += esteira.readAll();
            return recebido.size() >= esperado;
        });
        return recebido;
    }
    void conectar(QTcpSocket& esteira) {
        esteira.connectToHost(QHostAddress::LocalHost, porta);
        ASSERT_TRUE(aguardar([&] { return esteira.state() == QAbstractSocket::ConnectedState; }));
        esvaziarEventos();  // the station takes the connection
    }

    quint16 porta;
};
