// Storing a good box and handing it to its label job: the stock and success rows, the
// quantity close, a label on a loopback raw-TCP printer, the failed-label path and a
// database failure inside the storing step.
#include "CaixaOrdem.h"
#include "CandidatasOrdem.h"
#include "EventoCaixa.h"
#include "console/CatalogoErros.h"
#include "engine/Errors.h"
#include "labels/OuvinteTcp.h"
#include "labels/U_GeraEtiquetaProducao.h"
#include "reading/Persistencia.h"
#include "reading/Tara.h"
#include "support/OperadorGravador.h"

#include <optional>

using erpdb::teste::executar;
using erpdb::teste::valor;
using reading::DadosCaixa;

namespace {

class PersistenciaTest : public CaixaOrdem {
protected:
    PersistenciaTest() : m_ciclo(false), m_ordem(novaBusca()) {
        m_operador = &OperadorGravador::instalar();
        labels::TGeraEtiquetaTesteira::definirEspera([](std::chrono::milliseconds) {});
    }

    ~PersistenciaTest() override {
        // A job cut short by a stop request still runs to its end before the database goes.
        EXPECT_TRUE(labels::PararTrabalhosEtiqueta(std::chrono::seconds(60)));
        labels::TGeraEtiquetaTesteira::definirEspera(nullptr);
        host::Operador::instalar(nullptr);
    }

    reading::ContextoGravacao contexto(const QString& porta, bool fechaItemPorQuantidade = true) {
        return {.fechaItemPorQuantidade = fechaItemPorQuantidade,
                .nomeTerminal = QStringLiteral("ESTACAO_TESTE"),
                .portaImpressora = porta,
                .idProcesso = 0,
                .agruparProcesso = QString(),
                .possuiProcessoIrmao = 0};
    }

    static QString portaTcp(quint16 porta) {
        return QStringLiteral("tcp://127.0.0.1:%1").arg(porta);
    }

    // A box of line 4 as the cycle leaves it before storing: its event checked, its order,
    // tare and weight resolved (12.480 kg gross, 0.450 tare: 12.030 net).
    DadosCaixa caixaBoa(const char* produto = "100101",
                        const char* preEtiqueta = kPreEtiquetaLinha04) {
        DadosCaixa nova = caixa(produto, 4);
        resolver(nova, produto, preEtiqueta);
        return nova;
    }

    // The next box on the same thread's fields: cleared as the cycle clears them, then read,
    // resolved and weighed as caixaBoa's.
    void proximaCaixa(DadosCaixa& box, const char* produto, const char* preEtiqueta) {
        reading::LimparDadosCaixa(box);
        resolver(box, produto, preEtiqueta);
    }

    void resolver(DadosCaixa& box, const char* produto, const char* preEtiqueta) {
        box.FRetorno = evento(produto, preEtiqueta, "10", "12480");
        m_ciclo.VerificarEvento(box);
        m_ordem->CarregarItemOrdemProducao(box, box.FCodigoProduto);
        reading::VerificarPecasEPeso(box, m_ordem->Q_DetalhesProduto());
        box.codigo_almoxarifado = 101;
        EXPECT_EQ(box.vERRO, QString());
    }

    reading::Persistencia persistencia(const reading::ContextoGravacao& ctx,
                                       std::function<bool()> parar = {}) {
        return reading::Persistencia(m_ciclo, *m_ordem, ctx, std::move(parar));
    }

    static engine::Variant coluna(const char* tabela, const char* nome, const char* chave,
                                  double id) {
        return valor(QStringLiteral("SELECT %1 FROM orvex_pcp.%2 WHERE %3 = :id")
                         .arg(QLatin1String(nome), QLatin1String(tabela), QLatin1String(chave)),
                     {{"id", id}});
    }

    // The event rows of a pre-label, oldest first: id and message.
    static std::vector<std::pair<double, QString>> eventos(double preEtiqueta) {
        engine::Query consulta = erpdb::teste::abrirConsulta(
            QStringLiteral("SELECT id_producao_automatica, mensagem_erro\n"
                           "  FROM orvex_pcp.producao_automatica\n"
                           " WHERE id_pre_etiqueta = :pre ORDER BY id_producao_automatica"),
            {{"pre", preEtiqueta}});
        std::vector<std::pair<double, QString>> linhas;
        for (; !consulta.Eof(); consulta.Next()) {
            linhas.emplace_back(consulta.Fields(0).asFloat(), consulta.Fields(1).asString());
        }
        return linhas;
    }

