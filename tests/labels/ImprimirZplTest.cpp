// ImprimirZPL against the ERP stand-in, printing to real files and a loopback printer.
#include "EtiquetasComBanco.h"
#include "OuvinteTcp.h"
#include "labels/U_EtiquetaZPL.h"
#include "support/Excecao.h"
#include "support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

using namespace labels;

namespace {

// Each test gets a fresh temporary folder whose file porta serves as the printer port, and an
// empty parameter list that adicionar appends records to.
class ImprimirZpl : public EtiquetasComBanco {
protected:
    QString porta() const { return m_pasta.filePath(QStringLiteral("porta")); }
    QByteArray impresso() const {
        QFile f(porta());
        // A missing file reads as the marker text <nothing>, so an expected output can never match
        // a port that was not written.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nothing>");
    }
    void adicionar(const QString& nome, const engine::Variant& valor, TFieldType tipo) {
        m_lista.Add(std::make_unique<TParametrosEtiqueta>(TParametrosEtiqueta{nome, valor, tipo}));
    }
    // ImprimirZPL's error text, or "<no error>".
    QString erro(double idLayout, const QString& sqlFixa = QString(),
                 const QString& resolucao = QString()) {
        // Runs the print inside mensagemDaExcecao, so a test can compare the exact message the
        // print throws.
        return mensagemDaExcecao(
            [&] { m_lista.ImprimirZPL(porta(), sqlFixa, idLayout, resolucao); });
    }
    // The layout's last-use date is set by a successful print and stays null when the print
    // stopped, as the tests below check.
    engine::Variant usoDoLayout(int id) {
        return valor(
            QStringLiteral(
                "SELECT data_utilizacao FROM orvex_ven.layout_exp WHERE id_layout_exp = :1"),
            {id});
    }

