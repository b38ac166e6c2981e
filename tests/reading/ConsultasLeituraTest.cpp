/*
 * Checks the reading thread's SQL against the database opened by the PlantaLeitura fixture. Each
 * montar function writes its statement's text into an engine::Query bound to host::kBancoDados.
 * The first test only prepares that text on the fixture's connection. The others open a statement
 * with its parameters, count the rows it returns, then change the demo rows with direct statements
 * and open it again to see which rows still match.
 */
#include "PlantaLeitura.h"
#include "host/BancoDados.h"

#include "engine/Query.h"
#include "reading/ConsultasLeitura.h"

namespace {

// Adds nothing to PlantaLeitura; each test reaches the database through the fixture's inherited
// banco member.
class ConsultasLeituraTest : public PlantaLeitura {};

// Every statement of the thread prepares on the stand-in: a misspelt table or column fails
// here rather than in the middle of a box.
TEST_F(ConsultasLeituraTest, EveryStatementPrepares) {
    using Montador = void (*)(engine::Query&);
    // Lambdas without captures convert to the Montador pointer type, so the builders that take a
    // flag appear twice, once per value, and both variants of their text are prepared.
    const std::pair<const char*, Montador> montadores[] = {
        {"caixa produzida", reading::montarCaixaProduzida},
        {"pre-etiqueta e linha", reading::montarPreEtiquetaLinha},
        {"Q_LinhaProducao", reading::montarQ_LinhaProducao},
        {"Q_InsereProducao_Automatica", reading::montarQ_InsereProducao_Automatica},
        {"Q_OrdemProducaoDefault", reading::montarQ_OrdemProducaoDefault},
        {"Q_Prioridade_OP", reading::montarQ_Prioridade_OP},
        {"Q_OrdemProducao", reading::montarQ_OrdemProducao},
        {"Q_DetalhesProduto", reading::montarQ_DetalhesProduto},
        {"situacao do item", reading::montarSituacaoItem},
        {"destino sem ordem de venda",
         [](engine::Query& consulta) { reading::montarDestinoAbate(consulta, false); }},
        {"destino da ordem de venda",
         [](engine::Query& consulta) { reading::montarDestinoAbate(consulta, true); }},
        {"quantidade produzida em unidades",
         [](engine::Query& consulta) { reading::montarQuantidadeProduzida(consulta, true); }},
        {"quantidade produzida em quilos",
         [](engine::Query& consulta) { reading::montarQuantidadeProduzida(consulta, false); }},
        {"conclusao do item", reading::montarConcluirItem},
        {"Q_Layout_Ordem", reading::montarQ_Layout_Ordem},
        {"Q_Layout", reading::montarQ_Layout},
        {"Q_Tara", reading::montarQ_Tara},
        {"Q_InsereLoteEntrada", reading::montarQ_InsereLoteEntrada},
        {"etiqueta pendente", reading::montarInsereEtiquetaPendente},
        {"etiqueta resolvida", reading::montarRemoveEtiquetaPendente},
        {"etiquetas pendentes", reading::montarEtiquetasPendentes},
        {"Q_Balanca", reading::montarQ_Balanca},
        {"Q_ListaBalanca", reading::montarQ_ListaBalanca},
        {"Q_ParametrosPLC", reading::montarQ_ParametrosPLC},
        {"pre-etiqueta alfanumerica", reading::montarPreEtiquetaAlfanumerica},
        {"pre-etiqueta do leitor", reading::montarPreEtiquetaLeitor},
        {"Q_ValidarEtiqueta", reading::montarQ_ValidarEtiqueta},
        {"Q_DestinoOP", reading::montarQ_DestinoOP},
        {"Q_LoteSeparacao", reading::montarQ_LoteSeparacao},
        {"Q_PreEtiquetaQtdAmostra", reading::montarQ_PreEtiquetaQtdAmostra},
        {"Q_PreEtiqueta", reading::montarQ_PreEtiqueta},
        {"Q_BuscaOPAtiva", reading::montarQ_BuscaOPAtiva},
        {"atualizacao do lote", reading::montarAtualizaLote},
        {"fechamento do lote", reading::montarFechaLote},
        {"sequencia de lote do dia", reading::montarSequenciaLoteDia},
        {"Q_InsereLoteSeparacao", reading::montarQ_InsereLoteSeparacao},
        {"Q_AlteraPreEtiqueta", reading::montarQ_AlteraPreEtiqueta},
    };
    // Each entry writes into a fresh Query, so no text or parameter from an earlier builder
    // carries over into the next statement.
    for (const auto& [nome, montar] : montadores) {
        engine::Query consulta{host::kBancoDados};
        montar(consulta);
        // Only the statement text is prepared: no parameter is bound and no row is fetched. The
        // streamed name marks which builder's statement failed.
        EXPECT_NO_THROW(banco.conexao().prepare(consulta.text())) << nome;
    }
}

TEST_F(ConsultasLeituraTest, LineRowOnlyForAnActiveAutomatedLineOfTheUser) {
    engine::Query Q_LinhaProducao{host::kBancoDados};
    reading::montarQ_LinhaProducao(Q_LinhaProducao);
    const struct {
        double linha;
        bool temLinha;
    } casos[] = {{4, true}, {3, true}, {6, false}, {7, false}, {99, false}};
    for (const auto& caso : casos) {
        Q_LinhaProducao.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(caso.linha);
        // Each Open runs the statement again with the parameter value just set.
        Q_LinhaProducao.Open();
        EXPECT_EQ(!Q_LinhaProducao.Eof(), caso.temLinha) << caso.linha;
    }

    // A line taken away from the user is not usable either.
    erpdb::teste::executar(
        QStringLiteral("DELETE FROM orvex_pcp.usuario_linha_producao WHERE id_linha_producao = 4"));
    // The same value that returned a row in the first pass must now return none, so the user's
    // link to the line is part of the filter.
    Q_LinhaProducao.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(4);
    Q_LinhaProducao.Open();
    EXPECT_TRUE(Q_LinhaProducao.Eof());
}

TEST_F(ConsultasLeituraTest, TheStationsScaleItemsAndPorts) {
    // The demo station: a serial default item on COM3 and an IP item without a port.
    engine::Query Q_Balanca{host::kBancoDados};
    reading::montarQ_Balanca(Q_Balanca);
    Q_Balanca.ParamByName(QStringLiteral("NOME_ESTACAO")).setAsString(QStringLiteral("ESTACAO01"));
    Q_Balanca.ParamByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(1);
    Q_Balanca.Open();
    // With PADRAO set on the demo rows, only item 1 matches.
    ASSERT_EQ(Q_Balanca.RecordCount(), 1);
    EXPECT_EQ(Q_Balanca.FieldByName(QStringLiteral("ID_PARAMETRO_BALANCA_ITEM")).asInteger(), 1);

    // An item without PADRAO counts as a default one.
    erpdb::teste::executar(
        QStringLiteral("UPDATE orvex_pcp.parametro_balanca_item SET padrao = NULL WHERE "
                       "id_parametro_balanca_item = 2"));
    // Opening again after the UPDATE counts item 2 as well, taking the result from 1 row to 2.
    Q_Balanca.Open();
    EXPECT_EQ(Q_Balanca.RecordCount(), 2);

    engine::Query Q_ListaBalanca{host::kBancoDados};
    reading::montarQ_ListaBalanca(Q_ListaBalanca);
    Q_ListaBalanca.ParamByName(QStringLiteral("NOME_ESTACAO"))
        .setAsString(QStringLiteral("ESTACAO01"));
    Q_ListaBalanca.ParamByName(QStringLiteral("CODIGO_EMPRESA")).setAsInteger(1);
    // The list returns both items of the station whatever their PADRAO, whereas Q_Balanca keeps
    // only the default ones.
    Q_ListaBalanca.Open();
    QStringList portas;
    for (; !Q_ListaBalanca.Eof(); Q_ListaBalanca.Next()) {
        portas << Q_ListaBalanca.FieldByName(QStringLiteral("PORTA")).asString();
    }
    // The portless item still has its own entry, so two are expected, one of them COM3.
    EXPECT_EQ(portas.size(), 2);
    EXPECT_TRUE(portas.contains(QStringLiteral("COM3")));
}

TEST_F(ConsultasLeituraTest, EventRowIdsComeFromTheSequence) {
    // Each call takes the next id, so two calls in a row must come back in increasing order.
    const double primeiro = reading::proximoIdProducaoAutomatica();
    const double segundo = reading::proximoIdProducaoAutomatica();
    // The next check requires that no existing row has an id equal to or above the first id handed
    // out.
    EXPECT_GT(segundo, primeiro);
    // Never an id the demo's rows already use.
    EXPECT_TRUE(erpdb::teste::valor(QStringLiteral("SELECT id_producao_automatica FROM "
                                                   "orvex_pcp.producao_automatica WHERE "
                                                   "id_producao_automatica >= :id"),
                                    {{"id", primeiro}})
                    .isNull());
}

}  // namespace
