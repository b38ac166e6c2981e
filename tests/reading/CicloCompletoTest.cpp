// The whole production cycle behind "Iniciar" on the Torfresma line: the conveyor's event
// in, the stock entry, the event rows, the label on a loopback raw-TCP printer, the reply
// to the conveyor and the console's grid refreshed.

#include "CandidatasOrdem.h"
#include "CicloCompletoFixture.h"
#include "TorfresmaFixture.h"
#include "console/CatalogoErros.h"
#include "console/ModeloGrade.h"
#include "host/PaginaCodigo.h"
#include "host/RegistroPesagem.h"
#include "labels/OuvinteTcp.h"
#include "reading/Persistencia.h"
#include "support/QtPrinters.h"
#include "support/SeparadoresNumero.h"

#include <sys/stat.h>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <future>
#include <memory>
#include <optional>

namespace {

using erpdb::teste::executar;
using erpdb::teste::valor;

// Product 100101 on the line's pre-label 0002000001: 12 pieces, 12.480 kg gross.
constexpr char kBoxBoa[] = "0001001010002000001R1012%12480g";
constexpr char kBoxBoaSeguinte[] = "0001001010002000002R1012%12480g";
constexpr char kBoxDesconhecida[] = "0001001010009999999R1012%12480g";
// Product 200201 (item 10022 of the line's order) on pre-label 0002000003: 12 pieces, 16 kg.
constexpr char kBoxFigado[] = "0002002010002000003R1012%16000g";

QByteArray paraCp1252(const QString& texto) {
    return host::paraPaginaCodigo(texto);
}

class CicloCompletoTest : public CicloCompleto<TorfresmaTest> {
protected:
    static double contar(const QString& sql) { return valor(sql).toFloat(); }

    // The Torfresma line's printer state and timed label cycles in the station's /metrics.
    static std::string estadoImpressora() {
        for (const char* estado : {"unknown", "connected", "disconnected"}) {
            const QString rotulos =
                QStringLiteral("device=\"printer\",state=\"%1\"").arg(QLatin1String(estado));
            if (valorMetrica(2, QStringLiteral("station_device_state"), rotulos) ==
                QLatin1String("1")) {
                return estado;
            }
        }
        return "none";
    }
    static int ciclosMedidos() {
        return valorMetrica(2, QStringLiteral("station_box_cycle_seconds_count")).toInt();
    }
};

TEST_F(CicloCompletoTest, AGoodBoxIsStoredLabelledAndAnswered) {
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    const double estoqueAntes =
        contar(QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.lote_entrada"));
    iniciar(kLinhaTorfresma);
    QTcpSocket esteira;
    conectar(esteira);
    const int atualizacoes = producao->atualizacoesGrade();

    const QByteArray ok = paraCp1252(QStringLiteral("200: Transação OK"));
    EXPECT_EQ(respostas(esteira, kBoxBoa, ok.size()), ok);

    const auto linhas = eventos(2000001);
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].first, reading::kGeradoLoteEntrada());
    const double idLote = linhas[0].second;
    ASSERT_GT(idLote, 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.lote_entrada")),
              estoqueAntes + 1);
    const QString numeroCaixa =
        valor(QStringLiteral("SELECT numero_caixa FROM orvex_pcp.lote_entrada "
                             "WHERE id_lote_entrada = :id"),
              {{"id", idLote}})
            .toText();
    EXPECT_FALSE(numeroCaixa.isEmpty());
    EXPECT_NEAR(valor(QStringLiteral("SELECT peso FROM orvex_pcp.lote_entrada "
                                     "WHERE id_lote_entrada = :id"),
                      {{"id", idLote}})
                    .toFloat(),
                12.030, 1e-9);

    ASSERT_TRUE(impressora.esperar(1));
    const QByteArray label = impressora.recebidos().front();
    EXPECT_TRUE(label.startsWith("^XA") || label.contains("^XA")) << label.constData();
    EXPECT_TRUE(label.contains(numeroCaixa.toLatin1())) << label.constData();
    // The pieces the box was stored with (12), not the label record's 0.
    EXPECT_TRUE(label.contains(QStringLiteral("Peças: 12^FS").toUtf8())) << label.constData();

