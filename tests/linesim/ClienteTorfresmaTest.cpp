/*
 * Tests the conveyor client that sends events to a station over TCP, and the function that splits
 * the station's replies. In every test but the retry one, an EstacaoTorfresma is built first; its
 * options carry its port to the client, it accepts the client's connection, reads the event bytes
 * and answers with Windows-1252 text. After aguardarConcluido returns true, each test reads
 * envios(). The records show each event sent, its replies split at their status prefixes, and
 * whether the client dropped the connection itself or lost it from the station's side.
 */
#include "Espera.h"
#include "peers/ClienteTorfresma.h"

#include <gtest/gtest.h>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

namespace linesim {
namespace {

using teste::lerAte;

// Shares the generous 10000 ms limit of lerAte, so a slow machine does not fail these tests.
constexpr int kLimiteMs = teste::kLimiteMs;

// Produces the bytes a station sends for an expected reply, so the tests go through the client's
// decoding and never compare UTF-8.
QByteArray windows1252(const QString& texto) {
    QStringEncoder codificador("windows-1252");
    return codificador.encode(texto);
}

// Both replies start with a status code and ": "; the failure's text holds a second "ERROR_9992: "
// that must stay inside its reply and not start a new one.
const QString kOk = QStringLiteral("200: Transação OK");
const QString kFalhaEtiqueta =
    QStringLiteral("400: ERROR_9992: Não foi possível imprimir a etiqueta");

// Each case pairs raw bytes with the replies expected from them. Empty input gives an empty list.
// Two replies joined in one read come out as two.
TEST(SepararRespostas, DivideNosPrefixosEDecodificaWindows1252) {
    struct Caso {
        const char* nome;
        QByteArray bytes;
        QStringList respostas;
    };
    // In the last case, bytes before the first prefix are kept as an entry of their own: "xx" then
    // kOk.
    const Caso casos[] = {
        {"nada", {}, {}},
        {"uma resposta", windows1252(kOk), {kOk}},
        {"duas numa leitura", windows1252(kOk + kFalhaEtiqueta), {kOk, kFalhaEtiqueta}},
        {"dois erros",
         windows1252(QStringLiteral("400: ERROR_0008: Peso abaixo do permitido") +
                     QStringLiteral("400: ERROR_0011: Quantidade de peças")),
         {QStringLiteral("400: ERROR_0008: Peso abaixo do permitido"),
          QStringLiteral("400: ERROR_0011: Quantidade de peças")}},
        {"lixo antes do prefixo", "xx" + windows1252(kOk), {QStringLiteral("xx"), kOk}},
    };
    for (const Caso& caso : casos) {
        // Without the case's name, every failure in the loop would point at the same line.
        SCOPED_TRACE(caso.nome);
        EXPECT_EQ(separarRespostas(caso.bytes), caso.respostas);
    }
    // The ã and ç of "Transação" are one byte each in Windows-1252.
    EXPECT_EQ(windows1252(kOk), QByteArray("200: Transa\xE7\xE3o OK"));
}

// The station's side: a plain server that takes the conveyor's connection.
class EstacaoTorfresma {
public:
    // Port 0 lets the system pick a free port; porta() reads back the one it chose.
    EstacaoTorfresma() { EXPECT_TRUE(m_servidor.listen(QHostAddress::LocalHost, 0)); }

