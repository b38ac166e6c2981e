/*
 * Runs the line-sim program as a child process on a copy of the demo database and plays the
 * station's side against it. That side is a TCP client or server, the pseudo-terminal ends it
 * creates in a port-map folder, or an OPC station working through the station's library. Ports
 * come from portaLivre, the printer's port goes into the database options, and the PLC's address
 * travels in STATION_PLC_ADDRESS, which the child inherits. Each test checks what the station
 * received, the lines line-sim printed and its exit code: 2 for bad arguments, 1 when its wait for
 * the station ran out, and 0 otherwise.
 */
#include "Espera.h"
#include "erpdb/BancoTeste.h"
#include "erpdb/Consulta.h"
#include "opc/EstacaoOpc.h"
#include "opc/SegurancaOpcUaTeste.h"

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

using erpdb::teste::BancoTeste;

constexpr int kLimiteMs = linesim::teste::kLimiteMs;

// codigo stays -1 when the process did not finish, and erro then says so.
struct Execucao {
    int codigo = -1;
    QString saida;
    QString erro;
};

// A child still running at limiteMs is killed and reaped, so it never outlives the test; the -1
// code then fails any check on the exit code, and erro explains why.
Execucao executarLineSim(const QStringList& argumentos, int limiteMs = kLimiteMs) {
    QProcess processo;
    processo.start(QStringLiteral(LINE_SIM), argumentos);
    Execucao execucao;
    if (!processo.waitForFinished(limiteMs)) {
        processo.kill();
        processo.waitForFinished();
        execucao.erro = QStringLiteral("line-sim did not finish");
        return execucao;
    }
    execucao.codigo = processo.exitCode();
    execucao.saida = QString::fromUtf8(processo.readAllStandardOutput());
    execucao.erro = QString::fromUtf8(processo.readAllStandardError());
    return execucao;
}

// Listens on port 0, reads the port and closes the server on return, leaving a port that was free
// a moment ago for line-sim to take.
quint16 portaLivre() {
    QTcpServer livre;
    livre.listen(QHostAddress::LocalHost, 0);
    return livre.serverPort();
}

// A demo database whose printer port is free, so that no other suite's port is taken.
erpdb::OpcoesPlantaDemo opcoesComImpressoraLivre(quint16 porta) {
    erpdb::OpcoesPlantaDemo opcoes;
    opcoes.portaImpressora = QStringLiteral("127.0.0.1:%1").arg(porta);
    return opcoes;
}

