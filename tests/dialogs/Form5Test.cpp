/*
 * Puts two line edits, a memo and a three-column grid into the single form to test its keyboard
 * handling. Enter moves the focus to the next control, but in a memo it types a new line, and in
 * the grid it moves one column to the right, wrapping from the last column to the first and
 * keeping the focus in the grid. Escape closes the form.
 */
#include "dialogs/C_Form5.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

namespace {

class Formulario : public dialogs::TF_Single_Form5 {
public:
    Formulario() {
        // The widgets already exist from the member initializers, and adding them to the layout
        // gives them a parent that deletes them.
        auto* area = new QVBoxLayout;
        area->addWidget(primeiro);
        area->addWidget(memo);
        area->addWidget(grade);
        area->addWidget(ultimo);
        auto* conteudo = new QWidget;
        conteudo->setLayout(area);
        layout()->addWidget(conteudo);
        modelo.setColumnCount(3);
        modelo.setRowCount(2);
        grade->setModel(&modelo);
    }
    QLineEdit* primeiro = new QLineEdit;
    QPlainTextEdit* memo = new QPlainTextEdit;
    QTableView* grade = new QTableView;
    QLineEdit* ultimo = new QLineEdit;
    QStandardItemModel modelo;
};

TEST(TF_Single_Form5, EnterMovesOnExceptInAMemoAndAcrossGridColumns) {
    Formulario f;
    f.show();
    f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    EXPECT_EQ(f.windowTitle(), QStringLiteral("<Inserir um Título>"));
    f.primeiro->setFocus();
    QTest::keyClick(f.primeiro, Qt::Key_Return);
    EXPECT_TRUE(f.memo->hasFocus());
    QTest::keyClick(f.memo, Qt::Key_Return);
    EXPECT_TRUE(f.memo->hasFocus());
    EXPECT_EQ(f.memo->toPlainText(), QStringLiteral("\n"));

    f.grade->setFocus();
    // Starting in column 1 of 3, the first Enter goes to column 2 and the second wraps to column
    // 0.
    f.grade->setCurrentIndex(f.modelo.index(0, 1));
    QTest::keyClick(f.grade, Qt::Key_Return);
    EXPECT_EQ(f.grade->currentIndex().column(), 2);
    QTest::keyClick(f.grade, Qt::Key_Return);
    EXPECT_EQ(f.grade->currentIndex().column(), 0);
    EXPECT_TRUE(f.grade->hasFocus());
}

TEST(TF_Single_Form5, EscCloses) {
    Formulario f;
    f.show();
    f.activateWindow();
    f.primeiro->setFocus();
    QTest::keyClick(f.primeiro, Qt::Key_Escape);
    EXPECT_FALSE(f.isVisible());
}

}  // namespace
