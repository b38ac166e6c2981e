/*
 * Tests the Qt operator with a Resposta that polls every 10 ms for a modal window. For the
 * standard message it clicks OK, and for a message box it clicks the button it was given,
 * recording the title, text and the thread the window belongs to. mensagem and pergunta must block
 * until they are answered, pergunta returning the button chosen, and a standard message asked for
 * from a worker thread must be shown on the application's thread, trimmed and titled Mensagem.
 */
#include "dialogs/OperadorQt.h"
#include "dialogs/U_MensagemPadrao.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <thread>

namespace {

// Answers the next message box with the given button once it is up, and remembers what it
// showed and on which thread it was running.
class Resposta {
public:
    explicit Resposta(QMessageBox::StandardButton botao) : m_botao(botao) {
        QObject::connect(&m_procura, &QTimer::timeout, [this] { responder(); });
        m_procura.start(10);
    }
    QString titulo, texto;
    bool naThreadDaAplicacao = false;

private:
    // Both windows are modal widgets, so qobject_cast tells them apart; only the standard message
    // is answered with its own OK button.
    void responder() {
        // The standard message has its own window.
        if (auto* padrao =
                qobject_cast<dialogs::TF_MensagemPadrao*>(QApplication::activeModalWidget())) {
            m_procura.stop();
            titulo = padrao->windowTitle();
            texto = padrao->lblMsg->text();
            naThreadDaAplicacao = padrao->thread() == QCoreApplication::instance()->thread();
            padrao->btnOk->click();
            return;
        }
        auto* caixa = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!caixa) {
            return;
        }
        m_procura.stop();
        titulo = caixa->windowTitle();
        texto = caixa->text();
        naThreadDaAplicacao = caixa->thread() == QCoreApplication::instance()->thread();
        caixa->button(m_botao)->click();
    }
    QMessageBox::StandardButton m_botao;
    QTimer m_procura;
};

TEST(OperadorQt, ShowsARealBoxAndWaitsForTheAnswer) {
    dialogs::OperadorQt operador;
    Resposta resposta(QMessageBox::Ok);
    operador.mensagem(QStringLiteral(".:: Advertência ::."), QStringLiteral("Texto"),
                      host::Operador::Icone::Advertencia);
    EXPECT_EQ(resposta.titulo, QStringLiteral(".:: Advertência ::."));
    EXPECT_EQ(resposta.texto, QStringLiteral("Texto"));

    // Each Resposta starts polling when it is made and stops after one answer, so nao answers the
    // first question and sim, made later, the second.
    Resposta nao(QMessageBox::No);
    EXPECT_FALSE(operador.pergunta(QStringLiteral("Pergunta"), QStringLiteral("Continuar?")));
    Resposta sim(QMessageBox::Yes);
    EXPECT_TRUE(operador.pergunta(QStringLiteral("Pergunta"), QStringLiteral("Continuar?")));
}

TEST(OperadorQt, AWorkerThreadsBoxIsShownOnTheApplicationsThread) {
    dialogs::OperadorQt operador;
    Resposta resposta(QMessageBox::Ok);
    std::atomic<bool> respondido = false;
    std::thread trabalhador([&] {
        operador.mensagemPadrao(QStringLiteral("  Impressora sem papel  "), 20, false);
        respondido = true;
    });
    // The main thread keeps handling events, waiting up to 50 ms each time, so the box queued from
    // the worker can show and the timer can answer it; the loop ends when the worker's call
    // returns.
    while (!respondido) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    // The join comes before the recorded answer is read.
    trabalhador.join();
    EXPECT_TRUE(resposta.naThreadDaAplicacao);
    EXPECT_EQ(resposta.titulo, QStringLiteral("Mensagem"));
    EXPECT_EQ(resposta.texto, QStringLiteral("Impressora sem papel"));
}

}  // namespace