    QTemporaryDir m_pasta;
    TParametrosEtiquetaList m_lista;
};

TEST_F(ImprimirZpl, TheWorkedExample) {
    layoutNovo(5, QStringLiteral("select :PESO peso from dual"),
               QStringLiteral("^XA^FO50,50^FD<<PESO>>^FS^XZ"));
    adicionar(QStringLiteral("PESO"), 12.345, TFieldType::ftFloat);
    EXPECT_TRUE(m_lista.ImprimirZPL(porta(), QString(), 5, QString()));
    // The float 12.345 is written with a decimal comma, and each label ends in CR LF.
    EXPECT_EQ(impresso(), QByteArray("^XA^FO50,50^FD12,345^FS^XZ\r\n"));
    // A successful print stamps the layout's use date.
    EXPECT_FALSE(usoDoLayout(5).isNull());
}

TEST_F(ImprimirZpl, OneLabelPerRowInTheOrderReturned) {
    OuvinteTcp impressora;
    layoutNovo(
        5,
        QStringLiteral("select 'B' letra, 2 n from dual union all select 'A' letra, 1 n from dual "
                       "order by n desc"),
        QStringLiteral("^FD<<LETRA>><<N>>^FS"));
    EXPECT_TRUE(m_lista.ImprimirZPL(QStringLiteral("tcp://127.0.0.1:%1").arg(impressora.porta()),
                                    QString(), 5, QString()));
    ASSERT_TRUE(impressora.esperar(2));
    EXPECT_EQ(impressora.recebidos(), (std::vector<QByteArray>{"^FDB2^FS\r\n", "^FDA1^FS\r\n"}));
}

TEST_F(ImprimirZpl, TheTemplateFollowsTheStationsResolution) {
    // One template per resolution, in the order 203, 300 and 600 dpi.
    layoutNovo(5, QStringLiteral("select 1 x from dual"), QStringLiteral("203 <<X>>"),
               QStringLiteral("300 <<X>>"), QStringLiteral("600 <<X>>"));
    // No parameters for the station: 203 dpi.
    EXPECT_TRUE(m_lista.ImprimirZPL(porta(), QString(), 5, QString()));
    // With no resolution set for the station, the 203 dpi template is used.
    EXPECT_EQ(impresso(), QByteArray("203 1\r\n"));

    // Station code 3 selects 600 dpi. The caller's code 2 below selects 300 dpi, even though the
    // station says 3.
    resolucaoDaEstacao(QStringLiteral("3"));
    EXPECT_TRUE(m_lista.ImprimirZPL(porta(), QString(), 5, QString()));
    EXPECT_EQ(impresso(), QByteArray("600 1\r\n"));

    // A code the caller gives wins.
    EXPECT_TRUE(m_lista.ImprimirZPL(porta(), QString(), 5, QStringLiteral("2")));
    EXPECT_EQ(impresso(), QByteArray("300 1\r\n"));
}

// A resolution without a template would send nothing yet read printed.
TEST_F(ImprimirZpl, AnotherResolutionCodeIsAnErrorAndPrintsNothing) {
    layoutNovo(5, QStringLiteral("select 1 x from dual"), QStringLiteral("203 <<X>>"));
    resolucaoDaEstacao(QStringLiteral("9"));
    // Station code 9 and caller code 4 both lack a template, so the print throws, naming the code
    // and the layout.
    EXPECT_EQ(erro(5), QStringLiteral("Resolução de impressora (9) sem Código ZPL no Layout "
                                      "Etiqueta (5). Por favor verifique."));
    EXPECT_EQ(erro(5, QString(), QStringLiteral("4")),
              QStringLiteral("Resolução de impressora (4) sem Código ZPL no Layout Etiqueta (5). "
                             "Por favor verifique."));
    // The print stops before writing, so the port file is never created and the use date stays
    // null.
    EXPECT_FALSE(QFile::exists(porta()));
    EXPECT_TRUE(usoDoLayout(5).isNull());
}

TEST_F(ImprimirZpl, LayoutChecksInOrder) {
    // Layout 5 has blank SQL, layout 6 a blank 203 dpi template, and layout 7 only a 203 dpi
    // template. Layout 8, made by layoutAntigo, is not found by the print.
    layoutNovo(5, QStringLiteral("  "), QString());
    layoutNovo(6, QStringLiteral("select 1 x from dual"), QStringLiteral(" "),
               QStringLiteral("300"));
    layoutNovo(7, QStringLiteral("select 1 x from dual"), QStringLiteral("203"), QString(),
               QString());
    layoutAntigo(8, QStringLiteral("select 1 x from dual"));

    // The checks come in order: the layout must exist, then its SQL must be filled, then the
    // template for the chosen resolution.
    EXPECT_EQ(erro(4), QStringLiteral("Layout Etiqueta (4) não localizado. Por favor verifique."));
    EXPECT_EQ(erro(8), QStringLiteral("Layout Etiqueta (8) não localizado. Por favor verifique."));
    // The layout's SQL is checked also when the caller brings its own.
    EXPECT_EQ(erro(5, QStringLiteral("select 1 x from dual")),
              QStringLiteral(
                  "O campo Comando SQL do Layout Etiqueta (5) está vazio. Por favor verifique."));
    EXPECT_EQ(erro(6),
              QStringLiteral("O campo Código ZPL 203 dpi do Layout Etiqueta (6) está vazio. Por "
                             "favor verifique."));
    EXPECT_EQ(
        erro(7, QString(), QStringLiteral("2")),
        QStringLiteral(
            "O campo Código ZPL 300 dpi do Layout Etiqueta (7) está vazio. Por favor verifique."));
    EXPECT_EQ(
        erro(7, QString(), QStringLiteral("3")),
        QStringLiteral(
            "O campo Código ZPL 600 dpi do Layout Etiqueta (7) está vazio. Por favor verifique."));
    // The id 7.5 matches no layout and is written with a decimal comma in the message.
    EXPECT_EQ(erro(7.5),
              QStringLiteral("Layout Etiqueta (7,5) não localizado. Por favor verifique."));
}

TEST_F(ImprimirZpl, AnUnknownParameterStopsThePrintBeforeAnyRow) {
    layoutNovo(5, QStringLiteral("select :PESO peso, :TURNO turno from dual"),
               QStringLiteral("<<PESO>>"));
    // The lower-case record binds to :PESO, since the error names only TURNO. That unmatched
    // parameter stops the print before any row is read.
    adicionar(QStringLiteral("peso"), 1.0, TFieldType::ftFloat);
    EXPECT_EQ(erro(5),
              QStringLiteral("Parâmetro (TURNO) informado no SQL do Layout de Etiqueta (5) não "
                             "previsto na Rotina de Impressão"));
    EXPECT_FALSE(QFile::exists(porta()));
    EXPECT_TRUE(usoDoLayout(5).isNull());
}

TEST_F(ImprimirZpl, AValueThatDoesNotTakeItsTypeNamesTheTypeOrdinal) {
    layoutNovo(5, QStringLiteral("select :PESO peso from dual"), QStringLiteral("<<PESO>>"));
    adicionar(QStringLiteral("PESO"), QStringLiteral("doze"), TFieldType::ftFloat);
    // The type is reported as its ordinal, 6 for ftFloat, and the value as the text given.
    EXPECT_EQ(erro(5), QStringLiteral(
                           "Atenção Problemas no parâmetro PESO com valor doze e tipo de dados 6"));
}

TEST_F(ImprimirZpl, TheFirstOfTwoRecordsWithTheSameNameIsBoundAndFixedSqlWins) {
    layoutNovo(5, QStringLiteral("select :CODIGO codigo from dual"),
               QStringLiteral("<<CODIGO>>|<<OUTRO>>"));
    adicionar(QStringLiteral("CODIGO"), QStringLiteral("primeiro"), TFieldType::ftString);
    // Both names differ only in case, and only the first record, primeiro, is bound.
    adicionar(QStringLiteral("codigo"), QStringLiteral("segundo"), TFieldType::ftString);
    EXPECT_TRUE(m_lista.ImprimirZPL(porta(), QString(), 5, QString()));
    // A tag that no column fills, <<OUTRO>>, stays in the output as written.
    EXPECT_EQ(impresso(), QByteArray("primeiro|<<OUTRO>>\r\n"));

    // The caller's SQL replaces the layout's and also supplies OUTRO, while the template still
    // comes from layout 5.
    EXPECT_TRUE(m_lista.ImprimirZPL(
        porta(), QStringLiteral("select :codigo codigo, 'x' outro from dual"), 5, QString()));
    EXPECT_EQ(impresso(), QByteArray("primeiro|x\r\n"));
}

// No row, no label: the print fails with the parameters the query was given.
TEST_F(ImprimirZpl, NoRowsAreAnErrorNamingTheParameters) {
    layoutNovo(5, QStringLiteral("select :CODIGO x from dual where 1 = 0"),
               QStringLiteral("<<X>>"));
    adicionar(QStringLiteral("CODIGO"), QStringLiteral("100200"), TFieldType::ftString);
    // The message lists each parameter as NAME = value, then a CR and the parameter count.
    EXPECT_EQ(erro(5), QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (5) "
                                      "! Parametros: CODIGO = 100200\rTotal parametros: 1"));
    EXPECT_FALSE(QFile::exists(porta()));
    EXPECT_TRUE(usoDoLayout(5).isNull());
}

TEST_F(ImprimirZpl, AProductDescriptionCannotEndTheLabel) {
    layoutNovo(5, QStringLiteral("select :DESCRICAO descricao from dual"),
               QStringLiteral("^XA^FH^FD<<DESCRICAO>>^FS^FO1,1^FD<<DESCRICAO>>^FS^XZ"));
    adicionar(QStringLiteral("DESCRICAO"), QStringLiteral("Costela ^XZ~JA^XA"),
              TFieldType::ftString);
    EXPECT_TRUE(m_lista.ImprimirZPL(porta(), QString(), 5, QString()));
    // In the ^FH field, ^ and ~ become _5E and _7E escapes. In the field without ^FH they become
    // spaces. Either way, the description cannot end or restart the label.
    EXPECT_EQ(
        impresso(),
        QByteArray("^XA^FH^FDCostela _5EXZ_7EJA_5EXA^FS^FO1,1^FDCostela  XZ JA XA^FS^XZ\r\n"));
}

}  // namespace