// Every case must end with exit code 2 and have its fragment somewhere in stderr; contains lets
// the message carry more, such as the path for "no database at".
TEST(LineSim, ArgumentosQueNaoRodamDizemPorque) {
    BancoTeste banco(BancoTeste::Conteudo::PlantaDemo, opcoesComImpressoraLivre(portaLivre()));
    const QString db = banco.caminho();
    QTemporaryDir vazia;
    struct Caso {
        QStringList argumentos;
        const char* mensagem;
    };
    const Caso casos[] = {
        {{}, "--line and --db are required"},
        {{QStringLiteral("--line"), QStringLiteral("1")}, "--line and --db are required"},
        {{QStringLiteral("--line"), QStringLiteral("um"), QStringLiteral("--db"), db},
         "--line wants a whole number"},
        {{QStringLiteral("--line"), QStringLiteral("1"), QStringLiteral("--db"), db,
          QStringLiteral("--boxes"), QStringLiteral("0")},
         "--boxes wants a whole number of at least 1"},
        {{QStringLiteral("--line"), QStringLiteral("1"), QStringLiteral("--db"), db,
          QStringLiteral("--scenario"), QStringLiteral("some")},
         "--scenario is good, errors or mixed"},
        {{QStringLiteral("--line"), QStringLiteral("1"), QStringLiteral("--db"), db,
          QStringLiteral("--speed"), QStringLiteral("2")},
         "unknown option --speed"},
        {{QStringLiteral("--line"), QStringLiteral("1"), QStringLiteral("--db")},
         "--db wants a value"},
        {{QStringLiteral("--line"), QStringLiteral("1"), QStringLiteral("--db"), db,
          QStringLiteral("extra")},
         "unexpected argument \"extra\""},
        {{QStringLiteral("--line"), QStringLiteral("1"), QStringLiteral("--db"),
          vazia.filePath(QStringLiteral("nada.db"))},
         "no database at"},
        {{QStringLiteral("--line"), QStringLiteral("99"), QStringLiteral("--db"), db},
         "no production line 99"},
        {{QStringLiteral("--line"), QStringLiteral("1"), QStringLiteral("--db"), db,
          QStringLiteral("--missing-tag"), QStringLiteral("CB1_Estacao")},
         "--missing-tag is for an Asuan line; line 1 has no PLC"},
        {{QStringLiteral("--line"), QStringLiteral("4"), QStringLiteral("--db"), db,
          QStringLiteral("--port-map"), vazia.filePath(QStringLiteral("nada"))},
         "a reader line needs a port-map folder"},
        {{QStringLiteral("--line"), QStringLiteral("3"), QStringLiteral("--db"), db,
          QStringLiteral("--plc"), QStringLiteral("opcua"), QStringLiteral("--opcua-security"),
          QStringLiteral("Encrypt")},
         "--opcua-security is None, Sign or SignAndEncrypt, not \"Encrypt\""},
        {{QStringLiteral("--line"), QStringLiteral("3"), QStringLiteral("--db"), db,
          QStringLiteral("--plc"), QStringLiteral("opcua"), QStringLiteral("--opcua-security"),
          QStringLiteral("Sign")},
         "--opcua-security Sign wants --opcua-pki"},
        {{QStringLiteral("--line"), QStringLiteral("3"), QStringLiteral("--db"), db,
          QStringLiteral("--plc"), QStringLiteral("opcua"), QStringLiteral("--opcua-user"),
          QStringLiteral("operador")},
         "--opcua-user and --opcua-password-file go together"},
        {{QStringLiteral("--line"), QStringLiteral("3"), QStringLiteral("--db"), db,
          QStringLiteral("--opcua-user"), QStringLiteral("operador"),
          QStringLiteral("--opcua-password-file"), vazia.filePath(QStringLiteral("senha"))},
         "the --opcua- options are for --plc opcua"},
    };
    for (const Caso& caso : casos) {
        // Names the failing argument list, since every case fails on the same line.
        SCOPED_TRACE(caso.argumentos.join(QLatin1Char(' ')).toStdString());
        const Execucao execucao = executarLineSim(caso.argumentos);
        EXPECT_EQ(execucao.codigo, 2);
        EXPECT_TRUE(execucao.erro.contains(QString::fromUtf8(caso.mensagem)))
            << execucao.erro.toStdString();
    }
}

