#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace dialogs {

// Plays a sound file with the setting STATION_SOUND_PLAYER (default "aplay"), without
// waiting, in the environment of a child of the station (no secrets); false when the
// player cannot be started.
bool tocarArquivoSom(const QString& arquivo);

// The standard message window: a large, centred, word-wrapped bold red text and the
// buttons "Ok", "&Sim" and "&Não"; always on top. With DisparaSomErro set it plays the error
// sound as it shows, or beeps when the sound file is missing. Main thread.
class TF_MensagemPadrao : public QDialog {
    Q_OBJECT

public:
    // The results of "&Sim" and "&Não" ("Ok" gives QDialog::Accepted).
    enum class Resultado { Sim = 6, Nao = 7 };

    explicit TF_MensagemPadrao(QWidget* parent = nullptr);

    QLabel* lblMsg;
    QPushButton* btnOk;
    QPushButton* btnSim;
    QPushButton* btnNao;
    bool DisparaSomErro = false;

protected:
    void showEvent(QShowEvent* evento) override;
};

// Shows the text (trimmed) in the standard message window with that font size, modal,
// with the Ok button only; plays the error sound when asked. The window is released when
// it closes. Main thread.
void ExibirMensagemPadrao(const QString& texto, int tamanhoFonte, bool tocarSomErro);

}  // namespace dialogs
