// Every layout of the demo plant drawn at each resolution it has: nothing skipped, every
// barcode read back with its data, and the picture in the reference renderer's places.
#include "ConferenciaZpl.h"
#include "OuvinteTcp.h"
#include "engine/Query.h"
#include "erpdb/BancoTeste.h"
#include "host/BancoDados.h"
#include "labels/DesenhoZpl.h"
#include "labels/EtiquetaTeste.h"
#include "labels/U_EtiquetaZPL.h"
#include "labels/U_GeraEtiquetaProducao.h"
#include "support/OperadorGravador.h"

#include <gtest/gtest.h>
#include <QRegularExpression>

using namespace labels;

namespace {

// Each test installs OperadorGravador, replaces TGeraEtiquetaTesteira's wait with one that returns
// at once so no test sleeps, and gets a test database holding the demo plant. TearDown clears the
// wait and the operator.
class DesenhoPlantaDemo : public ::testing::Test {
protected:
    void SetUp() override {
        OperadorGravador::instalar();
        TGeraEtiquetaTesteira::definirEspera([](std::chrono::milliseconds) {});
    }
    void TearDown() override {
        TGeraEtiquetaTesteira::definirEspera(nullptr);
        host::Operador::instalar(nullptr);
    }

    // Draws the ZPL and checks it: nothing skipped or left out, every barcode read back,
    // the same places as the reference renderer's.
    static void conferir(const QByteArray& zpl, int dpi) {
        // The trace carries the dpi and the whole ZPL text, so any failure below shows which label
        // broke.
        SCOPED_TRACE(
            QStringLiteral("%1 dpi: %2").arg(dpi).arg(QString::fromUtf8(zpl)).toStdString());
        const std::vector<RotuloZpl> rotulos = LerZpl(zpl);
        // Each layout must hold exactly one format; the ASSERT stops here otherwise, before
        // rotulos[0] is indexed.
        ASSERT_EQ(rotulos.size(), 1u);
        EXPECT_TRUE(rotulos[0].ignorados.isEmpty())
            << rotulos[0].ignorados.join(QLatin1Char(' ')).toStdString();
        QStringList dadosCodigos;
        for (const CampoZpl& campo : rotulos[0].campos) {
            if (campo.tipo == TipoCampoZpl::CodigoBarras) {
                dadosCodigos << campo.dados;
            }
        }
        // Sorted because codigosLidos returns its list sorted.
        dadosCodigos.sort();
        ASSERT_FALSE(dadosCodigos.isEmpty());
        QStringList problemas;
        const QImage imagem = DesenharRotuloZpl(rotulos[0], dpi, &problemas);
        EXPECT_TRUE(problemas.isEmpty()) << problemas.join(QLatin1Char(' ')).toStdString();
        EXPECT_EQ(conferencia::codigosLidos(imagem), dadosCodigos);
        QString motivo;
        // A false return means the reference renderer could not run; here that is a failure, not a
        // skip.
        if (!conferencia::compararComReferencia(zpl, dpi, &motivo)) {
            ADD_FAILURE() << motivo.toStdString();
        }
    }

    erpdb::teste::BancoTeste m_banco{erpdb::teste::BancoTeste::Conteudo::PlantaDemo};
};

// A value for each placeholder, as the layouts' queries give them.
QString valorDeExemplo(const QString& coluna) {
    static const std::map<QString, QString> valores = {
        {QStringLiteral("NUMERO_CAIXA"), QStringLiteral("00000005012")},
        {QStringLiteral("ID_REGISTRO"), QStringLiteral("4711")},
        {QStringLiteral("LEITURA"), QStringLiteral("0012;019850;A")},
        {QStringLiteral("MENSAGEM"),
         QStringLiteral("Peso fora da faixa: a caixa pesou 19,850 kg e o produto aceita de 20,000 "
                        "a 21,000 kg")},
        {QStringLiteral("CODIGO_ERRO"), QStringLiteral("Peso fora")},
    };
    const auto valor = valores.find(coluna);
    // Columns not listed get their own name plus an accented suffix, e.g. PRODUTO becomes "PRODUTO
    // ção", so non-ASCII text is drawn too.
    return valor != valores.end() ? valor->second : coluna + QStringLiteral(" ção");
}

TEST_F(DesenhoPlantaDemo, EveryNewStyleLayoutAtEachResolution) {
    engine::Query q(host::kBancoDados);
    q.setSql(QStringLiteral(
        "SELECT id_layout_exp, layout_etiqueta, layout_etiqueta_300dpi, layout_etiqueta_600dpi "
        "FROM orvex_ven.layout_exp WHERE novo_layout = 1 ORDER BY id_layout_exp"));
    q.Open();
    int modelos = 0;
    const QRegularExpression marcador(QStringLiteral("<<([^<>]+)>>"));
    for (; !q.Eof(); q.Next()) {
        const int dpis[] = {203, 300, 600};
        // Columns 1 to 3 hold the 203, 300 and 600 dpi layouts in dpis order; a null column means
        // that resolution is absent.
        for (int i = 0; i < 3; ++i) {
            if (q.Fields(i + 1).isNull()) {
                continue;
            }
            const QString modelo = q.Fields(i + 1).asString();
            std::vector<ColunaZPL> colunas;
            // Each <<NAME>> marker adds a column with its sample value; a marker repeated in the
            // layout is added again.
            for (const auto& m : marcador.globalMatch(modelo)) {
                colunas.push_back({m.captured(1), valorDeExemplo(m.captured(1))});
            }
            SCOPED_TRACE(QStringLiteral("layout %1").arg(q.Fields(0).asString()).toStdString());
            conferir(PreencherModeloZPL(modelo, colunas).toUtf8(), dpis[i]);
            ++modelos;
        }
    }
    EXPECT_GE(modelos, 6);  // layouts 10 and 12 at three resolutions
}

TEST_F(DesenhoPlantaDemo, OldStyleLayoutsAsTheyPrint) {
    OuvinteTcp impressora;
    const QString porta = QStringLiteral("127.0.0.1:%1").arg(impressora.porta());
    // Layout 11 is printed to a TCP listener on loopback, and the first payload it receives is
    // drawn at 203 dpi exactly as sent.
    ASSERT_TRUE(ImprimirEtiquetaTeste(11, porta));
    // Waits for one payload before reading recebidos()[0].
    ASSERT_TRUE(impressora.esperar(1));
    conferir(impressora.recebidos()[0], 203);
}

}  // namespace