// line-sim on a copy of the demo's Aplipack line, with a plain socket as the station.
TEST(LineSim, LinhaAplipackEnviaAsCaixasPendentesEResume) {
    const quint16 impressora = portaLivre();
    BancoTeste banco(BancoTeste::Conteudo::PlantaDemo, opcoesComImpressoraLivre(impressora));
    const quint16 esteira = portaLivre();
    erpdb::teste::executar(
        QStringLiteral("UPDATE orvex_pcp.linha_producao SET port_automatizacao = :PORTA "
                       " WHERE id_linha_producao = 1"),
        {{"PORTA", engine::Variant(qint64(esteira))}});

    QTemporaryDir etiquetas;
    QProcess processo;
    processo.start(QStringLiteral(LINE_SIM),
                   {QStringLiteral("--line"), QStringLiteral("1"), QStringLiteral("--db"),
                    banco.caminho(), QStringLiteral("--boxes"), QStringLiteral("3"),
                    QStringLiteral("--interval"), QStringLiteral("0"), QStringLiteral("--scenario"),
                    QStringLiteral("mixed"), QStringLiteral("--printer-dir"), etiquetas.path()});
    // The conveyor listens once line-sim has read the line: try until it does.
    QTcpSocket estacao;
    // line-sim listens only after it has read the line, so the test reconnects every 50 ms; abort
    // resets the failed socket before each new attempt.
    QDeadlineTimer limite(kLimiteMs);
    estacao.connectToHost(QHostAddress::LocalHost, esteira);
    while (!estacao.waitForConnected(kLimiteMs) && !limite.hasExpired()) {
        QThread::msleep(50);
        estacao.abort();
        estacao.connectToHost(QHostAddress::LocalHost, esteira);
    }
    ASSERT_EQ(estacao.state(), QAbstractSocket::ConnectedState);
    // The printer listens before the conveyor: one label for it.
    QTcpSocket etiqueta;
    etiqueta.connectToHost(QHostAddress::LocalHost, impressora);
    ASSERT_TRUE(etiqueta.waitForConnected(kLimiteMs));
    // One label for the printer; the picture checks at the end expect a 400 by 200 image with a
    // black pixel at 50,30.
    etiqueta.write("^XA^PW400^LL200^FO10,10^GB100,50,50^FS^XZ");
    ASSERT_TRUE(etiqueta.waitForBytesWritten(kLimiteMs));
    etiqueta.disconnectFromHost();

    // Three messages, each ended by CR LF, are expected for --boxes 3.
    const QByteArray mensagens =
        linesim::teste::lerAte(estacao, [](const QByteArray& d) { return d.count("\r\n") >= 3; });
    ASSERT_TRUE(processo.waitForFinished(kLimiteMs * 3));

    // A good box, an error case made from the next pending box, that box.
    const QList<QByteArray> linhas = mensagens.split('\n');
    // Splitting at LF leaves three lines plus an empty tail after the last LF.
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_TRUE(linhas[0].startsWith("01A000001 100101")) << linhas[0].toStdString();
    // The error case keeps the code's layout but blanks the identifier, which line-sim reports as
    // "identificador em branco (ERROR_0001)".
    EXPECT_TRUE(linhas[1].startsWith("01        100101")) << linhas[1].toStdString();
    EXPECT_TRUE(linhas[2].startsWith("01A000002 100101")) << linhas[2].toStdString();
    // The split removed only the LF, so each line still ends with its CR.
    EXPECT_EQ(linhas[0].size(), 26);  // 25 characters and CR
    const QString saida = QString::fromUtf8(processo.readAllStandardOutput());
    EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("box 1/3: 01A000001 ")));
    EXPECT_TRUE(saida.contains(QStringLiteral("identificador em branco (ERROR_0001)")));
    // The station here never answers, so line-sim counts no replies but does count the one label.
    EXPECT_TRUE(
        saida.contains(QStringLiteral("summary: 3 box(es) sent, 0 repl(ies) received, "
                                      "1 label(s) received")))
        << saida.toStdString();
    // The label as it came, and its picture beside it.
    EXPECT_TRUE(
        QFile::exists(QDir(etiquetas.path()).filePath(QStringLiteral("etiqueta_0001.zpl"))));
    // line-sim saves each label next to its rendered picture, numbered from 0001.
    const QImage desenho(QDir(etiquetas.path()).filePath(QStringLiteral("etiqueta_0001.png")));
    EXPECT_EQ(desenho.size(), QSize(400, 200));
    EXPECT_EQ(qGray(desenho.pixel(50, 30)), 0);
}

