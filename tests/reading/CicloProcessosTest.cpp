// Two stations on one database (a file or a server's), each a process of its own, run boxes
// of the same destination, product and day through the whole production cycle at the same
// moment.
#include "EventoCaixa.h"
#include "PlantaLeitura.h"
#include "console/CatalogoErros.h"
#include "engine/SqliteConnection.h"
#include "reading/Persistencia.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>
#include <vector>

using erpdb::teste::abrirConsulta;
using erpdb::teste::valor;

namespace {

class CicloProcessosTest : public PlantaLeitura {};

// The demo's export destination keeps its lots of at most 500 kg with their samples (the
// first box of a lot and spread boxes are pulled, each recorded with ERROR_0020). Every box
// ends stored or recorded, each lot weighs exactly its boxes, the lots of the day never share
// a sequence, the positions inside a lot run 1..n, no box number repeats and each station's
// printer port holds its own last label.
TEST_F(CicloProcessosTest, TwoStationsInTwoProcessesBookEveryBoxOnceIntoConsistentLots) {
    constexpr int kEstacoes = 2;
    constexpr int kCaixasPorEstacao = 50;
    constexpr qint64 kPrimeira = 4400001;
    constexpr qint64 kUltima = kPrimeira + kEstacoes * kCaixasPorEstacao - 1;
    const double hoje = valor(QStringLiteral("SELECT TRUNC(SYSDATE) FROM DUAL")).toDateTime();
    engine::ServerClock::freeze(banco.conexao(), hoje + (14 * 60 + 30) / 1440.0);
    prepararCaixasExportacao(kPrimeira, kEstacoes * kCaixasPorEstacao);

    QTemporaryDir pasta;
    ASSERT_TRUE(pasta.isValid());
    QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
    ambiente.insert(QStringLiteral("TMPDIR"), pasta.path());  // the label jobs' print files
    const QString inicio = pasta.filePath(QStringLiteral("iniciar"));
    std::vector<std::unique_ptr<QProcess>> estacoes;
    for (int e = 0; e < kEstacoes; ++e) {
        auto estacao = std::make_unique<QProcess>();
        estacao->setProcessEnvironment(ambiente);
        estacao->setProcessChannelMode(QProcess::ForwardedChannels);
        estacao->start(QStringLiteral(ESTACAO_CICLO),
                       {banco.local(), QString::number(kPrimeira + e * kCaixasPorEstacao),
                        QString::number(kCaixasPorEstacao),
                        pasta.filePath(QStringLiteral("impressora%1.prn").arg(e)), inicio});
        ASSERT_TRUE(estacao->waitForStarted(30000));
        estacoes.push_back(std::move(estacao));
    }
    QFile sinal(inicio);
    ASSERT_TRUE(sinal.open(QIODevice::WriteOnly));
    sinal.close();
    for (auto& estacao : estacoes) {
        ASSERT_TRUE(estacao->waitForFinished(300000));
        EXPECT_EQ(estacao->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(estacao->exitCode(), 0);
    }

    // Each box: one event row, either its success row with its stock row, or its sample
    // pull; nothing else.
    engine::Query caixas = abrirConsulta(
        QStringLiteral(
            "SELECT PE.ID_PRE_ETIQUETA,\n"
            "       (SELECT COUNT(*) FROM ORVEX_PCP.PRODUCAO_AUTOMATICA PA\n"
            "         WHERE PA.ID_PRE_ETIQUETA = PE.ID_PRE_ETIQUETA) EVENTOS,\n"
            "       (SELECT MAX(PA.MENSAGEM_ERRO) FROM ORVEX_PCP.PRODUCAO_AUTOMATICA PA\n"
            "         WHERE PA.ID_PRE_ETIQUETA = PE.ID_PRE_ETIQUETA) MENSAGEM,\n"
            "       (SELECT COUNT(*) FROM ORVEX_PCP.PRODUCAO_AUTOMATICA PA\n"
            "          JOIN ORVEX_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = PA.ID_LOTE_ENTRADA\n"
            "         WHERE PA.ID_PRE_ETIQUETA = PE.ID_PRE_ETIQUETA) ESTOQUE\n"
            "  FROM ORVEX_PCP.PRE_ETIQUETA PE\n"
            " WHERE PE.ID_PRE_ETIQUETA BETWEEN :primeira AND :ultima\n"
            " ORDER BY PE.ID_PRE_ETIQUETA"),
        {{"primeira", double(kPrimeira)}, {"ultima", double(kUltima)}});
    int armazenadas = 0;
    int amostras = 0;
    for (; !caixas.Eof(); caixas.Next()) {
        const std::string caixa = caixas.Fields(0).asString().toStdString();
        ASSERT_EQ(caixas.FieldByName(QStringLiteral("EVENTOS")).asInteger(), 1) << caixa;
        const QString mensagem = caixas.FieldByName(QStringLiteral("MENSAGEM")).asString();
        const qint64 estoque = caixas.FieldByName(QStringLiteral("ESTOQUE")).asInteger();
        if (mensagem == reading::kGeradoLoteEntrada()) {
            EXPECT_EQ(estoque, 1) << caixa;
            ++armazenadas;
        } else {
            EXPECT_EQ(mensagem, console::ERROR_0020()) << caixa;
            EXPECT_EQ(estoque, 0) << caixa;
            ++amostras;
        }
    }
    EXPECT_EQ(armazenadas + amostras, kEstacoes * kCaixasPorEstacao);
    EXPECT_GT(amostras, 0);

    // Enough weight for several lots: opening lots was contended too.
    EXPECT_GE(valor(QStringLiteral("SELECT COUNT(1) FROM orvex_pcp.lote_separacao")).toInteger(),
              2);
    engine::Query lotes = abrirConsulta(QStringLiteral(
        "SELECT LS.ID_LOTE_SEPARACAO, LS.PESO_PRODUZIDO,\n"
        "       (SELECT SUM(PE.PESO_LIQUIDO) FROM ORVEX_PCP.PRE_ETIQUETA PE\n"
        "         WHERE PE.ID_LOTE_SEPARACAO = LS.ID_LOTE_SEPARACAO) SOMA,\n"
        "       (SELECT COUNT(1) FROM ORVEX_PCP.PRE_ETIQUETA PE\n"
        "         WHERE PE.ID_LOTE_SEPARACAO = LS.ID_LOTE_SEPARACAO) CAIXAS,\n"
        "       (SELECT COUNT(DISTINCT PE.SEQUENCIA_ETIQUETA) FROM ORVEX_PCP.PRE_ETIQUETA PE\n"
        "         WHERE PE.ID_LOTE_SEPARACAO = LS.ID_LOTE_SEPARACAO) POSICOES,\n"
        "       (SELECT MAX(PE.SEQUENCIA_ETIQUETA) FROM ORVEX_PCP.PRE_ETIQUETA PE\n"
        "         WHERE PE.ID_LOTE_SEPARACAO = LS.ID_LOTE_SEPARACAO) ULTIMA\n"
        "  FROM ORVEX_PCP.LOTE_SEPARACAO LS"));
    for (; !lotes.Eof(); lotes.Next()) {
        const std::string lote = lotes.Fields(0).asString().toStdString();
        EXPECT_NEAR(lotes.FieldByName(QStringLiteral("PESO_PRODUZIDO")).asFloat(),
                    lotes.FieldByName(QStringLiteral("SOMA")).asFloat(), 0.0005)
            << "lot " << lote;
        const qint64 quantas = lotes.FieldByName(QStringLiteral("CAIXAS")).asInteger();
        EXPECT_EQ(lotes.FieldByName(QStringLiteral("POSICOES")).asInteger(), quantas)
            << "lot " << lote;
        EXPECT_EQ(lotes.FieldByName(QStringLiteral("ULTIMA")).asInteger(), quantas)
            << "lot " << lote;
    }
    EXPECT_EQ(
        valor(QStringLiteral("SELECT COUNT(1) FROM orvex_pcp.lote_separacao a\n"
                             "  JOIN orvex_pcp.lote_separacao b ON b.data_lote = a.data_lote\n"
                             "   AND b.sequencia_lote = a.sequencia_lote\n"
                             "   AND b.id_lote_separacao > a.id_lote_separacao"))
            .toInteger(),
        0);
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(numero_caixa) - COUNT(DISTINCT numero_caixa)\n"
                                   "  FROM orvex_pcp.lote_entrada"))
                  .toInteger(),
              0);

    // Each station's port holds the label of its own last stored box.
    for (int e = 0; e < kEstacoes; ++e) {
        SCOPED_TRACE(e);
        const QString numeroCaixa =
            valor(
                QStringLiteral(
                    "SELECT LE.NUMERO_CAIXA FROM ORVEX_PCP.PRODUCAO_AUTOMATICA PA\n"
                    "  JOIN ORVEX_PCP.LOTE_ENTRADA LE ON LE.ID_LOTE_ENTRADA = PA.ID_LOTE_ENTRADA\n"
                    " WHERE PA.ID_PRE_ETIQUETA = (\n"
                    "       SELECT MAX(P.ID_PRE_ETIQUETA) FROM ORVEX_PCP.PRODUCAO_AUTOMATICA P\n"
                    "        WHERE P.ID_LOTE_ENTRADA IS NOT NULL\n"
                    "          AND P.ID_PRE_ETIQUETA BETWEEN :primeira AND :ultima)"),
                {{"primeira", double(kPrimeira + e * kCaixasPorEstacao)},
                 {"ultima", double(kPrimeira + (e + 1) * kCaixasPorEstacao - 1)}})
                .toText();
        ASSERT_FALSE(numeroCaixa.isEmpty());
        QFile porta(pasta.filePath(QStringLiteral("impressora%1.prn").arg(e)));
        ASSERT_TRUE(porta.open(QIODevice::ReadOnly));
        const QByteArray etiqueta = porta.readAll();
        EXPECT_TRUE(etiqueta.contains("^XA")) << etiqueta.constData();
        EXPECT_TRUE(etiqueta.contains("^FD" + numeroCaixa.toLatin1() + "^FS"))
            << numeroCaixa.toStdString() << " not in " << etiqueta.constData();
    }
}

}  // namespace