    // The thread asks the console to refresh its grid, which then shows the new row.
    EXPECT_TRUE(aguardar([&] { return producao->atualizacoesGrade() > atualizacoes; }));
}

// What the station tells a supervisor of its printer comes from its label jobs: a label the
// printer took shows it connected and times the box's cycle; a printer that cannot be reached
// shows it disconnected, and the box, whose label never printed, has no cycle time; a job that
// sent nothing (its layout is missing) leaves the printer as it was.
TEST_F(CicloCompletoTest, ThePrinterStateAndTheCycleComeFromTheBoxsLabelJob) {
    const struct {
        const char* nome;
        bool impressoraLigada;
        bool semLayout;
        const char* evento;
        const char* impressora;
        int ciclos;
    } casos[] = {
        {"printer up", true, false, kBoxBoa, "connected", 1},
        {"printer down", false, false, kBoxBoaSeguinte, "disconnected", 0},
        {"layout missing", true, true, kBoxFigado, "disconnected", 0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        std::optional<OuvinteTcp> impressora(std::in_place);
        impressoraEm(impressora->porta());
        if (!caso.impressoraLigada) {
            impressora.reset();  // nothing listens on the port any more
        }
        if (caso.semLayout) {
            executar(QStringLiteral("UPDATE orvex_ven.layout_exp SET ativo = 0"));
        }
        const int ciclosAntes = ciclosMedidos();
        iniciar(kLinhaTorfresma);
        QTcpSocket esteira;
        conectar(esteira);
        const QString esperada =
            caso.impressoraLigada && !caso.semLayout
                ? QStringLiteral("200: Transação OK")
                : QStringLiteral("200: Transação OK400: ") + console::ERROR_9992();
        const QByteArray resposta = paraCp1252(esperada);
        EXPECT_EQ(respostas(esteira, caso.evento, resposta.size()), resposta);

        producao->parar();  // the box is over
        ASSERT_TRUE(aguardar([this] { return producao->thread() == nullptr; }));
        EXPECT_EQ(estadoImpressora(), caso.impressora);
        EXPECT_EQ(ciclosMedidos() - ciclosAntes, caso.ciclos);
    }
}

TEST_F(CicloCompletoTest, AFailedBoxIsRecordedAndTheNextBoxGoesOn) {
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    iniciar(kLinhaTorfresma);
    QTcpSocket esteira;
    conectar(esteira);

    const QByteArray erro = paraCp1252(QStringLiteral("400: ") + console::ERROR_0004());
    EXPECT_EQ(respostas(esteira, kBoxDesconhecida, erro.size()), erro);
    const QByteArray ok = paraCp1252(QStringLiteral("200: Transação OK"));
    EXPECT_EQ(respostas(esteira, kBoxBoaSeguinte, ok.size()), ok);

    EXPECT_EQ(mensagens(), (QStringList{console::ERROR_0004(), reading::kGeradoLoteEntrada()}));
    EXPECT_TRUE(impressora.esperar(1));
    // The same box weighed again (another weight: a repeated message is not a box) is
    // refused: it already has its stock entry.
    const QByteArray repetida = paraCp1252(QStringLiteral("400: ") + console::ERROR_0005());
    EXPECT_EQ(respostas(esteira, "0001001010002000002R1012%12490g", repetida.size()), repetida);
}

// What station-db verify-weighings says of the test's database, with the tests' key.
QString verificarPesagens(const QString& local, int* codigo) {
    QProcess processo;
    processo.setProcessChannelMode(QProcess::MergedChannels);
    processo.start(QStringLiteral(STATION_DB), {QStringLiteral("verify-weighings"), local});
    EXPECT_TRUE(processo.waitForFinished(60000));
    *codigo = processo.exitCode();
    return QString::fromUtf8(processo.readAll());
}

// The line's weighings, a stored box and a box refused for its weight, are the station's
// weighing record, which verifies.
TEST_F(CicloCompletoTest, TheLinesWeighingsAreRecordedAndVerify) {
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    iniciar(kLinhaTorfresma);
    QTcpSocket esteira;
    conectar(esteira);
    const QByteArray ok = paraCp1252(QStringLiteral("200: Transação OK"));
    EXPECT_EQ(respostas(esteira, kBoxBoa, ok.size()), ok);
    const QByteArray leve = paraCp1252(QStringLiteral("400: ") + console::ERROR_0008());
    EXPECT_EQ(respostas(esteira, "0001001010002000002R1012%00500g", leve.size()), leve);

    engine::Query registros = erpdb::teste::abrirConsulta(
        QStringLiteral("SELECT nome_terminal, leitura, codigo_resultado, numero_caixa\n"
                       "  FROM orvex_pcp.registro_pesagem ORDER BY sequencia"));
    const QStringList esperados[] = {
        {QStringLiteral("ESTACAO01"), QLatin1String(kBoxBoa), reading::kGeradoLoteEntrada()},
        {QStringLiteral("ESTACAO01"), QStringLiteral("0001001010002000002R1012%00500g"),
         QStringLiteral("ERROR_0008")},
    };
    for (const QStringList& esperado : esperados) {
        ASSERT_FALSE(registros.Eof());
        EXPECT_EQ((QStringList{registros.Fields(0).asString(), registros.Fields(1).asString(),
                               registros.Fields(2).asString()}),
                  esperado);
        registros.Next();
    }
    EXPECT_TRUE(registros.Eof());

    int codigo = -1;
    const QString saida = verificarPesagens(banco.local(), &codigo);
    EXPECT_EQ(codigo, 0) << saida.toStdString();
    EXPECT_TRUE(saida.contains(QStringLiteral("ESTACAO01: 2 weighing record(s) verified")))
        << saida.toStdString();
}

// A weighing key others can read stops the line before its first box, with the key file's
// path in the line's row; the key itself is never shown.
TEST_F(CicloCompletoTest, AKeyOthersCanReadStopsTheLineNamingTheFile) {
    QTemporaryDir pasta;
    const QString caminho = pasta.filePath(QStringLiteral("pesagem.key"));
    const QByteArray anterior = qgetenv("STATION_WEIGHING_KEY");
    qputenv("STATION_WEIGHING_KEY", QFile::encodeName(caminho));
    const QByteArray chave = host::pesagem::chaveDaEstacao(caminho);
    ASSERT_EQ(::chmod(QFile::encodeName(caminho).constData(), 0640), 0);

    iniciar(kLinhaTorfresma);
    EXPECT_TRUE(aguardar([this] { return producao->thread() == nullptr; }));
    qputenv("STATION_WEIGHING_KEY", anterior);

    const QString mensagem =
        valor(QStringLiteral("SELECT mensagem_erro FROM orvex_pcp.producao_automatica\n"
                             " WHERE id_producao_automatica =\n"
                             "       (SELECT MAX(id_producao_automatica)\n"
                             "          FROM orvex_pcp.producao_automatica)"))
            .toText();
    EXPECT_TRUE(mensagem.contains(caminho)) << mensagem.toStdString();
    EXPECT_FALSE(mensagem.contains(QString::fromLatin1(chave.toHex()), Qt::CaseInsensitive));
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.registro_pesagem")).toFloat(),
              0);
}