    static double contar(const QString& sql) { return valor(sql).toFloat(); }
    static double pendentes() {
        return contar(QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.etiqueta_pendente"));
    }

    reading::CicloCaixa m_ciclo;
    std::unique_ptr<reading::OrdemProducao> m_ordem;
    OperadorGravador* m_operador = nullptr;
};

// A column of a stored row and the value it must hold; nullopt = Null.
struct Coluna {
    const char* nome;
    std::optional<engine::Variant> esperado;
};

void conferir(const char* tabela, const char* chave, double id,
              std::initializer_list<Coluna> colunas) {
    for (const Coluna& c : colunas) {
        const engine::Variant lido =
            valor(QStringLiteral("SELECT %1 FROM orvex_pcp.%2 WHERE %3 = :id")
                      .arg(QLatin1String(c.nome), QLatin1String(tabela), QLatin1String(chave)),
                  {{"id", id}});
        if (!c.esperado) {
            EXPECT_TRUE(lido.isNull()) << c.nome << " = " << lido.toText().toStdString();
        } else if (c.esperado->type() == engine::Variant::Type::Text) {
            EXPECT_EQ(lido.toText(), c.esperado->toText()) << c.nome;
        } else {
            ASSERT_FALSE(lido.isNull()) << c.nome;
            EXPECT_NEAR(lido.toFloat(), c.esperado->toFloat(), 1e-9) << c.nome;
        }
    }
}

TEST_F(PersistenciaTest, AGoodBoxIsStoredWithItsEventRowAndItsLabelPrinted) {
    OuvinteTcp impressora;
    DadosCaixa box = caixaBoa();
    const auto resultado = persistencia(contexto(portaTcp(impressora.porta()))).Gravar(box);

    EXPECT_TRUE(resultado.armazenada);
    EXPECT_TRUE(resultado.etiquetaImpressa);
    EXPECT_EQ(box.vERRO, QString());
    ASSERT_GT(box.vIdLoteEntrada, 0);
    const QString numeroCaixa =
        coluna("lote_entrada", "numero_caixa", "id_lote_entrada", box.vIdLoteEntrada).toText();
    // The company's picture of 8 digits followed by the line's factory code.
    EXPECT_EQ(numeroCaixa.size(), 11);
    EXPECT_TRUE(numeroCaixa.endsWith(QLatin1String("012"))) << numeroCaixa.toStdString();

    using V = engine::Variant;
    const double agora = hoje + (14 * 60 + 30) / 1440.0;
    conferir("lote_entrada", "id_lote_entrada", box.vIdLoteEntrada,
             {{"data_producao", V(hoje)},
              {"sequencial_produto", V(101.0)},
              {"peso", V(12.030)},
              {"tipo_movimento", V(10.0)},
              {"especie_movimento", V(QStringLiteral("PRD"))},
              {"data_validade", V(hoje + 45)},
              {"quantidade", V(10.0)},
              {"tipo_embalagem", V(QStringLiteral("1"))},
              {"tara_total", V(0.450)},
              {"estorno", V(0.0)},
              {"segunda_via", V(0.0)},
              {"reprocessamento", V(0.0)},
              {"reimpressao", V(0.0)},
              {"producao", V(1.0)},
              {"liberado", V(0.0)},
              {"codigo_almoxarifado", V(101.0)},
              {"tara_embalagem", V(0.0)},
              {"tara_caixa", V(0.450)},
              {"data_etiqueta", V(agora)},
              {"usuario_criacao", V(valor(QStringLiteral("SELECT USER FROM DUAL")).toText())},
              {"id_idioma", V(14.0)},
              {"data_impressa", V(hoje)},
              {"sexo", V(QStringLiteral("M"))},
              {"origem", V(QStringLiteral("P"))},
              {"nome_terminal", V(QStringLiteral("ESTACAO_TESTE"))},
              {"id_tabela_pcp", V(1004.0)},
              {"id_item_tabela_pcp", V(10041.0)},
              {"id_parametro_lote", V(0.0)},
              {"id_linha_producao", V(4.0)},
              {"codigo_sif", V(1234.0)},
              {"utiliza_processo_producao", V(0.0)},
              {"peso_recipiente", V(0.0)},
              {"qtde_vara", V(0.0)},
              {"tara_total_vara", V(0.0)},
              {"id_ordem_venda", std::nullopt},
              {"data_abate", V(hoje)},
              {"peso_padrao_real", std::nullopt},
              {"id_processo", std::nullopt}});

    const auto linhas = eventos(4000001);
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_EQ(linhas[0].second, reading::kGeradoLoteEntrada());
    conferir("producao_automatica", "id_producao_automatica", linhas[0].first,
             {{"id_linha_producao", V(4.0)},
              {"id_lote_entrada", V(box.vIdLoteEntrada)},
              {"data_producao", V(hoje)},
              {"string_plc", V(box.FRetorno)},
              {"id_tabela_pcp", V(1004.0)}});

    // The label reached the printer with the stored box number and the box's weights.
    ASSERT_TRUE(impressora.esperar(1));
    const QString zpl = QString::fromUtf8(impressora.recebidos().at(0));
    EXPECT_TRUE(zpl.contains(QStringLiteral("^FD") + numeroCaixa + QStringLiteral("^FS")))
        << zpl.toStdString();
    EXPECT_TRUE(zpl.contains(QStringLiteral("Peso líquido: 12,030 kg"))) << zpl.toStdString();
    EXPECT_TRUE(m_operador->mensagens().empty());
    EXPECT_EQ(pendentes(), 0) << "a printed label is settled";
}

TEST_F(PersistenciaTest, StandardWeightProcessAndStoreColumns) {
    OuvinteTcp impressora;
    executar(
        QStringLiteral("UPDATE orvex_mat.material SET codigo_almoxarifado = 555\n"
                       " WHERE codigo_material = 1"));
    DadosCaixa box = caixaBoa();
    // A standard-weight box stores the standard weight and keeps the measured one; a
    // process of the item is stored; without a store from the process or the line, the
    // box goes to its order item's.
    box.Peso_Gravar = 10;
    box.vPesoPadraoReal = 10.2004;
    box.vIdProcesso = 7;
    box.codigo_almoxarifado = 0;
    persistencia(contexto(portaTcp(impressora.porta()))).Gravar(box);
    conferir("lote_entrada", "id_lote_entrada", box.vIdLoteEntrada,
             {{"peso", engine::Variant(10.0)},
              {"peso_padrao_real", engine::Variant(10.200)},
              {"id_processo", engine::Variant(7.0)},
              {"codigo_almoxarifado", engine::Variant(555.0)}});
}

TEST_F(PersistenciaTest, TheItemClosesWhenItsQuantityIsReachedExceptOnAsuanLines) {
    const struct {
        const char* caso;
        bool fechaItemPorQuantidade;  // false: an Asuan line's kind
        double quantidadeProduzir;
        const char* situacao;
    } casos[] = {
        {"exactly reached by this box", true, 12.030, "C"},
        {"passed by this box", true, 12, "C"},
        {"not reached", true, 12.031, "A"},
        {"never closed by its quantity", false, 12, "A"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        executar(QStringLiteral("UPDATE orvex_pcp.item_tabela_pcp SET situacao = 'A',\n"
                                "       quantidade_produzir = :q WHERE id_item_tabela_pcp = 10041"),
                 {{"q", caso.quantidadeProduzir}});
        executar(
            QStringLiteral("DELETE FROM orvex_pcp.lote_entrada WHERE id_item_tabela_pcp = 10041"));
        executar(QStringLiteral(
            "DELETE FROM orvex_pcp.producao_automatica WHERE id_pre_etiqueta = 4000001"));
        OuvinteTcp impressora;
        DadosCaixa box = caixaBoa();
        const auto resultado =
            persistencia(contexto(portaTcp(impressora.porta()), caso.fechaItemPorQuantidade))
                .Gravar(box);
        EXPECT_TRUE(resultado.armazenada);
        EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM orvex_pcp.item_tabela_pcp\n"
                                       " WHERE id_item_tabela_pcp = 10041"))
                      .toText(),
                  QLatin1String(caso.situacao));
    }
}

