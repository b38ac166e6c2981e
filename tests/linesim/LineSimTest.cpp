#include "Espera.h"
#include "erpdb/BancoTeste.h"
#include "erpdb/Consulta.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <memory>

namespace {

using erpdb::teste::BancoTeste;

constexpr int kLimiteMs = linesim::teste::kLimiteMs;

struct Execucao {
    int codigo = -1;
    QString saida;
    QString erro;
};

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
        {{QStringLiteral("--line"), QStringLiteral("3"), QStringLiteral("--db"), db},
         "Asuan line: its PLC is played by the PLC simulator of tools/opc"},
        {{QStringLiteral("--line"), QStringLiteral("4"), QStringLiteral("--db"), db,
          QStringLiteral("--port-map"), vazia.filePath(QStringLiteral("nada"))},
         "a reader line needs a port-map folder"},
    };
    for (const Caso& caso : casos) {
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

    QProcess processo;
    processo.start(
        QStringLiteral(LINE_SIM),
        {QStringLiteral("--line"), QStringLiteral("1"), QStringLiteral("--db"), banco.caminho(),
         QStringLiteral("--boxes"), QStringLiteral("3"), QStringLiteral("--interval"),
         QStringLiteral("0"), QStringLiteral("--scenario"), QStringLiteral("mixed")});
    // The conveyor listens once line-sim has read the line: try until it does.
    QTcpSocket estacao;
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
    etiqueta.write("^XA^XZ");
    ASSERT_TRUE(etiqueta.waitForBytesWritten(kLimiteMs));
    etiqueta.disconnectFromHost();

    const QByteArray mensagens =
        linesim::teste::lerAte(estacao, [](const QByteArray& d) { return d.count("\r\n") >= 3; });
    ASSERT_TRUE(processo.waitForFinished(kLimiteMs * 3));

    // A good box, an error case made from the next pending box, that box.
    const QList<QByteArray> linhas = mensagens.split('\n');
    ASSERT_EQ(linhas.size(), 4);
    EXPECT_TRUE(linhas[0].startsWith("01A000001 100101")) << linhas[0].toStdString();
    EXPECT_TRUE(linhas[1].startsWith("01        100101")) << linhas[1].toStdString();
    EXPECT_TRUE(linhas[2].startsWith("01A000002 100101")) << linhas[2].toStdString();
    EXPECT_EQ(linhas[0].size(), 26);  // 25 characters and CR
    const QString saida = QString::fromUtf8(processo.readAllStandardOutput());
    EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("box 1/3: 01A000001 ")));
    EXPECT_TRUE(saida.contains(QStringLiteral("identificador em branco (ERROR_0001)")));
    EXPECT_TRUE(
        saida.contains(QStringLiteral("summary: 3 box(es) sent, 0 repl(ies) received, "
                                      "1 label(s) received")))
        << saida.toStdString();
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
    const auto evento = [&] {
        return linesim::teste::lerAte(*esteira,
                                      [](const QByteArray& d) { return d.endsWith('g'); });
    };
    const QByteArray primeiro = evento();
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
    while (!(QFile::exists(leitor) && QFile::exists(balanca)) && !limite.hasExpired()) {
        QThread::msleep(20);
    }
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
    EXPECT_TRUE(leitura.startsWith("ST,GS,01")) << leitura.toStdString();
    EXPECT_EQ(processo.exitCode(), 0) << processo.readAllStandardError().toStdString();
}

}  // namespace
