/*
 * Tests the lot step AcumularLoteSeparacao on the fixture's order 1005. The cases cover staying
 * in, closing or opening a lot, the day's lot sequence, boxes after midnight, rounding of the
 * sampling step, sampling, per-order control, piece traceability and the cases where nothing is
 * booked. Table-driven tests call recomecar before each case, seed rows directly with SQL, then
 * book a box through pesar or through caixa plus AcumularLoteSeparacao. Results are read back from
 * the database through doLote and daPreEtiqueta, not only from the returned box. Cases stay
 * independent only because recomecar deletes every lot and unbooks the pre-labels between them.
 */
#include "LoteSeparacaoFixture.h"
#include "console/CatalogoErros.h"
#include "erpdb/Consulta.h"
#include "host/BancoDados.h"
#include "reading/ConsultasLeitura.h"
#include "reading/OrdemProducao.h"
#include "support/QtPrinters.h"

using erpdb::teste::executar;
using erpdb::teste::valor;
using reading::DadosCaixa;

namespace {

// Adds column readers and a per-case reset to the fixture. Every test here depends on the
// fixture's order 1005 and pre-labels.
class LoteSeparacaoTest : public LoteSeparacaoFixture {
protected:
    // The column name is spliced into the text with arg because a bind parameter cannot name a
    // column. Callers pass only fixed column names.
    engine::Variant doLote(double idLote, const char* coluna) {
        return valor(QStringLiteral("SELECT %1 FROM orvex_pcp.lote_separacao "
                                    "WHERE id_lote_separacao = :id")
                         .arg(QLatin1String(coluna)),
                     {{"id", idLote}});
    }
    // Reads one column of one pre-label by id, in the same way doLote reads a lot.
    engine::Variant daPreEtiqueta(double id, const char* coluna) {
        return valor(QStringLiteral("SELECT %1 FROM orvex_pcp.pre_etiqueta "
                                    "WHERE id_pre_etiqueta = :id")
                         .arg(QLatin1String(coluna)),
                     {{"id", id}});
    }
    // Starts a case afresh: no lots, the pre-labels unbooked, the clock at 14:30 and the
    // destination as the demo has it, then `preparo`.
    void recomecar(const char* preparo) {
        // The clock goes back to 14:30 first, because an earlier case may have moved it past the
        // pause.
        congelar(14 * 60 + 30);
        // Deletes every lot, including the ones tests insert by hand (800, 900, 901, 902), so each
        // case starts with no open lot.
        executar(QStringLiteral("DELETE FROM orvex_pcp.lote_separacao"));
        // Clears booking and sample marks from every pre-label numbered 4100001 and up, which also
        // covers 7100001. A sample or position left over from an earlier case would otherwise
        // count in the next one.
        executar(QStringLiteral(
            "UPDATE orvex_pcp.pre_etiqueta SET id_lote_separacao = NULL, peso_liquido = NULL,\n"
            "    sequencia_etiqueta = NULL, amostra = 'N', amostra_automatica = 0,\n"
            "    ultima_etiqueta_lote = 0, data_criacao = NULL, user_separacao_amostra = NULL,\n"
            "    data_separacao_amostra = NULL\n"
            " WHERE id_pre_etiqueta >= 4100001"));
        // The demo destination: 500 kg per lot, a pause of 0.041667 day (one hour, which the 59
        // and 61 minute cases straddle), first, last and two spread samples, and lots not kept per
        // order.
        executar(
            QStringLiteral("UPDATE orvex_pec.destino_abate SET utiliza_separacao_lote = 1,\n"
                           "    qtde_maxima_kg_lote = 500, tempo_parada_lote = 0.041667, "
                           "utiliza_coleta_lote = 1,\n"
                           "    coleta_primeira_caixa_lote = 1, coleta_ultima_caixa_lote = 1,\n"
                           "    coleta_aleatoria_caixa_lote = 1, qtde_caixa_coleta_lote = 2,\n"
                           "    controle_lote_por_op = 0\n"
                           " WHERE id_destino_abate = 2"));
        // `preparo` is split on ';' and blank pieces are skipped, so an empty string or a trailing
        // ';' is harmless. Its statements must not hold a ';' inside a literal.
        for (const QString& comando : QString::fromUtf8(preparo).split(u';')) {
            if (!comando.trimmed().isEmpty()) {
                executar(comando);
            }
        }
    }
};

// Turns off collection and every kind of sampling, so lots close on weight and pause alone.
constexpr char kSemAmostras[] =
    "UPDATE orvex_pec.destino_abate SET utiliza_coleta_lote = 0, coleta_primeira_caixa_lote = 0,"
    " coleta_ultima_caixa_lote = 0, qtde_caixa_coleta_lote = 0 WHERE id_destino_abate = 2";
// Turns off only collection and leaves first, last and spread sampling set. In "over the limit
// while samples are missing", this keeps the box in the first lot past 500 kg instead of opening a
// new one.
constexpr char kAmostrasSemColeta[] =
    "UPDATE orvex_pec.destino_abate SET utiliza_coleta_lote = 0 WHERE id_destino_abate = 2";

// One stay, close or open case: the boxes booked before, the pause, the new box, and what its lot
// and the first lot look like afterwards.
struct CasoDecisao {
    const char* nome;
    const char* preparo;
    std::vector<double> anteriores;  // boxes booked before, at 14:30
    int minutosDepois;               // pause before the box
    double peso;
    // Whether the new box's lot differs from the lot of the earlier boxes.
    bool novoLote;
    // The new box's expected position in its lot.
    int sequencia;
    double pesoDoLote;     // the box's lot after it
    const char* situacao;  // of the box's lot
    const char* anterior;  // situation of the first lot afterwards
};

// The box stays in the current lot, or closes it and opens the next one.
TEST_F(LoteSeparacaoTest, LotStaysClosesOrOpens) {
    // Worked numbers: 250.125 + 249.875 = 500 closes the lot at 'F' with the box still at position
    // 2. 300 + 250 = 550 over the limit opens lot 2 at position 1 and closes the first. With
    // samples configured, the same 550 stays in the first lot and closes it.
    const CasoDecisao casos[] = {
        {"first box of the day", kSemAmostras, {}, 0, 20, false, 1, 20, "A", "A"},
        {"below the limit", kSemAmostras, {100}, 0, 100, false, 2, 200, "A", "A"},
        {"exactly on the limit", kSemAmostras, {250.125}, 0, 249.875, false, 2, 500, "F", "F"},
        // 300 + 150 = 450: the next average box (300) would pass 500.
        {"closed when the next average box would pass",
         kSemAmostras,
         {300},
         0,
         150,
         false,
         2,
         450,
         "F",
         "F"},
        {"over the limit", kSemAmostras, {300}, 0, 250, true, 1, 250, "A", "F"},
        {"over the limit while samples are missing",
         kAmostrasSemColeta,
         {300},
         0,
         250,
         false,
         2,
         550,
         "F",
         "F"},
        {"within the pause", kSemAmostras, {100}, 59, 100, false, 2, 200, "A", "A"},
        {"after the pause", kSemAmostras, {100}, 61, 100, true, 1, 100, "A", "F"},
    };
    for (const auto& caso : casos) {
        recomecar(caso.preparo);
        // Pre-labels are used in id order, one per box, so the new box takes the id after the
        // earlier ones.
        double preEtiqueta = kPrimeiraPreEtiqueta;
        double primeiroLote = 0;
        for (const double anterior : caso.anteriores) {
            const DadosCaixa feita = pesar(preEtiqueta++, anterior);
            ASSERT_TRUE(feita.vERRO.isEmpty()) << caso.nome << ": " << feita.vERRO.toStdString();
            // Each case has at most one earlier box, so this is the lot the new box is compared
            // against.
            primeiroLote = feita.idLote;
        }
        // The earlier boxes were booked at 14:30. 59 minutes later is inside the one-hour pause
        // and 61 minutes is past it.
        congelar(14 * 60 + 30 + caso.minutosDepois);
        const DadosCaixa nova = pesar(preEtiqueta, caso.peso);
        EXPECT_TRUE(nova.vERRO.isEmpty()) << caso.nome << ": " << nova.vERRO.toStdString();
        // In the first-box case there is no earlier lot, so the box's own lot is the reference and
        // novoLote must be false.
        if (primeiroLote == 0) {
            primeiroLote = nova.idLote;
        }
        EXPECT_EQ(nova.idLote != primeiroLote, caso.novoLote) << caso.nome;
        EXPECT_EQ(nova.sequencia, caso.sequencia) << caso.nome;
        EXPECT_EQ(doLote(nova.idLote, "peso_produzido").toFloat(), caso.pesoDoLote) << caso.nome;
        EXPECT_EQ(doLote(nova.idLote, "situacao").toText(), QLatin1String(caso.situacao))
            << caso.nome;
        // Checks whether the first lot was closed, either by reaching the limit or because the box
        // opened the next lot.
        EXPECT_EQ(doLote(primeiroLote, "situacao").toText(), QLatin1String(caso.anterior))
            << caso.nome;
        // The pre-label is booked into the lot at its position with its weights.
        EXPECT_EQ(daPreEtiqueta(preEtiqueta, "id_lote_separacao").toFloat(), nova.idLote)
            << caso.nome;
        EXPECT_EQ(daPreEtiqueta(preEtiqueta, "sequencia_etiqueta").toInteger(), caso.sequencia)
            << caso.nome;
        EXPECT_EQ(daPreEtiqueta(preEtiqueta, "peso_liquido").toFloat(), caso.peso) << caso.nome;
        // Tare 0.450 and 10 pieces are expected to come from the box the fixture builds and be
        // written onto the pre-label with the net weight.
        EXPECT_EQ(daPreEtiqueta(preEtiqueta, "tara").toFloat(), 0.450) << caso.nome;
        EXPECT_EQ(daPreEtiqueta(preEtiqueta, "pecas").toInteger(), 10) << caso.nome;
    }
}

// A new lot takes the day's next sequence over every product's lots of the day, the
// destination's lot limit, the pre-label line's company and its samples to take.
TEST_F(LoteSeparacaoTest, NewLotTakesTheDaysNextSequence) {
    // Keeps first, last and spread sampling set, so the new lot's total_amostras comes to 1 + 1 +
    // 2 = 4.
    recomecar(kAmostrasSemColeta);
    // Lot 901 is today's lot of another product at sequence 7, and lot 902 is yesterday's lot of
    // product 106 at sequence 20. The expected 8 shows the sequence counts today's lots of any
    // product and ignores earlier days, even for the same product.
    executar(QStringLiteral(
        "INSERT INTO orvex_pcp.lote_separacao (id_lote_separacao, codigo_empresa, data_lote,\n"
        "    sequencial_produto, sequencia_lote, peso_limite_lote, peso_produzido,\n"
        "    total_amostras, situacao)\n"
        "SELECT 901, 1, TRUNC(SYSDATE), 101, 7, 500, 10, 0, 'A' FROM DUAL\n"
        "UNION ALL SELECT 902, 1, TRUNC(SYSDATE) - 1, 106, 20, 500, 10, 0, 'A' FROM DUAL"));
    const DadosCaixa primeira = pesar(kPrimeiraPreEtiqueta, 20);
    ASSERT_TRUE(primeira.vERRO.isEmpty()) << primeira.vERRO.toStdString();
    EXPECT_EQ(doLote(primeira.idLote, "sequencia_lote").toInteger(), 8);
    EXPECT_EQ(doLote(primeira.idLote, "peso_limite_lote").toFloat(), 500);
    EXPECT_EQ(doLote(primeira.idLote, "total_amostras").toInteger(), 4);
    EXPECT_EQ(doLote(primeira.idLote, "codigo_empresa").toInteger(), 1);
    EXPECT_EQ(doLote(primeira.idLote, "sequencial_produto").toInteger(), 106);
    EXPECT_EQ(doLote(primeira.idLote, "data_lote").toDateTime(), hoje);

    // 16:00 is 90 minutes after 14:30, past the one-hour pause, so the next box closes the first
    // lot and opens sequence 9.
    congelar(16 * 60);
    const DadosCaixa depoisDaPausa = pesar(kPrimeiraPreEtiqueta + 1, 20);
    EXPECT_EQ(doLote(depoisDaPausa.idLote, "sequencia_lote").toInteger(), 9);
    EXPECT_EQ(doLote(primeira.idLote, "situacao").toText(), QLatin1String("F"));
    // Other products' lots are never touched.
    EXPECT_EQ(doLote(901, "situacao").toText(), QLatin1String("A"));
}

// Boxes of a production day booked on the next calendar day (after midnight, before the
// plant's day-start hour) go on in that day's lot at the next positions.
TEST_F(LoteSeparacaoTest, BoxesAfterMidnightStayInTheProductionDaysLot) {
    recomecar(kSemAmostras);
    // Each box carries yesterday as its production day while the clock crosses midnight. The lot's
    // day follows the box, not the clock.
    const double ontem = hoje - 1;
    engine::ServerClock::freeze(banco.conexao(), hoje - 10 / 1440.0);  // 23:50 yesterday
    DadosCaixa primeira = caixa(kPrimeiraPreEtiqueta, 20);
    primeira.data_producao = engine::Variant::dateTime(ontem);
    lote.AcumularLoteSeparacao(primeira, semDetalhes);
    for (int i = 1; i <= 2; ++i) {
        // 00:10 and 00:20 are 20 and 30 minutes after the 23:50 box, inside the pause, so the same
        // lot stays open.
        congelar(10 * i);  // 00:10 and 00:20 today
        DadosCaixa depois = caixa(kPrimeiraPreEtiqueta + i, 20);
        depois.data_producao = engine::Variant::dateTime(ontem);
        lote.AcumularLoteSeparacao(depois, semDetalhes);
        EXPECT_TRUE(depois.vERRO.isEmpty()) << depois.vERRO.toStdString();
        EXPECT_EQ(depois.idLote, primeira.idLote) << i;
        EXPECT_EQ(depois.sequencia, i + 1);
    }
    // 3 x 20 = 60, and the lot keeps yesterday's date even though two of its boxes were booked
    // today.
    EXPECT_EQ(doLote(primeira.idLote, "peso_produzido").toFloat(), 60);
    EXPECT_EQ(doLote(primeira.idLote, "data_lote").toDateTime(), ontem);
}

// ArredondarPasso rounds to the nearest whole number, with exact halves going to the even
// neighbour: 500.5 gives 500, 501.5 gives 502, 332.5 gives 332 and 333.5 gives 334. Non-halves
// round normally: 333.333 gives 333 and 0.4 gives 0.
TEST(ArredondarPasso, HalvesToEven) {
    const std::pair<double, double> casos[] = {{500.5, 500}, {501.5, 502}, {333.333, 333},
                                               {333.5, 334}, {332.5, 332}, {0.4, 0}};
    for (const auto& [valor, esperado] : casos) {
        EXPECT_EQ(reading::ArredondarPasso(valor), esperado) << valor;
    }
}

// One sampling case: the destination's sampling set-up, the current lot and its earlier boxes, the
// new box, and the expected error and marks.
struct CasoAmostra {
    const char* nome;
    // Four comma-separated values, written in order to the first, last and spread flags and the
    // spread count of destination 2.
    const char* destino;             // P, U, spread, Q of destination 2
    double limite;                   // of the current lot (0: no lot yet)
    std::vector<double> anteriores;  // boxes in the current lot
    int automaticas;                 // of them taken as automatic samples
    double peso;
    // The error the new box must end with. The empty nenhum means the box must pass with no error.
    const QString& erro;
    bool amostra;
    // The expected ultima_etiqueta_lote flag of the new pre-label.
    int ultima;
};

// First, last and spread sampling; a sample is booked into the lot and stops the box with
// ERROR_0020, a middle box without spread sampling with ERROR_0018.
TEST_F(LoteSeparacaoTest, Sampling) {
    static const QString nenhum;
    // Spread threshold is k x step, where k is the number of automatic samples already taken: 3 x
    // 111 = 333 reaches 333 and 4 x 83 = 332 does not. After two samples, 5 x 133 = 665 falls
    // short of 666 and 6 x 111 = 666 reaches it. In the half-step rows, 250 + 250 reaches 500,
    // 250.5 + 250.5 = 501 falls short of 502 and 251 + 251 reaches it.
    const CasoAmostra casos[] = {
        {"first box", "1,1,1,2", 0, {}, 0, 20, console::ERROR_0020(), true, 0},
        {"first box without first-box sampling", "0,1,1,2", 0, {}, 0, 20, nenhum, false, 0},
        // n = 3, step 1000 / 3 = 333; after one automatic sample still 333.
        {"spread: 333 kg produced",
         "1,1,1,2",
         1000,
         {111, 111, 111},
         1,
         20,
         console::ERROR_0020(),
         true,
         0},
        {"spread: 332 kg produced", "1,1,1,2", 1000, {83, 83, 83, 83}, 1, 20, nenhum, false, 0},
        // After two automatic samples the threshold is 2 x 333.
        {"spread: 665 kg after two samples",
         "1,1,1,2",
         1000,
         {133, 133, 133, 133, 133},
         2,
         20,
         nenhum,
         false,
         0},
        {"spread: 666 kg after two samples",
         "1,1,1,2",
         1000,
         {111, 111, 111, 111, 111, 111},
         2,
         20,
         console::ERROR_0020(),
         true,
         0},
        // n = 2: 1001 / 2 = 500.5 rounds to 500, 1003 / 2 = 501.5 to 502.
        {"half step rounds down to even",
         "1,1,1,1",
         1001,
         {250, 250},
         1,
         20,
         console::ERROR_0020(),
         true,
         0},
        {"half step rounds up to even", "1,1,1,1", 1003, {250.5, 250.5}, 1, 20, nenhum, false, 0},
        {"half step rounds up to even, reached",
         "1,1,1,1",
         1003,
         {251, 251},
         1,
         20,
         console::ERROR_0020(),
         true,
         0},
        // 900 produced + an average box of 100 is exactly the lot's limit.
        {"last box on the limit",
         "1,1,0,2",
         1000,
         {100, 100, 100, 100, 100, 100, 100, 100, 100},
         1,
         20,
         console::ERROR_0020(),
         true,
         0},
        // 1450 + 50 reaches the order's 1500 kg: also the lot's last pre-label.
        {"last box at the order's quantity", "1,1,0,2", 2000, std::vector<double>(29, 50.0), 1, 20,
         console::ERROR_0020(), true, 1},
        {"middle box without spread sampling",
         "1,0,0,0",
         1000,
         {100},
         1,
         20,
         console::ERROR_0018(),
         false,
         0},
        {"middle box with spread sampling below the step",
         "1,1,1,2",
         1000,
         {100},
         1,
         20,
         nenhum,
         false,
         0},
    };
    for (const auto& caso : casos) {
        // Split into exactly four fields; each row's destino string must carry four values or
        // destino[3] is out of range.
        const QStringList destino = QString::fromLatin1(caso.destino).split(u',');
        // Resets to the demo destination, then the next statement overrides only its sampling
        // columns.
        recomecar("");
        executar(QStringLiteral("UPDATE orvex_pec.destino_abate SET coleta_primeira_caixa_lote = "
                                ":p, coleta_ultima_caixa_lote = :u, coleta_aleatoria_caixa_lote = "
                                ":a, qtde_caixa_coleta_lote = :q WHERE id_destino_abate = 2"),
                 {{"p", destino[0].toDouble()},
                  {"u", destino[1].toDouble()},
                  {"a", destino[2].toDouble()},
                  {"q", destino[3].toDouble()}});
        double preEtiqueta = kPrimeiraPreEtiqueta;
        // With a limit, lot 900 is seeded already holding the earlier boxes. With limit 0 there is
        // no lot, and the box opens the day's first one.
        if (caso.limite > 0) {
            double produzido = 0;
            for (const double peso : caso.anteriores) {
                produzido += peso;
            }
            // Positional insert of id 900, company 1, today, product 106, sequence 1, the limit,
            // the boxes' summed weight, 4 samples to take and open 'A'.
            executar(QStringLiteral(
                         "INSERT INTO orvex_pcp.lote_separacao VALUES (900, 1, TRUNC(SYSDATE), "
                         "106, 1, :limite, :produzido, 4, 'A')"),
                     {{"limite", caso.limite}, {"produzido", produzido}});
            for (size_t i = 0; i < caso.anteriores.size(); ++i) {
                // The first `automaticas` boxes are marked as automatic samples, which sets how
                // many spread steps the produced weight must already cover.
                const bool automatica = static_cast<int>(i) < caso.automaticas;
                executar(
                    QStringLiteral("UPDATE orvex_pcp.pre_etiqueta SET id_lote_separacao = 900,\n"
                                   "    peso_liquido = :peso, sequencia_etiqueta = :seq,\n"
                                   "    amostra = :amostra, amostra_automatica = :automatica,\n"
                                   "    data_criacao = SYSDATE - 0.001\n"
                                   " WHERE id_pre_etiqueta = :id"),
                    {{"peso", caso.anteriores[i]},
                     {"seq", static_cast<qint64>(i + 1)},
                     {"amostra", QString::fromLatin1(automatica ? "S" : "N")},
                     {"automatica", automatica ? 1 : 0},
                     {"id", preEtiqueta++}});
            }
        }
        const DadosCaixa nova = pesar(preEtiqueta, caso.peso);
        EXPECT_EQ(nova.vERRO, caso.erro) << caso.nome;
        // Booked in every case, sample or not.
        EXPECT_EQ(daPreEtiqueta(preEtiqueta, "id_lote_separacao").toFloat(), nova.idLote)
            << caso.nome;
        if (caso.limite > 0) {
            // When a lot was seeded, the box must join lot 900 and not open a new one.
            EXPECT_EQ(nova.idLote, 900) << caso.nome;
        }
        EXPECT_EQ(daPreEtiqueta(preEtiqueta, "amostra").toText(),
                  QString::fromLatin1(caso.amostra ? "S" : "N"))
            << caso.nome;
        EXPECT_EQ(daPreEtiqueta(preEtiqueta, "ultima_etiqueta_lote").toInteger(), caso.ultima)
            << caso.nome;
        // A box that is no sample keeps its own sample marks.
        EXPECT_EQ(daPreEtiqueta(preEtiqueta, "amostra_automatica").toText(),
                  QString::fromLatin1(caso.amostra ? "1" : "0"))
            << caso.nome;
        if (caso.amostra) {
            EXPECT_EQ(daPreEtiqueta(preEtiqueta, "user_separacao_amostra").toText(),
                      QString::fromUtf16(erpdb::usuarioTeste))
                << caso.nome;
            // The sample is dated by the frozen clock, 14:30 after recomecar. A tolerance of 1e-6
            // day is under a tenth of a second.
            EXPECT_NEAR(daPreEtiqueta(preEtiqueta, "data_separacao_amostra").toDateTime(),
                        hoje + (14 * 60 + 30) / 1440.0, 1e-6)
                << caso.nome;
        }
    }
}

// The order control of a destination with lots per order: the order's own weight, the
// weight it may still book, and another order of the destination that must be finished
// first. A stopped box is not booked.
TEST_F(LoteSeparacaoTest, OrderControl) {
    // Turns on per-order lots and turns off collection, so no case here is stopped for a sample.
    const char* controle =
        "UPDATE orvex_pec.destino_abate SET controle_lote_por_op = 1, utiliza_coleta_lote = 0 "
        "WHERE id_destino_abate = 2";
    // A second order of the destination on the line, with 100 kg booked in a lot.
    const char* outraOrdem =
        "INSERT INTO orvex_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao,"
        " descricao, situacao, data_programacao, prioridade, operacao, id_ordem_venda)"
        " VALUES (1007, 1, 4, 'EXPORTAÇÃO UE 2', 'A', TRUNC(SYSDATE), 3, 'P', 501);"
        "INSERT INTO orvex_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp,"
        " sequencial_produto, situacao, unidade, quantidade_produzir, id_ordem_venda)"
        " VALUES (10071, 1007, 106, 'A', 'P', 1500, 501);"
        "INSERT INTO orvex_pcp.lote_separacao VALUES (800, 1, TRUNC(SYSDATE), 106, 1, 1500,"
        " 100, 0, 'A');"
        "INSERT INTO orvex_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao,"
        " sequencial_produto, id_tabela_pcp, peso_liquido, id_lote_separacao,"
        " sequencia_etiqueta, data_criacao) VALUES (7100001, 4, 106, 1007, 100, 800, 1,"
        " SYSDATE - 0.5)";
    // An empty string runs nothing, so the case has no second order.
    const char* semOutra = "";
    // Marks the other order's one box as its lot's last, which counts as that order having
    // finished a lot.
    const char* outraTerminouLote =
        "UPDATE orvex_pcp.pre_etiqueta SET ultima_etiqueta_lote = 1 "
        "WHERE id_pre_etiqueta = 7100001";
    // erro is held by value, with an empty QString meaning the box must pass.
    struct Caso {
        const char* nome;
        const char* outra;  // the second order, when the case has it
        const char* preparo;
        std::vector<double> anteriores;
        double peso;
        QString erro;
    } const casos[] = {
        {"within the order's quantity", semOutra, "", {100}, 20, QString()},
        // 1490 booked + 20 passes the order's 1500 kg.
        {"past the order's quantity", semOutra,
         "UPDATE orvex_pec.destino_abate SET qtde_maxima_kg_lote = 5000 "
         "WHERE id_destino_abate = 2",
         std::vector<double>(10, 149.0), 20, console::ERROR_0021()},
        // The destination's 500 kg per order: 490 booked, 20 more would pass it.
        {"past the destination's weight per order",
         semOutra,
         "",
         {245, 245},
         20,
         console::ERROR_0021()},
        {"another order still short of weight",
         outraOrdem,
         "",
         {},
         20,
         console::ERROR_0022_Composto(1007, 400)},
        {"another order that finished a lot", outraOrdem, outraTerminouLote, {}, 20, QString()},
    };
    for (const auto& caso : casos) {
        recomecar(controle);
        // Order 1007 is removed children first, pre-labels then item then order. Lot 800 is
        // already gone through recomecar.
        executar(QStringLiteral("DELETE FROM orvex_pcp.pre_etiqueta WHERE id_tabela_pcp = 1007"));
        executar(
            QStringLiteral("DELETE FROM orvex_pcp.item_tabela_pcp WHERE id_tabela_pcp = 1007"));
        executar(QStringLiteral("DELETE FROM orvex_pcp.tabela_pcp WHERE id_tabela_pcp = 1007"));
        // The second order runs before the case's own statements, because outraTerminouLote
        // updates pre-label 7100001, which outraOrdem inserts.
        for (const char* preparo : {caso.outra, caso.preparo}) {
            for (const QString& comando : QString::fromUtf8(preparo).split(u';')) {
                if (!comando.trimmed().isEmpty()) {
                    executar(comando);
                }
            }
        }
        double preEtiqueta = kPrimeiraPreEtiqueta;
        for (const double anterior : caso.anteriores) {
            const DadosCaixa feita = pesar(preEtiqueta++, anterior);
            ASSERT_TRUE(feita.vERRO.isEmpty()) << caso.nome << ": " << feita.vERRO.toStdString();
        }
        const DadosCaixa nova = pesar(preEtiqueta, caso.peso);
        EXPECT_EQ(nova.vERRO, caso.erro) << caso.nome;
        // A stopped box is not booked, so its lot id is null exactly when an error is expected.
        EXPECT_EQ(daPreEtiqueta(preEtiqueta, "id_lote_separacao").isNull(), !caso.erro.isEmpty())
            << caso.nome;
    }
    // Pins the start of the composed message, with the order id and the missing weight in their
    // places.
    EXPECT_TRUE(console::ERROR_0022_Composto(1007, 400).startsWith(
        QStringLiteral("ERROR_0022: Operação não permitida! A O.P ( 1007 ), falta pesar 400")));
}

// Lots per order with a second order of the product on another line: the newest lot is the
// one the other order opened, and this order's box still takes its lot's weight and position
// from its own newest boxes, as when every box of the day is read.
TEST_F(LoteSeparacaoTest, LotsPerOrderReadTheOrdersOwnBoxesWhenAnotherOrderOpenedTheNewestLot) {
    recomecar(
        "UPDATE orvex_pec.destino_abate SET controle_lote_por_op = 1, utiliza_coleta_lote = 0 "
        "WHERE id_destino_abate = 2;"
        "INSERT INTO orvex_pcp.tabela_pcp (id_tabela_pcp, codigo_empresa, id_linha_producao,"
        " descricao, situacao, data_programacao, prioridade, operacao, id_ordem_venda)"
        " VALUES (1007, 1, 3, 'EXPORTAÇÃO UE 2', 'A', TRUNC(SYSDATE), 3, 'P', 501);"
        "INSERT INTO orvex_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp,"
        " sequencial_produto, situacao, unidade, quantidade_produzir, id_ordem_venda)"
        " VALUES (10071, 1007, 106, 'A', 'P', 1500, 501);"
        "INSERT INTO orvex_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao,"
        " sequencial_produto, id_tabela_pcp) VALUES (7100001, 3, 106, 1007)");
    // Two boxes of order 1005 open its lot at positions 1 and 2, with 40 kg.
    const DadosCaixa primeira = pesar(kPrimeiraPreEtiqueta, 20);
    ASSERT_TRUE(pesar(kPrimeiraPreEtiqueta + 1, 20).vERRO.isEmpty());

    DadosCaixa daOutraOrdem = caixa(7100001, 30);
    daOutraOrdem.numero_op = QStringLiteral("1007");
    daOutraOrdem.vLinhaProducao = 3;
    lote.AcumularLoteSeparacao(daOutraOrdem, semDetalhes);
    ASSERT_TRUE(daOutraOrdem.vERRO.isEmpty()) << daOutraOrdem.vERRO.toStdString();
    ASSERT_NE(daOutraOrdem.idLote, primeira.idLote);

    // The third box of 1005 joins the newest lot, the one order 1007 opened, at position 3.
    // Position 3 follows 1005's own two boxes, and the lot's weight becomes 30 + 20 = 50.
    const DadosCaixa nova = pesar(kPrimeiraPreEtiqueta + 2, 20);
    EXPECT_TRUE(nova.vERRO.isEmpty()) << nova.vERRO.toStdString();
    EXPECT_EQ(nova.idLote, daOutraOrdem.idLote);
    EXPECT_EQ(nova.sequencia, 3);
    EXPECT_EQ(doLote(nova.idLote, "peso_produzido").toFloat(), 50);
}

// The pieces a box may carry under piece control: the heads that entered the order times
// the item's factor, less the pieces already produced of the product, of its group's other
// products (by their own factor) and of its composition families.
TEST_F(LoteSeparacaoTest, PieceTraceability) {
    // Factor 2 on the item and three deboning weighings on production order 1 of order 1005 allow
    // 3 x 2 = 6 pieces.
    const char* tresCabecas =
        "UPDATE orvex_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = 2"
        " WHERE id_item_tabela_pcp = 10051;"
        "INSERT INTO orvex_pcp.ordem_producao VALUES (1, 1005, 4, SYSDATE);"
        "INSERT INTO orvex_pec.pesagem_desossa VALUES (1, 1, 100, SYSDATE);"
        "INSERT INTO orvex_pec.pesagem_desossa VALUES (2, 1, 100, SYSDATE);"
        "INSERT INTO orvex_pec.pesagem_desossa VALUES (3, 1, 100, SYSDATE)";
    // Four pieces of the product already entered for the order, leaving 6 - 4 = 2.
    const char* quatroProduzidas =
        "INSERT INTO orvex_pcp.lote_entrada (id_lote_entrada, sequencial_produto, quantidade,"
        " id_tabela_pcp, id_item_tabela_pcp) VALUES (9001, 106, 4, 1005, 10051)";
    // One carcass classified 'EX' and one 'NR' on a slaughter line: the destination's
    // traceability model 'S' counts only the first.
    const char* carcacas =
        "UPDATE orvex_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = 2"
        " WHERE id_item_tabela_pcp = 10051;"
        "INSERT INTO orvex_pcp.linha_producao (id_linha_producao, codigo_empresa, descricao,"
        " tipo_processo) VALUES (8, 1, 'ABATE', 'M');"
        "INSERT INTO orvex_pec.ordem_compra_gado VALUES (1, 1, TRUNC(SYSDATE));"
        "INSERT INTO orvex_pec.lote_abate VALUES (1, 1, 1, TRUNC(SYSDATE));"
        "INSERT INTO orvex_pec.registro_abate VALUES (1, 1, 2, 'EX');"
        "INSERT INTO orvex_pec.registro_abate VALUES (2, 1, 2, 'NR');"
        "INSERT INTO orvex_pec.carcaca_pesagem VALUES (1, 1, 1, 8, 10051, 1, 150, SYSDATE);"
        "INSERT INTO orvex_pec.carcaca_pesagem VALUES (2, 2, 1, 8, 10051, 1, 150, SYSDATE)";
    // Ten heads (20 pieces); 3 pieces of product 100101 (group and composition family of
    // the box's group) at a factor of 0.5: 3 / 0.5 x 2 = 12 of the group plus 3 of the
    // families leave 5.
    const char* grupoEFamilia =
        "UPDATE orvex_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = 2"
        " WHERE id_item_tabela_pcp = 10051;"
        "INSERT INTO orvex_pcp.item_tabela_pcp (id_item_tabela_pcp, id_tabela_pcp,"
        " sequencial_produto, fator_rastreabilidade_desossa) VALUES (10052, 1005, 101, 0.5);"
        "INSERT INTO orvex_pcp.lote_entrada (id_lote_entrada, sequencial_produto, quantidade,"
        " id_tabela_pcp, id_item_tabela_pcp) VALUES (9002, 101, 3, 1005, 10052);"
        "INSERT INTO orvex_pcp.ordem_producao VALUES (1, 1005, 4, SYSDATE)";
    struct Caso {
        const char* nome;
        std::vector<const char*> preparo;
        // Extra weighings, each one more head, added after the preparo statements.
        int cabecasExtras;  // more deboning weighings on the order
        // Two-digit piece count given to DefinirPecas.
        const char* pecas;
        // Sets utilizaControlePC on the box; when false, the count is not checked, as the 40-piece
        // case shows.
        bool controle;
        // Whether the box must stop with ERROR_0017 and stay unbooked.
        bool falha;
    } const casos[] = {
        {"no raw material entered", {}, 0, "01", true, true},
        {"no piece control", {}, 0, "40", false, false},
        {"3 heads x 2: 6 pieces", {tresCabecas}, 0, "06", true, false},
        {"3 heads x 2: 7 pieces", {tresCabecas}, 0, "07", true, true},
        {"4 already produced: 2 pieces", {tresCabecas, quatroProduzidas}, 0, "02", true, false},
        {"4 already produced: 3 pieces", {tresCabecas, quatroProduzidas}, 0, "03", true, true},
        {"one carcass counted: 2 pieces", {carcacas}, 0, "02", true, false},
        {"one carcass counted: 3 pieces", {carcacas}, 0, "03", true, true},
        {"group and families: 5 pieces", {grupoEFamilia}, 10, "05", true, false},
        {"group and families: 6 pieces", {grupoEFamilia}, 10, "06", true, true},
    };
    // The product details for order 1005, item 10051, product 100105 and origin 'P' are opened
    // once and reused by every case. It must return a row or the piece checks have nothing to
    // read.
    engine::Query detalhes{host::kBancoDados};
    reading::montarQ_DetalhesProduto(detalhes);
    detalhes.ParamByName(QStringLiteral("ORDEM_PRODUCAO")).setAsFloat(1005);
    detalhes.ParamByName(QStringLiteral("ID_ITEM_TABELA_PCP")).setAsFloat(10051);
    detalhes.ParamByName(QStringLiteral("CODIGO_PRODUTO")).setAsString(QStringLiteral("100105"));
    detalhes.ParamByName(QStringLiteral("ORIGEM")).setAsString(QStringLiteral("P"));
    detalhes.Open();
    ASSERT_FALSE(detalhes.Eof());
    for (const auto& caso : casos) {
        recomecar(kSemAmostras);
        // Removes what any earlier case inserted and resets every item's factor to NULL, so each
        // case sees only its own preparo.
        for (const char* limpeza :
             {"DELETE FROM orvex_pec.pesagem_desossa", "DELETE FROM orvex_pcp.ordem_producao",
              "DELETE FROM orvex_pec.carcaca_pesagem", "DELETE FROM orvex_pec.registro_abate",
              "DELETE FROM orvex_pec.lote_abate", "DELETE FROM orvex_pec.ordem_compra_gado",
              "DELETE FROM orvex_pcp.linha_producao WHERE id_linha_producao = 8",
              "DELETE FROM orvex_pcp.lote_entrada WHERE id_tabela_pcp = 1005",
              "DELETE FROM orvex_pcp.item_tabela_pcp WHERE id_item_tabela_pcp = 10052",
              "UPDATE orvex_pcp.item_tabela_pcp SET fator_rastreabilidade_desossa = NULL"}) {
            executar(QString::fromLatin1(limpeza));
        }
        for (const char* preparo : caso.preparo) {
            for (const QString& comando : QString::fromUtf8(preparo).split(u';')) {
                // No blank pieces are skipped here, so these preparo strings must not end with
                // ';'.
                executar(comando);
            }
        }
        // Ids from 100 up keep these weighings clear of the ids 1 to 3 used in tresCabecas. With
        // grupoEFamilia, 10 heads x 2 = 20 pieces.
        for (int i = 0; i < caso.cabecasExtras; ++i) {
            executar(QStringLiteral("INSERT INTO orvex_pec.pesagem_desossa VALUES (:id, 1, 100, "
                                    "SYSDATE)"),
                     {{"id", 100 + i}});
        }
        DadosCaixa nova = caixa(kPrimeiraPreEtiqueta, 20);
        reading::DefinirPecas(nova, QLatin1String(caso.pecas));
        nova.utilizaControlePC = caso.controle;
        lote.AcumularLoteSeparacao(nova, detalhes);
        EXPECT_EQ(nova.vERRO, caso.falha ? console::ERROR_0017() : QString()) << caso.nome;
        // A box stopped here is not booked into a lot.
        EXPECT_EQ(daPreEtiqueta(kPrimeiraPreEtiqueta, "id_lote_separacao").isNull(), caso.falha)
            << caso.nome;
    }
}

// Without lot separation nothing is booked; a box with an error is left alone.
TEST_F(LoteSeparacaoTest, NothingBookedWithoutLotsOrAfterAnError) {
    // With lot separation off, the box comes back with no error and nothing is booked.
    recomecar(
        "UPDATE orvex_pec.destino_abate SET utiliza_separacao_lote = 0 "
        "WHERE id_destino_abate = 2");
    const DadosCaixa semLotes = pesar(kPrimeiraPreEtiqueta, 20);
    EXPECT_TRUE(semLotes.vERRO.isEmpty());
    // An empty preparo turns separation back on for the second half.
    recomecar("");
    DadosCaixa comErro = caixa(kPrimeiraPreEtiqueta + 1, 20);
    // The box arrives already carrying an error; the step must leave that error as it is and book
    // nothing.
    comErro.vERRO = console::ERROR_0008();
    lote.AcumularLoteSeparacao(comErro, semDetalhes);
    EXPECT_EQ(comErro.vERRO, console::ERROR_0008());
    // Both checks read the whole tables: no lot exists and no pre-label from 4100001 up points to
    // one.
    EXPECT_TRUE(
        valor(QStringLiteral("SELECT id_lote_separacao FROM orvex_pcp.lote_separacao")).isNull());
    EXPECT_TRUE(valor(QStringLiteral("SELECT id_pre_etiqueta FROM orvex_pcp.pre_etiqueta "
                                     "WHERE id_lote_separacao IS NOT NULL "
                                     "AND id_pre_etiqueta >= 4100001"))
                    .isNull());
}

}  // namespace
