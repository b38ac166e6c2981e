// The demo plant's layouts of both styles print through a real label job, as erp-host's
// --test-label does.
#include "OuvinteTcp.h"
#include "erpdb/BancoTeste.h"
#include "host/PaginaCodigo.h"
#include "labels/EtiquetaTeste.h"
#include "labels/U_GeraEtiquetaProducao.h"
#include "support/OperadorGravador.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace labels;

namespace {

class PlantaDemo : public ::testing::Test {
protected:
    // The recorder installed here collects what the label job tells the operator. The job's wait
    // is replaced with a lambda that returns at once, so pauses cost no time.
    void SetUp() override {
        m_operador = &OperadorGravador::instalar();
        TGeraEtiquetaTesteira::definirEspera([](std::chrono::milliseconds) {});
    }
    // The default wait is put back and the operator is uninstalled, so no later test sees this
    // fixture's recorder.
    void TearDown() override {
        TGeraEtiquetaTesteira::definirEspera(nullptr);
        host::Operador::instalar(nullptr);
    }
    // The listener takes a free port when it is built; the label job is given it as host:port.
    QString porta() const { return QStringLiteral("127.0.0.1:%1").arg(m_impressora.porta()); }

    // A database holding the demo plant's content, one per test.
    erpdb::teste::BancoTeste m_banco{erpdb::teste::BancoTeste::Conteudo::PlantaDemo};
    OuvinteTcp m_impressora;
    OperadorGravador* m_operador = nullptr;
};

TEST_F(PlantaDemo, TestLabelsOfBothStylesPrint) {
    // 10: new style, ZPL sent as UTF-8.
    ASSERT_TRUE(ImprimirEtiquetaTeste(10, porta()));
    // esperar(n) counts connections dealt with so far on this listener. Each label is one
    // connection, so the counts rise 1, 2, 3 and recebidos()[n-1] holds the n-th label.
    ASSERT_TRUE(m_impressora.esperar(1));
    const QString zpl = QString::fromUtf8(m_impressora.recebidos()[0]);
    EXPECT_TRUE(zpl.startsWith(QStringLiteral("^XA"))) << zpl.toStdString();
    EXPECT_TRUE(zpl.contains(QStringLiteral("^FD100101 - PICANHA BOVINA RESFRIADA^FS")))
        << zpl.toStdString();
    EXPECT_TRUE(zpl.contains(QStringLiteral("^FDFrigorífico Serra Azul Ltda^FS")))
        << zpl.toStdString();
    EXPECT_FALSE(zpl.contains(QStringLiteral("<<"))) << zpl.toStdString();

    // 11: old style, the print file's lines joined in the station's code page.
    ASSERT_TRUE(ImprimirEtiquetaTeste(11, porta()));
    ASSERT_TRUE(m_impressora.esperar(2));
    // Style 11 sends bytes in the station's code page rather than UTF-8, so they are decoded with
    // daPaginaCodigo before comparing text.
    const QString arquivo = host::daPaginaCodigo(m_impressora.recebidos()[1]);
    EXPECT_TRUE(arquivo.startsWith(QStringLiteral("^XA"))) << arquivo.toStdString();
    EXPECT_TRUE(arquivo.contains(QStringLiteral("100101"))) << arquivo.toStdString();
    EXPECT_TRUE(arquivo.endsWith(QStringLiteral("\r\n")));

    // 13: old style with a Unicode field, sent as one UTF-8 text.
    ASSERT_TRUE(ImprimirEtiquetaTeste(13, porta()));
    ASSERT_TRUE(m_impressora.esperar(3));
    // ^CI28 comes right after ^XA, switching the printer to UTF-8 for the whole label.
    EXPECT_TRUE(m_impressora.recebidos()[2].startsWith("^XA^CI28"));

    // None of the three labels produced a message for the operator.
    EXPECT_TRUE(m_operador->mensagens().empty());
}

TEST_F(PlantaDemo, AMissingLayoutDoesNotPrint) {
    // Layout 99 is absent from the demo plant: nothing is printed, and exactly one message names
    // the id.
    EXPECT_FALSE(ImprimirEtiquetaTeste(99, porta()));
    ASSERT_EQ(m_operador->mensagens().size(), 1u);
    EXPECT_EQ(m_operador->mensagens()[0].texto,
              QStringLiteral("Verifique a existência do Layout Informado(99)!"));
}

}  // namespace
