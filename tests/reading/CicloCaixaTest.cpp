/*
 * Checks the reading thread's box cycle on the demo plant. VerificarEvento turns a box's event
 * string into DadosCaixa fields and checks them against the database. LimparDadosCaixa resets a
 * box between events. GravarErroCaixa and GravarErroExcecao write automation-log rows. Each test
 * fills a box, runs one step of a CicloCaixa built with a piece rule, then reads back the box's
 * fields or the stored row. Tests that share one CicloCaixa across boxes check what carries over
 * from the previous box.
 */
#include "PlantaLeitura.h"

#include "console/CatalogoErros.h"
#include "engine/Database.h"
#include "engine/Query.h"
#include "reading/CicloCaixa.h"
#include "support/QtPrinters.h"
#include "support/SeparadoresNumero.h"

#include <optional>

using erpdb::teste::abrirConsulta;
using erpdb::teste::valor;
using reading::CicloCaixa;
using reading::DadosCaixa;

namespace {

// The piece rule of a line's kind: a reader and a scale take a box without its count, an
// Asuan line refuses it.
constexpr bool kSerial = false;
constexpr bool kAsuan = true;

// An event string: product code, pre-label id, temperature, line type, one unread
// character, pieces, one unread character, the weight text.
QString evento(const char* produto, const char* preEtiqueta, const char* pecas, const char* peso) {
    // "R1 " gives temperature R, line type 1 and a blank unread character. '%' is the second
    // unread character before the weight. Example: evento("000000101", kPreEtiquetaLinha04, "12",
    // "12345g") is a 9-character product, the 10-character pre-label, "R1 12%" and "12345g".
    return QLatin1String(produto) + QLatin1String(preEtiqueta) + QStringLiteral("R1 ") +
           QLatin1String(pecas) + QLatin1Char('%') + QLatin1String(peso);
}

// A number column as read back: none for Null, whatever the stored type.
std::optional<double> numero(const engine::Variant& valor) {
    // Returning nullopt for Null lets EXPECT_EQ against an optional tell a Null column from a
    // stored 0.
    return valor.isNull() ? std::nullopt : std::optional<double>(valor.toFloat());
}

class CicloCaixaTest : public PlantaLeitura {
protected:
    // The box after the checks of this event on a line of that piece rule.
    static DadosCaixa verificar(bool exigePecas, const QString& retorno) {
        // A fresh CicloCaixa per call, so no line row or field from an earlier box can reach this
        // one.
        DadosCaixa caixa;
        caixa.FRetorno = retorno;
        // VerificarEvento fills the box in place; vERRO stays empty when every check passes.
        CicloCaixa(exigePecas).VerificarEvento(caixa);
        return caixa;
    }

    // The automation-log row of that id.
    static engine::Query linhaGravada(double id) {
        engine::Query linha =
            abrirConsulta(QStringLiteral("SELECT * FROM orvex_pcp.producao_automatica\n"
                                         " WHERE id_producao_automatica = :id"),
                          {{"id", id}});
        // A non-fatal check: an empty query is still returned, and callers test Eof before reading
        // columns.
        EXPECT_EQ(linha.RecordCount(), 1);
        return linha;
    }

