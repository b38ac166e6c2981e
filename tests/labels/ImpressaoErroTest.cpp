/*
 * Tests console::EtiquetaErro and console::ImpressaoErro against a demo-plant test database,
 * printing into a file inside a temporary folder. SetUp swaps the labels wait for a function that
 * returns at once, so waiting for a print job costs no real time, and TearDown hands an empty
 * function back. eventoComErro finds a recorded production event by the start of its error
 * message. origem builds the printer source with a space-padded port path. impresso reads back
 * whatever reached that file.
 */
#include "console/ImpressaoErro.h"
#include "engine/Query.h"
#include "erpdb/BancoTeste.h"
#include "host/BancoDados.h"
#include "labels/U_GeraEtiquetaProducao.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QTemporaryDir>

using console::OrigemEtiquetaErro;

namespace {

class ImpressaoErro : public ::testing::Test {
protected:
    void SetUp() override {
        // The wait function ignores its duration, so a test that waits for the print job does not
        // sleep.
        labels::TGeraEtiquetaTesteira::definirEspera([](std::chrono::milliseconds) {});
    }
    void TearDown() override { labels::TGeraEtiquetaTesteira::definirEspera({}); }

    // The id of the demo's recorded event whose message starts with the code.
    qint64 eventoComErro(const QString& codigo) {
        engine::Query query(host::kBancoDados);
        query.addLine(
            QStringLiteral("select id_producao_automatica from orvex_pcp.producao_automatica"));
        // Only the first ten characters are compared, the length of a code such as ERROR_0005, so
        // a longer message still matches on that prefix.
        query.addLine(QStringLiteral("where substr(mensagem_erro, 1, 10) = :codigo"));
        query.ParamByName(QStringLiteral("codigo")).setAsString(codigo);
        query.Open();
        // Takes the id from the first row, so the demo data must hold a matching event.
        return query.Fields(0).asInteger();
    }
    QByteArray impresso() {
        QFile arquivo(m_pasta.filePath(QStringLiteral("impressora")));
        // A file that was never written gives an empty array, which the failure test reads as
        // nothing printed.
        return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
    }
    OrigemEtiquetaErro origem(double layout = 12) const {
        // The path is padded with spaces on both sides, yet the record test expects the bare path,
        // so the padding must be trimmed before it reaches the label.
        return {QStringLiteral("  ") + m_pasta.filePath(QStringLiteral("impressora")) +
                    QStringLiteral(" "),
                layout, QStringLiteral("ESTACAO01")};
    }

    // Each test gets its own demo-plant database, built before the temporary folder because
    // members are constructed in declaration order.
    erpdb::teste::BancoTeste m_banco{erpdb::teste::BancoTeste::Conteudo::PlantaDemo};
    QTemporaryDir m_pasta;
};

}  // namespace

TEST_F(ImpressaoErro, TheRecordCarriesTheLineLayoutTheStationAndTheLanguage) {
    struct Caso {
        double idioma;
        double esperado;
    } casos[] = {{0, 14}, {3, 3}};
    for (const Caso& caso : casos) {
        const labels::TEtiqueta etiqueta =
            console::EtiquetaErro(origem(), 1, caso.idioma, QStringLiteral("77"));
        EXPECT_EQ(etiqueta.idIdioma.toFloat(), caso.esperado);
        EXPECT_EQ(etiqueta.portaImpressora, m_pasta.filePath(QStringLiteral("impressora")));
        EXPECT_EQ(etiqueta.idLayoutImpressao, 12);
        EXPECT_EQ(etiqueta.idLayoutImpressaoSecundaria, 0);
        EXPECT_EQ(etiqueta.codigoEmpresa.toInteger(), 1);
        EXPECT_EQ(etiqueta.numeroCaixa, QStringLiteral("77"));
        EXPECT_EQ(etiqueta.nomeTerminal, QStringLiteral("ESTACAO01"));
        EXPECT_EQ(etiqueta.dataBaseName, host::kBancoDados);
        EXPECT_TRUE(etiqueta.usaSpoolImpressora);
        EXPECT_TRUE(etiqueta.imprimeTesteira);
        EXPECT_FALSE(etiqueta.geraLoteEntrada);
    }
}

TEST_F(ImpressaoErro, PrintsTheErrorOfTheRecordedEventAndWaitsForTheJob) {
    const qint64 evento = eventoComErro(QStringLiteral("ERROR_0005"));
    // For ImpressaoErro the last text argument carries the event id, where EtiquetaErro took a box
    // number.
    ASSERT_TRUE(console::ImpressaoErro(origem(), 1, 0, QString::number(evento)));
    const QByteArray zpl = impresso();
    EXPECT_TRUE(zpl.contains("^XA")) << zpl.constData();
    EXPECT_TRUE(zpl.contains("ERROR_0005")) << zpl.constData();
}

TEST_F(ImpressaoErro, AFailureReturnsFalseWithoutRaising) {
    m_banco.banco().setHandle(nullptr);  // the current company cannot be read
    // Losing the handle makes the call report false rather than let an exception escape, and
    // nothing may reach the file.
    EXPECT_FALSE(console::ImpressaoErro(origem(), 1, 0, QStringLiteral("1")));
    EXPECT_TRUE(impresso().isEmpty());
}

TEST_F(ImpressaoErro, ALabelThatDidNotPrintReturnsFalse) {
    OrigemEtiquetaErro semImpressora = origem();
    // A port inside folders that do not exist cannot be written, so the label does not print and
    // the call returns false.
    semImpressora.portaImpressora = m_pasta.filePath(QStringLiteral("sem/pasta/impressora"));
    const qint64 evento = eventoComErro(QStringLiteral("ERROR_0005"));
    EXPECT_FALSE(console::ImpressaoErro(semImpressora, 1, 0, QString::number(evento)));
}
