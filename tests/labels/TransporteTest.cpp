// Print transport: EnviarImpressora, ImprimirArquivoPorta and ImprimirArquivoSpool against
// real files, a loopback raw-TCP printer and a private CUPS daemon.
#include "CupsPrivado.h"
#include "OuvinteTcp.h"
#include "labels/MensagensEtiqueta.h"
#include "labels/PortaImpressora.h"
#include "labels/TransporteArquivo.h"
#include "labels/U_EtiquetaZPL.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "support/Excecao.h"

using namespace labels;

namespace {

// One message delivered through the Mensageiro: its text, its font size and whether the error
// sound plays.
struct Aviso {
    QString texto;
    int fonte;
    bool som;
};

class Transporte : public ::testing::Test {
protected:
    QString caminho(const QString& nome) const { return m_pasta.filePath(nome); }
    QByteArray ler(const QString& nome) const {
        QFile f(caminho(nome));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }
    // WriteOnly truncates any earlier content. A failed open is only an expectation failure, and
    // the full path is still returned.
    QString gravarArquivo(const QString& nome, const QByteArray& conteudo) const {
        QFile f(caminho(nome));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(conteudo);
        return caminho(nome);
    }
    // The lambda captures this, so it must not outlive the fixture. Messages are appended in the
    // order they arrive.
    Mensageiro mensageiro() {
        return [this](const QString& texto, int fonte, bool som) {
            m_avisos.push_back({texto, fonte, som});
        };
    }

    QTemporaryDir m_pasta;
    std::vector<Aviso> m_avisos;
};

// "ação" in Windows-1252.
const QByteArray kAcaoCp1252("a\xE7\xE3o");

TEST_F(Transporte, EnviarImpressoraWritesUtf8AndCrLfReplacingWhatThePortHeld) {
    // The port holds longer content first; only the new label may remain afterwards, with UTF-8
    // for ç and ã and a CRLF added.
    gravarArquivo(QStringLiteral("porta"), "old content that is longer");
    EnviarImpressora(QStringLiteral("^XA^FDação^XZ"), caminho(QStringLiteral("porta")));
    EXPECT_EQ(ler(QStringLiteral("porta")), QByteArray("^XA^FDa\xC3\xA7\xC3\xA3o^XZ\r\n"));

    // A text made only of blanks and line breaks sends nothing, so the port file is never created.
    EnviarImpressora(QStringLiteral("  \r\n "), caminho(QStringLiteral("branco")));
    EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("branco"))));
}

TEST_F(Transporte, EnviarImpressoraReachesLptThroughThePortMap) {
    // STATION_PORT_MAP names a folder where LPT1 is a link to the device file lp0, and writing to
    // LPT1 lands in lp0.
    QDir().mkpath(caminho(QStringLiteral("mapa")));
    gravarArquivo(QStringLiteral("lp0"), "");
    ASSERT_TRUE(QFile::link(caminho(QStringLiteral("lp0")), caminho(QStringLiteral("mapa/LPT1"))));
    qputenv("STATION_PORT_MAP", QFile::encodeName(caminho(QStringLiteral("mapa"))));
    EnviarImpressora(QStringLiteral("^XA^XZ"), QStringLiteral("LPT1"));
    // The variable is unset right after the send, so no later test resolves ports through this
    // map.
    qunsetenv("STATION_PORT_MAP");
    EXPECT_EQ(ler(QStringLiteral("lp0")), QByteArray("^XA^XZ\r\n"));
}

TEST_F(Transporte, EnviarImpressoraFailsWithTheStepMessage) {
    // The port's folder does not exist, so the open fails and the exception names the port.
    const QString porta = caminho(QStringLiteral("sem/pasta/porta"));
    EXPECT_EQ(
        mensagemDaExcecao<ErroEtiqueta>([&] { EnviarImpressora(QStringLiteral("^XA^XZ"), porta); }),
        QStringLiteral("Problemas ao abrir a porta ") + porta + QStringLiteral(" da impressora !"));
}

TEST_F(Transporte, EnviarImpressoraSendsToARawTcpPrinter) {
    OuvinteTcp impressora;
    EnviarImpressora(QStringLiteral("^XA^FDação^XZ"),
                     QStringLiteral("tcp://127.0.0.1:%1").arg(impressora.porta()));
    ASSERT_TRUE(impressora.esperar(1));
    EXPECT_EQ(impressora.recebidos().front(), QByteArray("^XA^FDa\xC3\xA7\xC3\xA3o^XZ\r\n"));
}