// line-sim on the demo's Torfresma line, with a plain server as the station: each event
// waits for its reply, and the replies are printed with their box.
TEST(LineSim, LinhaTorfresmaImprimeAsRespostasDeCadaCaixa) {
    BancoTeste banco(BancoTeste::Conteudo::PlantaDemo, opcoesComImpressoraLivre(portaLivre()));
    QTcpServer estacao;
    ASSERT_TRUE(estacao.listen(QHostAddress::LocalHost, 0));
    erpdb::teste::executar(
        QStringLiteral("UPDATE orvex_pcp.linha_producao SET port_automatizacao = :PORTA "
                       " WHERE id_linha_producao = 2"),
        {{"PORTA", engine::Variant(qint64(estacao.serverPort()))}});

    QProcess processo;
    processo.start(QStringLiteral(LINE_SIM),
                   {QStringLiteral("--line"), QStringLiteral("2"), QStringLiteral("--db"),
                    banco.caminho(), QStringLiteral("--boxes"), QStringLiteral("2"),
                    QStringLiteral("--interval"), QStringLiteral("0")});
    ASSERT_TRUE(estacao.waitForNewConnection(kLimiteMs));
    std::unique_ptr<QTcpSocket> esteira(estacao.nextPendingConnection());
    // Each event ends with 'g', so a read stops at a trailing 'g'.
    const auto evento = [&] {
        return linesim::teste::lerAte(*esteira,
                                      [](const QByteArray& d) { return d.endsWith('g'); });
    };
    const QByteArray primeiro = evento();
    // The accented letters are sent as single Windows-1252 bytes; line-sim must print them as
    // "Transação" in UTF-8, as checked below.
    esteira->write("200: Transa\xE7\xE3o OK");
    ASSERT_TRUE(esteira->waitForBytesWritten(kLimiteMs));
    const QByteArray segundo = evento();
    esteira->write("400: ERROR_0008: Peso abaixo do permitido");
    ASSERT_TRUE(esteira->waitForBytesWritten(kLimiteMs));
    ASSERT_TRUE(processo.waitForFinished(kLimiteMs * 3));

    EXPECT_TRUE(primeiro.startsWith("0001001010002000001R10")) << primeiro.toStdString();
    EXPECT_TRUE(segundo.startsWith("0001001010002000002R10")) << segundo.toStdString();
    const QString saida = QString::fromUtf8(processo.readAllStandardOutput());
    EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("good -> 200: Transação OK\n")));
    EXPECT_TRUE(
        saida.contains(QStringLiteral("good -> 400: ERROR_0008: Peso abaixo do permitido")));
    // Both replies were received, one per box.
    EXPECT_TRUE(saida.contains(QStringLiteral("summary: 2 box(es) sent, 2 repl(ies) received")))
        << saida.toStdString();
}

// line-sim on the demo's reader line: the reader and the serial scale appear in the
// port-map folder under the station's port names.
TEST(LineSim, LinhaDeLeitorLigaOsTerminaisNoMapaDePortas) {
    BancoTeste banco(BancoTeste::Conteudo::PlantaDemo, opcoesComImpressoraLivre(portaLivre()));
    QTemporaryDir mapa;
    QProcess processo;
    processo.start(
        QStringLiteral(LINE_SIM),
        {QStringLiteral("--line"), QStringLiteral("4"), QStringLiteral("--db"), banco.caminho(),
         QStringLiteral("--boxes"), QStringLiteral("1"), QStringLiteral("--interval"),
         QStringLiteral("3000"), QStringLiteral("--port-map"), mapa.path()});
    const QString leitor = mapa.filePath(QStringLiteral("COM2"));
    const QString balanca = mapa.filePath(QStringLiteral("COM3"));
    QDeadlineTimer limite(kLimiteMs);
    // line-sim creates both terminals in the folder; the test polls every 20 ms until both paths
    // exist or kLimiteMs passes.
    while (!(QFile::exists(leitor) && QFile::exists(balanca)) && !limite.hasExpired()) {
        QThread::msleep(20);
    }
    // Opening the terminals by path sets them raw at 9600, as the station does when it opens a
    // port.
    linesim::teste::LadoEstacao ladoLeitor(leitor);
    linesim::teste::LadoEstacao ladoBalanca(balanca);
    ASSERT_TRUE(ladoLeitor.aberto());
    ASSERT_TRUE(ladoBalanca.aberto());
    const QByteArray codigo =
        ladoLeitor.lerAte([](const QByteArray& d) { return d.endsWith('\r'); });
    const QByteArray leitura =
        ladoBalanca.lerAte([](const QByteArray& d) { return d.endsWith("kg\r\n"); });
    ASSERT_TRUE(processo.waitForFinished(kLimiteMs * 3));

    // The demo station's reader ends a code with CR and has no start string.
    EXPECT_EQ(codigo.size(), 26);
    EXPECT_TRUE(codigo.startsWith("0001001010004000001R10")) << codigo.toStdString();
    EXPECT_TRUE(codigo.endsWith("%\r"));
    // The scale's reading must start with this fixed text and end with "kg" and CR LF.
    EXPECT_TRUE(leitura.startsWith("ST,GS,01")) << leitura.toStdString();
    EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
}

