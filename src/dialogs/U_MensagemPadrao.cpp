/*
 * Shows a modal, always-on-top message window with bold, centred red text and, when asked, an
 * error sound played by an outside player, with a beep as the fallback. ExibirMensagemPadrao
 * builds the window, sets its font size, text and sound flag, hides the Sim and Não buttons and
 * runs it. showEvent plays the sound each time the window appears.
 */
#include "U_MensagemPadrao.h"

#include "SinalSonoro.h"
#include "host/Ajustes.h"
#include "host/AmbienteFilho.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

namespace dialogs {

// Passes -q before the file name. startDetached returns at once, so the caller never waits for the
// sound and learns only whether the player could be launched.
bool tocarArquivoSom(const QString& arquivo) {
    QProcess tocar;
    tocar.setProgram(host::ajustes::tocadorSom());
    tocar.setArguments({QStringLiteral("-q"), arquivo});
    tocar.setProcessEnvironment(host::AmbienteFilho());
    return tocar.startDetached();
}

TF_MensagemPadrao::TF_MensagemPadrao(QWidget* parent)
    : QDialog(parent),
      lblMsg(new QLabel),
      btnOk(new QPushButton(QStringLiteral("Ok"))),
      btnSim(new QPushButton(QStringLiteral("&Sim"))),
      btnNao(new QPushButton(QStringLiteral("&Não"))) {
    setWindowTitle(QStringLiteral("Mensagem"));
    // CustomizeWindowHint with only the title hint leaves the title bar without close, minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    resize(710, 295);
    lblMsg->setObjectName(QStringLiteral("lblMsg"));
    lblMsg->setAlignment(Qt::AlignCenter);
    lblMsg->setWordWrap(true);
    QFont fonte(QStringLiteral("Verdana"));
    fonte.setBold(true);
    lblMsg->setFont(fonte);
    QPalette vermelho = lblMsg->palette();
    vermelho.setColor(QPalette::WindowText, Qt::red);
    lblMsg->setPalette(vermelho);
    btnOk->setDefault(true);

    auto* botoes = new QHBoxLayout;
    botoes->addStretch(1);
    botoes->addWidget(btnOk);
    botoes->addWidget(btnSim);
    botoes->addWidget(btnNao);
    botoes->addStretch(1);
    auto* principal = new QVBoxLayout(this);
    principal->addWidget(lblMsg, 1);
    principal->addLayout(botoes);

    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    // Sim and Não end the dialog with 6 and 7 through done. Ok ends it with QDialog::Accepted (1),
    // so a caller of exec can tell the three apart.
    connect(btnSim, &QPushButton::clicked, this, [this] { done(int(Resultado::Sim)); });
    connect(btnNao, &QPushButton::clicked, this, [this] { done(int(Resultado::Nao)); });
}

void TF_MensagemPadrao::showEvent(QShowEvent* evento) {
    QDialog::showEvent(evento);
    if (DisparaSomErro) {
        const QString arquivo = host::ajustes::arquivoSomErro();
        // Without its file, or without a player on this workstation, the sound is a beep.
        if (!QFileInfo::exists(arquivo) || !tocarArquivoSom(arquivo)) {
            Bipe();
        }
    }
    // Let the window paint before the sound ends.
    QApplication::processEvents();
}

void ExibirMensagemPadrao(const QString& texto, int tamanhoFonte, bool tocarSomErro) {
    // The window has no parent. The unique_ptr deletes it when the function returns after exec.
    auto janela = std::make_unique<TF_MensagemPadrao>();
    QFont fonte = janela->lblMsg->font();
    fonte.setPointSize(tamanhoFonte);
    janela->lblMsg->setFont(fonte);
    janela->lblMsg->setText(texto.trimmed());
    janela->DisparaSomErro = tocarSomErro;
    janela->btnSim->hide();
    janela->btnNao->hide();
    janela->exec();
}

}  // namespace dialogs