TEST_F(Transporte, ARawTcpPrinterThatRefusesIsNamedInTheError) {
    quint16 portaFechada;
    {
        // The listener is destroyed at the end of the block, and the printer is then expected to
        // refuse connections on its port.
        OuvinteTcp efemero;
        portaFechada = efemero.porta();
    }
    const QString porta = QStringLiteral("tcp://127.0.0.1:%1").arg(portaFechada);
    EXPECT_EQ(
        mensagemDaExcecao<ErroEtiqueta>([&] { EnviarImpressora(QStringLiteral("^XA^XZ"), porta); }),
        QStringLiteral("Problemas ao abrir a porta tcp://127.0.0.1:%1 da impressora !")
            .arg(portaFechada));
    // An address with no host or port, or with a port that is not a number, fails before any
    // connection is tried. It has its own message, "abrir conexão".
    for (const QString& invalida : {QStringLiteral("tcp://"), QStringLiteral("tcp://host:porta")}) {
        EXPECT_EQ(mensagemDaExcecao<ErroEtiqueta>(
                      [&] { EnviarImpressora(QStringLiteral("^XA^XZ"), invalida); }),
                  QStringLiteral("Problemas ao abrir conexão com a porta ") + invalida +
                      QStringLiteral(" da impressora !"));
    }
}

// A printer that does not take the whole label is a failure, never a label reported
// printed; the whole send is bounded by the port's time-out. The long label is more than a
// loopback printer that does not read acknowledges.
TEST_F(Transporte, ARawTcpPrinterThatDoesNotTakeEverythingFails) {
    // A 500 ms time-out bounds every failing case below, which would otherwise wait for the
    // default time-out.
    const TempoLimiteImpressoraCurto tempoLimite(std::chrono::milliseconds(500));
    const QByteArray curta("^XA^FDcaixa^FS^XZ");
    // 4 MiB of 'x'. The short label checks that even a label small enough to fit the buffers fails
    // when the connection never completes.
    const QByteArray longa(4 * 1024 * 1024, 'x');
    const struct {
        OuvinteTcp::Comportamento comportamento;
        const char* nome;
        QByteArray texto;
    } casos[] = {
        {OuvinteTcp::Comportamento::FecharAoAceitar, "closes at once", longa},
        {OuvinteTcp::Comportamento::ResetarAoLer, "resets after one byte", longa},
        {OuvinteTcp::Comportamento::NuncaLer, "never reads", longa},
        {OuvinteTcp::Comportamento::NuncaAtender, "never answers", curta},
        {OuvinteTcp::Comportamento::NuncaAtender, "never answers", longa},
    };
    for (const auto& caso : casos) {
        // One listener per case takes both tries in turn: first EnviarImpressora, then
        // ImprimirArquivoPorta.
        OuvinteTcp impressora(caso.comportamento);
        const QString porta = QStringLiteral("tcp://127.0.0.1:%1").arg(impressora.porta());
        // EnviarImpressora fails by throwing. ImprimirArquivoPorta fails by returning true and
        // sending exactly one message.
        EXPECT_THROW(EnviarImpressora(QString::fromLatin1(caso.texto), porta), ErroEtiqueta)
            << caso.nome << ", " << caso.texto.size() << " bytes";

        // The messages are cleared for each case, so the count of 1 is this case's alone.
        m_avisos.clear();
        const QString arquivo = gravarArquivo(QStringLiteral("etiqueta"), caso.texto);
        EXPECT_TRUE(ImprimirArquivoPorta(arquivo, porta, mensageiro()))
            << caso.nome << ", " << caso.texto.size() << " bytes";
        EXPECT_EQ(m_avisos.size(), 1u) << caso.nome;
    }
}

// A slow printer that reads only after the time-out gets a reset: the label it was not
// sent in time never comes out late, after the box was told its label failed.
TEST_F(Transporte, ARawTcpPrinterTooSlowForTheTimeOutGetsNothingLate) {
    const TempoLimiteImpressoraCurto tempoLimite(std::chrono::milliseconds(300));
    OuvinteTcp impressora(OuvinteTcp::Comportamento::NuncaLer);
    // 12 KiB, more than the few kilobytes a printer that does not read takes before soltar().
    const QByteArray etiqueta(12 * 1024, 'x');
    PortaImpressora porta(QStringLiteral("tcp://127.0.0.1:%1").arg(impressora.porta()));
    ASSERT_TRUE(porta.atribuir());
    ASSERT_TRUE(porta.abrir());
    // The write succeeds because the bytes are queued on the socket, not taken by the printer.
    // fechar() then fails once the 300 ms run out.
    ASSERT_TRUE(porta.gravar(etiqueta)) << porta.erro().toStdString();  // queued, not taken
    EXPECT_FALSE(porta.fechar());

    // Once released, the printer reads to the peer's end or its reset. It must find less than the
    // whole label, since the rest was never sent.
    impressora.soltar();
    ASSERT_TRUE(impressora.esperar(1));
    EXPECT_LT(impressora.recebidos().front().size(), etiqueta.size());
}