// The server name the station connects to. kFalhou is the text that tomarCaixas compares reads
// with to count failures.
const QString kServidorPlc = QStringLiteral("Orvex.PlcSimulado.1");
const QString kFalhou = QStringLiteral("<failed>");

// line-sim's PLC at a free port, where the station's library looks for it.
void apontarPlc(quint16 porta) {
    // Gives host:port, the form that line-sim requires, as the missing-tag test checks.
    qputenv("STATION_PLC_ADDRESS", QByteArray("127.0.0.1:") + QByteArray::number(porta));
}

// The station's side connects once the PLC listens (an OPC UA PLC loads its address space
// first, which takes seconds).
bool conectarQuandoOuvir(opc_teste::EstacaoOpc& estacao) {
    // Six times the limit, 60 s, because an OPC UA PLC takes seconds to start; the test retries
    // every 50 ms.
    const QDeadlineTimer limite(kLimiteMs * 6);
    while (!estacao.conectar(kServidorPlc)) {
        if (limite.hasExpired()) {
            return false;
        }
        QThread::msleep(50);
    }
    return true;
}

// What the station's side saw while it took boxes as the station's cycle does: idle, poll
// the identifier, read the event, busy. A failed read is counted and the poll goes on.
struct Tomadas {
    // Each taken event as read, with one count of failed reads for each of the two tags.
    std::vector<std::string> eventos;
    int identificadorFalhou = 0;
    int eventoFalhou = 0;
};

// Each pass writes "1" to item 98 and reads item 99. A failed read is counted, anything but "1"
// waits 5 ms, and "1" makes it read the event and write "0" to item 98 once it is taken. The next
// pass writes "1" again, so it stops at quantas events or after 30 s.
Tomadas tomarCaixas(const opc_teste::EstacaoOpc& estacao, std::size_t quantas) {
    Tomadas tomadas;
    const QDeadlineTimer limite(kLimiteMs * 3);
    while (tomadas.eventos.size() < quantas && !limite.hasExpired()) {
        estacao.escrever(98, QStringLiteral("1"));
        const QString identificador = estacao.texto(99);
        if (identificador == kFalhou) {
            ++tomadas.identificadorFalhou;
        } else if (identificador != QLatin1String("1")) {
            QThread::msleep(5);
        } else if (const std::string evento = estacao.evento(); evento == "<failed>") {
            ++tomadas.eventoFalhou;
        } else {
            tomadas.eventos.push_back(evento);
            estacao.escrever(98, QStringLiteral("0"));
        }
    }
    return tomadas;
}