// A conveyor that closes its connection right after an event (a blip, a restart) misses
// the box's reply: the reply goes to the monitor log, the box keeps its one row, a stored
// box and a failed one alike, and the line goes on for the conveyor that comes back.
TEST_F(CicloCompletoTest, AConveyorThatLeavesBeforeItsReplyDoesNotStopTheLine) {
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    iniciar(kLinhaTorfresma);
    auto* linha = thread();
    ASSERT_TRUE(linha);

    const struct {
        const char* evento;
        QString resposta;
    } casos[] = {
        {kBoxBoa, QStringLiteral("200: Transação OK")},
        {kBoxDesconhecida, QStringLiteral("400: ") + console::ERROR_0004()},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.evento);
        const QString naoEnviada =
            QStringLiteral("Resposta não enviada, esteira desconectada: ") + caso.resposta;
        QTcpSocket esteira;
        conectar(esteira);
        esteira.write(caso.evento);
        esteira.flush();
        esteira.disconnectFromHost();
        ASSERT_TRUE(aguardar([&] { return !producao->monitor().filter(naoEnviada).isEmpty(); }));
        EXPECT_TRUE(producao->rodando());
        EXPECT_EQ(thread(), linha);
    }

    QTcpSocket esteira;
    conectar(esteira);
    const QByteArray ok = paraCp1252(QStringLiteral("200: Transação OK"));
    EXPECT_EQ(respostas(esteira, kBoxBoaSeguinte, ok.size()), ok);
    EXPECT_EQ(mensagens(), (QStringList{reading::kGeradoLoteEntrada(), console::ERROR_0004(),
                                        reading::kGeradoLoteEntrada()}));
}