// A printer that acknowledged the whole label has it, whether or not it ever closes.
TEST_F(Transporte, ARawTcpPrinterThatNeverClosesHasPrinted) {
    const TempoLimiteImpressoraCurto tempoLimite(std::chrono::seconds(2));
    // A short label and one of 64 KiB. The printer reads each to the end and then keeps the
    // connection open.
    for (const QByteArray& texto : {QByteArray("^XA^FDcaixa^FS^XZ"), QByteArray(64 * 1024, 'x')}) {
        OuvinteTcp impressora(OuvinteTcp::Comportamento::NuncaFechar);
        const QString porta = QStringLiteral("tcp://127.0.0.1:%1").arg(impressora.porta());
        EXPECT_NO_THROW(EnviarImpressora(QString::fromLatin1(texto), porta)) << texto.size();
        ASSERT_TRUE(impressora.esperar(1));
        EXPECT_EQ(impressora.recebidos().front(), texto + "\r\n");

        // A fresh listener for the file transport, so its count starts at one.
        OuvinteTcp outra(OuvinteTcp::Comportamento::NuncaFechar);
        m_avisos.clear();
        const QString arquivo = gravarArquivo(QStringLiteral("etiqueta"), texto);
        const bool falhou = ImprimirArquivoPorta(
            arquivo, QStringLiteral("tcp://127.0.0.1:%1").arg(outra.porta()), mensageiro());
        // ImprimirArquivoPorta returns true on failure, so false here means printed.
        EXPECT_FALSE(falhou);
        // The streamed text is only evaluated when the expectation fails, that is when m_avisos is
        // not empty, so front() is valid there.
        EXPECT_TRUE(m_avisos.empty()) << m_avisos.front().texto.toStdString();
        ASSERT_TRUE(outra.esperar(1));
        EXPECT_EQ(outra.recebidos().front(), texto + "\r\n");
    }
}

// A port name of a device whose device is missing is an error and never becomes a file,
// neither through the port map nor at the device's own path.
TEST_F(Transporte, AMissingDeviceIsAnErrorAndNoFileIsCreated) {
    QDir().mkpath(caminho(QStringLiteral("mapa")));
    // LPT2 is mapped to lp1, which does not exist, so the map holds a link pointing at nothing.
    const QString dispositivoMapeado = caminho(QStringLiteral("lp1"));
    ASSERT_TRUE(QFile::link(dispositivoMapeado, caminho(QStringLiteral("mapa/LPT2"))));
    const QString dispositivoPadrao = QStringLiteral("/dev/lp8");
    // The device that LPT9 falls back to must be absent on this machine for the case to mean
    // anything.
    ASSERT_FALSE(QFile::exists(dispositivoPadrao));

    qputenv("STATION_PORT_MAP", QFile::encodeName(caminho(QStringLiteral("mapa"))));
    const struct {
        const char* porta;
        QString dispositivo;
    } casos[] = {{"LPT2", dispositivoMapeado}, {"LPT9", dispositivoPadrao}};
    for (const auto& caso : casos) {
        const QString porta = QLatin1String(caso.porta);
        try {
            EnviarImpressora(QStringLiteral("^XA^XZ"), porta);
            ADD_FAILURE() << "no error for " << caso.porta;
        } catch (const ErroEtiqueta& e) {
            // Both names fail with the message for opening the port, not the one for the
            // connection.
            EXPECT_EQ(e.message(), QStringLiteral("Problemas ao abrir a porta ") + porta +
                                       QStringLiteral(" da impressora !"));
        }
        const QString arquivo = gravarArquivo(QStringLiteral("etiqueta"), "^XA^XZ");
        // The same file sent through ImprimirArquivoPorta fails too, and neither the link's target
        // nor the device path may have been created as a file.
        EXPECT_TRUE(ImprimirArquivoPorta(arquivo, porta, mensageiro())) << caso.porta;
        EXPECT_FALSE(QFile::exists(caso.dispositivo)) << caso.porta;
        QFile::remove(caso.dispositivo);  // should a fault have made one
    }
    // The map is unset so later tests see no mapped ports.
    qunsetenv("STATION_PORT_MAP");
}

