/*
 * Keeps the last committed number in m_valor and shows it two ways: formatted
 * (host::formatarNumero with separators on, plain fixed-point otherwise) while unfocused, and
 * fixed-point with the whole text selected while focused. Focus-in reparses the visible text into
 * m_valor before switching to the edit form. Focus-out either reports an out-of-range value and
 * asks for the focus back, or commits the parsed text and reformats it. Typed characters go
 * through digitar, which edits the text directly. Value reparses the text on each call instead of
 * reading m_valor.
 */
#include "NumEdit.h"

#include "SinalSonoro.h"
#include "engine/FormatSettings.h"
#include "host/Formatos.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTimer>

namespace dialogs {
namespace {

// Read at each call rather than cached.
QChar separadorDecimal() {
    return engine::FormatSettings::current().decimalSeparator;
}

// QString::number always writes '.', which is swapped for the process separator; e.g. 1234.5 with
// 2 decimals and ',' gives "1234,50", never with thousands separators.
QString textoFixo(double valor, int decimais) {
    return QString::number(valor, 'f', decimais).replace(QLatin1Char('.'), separadorDecimal());
}

}  // namespace

// Starts with the formatted 0 rather than an empty text.
TNumEdit::TNumEdit(QWidget* parent) : QLineEdit(parent) {
    QLineEdit::setAlignment(m_alinhamento);
    mostrarFormatado();
}

void TNumEdit::setAlignment(Qt::Alignment alinhamento) {
    m_alinhamento = alinhamento;
    QLineEdit::setAlignment(alinhamento);
}

// The value is read from the text before the count changes, then redisplayed at the new count; a
// negative count becomes 0.
void TNumEdit::setDecimals(int decimais) {
    const double valor = Value();
    m_decimais = qMax(0, decimais);
    setValue(valor);
}

// While focused the edit form stays; the change shows at the next focus-out.
void TNumEdit::setShowSeparator(bool mostrar) {
    m_mostrarSeparador = mostrar;
    if (!hasFocus()) {
        mostrarFormatado();
    }
}

// Keeps digits and the first separator and drops everything else, thousands separators included;
// with ',' as separator, " -1.234,5,6 " gives "1234.56" and, with its leading '-', -1234.56.
double TNumEdit::valorDoTexto(const QString& texto) {
    const QString t = texto.trimmed();
    QString numero;
    bool temSeparador = false;
    for (const QChar c : t) {
        if (c.isDigit()) {
            numero += c;
        } else if (c == separadorDecimal() && !temSeparador) {
            numero += QLatin1Char('.');
            temSeparador = true;
        }
    }
    // No digits, or a lone separator, reads as 0.
    if (numero.isEmpty() || numero == QLatin1String(".")) {
        return 0;
    }
    const double valor = numero.toDouble();
    return t.startsWith(QLatin1Char('-')) ? -valor : valor;
}

double TNumEdit::Value() const {
    return valorDoTexto(text());
}

void TNumEdit::setValue(double valor) {
    m_valor = valor;
    if (hasFocus()) {
        mostrarParaEdicao();
    } else {
        mostrarFormatado();
    }
}

void TNumEdit::mostrarFormatado() {
    setText(m_mostrarSeparador ? host::formatarNumero(m_valor, m_decimais)
                               : textoFixo(m_valor, m_decimais));
}

void TNumEdit::mostrarParaEdicao() {
    setText(textoFixo(m_valor, m_decimais));
    selectAll();
}

// The text is reparsed first so that a setText made by code while unfocused is what the edit form
// shows; the edit form is set after the base handler so that its own selection is the one left.
void TNumEdit::focusInEvent(QFocusEvent* evento) {
    m_valor = Value();
    QLineEdit::focusInEvent(evento);
    mostrarParaEdicao();
    // A mouse press that gave the focus would otherwise leave only a caret where it was clicked.
    m_selecionarAoSoltar = evento->reason() == Qt::MouseFocusReason;
}

// Only the first release after a mouse focus selects everything; later clicks place the caret
// normally.
void TNumEdit::mouseReleaseEvent(QMouseEvent* evento) {
    QLineEdit::mouseReleaseEvent(evento);
    if (m_selecionarAoSoltar) {
        m_selecionarAoSoltar = false;
        selectAll();
    }
}

bool TNumEdit::foraDaFaixa() const {
    if (m_maximo == 0 && m_minimo == 0) {
        return false;
    }
    const double valor = Value();
    return valor > m_maximo || valor < m_minimo;
}

// Out of range, m_valor and the text stay as typed and the return skips the commit below.
void TNumEdit::focusOutEvent(QFocusEvent* evento) {
    QLineEdit::focusOutEvent(evento);
    if (foraDaFaixa()) {
        if (OnOutOfRange) {
            OnOutOfRange(*this);
        } else {
            Bipe();
        }
        selectAll();
        // The focus comes back once the change that took it is over.
        QTimer::singleShot(0, this, [this] { setFocus(Qt::OtherFocusReason); });
        return;
    }
    m_valor = Value();
    mostrarFormatado();
}

// Clipboard keys pass straight to QLineEdit; what they bring in is read later by valorDoTexto,
// which keeps only digits and the first separator.
void TNumEdit::keyPressEvent(QKeyEvent* evento) {
    if (evento->matches(QKeySequence::Copy) || evento->matches(QKeySequence::Cut) ||
        evento->matches(QKeySequence::Paste)) {
        QLineEdit::keyPressEvent(evento);
        return;
    }
    const QString texto = evento->text();
    // Keys without a character (arrows, Home, End, Enter...) keep their usual work.
    if (texto.size() != 1 || evento->key() == Qt::Key_Return || evento->key() == Qt::Key_Enter ||
        evento->key() == Qt::Key_Tab || evento->key() == Qt::Key_Escape ||
        evento->key() == Qt::Key_Delete) {
        QLineEdit::keyPressEvent(evento);
        return;
    }
    // Backspace carries one character, so it passes the test above and needs its own branch to
    // reach QLineEdit.
    if (evento->key() == Qt::Key_Backspace) {
        QLineEdit::keyPressEvent(evento);
        return;
    }
    // A rejected character is not passed on, so nothing is typed.
    if (!digitar(texto.at(0))) {
        Bipe();
    }
}

// Works on a copy of the text and cursor, then writes the text back and restores the caret.
bool TNumEdit::digitar(QChar c) {
    QString t = text();
    int cursor = cursorPosition();
    const QChar separador = separadorDecimal();

    // Toggles the sign wherever the caret is; the caret is clamped, so "-5" with the caret at 2
    // becomes "5" with the caret at 1.
    if (c == QLatin1Char('-')) {
        if (t.startsWith(QLatin1Char('-'))) {
            t.remove(0, 1);
        } else {
            t.prepend(QLatin1Char('-'));
        }
        setText(t);
        setCursorPosition(qMin(cursor, int(t.size())));
        return true;
    }

    // A separator already present only moves the caret past it; otherwise the selection is deleted
    // and digits after the caret beyond the decimal count are cut: "12345", caret 2, 2 decimals
    // becomes "1234", then "12,34" with the caret at 3.
    if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
        if (m_decimais == 0) {
            return false;
        }
        const int existente = int(t.indexOf(separador));
        if (existente >= 0) {
            setCursorPosition(existente + 1);
            return true;
        }
        if (hasSelectedText()) {
            del();
            t = text();
            cursor = cursorPosition();
        }
        if (t.size() - cursor > m_decimais) {
            t.truncate(cursor + m_decimais);
        }
        t.insert(cursor, separador);
        setText(t);
        setCursorPosition(cursor + 1);
        return true;
    }

    if (!c.isDigit()) {
        return false;
    }
    // A selection is replaced by the digit with no decimal-count check.
    if (hasSelectedText()) {
        insert(QString(c));
        return true;
    }
    // No digit may go before a leading minus.
    if (cursor == 0 && t.startsWith(QLatin1Char('-'))) {
        return false;
    }
    const int posicaoSeparador = int(t.indexOf(separador));
    // With the decimals full, a digit after the separator overwrites: "1,23", caret 2, typing 9
    // gives "1,923", chopped to "1,92", caret 3; at the end it is rejected.
    const bool casasCheias = posicaoSeparador >= 0 && t.size() - posicaoSeparador - 1 >= m_decimais;
    if (casasCheias && cursor > posicaoSeparador) {
        if (cursor >= t.size()) {
            return false;
        }
        t.insert(cursor, c);
        t.chop(1);
        setText(t);
        setCursorPosition(cursor + 1);
        return true;
    }
    // The integer part, or decimals not yet full, take a plain insert.
    insert(QString(c));
    return true;
}

}  // namespace dialogs
