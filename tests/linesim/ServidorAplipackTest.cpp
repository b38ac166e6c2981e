/*
 * Tests the server a station connects to on the conveyor side. Each test binds it to a free
 * localhost port (port 0) and connects a plain QTcpSocket as the station. It then waits on the
 * server's own waiters (aguardarEstacao, and aguardarConexoes with a running count) before it
 * sends. It reads back through teste::lerAte until a predicate on the bytes gathered so far holds.
 * The tests cover CRLF framing, reconnecting after either side drops the link, a newer connection
 * taking over from an older one, keeping the bytes the station sends, and the error raised for an
 * occupied port.
 */
#include "Espera.h"
#include "peers/ServidorAplipack.h"

#include <gtest/gtest.h>
#include <QTcpSocket>
#include <QThread>

namespace linesim {
namespace {

using teste::lerAte;

constexpr int kLimiteMs = teste::kLimiteMs;

bool terminaEm(const QByteArray& dados, int linhas) {
    // Counts CRLF pairs, so with 2 the read stops only once two whole messages have arrived, never
    // on part of one.
    return dados.count("\r\n") >= linhas;
}

// The station's side: a plain client socket connected to the conveyor.
void conectar(QTcpSocket& estacao, const ServidorAplipack& servidor) {
    estacao.connectToHost(QHostAddress::LocalHost, servidor.porta());
    // An ASSERT in a void helper only returns from the helper; the test goes on, and its own later
    // assertions catch the failure.
    ASSERT_TRUE(estacao.waitForConnected(kLimiteMs));
}

TEST(ServidorAplipack, EnviaCadaMensagemComCrLf) {
    ServidorAplipack servidor(QHostAddress::LocalHost, 0);
    EXPECT_FALSE(servidor.enviar("01A000001 100101012 12.48"));  // nobody connected yet

    QTcpSocket estacao;
    conectar(estacao, servidor);
    // The client can report itself connected before the server has accepted it, so sending without
    // this wait could still meet the case with no station.
    ASSERT_TRUE(servidor.aguardarEstacao(kLimiteMs));
    EXPECT_TRUE(servidor.enviar("01A000001 100101012 12.48"));
    EXPECT_TRUE(servidor.enviar("xx0012345x001234012x12.34"));

    EXPECT_EQ(lerAte(estacao, [](const QByteArray& d) { return terminaEm(d, 2); }),
              "01A000001 100101012 12.48\r\nxx0012345x001234012x12.34\r\n");
}

TEST(ServidorAplipack, AceitaDeNovoDepoisDeUmaDesconexao) {
    ServidorAplipack servidor(QHostAddress::LocalHost, 0);
    {
        QTcpSocket primeira;
        conectar(primeira, servidor);
        // The count covers every connection accepted over the server's life, which is why the
        // later wait asks for 2 rather than 1.
        ASSERT_TRUE(servidor.aguardarConexoes(1, kLimiteMs));
        primeira.disconnectFromHost();
    }
    QTcpSocket segunda;
    conectar(segunda, servidor);
    ASSERT_TRUE(servidor.aguardarConexoes(2, kLimiteMs));
    ASSERT_TRUE(servidor.aguardarEstacao(kLimiteMs));
    ASSERT_TRUE(servidor.enviar("01A000002 100101012 12.07"));
    EXPECT_EQ(lerAte(segunda, [](const QByteArray& d) { return terminaEm(d, 1); }),
              "01A000002 100101012 12.07\r\n");
}

TEST(ServidorAplipack, DerrubaAConexaoEAEstacaoVolta) {
    ServidorAplipack servidor(QHostAddress::LocalHost, 0);
    QTcpSocket estacao;
    conectar(estacao, servidor);
    ASSERT_TRUE(servidor.aguardarEstacao(kLimiteMs));

    // After the server drops the link, enviar fails until a station connects again; the client may
    // already have seen the close, hence the state check before waiting for it.
    servidor.derrubarConexao();
    EXPECT_FALSE(servidor.enviar("perdida"));
    if (estacao.state() == QAbstractSocket::ConnectedState) {
        ASSERT_TRUE(estacao.waitForDisconnected(kLimiteMs));
    }

    QTcpSocket deVolta;
    conectar(deVolta, servidor);
    ASSERT_TRUE(servidor.aguardarConexoes(2, kLimiteMs));
    ASSERT_TRUE(servidor.aguardarEstacao(kLimiteMs));
    ASSERT_TRUE(servidor.enviar("01A000003 100102012 19.63"));
    EXPECT_EQ(lerAte(deVolta, [](const QByteArray& d) { return terminaEm(d, 1); }),
              "01A000003 100102012 19.63\r\n");
}

// A new connection replaces the old one: messages go to the latest station only.
TEST(ServidorAplipack, UmaEstacaoDeCadaVez) {
    ServidorAplipack servidor(QHostAddress::LocalHost, 0);
    QTcpSocket antiga;
    conectar(antiga, servidor);
    ASSERT_TRUE(servidor.aguardarConexoes(1, kLimiteMs));
    QTcpSocket nova;
    conectar(nova, servidor);
    ASSERT_TRUE(servidor.aguardarConexoes(2, kLimiteMs));

    ASSERT_TRUE(servidor.enviar("01A000004 100102012 19.80"));
    EXPECT_EQ(lerAte(nova, [](const QByteArray& d) { return terminaEm(d, 1); }),
              "01A000004 100102012 19.80\r\n");
    // Within the time limit the older socket must get nothing, proving the message went only to
    // the newer one.
    EXPECT_TRUE(lerAte(antiga, [](const QByteArray& d) { return !d.isEmpty(); }).isEmpty());
}

TEST(ServidorAplipack, GuardaOQueAEstacaoEnvia) {
    ServidorAplipack servidor(QHostAddress::LocalHost, 0);
    QTcpSocket estacao;
    conectar(estacao, servidor);
    estacao.write("inesperado");
    ASSERT_TRUE(estacao.waitForBytesWritten(kLimiteMs));
    QDeadlineTimer limite(kLimiteMs);
    // recebido fills in while the test runs, so it is polled every 10 ms until it has data or
    // kLimiteMs passes.
    while (servidor.recebido().isEmpty() && !limite.hasExpired()) {
        QThread::msleep(10);
    }
    EXPECT_EQ(servidor.recebido(), "inesperado");
}

TEST(ServidorAplipack, PortaOcupadaDizPorque) {
    ServidorAplipack primeiro(QHostAddress::LocalHost, 0);
    // A second server on a port already taken must throw std::runtime_error instead of being
    // built.
    EXPECT_THROW(ServidorAplipack(QHostAddress::LocalHost, primeiro.porta()), std::runtime_error);
}

}  // namespace
}  // namespace linesim