    quint16 porta() const { return m_servidor.serverPort(); }
    // Copies the listener's port into fresh client options and sets silencioMs to 300. Tests
    // change tentativaMs or tempoRespostaMs on the copy they get.
    ClienteTorfresma::Opcoes opcoes() const {
        ClienteTorfresma::Opcoes opcoes;
        opcoes.porta = porta();
        opcoes.silencioMs = 300;
        return opcoes;
    }
    // The conveyor's next connection.
    QTcpSocket& aceitar() {
        // If nothing connects within kLimiteMs, nextPendingConnection returns null, and the throw
        // below stops the test before it is dereferenced.
        EXPECT_TRUE(m_servidor.waitForNewConnection(kLimiteMs));
        // reset deletes the previous connection's socket, so a reference returned by an earlier
        // aceitar must not be used after the next call.
        m_conexao.reset(m_servidor.nextPendingConnection());
        if (!m_conexao) {
            throw std::runtime_error("no conveyor connected");
        }
        return *m_conexao;
    }
    QByteArray receber(qsizetype tamanho) {
        // Needs aceitar to have run. Reads until at least tamanho bytes arrived and returns all of
        // them, so an extra byte after the event makes the comparison fail; for kEvento1 that is
        // 31 bytes.
        return lerAte(*m_conexao, [&](const QByteArray& d) { return d.size() >= tamanho; });
    }
    void responder(const QString& texto) {
        // Nothing runs an event loop in the test thread, so the wait below is what pushes the
        // reply out before the test blocks on the client.
        m_conexao->write(windows1252(texto));
        m_conexao->waitForBytesWritten(kLimiteMs);
    }

private:
    QTcpServer m_servidor;
    // Declared after m_servidor so it is destroyed first; the accepted socket is a child of the
    // server, which would otherwise delete it before the unique_ptr does.
    std::unique_ptr<QTcpSocket> m_conexao;
};

// Two events of the same 31 bytes that differ in a few characters, so a test can tell which one
// the station got.
const QByteArray kEvento1 = "0001001010002000001R1012%12480g";
const QByteArray kEvento2 = "0001001010002000002R1010%11800g";

// The station reads exactly the event's size and finds the event, which shows nothing was
// appended. Both replies from one write are attached to that single event.
TEST(ClienteTorfresma, EnviaOEventoSemTerminadorEGuardaAsRespostasDaCaixa) {
    EstacaoTorfresma estacao;
    ClienteTorfresma cliente(estacao.opcoes());
    estacao.aceitar();
    cliente.enviar(kEvento1);
    EXPECT_EQ(estacao.receber(kEvento1.size()), kEvento1);

    // Stored, then its label failed: two replies, in one write.
    estacao.responder(kOk + kFalhaEtiqueta);
    // envios() is read only after this returns true, so every reply written above has been taken
    // in.
    ASSERT_TRUE(cliente.aguardarConcluido(kLimiteMs));
    const auto envios = cliente.envios();
    ASSERT_EQ(envios.size(), 1u);
    EXPECT_EQ(envios[0].evento, kEvento1);
    EXPECT_EQ(envios[0].respostas, (QStringList{kOk, kFalhaEtiqueta}));
}

// The next event waits for the reply to the previous one.
TEST(ClienteTorfresma, OProximoEventoEsperaAResposta) {
    EstacaoTorfresma estacao;
    ClienteTorfresma cliente(estacao.opcoes());
    QTcpSocket& conexao = estacao.aceitar();
    cliente.enviar(kEvento1);
    cliente.enviar(kEvento2);
    EXPECT_EQ(estacao.receber(kEvento1.size()), kEvento1);
    // Nothing may arrive for 500 ms: the second event stays queued while the first is unanswered.
    EXPECT_FALSE(conexao.waitForReadyRead(500));

    estacao.responder(kOk);
    // The reply releases the queued event.
    EXPECT_EQ(estacao.receber(kEvento2.size()), kEvento2);
    estacao.responder(QStringLiteral("400: ERROR_0008: Peso abaixo do permitido"));
    ASSERT_TRUE(cliente.aguardarConcluido(kLimiteMs));
    const auto envios = cliente.envios();
    ASSERT_EQ(envios.size(), 2u);
    EXPECT_EQ(envios[0].respostas, QStringList{kOk});
    EXPECT_EQ(envios[1].respostas,
              QStringList{QStringLiteral("400: ERROR_0008: Peso abaixo do permitido")});
}

// The station is not listening yet: the conveyor keeps trying until it does.
TEST(ClienteTorfresma, TentaDeNovoAteAEstacaoEscutar) {
    // The scope closes the server at once, leaving a port that was free but now refuses
    // connections until the station below listens on it.
    quint16 porta = 0;
    {
        QTcpServer livre;
        ASSERT_TRUE(livre.listen(QHostAddress::LocalHost, 0));
        porta = livre.serverPort();
    }
    ClienteTorfresma::Opcoes opcoes;
    opcoes.porta = porta;
    opcoes.tentativaMs = 100;
    ClienteTorfresma cliente(opcoes);
    cliente.enviar(kEvento1);
    // The event is queued before any connection exists, and with nothing on the port no connection
    // is made within 300 ms.
    EXPECT_FALSE(cliente.aguardarConexao(300));

    QTcpServer estacao;
    // Listening on that exact port lets the retrying client connect, and the queued event is the
    // first thing it writes.
    ASSERT_TRUE(estacao.listen(QHostAddress::LocalHost, porta));
    ASSERT_TRUE(estacao.waitForNewConnection(kLimiteMs));
    std::unique_ptr<QTcpSocket> conexao(estacao.nextPendingConnection());
    EXPECT_EQ(lerAte(*conexao, [](const QByteArray& d) { return d.size() >= kEvento1.size(); }),
              kEvento1);
}

TEST(ClienteTorfresma, DesconectaAntesDaRespostaEVoltaParaOProximo) {
    EstacaoTorfresma estacao;
    ClienteTorfresma::Opcoes opcoes = estacao.opcoes();
    opcoes.tentativaMs = 100;
    ClienteTorfresma cliente(opcoes);
    QTcpSocket& primeira = estacao.aceitar();
    // From the records below, the true argument makes the client close the connection itself after
    // writing this event, without waiting for its reply.
    cliente.enviar(kEvento1, true);
    cliente.enviar(kEvento2);
    EXPECT_EQ(estacao.receber(kEvento1.size()), kEvento1);
    // The client may already have closed by now; waiting on a socket that is no longer connected
    // would fail without cause, so the wait happens only while it is still connected.
    if (primeira.state() == QAbstractSocket::ConnectedState) {
        EXPECT_TRUE(primeira.waitForDisconnected(kLimiteMs));
    }

    // This replaces the first connection; primeira must not be touched from here on.
    estacao.aceitar();
    EXPECT_EQ(estacao.receber(kEvento2.size()), kEvento2);
    estacao.responder(kOk);
    ASSERT_TRUE(cliente.aguardarConcluido(kLimiteMs));
    const auto envios = cliente.envios();
    ASSERT_EQ(envios.size(), 2u);
    EXPECT_TRUE(envios[0].desconectouAntesResposta);
    // desconectouAntesResposta and conexaoPerdida keep the two causes apart: here the client
    // itself closed.
    EXPECT_FALSE(envios[0].conexaoPerdida) << "the conveyor dropped it itself";
    EXPECT_TRUE(envios[0].respostas.isEmpty());
    EXPECT_EQ(envios[1].respostas, QStringList{kOk});
}

// The station closes the connection before it replies (it stopped or died): the box is marked
// as unanswered by a lost connection, so that the conveyor can send it round again.
TEST(ClienteTorfresma, AEstacaoQueFechaSemResponderDeixaACaixaSemResposta) {
    EstacaoTorfresma estacao;
    ClienteTorfresma::Opcoes opcoes = estacao.opcoes();
    opcoes.tentativaMs = 100;
    ClienteTorfresma cliente(opcoes);
    QTcpSocket& primeira = estacao.aceitar();
    cliente.enviar(kEvento1);
    EXPECT_EQ(estacao.receber(kEvento1.size()), kEvento1);
    // abort drops the connection at once, as a station that died would, with no reply sent.
    primeira.abort();  // the station is gone

    estacao.aceitar();
    // The test sends the same event again, as the conveyor does for a box left unanswered.
    cliente.enviar(kEvento1);
    EXPECT_EQ(estacao.receber(kEvento1.size()), kEvento1);
    estacao.responder(kOk);
    ASSERT_TRUE(cliente.aguardarConcluido(kLimiteMs));
    const auto envios = cliente.envios();
    ASSERT_EQ(envios.size(), 2u);
    EXPECT_TRUE(envios[0].conexaoPerdida);
    EXPECT_FALSE(envios[0].desconectouAntesResposta);
    EXPECT_TRUE(envios[0].respostas.isEmpty());
    EXPECT_FALSE(envios[1].conexaoPerdida);
    EXPECT_EQ(envios[1].respostas, QStringList{kOk});
}

TEST(ClienteTorfresma, SemRespostaNoPrazoSegueParaOProximo) {
    EstacaoTorfresma estacao;
    ClienteTorfresma::Opcoes opcoes = estacao.opcoes();
    // An event still unanswered after 200 ms is given up, so the second one follows without a
    // reply to the first.
    opcoes.tempoRespostaMs = 200;
    ClienteTorfresma cliente(opcoes);
    estacao.aceitar();
    cliente.enviar(kEvento1);
    cliente.enviar(kEvento2);
    // Both events arrive before any reply is written, so the one kOk below belongs to the second
    // event and the first keeps an empty list.
    EXPECT_EQ(estacao.receber(kEvento1.size() + kEvento2.size()), kEvento1 + kEvento2);
    estacao.responder(kOk);
    ASSERT_TRUE(cliente.aguardarConcluido(kLimiteMs));
    const auto envios = cliente.envios();
    ASSERT_EQ(envios.size(), 2u);
    EXPECT_TRUE(envios[0].respostas.isEmpty());
    EXPECT_EQ(envios[1].respostas, QStringList{kOk});
}

}  // namespace
}  // namespace linesim
