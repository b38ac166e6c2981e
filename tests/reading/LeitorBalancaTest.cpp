// Line 04: a serial pre-label reader with a serial scale (the station's default item) or an
// IP scale, on pseudo-terminals and a loopback socket.

#include "LeitorBalancaFixture.h"
#include "console/CatalogoErros.h"

namespace {

using erpdb::teste::executar;

TEST_F(LeitorBalancaTest, TheLastWeightOfTheWindowOnTheDefaultScaleMakesTheEvent) {
    // The station also has an IP scale item: the serial default item binds the scale.
    iniciar(kLinhaSerial);
    ler(kCodigo);
    pesar(1, {"ST,GS,011.000kg", "ST,GS,012.480kg"});
    ASSERT_TRUE(aguardar([this] { return concluidas().size() == 1; }));
    EXPECT_EQ(concluidas().at(0), QString::fromLatin1(kCodigo) + QStringLiteral("12480g"));
}

TEST_F(LeitorBalancaTest, ReaderCodesThatFailTheirBox) {
    iniciar(kLinhaSerial);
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
        {"00010010100040A0001R1012%", console::ERROR_0001(),
         QStringLiteral("00010010100040A0001R1012%")},
        {"0001001010009999999R1012%", console::ERROR_0004(),
         QStringLiteral("0001001010009999999R1012%")},
    };
    QStringList esperadas;
    for (const auto& caso : casos) {
        ler(caso.codigo);
        esperadas << caso.erro;
        ASSERT_TRUE(aguardar([&] { return mensagens() == esperadas; }))
            << caso.codigo.toStdString() << ": "
            << mensagens().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ultimaLinha("string_plc").toText(), caso.evento);
    }
    EXPECT_TRUE(concluidas().isEmpty());
}

TEST_F(LeitorBalancaTest, WeighingsThatFailTheirBox) {
    iniciar(kLinhaSerial);
    // A silent scale.
    ler(kCodigo);
    ASSERT_TRUE(aguardar([this] { return mensagens() == QStringList{console::ERROR_0002()}; }));
    // A garbled product code is weighed, then fails.
    ler("00010X1010004000001R1012%");
    pesar(2, {"ST,GS,012.480kg"});
    ASSERT_TRUE(aguardar([this] { return mensagens().size() == 2; }));
    EXPECT_EQ(mensagens().at(1), console::ERROR_0001()) << mensagens().at(1).toStdString();
    EXPECT_TRUE(concluidas().isEmpty());
}

TEST_F(LeitorBalancaTest, ACodeReadWhileTheBoxIsHandledIsNotLost) {
    iniciar(kLinhaSerial);
    ler(kCodigo);
    pesar(1, {"ST,GS,012.480kg"});
    ler(kCodigo2);  // during the first box's weighing
    ASSERT_TRUE(aguardar([this] { return concluidas().size() == 1; }));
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
        EXPECT_EQ(modelo->threadAtual(), nullptr) << caso.ajuste;
        EXPECT_EQ(modelo->legendaBotao(), console::textos::kIniciar());
        EXPECT_TRUE(operador.linhas().contains(host::kTituloAdvertencia() + QStringLiteral(": ") +
                                               caso.aviso))
            << operador.linhas().join(QLatin1Char('|')).toStdString();
        executar(QString::fromUtf8(caso.desfazer));
    }
}

// The station's default item is the IP scale; the test plays it.
class BalancaIpTest : public LinhaFixture {
protected:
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
        return "\x02" + (QByteArray("ST,GS,") + peso + "kg").leftJustified(25, ' ');
    }

    MapaDePortasDeTeste portas;
    PseudoTerminal& leitor;
    QTcpServer servidor;
};

TEST_F(BalancaIpTest, FramesSplitAcrossWritesAndASilentScaleNeverReusesAWeight) {
    iniciar(kLinhaSerial);
    ASSERT_TRUE(aguardar([this] { return servidor.hasPendingConnections(); }));
    QTcpSocket* balanca = servidor.nextPendingConnection();

    leitor.enviar(kCodigo + "\r");
    ASSERT_TRUE(aguardar([this] { return modelo->status() == QStringLiteral("Lendo Peso..."); }));
    const QByteArray fluxo = "lixo" + quadro("011.000") + "xx" + quadro("012.480");
    // Split in the middle of the frames.
    for (const QByteArray& parte : {fluxo.left(10), fluxo.mid(10, 20), fluxo.mid(30)}) {
        balanca->write(parte);
        balanca->flush();
        esvaziarEventos(50);
    }
    ASSERT_TRUE(aguardar([this] { return concluidas().size() == 1; }));
    EXPECT_EQ(concluidas().at(0), QString::fromLatin1(kCodigo) + QStringLiteral("12480g"));

    // The next box gets nothing from the scale.
    leitor.enviar(kCodigo2 + "\r");
    ASSERT_TRUE(aguardar([this] { return mensagens() == QStringList{console::ERROR_0002()}; }));
    EXPECT_EQ(concluidas().size(), 1);
}

}  // namespace
