#include "CaixaOrdem.h"
#include "console/CatalogoErros.h"
#include "engine/Errors.h"
#include "reading/Tara.h"
#include "support/QtPrinters.h"

using erpdb::teste::executar;
using reading::DadosCaixa;

namespace {

TEST(ArredondarPeso, ThreeDecimalsHalvesAwayFromZeroOnTheDecimalValue) {
    const struct {
        double peso;
        double esperado;
    } casos[] = {
        {20.850 - 0.450, 20.4},                    // 20.400000000000002 in binary
        {12.480 - 0.450, 12.03}, {1.0005, 1.001},  // stored as 1.000499999...
        {-1.0005, -1.001},       {2.0004999, 2.0}, {0.0015, 0.002}, {8.4, 8.4},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(reading::ArredondarPeso(caso.peso), caso.esperado) << caso.peso;
    }
}

class TaraTest : public CaixaOrdem {
protected:
    // The box after its order, tare and checks.
    DadosCaixa pesar(reading::OrdemProducao& busca, DadosCaixa nova) {
        busca.CarregarItemOrdemProducao(nova, nova.FCodigoProduto);
        reading::VerificarPecasEPeso(nova, busca.Q_DetalhesProduto());
        return nova;
    }
};

struct CasoTara {
    const char* nome;
    const char* preparo;
    const char* produto;
    int linha;
    const char* pecas;
    double p_tara, taraAgregada, peso_embalagem_agregado, carretilha, gancheira;
};

// Packaging tare, less the plastic packaging's own weight, plus the reel and hook-rack
// tares of a 'CCO' product (its own when above 0, else the company's 0.5 and 1.2).
TEST_F(TaraTest, TareOfTheBox) {
    const CasoTara casos[] = {
        {"item packaging tare",
         "UPDATE orvex_pcp.item_tabela_pcp SET tara_embalagem = 0.450 "
         "WHERE id_item_tabela_pcp = 10041",
         "100101", 4, "10", 0.450, 0, 0, 0, 0},
        {"item packaging and order tare",
         "UPDATE orvex_pcp.item_tabela_pcp SET tara_ordem_producao = 0.300 "
         "WHERE id_item_tabela_pcp = 10041",
         "100101", 4, "10", 0.750, 0, 0, 0, 0},
        // Box 0.600 with a plastic bag of 0.050, 0.010 per piece: gross packaging 0.700.
        {"plastic packaging", "", "100102", 1, "10", 0.150, 0.600, 0.050, 0, 0},
        {"CCO with the company's reel and hook tares", "", "100104", 3, "10", 2.150, 0, 0, 0.5,
         1.2},
        {"CCO with its own reel tare and no hook rack",
         "UPDATE orvex_ven.produto SET tara_carretilha = 0.3, utiliza_gancheira = 0 "
         "WHERE sequencial_produto = 105",
         "100104", 3, "10", 0.750, 0, 0, 0.3, 0},
        {"CCO with its own hook tare",
         "UPDATE orvex_ven.produto SET utiliza_gancheira = 1, tara_gancheira = 0.8 "
         "WHERE sequencial_produto = 105",
         "100104", 3, "10", 1.550, 0, 0, 0.3, 0.8},
    };
    auto busca = novaBusca();
    for (const auto& caso : casos) {
        for (const QString& comando : QString::fromUtf8(caso.preparo).split(QLatin1Char(';'))) {
            if (!comando.trimmed().isEmpty()) {
                executar(comando);
            }
        }
        DadosCaixa nova = caixa(caso.produto, caso.linha);
        reading::DefinirPecas(nova, QLatin1String(caso.pecas));
        busca->CarregarItemOrdemProducao(nova, nova.FCodigoProduto);
        ASSERT_TRUE(nova.vERRO.isEmpty()) << caso.nome << ": " << nova.vERRO.toStdString();
        EXPECT_EQ(nova.p_tara, caso.p_tara) << caso.nome;
        EXPECT_EQ(nova.taraAgregada, caso.taraAgregada) << caso.nome;
        EXPECT_EQ(nova.peso_embalagem_agregado, caso.peso_embalagem_agregado) << caso.nome;
        EXPECT_EQ(nova.p_pesoCarretilha, caso.carretilha) << caso.nome;
        EXPECT_EQ(nova.p_pesoGancheira, caso.gancheira) << caso.nome;
    }
}

// A box reporting "0" pieces keeps the piece count of the previous box for the packaging.
TEST_F(TaraTest, NoPiecesKeepThePreviousCount) {
    auto busca = novaBusca();
    DadosCaixa nova = caixa("100102", 1);
    reading::DefinirPecas(nova, QStringLiteral("20"));  // 0.600 + 20 x 0.010 - 0.550
    busca->CarregarItemOrdemProducao(nova, nova.FCodigoProduto);
    EXPECT_EQ(nova.p_tara, 0.250);

    nova = caixa("100102", 1);
    reading::DefinirPecas(nova, QStringLiteral("0"));
    busca->CarregarItemOrdemProducao(nova, nova.FCodigoProduto);
    EXPECT_EQ(nova.p_tara, 0.250);

    nova = caixa("100102", 1);
    reading::DefinirPecas(nova, QStringLiteral("00"));  // a count of 0 that is not the text "0"
    busca->CarregarItemOrdemProducao(nova, nova.FCodigoProduto);
    EXPECT_EQ(nova.p_tara, 0.050);
}

struct CasoVerificacao {
    const char* nome;
    const char* produto;
    const char* pecas;
    double bruto;
    QString vERRO;
    double Peso_Gravar;  // when accepted
    double vPesoPadraoReal;
};

// The checks in order: pieces (1 to 40 on the item), then the net weight against the
// limits (tare 0.450, limits 8.4 and 20.4 from a gross weight of 12), or the standard
// weight range 9.5 to 10.5 of a product sold by standard weight (10.000). Bounds accepted.
TEST_F(TaraTest, ChecksOfTheBox) {
    const CasoVerificacao casos[] = {
        {"worked example", "100101", "10", 12.480, {}, 12.030, 0},
        {"pieces below the minimum", "100101", "00", 12.480, console::ERROR_0011(), 0, 0},
        {"pieces on the minimum", "100101", "01", 12.480, {}, 12.030, 0},
        {"pieces on the maximum", "100101", "40", 12.480, {}, 12.030, 0},
        {"pieces above the maximum", "100101", "41", 12.480, console::ERROR_0012(), 0, 0},
        {"net weight on the minimum", "100101", "10", 8.850, {}, 8.400, 0},
        {"net weight below the minimum", "100101", "10", 8.849, console::ERROR_0008(), 0, 0},
        {"net weight on the maximum", "100101", "10", 20.850, {}, 20.400, 0},
        {"net weight above the maximum", "100101", "10", 20.851, console::ERROR_0009(), 0, 0},
        {"standard weight inside", "100103", "10", 10.200, {}, 10.000, 9.750},
        {"standard weight on the minimum", "100103", "10", 9.950, {}, 10.000, 9.500},
        {"standard weight below", "100103", "10", 9.949, console::ERROR_0015(), 0, 9.499},
        {"standard weight on the maximum", "100103", "10", 10.950, {}, 10.000, 10.500},
        {"standard weight above", "100103", "10", 10.951, console::ERROR_0015(), 0, 10.501},
        // Outside the product's own limits, yet within the standard range: accepted.
        {"standard weight ignores the limits", "100103", "10", 10.450, {}, 10.000, 10.000},
    };
    executar(QStringLiteral("UPDATE orvex_ven.produto SET peso_bruto = 12"));
    auto busca = novaBusca();
    for (const auto& caso : casos) {
        DadosCaixa nova = caixa(caso.produto, 4);
        reading::DefinirPecas(nova, QLatin1String(caso.pecas));
        nova.Peso_Gravar = caso.bruto;
        nova = pesar(*busca, nova);
        EXPECT_EQ(nova.vERRO, caso.vERRO) << caso.nome;
        if (caso.vERRO.isEmpty()) {
            EXPECT_EQ(nova.Peso_Gravar, caso.Peso_Gravar) << caso.nome;
        }
        EXPECT_EQ(nova.vPesoPadraoReal, caso.vPesoPadraoReal) << caso.nome;
    }
}

// An error already set stops the checks. A piece count that is not a number is refused
// where the event is read (ERROR_0010) and never reaches them.
TEST_F(TaraTest, ChecksRunOnlyWithoutAnErrorAndRejectAGarbledCount) {
    auto busca = novaBusca();
    DadosCaixa nova = caixa("100101", 4);
    busca->CarregarItemOrdemProducao(nova, nova.FCodigoProduto);
    nova.vERRO = console::ERROR_0002();
    reading::VerificarPecasEPeso(nova, busca->Q_DetalhesProduto());
    EXPECT_EQ(nova.vERRO, console::ERROR_0002());
    EXPECT_EQ(nova.Peso_Gravar, 12.480);

    EXPECT_FALSE(reading::DefinirPecas(nova, QStringLiteral("x1")));
    EXPECT_EQ(nova.pecas, 0);
}

// The production day starts at the company's day-start hour; the item's own dates win.
TEST_F(TaraTest, ProductionDates) {
    const struct {
        const char* nome;
        const char* preparo;
        int hora, minuto;
        double producao, impressa, abate;  // after today
    } casos[] = {
        {"no day-start hour", "", 5, 59, 0, 0, 5 / 24.0 + 59 / 1440.0},
        {"before the day-start hour",
         "UPDATE orvex_pcp.parametros SET hora_inicio_dia = TRUNC(SYSDATE) + 0.25", 5, 59, -1, -1,
         5 / 24.0 + 59 / 1440.0},
        {"at the day-start hour", "", 6, 0, 0, 0, 0.25},
        {"item production date",
         "UPDATE orvex_pcp.item_tabela_pcp SET data_producao = TRUNC(SYSDATE) - 2", 6, 0, -2, -2,
         0.25},
        {"item label and slaughter dates",
         "UPDATE orvex_pcp.item_tabela_pcp SET data_etiqueta = TRUNC(SYSDATE) + 1,\n"
         "       data_abate = TRUNC(SYSDATE) - 5",
         6, 0, -2, 1, -5},
    };
    auto busca = novaBusca();
    for (const auto& caso : casos) {
        executar(QString::fromUtf8(caso.preparo).isEmpty() ? QStringLiteral("SELECT 1 FROM dual")
                                                           : QString::fromUtf8(caso.preparo));
        congelar(caso.hora, caso.minuto);
        DadosCaixa nova = caixa("100101", 4);
        busca->CarregarItemOrdemProducao(nova, nova.FCodigoProduto);
        ASSERT_TRUE(nova.vERRO.isEmpty()) << caso.nome;
        EXPECT_EQ(nova.data_producao.toDateTime(), hoje + caso.producao) << caso.nome;
        EXPECT_EQ(nova.p_data, hoje + caso.producao) << caso.nome;
        EXPECT_EQ(nova.data_impressa.toDateTime(), hoje + caso.impressa) << caso.nome;
        EXPECT_NEAR(nova.data_abate.toDateTime(), hoje + caso.abate, 1e-6) << caso.nome;
        EXPECT_EQ(nova.tipo_movimento.toInteger(), 10) << caso.nome;
    }
}

}  // namespace
