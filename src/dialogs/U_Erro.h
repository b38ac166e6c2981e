#pragma once

#include <QDialog>
#include <QString>

class QPlainTextEdit;
class QMenu;
class QPushButton;

namespace dialogs {

// The error dialog "Mensagem": where every error that escapes an event handler of the
// station's windows ends (Translate). It shows the database's user-facing text for the
// error and keeps the raw message as technical information, which its context menu copies.
// An error of the online accounting ("CTB_ONLINE") takes the accounting path instead: the
// inconsistencies are recorded, listed (when there are any) and cleared, and no dialog is
// shown. One instance lives from the library's load to LibExit. Main thread.
class TF_Erro : public QDialog {
    Q_OBJECT

public:
    explicit TF_Erro(QWidget* parent = nullptr);

    // The handler. A failure of the text lookup (or of the accounting listing, after the
    // clearing block has run) propagates and nothing is shown.
    void Translate(const QString& mensagem);

    void SpeedButton1Click();
    void Copiarinformaestcnicas1Click();
    // The text Copiarinformaestcnicas1Click puts on the clipboard.
    QString informacoesTecnicas() const;

    QPlainTextEdit* Memo1;
    QPushButton* SpeedButton1;
    QMenu* PopupMenu1;
    QString sMensagemTecnica;

protected:
    void paintEvent(QPaintEvent* evento) override;

private:
    void caminhoContabil();
    // Shows the dialog modally; with no screen in front of it (offscreen) the text goes to
    // the operator seam instead and nothing blocks.
    void exibir();
};

// The process's error dialog: created when the library loads, installed as the handler of
// window errors by DBSync, released by LibExit. Main thread.
extern TF_Erro* F_Erro;
void CriarDialogoErro();
void InstalarDialogoErro();
void LiberarDialogoErro();

}  // namespace dialogs
