#pragma once

#include <QLineEdit>
#include <functional>

namespace dialogs {

// An edit control for one number. Not focused, it shows the value with `Decimals` decimals
// (and thousands separators when setShowSeparator turned them on); focused, the plain fixed-point
// text, selected whole. Only digits, "-" (toggles the sign), "," and "." (both the process's
// decimal separator), backspace and the copy, cut and paste keys are accepted; anything
// else beeps. Leaving it with a range set and the value outside calls OnOutOfRange (or
// beeps), selects the text and keeps the focus. Main thread.
class TNumEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TNumEdit(QWidget* parent = nullptr);

    void setAlignment(Qt::Alignment alinhamento);
    void setDecimals(int decimais);
    void setShowSeparator(bool mostrar);
    double Value() const;
    void setValue(double valor);
    void setMaxValue(double maximo) { m_maximo = maximo; }
    void setMinValue(double minimo) { m_minimo = minimo; }
    // Called when the control is left with a value out of range; none = a beep.
    std::function<void(TNumEdit&)> OnOutOfRange;

    // The number a text stands for: its digits and its first decimal separator, negative
    // when it starts with "-"; 0 for an empty text.
    static double valorDoTexto(const QString& texto);

protected:
    void focusInEvent(QFocusEvent* evento) override;
    void focusOutEvent(QFocusEvent* evento) override;
    void mouseReleaseEvent(QMouseEvent* evento) override;
    void keyPressEvent(QKeyEvent* evento) override;

private:
    void mostrarFormatado();
    void mostrarParaEdicao();
    // The rules for one typed character; true when the key was handled here.
    bool digitar(QChar caractere);
    bool foraDaFaixa() const;

    Qt::Alignment m_alinhamento = Qt::AlignRight;
    int m_decimais = 2;
    bool m_mostrarSeparador = true;
    double m_maximo = 0;
    double m_minimo = 0;
    double m_valor = 0;
    bool m_selecionarAoSoltar = false;
};

}  // namespace dialogs
