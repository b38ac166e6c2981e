// The console through erp-host, as an operator or a check runs it: a line and a date chosen
// on the command line, the screenshot of the filled grid, the error table as PDF.
#include "console/ModeloConsole.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

namespace {

struct Execucao {
    int codigo = -1;
    QString saida;
    QString erros;
};

class ErpHostConsole : public ::testing::Test {
protected:
    Execucao executar(QStringList argumentos) {
        argumentos << QStringLiteral("--db") << m_pasta.filePath(QStringLiteral("erp.db"));
        QProcess processo;
        processo.start(QStringLiteral(ERP_HOST), argumentos);
        EXPECT_TRUE(processo.waitForFinished(120000)) << "erp-host did not end";
        return {processo.exitCode(), QString::fromUtf8(processo.readAllStandardOutput()),
                QString::fromUtf8(processo.readAllStandardError())};
    }
    QString arquivo(const QString& nome) const { return m_pasta.filePath(nome); }

    QTemporaryDir m_pasta;
};

// How many pixels of the image have exactly that colour.
int pixelsDaCor(const QImage& imagem, const QColor& cor) {
    int n = 0;
    for (int y = 0; y < imagem.height(); ++y) {
        for (int x = 0; x < imagem.width(); ++x) {
            n += imagem.pixelColor(x, y) == cor;
        }
    }
    return n;
}

TEST_F(ErpHostConsole, AChosenLineShowsItsColouredRowsInTheScreenshot) {
    const QString png = arquivo(QStringLiteral("console.png"));
    const Execucao semLinha =
        executar({QStringLiteral("--non-modal"), QStringLiteral("--screenshot"),
                  arquivo(QStringLiteral("vazio.png")), QStringLiteral("--close-after"),
                  QStringLiteral("0")});
    ASSERT_EQ(semLinha.codigo, 0) << semLinha.erros.toStdString();
    const Execucao comLinha = executar({QStringLiteral("--non-modal"), QStringLiteral("--line"),
                                        QStringLiteral("1"), QStringLiteral("--screenshot"), png,
                                        QStringLiteral("--close-after"), QStringLiteral("0")});
    ASSERT_EQ(comLinha.codigo, 0) << comLinha.erros.toStdString();
    EXPECT_TRUE(comLinha.saida.contains(QStringLiteral("line 1 chosen")));

    // Beyond the two legend squares, rows of both colours.
    const QImage vazio(arquivo(QStringLiteral("vazio.png")));
    const QImage imagem(png);
    ASSERT_FALSE(imagem.isNull());
    for (const QColor& cor : {console::cores::kErrosGerais, console::cores::kCaixaUtilizada}) {
        EXPECT_GT(pixelsDaCor(imagem, cor), pixelsDaCor(vazio, cor) + 1000)
            << cor.name().toStdString();
    }
}

TEST_F(ErpHostConsole, BadLineAndDateOptionsAreRefused) {
    EXPECT_EQ(executar({QStringLiteral("--date"), QStringLiteral("31/02/2026")}).codigo, 2);
    EXPECT_EQ(executar({QStringLiteral("--line"), QStringLiteral("um")}).codigo, 2);

    // A line the console does not have fails the run once the console shows; no screenshot
    // of a console without the line is left.
    const QString png = arquivo(QStringLiteral("console.png"));
    const Execucao semLinha =
        executar({QStringLiteral("--line"), QStringLiteral("999"), QStringLiteral("--screenshot"),
                  png, QStringLiteral("--close-after"), QStringLiteral("0")});
    EXPECT_EQ(semLinha.codigo, 1);
    EXPECT_TRUE(semLinha.erros.contains(QStringLiteral("erp-host: the console has no line 999")))
        << semLinha.erros.toStdString();
    EXPECT_FALSE(QFile::exists(png));
}

TEST_F(ErpHostConsole, TheErrorTableAsPdf) {
    const QString pdf = arquivo(QStringLiteral("tabela.pdf"));
    const Execucao execucao = executar({QStringLiteral("--error-table-pdf"), pdf});
    ASSERT_EQ(execucao.codigo, 0) << execucao.erros.toStdString();
    const QString ferramenta = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (ferramenta.isEmpty()) {
        GTEST_SKIP() << "pdftotext is not installed";
    }
    QProcess texto;
    texto.start(ferramenta, {QStringLiteral("-l"), QStringLiteral("1"), pdf, QStringLiteral("-")});
    texto.waitForFinished(-1);
    const QString pagina = QString::fromUtf8(texto.readAllStandardOutput());
    EXPECT_TRUE(pagina.contains(QStringLiteral("Tabela de Erros do PLC / ERP")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("Descrição do Erro")));
    EXPECT_TRUE(pagina.contains(QStringLiteral("ERROR_0001")));

    // A file that cannot be written fails the run.
    EXPECT_EQ(executar({QStringLiteral("--error-table-pdf"),
                        arquivo(QStringLiteral("nao/existe/tabela.pdf"))})
                  .codigo,
              1);
}

}  // namespace