// A label that did not print keeps the stored box, adds one error row with a fresh event id
// and leaves ERROR_9992 for the cycle.
TEST_F(PersistenciaTest, ALabelThatDidNotPrintKeepsTheStockRowAndAddsOneErrorRow) {
    const struct {
        const char* nome;
        bool impressoraParada;
        bool semLayout;
    } casos[] = {{"printer down", true, false}, {"no layout", false, true}};
    const char* preEtiquetas[] = {"0004000001", "0004000002"};
    for (size_t i = 0; i < std::size(casos); ++i) {
        const auto& caso = casos[i];
        SCOPED_TRACE(caso.nome);
        std::optional<OuvinteTcp> impressora(std::in_place);
        const quint16 porta = impressora->porta();
        if (caso.impressoraParada) {
            impressora.reset();  // nothing listens on the port any more
        }
        if (caso.semLayout) {
            executar(QStringLiteral(
                "UPDATE orvex_ven.layout_exp SET ativo = 0 WHERE id_layout_exp = 10"));
        }
        DadosCaixa box = caixaBoa("100101", preEtiquetas[i]);
        const auto resultado = persistencia(contexto(portaTcp(porta))).Gravar(box);

        EXPECT_TRUE(resultado.armazenada);
        EXPECT_FALSE(resultado.etiquetaImpressa);
        EXPECT_EQ(box.vERRO, console::ERROR_9992());
        EXPECT_EQ(coluna("lote_entrada", "id_lote_entrada", "id_lote_entrada", box.vIdLoteEntrada)
                      .toFloat(),
                  box.vIdLoteEntrada);
        const double preEtiqueta = QString::fromLatin1(preEtiquetas[i]).toDouble();
        const auto linhas = eventos(preEtiqueta);
        ASSERT_EQ(linhas.size(), 2u);
        EXPECT_EQ(linhas[0].second, reading::kGeradoLoteEntrada());
        EXPECT_EQ(linhas[1].second, console::ERROR_9992());
        EXPECT_GT(linhas[1].first, linhas[0].first);
        using V = engine::Variant;
        conferir("producao_automatica", "id_producao_automatica", linhas[1].first,
                 {{"id_linha_producao", V(4.0)},
                  {"id_lote_entrada", V(box.vIdLoteEntrada)},
                  {"data_producao", V(hoje)},
                  {"string_plc", V(box.FRetorno)},
                  {"id_tabela_pcp", V(1004.0)}});
        EXPECT_EQ(pendentes(), 0) << "the error row settles the label";
    }
}

