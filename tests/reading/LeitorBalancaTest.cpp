// Line 04: a serial pre-label reader with a serial scale (the station's default item) or an
// IP scale, on pseudo-terminals and a loopback socket.

#include "LeitorBalancaFixture.h"
#include "console/CatalogoErros.h"
#include "support/SeparadoresNumero.h"

namespace {

using erpdb::teste::executar;

// The scale sends two readings while the box is being weighed, and the event takes the last one:
// "012.480kg" becomes 12480g, appended to the 25-character reader code.
TEST_F(LeitorBalancaTest, TheLastWeightOfTheWindowOnTheDefaultScaleMakesTheEvent) {
    // The station also has an IP scale item: the serial default item binds the scale.
    iniciar(kLinhaSerial);
    ler(kCodigo);
    // pesar waits until the station has shown "Lendo Peso..." for this box before it writes.
    // Readings sent earlier would arrive before any weighing has begun.
    pesar(1, {"ST,GS,011.000kg", "ST,GS,012.480kg"});
    ASSERT_TRUE(aguardar([this] { return concluidas().size() == 1; }));
    EXPECT_EQ(concluidas().at(0), QString::fromLatin1(kCodigo) + QStringLiteral("12480g"));
}

// A scale with 4 implied decimals reading 12.3456 kg: the event's grams are written with
// the workstation's decimal separator and the cycle reads back the same weight.
TEST_F(LeitorBalancaTest, GramsWithAFractionFollowTheWorkstationsNumberFormat) {
    // Four implied decimals make the field "0123456" read as 12.3456 kg, which is 12345.6 g. The
    // grams then have a fraction that needs a decimal separator.
    executar(QStringLiteral("UPDATE orvex_pcp.parametro_balanca SET numero_decimais = 4"));
    iniciar(kLinhaSerial);
    const struct {
        QChar decimal;
        QChar milhar;
        QByteArray codigo;
        QString gramas;
    } casos[] = {
        {QLatin1Char(','), QLatin1Char('.'), kCodigo, QStringLiteral("12345,6g")},
        {QLatin1Char('.'), QLatin1Char(','), kCodigo2, QStringLiteral("12345.6g")},
    };
    int caixa = 0;
    for (const auto& caso : casos) {
        // Each case builds its own separator pair before its box is read. Its expected grams use
        // that case's decimal character: a comma in the first case, a point in the second.
        const SeparadoresNumero separadores(caso.decimal, caso.milhar);
        ++caixa;
        ler(caso.codigo);
        // caixa counts the boxes, so the second case waits for the second sighting of "Lendo
        // Peso..." rather than the first.
        pesar(caixa, {"ST,GS,0123456kg"});
        ASSERT_TRUE(aguardar([&] { return concluidas().size() == caixa; }))
            << mensagens().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(concluidas().last(), QString::fromLatin1(caso.codigo) + caso.gramas);
        // The weight read back is 12.3456 kg in both cases, so the separator changes only the
        // event text, not the value recorded.
        EXPECT_DOUBLE_EQ(pesos().last(), 12.3456);
    }
}

// A reader code whose pre-label identifier is right-aligned with blanks.
TEST_F(LeitorBalancaTest, AnIdentifierPaddedWithBlanksIsRead) {
    // The 10-character pre-label field holds "   4000001": three blanks, then the identifier
    // right-aligned.
    const QByteArray codigo = "000100101   4000001R1012%";
    iniciar(kLinhaSerial);
    ler(codigo);
    pesar(1, {"ST,GS,012.480kg"});
    ASSERT_TRUE(aguardar([this] { return concluidas().size() == 1; }))
        << mensagens().join(QLatin1Char('|')).toStdString();
    // The event keeps the code exactly as read, blanks included, with the grams appended.
    EXPECT_EQ(concluidas().at(0), QString::fromLatin1(codigo) + QStringLiteral("12480g"));
}

// After a good box, a scale that sends only readings it cannot read: the next box fails
// with ERROR_0002 instead of taking the previous box's weight.
TEST_F(LeitorBalancaTest, OnlyUnreadableReadingsNeverGiveThePreviousBoxsWeight) {
    iniciar(kLinhaSerial);
    ler(kCodigo);
    pesar(1, {"ST,GS,012.480kg"});
    ASSERT_TRUE(aguardar([this] { return concluidas().size() == 1; }));
    ler(kCodigo2);
    // Neither reading has a number where the weight belongs. The box must fail rather than keep
    // the 12.48 kg left from box 1.
    pesar(2, {"ST,GS,0#?x480kg", "ST,GS,01-.480kg"});
    ASSERT_TRUE(aguardar([this] { return !mensagens().isEmpty(); }));
    EXPECT_EQ(mensagens(), QStringList{console::ERROR_0002()});
    EXPECT_EQ(concluidas().size(), 1);
}

TEST_F(LeitorBalancaTest, ReaderCodesThatFailTheirBox) {
    iniciar(kLinhaSerial);
    // curto has 24 characters and longo has 26, one either side of kCodigo's 25. Both fail with
    // ERROR_0019 followed by the code as read.
    const QByteArray curto = kCodigo.left(24);
    const QByteArray longo = kCodigo + "9";
    const struct {
        QByteArray codigo;
        QString erro;
        QString evento;
    } casos[] = {
        {curto, console::ERROR_0019() + QStringLiteral(": ") + QString::fromLatin1(curto),
         reading::TThreadLeitura::kEventoPreenchimento},
        {longo, console::ERROR_0019() + QStringLiteral(": ") + QString::fromLatin1(longo),
         reading::TThreadLeitura::kEventoPreenchimento},
        {"0001001010000000000R1012%", console::ERROR_0001(),
         QStringLiteral("0001001010000000000R1012%")},
        {"000100101     00000R1012%", console::ERROR_0001(),
         QStringLiteral("000100101     00000R1012%")},
        {"00010010100040A0001R1012%", console::ERROR_0001(),
         QStringLiteral("00010010100040A0001R1012%")},
        {"0001001010009999999R1012%", console::ERROR_0004(),
         QStringLiteral("0001001010009999999R1012%")},
    };
    // esperadas grows with each case, so each wait checks every row written so far, in order, not
    // just the newest one.
    QStringList esperadas;
    for (const auto& caso : casos) {
        ler(caso.codigo);
        esperadas << caso.erro;
        ASSERT_TRUE(aguardar([&] { return mensagens() == esperadas; }))
            << caso.codigo.toStdString() << ": "
            << mensagens().join(QLatin1Char('|')).toStdString();
        // A code of the wrong length is stored as kEventoPreenchimento. A 25-character code that
        // fails its checks is stored as it was read.
        EXPECT_EQ(ultimaLinha("string_plc").toText(), caso.evento);
    }
    // No case reaches the recorder: each code fails before its box is concluded.
    EXPECT_TRUE(concluidas().isEmpty());
}

TEST_F(LeitorBalancaTest, WeighingsThatFailTheirBox) {
    iniciar(kLinhaSerial);
    // A silent scale.
    ler(kCodigo);
    // No readings are sent for this box, so it fails with ERROR_0002 once the weighing window of
    // kLimite ms ends.
    ASSERT_TRUE(aguardar([this] { return mensagens() == QStringList{console::ERROR_0002()}; }));
    // A garbled product code is weighed, then fails.
    ler("00010X1010004000001R1012%");
    // The garbled code is still weighed, since this is the second "Lendo Peso..." the test waits
    // for. It fails only afterwards, with ERROR_0001 on the product code.
    pesar(2, {"ST,GS,012.480kg"});
    ASSERT_TRUE(aguardar([this] { return mensagens().size() == 2; }));
    EXPECT_EQ(mensagens().at(1), console::ERROR_0001()) << mensagens().at(1).toStdString();
    EXPECT_TRUE(concluidas().isEmpty());
}

TEST_F(LeitorBalancaTest, ACodeReadWhileTheBoxIsHandledIsNotLost) {
    iniciar(kLinhaSerial);
    ler(kCodigo);
    pesar(1, {"ST,GS,012.480kg"});
    // This code arrives after the first box's reading is sent but before that box is concluded. It
    // must wait and become the second box.
    ler(kCodigo2);  // during the first box's weighing
    ASSERT_TRUE(aguardar([this] { return concluidas().size() == 1; }));
    // The second weighing starts only after the first box is concluded, which shows the queued
    // code was kept.
    pesar(2, {"ST,GS,010.000kg"});
    ASSERT_TRUE(aguardar([this] { return concluidas().size() == 2; }));
    EXPECT_EQ(concluidas().at(1), QString::fromLatin1(kCodigo2) + QStringLiteral("10000g"));
}

TEST_F(LeitorBalancaTest, AStationWithoutScalesOrSerialPortsDoesNotStart) {
    const struct {
        const char* ajuste;
        const char* desfazer;
        QString aviso;
    } casos[] = {
        {"UPDATE orvex_pcp.parametro_balanca_item SET padrao = 0",
         "UPDATE orvex_pcp.parametro_balanca_item SET padrao = 1 WHERE id_parametro_balanca_item = "
         "1",
         QStringLiteral("ATENÇÃO! Não existem balanças parametrizadas. Por favor verifique.")},
        {"UPDATE orvex_pcp.parametro_balanca SET terminal_sem_porta_serial = 1",
         "UPDATE orvex_pcp.parametro_balanca SET terminal_sem_porta_serial = 0",
         QStringLiteral("ATENÇÃO! Terminal sem porta serial configurada. Por favor verifique.")},
    };
    for (const auto& caso : casos) {
        executar(QString::fromUtf8(caso.ajuste));
        operador.limpar();
        iniciar(kLinhaSerial);
        EXPECT_EQ(thread(), nullptr) << caso.ajuste;
        EXPECT_FALSE(producao->rodando());
        EXPECT_TRUE(operador.linhas().contains(host::kTituloAdvertencia() + QStringLiteral(": ") +
                                               caso.aviso))
            << operador.linhas().join(QLatin1Char('|')).toStdString();
        executar(QString::fromUtf8(caso.desfazer));
    }
}

// The station's default item is the IP scale; the test plays it.
class BalancaIpTest : public LinhaFixture {
protected:
    // Port 0 lets the system choose a free port. Item 1 stops being the default, and item 2
    // becomes the default with that port, so the station connects to this server as its scale.
    BalancaIpTest() : leitor(portas.terminal(QStringLiteral("COM2"))) {
        servidor.listen(QHostAddress::LocalHost, 0);
        executar(
            QStringLiteral("UPDATE orvex_pcp.parametro_balanca_item SET padrao = 0 "
                           "WHERE id_parametro_balanca_item = 1"));
        executar(QStringLiteral("UPDATE orvex_pcp.parametro_balanca_item SET padrao = 1, "
                                "ip_porta = :p WHERE id_parametro_balanca_item = 2"),
                 {{"p", double(servidor.serverPort())}});
        // Frames start with STX.
        executar(QStringLiteral("UPDATE orvex_pcp.parametro_balanca SET inicio_string = 2"));
    }