    // Counting rows before and after a write proves how many rows one call added.
    static qint64 linhasDoLog() {
        return valor(QStringLiteral("SELECT COUNT(*) FROM orvex_pcp.producao_automatica"))
            .toInteger();
    }
};

// The first four cases pass with an empty vERRO; the rest fail. A format error (0001), an unknown
// pre-label (0004) or a box weighed twice (0005) leave the line at 0. The later failures (0014,
// 0018, the weight and piece errors) carry the pre-label's line, e.g. 6 for an inactive line. A
// cut Asuan event fails on its weight (0002) before the pieces are judged. "00" pieces pass on a
// serial line and fail only on Asuan (0010).
TEST_F(CicloCaixaTest, EachEventGetsItsOutcome) {
    const struct Caso {
        const char* nome;
        bool exigePecas;
        QString retorno;
        QString vERRO;
        int vLinhaProducao;
    } casos[] = {
        {"box of a serial line",
         kSerial,
         evento("000000101", kPreEtiquetaLinha04, "12", "12345g"),
         {},
         4},
        {"sampled box already collected",
         kSerial,
         evento("000000101", kAmostraColetada, "12", "12345g"),
         {},
         4},
        {"Asuan box with pieces",
         kAsuan,
         evento("000000102", kPreEtiquetaAsuan, "05", "9800g"),
         {},
         3},
        {"no pieces elsewhere go on to the piece limits",
         kSerial,
         evento("000000101", kPreEtiquetaLinha04, "00", "12345g"),
         {},
         4},

        {"pre-label all zeros", kSerial, evento("000000101", "0000000000", "12", "12345g"),
         console::ERROR_0001(), 0},
        {"product all zeros", kSerial, evento("000000000", kPreEtiquetaLinha04, "12", "12345g"),
         console::ERROR_0001(), 0},
        {"product garbled", kSerial, evento("0000001A1", kPreEtiquetaLinha04, "12", "12345g"),
         console::ERROR_0001(), 0},
        {"pre-label garbled", kSerial, evento("000000101", "00040000X1", "12", "12345g"),
         console::ERROR_0001(), 0},
        {"event shorter than a product code", kSerial, QStringLiteral("0001"),
         console::ERROR_0001(), 0},
        {"unknown pre-label", kSerial, evento("000000101", kPreEtiquetaInexistente, "12", "12345g"),
         console::ERROR_0004(), 0},
        {"box weighed twice", kSerial, evento("000000101", kPreEtiquetaProduzida, "12", "12345g"),
         console::ERROR_0005(), 0},
        {"inactive line", kSerial, evento("000000101", kPreEtiquetaLinhaInativa, "12", "12345g"),
         console::ERROR_0014(), 6},
        {"line without a conveyor", kSerial,
         evento("000000101", kPreEtiquetaLinhaManual, "12", "12345g"), console::ERROR_0014(), 7},
        {"sample not collected", kSerial, evento("000000101", kAmostraSemColeta, "12", "12345g"),
         console::ERROR_0018(), 4},
        {"sample not collected on an inactive line", kSerial,
         evento("000000101", kAmostraLinhaInativa, "12", "12345g"), console::ERROR_0018(), 6},

        {"zero grams", kSerial, evento("000000101", kPreEtiquetaLinha04, "12", "0g"),
         console::ERROR_0002(), 4},
        {"only the unit", kSerial, evento("000000101", kPreEtiquetaLinha04, "12", "g"),
         console::ERROR_0002(), 4},
        {"a letter in the weight", kSerial,
         evento("000000101", kPreEtiquetaLinha04, "12", "12a45g"), console::ERROR_0002(), 4},
        {"negative weight", kSerial, evento("000000101", kPreEtiquetaLinha04, "12", "-500g"),
         console::ERROR_0002(), 4},
        {"no weight at all", kSerial, evento("000000101", kPreEtiquetaLinha04, "12", ""),
         console::ERROR_0002(), 4},
        {"weight that is not finite", kSerial,
         evento("000000101", kPreEtiquetaLinha04, "12", "infg"), console::ERROR_0002(), 4},

        {"Asuan without pieces", kAsuan, evento("000000102", kPreEtiquetaAsuan, "00", "9800g"),
         console::ERROR_0010(), 3},
        {"Asuan event cut before the pieces", kAsuan,
         QLatin1String("000000102") + QLatin1String(kPreEtiquetaAsuan) + QStringLiteral("R1 "),
         console::ERROR_0002(), 3},
        {"garbled pieces", kSerial, evento("000000101", kPreEtiquetaLinha04, "1x", "12345g"),
         console::ERROR_0010(), 4},
        {"garbled pieces on Asuan", kAsuan, evento("000000102", kPreEtiquetaAsuan, "?5", "9800g"),
         console::ERROR_0010(), 3},
    };
    for (const Caso& caso : casos) {
        // The case name shows in any failure message, since all cases share one loop.
        SCOPED_TRACE(caso.nome);
        const DadosCaixa caixa = verificar(caso.exigePecas, caso.retorno);
        EXPECT_EQ(caixa.vERRO, caso.vERRO);
        EXPECT_EQ(caixa.vLinhaProducao, caso.vLinhaProducao);
    }
}

TEST_F(CicloCaixaTest, FieldsOfAnEventThatPasses) {
    const QString retorno = QStringLiteral("000000101") + QLatin1String(kPreEtiquetaLinha04) +
                            QStringLiteral("RT 07%12345g");
    const DadosCaixa caixa = verificar(kSerial, retorno);
    EXPECT_EQ(caixa.vERRO, QString());
    // The product text "000000101" becomes "101" with its zeros dropped, while FNumeroCaixa keeps
    // the pre-label text unchanged.
    EXPECT_EQ(caixa.FCodigoProduto, QStringLiteral("101"));             // leading zeros dropped
    EXPECT_EQ(caixa.FNumeroCaixa, QLatin1String(kPreEtiquetaLinha04));  // as read
    EXPECT_EQ(caixa.FTemperatura, QStringLiteral("R"));
    // "RT 07" splits into temperature R, line type T, a skipped blank and the pieces text 07.
    EXPECT_EQ(caixa.FTipoLinha, QStringLiteral("T"));
    EXPECT_EQ(caixa.FPecas, QStringLiteral("07"));
    // FPecas keeps the text "07"; pecas holds its integer, 7.
    EXPECT_EQ(caixa.pecas, 7);
    EXPECT_EQ(caixa.idPreEtiqueta.toFloat(), 4000001);
    EXPECT_EQ(caixa.FPeso, QStringLiteral("12345"));
    // The weight text is grams: "12345g" loses its unit to give FPeso "12345", and 12345 / 1000
    // gives 12.345 kg.
    EXPECT_DOUBLE_EQ(caixa.Peso_Gravar, 12.345);
    EXPECT_EQ(caixa.vLinhaProducao, 4);
    EXPECT_EQ(caixa.vImprimiEtiquetaErro, 1);
    EXPECT_EQ(caixa.codigoEmpresaPreEtiqueta, 1);
}

TEST_F(CicloCaixaTest, OnlyTheFirstUnitOfTheWeightIsRemoved) {
    const struct {
        const char* peso;
        QString FPeso;
        double kg;
    } casos[] = {
        {"12345", QStringLiteral("12345"), 12.345},  // a weight without its unit
        {"g12345", QStringLiteral("12345"), 12.345},
        {"285g", QStringLiteral("285"), 0.285},
    };
    for (const auto& caso : casos) {
        const DadosCaixa caixa =
            verificar(kSerial, evento("000000101", kPreEtiquetaLinha04, "12", caso.peso));
        EXPECT_EQ(caixa.vERRO, QString()) << caso.peso;
        EXPECT_EQ(caixa.FPeso, caso.FPeso) << caso.peso;
        EXPECT_DOUBLE_EQ(caixa.Peso_Gravar, caso.kg) << caso.peso;
    }
    // Two units: the second stays, and the weight is not a number.
    const DadosCaixa caixa =
        verificar(kSerial, evento("000000101", kPreEtiquetaLinha04, "12", "12g345g"));
    // In "12g345g" the first 'g' is dropped and the last one stays, so "12345g" is not a number:
    // Peso_Gravar stays 0 and the box fails with 0002.
    EXPECT_EQ(caixa.FPeso, QStringLiteral("12345g"));
    EXPECT_EQ(caixa.Peso_Gravar, 0);
    EXPECT_EQ(caixa.vERRO, console::ERROR_0002());
}

// The grams are read with the workstation's decimal separator: any other separator is a
// weight that cannot be read, never a weight ten or a thousand times off.
TEST_F(CicloCaixaTest, TheWeightIsReadInTheWorkstationsNumberFormat) {
    // No valid weight is negative (a negative weight fails), so -1 cannot clash with an expected
    // kilogram value.
    constexpr double kIlegivel = -1;
    const struct {
        const char* peso;
        double brasileiro;  // kg, or kIlegivel: ERROR_0002
        double comPonto;
    } casos[] = {
        {"12345,6g", 12.3456, kIlegivel},   {"12345.6g", kIlegivel, 12.3456},
        {"1248.0g", kIlegivel, 1.248},      {"12.480g", kIlegivel, 0.01248},
        {"1.234,5g", kIlegivel, kIlegivel}, {"12480g", 12.48, 12.48},
        {"  12480g", 12.48, 12.48},  // right-aligned
        {"12480 g", 12.48, 12.48},
    };
    for (const auto& caso : casos) {
        for (const bool ponto : {false, true}) {
            // The separators are set on construction and hold for this pass of the loop, one pass
            // with ',' as the decimal and one with '.'.
            const SeparadoresNumero separadores(ponto ? QLatin1Char('.') : QLatin1Char(','),
                                                ponto ? QLatin1Char(',') : QLatin1Char('.'));
            const double esperado = ponto ? caso.comPonto : caso.brasileiro;
            const DadosCaixa caixa =
                verificar(kSerial, evento("000000101", kPreEtiquetaLinha04, "12", caso.peso));
            SCOPED_TRACE(std::string(caso.peso) + (ponto ? " with '.'" : " with ','"));
            EXPECT_EQ(caixa.vERRO, esperado == kIlegivel ? console::ERROR_0002() : QString());
            // An unreadable weight leaves Peso_Gravar at 0 rather than a partly parsed value.
            EXPECT_DOUBLE_EQ(caixa.Peso_Gravar, esperado == kIlegivel ? 0 : esperado);
        }
    }
}

// A field padded with blanks is read without them.
TEST_F(CicloCaixaTest, FieldsPaddedWithBlanksAreRead) {
    // Same positions as evento(): a 9-character product "      101", a 10-character pre-label "
    // 4000001", then "R1 07%" and a right-aligned weight. Each field is trimmed before it is read.
    const QString retorno = QStringLiteral("      101   4000001R1 07%  12345g");
    const DadosCaixa caixa = verificar(kSerial, retorno);
    EXPECT_EQ(caixa.vERRO, QString());
    EXPECT_EQ(caixa.FCodigoProduto, QStringLiteral("101"));
    EXPECT_EQ(caixa.vLinhaProducao, 4);
    EXPECT_DOUBLE_EQ(caixa.Peso_Gravar, 12.345);
}

TEST_F(CicloCaixaTest, TheFirstFailureDecidesAndLaterFieldsStayUnread) {
    // A reader error set before the checks: nothing of the filler is read.
    DadosCaixa caixa;
    caixa.FRetorno = QStringLiteral("00000000000000000000000000000g");
    caixa.vERRO = console::ERROR_0019() + QStringLiteral(": 123");
    caixa.Peso_Gravar = 7.5;  // the previous box's weight
    // A vERRO already set means VerificarEvento reads nothing: the product stays empty and the
    // previous weight of 7.5 is kept.
    CicloCaixa(kSerial).VerificarEvento(caixa);
    EXPECT_EQ(caixa.vERRO, console::ERROR_0019() + QStringLiteral(": 123"));
    EXPECT_EQ(caixa.FCodigoProduto, QString());
    EXPECT_EQ(caixa.Peso_Gravar, 7.5);

    // An unknown pre-label with no weight: the pre-label decides, the weight is not read.
    caixa = verificar(kAsuan, evento("000000101", kPreEtiquetaInexistente, "00", "0g"));
    EXPECT_EQ(caixa.vERRO, console::ERROR_0004());
    EXPECT_EQ(caixa.FPeso, QString());
    EXPECT_EQ(caixa.FPecas, QString());
}

TEST_F(CicloCaixaTest, LineRowStaysOpenForTheLaterStepsAndNeverShowsAnEarlierBox) {
    CicloCaixa ciclo(kSerial);
    DadosCaixa caixa;
    caixa.FRetorno = evento("000000101", kPreEtiquetaLinha04, "12", "12345g");
    ciclo.VerificarEvento(caixa);
    ASSERT_FALSE(ciclo.Q_LinhaProducao().Eof());
    EXPECT_EQ(ciclo.Q_LinhaProducao().FieldByName(QStringLiteral("TIPO_PROCESSO")).asString(),
              QStringLiteral("D"));
    EXPECT_EQ(ciclo.Q_LinhaProducao()
                  .FieldByName(QStringLiteral("CODIGO_ALMOXARIFADO_PRODUCAO"))
                  .asFloat(),
              101);

    reading::LimparDadosCaixa(caixa);
    caixa.FRetorno = evento("000000000", kPreEtiquetaLinha04, "12", "12345g");
    ciclo.VerificarEvento(caixa);
    EXPECT_EQ(caixa.vERRO, console::ERROR_0001());
    EXPECT_TRUE(ciclo.Q_LinhaProducao().Eof());
}

TEST_F(CicloCaixaTest, ErrorLabelSwitchIsTheLineOfThePreLabel) {
    // Line 05 prints no error labels; the box's own line decides, not the previous box's.
    erpdb::teste::executar(QStringLiteral(
        "INSERT INTO orvex_pcp.pre_etiqueta (id_pre_etiqueta, id_linha_producao, amostra)\n"
        "VALUES (5000009, 5, 'N')"));
    CicloCaixa ciclo(kSerial);
    DadosCaixa caixa;
    caixa.FRetorno = evento("000000101", kPreEtiquetaLinha04, "12", "12345g");
    ciclo.VerificarEvento(caixa);
    EXPECT_EQ(caixa.vImprimiEtiquetaErro, 1);
    reading::LimparDadosCaixa(caixa);
    caixa.FRetorno = evento("000000101", "0005000009", "12", "0g");
    ciclo.VerificarEvento(caixa);
    EXPECT_EQ(caixa.vERRO, console::ERROR_0002());
    EXPECT_EQ(caixa.vImprimiEtiquetaErro, 0);
    EXPECT_EQ(caixa.codigoEmpresaPreEtiqueta, 2);
}

TEST_F(CicloCaixaTest, ClearingKeepsOnlyWhatLivesFromBoxToBox) {
    DadosCaixa caixa;
    caixa.FRetorno = QStringLiteral("x");
    caixa.vERRO = console::ERROR_0002();
    caixa.FCodigoProduto = QStringLiteral("101");
    reading::DefinirPecas(caixa, QStringLiteral("12"));
    caixa.data_producao = engine::Variant::dateTime(46000);
    caixa.numero_op = QStringLiteral("1004");
    caixa.vIdLoteEntrada = 9;
    caixa.layout_padrao = false;
    caixa.idiomaPadrao = 14;
    caixa.Peso_Gravar = 12.5;
    caixa.Origem = QStringLiteral("P");
    caixa.vLinhaProducao = 4;
    caixa.vImprimiEtiquetaErro = 1;
    caixa.parametro_lote = 7;
    caixa.operacao_lote = QStringLiteral("RP");
    caixa.numero_lote = QStringLiteral("55");
    caixa.tipo_movimento = engine::Variant(11.0);
    caixa.v_especieMovimento = QStringLiteral("REP");

    // Event, order, lot and label-layout fields are reset. Peso_Gravar, Origem, vLinhaProducao and
    // vImprimiEtiquetaErro are kept.
    reading::LimparDadosCaixa(caixa);

    EXPECT_EQ(caixa.FRetorno, QString());
    EXPECT_EQ(caixa.vERRO, QString());
    EXPECT_EQ(caixa.FCodigoProduto, QString());
    EXPECT_EQ(caixa.FPecas, QString());
    EXPECT_EQ(caixa.pecas, 0);
    EXPECT_TRUE(caixa.data_producao.isNull());
    EXPECT_EQ(caixa.numero_op, QString());
    EXPECT_EQ(caixa.vIdLoteEntrada, 0);
    // layout_padrao goes back to true, not to false.
    EXPECT_TRUE(caixa.layout_padrao);
    EXPECT_EQ(caixa.idiomaPadrao, 0);  // an error label never takes the last box's language
    EXPECT_EQ(caixa.Peso_Gravar, 12.5);
    EXPECT_EQ(caixa.Origem, QStringLiteral("P"));
    EXPECT_EQ(caixa.vLinhaProducao, 4);
    EXPECT_EQ(caixa.vImprimiEtiquetaErro, 1);
    // The lot, species and movement type are the box's item's: never the previous box's.
    EXPECT_EQ(caixa.parametro_lote, 0);
    EXPECT_EQ(caixa.operacao_lote, QString());
    EXPECT_EQ(caixa.numero_lote, QString());
    EXPECT_TRUE(caixa.tipo_movimento.isNull());
    EXPECT_EQ(caixa.v_especieMovimento, QString());
}

TEST_F(CicloCaixaTest, DatabaseFailureRaisesInsteadOfFailingTheBox) {
    CicloCaixa ciclo(kSerial);
    DadosCaixa caixa;
    caixa.FRetorno = evento("000000101", kPreEtiquetaLinha04, "12", "12345g");
    // With no connection behind the database, both the checks and the error row throw; neither
    // turns the failure into an error code on the box.
    banco.banco().setHandle(nullptr);
    EXPECT_ANY_THROW(ciclo.VerificarEvento(caixa));
    EXPECT_ANY_THROW(ciclo.GravarErroCaixa(caixa));
    // The connection is put back so the fixture's own statements still work after this test.
    banco.banco().setHandle(&banco.conexao());
}

// The row of a failed box, column by column.
TEST_F(CicloCaixaTest, ErrorRowOfAFailedBox) {
    const CicloCaixa ciclo(kSerial);
    // A fixed production date, so the stored data_producao can be compared as a number.
    const double dataProducao = erpdb::teste::dia(2026, 3, 16, 6, 30);

    struct Caso {
        const char* nome;
        DadosCaixa caixa;
        std::optional<double> idLinha;
        std::optional<double> idPreEtiqueta;
        std::optional<double> idLoteEntrada;
        std::optional<double> dataProducao;
        std::optional<double> idTabelaPcp;
    };
    std::vector<Caso> casos;
    {
        Caso caso{
            "weight below the minimum", {}, 4.0, 4000001.0, std::nullopt, dataProducao, 1004.0};
        caso.caixa.vERRO = console::ERROR_0008();
        caso.caixa.FRetorno = evento("000000101", kPreEtiquetaLinha04, "12", "2000g");
        reading::DefinirPreEtiqueta(caso.caixa, QLatin1String(kPreEtiquetaLinha04));
        caso.caixa.vLinhaProducao = 4;
        caso.caixa.data_producao = engine::Variant::dateTime(dataProducao);
        caso.caixa.numero_op = QStringLiteral("1004");
        casos.push_back(caso);
    }
    {
        // A pre-label that is not in the table is stored as Null, and so are the line, date and
        // order that the box never got.
        Caso caso{"unknown pre-label", {},           std::nullopt, std::nullopt,
                  std::nullopt,        std::nullopt, std::nullopt};
        caso.caixa.vERRO = console::ERROR_0004();
        caso.caixa.FRetorno = evento("000000101", kPreEtiquetaInexistente, "12", "2000g");
        reading::DefinirPreEtiqueta(caso.caixa, QLatin1String(kPreEtiquetaInexistente));
        casos.push_back(caso);
    }
    {
        Caso caso{"label hand-off failed after the stock entry",
                  {},
                  3.0,
                  3000001.0,
                  77.0,
                  std::nullopt,
                  std::nullopt};
        // A box that reached its stock entry keeps that entry's id, 77, on the error row, with no
        // date or order.
        caso.caixa.vERRO = console::ERROR_9992();
        caso.caixa.FRetorno = evento("000000102", kPreEtiquetaAsuan, "05", "9800g");
        reading::DefinirPreEtiqueta(caso.caixa, QLatin1String(kPreEtiquetaAsuan));
        caso.caixa.vLinhaProducao = 3;
        caso.caixa.vIdLoteEntrada = 77;
        casos.push_back(caso);
    }
    {
        Caso caso{"reader code of the wrong length",
                  {},
                  std::nullopt,
                  std::nullopt,
                  std::nullopt,
                  std::nullopt,
                  std::nullopt};
        caso.caixa.vERRO = console::ERROR_0019() + QStringLiteral(": 12");
        // A reader error before any field was read stores only the message and the raw string.
        caso.caixa.FRetorno = QStringLiteral("00000000000000000000000000000g");
        casos.push_back(caso);
    }
    {
        Caso caso{"pre-label garbled", {},           std::nullopt, std::nullopt,
                  std::nullopt,        std::nullopt, std::nullopt};
        caso.caixa.vERRO = console::ERROR_0001();
        caso.caixa.FRetorno = evento("000000101", "00040000X1", "12", "2000g");
        // A garbled pre-label has no number, so id_pre_etiqueta is Null.
        reading::DefinirPreEtiqueta(caso.caixa, QStringLiteral("00040000X1"));
        casos.push_back(caso);
    }

    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const double id = ciclo.GravarErroCaixa(caso.caixa);
        const engine::Query linha = linhaGravada(id);
        // linhaGravada has already reported a missing row; the column checks are skipped rather
        // than read from an empty query.
        if (linha.Eof()) {
            continue;
        }
        auto coluna = [&linha](const char* nome) {
            return linha.FieldByName(QLatin1String(nome)).value();
        };
        EXPECT_EQ(coluna("mensagem_erro").toText(), caso.caixa.vERRO);
        EXPECT_EQ(coluna("string_plc").toText(), caso.caixa.FRetorno);
        EXPECT_EQ(numero(coluna("id_linha_producao")), caso.idLinha);
        EXPECT_EQ(numero(coluna("id_pre_etiqueta")), caso.idPreEtiqueta);
        EXPECT_EQ(numero(coluna("id_lote_entrada")), caso.idLoteEntrada);
        EXPECT_EQ(numero(coluna("data_producao")), caso.dataProducao);
        // Stored as a date, never as text.
        EXPECT_TRUE(coluna("data_producao").isNull() ||
                    coluna("data_producao").type() == engine::Variant::Type::DateTime);
        EXPECT_EQ(numero(coluna("id_tabela_pcp")), caso.idTabelaPcp);
        EXPECT_EQ(coluna("usuario_criacao").toText(), QStringLiteral("ORVEX_TESTE"));
        EXPECT_FALSE(coluna("data_criacao").isNull());
        // Every error row is marked as written by the automatic reading, with the session's user
        // and a creation time.
        EXPECT_EQ(coluna("origem_automatica").toInteger(), 1);
    }
}