// A stop request while a box's label job runs lets the box finish: a label that prints keeps
// the box as done, and only a label that has not printed within its printer's time-out and
// pause fails the box.
TEST_F(PersistenciaTest, AStopRequestWaitsForTheLabelJobWithinItsPrinterTimeOut) {
    const TempoLimiteImpressoraCurto tempoLimite(std::chrono::milliseconds(500));
    const struct {
        const char* nome;
        OuvinteTcp::Comportamento impressora;
        const char* preEtiqueta;
        bool impressa;
    } casos[] = {
        {"a printer that prints", OuvinteTcp::Comportamento::LerTudo, "0004000001", true},
        {"a printer that never answers", OuvinteTcp::Comportamento::NuncaAtender, "0004000002",
         false},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        OuvinteTcp impressora(caso.impressora);
        DadosCaixa box = caixaBoa("100101", caso.preEtiqueta);
        const auto resultado = persistencia(contexto(portaTcp(impressora.porta())), [] {
                                   return true;  // "Parar" was pressed before the label
                               }).Gravar(box);
        EXPECT_TRUE(resultado.armazenada);
        EXPECT_EQ(resultado.etiquetaImpressa, caso.impressa);
        EXPECT_EQ(box.vERRO, caso.impressa ? QString() : console::ERROR_9992());
        EXPECT_EQ(eventos(QString::fromLatin1(caso.preEtiqueta).toDouble()).size(),
                  caso.impressa ? 1u : 2u);
        EXPECT_EQ(pendentes(), 0);
    }
}

