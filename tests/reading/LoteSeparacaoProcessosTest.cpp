/*
 * Tests the lot step under contention from separate processes. It seeds 200 pre-labels of order
 * 1005 and starts four station programs from the path ESTACAO_LOTE. Each station gets the database
 * location, its own block of 50 pre-labels and the production day, and the test waits for all of
 * them to exit cleanly. It then checks only the database: no pre-label of the range is left
 * without a lot, more than two lots were opened, each lot's weight equals its boxes' net weights,
 * positions inside each lot run 1..n, and the day's lot sequences are distinct.
 */
#include "LoteSeparacaoFixture.h"
#include "erpdb/Consulta.h"

#include <QProcess>
#include <memory>
#include <vector>

using erpdb::teste::executar;
using erpdb::teste::valor;

namespace {

// An empty subclass that only gives these tests their own suite name over the fixture.
class LoteSeparacaoProcessosTest : public LoteSeparacaoFixture {};

// Several stations, each a process with its own connection to the same database, book boxes
// of the same product and day at the same moment. Every box lands in a lot, each lot
// weighs exactly its boxes, no two lots of the day share a sequence and the positions
// inside each lot run 1..n without gaps or repeats.
TEST_F(LoteSeparacaoProcessosTest, StationsInSeveralProcessesNeverLoseWeightOrShareALot) {
    constexpr int kEstacoes = 4;
    constexpr int kCaixasPorEstacao = 50;
    constexpr double kPrimeira = 4200001;
    // Lots close by weight alone: no samples to take.
    executar(
        QStringLiteral("UPDATE orvex_pec.destino_abate SET utiliza_coleta_lote = 0,\n"
                       "    coleta_primeira_caixa_lote = 0, coleta_ultima_caixa_lote = 0,\n"
                       "    qtde_caixa_coleta_lote = 0\n"
                       " WHERE id_destino_abate = 2"));
    // 4 x 50 = 200 pre-labels, ids 4200001 to 4200200, kept clear of the fixture's 4100001 to
    // 4100040.
    for (int i = 0; i < kEstacoes * kCaixasPorEstacao; ++i) {
        executar(QStringLiteral("INSERT INTO orvex_pcp.pre_etiqueta (id_pre_etiqueta,\n"
                                "    id_linha_producao, sequencial_produto, id_tabela_pcp)\n"
                                "VALUES (:id, 4, 106, 1005)"),
                 {{"id", kPrimeira + i}});
    }

    // Each process is held by a unique_ptr in the vector, so it stays alive after this loop and
    // can be waited on below.
    std::vector<std::unique_ptr<QProcess>> estacoes;
    for (int e = 0; e < kEstacoes; ++e) {
        auto estacao = std::make_unique<QProcess>();
        // Forwarded channels send each station's output straight to the test's own output, so a
        // failing station's messages show up in the test log.
        estacao->setProcessChannelMode(QProcess::ForwardedChannels);
        // Station e gets the block starting at 4200001 + 50e; for example, station 2 takes 4200101
        // to 4200150. Ids are sent with no decimals and the day with six.
        estacao->start(QStringLiteral(ESTACAO_LOTE),
                       {banco.local(), QString::number(kPrimeira + e * kCaixasPorEstacao, 'f', 0),
                        QString::number(kCaixasPorEstacao), QString::number(hoje, 'f', 6)});
        estacoes.push_back(std::move(estacao));
    }
    for (auto& estacao : estacoes) {
        // 180000 ms is three minutes per station. The ASSERT ends the test if a station hangs,
        // before any database check runs on half-done work.
        ASSERT_TRUE(estacao->waitForFinished(180000));
        EXPECT_EQ(estacao->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(estacao->exitCode(), 0);
    }

    // valor yields a null value when the query returns no row, so null here means every pre-label
    // in the range was booked into a lot.
    EXPECT_TRUE(
        valor(QStringLiteral("SELECT id_pre_etiqueta FROM orvex_pcp.pre_etiqueta\n"
                             " WHERE id_pre_etiqueta BETWEEN :primeira AND :ultima\n"
                             "   AND id_lote_separacao IS NULL"),
              {{"primeira", kPrimeira}, {"ultima", kPrimeira + kEstacoes * kCaixasPorEstacao - 1}})
            .isNull())
        << "a box was not booked";
    // Enough weight for several lots: opening lots was contended too.
    EXPECT_GT(valor(QStringLiteral("SELECT COUNT(1) FROM orvex_pcp.lote_separacao")).toInteger(),
              2);

    // Returns one row per lot, with its booked weight beside the sum, count, distinct positions
    // and highest position of the pre-labels that point to it.
    engine::Query lotes = erpdb::teste::abrirConsulta(QStringLiteral(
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
    for (lotes.First(); !lotes.Eof(); lotes.Next()) {
        const QString idLote = lotes.FieldByName(QStringLiteral("ID_LOTE_SEPARACAO")).asString();
        // The tolerance only absorbs floating-point rounding in the summed net weights. A lost or
        // doubled box would differ by a whole box weight.
        EXPECT_NEAR(lotes.FieldByName(QStringLiteral("PESO_PRODUZIDO")).asFloat(),
                    lotes.FieldByName(QStringLiteral("SOMA")).asFloat(), 0.0005)
            << "lot " << idLote.toStdString();
        const double caixas = lotes.FieldByName(QStringLiteral("CAIXAS")).asFloat();
        // Distinct positions equal to the box count rule out repeats. With the highest position
        // also equal to the count, positive whole positions must be exactly 1..n.
        EXPECT_EQ(lotes.FieldByName(QStringLiteral("POSICOES")).asFloat(), caixas)
            << "lot " << idLote.toStdString();
        EXPECT_EQ(lotes.FieldByName(QStringLiteral("ULTIMA")).asFloat(), caixas)
            << "lot " << idLote.toStdString();
    }
    // Zero means no two of today's lots share a sequence, across every lot any station opened.
    EXPECT_EQ(valor(QStringLiteral("SELECT COUNT(1) - COUNT(DISTINCT sequencia_lote)\n"
                                   "  FROM orvex_pcp.lote_separacao WHERE data_lote = :dia"),
                    {{"dia", engine::Variant::dateTime(hoje)}})
                  .toInteger(),
              0);
}

}  // namespace