// Another order of the line tied with the line's order on priority: the box is booked on
// the order that comes first (the lower id) and on that order's own item, and answered.
TEST_F(CicloCompletoTest, AnOrderTiedOnPriorityTakesTheBoxWithItsOwnItem) {
    executarTodos(ordemCandidata(1000, 1, 10001, 5, 2));
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    iniciar(kLinhaTorfresma);
    QTcpSocket esteira;
    conectar(esteira);

    const QByteArray ok = paraCp1252(QStringLiteral("200: Transação OK"));
    EXPECT_EQ(respostas(esteira, kBoxBoa, ok.size()), ok);
    const auto linhas = eventos(2000001);
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(valor(QStringLiteral("SELECT id_tabela_pcp || '/' || id_item_tabela_pcp\n"
                                   "  FROM orvex_pcp.lote_entrada WHERE id_lote_entrada = :id"),
                    {{"id", linhas[0].second}})
                  .toText(),
              QStringLiteral("1000/10001"));
}

// A box of a reprocessing lot, then a box of an item without a lot: the second box is
// stored and labelled without the first one's lot.
TEST_F(CicloCompletoTest, TheNextBoxIsStoredAndLabelledWithoutThePreviousBoxsLot) {
    executar(QStringLiteral(
        "UPDATE orvex_pcp.item_tabela_pcp SET id_parametro_lote = 7, operacao_lote = 'RP',\n"
        "       numero_lote = '55' WHERE id_item_tabela_pcp = 10021"));
    // Both products on the box label, which prints the lot number.
    executar(QStringLiteral("UPDATE orvex_mat.material SET id_layout_exp = 10"));
    executar(QStringLiteral(
        "UPDATE orvex_ven.layout_exp\n"
        "   SET sql = REPLACE(sql, ':QUANTIDADE QUANTIDADE',\n"
        "                     ':QUANTIDADE QUANTIDADE, :NUMERO_LOTE LOTE'),\n"
        "       layout_etiqueta = REPLACE(layout_etiqueta, '<<PECAS>>',\n"
        "                                 '<<PECAS>>  Lote: <<LOTE>>'),\n"
        "       layout_etiqueta_300dpi = REPLACE(layout_etiqueta_300dpi, '<<PECAS>>',\n"
        "                                        '<<PECAS>>  Lote: <<LOTE>>'),\n"
        "       layout_etiqueta_600dpi = REPLACE(layout_etiqueta_600dpi, '<<PECAS>>',\n"
        "                                        '<<PECAS>>  Lote: <<LOTE>>')\n"
        " WHERE id_layout_exp = 10"));
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    iniciar(kLinhaTorfresma);
    QTcpSocket esteira;
    conectar(esteira);

    const QByteArray ok = paraCp1252(QStringLiteral("200: Transação OK"));
    EXPECT_EQ(respostas(esteira, kBoxBoa, ok.size()), ok);
    EXPECT_EQ(respostas(esteira, kBoxFigado, ok.size()), ok);

    const auto lote = [](double preEtiqueta) {
        return valor(QStringLiteral("SELECT le.id_parametro_lote || '/' || le.especie_movimento\n"
                                    "       || '/' || le.tipo_movimento\n"
                                    "  FROM orvex_pcp.lote_entrada le\n"
                                    "  JOIN orvex_pcp.producao_automatica pa\n"
                                    "    ON pa.id_lote_entrada = le.id_lote_entrada\n"
                                    " WHERE pa.id_pre_etiqueta = :pre"),
                     {{"pre", preEtiqueta}})
            .toText();
    };
    EXPECT_EQ(lote(2000001), QStringLiteral("7/PRD/10"));
    EXPECT_EQ(lote(2000003), QStringLiteral("0/PRD/10"));
    ASSERT_TRUE(impressora.esperar(2));
    EXPECT_TRUE(impressora.recebidos().at(0).contains("Lote: 55^FS"))
        << impressora.recebidos().at(0).constData();
    EXPECT_TRUE(impressora.recebidos().at(1).contains("Lote: 0^FS"))
        << impressora.recebidos().at(1).constData();
}