// A station that ended between storing a box and printing its label (killed, the machine off)
// left the box's success row and its pending label: at its next start the box gets its
// ERROR_9992 row, so the operator reprints it. Only the station's own boxes are its to record,
// each once, and never a box whose label this process is printing right now.
TEST_F(PersistenciaTest, AStoredBoxWhoseLabelNeverPrintedIsRecordedAtTheNextStart) {
    // What the ended station left of pre-label 0004000003.
    const double idSucesso = reading::proximoIdProducaoAutomatica();
    const QString textoEvento = evento("100103", "0004000003", "10", "12480");
    executar(QStringLiteral("INSERT INTO orvex_pcp.producao_automatica (id_producao_automatica,\n"
                            "    id_linha_producao, id_pre_etiqueta, id_lote_entrada,\n"
                            "    data_producao, string_plc, mensagem_erro, id_tabela_pcp)\n"
                            "VALUES (:id, 4, 4000003, 777, :dia, :evento, :mensagem, 1004)"),
             {{"id", idSucesso},
              {"dia", engine::Variant::dateTime(hoje)},
              {"evento", textoEvento},
              {"mensagem", reading::kGeradoLoteEntrada()}});
    executar(QStringLiteral("INSERT INTO orvex_pcp.etiqueta_pendente\n"
                            "    (id_producao_automatica, nome_terminal) VALUES (:id, :estacao)"),
             {{"id", idSucesso}, {"estacao", QStringLiteral("ESTACAO_TESTE")}});
    // Another station's box, and a box this station is labelling now.
    OuvinteTcp impressora;
    const QString porta = portaTcp(impressora.porta());
    reading::ContextoGravacao outraEstacao = contexto(porta);
    outraEstacao.nomeTerminal = QStringLiteral("OUTRA_ESTACAO");
    DadosCaixa daOutra = caixaBoa("100101", "0004000002");
    persistencia(outraEstacao).ArmazenarCaixa(daOutra);
    DadosCaixa emImpressao = caixaBoa("100101", "0004000001");
    persistencia(contexto(porta)).ArmazenarCaixa(emImpressao);
    ASSERT_EQ(pendentes(), 3);

    const auto registradas = persistencia(contexto(porta)).RegistrarEtiquetasPendentes();
    ASSERT_EQ(registradas.size(), 1u);
    EXPECT_EQ(registradas[0].FNumeroCaixa, QStringLiteral("4000003"));
    EXPECT_EQ(registradas[0].vERRO, console::ERROR_9992());
    const auto linhas = eventos(4000003);
    ASSERT_EQ(linhas.size(), 2u);
    EXPECT_EQ(linhas[1].second, console::ERROR_9992());
    using V = engine::Variant;
    conferir("producao_automatica", "id_producao_automatica", linhas[1].first,
             {{"id_linha_producao", V(4.0)},
              {"id_pre_etiqueta", V(4000003.0)},
              {"id_lote_entrada", V(777.0)},
              {"data_producao", V(hoje)},
              {"string_plc", V(textoEvento)},
              {"id_tabela_pcp", V(1004.0)}});
    EXPECT_EQ(eventos(4000002).size(), 1u) << "another station's box is not this station's";
    EXPECT_EQ(eventos(4000001).size(), 1u) << "a label being printed is not a lost one";
    EXPECT_EQ(pendentes(), 2);

    EXPECT_TRUE(persistencia(contexto(porta)).RegistrarEtiquetasPendentes().empty());
    EXPECT_EQ(eventos(4000003).size(), 2u);
    EXPECT_TRUE(impressora.recebidos().empty());
}