TEST_F(CicloCaixaTest, EventStringIsStoredCutToItsColumn) {
    // 250 characters, longer than the string_plc column.
    const QString longo = QString(250, QLatin1Char('7'));
    DadosCaixa caixa;
    caixa.vERRO = console::ERROR_0019() + QStringLiteral(": ") + longo;
    caixa.FRetorno = longo;
    const CicloCaixa ciclo(kSerial);
    // GravarErroCaixa returns the new row's id, and the stored string is the first 200 characters.
    EXPECT_EQ(linhaGravada(ciclo.GravarErroCaixa(caixa))
                  .FieldByName(QStringLiteral("string_plc"))
                  .asString(),
              longo.left(200));
    // GravarErroExcecao reports success as a bool instead of an id; its row is found as the newest
    // id and is cut the same way.
    ASSERT_TRUE(ciclo.GravarErroExcecao(caixa, QStringLiteral("falha")));
    EXPECT_EQ(valor(QStringLiteral("SELECT string_plc FROM orvex_pcp.producao_automatica\n"
                                   " WHERE id_producao_automatica =\n"
                                   "       (SELECT MAX(id_producao_automatica)\n"
                                   "          FROM orvex_pcp.producao_automatica)"))
                  .toText(),
              longo.left(200));
}

TEST_F(CicloCaixaTest, ExceptionRowTellsWhyTheLineStopped) {
    const CicloCaixa ciclo(kSerial);
    // With no error code on the box, the row's message is ERROR_9999, ": " and the exception text.
    const QString semCodigo = console::ERROR_9999() + QStringLiteral(": database is locked");
    const struct {
        const char* nome;
        QString vERRO;
        QString FNumeroCaixa;
        QString mensagem;
        std::optional<double> idPreEtiqueta;
    } casos[] = {
        {"no code yet", {}, QLatin1String(kPreEtiquetaLinha04), semCodigo, 4000001.0},
        {"a code already set", console::ERROR_0008(), QLatin1String(kPreEtiquetaLinha04),
         console::ERROR_0008(), 4000001.0},
        {"pre-label garbled", {}, QStringLiteral("00040000X1"), semCodigo, std::nullopt},
        {"no pre-label read", {}, {}, semCodigo, std::nullopt},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.nome);
        DadosCaixa caixa;
        caixa.vERRO = caso.vERRO;
        reading::DefinirPreEtiqueta(caixa, caso.FNumeroCaixa);
        caixa.FRetorno = QStringLiteral("evento");
        caixa.numero_op = QStringLiteral("1004");  // the exception row names no order
        caixa.vIdLoteEntrada = 12;
        const qint64 antes = linhasDoLog();
        ASSERT_TRUE(ciclo.GravarErroExcecao(caixa, QStringLiteral("database is locked")));
        // One exception row per call, never more.
        ASSERT_EQ(linhasDoLog(), antes + 1);
        const engine::Query linha =
            abrirConsulta(QStringLiteral("SELECT * FROM orvex_pcp.producao_automatica\n"
                                         " WHERE id_producao_automatica =\n"
                                         "       (SELECT MAX(id_producao_automatica)\n"
                                         "          FROM orvex_pcp.producao_automatica)"));
        EXPECT_EQ(linha.FieldByName(QStringLiteral("mensagem_erro")).asString(), caso.mensagem);
        EXPECT_EQ(numero(linha.FieldByName(QStringLiteral("id_pre_etiqueta")).value()),
                  caso.idPreEtiqueta);
        // The line is stored even when it is not known yet.
        EXPECT_EQ(numero(linha.FieldByName(QStringLiteral("id_linha_producao")).value()),
                  std::optional<double>(0));
        // The box's order "1004" is not stored, while its stock-entry id 12 is.
        EXPECT_TRUE(linha.FieldByName(QStringLiteral("id_tabela_pcp")).isNull());
        EXPECT_EQ(linha.FieldByName(QStringLiteral("id_lote_entrada")).asFloat(), 12);
        EXPECT_EQ(linha.FieldByName(QStringLiteral("string_plc")).asString(),
                  QStringLiteral("evento"));
    }
}

TEST_F(CicloCaixaTest, ExceptionRowThatCannotBeWrittenReportsIt) {
    const CicloCaixa ciclo(kSerial);
    DadosCaixa caixa;
    caixa.FRetorno = QStringLiteral("evento");
    const qint64 antes = linhasDoLog();
    banco.banco().setHandle(nullptr);
    // Without a connection the exception row returns false instead of throwing, so the caller can
    // still stop the line, and no row is added.
    EXPECT_FALSE(ciclo.GravarErroExcecao(caixa, QStringLiteral("conexão perdida")));
    banco.banco().setHandle(&banco.conexao());
    EXPECT_EQ(linhasDoLog(), antes);
}

}  // namespace
