// Old-style layouts: the statement built from the field definitions, the print file and its
// transport, the single-text mode and the messages of a print that fails.
#include "CupsPrivado.h"
#include "EtiquetasComBanco.h"
#include "OuvinteTcp.h"
#include "engine/FormatSettings.h"
#include "labels/PastaImpressao.h"
#include "support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace labels;

namespace {

class RenderizacaoAntiga : public EtiquetasComBanco {
protected:
    // The port is a plain file in the test's own folder, so what the transport writes can be read
    // back.
    QString porta() const { return m_pasta.filePath(QStringLiteral("porta")); }
    // "<nothing>" stands for a port never written, so a missing file compares unequal to any
    // expected content.
    QByteArray impresso() const {
        QFile f(porta());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<nothing>");
    }
    static QDir pastaImpressao() { return QDir(PastaImpressao()); }
    // The layout of two records with two fields each, over a data query of rows A and B.
    void layoutDeDoisRegistros(int id, bool duasLinhasDeDados) {
        // With two data rows the query yields A, then B. Each record is a fixed text followed by
        // the LETRA column, so each row prints "1:<letter>" and "2:<letter>".
        layoutAntigo(
            id,
            duasLinhasDeDados
                ? QStringLiteral("select 'A' letra from dual union all select 'B' letra from dual")
                : QStringLiteral("select 'A' letra from dual"));
        const int r1 = registro(id, 1);
        campo(r1, 1, QStringLiteral("F"), QStringLiteral("1:"));
        campo(r1, 2, QStringLiteral("V"), QStringLiteral("LETRA"));
        const int r2 = registro(id, 2);
        campo(r2, 1, QStringLiteral("F"), QStringLiteral("2:"));
        campo(r2, 2, QStringLiteral("V"), QStringLiteral("LETRA"));
    }

    QTemporaryDir m_pasta;
};

TEST_F(RenderizacaoAntiga, TheWorkedExampleWritesOneLine) {
    // The data query binds :CODIGO_PRODUTO from the label's product code.
    layoutAntigo(21, QStringLiteral("select :CODIGO_PRODUTO codigo_produto from dual"));
    const int r = registro(21, 1);
    campo(r, 1, QStringLiteral("F"), QStringLiteral("^XA"));
    // The trailing true makes the value trimmed: "  100200 " prints as 100200, as the expected
    // line shows.
    campo(r, 2, QStringLiteral("V"), QStringLiteral("CODIGO_PRODUTO"), true);
    TEtiqueta e = etiqueta(21, porta());
    e.codigoProduto = QStringLiteral("  100200 ");
    rodar(e);
    // A record's fields are joined in order and the line ends in CRLF: "^XA" + "100200" + "\r\n".
    EXPECT_EQ(impresso(), QByteArray("^XA100200\r\n"));
    EXPECT_TRUE(mensagens().empty());
    // One pause for the one label printed.
    EXPECT_EQ(pausas(), 1);
    // Printing stamps the layout's data_utilizacao, so the column is no longer null.
    EXPECT_FALSE(valor(QStringLiteral("SELECT data_utilizacao FROM orvex_ven.layout_exp WHERE "
                                      "id_layout_exp = 21"))
                     .isNull());
    EXPECT_TRUE(pastaImpressao().entryList(QDir::Files).isEmpty());  // the print file is deleted
}

// The settings are switched to a dot decimal and a comma thousands separator. The Oracle mask
// FM9G990D00 must still give 1.234,50 for 1234.5: G as '.', D as ',' and FM dropping padding.
TEST_F(RenderizacaoAntiga, NumbersAreWrittenWithADecimalCommaWhateverTheSettings) {
    const engine::FormatSettings anteriores = engine::FormatSettings::current();
    engine::FormatSettings pontos = anteriores;
    pontos.decimalSeparator = QLatin1Char('.');
    pontos.thousandSeparator = QLatin1Char(',');
    engine::FormatSettings::setCurrent(pontos);

    layoutAntigo(21, QStringLiteral("select :PESO peso from dual"));
    campo(registro(21, 1), 1, QStringLiteral("V"), QStringLiteral("PESO"), true,
          QStringLiteral("FM9G990D00"));
    TEtiqueta e = etiqueta(21, porta());
    e.pesoLiquido = 1234.5;
    rodar(e);
    // The settings are restored right after the run, before the check, so later tests see the
    // originals.
    engine::FormatSettings::setCurrent(anteriores);
    EXPECT_EQ(impresso(), QByteArray("1.234,50\r\n"));
}

TEST_F(RenderizacaoAntiga, ALeftOverPrintFileIsNotTouched) {
    layoutAntigo(21, QStringLiteral("select 'nova' x from dual"));
    campo(registro(21, 1), 1, QStringLiteral("V"), QStringLiteral("X"));
    ASSERT_TRUE(pastaImpressao().mkpath(QStringLiteral(".")));
    // A file named as a print file for box 00000001012 would be. The job must neither overwrite
    // nor delete it and must print through another file.
    const QString sobra = pastaImpressao().filePath(QStringLiteral("etiqueta_00000001012"));
    {
        QFile f(sobra);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("sobra\r\n");
    }
    rodar(etiqueta(21, porta()));
    EXPECT_EQ(impresso(), QByteArray("nova\r\n"));
    QFile f(sobra);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("sobra\r\n"));
    EXPECT_EQ(pastaImpressao().entryList(QDir::Files),
              QStringList{QStringLiteral("etiqueta_00000001012")});
    // The job leaves the leftover in place, so the test removes it itself.
    f.remove();
}