TEST_F(PersistenciaTest, AFailureInsideTheStoringStepLeavesNoStockRowAndNoSuccessRow) {
    executar(
        QStringLiteral("UPDATE orvex_pcp.item_tabela_pcp SET quantidade_produzir = 1\n"
                       " WHERE id_item_tabela_pcp = 10041"));
    // The id the success row will take is already used: its insert fails after the stock
    // row and the item's close.
    const double usado = reading::proximoIdProducaoAutomatica();
    executar(QStringLiteral("INSERT INTO orvex_pcp.producao_automatica\n"
                            "  (id_producao_automatica, mensagem_erro) VALUES (:id, 'ocupado')"),
             {{"id", usado + 1}});
    const double estoqueAntes =
        contar(QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.lote_entrada"));

    OuvinteTcp impressora;
    DadosCaixa box = caixaBoa();
    EXPECT_THROW(persistencia(contexto(portaTcp(impressora.porta()))).Gravar(box), engine::Error);

    EXPECT_EQ(box.vIdLoteEntrada, 0);
    EXPECT_EQ(contar(QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.lote_entrada")), estoqueAntes);
    EXPECT_TRUE(eventos(4000001).empty());
    EXPECT_EQ(valor(QStringLiteral("SELECT situacao FROM orvex_pcp.item_tabela_pcp\n"
                                   " WHERE id_item_tabela_pcp = 10041"))
                  .toText(),
              QStringLiteral("A"));
    EXPECT_TRUE(impressora.recebidos().empty());

    // The exception path's row then points at no stock entry. (The stand-in's sequences
    // roll back with the transaction, so the blocking row goes first.)
    executar(
        QStringLiteral("DELETE FROM orvex_pcp.producao_automatica WHERE mensagem_erro = "
                       "'ocupado'"));
    ASSERT_TRUE(m_ciclo.GravarErroExcecao(box, QStringLiteral("falha")));
    const auto linhas = eventos(4000001);
    ASSERT_EQ(linhas.size(), 1u);
    EXPECT_TRUE(
        coluna("producao_automatica", "id_lote_entrada", "id_producao_automatica", linhas[0].first)
            .isNull());
}

TEST_F(PersistenciaTest, TheLabelRecordOfAGoodBox) {
    DadosCaixa box = caixaBoa();
    box.v_especieMovimento = QStringLiteral("PRD");
    auto ctx = contexto(QStringLiteral("tcp://127.0.0.1:9"));
    ctx.idProcesso = 3;
    ctx.agruparProcesso = QStringLiteral("G1");
    ctx.possuiProcessoIrmao = 2;
    auto gravacao = persistencia(ctx);
    const labels::TEtiqueta e = gravacao.MontarEtiqueta(box, 1, QStringLiteral("00000042012"));

    EXPECT_TRUE(e.imprimeTesteira);
    EXPECT_FALSE(e.geraLoteEntrada);
    EXPECT_FALSE(e.usaSpoolImpressora);
    EXPECT_EQ(e.qtdEtiquetas, 1);
    EXPECT_EQ(e.numeroCaixa, QStringLiteral("00000042012"));
    EXPECT_EQ(e.portaImpressora, QStringLiteral("tcp://127.0.0.1:9"));
    EXPECT_EQ(e.idLayoutImpressao, 10);
    EXPECT_TRUE(e.imprimeCodigoFabricaCodBar);
    EXPECT_EQ(e.codigoFabricaCodBar, QStringLiteral("12"));
    EXPECT_EQ(e.codigoSif, QStringLiteral("1234"));
    EXPECT_DOUBLE_EQ(e.pesoLiquido, 12.030);
    EXPECT_DOUBLE_EQ(e.pesoBruto, 12.030);
    EXPECT_DOUBLE_EQ(e.tara, 0.450);
    EXPECT_DOUBLE_EQ(e.taraCaixa, 0.450);
    EXPECT_EQ(e.dataProducao, hoje);
    EXPECT_EQ(e.dataImpressa, hoje);
    EXPECT_EQ(e.dataValidade, hoje + 45);
    EXPECT_EQ(e.especieMovimento, QStringLiteral("PRD"));
    EXPECT_EQ(e.tipoMovimento, 10);
    EXPECT_EQ(e.idIdioma.toFloat(), 14);
    EXPECT_EQ(e.sexo.toText(), QStringLiteral("M"));
    EXPECT_TRUE(e.dataAbate.isNull());  // the item has no slaughter date
    EXPECT_TRUE(e.dataCongelamento.isNull());
    EXPECT_EQ(e.qtdPcMinima, 1);
    EXPECT_EQ(e.qtdPcMaxima, 40);
    EXPECT_EQ(e.unidadeMedidaProduto, QStringLiteral("K"));
    EXPECT_EQ(e.idTabelaPcp.toFloat(), 1004);
    EXPECT_EQ(e.idItemTabelaPcp.toFloat(), 10041);
    EXPECT_EQ(e.sequencialProduto, 101);
    EXPECT_EQ(e.codigoProduto, QStringLiteral("100101"));
    EXPECT_EQ(e.nomeTerminal, QStringLiteral("ESTACAO_TESTE"));
    EXPECT_EQ(e.idProcesso, 3);
    EXPECT_EQ(e.agruparProcesso, QStringLiteral("G1"));
    EXPECT_TRUE(e.utilizaProcessoProducao);
    EXPECT_TRUE(e.OrdemProducaoGenerica);  // the order has a programming date

    // The console's language wins over the product's; a box of transformation carries no
    // sex; a lot number that is not a number is 0; a reprocessing lot labels the box with
    // the reprocessing species and type.
    box.idioma = 7;
    box.Origem = QStringLiteral("T");
    box.numero_lote = QStringLiteral("L-1");
    box.operacao_lote = QStringLiteral("RP");
    const labels::TEtiqueta outra = gravacao.MontarEtiqueta(box, 1, QString());
    EXPECT_EQ(outra.idIdioma.toFloat(), 7);
    EXPECT_TRUE(outra.sexo.isNull());
    EXPECT_EQ(outra.numeroLote, 0);
    EXPECT_EQ(outra.especieMovimento, QStringLiteral("REP"));
    EXPECT_EQ(outra.tipoMovimento, 11);
}

// A box of a reprocessing lot, then a box of an item without a lot: the second is stored
// and labelled as plain production, never with the first one's lot.
TEST_F(PersistenciaTest, TheNextBoxNeverTakesThePreviousBoxsLot) {
    executar(QStringLiteral(
        "UPDATE orvex_pcp.item_tabela_pcp SET id_parametro_lote = 7, operacao_lote = 'RP',\n"
        "       numero_lote = '55' WHERE id_item_tabela_pcp = 10041"));
    auto gravacao = persistencia(contexto(QStringLiteral("tcp://127.0.0.1:9")));
    using V = engine::Variant;

    DadosCaixa box = caixaBoa("100101", "0004000001");
    ASSERT_FALSE(gravacao.ArmazenarCaixa(box).isEmpty());
    // The stock row keeps the production species and type; the label those of the lot.
    conferir("lote_entrada", "id_lote_entrada", box.vIdLoteEntrada,
             {{"id_item_tabela_pcp", V(10041.0)},
              {"id_parametro_lote", V(7.0)},
              {"especie_movimento", V(QStringLiteral("PRD"))},
              {"tipo_movimento", V(10.0)}});
    const labels::TEtiqueta reprocesso = gravacao.MontarEtiqueta(box, 1, QString());
    EXPECT_EQ(reprocesso.idParametroLote, 7);
    EXPECT_EQ(reprocesso.numeroLote, 55);
    EXPECT_EQ(reprocesso.especieMovimento, QStringLiteral("REP"));
    EXPECT_EQ(reprocesso.tipoMovimento, 11);

    proximaCaixa(box, "200201", "0004000002");
    ASSERT_FALSE(gravacao.ArmazenarCaixa(box).isEmpty());
    conferir("lote_entrada", "id_lote_entrada", box.vIdLoteEntrada,
             {{"id_item_tabela_pcp", V(10043.0)},
              {"id_parametro_lote", V(0.0)},
              {"especie_movimento", V(QStringLiteral("PRD"))},
              {"tipo_movimento", V(10.0)}});
    const labels::TEtiqueta producao = gravacao.MontarEtiqueta(box, 1, QString());
    EXPECT_EQ(producao.idParametroLote, 0);
    EXPECT_EQ(producao.numeroLote, 0);
    EXPECT_EQ(producao.especieMovimento, QStringLiteral("PRD"));
    EXPECT_EQ(producao.tipoMovimento, 10);
}

TEST_F(PersistenciaTest, SpeciesAndMovementTypeByTheLotOperation) {
    caixaBoa();  // opens the company parameters
    const engine::Query& parametros = m_ordem->Q_Parametros();
    const engine::Variant producao(10.0);
    const struct {
        const char* operacao;
        const char* especie;
        double tipo;
    } casos[] = {{"RP", "REP", 11}, {"RC", "RCL", 12}, {"", "PRD", 10}, {"XX", "PRD", 10}};
    for (const auto& caso : casos) {
        const auto m = reading::MovimentoPorOperacaoLote(
            QLatin1String(caso.operacao), QStringLiteral("PRD"), producao, parametros);
        EXPECT_EQ(m.especie, QLatin1String(caso.especie)) << caso.operacao;
        EXPECT_EQ(m.tipo, caso.tipo) << caso.operacao;
    }

    // Without the company's reprocessing type, the production type.
    executar(QStringLiteral("UPDATE orvex_pcp.parametros SET reprocessamento = NULL"));
    caixaBoa();
    const auto m = reading::MovimentoPorOperacaoLote(QStringLiteral("RP"), QStringLiteral("PRD"),
                                                     producao, m_ordem->Q_Parametros());
    EXPECT_EQ(m.especie, QStringLiteral("REP"));
    EXPECT_EQ(m.tipo, 10);
}

// Orders tied on priority, an order outside its shift, two items of the product on one
// order: the box is stored, recorded and labelled on one candidate's order and item.
class CandidatasGravadasTest : public PersistenciaTest,
                               public ::testing::WithParamInterface<CasoCandidatas> {};

TEST_P(CandidatasGravadasTest, TheBoxIsBookedOnTheOrderAndItemOfOneCandidate) {
    const CasoCandidatas& caso = GetParam();
    prepararCandidatas(caso);
    DadosCaixa box = caixaBoa();  // 10 pieces: within the item's 1 to 40
    ASSERT_EQ(box.vERRO, QString());
    auto gravacao = persistencia(contexto(QStringLiteral("tcp://127.0.0.1:9")));
    gravacao.ArmazenarCaixa(box);

    using V = engine::Variant;
    conferir("lote_entrada", "id_lote_entrada", box.vIdLoteEntrada,
             {{"id_tabela_pcp", V(caso.ordem)}, {"id_item_tabela_pcp", V(caso.item)}});
    const auto linhas = eventos(4000001);
    ASSERT_EQ(linhas.size(), 1u);
    conferir("producao_automatica", "id_producao_automatica", linhas[0].first,
             {{"id_tabela_pcp", V(caso.ordem)}});
    const labels::TEtiqueta etiqueta = gravacao.MontarEtiqueta(box, 1, QString());
    EXPECT_EQ(etiqueta.idTabelaPcp.toFloat(), caso.ordem);
    EXPECT_EQ(etiqueta.idItemTabelaPcp.toFloat(), caso.item);
    EXPECT_EQ(etiqueta.qtdPcMaxima, 40);
}

INSTANTIATE_TEST_SUITE_P(Casos, CandidatasGravadasTest, ::testing::ValuesIn(casosCandidatas()),
                         [](const auto& parametro) { return std::to_string(parametro.index); });

TEST(TaraEtiqueta, EachStepAtThreeDecimals) {
    const struct {
        double tara, carretilha, gancheira, plastico, agregada, esperado;
    } casos[] = {
        {0.450, 0, 0, 0, 0, 0.450},
        {2.150, 0.5, 1.2, 0, 0, 0.450},      // reel and hook taken out again
        {0.150, 0, 0, 0.050, 0.600, 0.700},  // plastic packaging out, aggregated tare in
        {0.3, 0.1, 0.1, 0.1, 0, 0.0},        // 0 in decimals, not 2.8e-17
        {1.0005, 0, 0, 0, 0, 1.001},         // halves away from zero
    };
    for (const auto& caso : casos) {
        DadosCaixa box;
        box.p_tara = caso.tara;
        box.p_pesoCarretilha = caso.carretilha;
        box.p_pesoGancheira = caso.gancheira;
        box.peso_embalagem_agregado = caso.plastico;
        box.taraAgregada = caso.agregada;
        EXPECT_EQ(reading::TaraEtiqueta(box), caso.esperado) << caso.tara;
    }
}

}  // namespace