// line-sim on the demo's Asuan line, the station's side played through the real OPC
// library by a station that takes whatever the identifier shows: the error cases reach it
// as the PLC's faults, in the plan's order. The PLC speaks `plc` (line or opcua) at
// `endereco`, where the library looks.
void entregarCaixasPeloHandshakeDoPlc(const QString& plc, const QByteArray& endereco) {
    // Five boxes in the errors scenario; the box behind the slow identifier is taken twice, so six
    // events are expected.
    BancoTeste banco(BancoTeste::Conteudo::PlantaDemo, opcoesComImpressoraLivre(portaLivre()));
    qputenv("STATION_PLC_ADDRESS", endereco);
    QProcess processo;
    processo.start(QStringLiteral(LINE_SIM),
                   {QStringLiteral("--line"), QStringLiteral("3"), QStringLiteral("--db"),
                    banco.caminho(), QStringLiteral("--boxes"), QStringLiteral("5"),
                    QStringLiteral("--interval"), QStringLiteral("0"), QStringLiteral("--scenario"),
                    QStringLiteral("errors"), QStringLiteral("--plc"), plc});
    opc_teste::EstacaoOpc estacao;
    ASSERT_TRUE(conectarQuandoOuvir(estacao));
    // Six, not five: the slow-dropping identifier lets this station take one box twice.
    const Tomadas tomadas = tomarCaixas(estacao, 6);
    ASSERT_TRUE(processo.waitForFinished(kLimiteMs * 3));

    // Pieces 00 on the first pending box; that box behind an unreadable identifier; the
    // second behind a read tag that reads as text once; the third behind an identifier slow
    // to drop, so this station takes it twice; the fourth with the printer down.
    const auto preEtiqueta = [](const std::string& evento) { return evento.substr(9, 10); };
    const auto pecas = [](const std::string& evento) { return evento.substr(22, 2); };
    std::vector<std::string> preEtiquetas;
    for (const std::string& evento : tomadas.eventos) {
        preEtiquetas.push_back(preEtiqueta(evento));
    }
    EXPECT_EQ(preEtiquetas, (std::vector<std::string>{"0003000001", "0003000001", "0003000002",
                                                      "0003000003", "0003000003", "0003000004"}));
    // Checked again before indexing, so a short run fails here instead of indexing past the end.
    ASSERT_EQ(tomadas.eventos.size(), 6u);
    EXPECT_EQ(pecas(tomadas.eventos[0]), "00");
    EXPECT_NE(pecas(tomadas.eventos[1]), "00");
    // The box taken twice arrives as the same event both times.
    EXPECT_EQ(tomadas.eventos[3], tomadas.eventos[4]);
    // The unreadable identifier and the read tag that reads as text each fail exactly one read.
    EXPECT_EQ(tomadas.identificadorFalhou, 1);
    EXPECT_EQ(tomadas.eventoFalhou, 1);

    const QString saida = QString::fromUtf8(processo.readAllStandardOutput());
    EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
    // The first box's line shows its event, its pieces 00 and its error code, then "taken".
    EXPECT_TRUE(saida.contains(QStringLiteral("box 1/5: %1  peças 00 (ERROR_0010) -> taken")
                                   .arg(QString::fromStdString(tomadas.eventos[0]))))
        << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("identificador ilegível (ERROR_9996) -> taken")));
    EXPECT_TRUE(saida.contains(QStringLiteral("tag de leitura não inteira (ERROR_9997) -> taken")));
    // Only the slow identifier's box is named as taken twice.
    EXPECT_EQ(saida.count(QStringLiteral("the station took")), 1) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("the station took %1 2 times, and it was shown 1")
                                   .arg(QString::fromStdString(tomadas.eventos[3]))));
    EXPECT_TRUE(saida.contains(QStringLiteral("summary: 5 box(es) sent")));
}

TEST(LineSim, LinhaAsuanEntregaAsCaixasPeloHandshakeDoPlc) {
    // The line PLC takes a plain host:port address.
    entregarCaixasPeloHandshakeDoPlc(QStringLiteral("line"),
                                     QByteArray("127.0.0.1:") + QByteArray::number(portaLivre()));
}

// The same PLC as an OPC UA server, through the library's OPC UA backend.
TEST(LineSim, LinhaAsuanEntregaAsCaixasPeloHandshakeDoPlcOpcUa) {
    // The OPC UA PLC takes an opc.tcp address at a free port.
    entregarCaixasPeloHandshakeDoPlc(QStringLiteral("opcua"), QByteArray("opc.tcp://127.0.0.1:") +
                                                                  QByteArray::number(portaLivre()));
}