// A print folder that another user could have put there is not used.
TEST_F(RenderizacaoAntiga, APrintFolderThatIsALinkIsRefused) {
    layoutAntigo(21, QStringLiteral("select 'dado' x from dual"));
    campo(registro(21, 1), 1, QStringLiteral("V"), QStringLiteral("X"));
    // The print folder is replaced by a link to a folder inside the test's own temporary folder.
    const QString pasta = pastaImpressao().path();
    ASSERT_TRUE(QDir(pasta).removeRecursively());
    const QString alheia = m_pasta.filePath(QStringLiteral("alheia"));
    ASSERT_TRUE(QDir().mkpath(alheia));
    ASSERT_TRUE(QFile::link(alheia, pasta));

    // The job refuses the linked folder, and the run reports failure.
    EXPECT_FALSE(rodar(etiqueta(21, porta())));
    // QFile::remove deletes the link, not the folder it points to, so a later run builds a fresh
    // print folder.
    QFile::remove(pasta);
    EXPECT_EQ(impresso(), QByteArray("<nothing>"));
    // Nothing was written through the link.
    EXPECT_TRUE(QDir(alheia).isEmpty());
    ASSERT_EQ(mensagens().size(), 1u);
    EXPECT_TRUE(mensagens()[0].texto.startsWith(
        QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r21 - Caixa "
                       "21!\r\rPasta de impressão ")))
        << mensagens()[0].texto.toStdString();
}

TEST_F(RenderizacaoAntiga, WithoutDefinitionsEachRowIsOneEmptyColumn) {
    // The statement becomes SELECT NULL LINHA FROM (...): one empty line per row, which
    // the port transport joins into nothing to send, and the label counts as printed.
    layoutAntigo(21, QStringLiteral("select 'dado' x from dual"));
    rodar(etiqueta(21, porta()));
    // The port file is never created, since there is nothing to send, yet the label counts as
    // printed with one pause.
    EXPECT_FALSE(QFile::exists(porta()));
    EXPECT_TRUE(mensagens().empty());
    EXPECT_EQ(pausas(), 1);
}

TEST_F(RenderizacaoAntiga, AUnicodeFieldSendsTheWholeResultAsOneText) {
    // "Ж" as UTF-16LE hexadecimal, which the station's code page cannot hold.
    layoutAntigo(21, QStringLiteral("select '1604' nome, :NUMERO_CAIXA caixa from dual"));
    const int r1 = registro(21, 1);
    campo(r1, 1, QStringLiteral("F"), QStringLiteral("^FD"));
    campo(r1, 2, QStringLiteral("U"), QStringLiteral("NOME"));
    const int r2 = registro(21, 2);
    campo(r2, 1, QStringLiteral("V"), QStringLiteral("CAIXA"));
    rodar(etiqueta(21, porta()));
    // Both records' lines are written in one UTF-8 text; the second record's CAIXA column gives
    // 00000001012.
    EXPECT_EQ(impresso(), QByteArray("^FD\xD0\x96"
                                     "00000001012\r\n"));
    EXPECT_TRUE(pastaImpressao().entryList(QDir::Files).isEmpty());
}

TEST_F(RenderizacaoAntiga, NoDataListsEveryParameterOfTheDataQuery) {
    layoutAntigo(21, QStringLiteral(
                         "select 1 x from dual where :NUMERO_CAIXA = 'outra' and :TURNO is null"));
    campo(registro(21, 1), 1, QStringLiteral("V"), QStringLiteral("X"));
    rodar(etiqueta(21, porta()));
    ASSERT_EQ(mensagens().size(), 1u);
    EXPECT_EQ(
        mensagens()[0].texto,
        QStringLiteral("Etiqueta não impressa, faça a pesagem novamente.Layout (21) ! Parametros: "
                       "NUMERO_CAIXA = 00000001012\rTURNO = \rTotal parametros: 2"));
    EXPECT_EQ(mensagens()[0].tamanhoFonte, 20);
    EXPECT_FALSE(QFile::exists(porta()));
    // Without data nothing is sent and no pause is made.
    EXPECT_EQ(pausas(), 0);
}