TEST_F(Transporte, ImprimirArquivoPortaJoinsTheLinesInTheStationCodePage) {
    const QString arquivo =
        gravarArquivo(QStringLiteral("etiqueta_1"), "^XA\r\n^FD" + kAcaoCp1252 + "^FS\r\n^XZ\r\n");
    EXPECT_FALSE(ImprimirArquivoPorta(arquivo, caminho(QStringLiteral("porta")), mensageiro()));
    // The lines are joined without their CRLFs and one CRLF ends the whole text. The code-page
    // bytes pass unchanged, unlike EnviarImpressora, which writes UTF-8.
    EXPECT_EQ(ler(QStringLiteral("porta")), "^XA^FD" + kAcaoCp1252 + "^FS^XZ\r\n");
    EXPECT_TRUE(m_avisos.empty());
}

TEST_F(Transporte, ImprimirArquivoPortaEdgeCases) {
    // An empty print file counts as printed and sends nothing.
    const QString vazio = gravarArquivo(QStringLiteral("vazio"), "");
    // An empty file returns false (printed), and the port file is never created.
    EXPECT_FALSE(ImprimirArquivoPorta(vazio, caminho(QStringLiteral("porta")), mensageiro()));
    EXPECT_FALSE(QFile::exists(caminho(QStringLiteral("porta"))));

    // A missing print file fails without a message.
    EXPECT_TRUE(ImprimirArquivoPorta(caminho(QStringLiteral("nao_existe")),
                                     caminho(QStringLiteral("porta")), mensageiro()));
    EXPECT_TRUE(m_avisos.empty());

    // "prn" in lower case is a file of that name, not the default printer.
    const QString arquivo = gravarArquivo(QStringLiteral("etiqueta"), "^XA^XZ\r\n");
    const QString anterior = QDir::currentPath();
    // The working folder is moved into the test's folder so the relative name "prn" lands there.
    // It is put back before the check.
    QDir::setCurrent(m_pasta.path());
    EXPECT_FALSE(ImprimirArquivoPorta(arquivo, QStringLiteral("prn"), mensageiro()));
    QDir::setCurrent(anterior);
    EXPECT_EQ(ler(QStringLiteral("prn")), QByteArray("^XA^XZ\r\n"));

    // A port that cannot be opened is reported (font 20, error sound) and fails.
    const QString porta = caminho(QStringLiteral("sem/pasta"));
    // The same print file, now sent to a port whose folder is missing.
    EXPECT_TRUE(ImprimirArquivoPorta(arquivo, porta, mensageiro()));
    ASSERT_EQ(m_avisos.size(), 1u);
    EXPECT_EQ(m_avisos[0].texto, QStringLiteral("Problemas ao abrir a porta ") + porta +
                                     QStringLiteral(" da impressora !"));
    EXPECT_EQ(m_avisos[0].fonte, 20);
    EXPECT_TRUE(m_avisos[0].som);
}

TEST_F(Transporte, ImprimirArquivoPortaSendsToARawTcpPrinter) {
    OuvinteTcp impressora;
    const QString arquivo =
        gravarArquivo(QStringLiteral("etiqueta"), "^XA\r\n^FD" + kAcaoCp1252 + "^XZ\r\n");
    EXPECT_FALSE(ImprimirArquivoPorta(
        arquivo, QStringLiteral("tcp://127.0.0.1:%1").arg(impressora.porta()), mensageiro()));
    ASSERT_TRUE(impressora.esperar(1));
    // The TCP printer gets the same joined, code-page bytes as a file port would.
    EXPECT_EQ(impressora.recebidos().front(), "^XA^FD" + kAcaoCp1252 + "^XZ\r\n");
}

// The default printer and the spooler: a private CUPS daemon whose default queue forwards
// to a loopback printer.
class TransporteCups : public Transporte {
protected:
    void SetUp() override {
        const QString motivo = CupsPrivado::motivoParaPular();
        // Without a usable CUPS daemon the whole test is skipped; each test otherwise starts its
        // own daemon.
        if (!motivo.isEmpty()) {
            GTEST_SKIP() << motivo.toStdString();
        }
    }
};

