/*
 * Tests TNumEdit inside a small window that also holds a plain line edit, so the focus can leave
 * it. focar and sair move the focus with the Tab reason, which makes the edit run its focus-in and
 * focus-out handling, and Bipes counts every rejected key. The tests cover formatting with and
 * without focus, parsing text into a value, key rules, cutting the text at the decimals, and the
 * out-of-range handling on leaving.
 */
#include "dialogs/NumEdit.h"
#include "Bipes.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

using dialogs::TNumEdit;

namespace {

// A window with the edit and a second control to move the focus to.
struct Janela {
    Janela() {
        auto* layout = new QVBoxLayout(&janela);
        layout->addWidget(edit);
        layout->addWidget(outro);
        janela.show();
        janela.activateWindow();
        // Focus events need the window to be the active one.
        activa = QTest::qWaitForWindowActive(&janela);
    }
    void focar() { edit->setFocus(Qt::TabFocusReason); }
    void sair() { outro->setFocus(Qt::TabFocusReason); }

    QWidget janela;
    bool activa = false;
    // Created by the member initializers after janela, and deleted as its children once the layout
    // has given them that parent.
    TNumEdit* edit = new TNumEdit;
    QLineEdit* outro = new QLineEdit;
};

// Two decimals by default: 1234.5 shows as 1.234,50 without focus, as 1234,50 fully selected with
// focus, and without separators once they are turned off.
TEST(TNumEdit, ShowsSeparatorsOnlyWhenNotFocused) {
    Janela j;
    ASSERT_TRUE(j.activa);
    j.sair();
    j.edit->setValue(1234.5);
    EXPECT_EQ(j.edit->text(), QStringLiteral("1.234,50"));
    j.focar();
    EXPECT_EQ(j.edit->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(j.edit->selectedText(), QStringLiteral("1234,50"));
    j.sair();
    EXPECT_EQ(j.edit->text(), QStringLiteral("1.234,50"));
    j.edit->setShowSeparator(false);
    EXPECT_EQ(j.edit->text(), QStringLiteral("1234,50"));
    EXPECT_EQ(j.edit->alignment() & Qt::AlignRight, Qt::AlignRight);
}

// An empty text reads as 0, and only the first comma marks the decimals, so 3,2,1 reads as 3.21.
TEST(TNumEdit, ValueOfATextTable) {
    struct Caso {
        QString texto;
        double valor;
    } casos[] = {
        {QString(), 0},
        {QStringLiteral("12"), 12},
        {QStringLiteral("1.234,56"), 1234.56},
        {QStringLiteral("-7,5"), -7.5},
        {QStringLiteral("3,2,1"), 3.21},
    };
    for (const Caso& caso : casos) {
        EXPECT_DOUBLE_EQ(TNumEdit::valorDoTexto(caso.texto), caso.valor)
            << caso.texto.toStdString();
    }
}

// A letter is rejected with a beep, and with zero decimals so is a comma; the text stays as it
// was.
TEST(TNumEdit, RejectedKeysBeepAndChangeNothing) {
    Bipes bipes;
    Janela j;
    j.edit->setValue(12);
    j.focar();
    j.edit->setCursorPosition(2);
    QTest::keyClick(j.edit, Qt::Key_A);
    EXPECT_EQ(bipes.quantos(), 1);
    EXPECT_EQ(j.edit->text(), QStringLiteral("12,00"));

    j.edit->setDecimals(0);
    j.edit->setCursorPosition(int(j.edit->text().size()));
    QTest::keyClicks(j.edit, QStringLiteral(","));
    EXPECT_EQ(bipes.quantos(), 2);
    EXPECT_EQ(j.edit->text(), QStringLiteral("12"));
}

TEST(TNumEdit, TypingRules) {
    Bipes bipes;
    Janela j;
    j.focar();
    j.edit->selectAll();
    QTest::keyClicks(j.edit, QStringLiteral("12.5"));  // "." is the process's decimal comma
    EXPECT_EQ(j.edit->text(), QStringLiteral("12,5"));
    QTest::keyClicks(j.edit, QStringLiteral("7"));
    EXPECT_EQ(j.edit->text(), QStringLiteral("12,57"));
    // Decimals full, cursor at the end: beep.
    QTest::keyClicks(j.edit, QStringLiteral("9"));
    EXPECT_EQ(j.edit->text(), QStringLiteral("12,57"));
    EXPECT_EQ(bipes.quantos(), 1);
    // Decimals full, cursor inside them: the digit goes in, the last one goes out.
    j.edit->setCursorPosition(3);
    QTest::keyClicks(j.edit, QStringLiteral("3"));
    EXPECT_EQ(j.edit->text(), QStringLiteral("12,35"));
    // "-" toggles the sign and keeps the cursor.
    j.edit->setCursorPosition(2);
    QTest::keyClicks(j.edit, QStringLiteral("-"));
    EXPECT_EQ(j.edit->text(), QStringLiteral("-12,35"));
    EXPECT_EQ(j.edit->cursorPosition(), 2);
    // A digit at the very start of a negative number beeps.
    j.edit->setCursorPosition(0);
    QTest::keyClicks(j.edit, QStringLiteral("4"));
    EXPECT_EQ(j.edit->text(), QStringLiteral("-12,35"));
    EXPECT_EQ(bipes.quantos(), 2);
    // A second separator moves the cursor behind the first.
    j.edit->setCursorPosition(1);
    QTest::keyClicks(j.edit, QStringLiteral(","));
    EXPECT_EQ(j.edit->cursorPosition(), 4);
    QTest::keyClicks(j.edit, QStringLiteral("-"));
    EXPECT_DOUBLE_EQ(j.edit->Value(), 12.35);
}

// The digits before the cursor become the integer part and only two of the rest are kept, so
// 123456 cut at 2 gives 12,34.
TEST(TNumEdit, AFirstSeparatorCutsTheTextToTheDecimals) {
    Janela j;
    j.edit->setDecimals(2);
    j.focar();
    j.edit->setText(QStringLiteral("123456"));
    j.edit->setCursorPosition(2);
    QTest::keyClicks(j.edit, QStringLiteral(","));
    EXPECT_EQ(j.edit->text(), QStringLiteral("12,34"));
}

// 11 is above the maximum of 10, so leaving calls the handler once and the focus stays in the
// edit; processEvents lets queued focus work finish before the checks.
TEST(TNumEdit, LeavingOutOfRangeCallsTheHandlerAndKeepsTheFocus) {
    Janela j;
    ASSERT_TRUE(j.activa);
    j.edit->setMinValue(1);
    j.edit->setMaxValue(10);
    int chamadas = 0;
    j.edit->OnOutOfRange = [&](TNumEdit&) { ++chamadas; };
    j.focar();
    j.edit->selectAll();
    QTest::keyClicks(j.edit, QStringLiteral("11"));
    j.sair();
    QCoreApplication::processEvents();
    EXPECT_EQ(chamadas, 1);
    EXPECT_TRUE(j.edit->hasFocus());

    // Without a handler: a beep.
    Bipes bipes;
    j.edit->OnOutOfRange = nullptr;
    j.sair();
    QCoreApplication::processEvents();
    EXPECT_EQ(bipes.quantos(), 1);
}

}  // namespace