// The OPC UA PLC signed and encrypted, taking only its user: a station that trusts its
// certificate and logs in with that user's password takes the box.
TEST(LineSim, LinhaAsuanComPlcOpcUaSeguroEntregaAsCaixasAoUsuario) {
    BancoTeste banco(BancoTeste::Conteudo::PlantaDemo, opcoesComImpressoraLivre(portaLivre()));
    qputenv("STATION_PLC_ADDRESS",
            QByteArray("opc.tcp://127.0.0.1:") + QByteArray::number(portaLivre()));
    QTemporaryDir pasta;
    // Makes the PKI folder, the user and the password file inside the temporary folder that
    // line-sim is given.
    const opc::SegurancaServidorOpcUa seguranca = opc_teste::servidorSeguro(pasta);
    QProcess processo;
    processo.start(
        QStringLiteral(LINE_SIM),
        {QStringLiteral("--line"), QStringLiteral("3"), QStringLiteral("--db"), banco.caminho(),
         QStringLiteral("--boxes"), QStringLiteral("1"), QStringLiteral("--interval"),
         QStringLiteral("0"), QStringLiteral("--plc"), QStringLiteral("opcua"),
         QStringLiteral("--opcua-security"), QStringLiteral("SignAndEncrypt"),
         QStringLiteral("--opcua-pki"), QString::fromStdString(seguranca.pastaPki),
         QStringLiteral("--opcua-user"), QString::fromStdString(seguranca.usuario),
         QStringLiteral("--opcua-password-file"), QString::fromStdString(seguranca.arquivoSenha)});
    // Its certificate is made before it serves.
    ASSERT_TRUE(processo.waitForStarted());
    QByteArray saida;
    const QDeadlineTimer limite(kLimiteMs * 6);
    // The server's certificate is read at the next steps, and it exists only once line-sim prints
    // this line; the loop also stops if line-sim exits first.
    while (!saida.contains("waiting for the station") && !limite.hasExpired() &&
           processo.state() == QProcess::Running) {
        processo.waitForReadyRead(200);
        saida += processo.readAllStandardOutput();
    }
    ASSERT_TRUE(saida.contains("waiting for the station")) << saida.toStdString();
    const opc_teste::AjustesSeguros ajustes;
    // The station trusts the certificate that line-sim created in the PKI folder.
    ajustes.confiarEm(opc::PlcOpcUaSimulado::certificadoServidor(seguranca.pastaPki));
    {
        // The station is destroyed at the end of this block, before the test waits for line-sim to
        // finish.
        opc_teste::EstacaoOpc estacao;
        ASSERT_TRUE(conectarQuandoOuvir(estacao));
        EXPECT_EQ(tomarCaixas(estacao, 1).eventos.size(), 1u);
    }
    ASSERT_TRUE(processo.waitForFinished(kLimiteMs * 3));
    EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
    // Adds what line-sim printed after the text read by the loop above, since that text was
    // already consumed.
    saida += processo.readAllStandardOutput();
    EXPECT_TRUE(saida.contains("summary: 1 box(es) sent")) << saida.toStdString();
}

// A tag the PLC lacks fails the station's set-up of that tag, not of the others; no box can
// then be taken, and line-sim says so when its wait ends.
TEST(LineSim, LinhaAsuanSemUmaTagNaoEntregaCaixas) {
    BancoTeste banco(BancoTeste::Conteudo::PlantaDemo, opcoesComImpressoraLivre(portaLivre()));
    const QStringList argumentos{
        QStringLiteral("--line"),         QStringLiteral("3"),
        QStringLiteral("--db"),           banco.caminho(),
        QStringLiteral("--boxes"),        QStringLiteral("1"),
        QStringLiteral("--wait-station"), QStringLiteral("2000"),
        QStringLiteral("--missing-tag"),  QStringLiteral("CB1_Identificador")};
    // An address without a port makes line-sim stop with code 2 before it serves.
    qputenv("STATION_PLC_ADDRESS", "127.0.0.1");
    const Execucao semPorta = executarLineSim(argumentos);
    EXPECT_EQ(semPorta.codigo, 2);
    EXPECT_TRUE(semPorta.erro.contains(QStringLiteral("STATION_PLC_ADDRESS is not host:port")))
        << semPorta.erro.toStdString();

    apontarPlc(portaLivre());
    QProcess processo;
    processo.start(QStringLiteral(LINE_SIM), argumentos);
    opc_teste::EstacaoOpc estacao;
    ASSERT_TRUE(conectarQuandoOuvir(estacao));
    // The set-up value of the missing tag, item 99, is at most 0, while the set-ups of items 98
    // and 31 came out above 0.
    EXPECT_LE(estacao.itens.at(99), 0);
    EXPECT_GT(estacao.itens.at(98), 0);
    EXPECT_GT(estacao.itens.at(31), 0);
    ASSERT_TRUE(processo.waitForFinished(kLimiteMs * 3));
    // With no identifier to read, no box is taken in the 2000 ms of --wait-station, and line-sim
    // exits with code 1.
    EXPECT_EQ(processo.exitCode(), 1);
    EXPECT_TRUE(QString::fromUtf8(processo.readAllStandardOutput())
                    .contains(QStringLiteral("the PLC lacks the tag CB1_Identificador")));
    EXPECT_TRUE(QString::fromUtf8(processo.readAllStandardError())
                    .contains(QStringLiteral("the station took no box from the PLC in 2000 ms")));
}

}  // namespace
