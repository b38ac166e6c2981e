/*
 * Tests the simulated scales and the serial code reader. It covers the reading text each scale
 * mode gives, how an IP frame is built from a reading, a start character and a fixed size, and
 * what a station actually receives over TCP or through a serial path. The TCP tests connect a
 * QTcpSocket to the port the scale listens on and read with teste::lerAte until a condition on the
 * bytes so far holds. The serial tests read from the station's end of the peer's path. kStx is the
 * start character used both to build the frames and by the local frame search.
 */
#include "Espera.h"
#include "peers/Balancas.h"
#include "peers/LeitorSerial.h"

#include <gtest/gtest.h>
#include <QTcpSocket>

namespace linesim {
namespace {

using teste::LadoEstacao;
using teste::lerAte;

constexpr int kLimiteMs = teste::kLimiteMs;
constexpr char kStx = 2;

TEST(Balancas, LeituraDeCadaModo) {
    EXPECT_EQ(leituraNoModo(ModoBalanca::Normal, 12.48), "ST,GS,012.480kg");
    EXPECT_EQ(leituraNoModo(ModoBalanca::SemInicio, 12.48), "ST,GS,012.480kg");
    EXPECT_EQ(leituraNoModo(ModoBalanca::Zero, 12.48), "ST,GS,000.000kg");
    EXPECT_TRUE(leituraNoModo(ModoBalanca::Silenciosa, 12.48).isEmpty());
    // A garbled weight field: same length, not a number.
    const QByteArray truncada = leituraNoModo(ModoBalanca::Truncada, 12.48);
    EXPECT_EQ(truncada.size(), 15);
    bool numero = true;
    // In "ST,GS,012.480kg", mid(6, 7) is "012.480", the weight field; the truncated reading's
    // version of it must not parse as a number.
    truncada.mid(6, 7).toDouble(&numero);
    EXPECT_FALSE(numero);
}

TEST(Balancas, FrameIpTemOCaractereDeInicioEOTamanhoExato) {
    const QByteArray leitura = "ST,GS,012.480kg";
    // A size of 0 pads the 15-character reading with 10 spaces to 25 characters, 26 bytes with the
    // start character.
    EXPECT_EQ(frameBalancaIp(leitura, kStx, 0, ModoBalanca::Normal),
              QByteArray(1, kStx) + "ST,GS,012.480kg          ");
    EXPECT_EQ(frameBalancaIp(leitura, kStx, 0, ModoBalanca::Normal).size(), 26);
    // A size of 10 cuts the reading instead of padding it.
    EXPECT_EQ(frameBalancaIp(leitura, kStx, 10, ModoBalanca::Normal),
              QByteArray(1, kStx) + "ST,GS,012.");
    // A start character of 0 is still written as a null byte, and a size of 15 equals the
    // reading's length, so the reading is neither padded nor cut.
    EXPECT_EQ(frameBalancaIp(leitura, 0, 15, ModoBalanca::Normal),
              QByteArray(1, '\0') + "ST,GS,012.480kg");
    // SemInicio drops only the start character and keeps the padding to 25.
    EXPECT_EQ(frameBalancaIp(leitura, kStx, 0, ModoBalanca::SemInicio),
              "ST,GS,012.480kg          ");
}

// The frames found in a stream the way the station searches them: from a start character,
// the buffer's size in characters; junk between frames is skipped.
QList<QByteArray> frames(const QByteArray& fluxo, int tamanho) {
    QList<QByteArray> achados;
    qsizetype inicio = fluxo.indexOf(kStx);
    // The loop stops when fewer than 'tamanho' bytes follow the start character, so a partial
    // frame at the end of the stream is never counted.
    while (inicio >= 0 && inicio + 1 + tamanho <= fluxo.size()) {
        achados << fluxo.mid(inicio + 1, tamanho);
        // The search resumes after the whole frame, so a byte 2 inside a frame's body is not taken
        // as a new start.
        inicio = fluxo.indexOf(kStx, inicio + 1 + tamanho);
    }
    return achados;
}

// Frames whole, whatever the writes and the weight changes; junk only between frames.
TEST(BalancaIp, TransmiteFramesInteirosComLixoEntreEles) {
    BalancaIp::Opcoes opcoes;
    opcoes.caracterInicio = kStx;
    BalancaIp balanca(opcoes);
    QTcpSocket estacao;
    estacao.connectToHost(QHostAddress::LocalHost, balanca.porta());
    ASSERT_TRUE(estacao.waitForConnected(kLimiteMs));
    // Waits until the scale has accepted the station before the weight is set.
    ASSERT_TRUE(balanca.aguardarEstacao(kLimiteMs));
    balanca.definir(12.48);
    QByteArray fluxo =
        lerAte(estacao, [](const QByteArray& d) { return frames(d, 25).size() >= 4; });
    balanca.definir(20.15);
    const QByteArray antes = fluxo;
    // The condition counts frames over 'antes' plus the new bytes, so a frame split across the two
    // reads is still found.
    fluxo += lerAte(estacao, [&](const QByteArray& d) {
        return frames(antes + d, 25).count("ST,GS,020.150kg          ") >= 4;
    });

    const QList<QByteArray> achados = frames(fluxo, 25);
    // Eight means at least four frames of each weight.
    ASSERT_GE(achados.size(), 8) << fluxo.toStdString();
    for (const QByteArray& frame : achados) {
        EXPECT_TRUE(frame == "ST,GS,012.480kg          " || frame == "ST,GS,020.150kg          ")
            << frame.toStdString();
    }
    // Once the weight changes, the old value must not come back as the last frame.
    EXPECT_EQ(achados.back(), "ST,GS,020.150kg          ");
    // The junk "#?" sits right before a start character, so it lies between frames, and the frame
    // search skipped it.
    EXPECT_TRUE(fluxo.contains("#?" + QByteArray(1, kStx)));
}

TEST(BalancaIp, SemCaractereDeInicioNenhumFrameSeAcha) {
    BalancaIp::Opcoes opcoes;
    opcoes.caracterInicio = kStx;
    BalancaIp balanca(opcoes);
    balanca.definir(12.48, ModoBalanca::SemInicio);
    QTcpSocket estacao;
    estacao.connectToHost(QHostAddress::LocalHost, balanca.porta());
    ASSERT_TRUE(estacao.waitForConnected(kLimiteMs));

    const QByteArray fluxo =
        lerAte(estacao, [](const QByteArray& d) { return d.count("kg") >= 3; });
    EXPECT_GE(fluxo.count("ST,GS,012.480kg"), 3);
    // Not a single byte 2 reached the station.
    EXPECT_FALSE(fluxo.contains(kStx));
}

TEST(BalancaIp, MudaNaoEnviaNada) {
    BalancaIp balanca(BalancaIp::Opcoes{});
    balanca.definir(12.48, ModoBalanca::Silenciosa);
    QTcpSocket estacao;
    estacao.connectToHost(QHostAddress::LocalHost, balanca.porta());
    ASSERT_TRUE(estacao.waitForConnected(kLimiteMs));
    // 600 ms of silence, and the scale's own reading counter also stays at zero.
    EXPECT_FALSE(estacao.waitForReadyRead(600));
    EXPECT_EQ(balanca.leituras(), 0);
}

TEST(BalancaSerial, TransmiteLeiturasComCrLfNoTerminal) {
    BalancaSerial balanca;
    LadoEstacao estacao(balanca.caminho());
    ASSERT_TRUE(estacao.aberto());
    balanca.definir(12.48);
    const QByteArray recebido =
        estacao.lerAte([](const QByteArray& d) { return d.count("\r\n") >= 3; });
    EXPECT_TRUE(recebido.startsWith("ST,GS,012.480kg\r\nST,GS,012.480kg\r\n"));

    // Earlier 12.48 readings may still arrive first, so the read waits for the zero reading
    // itself.
    balanca.definir(0, ModoBalanca::Zero);
    const QByteArray zerada =
        estacao.lerAte([](const QByteArray& d) { return d.contains("ST,GS,000.000kg\r\n"); });
    EXPECT_TRUE(zerada.contains("ST,GS,000.000kg\r\n"));
}

TEST(LeitorSerial, EnviaInicioCodigoEFim) {
    const LeitorSerial leitor("\x02", "\r");
    LadoEstacao estacao(leitor.caminho());
    ASSERT_TRUE(estacao.aberto());
    ASSERT_TRUE(leitor.enviar("0001001010004000001R1012%"));
    // The literal is split after "\x02" because otherwise the hex escape would absorb the digits
    // that follow it.
    EXPECT_EQ(estacao.lerAte([](const QByteArray& d) { return d.endsWith('\r'); }),
              "\x02"
              "0001001010004000001R1012%\r");
}

}  // namespace
}  // namespace linesim