// Both names mean the default printer for both ways of sending, and never a file of that
// name in the working folder.
TEST_F(TransporteCups, TsprnAndPrnPrintOnTheDefaultPrinter) {
    OuvinteTcp impressora;
    CupsPrivado cups(impressora.porta());
    cups.usar();
    const QString anterior = QDir::currentPath();
    // In the test's folder, a file wrongly created under the name TSPRN or PRN would show up in
    // the relative QFile::exists check.
    QDir::setCurrent(m_pasta.path());

    const QString arquivo =
        gravarArquivo(QStringLiteral("etiqueta"), "^XA\r\n^FD" + kAcaoCp1252 + "^XZ\r\n");
    // Two labels are sent for each name, four in all, and esperar waits for each one as the count
    // grows.
    size_t recebidos = 0;
    for (const QString& porta : {QStringLiteral("TSPRN"), QStringLiteral("PRN")}) {
        EnviarImpressora(QStringLiteral("^XA^FDação^XZ"), porta);
        ASSERT_TRUE(impressora.esperar(++recebidos)) << porta.toStdString();
        // EnviarImpressora sends the text as UTF-8 with a CRLF, even through the default printer.
        EXPECT_EQ(impressora.recebidos().back(), QByteArray("^XA^FDa\xC3\xA7\xC3\xA3o^XZ\r\n"));

        EXPECT_FALSE(ImprimirArquivoPorta(arquivo, porta, mensageiro()));
        ASSERT_TRUE(impressora.esperar(++recebidos)) << porta.toStdString();
        // ImprimirArquivoPorta sends the file's code-page bytes joined, as for a plain port.
        EXPECT_EQ(impressora.recebidos().back(), "^XA^FD" + kAcaoCp1252 + "^XZ\r\n");
        EXPECT_FALSE(QFile::exists(porta)) << porta.toStdString();
    }
    QDir::setCurrent(anterior);
    EXPECT_TRUE(m_avisos.empty());
}

TEST_F(TransporteCups, TheSpoolerGetsThePrintFileUnchanged) {
    OuvinteTcp impressora;
    CupsPrivado cups(impressora.porta());
    cups.usar();

    // Mixed line endings and no final CRLF: the spooler must pass these bytes exactly, not joined
    // as the port transport does.
    const QByteArray conteudo = "^XA\n^FD" + kAcaoCp1252 + "^FS\r\n^XZ";
    const QString arquivo = gravarArquivo(QStringLiteral("etiqueta_00004711"), conteudo);
    // ImprimirArquivoSpool returns 0 on success.
    EXPECT_EQ(ImprimirArquivoSpool(arquivo, QString(), mensageiro()), 0);
    ASSERT_TRUE(impressora.esperar(1));
    EXPECT_EQ(impressora.recebidos()[0], conteudo);
    EXPECT_TRUE(m_avisos.empty());
}

TEST_F(TransporteCups, WithoutADefaultPrinterTheSpoolerAndTsprnFail) {
    // Built with port 0, the daemon offers no default printer, which the expectations below rely
    // on.
    CupsPrivado cups(0);
    cups.usar();

    const QString arquivo = gravarArquivo(QStringLiteral("etiqueta"), "^XA^XZ");
    // A nonzero result and one message at font 9 with the error sound.
    EXPECT_NE(ImprimirArquivoSpool(arquivo, QString(), mensageiro()), 0);
    ASSERT_EQ(m_avisos.size(), 1u);
    EXPECT_EQ(
        m_avisos[0].texto,
        QStringLiteral("Impressora Padrão não localizada !\rCaso não exista impressora Padrão "
                       "Instale uma ou use impressão diretamente para porta da Impressora "
                       "selecionando por exemplo a porta \"LPT1\"!"));
    EXPECT_EQ(m_avisos[0].fonte, 9);
    EXPECT_TRUE(m_avisos[0].som);

    // TSPRN through EnviarImpressora throws the connection message. PRN through
    // ImprimirArquivoPorta reports the same kind of message and returns true.
    EXPECT_EQ(mensagemDaExcecao<ErroEtiqueta>(
                  [] { EnviarImpressora(QStringLiteral("^XA^XZ"), QStringLiteral("TSPRN")); }),
              QStringLiteral("Problemas ao abrir conexão com a porta TSPRN da impressora !"));
    EXPECT_TRUE(ImprimirArquivoPorta(arquivo, QStringLiteral("PRN"), mensageiro()));
    EXPECT_EQ(m_avisos.back().texto,
              QStringLiteral("Problemas ao abrir conexão com a porta PRN da impressora !"));
}

}  // namespace