    // A frame: STX and 25 characters, the weight field at 7.
    static QByteArray quadro(const QByteArray& peso) {
        // "ST,GS," plus a 7-character weight plus "kg" is 15 characters, padded with blanks to 25.
        // With STX in front, each frame is 26 bytes.
        return "\x02" + (QByteArray("ST,GS,") + peso + "kg").leftJustified(25, ' ');
    }

    MapaDePortasDeTeste portas;
    PseudoTerminal& leitor;
    QTcpServer servidor;
};

TEST_F(BalancaIpTest, FramesSplitAcrossWritesAndASilentScaleNeverReusesAWeight) {
    iniciar(kLinhaSerial);
    // The station is the client here: the test waits for it to connect, then plays the scale over
    // that socket.
    ASSERT_TRUE(aguardar([this] { return servidor.hasPendingConnections(); }));
    QTcpSocket* balanca = servidor.nextPendingConnection();

    leitor.enviar(kCodigo + "\r");
    ASSERT_TRUE(aguardar([this] { return producao->status() == QStringLiteral("Lendo Peso..."); }));
    // "lixo" takes bytes 0–3, the first frame bytes 4–29, "xx" bytes 30–31 and the second frame
    // bytes 32–57. The first write cuts inside the first frame after its STX and five characters,
    // and the third write carries the junk and the whole second frame.
    const QByteArray fluxo = "lixo" + quadro("011.000") + "xx" + quadro("012.480");
    // Split in the middle of the frames.
    for (const QByteArray& parte : {fluxo.left(10), fluxo.mid(10, 20), fluxo.mid(30)}) {
        balanca->write(parte);
        balanca->flush();
        // A short event pass after each write makes it likely that the station receives the pieces
        // as separate reads.
        esvaziarEventos(50);
    }
    ASSERT_TRUE(aguardar([this] { return concluidas().size() == 1; }));
    // Only the last complete frame in the window counts: 012.480 gives 12480g.
    EXPECT_EQ(concluidas().at(0), QString::fromLatin1(kCodigo) + QStringLiteral("12480g"));

    // The next box gets nothing from the scale.
    leitor.enviar(kCodigo2 + "\r");
    // Nothing is written for the second box, so the frames already consumed must not be reused;
    // the box fails with ERROR_0002.
    ASSERT_TRUE(aguardar([this] { return mensagens() == QStringList{console::ERROR_0002()}; }));
    EXPECT_EQ(concluidas().size(), 1);
}

TEST_F(BalancaIpTest, FramesItCannotReadNeverGiveThePreviousBoxsWeight) {
    iniciar(kLinhaSerial);
    ASSERT_TRUE(aguardar([this] { return servidor.hasPendingConnections(); }));
    QTcpSocket* balanca = servidor.nextPendingConnection();
    const auto pesar = [&](const QByteArray& codigo, const QByteArray& peso) {
        leitor.enviar(codigo + "\r");
        ASSERT_TRUE(
            aguardar([this] { return producao->status() == QStringLiteral("Lendo Peso..."); }));
        balanca->write(quadro(peso));
        balanca->flush();
    };
    pesar(kCodigo, "012.480");
    ASSERT_TRUE(aguardar([this] { return concluidas().size() == 1; }));
    // Waiting for the status to leave "Lendo Peso..." means the next pesar call sees the second
    // box's weighing, not the end of the first one.
    ASSERT_TRUE(aguardar([this] { return producao->status() != QStringLiteral("Lendo Peso..."); }));

    // The frame is well formed but its weight field has no number. The box fails instead of taking
    // 12.48 kg from the box before.
    pesar(kCodigo2, "0#?x480");
    ASSERT_TRUE(aguardar([this] { return !mensagens().isEmpty(); }));
    EXPECT_EQ(mensagens(), QStringList{console::ERROR_0002()});
    EXPECT_EQ(concluidas().size(), 1);
}

}  // namespace