// The conveyor's grams are read with the workstation's decimal separator: any other
// separator is a weight that cannot be read, answered and recorded as ERROR_0002, never a
// box stored ten times too heavy or light.
TEST_F(CicloCompletoTest, TheEventsGramsAreReadInTheWorkstationsNumberFormat) {
    executar(QStringLiteral(
        "INSERT INTO orvex_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa, id_linha_producao, "
        "sequencial_produto, id_tabela_pcp, amostra)\n"
        "SELECT 2000011, 'B000011', 2, 101, 1002, 'N' FROM DUAL\n"
        "UNION ALL SELECT 2000012, 'B000012', 2, 101, 1002, 'N' FROM DUAL\n"
        "UNION ALL SELECT 2000013, 'B000013', 2, 101, 1002, 'N' FROM DUAL\n"
        "UNION ALL SELECT 2000014, 'B000014', 2, 101, 1002, 'N' FROM DUAL"));
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    iniciar(kLinhaTorfresma);
    QTcpSocket esteira;
    conectar(esteira);

    const QString ok = QStringLiteral("200: Transação OK");
    const QString ilegivel = QStringLiteral("400: ") + console::ERROR_0002();
    const struct {
        QChar decimal;
        QChar milhar;
        const char* evento;
        double preEtiqueta;
        QString resposta;
        double pesoLiquido;  // kg stored (gross less the 0.450 tare); 0: none
    } casos[] = {
        {QLatin1Char(','), QLatin1Char('.'), "0001001010002000011R1012%12481,0g", 2000011, ok,
         12.031},
        {QLatin1Char(','), QLatin1Char('.'), "0001001010002000012R1012%1248.0g", 2000012, ilegivel,
         0},
        {QLatin1Char('.'), QLatin1Char(','), "0001001010002000013R1012%12481.0g", 2000013, ok,
         12.031},
        {QLatin1Char('.'), QLatin1Char(','), "0001001010002000014R1012%12481,0g", 2000014, ilegivel,
         0},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.evento);
        const SeparadoresNumero separadores(caso.decimal, caso.milhar);
        const QByteArray resposta = paraCp1252(caso.resposta);
        EXPECT_EQ(respostas(esteira, caso.evento, resposta.size()), resposta);

        const auto linhas = eventos(caso.preEtiqueta);
        ASSERT_EQ(linhas.size(), 1u);
        if (caso.pesoLiquido == 0) {
            EXPECT_EQ(linhas[0].first, console::ERROR_0002());
            EXPECT_EQ(linhas[0].second, 0);
            continue;
        }
        EXPECT_EQ(linhas[0].first, reading::kGeradoLoteEntrada());
        EXPECT_NEAR(valor(QStringLiteral("SELECT peso FROM orvex_pcp.lote_entrada "
                                         "WHERE id_lote_entrada = :id"),
                          {{"id", linhas[0].second}})
                        .toFloat(),
                    caso.pesoLiquido, 1e-9);
    }
}

