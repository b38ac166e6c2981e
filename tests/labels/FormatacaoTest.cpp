// The rules of the label subsystem that need no database: the box-number picture, the
// filling of a ZPL template, the parameter list and the old-style column expressions.
#include "labels/CampoLayout.h"
#include "labels/NumeroCaixa.h"
#include "labels/U_EtiquetaZPL.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace labels;

namespace {

// A "#" position yields nothing where the number has no digit, while a "0" always yields one: 4711
// in "##000000" gives "004711". In "CX-000000", 1234567 keeps the literal prefix and all seven
// digits.
TEST(Picture, DigitPositionsLiteralsAndNoCutting) {
    const struct {
        qint64 numero;
        const char* picture;
        const char* esperado;
    } casos[] = {
        {4711, "00000000", "00004711"},
        {123456789, "00000000", "123456789"},  // more digits than the picture: never cut
        {7, "000", "007"},
        {12, "000", "012"},
        {4711, "########", "4711"},
        {4711, "##000000", "004711"},
        {4711, "CX-000000", "CX-004711"},
        {1234567, "CX-000000", "CX-1234567"},
        {4711, "00.000.000", "00.004.711"},
        {4711, "", "4711"},
    };
    // The picture is passed as a Latin-1 view, and a failing row is named by its picture.
    for (const auto& c : casos) {
        EXPECT_EQ(FormatarComPicture(c.numero, QLatin1String(c.picture)), QLatin1String(c.esperado))
            << c.picture;
    }
}

// The value replaces the whole <<PESO>> token verbatim, comma included, and the rest of the
// template is untouched.
TEST(ModeloZpl, TheWorkedExample) {
    EXPECT_EQ(PreencherModeloZPL(QStringLiteral("^XA^FO50,50^FD<<PESO>>^FS^XZ"),
                                 {{QStringLiteral("PESO"), QStringLiteral("12,345")}}),
              QStringLiteral("^XA^FO50,50^FD12,345^FS^XZ"));
}

TEST(ModeloZpl, CaseOfThePlaceholderDecidesWhetherItIsReplaced) {
    const std::vector<ColunaZPL> peso = {{QStringLiteral("PESO"), QStringLiteral("9")}};
    // Only another case: left alone, the search is case-sensitive.
    EXPECT_EQ(PreencherModeloZPL(QStringLiteral("^FD<<peso>>^FS"), peso),
              QStringLiteral("^FD<<peso>>^FS"));
    // The exact case present too: every case is replaced.
    EXPECT_EQ(PreencherModeloZPL(QStringLiteral("<<peso>>|<<PESO>>|<<Peso>>"), peso),
              QStringLiteral("9|9|9"));
}

TEST(ModeloZpl, UnicodePlaceholderIsIndependentOfThePlainOne) {
    // 41 00 E7 00 3A 04 = "Aç" and a Cyrillic letter, beyond the station's code page.
    const std::vector<ColunaZPL> nome = {{QStringLiteral("NOME"), QStringLiteral("4100E7003A04")}};
    EXPECT_EQ(PreencherModeloZPL(QStringLiteral("^FD<<UNICODE NOME>>^FS^FD<<NOME>>^FS"), nome),
              QStringLiteral("^FDAç\u043A^FS^FD4100E7003A04^FS"));
    EXPECT_EQ(PreencherModeloZPL(QStringLiteral("<<UNICODE NOME>>"), nome),
              QStringLiteral("Aç\u043A"));
    EXPECT_EQ(PreencherModeloZPL(QStringLiteral("<<NOME>>"), nome), QStringLiteral("4100E7003A04"));
    // Conversion stops at the first character that is not a hexadecimal digit.
    EXPECT_EQ(PreencherModeloZPL(QStringLiteral("<<UNICODE NOME>>"),
                                 {{QStringLiteral("NOME"), QStringLiteral("41004ZZ20042")}}),
              QStringLiteral("A"));
}

TEST(ModeloZpl, ColumnsAreFilledInColumnOrder) {
    // A's value brings in a new <<B>> token, which the later pass for column B then fills, so both
    // positions read "2".
    EXPECT_EQ(PreencherModeloZPL(QStringLiteral("<<A>>-<<B>>"),
                                 {{QStringLiteral("A"), QStringLiteral("<<B>>")},
                                  {QStringLiteral("B"), QStringLiteral("2")}}),
              QStringLiteral("2-2"));
}

// A value can never start a ZPL command or end a field: "^" and "~" are written in hex
// inside a field with ^FH (its indicator, "_" by default) and become spaces elsewhere.
TEST(ModeloZpl, AValueStaysData) {
    // Each of the three commands in this value would act on the printer if it reached the output
    // unaltered.
    const QString injecao = QStringLiteral("^XZ~JA^XA");
    const struct {
        const char* modelo;
        QString valor;
        const char* esperado;
    } casos[] = {
        {"^XA^FD<<V>>^FS^XZ", injecao, "^XA^FD XZ JA XA^FS^XZ"},
        {"^XA^FH^FD<<V>>^FS^XZ", injecao, "^XA^FH^FD_5EXZ_7EJA_5EXA^FS^XZ"},
        {"^FH\\^FD<<V>>^FS", injecao, "^FH\\^FD\\5EXZ\\7EJA\\5EXA^FS"},
        {"^fh^fd<<V>>^fs", QStringLiteral("a^b"), "^fh^fda_5Eb^fs"},
        // ^FH ends with its field.
        {"^FH^FD<<V>>^FS^FO1,1^FD<<V>>^FS", QStringLiteral("~"), "^FH^FD_7E^FS^FO1,1^FD ^FS"},
        // Outside field data too: a parameter of a command.
        {"^PQ<<V>>^XZ", QStringLiteral("1^XZ^XA"), "^PQ1 XZ XA^XZ"},
        // Anything else, the indicator included, is left as it stands.
        {"^FH^FD<<V>>^FS", QStringLiteral("_41 ação"), "^FH^FD_41 ação^FS"},
    };
    // Templates and expected strings are decoded as UTF-8, so "ação" survives unchanged.
    for (const auto& c : casos) {
        EXPECT_EQ(PreencherModeloZPL(QString::fromUtf8(c.modelo), {{QStringLiteral("V"), c.valor}}),
                  QString::fromUtf8(c.esperado))
            << c.modelo;
    }
    // The text decoded for a UNICODE placeholder is a value as well: 5E 00 is "^".
    EXPECT_EQ(PreencherModeloZPL(QStringLiteral("^FD<<UNICODE V>>^FS^FH^FD<<UNICODE V>>^FS"),
                                 {{QStringLiteral("V"), QStringLiteral("41005E00")}}),
              QStringLiteral("^FDA ^FS^FH^FDA_5E^FS"));
}

TEST(ListaParametros, LookUpIgnoresCaseAndReturnsTheFirst) {
    TParametrosEtiquetaList lista;
    // Add returns the new entry's index; a name that differs only in case is stored as a second
    // entry, not merged.
    EXPECT_EQ(lista.Add(std::make_unique<TParametrosEtiqueta>(TParametrosEtiqueta{
                  QStringLiteral("Peso"), engine::Variant(1.5), TFieldType::ftFloat})),
              0);
    EXPECT_EQ(lista.Add(std::make_unique<TParametrosEtiqueta>(TParametrosEtiqueta{
                  QStringLiteral("PESO"), engine::Variant(2.5), TFieldType::ftFloat})),
              1);
    ASSERT_NE(lista.GetParam(QStringLiteral("peso")), nullptr);
    // Both entries match "peso", and the lookup returns the one added first ("Peso", 1.5).
    EXPECT_EQ(lista.GetParam(QStringLiteral("peso")), lista.Get(0));
    EXPECT_EQ(lista.GetParam(QStringLiteral("NUMERO_CAIXA")), nullptr);
    EXPECT_EQ(lista.Count(), 2);
}

TEST(ListaParametros, ValuesTakeTheirDataType) {
    const auto tipado = [](engine::Variant v, TFieldType t) {
        return ValorTipado({QStringLiteral("P"), v, t});
    };
    // Conversion follows the parameter's type: 12.0 becomes the string "12" with no decimals, "7"
    // becomes the integer 7, an empty value stays Null, a date keeps only the whole day (46000.75
    // becomes 46000.0) and unparsable text throws.
    EXPECT_EQ(tipado(engine::Variant(12.0), TFieldType::ftString),
              engine::Variant(QStringLiteral("12")));
    EXPECT_EQ(tipado(engine::Variant(QStringLiteral("7")), TFieldType::ftInteger),
              engine::Variant(7));
    EXPECT_EQ(tipado(engine::Variant(), TFieldType::ftFloat).type(), engine::Variant::Type::Null);
    EXPECT_EQ(tipado(engine::Variant(46000.75), TFieldType::ftDate),
              engine::Variant::dateTime(46000.0));
    EXPECT_THROW(tipado(engine::Variant(QStringLiteral("abc")), TFieldType::ftFloat),
                 std::exception);
}

// Record order 2 produces the alias X2 in every expression; the length 10 is what RPAD pads to.
DefinicaoCampo campo(const char* tipo, const char* conteudo, bool fixo, bool apara) {
    DefinicaoCampo d;
    d.ordemRegistro = 2;
    d.tipo = QLatin1String(tipo);
    d.formato = QStringLiteral("FM990D00");
    d.tamanho = 10;
    d.conteudo = QString::fromUtf8(conteudo);
    d.fixo = fixo;
    d.eliminaEspacoVazio = apara;
    return d;
}

TEST(CampoLayout, EveryRowOfTheExpressionTable) {
    using K = TipoColunaDados;
    // Oracle's NLS clause makes the comma the decimal separator and the dot the group separator
    // for numeric TO_CHAR.
    const QString nls = QStringLiteral("'NLS_NUMERIC_CHARACTERS='',.'''");
    const struct {
        DefinicaoCampo d;
        K tipo;
        QString esperado;
    } casos[] = {
        {campo("F", "^FDCaixa d'água", true, false), K::Texto,
         QStringLiteral("RPAD('^FDCaixa d''água', 10) AS X2")},
        {campo("F", "^XA", true, true), K::Texto, QStringLiteral("TRIM('^XA') AS X2")},
        {campo("V", "PESO", true, false), K::Numero,
         QStringLiteral("RPAD(TRIM(TO_CHAR(\"PESO\", 'FM990D00', ") + nls +
             QStringLiteral(")), 10) AS X2")},
        {campo("V", "PESO", true, true), K::Numero,
         QStringLiteral("TRIM(TO_CHAR(\"PESO\", 'FM990D00', ") + nls + QStringLiteral(")) AS X2")},
        {campo("V", "DATA", true, false), K::DataHora,
         QStringLiteral("RPAD(TO_CHAR(\"DATA\" , 'FM990D00'), 10) AS X2")},
        {campo("V", "DATA", true, true), K::DataHora,
         QStringLiteral("TRIM(TO_CHAR(\"DATA\" , 'FM990D00')) AS X2")},
        {campo("V", "NOME", true, false), K::Texto, QStringLiteral("RPAD(\"NOME\", 10) AS X2")},
        {campo("U", "NOME", true, true), K::Texto, QStringLiteral("TRIM(\"NOME\") AS X2UNICODE")},
        {campo("F", "^XA", false, false), K::Texto, QStringLiteral("'^XA' AS X2")},
        {campo("F", "^XA", false, true), K::Texto, QStringLiteral("TRIM('^XA') AS X2")},
        {campo("V", "PESO", false, false), K::Numero,
         QStringLiteral("TO_CHAR(\"PESO\", 'FM990D00', ") + nls + QStringLiteral(") AS X2")},
        {campo("U", "PESO", false, true), K::Numero,
         QStringLiteral("TRIM( TO_CHAR(\"PESO\", 'FM990D00', ") + nls +
             QStringLiteral(")) AS X2UNICODE")},
        {campo("V", "DATA", false, false), K::DataHora,
         QStringLiteral("TO_CHAR(\"DATA\" , 'FM990D00') AS X2")},
        {campo("V", "DATA", false, true), K::DataHora,
         QStringLiteral("TRIM( TO_CHAR(\"DATA\" , 'FM990D00')) AS X2")},
        {campo("V", "Nome \"curto\"", false, false), K::Texto,
         QStringLiteral("\"Nome \"\"curto\"\"\" AS X2")},
        {campo("V", "NOME", false, true), K::Texto, QStringLiteral("TRIM(\"NOME\") AS X2")},
        {campo("V", "FOTO", false, false), K::Outro, QString()},
    };
    // Each row's expression is compared as an exact string, spacing included.
    for (const auto& c : casos) {
        EXPECT_EQ(AdicionarCampoLayout(c.d, c.tipo), c.esperado);
    }
}

}  // namespace
