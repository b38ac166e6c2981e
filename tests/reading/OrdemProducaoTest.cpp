#include "CaixaOrdem.h"
#include "CandidatasOrdem.h"
#include "console/CatalogoErros.h"
#include "engine/ValorCampo.h"
#include "support/QtPrinters.h"

using erpdb::teste::executar;
using erpdb::teste::valor;
using reading::DadosCaixa;

namespace {

// An active order of line 4 programmed for yesterday that comes before the demo's orders,
// with an item of product 100101 (item 20011).
const char kOrdemDeOntem[] =
    "INSERT INTO orvex_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao,\n"
    "    descricao, situacao, data_programacao, prioridade, operacao)\n"
    "VALUES (2001, 1, 4, 'PROGRAMADA ONTEM', 'A', TRUNC(SYSDATE) - 1, 0, 'P');\n"
    "INSERT INTO orvex_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp,\n"
    "    sequencial_produto, situacao, prioridade_producao, quantidade_produzir)\n"
    "VALUES (20011, 2001, 101, 'A', 1, 100)";

// A generic order (no programming date) of line 4 set as the company's default.
const char kOrdemPadrao[] =
    "INSERT INTO orvex_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao,\n"
    "    descricao, situacao, data_programacao, prioridade, operacao)\n"
    "VALUES (2002, 1, 4, 'GENÉRICA', 'A', NULL, 0, 'P');\n"
    "INSERT INTO orvex_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp,\n"
    "    sequencial_produto, situacao, prioridade_producao, quantidade_produzir)\n"
    "VALUES (20021, 2002, 101, 'A', 1, 100);\n"
    "UPDATE orvex_pcp.parametros SET id_tabela_pcp = 2002 WHERE codigo_empresa = 1";

struct CasoBusca {
    const char* nome;
    const char* preparo;  // statements run before the search, ';'-separated
    double inicioDia;     // the company's day-start hour as a fraction of a day (0: none)
    int hora, minuto;     // the server clock, today
    const char* operacao;
    const char* produto;
    int linha;
    double ordem;  // expected order (0: none)
    double item;
    double generica;
    QString vERRO;
};

void PrintTo(const CasoBusca& caso, std::ostream* saida) {
    *saida << caso.nome;
}

class OrdemProducaoTest : public CaixaOrdem {};

class BuscaOrdemTest : public CaixaOrdem, public ::testing::WithParamInterface<CasoBusca> {};

TEST_P(BuscaOrdemTest, ChoosesTheOrderOfTheBox) {
    const CasoBusca& caso = GetParam();
    executarTodos(caso.preparo);
    if (caso.inicioDia > 0) {
        executar(QStringLiteral("UPDATE orvex_pcp.parametros SET hora_inicio_dia = "
                                "TRUNC(SYSDATE) + :inicio"),
                 {{"inicio", caso.inicioDia}});
    }
    congelar(caso.hora, caso.minuto);
    auto busca = novaBusca();
    const DadosCaixa resultado = carregar(*busca, caixa(caso.produto, caso.linha, caso.operacao));

    EXPECT_EQ(resultado.vERRO, caso.vERRO);
    EXPECT_EQ(engine::FieldValueOrNull(busca->Q_OrdemProducao(), QStringLiteral("ID_TABELA_PCP"))
                  .toFloat(),
              caso.ordem);
    if (caso.ordem != 0) {
        EXPECT_EQ(resultado.numero_op, QString::number(caso.ordem));
        EXPECT_EQ(engine::FieldValueOrNull(busca->Q_DetalhesProduto(),
                                           QStringLiteral("ID_ITEM_TABELA_PCP"))
                      .toFloat(),
                  caso.item);
        EXPECT_EQ(resultado.generica, caso.generica);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, BuscaOrdemTest,
    ::testing::Values(
        CasoBusca{"programmed today", "", 0, 14, 30, "D", "100101", 4, 1004, 10041, 0, {}},
        CasoBusca{"second order of the line", "", 0, 14, 30, "D", "100105", 4, 1005, 10051, 0, {}},
        // Yesterday's order comes first by priority, but the search date is today without
        // its time of day, so today's programmed order is found and wins.
        CasoBusca{"date without its time",
                  kOrdemDeOntem,
                  0,
                  14,
                  30,
                  "D",
                  "100101",
                  4,
                  1004,
                  10041,
                  0,
                  {}},
        CasoBusca{"before the day-start hour",
                  kOrdemDeOntem,
                  0.25,
                  5,
                  59,
                  "D",
                  "100101",
                  4,
                  2001,
                  20011,
                  0,
                  {}},
        CasoBusca{"at the day-start hour",
                  kOrdemDeOntem,
                  0.25,
                  6,
                  0,
                  "D",
                  "100101",
                  4,
                  1004,
                  10041,
                  0,
                  {}},
        // A line of type 'I' goes straight to the line's active orders by priority.
        CasoBusca{"line of type I", kOrdemDeOntem, 0, 14, 30, "I", "100101", 4, 2001, 20011, 0, {}},
        CasoBusca{"default order of the company",
                  kOrdemPadrao,
                  0,
                  14,
                  30,
                  "D",
                  "100101",
                  4,
                  2002,
                  20021,
                  1,
                  {}},
        CasoBusca{"nothing programmed today: by priority",
                  "UPDATE orvex_pcp.tabela_pcp SET data_programacao = TRUNC(SYSDATE) - 3",
                  0,
                  14,
                  30,
                  "D",
                  "100101",
                  4,
                  1004,
                  10041,
                  0,
                  {}},
        CasoBusca{"product without an order on the line", "", 0, 14, 30, "D", "100104", 4, 0, 0, 0,
                  console::ERROR_0006()},
        CasoBusca{"concluded item is no candidate",
                  "UPDATE orvex_pcp.item_tabela_pcp SET situacao = 'C' "
                  "WHERE id_item_tabela_pcp = 10041",
                  0, 14, 30, "D", "100101", 4, 0, 0, 0, console::ERROR_0006()},
        // Under production control only orders running by their hours history count.
        CasoBusca{"production control without history",
                  "UPDATE orvex_pcp.parametros SET utiliza_controle_producao = 1", 0, 14, 30, "D",
                  "100101", 4, 0, 0, 0, console::ERROR_0006()},
        CasoBusca{"production control with a running order",
                  "UPDATE orvex_pcp.parametros SET utiliza_controle_producao = 1",
                  0,
                  14,
                  30,
                  "D",
                  "100101",
                  1,
                  1001,
                  10011,
                  0,
                  {}}),
    [](const auto& parametro) { return std::to_string(parametro.index); });

// The order a box is booked on and its item are one candidate row: the first item is
// numbered among the orders of the current shift, in the order the first row is chosen.
class CandidatasOrdemTest : public CaixaOrdem,
                            public ::testing::WithParamInterface<CasoCandidatas> {};

TEST_P(CandidatasOrdemTest, TheOrderAndItsItemComeFromOneCandidate) {
    const CasoCandidatas& caso = GetParam();
    prepararCandidatas(caso);
    auto busca = novaBusca();
    const DadosCaixa resultado = carregar(*busca, caixa("100101", 4));

    ASSERT_EQ(resultado.vERRO, QString());
    EXPECT_EQ(resultado.numero_op, QString::number(caso.ordem));
    const auto campo = [](const engine::Query& consulta, const char* nome) {
        return engine::FieldValueOrNull(consulta, QString::fromLatin1(nome)).toFloat();
    };
    EXPECT_EQ(campo(busca->Q_OrdemProducao(), "ID_TABELA_PCP"), caso.ordem);
    EXPECT_EQ(campo(busca->Q_OrdemProducao(), "ID_ITEM_TABELA_PCP"), caso.item);
    EXPECT_EQ(campo(busca->Q_DetalhesProduto(), "ID_ITEM_TABELA_PCP"), caso.item);
    EXPECT_EQ(resultado.peca_maxima, 40);  // the item's own limits
}

INSTANTIATE_TEST_SUITE_P(Casos, CandidatasOrdemTest, ::testing::ValuesIn(casosCandidatas()),
                         [](const auto& parametro) { return std::to_string(parametro.index); });

// The process selected on the console narrows the items; 0 takes any.
TEST_F(OrdemProducaoTest, TheSelectedProcessNarrowsTheItems) {
    executar(QStringLiteral(
        "UPDATE orvex_pcp.item_tabela_pcp SET id_processo = 2 WHERE id_item_tabela_pcp = 10041"));
    const struct {
        double processo;
        QString vERRO;
        double vIdProcesso;
    } casos[] = {{0, {}, 2}, {2, {}, 2}, {1, console::ERROR_0006(), 0}};
    for (const auto& caso : casos) {
        auto busca = novaBusca(caso.processo);
        const DadosCaixa resultado = carregar(*busca, caixa("100101", 4));
        EXPECT_EQ(resultado.vERRO, caso.vERRO) << caso.processo;
        EXPECT_EQ(resultado.vIdProcesso, caso.vIdProcesso) << caso.processo;
    }
}

// The scratch list holds exactly the candidates of the last search.
TEST_F(OrdemProducaoTest, TheOrderListIsRefilledOnEverySearch) {
    auto busca = novaBusca();
    carregar(*busca, caixa("100101", 4));
    executar(QStringLiteral("INSERT INTO orvex.clausula_in (chave, numero) VALUES (9, 1001)"));
    carregar(*busca, caixa("100105", 4));
    const engine::Query lista = erpdb::teste::abrirConsulta(
        QStringLiteral("SELECT numero FROM orvex.clausula_in WHERE chave = 9 ORDER BY numero"));
    EXPECT_EQ(lista.RecordCount(), 1);
    EXPECT_EQ(lista.FieldByName(QStringLiteral("numero")).asFloat(), 1005);
}

// The orders of the list each show their item for the product, unless the line lets the
// operator take only the first item of all.
TEST_F(OrdemProducaoTest, OnlyTheFirstItemUnlessTheLineLetsTheOperatorChoose) {
    executar(QStringLiteral(
        "INSERT INTO orvex_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp,\n"
        "    sequencial_produto, situacao, prioridade_producao, quantidade_produzir)\n"
        "VALUES (10052, 1005, 101, 'A', 1, 100)"));
    const struct {
        int permite;
        bool segundaComItem;
    } casos[] = {{0, false}, {1, true}};
    auto busca = novaBusca();
    for (const auto& caso : casos) {
        executar(QStringLiteral("UPDATE orvex_pcp.linha_producao SET permite_selecionar_op = :p"),
                 {{"p", caso.permite}});
        ASSERT_TRUE(carregar(*busca, caixa("100101", 4)).vERRO.isEmpty());
        engine::Query ordens = busca->Q_OrdemProducao();
        ordens.Open();
        ASSERT_EQ(ordens.RecordCount(), 2);
        EXPECT_EQ(ordens.FieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).asFloat(), 10041);
        ordens.Next();
        EXPECT_EQ(ordens.FieldByName(QStringLiteral("ID_TABELA_PCP")).asFloat(), 1005);
        EXPECT_EQ(!ordens.FieldByName(QStringLiteral("ID_ITEM_TABELA_PCP")).isNull(),
                  caso.segundaComItem)
            << caso.permite;
    }
}

TEST_F(OrdemProducaoTest, AnEmptyOrZeroCodeSearchesNothing) {
    auto busca = novaBusca();
    for (const char* codigo : {"", "0"}) {
        DadosCaixa nova = caixa(codigo, 4);
        busca->CarregarItemOrdemProducao(nova, nova.FCodigoProduto);
        EXPECT_TRUE(nova.vERRO.isEmpty()) << codigo;
        EXPECT_FALSE(busca->Q_OrdemProducao().active()) << codigo;
    }
}

// A product that is not of the box's origin has no details: the box fails rather than
// being checked against the previous box's limits.
TEST_F(OrdemProducaoTest, NoProductDetailsForTheOriginFailsTheBox) {
    auto busca = novaBusca();
    const DadosCaixa primeira = carregar(*busca, caixa("100101", 4));
    ASSERT_TRUE(primeira.vERRO.isEmpty());

    DadosCaixa outra = caixa("100101", 4);
    outra.Origem = QStringLiteral("E");
    outra = carregar(*busca, outra);
    EXPECT_EQ(outra.vERRO, console::ERROR_0006());
    EXPECT_EQ(outra.peso_maximo, 0);  // not the previous box's 20.4

    // The order's own origin wins over its product line's.
    executar(
        QStringLiteral("UPDATE orvex_pcp.tabela_pcp SET origem = 'E' WHERE id_tabela_pcp = 1004"));
    outra = caixa("100101", 4);
    outra.Origem = QStringLiteral("E");
    EXPECT_TRUE(carregar(*busca, outra).vERRO.isEmpty());
}

// A reprocessing line keeps the order of the previous search; once that item is concluded
// its boxes fail with ERROR_0016.
TEST_F(OrdemProducaoTest, ConcludedItemOfTheKeptOrder) {
    auto busca = novaBusca();
    DadosCaixa reprocesso = carregar(*busca, caixa("100101", 4, "RE"));
    EXPECT_EQ(reprocesso.vERRO, console::ERROR_0006());  // no search yet to keep

    ASSERT_TRUE(carregar(*busca, caixa("100101", 4)).vERRO.isEmpty());
    reprocesso = carregar(*busca, caixa("100101", 4, "RE"));
    EXPECT_TRUE(reprocesso.vERRO.isEmpty());
    EXPECT_EQ(reprocesso.numero_op, QStringLiteral("1004"));

    executar(QStringLiteral(
        "UPDATE orvex_pcp.item_tabela_pcp SET situacao = 'C' WHERE id_item_tabela_pcp = 10041"));
    EXPECT_EQ(carregar(*busca, caixa("100101", 4, "RE")).vERRO, console::ERROR_0016());
}

struct CasoLimites {
    const char* nome;
    const char* preparo;
    double pesoMinimo, pesoMaximo;
};

// The item's own weight limits, else 70% and 170% of the product's gross weight.
TEST_F(OrdemProducaoTest, WeightLimitsFromTheItemOrTheProduct) {
    const CasoLimites casos[] = {
        {"product gross weight 12", "", 8.4, 20.4},
        {"product gross weight 10", "UPDATE orvex_ven.produto SET peso_bruto = 10", 7, 17},
        {"item limits",
         "UPDATE orvex_pcp.item_tabela_pcp SET limite_minimo_peso = 9.5, limite_maximo_peso = 15",
         9.5, 15},
        {"item maximum only",
         "UPDATE orvex_pcp.item_tabela_pcp SET limite_minimo_peso = 0, limite_maximo_peso = 14", 7,
         14},
    };
    auto busca = novaBusca();
    for (const auto& caso : casos) {
        executarTodos(caso.preparo);
        const DadosCaixa resultado = carregar(*busca, caixa("100101", 4));
        EXPECT_EQ(resultado.peso_minimo, caso.pesoMinimo) << caso.nome;
        EXPECT_EQ(resultado.peso_maximo, caso.pesoMaximo) << caso.nome;
    }
}

// What the box takes from its item and product besides the limits.
TEST_F(OrdemProducaoTest, ItemDetailsReachTheBox) {
    executar(QStringLiteral(
        "UPDATE orvex_pcp.item_tabela_pcp SET sexo = 'F', qtd_minima_pecas = 2,\n"
        "       qtd_maxima_pecas = 30, id_parametro_lote = 7, operacao_lote = 'AB',\n"
        "       numero_lote = 'L-77' WHERE id_item_tabela_pcp = 10041"));
    auto busca = novaBusca();
    DadosCaixa resultado = carregar(*busca, caixa("100101", 4));
    EXPECT_EQ(resultado.sexo, QStringLiteral("F"));
    EXPECT_EQ(resultado.peca_minima, 2);
    EXPECT_EQ(resultado.peca_maxima, 30);
    EXPECT_EQ(resultado.parametro_lote, 7);
    EXPECT_EQ(resultado.operacao_lote, QStringLiteral("AB"));
    EXPECT_EQ(resultado.numero_lote, QStringLiteral("L-77"));
    EXPECT_EQ(resultado.idiomaPadrao, 14);
    EXPECT_EQ(resultado.FSequencialProduto, QStringLiteral("101"));

    // Without an item language, the product layout's.
    executar(QStringLiteral("UPDATE orvex_pcp.item_tabela_pcp SET id_idioma = NULL"));
    executar(
        QStringLiteral("UPDATE orvex_ven.layout_exp SET id_idioma = 3 WHERE id_layout_exp = 10"));
    EXPECT_EQ(carregar(*busca, caixa("100101", 4)).idiomaPadrao, 3);
}

// Validity: the item's label (or slaughter) date plus the validity days, else the production
// date plus them.
TEST_F(OrdemProducaoTest, ValidityDate) {
    const struct {
        const char* nome;
        const char* preparo;
        double dias;  // after today
    } casos[] = {
        {"production date plus the product's days", "", 45},
        {"item's own days", "UPDATE orvex_pcp.item_tabela_pcp SET dias_validade = 10", 10},
        {"item's label date plus its days",
         "UPDATE orvex_pcp.item_tabela_pcp SET data_etiqueta = TRUNC(SYSDATE) + 2", 12},
        {"slaughter date when the product counts from it",
         "UPDATE orvex_ven.produto SET calcula_validade_sobre = 'A';\n"
         "UPDATE orvex_pcp.item_tabela_pcp SET data_abate = TRUNC(SYSDATE) - 4",
         6},
    };
    auto busca = novaBusca();
    for (const auto& caso : casos) {
        executarTodos(caso.preparo);
        const DadosCaixa resultado = carregar(*busca, caixa("100101", 4));
        EXPECT_EQ(resultado.data_Validade.toDateTime(), hoje + caso.dias) << caso.nome;
    }
}

// Piece control comes from the order's slaughter destination: the sales order's, else the
// domestic market's, unless the line turns it off.
TEST_F(OrdemProducaoTest, PieceControlFromTheDestination) {
    const struct {
        const char* nome;
        const char* preparo;
        const char* produto;
        bool controle;
    } casos[] = {
        {"domestic market without control", "", "100101", false},
        {"export destination without control", "", "100105", false},
        {"export destination with control",
         "UPDATE orvex_pec.destino_abate SET utiliza_controle_peca = 1 WHERE id_destino_abate = 2",
         "100105", true},
        {"domestic market with control",
         "UPDATE orvex_pec.destino_abate SET utiliza_controle_peca = 1 WHERE id_destino_abate = 1",
         "100101", true},
        {"line turns it off",
         "UPDATE orvex_pcp.linha_producao SET desativar_controle_pc_produz = 1", "100101", false},
        {"order that is not production",
         "UPDATE orvex_pcp.linha_producao SET desativar_controle_pc_produz = 0;\n"
         "UPDATE orvex_pcp.tabela_pcp SET operacao = 'RP'",
         "100101", false},
    };
    auto busca = novaBusca();
    for (const auto& caso : casos) {
        executarTodos(caso.preparo);
        const DadosCaixa resultado = carregar(*busca, caixa(caso.produto, 4));
        ASSERT_TRUE(resultado.vERRO.isEmpty()) << caso.nome;
        EXPECT_EQ(resultado.utilizaControlePC, caso.controle) << caso.nome;
    }
}

// Layout of the box: the item's (its reprocessing one when asked), else the product's
// material layout, which counts only while active.
TEST_F(OrdemProducaoTest, LayoutChoice) {
    const struct {
        const char* nome;
        const char* preparo;
        const char* operacao;
        double layout;
    } casos[] = {
        {"item without a layout: the product's", "", "D", 10},
        {"item layout", "UPDATE orvex_pcp.item_tabela_pcp SET id_layout_exp = 11", "D", 11},
        {"reprocessing not asked for",
         "UPDATE orvex_pcp.item_tabela_pcp SET id_layout_exp_reprocesso = 13", "RP", 11},
        {"reprocessing layout", "UPDATE orvex_pcp.parametros SET informar_layout_reprocesso = 1",
         "RP", 13},
        {"reprocessing asked on another line type", "", "D", 11},
        {"reprocessing line always the product's", "", "RE", 10},
        {"reprocessing layout missing: the product's",
         "UPDATE orvex_pcp.item_tabela_pcp SET id_layout_exp_reprocesso = NULL", "RP", 10},
        {"inactive product layout",
         "UPDATE orvex_pcp.item_tabela_pcp SET id_layout_exp = NULL;\n"
         "UPDATE orvex_ven.layout_exp SET ativo = 0 WHERE id_layout_exp = 10",
         "D", 0},
    };
    auto busca = novaBusca();
    for (const auto& caso : casos) {
        executarTodos(caso.preparo);
        // The order is resolved on a production line; the box's line type then decides.
        DadosCaixa resolvida = carregar(*busca, caixa("100101", 4));
        ASSERT_TRUE(resolvida.vERRO.isEmpty()) << caso.nome;
        resolvida.Operacao = QLatin1String(caso.operacao);
        EXPECT_EQ(busca->ObterLayoutEtiqueta(resolvida), caso.layout) << caso.nome;
    }
}

// Produced boxes of an item, by unit or by weight, close it once the quantity is reached.
class QuantidadeProduzidaTest : public CaixaOrdem {
protected:
    void produzir(double item, double peso, int producao = 1) {
        executar(QStringLiteral("INSERT INTO orvex_pcp.lote_entrada (id_lote_entrada,\n"
                                "    id_item_tabela_pcp, producao, peso)\n"
                                "SELECT NVL(MAX(id_lote_entrada), 0) + 1, :item, :producao,\n"
                                "       :peso FROM orvex_pcp.lote_entrada"),
                 {{"item", item}, {"producao", producao}, {"peso", peso}});
    }
    static QString situacao(double item) {
        return valor(QStringLiteral("SELECT situacao FROM orvex_pcp.item_tabela_pcp\n"
                                    " WHERE id_item_tabela_pcp = :item"),
                     {{"item", item}})
            .toText();
    }
};

TEST_F(QuantidadeProduzidaTest, UnitsCountBoxes) {
    executar(
        QStringLiteral("UPDATE orvex_pcp.item_tabela_pcp SET quantidade_produzir = 2 "
                       "WHERE id_item_tabela_pcp = 10043"));
    auto busca = novaBusca();
    ASSERT_TRUE(carregar(*busca, caixa("200201", 4)).vERRO.isEmpty());
    produzir(10043, 15, 0);  // not a production entry
    produzir(10043, 15);
    busca->VerificaQuantidadeProduzida();
    EXPECT_EQ(situacao(10043), QStringLiteral("A"));
    produzir(10043, 15);
    busca->VerificaQuantidadeProduzida();
    EXPECT_EQ(situacao(10043), QStringLiteral("C"));
}

TEST_F(QuantidadeProduzidaTest, KilogramsSumWeights) {
    executar(
        QStringLiteral("UPDATE orvex_pcp.item_tabela_pcp SET quantidade_produzir = 0.9 "
                       "WHERE id_item_tabela_pcp = 10041"));
    auto busca = novaBusca();
    ASSERT_TRUE(carregar(*busca, caixa("100101", 4)).vERRO.isEmpty());
    produzir(10041, 0.7);
    produzir(10041, 0.1);
    busca->VerificaQuantidadeProduzida();
    EXPECT_EQ(situacao(10041), QStringLiteral("A"));
    // 0.7 + 0.1 + 0.1 is 0.8999999999999999 in binary, 0.900 as a weight.
    produzir(10041, 0.1);
    busca->VerificaQuantidadeProduzida();
    EXPECT_EQ(situacao(10041), QStringLiteral("C"));

    // The next box of the product finds no other order of the line.
    EXPECT_EQ(carregar(*busca, caixa("100101", 4)).vERRO, console::ERROR_0006());
}

TEST_F(QuantidadeProduzidaTest, NoQuantityToProduceClosesOnTheFirstBox) {
    executar(
        QStringLiteral("UPDATE orvex_pcp.item_tabela_pcp SET quantidade_produzir = NULL "
                       "WHERE id_item_tabela_pcp = 10041"));
    auto busca = novaBusca();
    ASSERT_TRUE(carregar(*busca, caixa("100101", 4)).vERRO.isEmpty());
    produzir(10041, 12);
    busca->VerificaQuantidadeProduzida();
    EXPECT_EQ(situacao(10041), QStringLiteral("C"));
    EXPECT_EQ(situacao(10042), QStringLiteral("A"));  // only the box's item
}

}  // namespace