// A label that did not print: the box is stored and answered as done, then reported as
// failed, with one error row beside its success row.
TEST_F(CicloCompletoTest, ALabelThatDidNotPrintIsAnsweredTwiceWithOneErrorRow) {
    const struct {
        const char* nome;
        bool semLayout;
        const char* evento;
        double preEtiqueta;
    } casos[] = {{"printer down", false, kBoxBoa, 2000001},
                 {"layout missing", true, kBoxBoaSeguinte, 2000002}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        std::optional<OuvinteTcp> impressora(std::in_place);
        impressoraEm(impressora->porta());
        if (caso.semLayout) {
            executar(QStringLiteral("UPDATE orvex_ven.layout_exp SET ativo = 0"));
        } else {
            impressora.reset();  // nothing listens on the port any more
        }
        iniciar(kLinhaTorfresma);
        QTcpSocket esteira;
        conectar(esteira);

        const QByteArray esperado = paraCp1252(QStringLiteral("200: Transação OK") +
                                               QStringLiteral("400: ") + console::ERROR_9992());
        EXPECT_EQ(respostas(esteira, caso.evento, esperado.size()), esperado);

        const auto linhas = eventos(caso.preEtiqueta);
        ASSERT_EQ(linhas.size(), 2u);
        EXPECT_EQ(linhas[0].first, reading::kGeradoLoteEntrada());
        EXPECT_EQ(linhas[1].first, console::ERROR_9992());
        EXPECT_GT(linhas[0].second, 0);
        EXPECT_EQ(linhas[1].second, linhas[0].second);
        EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.lote_entrada "
                                        "WHERE id_lote_entrada = %1")
                             .arg(linhas[0].second)),
                  1);

        producao->parar();
        ASSERT_TRUE(aguardar([this] { return thread() == nullptr; }));
    }
}

}  // namespace

namespace {

// "Parar" while a box waits for a label that cannot print: the box ends as stored with a
// failed label once its printer's time-out has passed, recorded once, and the closed conveyor
// is no fault of the box.
TEST_F(CicloCompletoTest, StoppingDuringABoxRecordsItOnce) {
    const TempoLimiteImpressoraCurto tempoLimite(std::chrono::seconds(1));
    OuvinteTcp impressora(OuvinteTcp::Comportamento::NuncaAtender);
    impressoraEm(impressora.porta());
    iniciar(kLinhaTorfresma);
    QTcpSocket esteira;
    conectar(esteira);
    esteira.write(kBoxBoa);
    esteira.flush();
    // The stock row is stored before the label job starts; the jammed printer holds the job.
    ASSERT_TRUE(aguardar([&] { return eventos(2000001).size() == 1; }));

    producao->parar();
    ASSERT_TRUE(aguardar([this] { return thread() == nullptr; }));
    esvaziarEventos(500);

    const auto linhas = eventos(2000001);
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[0].first, reading::kGeradoLoteEntrada());
    EXPECT_EQ(linhas[1].first, console::ERROR_9992());
    EXPECT_EQ(mensagens().size(), 2);
}

// "Parar" while a box's label job pauses after printing: the box is finished first, stored and
// labelled, with no failed-label row and no error pre-label.
TEST_F(CicloCompletoTest, StoppingWhileTheLabelPausesKeepsTheBoxLabelled) {
    struct Pausa {
        std::atomic<bool> comecou{false};
        std::promise<void> soltar;
        std::shared_future<void> solta = soltar.get_future().share();
    };
    const auto pausa = std::make_shared<Pausa>();
    labels::TGeraEtiquetaTesteira::definirEspera([pausa](std::chrono::milliseconds) {
        pausa->comecou = true;
        pausa->solta.wait();
    });
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    iniciar(kLinhaTorfresma);
    QTcpSocket esteira;
    conectar(esteira);
    esteira.write(kBoxBoa);
    esteira.flush();
    ASSERT_TRUE(aguardar([&] { return pausa->comecou.load(); }));

    producao->parar();  // during the pause
    esvaziarEventos(300);
    pausa->soltar.set_value();
    ASSERT_TRUE(aguardar([this] { return thread() == nullptr; }));
    esvaziarEventos(300);

    const auto linhas = eventos(2000001);
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].first, reading::kGeradoLoteEntrada());
    EXPECT_EQ(impressora.recebidos().size(), 1u) << "the box's label and nothing else";
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.etiqueta_pendente")).toFloat(),
              0);
}

// A box the station stored before it ended, without its label: at "Iniciar" its failed label
// is recorded and the grid refreshed, so that the operator sees it and reprints it.
TEST_F(CicloCompletoTest, AtStartABoxStoredWithoutItsLabelIsRecordedAsAFailedLabel) {
    guardadaSemEtiqueta(kBoxBoa);
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    iniciar(kLinhaTorfresma);
    ASSERT_TRUE(aguardar([this] { return producao->atualizacoesGrade() > 0; }));
    const auto linhas = eventos(2000001);
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[1].first, console::ERROR_9992());
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.etiqueta_pendente")).toFloat(),
              0);
}

}  // namespace
