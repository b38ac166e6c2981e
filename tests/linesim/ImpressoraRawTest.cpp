/*
 * Tests the fake raw printer: it listens on a TCP port and keeps the bytes of each connection as
 * one label, in arrival order. It can stop listening and start again on the same port, and it
 * throws when the port is taken.
 */
#include "peers/ImpressoraRaw.h"

#include <gtest/gtest.h>
#include <QTcpSocket>

namespace linesim {
namespace {

constexpr int kLimiteMs = 10000;

// What the station's print transport does: one connection per label, written in pieces.
void imprimir(quint16 porta, const QList<QByteArray>& pedacos) {
    QTcpSocket conexao;
    conexao.connectToHost(QHostAddress::LocalHost, porta);
    ASSERT_TRUE(conexao.waitForConnected(kLimiteMs));
    for (const QByteArray& pedaco : pedacos) {
        conexao.write(pedaco);
        ASSERT_TRUE(conexao.waitForBytesWritten(kLimiteMs));
    }
    conexao.disconnectFromHost();
    // The disconnect may complete at once, so the wait runs only while the socket is still open.
    if (conexao.state() != QAbstractSocket::UnconnectedState) {
        ASSERT_TRUE(conexao.waitForDisconnected(kLimiteMs));
    }
}

TEST(ImpressoraRaw, UmaEtiquetaPorConexao) {
    ImpressoraRaw impressora(QHostAddress::LocalHost, 0);
    imprimir(impressora.porta(), {"^XA^FO30,110^FDPICANHA", " BOVINA^FS", "^XZ"});
    // Bytes above 0x7F must come back unchanged in the stored label.
    imprimir(impressora.porta(), {"^XA^FDTransa\xE7\xE3o^FS^XZ"});
    ASSERT_TRUE(impressora.aguardarEtiquetas(2, kLimiteMs));
    EXPECT_EQ(impressora.etiquetas(),
              (std::vector<QByteArray>{"^XA^FO30,110^FDPICANHA BOVINA^FS^XZ",
                                       "^XA^FDTransa\xE7\xE3o^FS^XZ"}));
}

TEST(ImpressoraRaw, ForaDoArRecusaEDepoisVoltaNaMesmaPorta) {
    ImpressoraRaw impressora(QHostAddress::LocalHost, 0);
    // While it is off, connections are refused, and religar listens again on the port it had.
    impressora.desligar();
    QTcpSocket recusada;
    recusada.connectToHost(QHostAddress::LocalHost, impressora.porta());
    EXPECT_FALSE(recusada.waitForConnected(kLimiteMs));
    EXPECT_EQ(recusada.error(), QAbstractSocket::ConnectionRefusedError);

    ASSERT_TRUE(impressora.religar());
    imprimir(impressora.porta(), {"^XA^XZ"});
    ASSERT_TRUE(impressora.aguardarEtiquetas(1, kLimiteMs));
    EXPECT_EQ(impressora.etiquetas(), std::vector<QByteArray>{"^XA^XZ"});
}

TEST(ImpressoraRaw, PortaOcupadaDizPorque) {
    ImpressoraRaw primeira(QHostAddress::LocalHost, 0);
    // Asking for a port that another instance holds throws instead of listening somewhere else.
    EXPECT_THROW(ImpressoraRaw(QHostAddress::LocalHost, primeira.porta()), std::runtime_error);
}

}  // namespace
}  // namespace linesim