TEST_F(RenderizacaoAntiga, AnInactiveLayoutIsReportedTwice) {
    // The last argument 0 makes the layout inactive.
    layoutAntigo(21, QStringLiteral("select 1 x from dual"), 0);
    rodar(etiqueta(21, porta()));
    // The inactive layout gives two messages. The first is a notice at font 20. The second is the
    // general print error at font 9, with the error sound and "Operation aborted" as its reason.
    ASSERT_EQ(mensagens().size(), 2u);
    EXPECT_EQ(mensagens()[0].texto,
              QStringLiteral("O Layout Informado(21) encontra-se inativo! Por favor, verifique!"));
    EXPECT_EQ(mensagens()[0].tamanhoFonte, 20);
    EXPECT_EQ(mensagens()[1].texto,
              QStringLiteral("Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão "
                             "!\r21 - Caixa 21!\r\rOperation aborted"));
    EXPECT_EQ(mensagens()[1].tamanhoFonte, 9);
    EXPECT_TRUE(mensagens()[1].somErro);
    EXPECT_FALSE(QFile::exists(porta()));
}

TEST_F(RenderizacaoAntiga, AFieldNamingAMissingColumnFailsTheRendering) {
    layoutAntigo(21, QStringLiteral("select 1 x from dual"));
    // Oracle returns unquoted column names in upper case, so the field naming "x" finds no column
    // and rendering fails.
    campo(registro(21, 1), 1, QStringLiteral("V"), QStringLiteral("x"));  // the column is X
    rodar(etiqueta(21, porta()));
    ASSERT_EQ(mensagens().size(), 1u);
    EXPECT_TRUE(mensagens()[0].texto.startsWith(QStringLiteral(
        "Erro ao Imprimir Etiqueta. Verifique Lay-Out de Impressão !\r21 - Caixa 21!\r\r")));
    EXPECT_FALSE(QFile::exists(porta()));
    // The failed rendering leaves no print file behind.
    EXPECT_TRUE(pastaImpressao().entryList(QDir::Files).isEmpty());
}

TEST_F(RenderizacaoAntiga, ATransportFailureIsReportedAndTheLabelIsNotPrinted) {
    layoutAntigo(21, QStringLiteral("select 1 x from dual"));
    campo(registro(21, 1), 1, QStringLiteral("V"), QStringLiteral("X"));
    // The port's folder does not exist, so opening the port fails.
    const QString semPasta = m_pasta.filePath(QStringLiteral("sem/pasta"));
    rodar(etiqueta(21, semPasta));
    ASSERT_EQ(mensagens().size(), 1u);
    EXPECT_EQ(mensagens()[0].texto, QStringLiteral("Problemas ao abrir a porta ") + semPasta +
                                        QStringLiteral(" da impressora !"));
    // A transport failure makes no pause and still leaves the print folder empty.
    EXPECT_EQ(pausas(), 0);
    EXPECT_TRUE(pastaImpressao().entryList(QDir::Files).isEmpty());
}

// The print file itself reaches a printer unchanged through the spooler.
class RenderizacaoAntigaSpool : public RenderizacaoAntiga {
protected:
    // The skip comes before the base SetUp, so no database is prepared when the CUPS daemon cannot
    // run. The daemon is given the listener's port, to which its default queue forwards.
    void SetUp() override {
        const QString motivo = CupsPrivado::motivoParaPular();
        if (!motivo.isEmpty()) {
            GTEST_SKIP() << motivo.toStdString();
        }
        RenderizacaoAntiga::SetUp();
        m_cups = std::make_unique<CupsPrivado>(m_impressora.porta());
    }
    TEtiqueta etiquetaSpool(double idLayout) {
        // An empty port, since with usaSpoolImpressora the label goes through the spooler.
        TEtiqueta e = etiqueta(idLayout, QString());
        e.usaSpoolImpressora = true;
        return e;
    }

    OuvinteTcp m_impressora;
    std::unique_ptr<CupsPrivado> m_cups;
};

TEST_F(RenderizacaoAntigaSpool, RecordsBecomeLinesInRecordOrderForEveryDataRow) {
    m_cups->usar();
    layoutDeDoisRegistros(21, false);
    rodar(etiquetaSpool(21));
    ASSERT_TRUE(m_impressora.esperar(1));
    // One data row: the lines of records 1 and 2 in record order, each ending in CRLF.
    EXPECT_EQ(m_impressora.recebidos()[0], QByteArray("1:A\r\n2:A\r\n"));

    layoutDeDoisRegistros(22, true);
    rodar(etiquetaSpool(22));
    ASSERT_TRUE(m_impressora.esperar(2));
    // Two data rows: every record for row A, then every record for row B.
    EXPECT_EQ(m_impressora.recebidos()[1], QByteArray("1:A\r\n2:A\r\n1:B\r\n2:B\r\n"));
    EXPECT_TRUE(mensagens().empty());
    // One pause for each of the two labels.
    EXPECT_EQ(pausas(), 2);
}

}  // namespace
