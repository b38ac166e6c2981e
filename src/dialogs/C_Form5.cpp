/*
 * A base dialog made of a white toolbar panel holding a flat Sair button, a sunken separator, and
 * below them a stretching layout m_area; m_barra and m_area are kept as members for content. The
 * button, the Escape shortcut and the context-menu action each reject the dialog. An
 * application-wide event filter turns Enter into a move of the focus to the next control, or to
 * the next column in an item view, instead of letting the control or a default button take it.
 */
#include "C_Form5.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace dialogs {

// The layouts are created without a parent; setLayout and addLayout make the widgets own them.
TF_Single_Form5::TF_Single_Form5(QWidget* parent)
    : QDialog(parent),
      m_barra(new QHBoxLayout),
      m_area(new QVBoxLayout),
      m_sair(new QPushButton(QStringLiteral("&Sair"))) {
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    auto* painel = new QFrame;
    painel->setObjectName(QStringLiteral("pnlBarraFerramentas"));
    painel->setAutoFillBackground(true);
    QPalette branco = painel->palette();
    branco.setColor(QPalette::Window, Qt::white);
    painel->setPalette(branco);
    painel->setLayout(m_barra);
    m_sair->setObjectName(QStringLiteral("B_Sair"));
    m_sair->setToolTip(QStringLiteral("Fechar a tela"));
    m_sair->setFlat(true);
    m_sair->setAutoDefault(false);
    m_barra->addWidget(m_sair);
    m_barra->addStretch(1);
    auto* bevel = new QFrame;
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);

    auto* principal = new QVBoxLayout(this);
    principal->setContentsMargins(0, 0, 0, 0);
    principal->setSpacing(0);
    principal->addWidget(painel);
    principal->addWidget(bevel);
    principal->addLayout(m_area, 1);

    connect(m_sair, &QPushButton::clicked, this, &QDialog::reject);
    // Escape and the context menu share this single action.
    auto* sair = new QAction(QStringLiteral("&Sair"), this);
    sair->setShortcut(Qt::Key_Escape);
    connect(sair, &QAction::triggered, this, &QDialog::reject);
    addAction(sair);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // Key preview: the form sees Enter before its controls.
    qApp->installEventFilter(this);
    QApplication::processEvents();
}

bool TF_Single_Form5::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() != QEvent::KeyPress) {
        return QDialog::eventFilter(objeto, evento);
    }
    auto* tecla = static_cast<QKeyEvent*>(evento);
    auto* controle = qobject_cast<QWidget*>(objeto);
    // Only Return and Enter on the focused widget of this window are handled; copies of the event
    // that propagate to parent widgets fail the focus test.
    if ((tecla->key() != Qt::Key_Return && tecla->key() != Qt::Key_Enter) || !controle ||
        controle->window() != this || controle != QApplication::focusWidget()) {
        return QDialog::eventFilter(objeto, evento);
    }
    // Text editors keep Enter for new lines; returning false passes the event on.
    if (qobject_cast<QPlainTextEdit*>(controle) || qobject_cast<QTextEdit*>(controle)) {
        return false;
    }
    if (auto* grade = qobject_cast<QAbstractItemView*>(controle)) {
        const QModelIndex atual = grade->currentIndex();
        if (grade->model() && atual.isValid()) {
            const int colunas = grade->model()->columnCount(atual.parent());
            // The column wraps: with 3 columns, column 2 moves to column 0 in the same row.
            grade->setCurrentIndex(atual.siblingAtColumn((atual.column() + 1) % colunas));
        }
        // The key is consumed even when the view has no model or no valid index.
        return true;
    }
    // Other controls pass the focus on in tab order, and the key press is consumed so it never
    // reaches the control or a default button.
    focusNextChild();
    return true;
}

}  // namespace dialogs
