/*
 * Checks the console's error-table report in three ways. The first test writes the PDF and reads
 * page 1 back through pdftotext, looking for the title, the column headers, the first codes and
 * the page footer. The second opens one report twice with a counting logo reader. The third makes
 * the logo reader throw and expects the report to print without a logo.
 */
#include "ConsoleFixture.h"

#include "console/RelatorioTabelaErros.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

// The text of one page of a PDF (pdftotext), or nothing when the tool is missing.
std::optional<QString> textoDaPagina(const QString& pdf, int pagina) {
    // findExecutable searches the PATH; an empty result means the tool is absent, and the caller
    // turns that into a skip rather than a failure.
    const QString ferramenta = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (ferramenta.isEmpty()) {
        return std::nullopt;
    }
    QProcess processo;
    // -f and -l with the same number limit the text to that one page, -layout keeps each row's
    // cells on one line, and "-" sends the text to standard output.
    processo.start(ferramenta,
                   {QStringLiteral("-f"), QString::number(pagina), QStringLiteral("-l"),
                    QString::number(pagina), QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // A timeout of -1 waits with no limit, so standard output is read only after pdftotext exits.
    processo.waitForFinished(-1);
    return QString::fromUtf8(processo.readAllStandardOutput());
}

class RelatorioTabelaErrosTest : public ConsoleFixture {};

TEST_F(RelatorioTabelaErrosTest, ThePdfOpensWithTheTitleTheHeaderAndTheFirstCodes) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath(QStringLiteral("tabela.pdf"));
    console::gerarTabelaErrosPdf(arquivo);
    const auto texto = textoDaPagina(arquivo, 1);
    if (!texto) {
        GTEST_SKIP() << "pdftotext is not installed";
    }
    for (const QString& esperado :
         {QStringLiteral("Tabela de Erros do PLC / ERP"), QStringLiteral("Código DataMatrix"),
          QStringLiteral("Descrição do Erro"), QStringLiteral("ERROR_0001"),
          QStringLiteral("ERROR_0002"), QStringLiteral("Não leitura de pré-etiqueta na balança"),
          QStringLiteral("CB1_Balanza = 0000000000000000000000 Peso = 12345g"),
          QStringLiteral("0000000000000000000000%12345g"), QStringLiteral("Página 1 de")}) {
        EXPECT_TRUE(texto->contains(esperado)) << esperado.toStdString();
    }
}

TEST_F(RelatorioTabelaErrosTest, LetterPaperAndTheLogoReadOncePerConsole) {
    console::RelatorioTabelaErros relatorio;
    int leituras = 0;
    relatorio.lerLogotipo = [&]() -> std::optional<QImage> {
        ++leituras;
        QImage logo(80, 30, QImage::Format_RGB32);
        logo.fill(Qt::darkBlue);
        return logo;
    };
    QTemporaryDir pasta;
    for (int vez = 0; vez < 2; ++vez) {
        relatorio.abrirQ_ListError();
        // Both passes find 30 rows, so reopening does not add rows to those of the first opening.
        EXPECT_EQ(relatorio.ppRListError().linhas.size(), 30u);
        dialogs::imprimirEmPdf(relatorio.ppRListError(),
                               pasta.filePath(QStringLiteral("t%1.pdf").arg(vez)));
    }
    // Two openings give one read: the report object keeps the logo.
    EXPECT_EQ(leituras, 1);
    ASSERT_TRUE(relatorio.ppRListError().logo.has_value());
    EXPECT_EQ(relatorio.ppRListError().papel.id(), QPageSize::Letter);
    // 6.35 mm is a quarter inch on each side.
    EXPECT_EQ(relatorio.ppRListError().margensMm, QMarginsF(6.35, 6.35, 6.35, 6.35));
}

TEST_F(RelatorioTabelaErrosTest, ALogoThatCannotBeReadLeavesTheReportWithoutOne) {
    console::RelatorioTabelaErros relatorio;
    relatorio.lerLogotipo = []() -> std::optional<QImage> { throw std::runtime_error("sem logo"); };
    relatorio.abrirQ_ListError();
    QTemporaryDir pasta;
    EXPECT_NO_THROW(
        dialogs::imprimirEmPdf(relatorio.ppRListError(), pasta.filePath(QStringLiteral("t.pdf"))));
    EXPECT_FALSE(relatorio.ppRListError().logo.has_value());
}

}  // namespace
