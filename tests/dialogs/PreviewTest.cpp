/*
 * Drives the print preview with a two-column table long enough for several pages, its footer
 * showing page and total. Typing a number and pressing Enter in the page edit, Ctrl+End, Ctrl+Home
 * and proximaPagina move between pages, and the edit follows the current page. The zoom list
 * starts at page width and switches between fixed scales and whole-page mode.
 */
#include "dialogs/NumEdit.h"
#include "dialogs/Relatorio.h"
#include "dialogs/U_Preview.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <QComboBox>
#include <QPrintPreviewWidget>
#include <QTest>

namespace {

// A table long enough for several pages.
dialogs::RelatorioTabela relatorioLongo(int linhas) {
    dialogs::RelatorioTabela relatorio;
    relatorio.titulo = QStringLiteral("Relatório de teste");
    relatorio.colunas = {{QStringLiteral("Código"), 0.2}, {QStringLiteral("Texto"), 0.8}};
    for (int i = 0; i < linhas; ++i) {
        relatorio.linhas.push_back({QString::number(i), QStringLiteral("linha %1").arg(i)});
    }
    // Only the middle of the three footer pieces is filled, e.g. page 3 of 7 gives "3/7".
    relatorio.rodape = [](int pagina, int total) -> std::array<QString, 3> {
        return {QString(), QStringLiteral("%1/%2").arg(pagina).arg(total), QString()};
    };
    return relatorio;
}

TEST(TF_Preview, TypingAPageNumberAndEnterShowsThatPage) {
    // 400 rows make at least four pages, and the preview's count must match the report's own
    // pagination.
    auto relatorio = relatorioLongo(400);
    dialogs::TF_Preview preview;
    preview.anexar(relatorio);
    preview.show();
    preview.activateWindow();
    QCoreApplication::processEvents();
    preview.NumEdit1->setFocus();
    ASSERT_TRUE(preview.Executed());
    ASSERT_GE(preview.totalPaginas(), 4);
    EXPECT_EQ(size_t(preview.totalPaginas()), relatorio.paginas().size());
    EXPECT_EQ(preview.paginaAtual(), 1);

    preview.NumEdit1->selectAll();
    QTest::keyClicks(preview.NumEdit1, QStringLiteral("3"));
    QTest::keyClick(preview.NumEdit1, Qt::Key_Return);
    EXPECT_EQ(preview.paginaAtual(), 3);
    EXPECT_DOUBLE_EQ(preview.NumEdit1->Value(), 3);

    // Ctrl+End and Ctrl+Home in the page edit jump to the last and first page.
    QTest::keyClick(preview.NumEdit1, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(preview.paginaAtual(), preview.totalPaginas());
    QTest::keyClick(preview.NumEdit1, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(preview.paginaAtual(), 1);
    preview.proximaPagina();
    EXPECT_EQ(preview.paginaAtual(), 2);
    EXPECT_DOUBLE_EQ(preview.NumEdit1->Value(), 2);
}

TEST(TF_Preview, ZoomListChoices) {
    auto relatorio = relatorioLongo(10);
    dialogs::TF_Preview preview;
    preview.anexar(relatorio);
    preview.show();
    EXPECT_EQ(preview.cbZoom->currentText(), QStringLiteral("Largura da Página"));
    EXPECT_EQ(preview.ppViewer1->zoomMode(), QPrintPreviewWidget::FitToWidth);
    // Choices are looked up by their label in kZooms, so the test does not depend on the order of
    // the list.
    preview.escolherZoom(
        int(dialogs::TF_Preview::kZooms.indexOf(QStringLiteral("Tamanho Normal"))));
    EXPECT_DOUBLE_EQ(preview.zoom(), 1.0);
    preview.escolherZoom(int(dialogs::TF_Preview::kZooms.indexOf(QStringLiteral("50%"))));
    EXPECT_DOUBLE_EQ(preview.zoom(), 0.5);
    preview.escolherZoom(
        int(dialogs::TF_Preview::kZooms.indexOf(QStringLiteral("Página Inteira"))));
    EXPECT_EQ(preview.ppViewer1->zoomMode(), QPrintPreviewWidget::FitInView);
    // After a zoom choice the focus goes back to the page edit, but only while the window is
    // active.
    EXPECT_TRUE(preview.NumEdit1->hasFocus() || !preview.isActiveWindow());
}

}  // namespace
