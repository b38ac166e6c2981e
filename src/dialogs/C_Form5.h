#pragma once

#include <QDialog>

class QHBoxLayout;
class QPushButton;
class QVBoxLayout;

namespace dialogs {

// The base of the station's single-record windows: a white toolbar along the top closed by
// a bevel line, with the button "&Sair"; Esc and "&Sair" (also in the context menu) close
// the window; Enter moves to the next control (in a grid to the next column, from the last
// back to the first; in a memo it stays a line break). Main thread.
class TF_Single_Form5 : public QDialog {
    Q_OBJECT

public:
    explicit TF_Single_Form5(QWidget* parent = nullptr);

protected:
    // Where a derived window adds its toolbar buttons and its content.
    QHBoxLayout* barraFerramentas() const { return m_barra; }
    QVBoxLayout* areaCliente() const { return m_area; }

    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QHBoxLayout* m_barra;
    QVBoxLayout* m_area;
    QPushButton* m_sair;
};

}  // namespace dialogs
