/*
 * Tests the standard message through an Observador that polls every 10 ms for the modal window,
 * copies its label text, font size and button visibility, and clicks OK to end the blocking call.
 * A missing sound file gives one counted beep and shows the text trimmed at the given size with
 * only OK visible, a false sound flag is silent, and with the variable unset the sound path falls
 * back to a fixed default.
 */
#include "Bipes.h"
#include "dialogs/U_MensagemPadrao.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

namespace {

// Closes the modal standard message as soon as it shows, remembering what it showed.
class Observador {
public:
    Observador() {
        // The timer fires from within the modal dialog's event loop and stops at the first match,
        // so it clicks only once.
        QObject::connect(&m_procura, &QTimer::timeout, [this] { responder(); });
        m_procura.start(10);
    }
    QString texto;
    int tamanho = 0;
    // These defaults fail the checks if the window was never found.
    bool simVisivel = true;
    bool okVisivel = false;

private:
    void responder() {
        auto* janela = qobject_cast<dialogs::TF_MensagemPadrao*>(QApplication::activeModalWidget());
        if (!janela) {
            return;
        }
        m_procura.stop();
        texto = janela->lblMsg->text();
        tamanho = janela->lblMsg->font().pointSize();
        simVisivel = janela->btnSim->isVisible();
        okVisivel = janela->btnOk->isVisible();
        janela->btnOk->click();
    }
    QTimer m_procura;
};

TEST(ExibirMensagemPadrao, WithoutTheSoundFileItBeepsOnce) {
    QTemporaryDir pasta;
    // A file named in a fresh temporary folder never exists, which forces the beep.
    qputenv("STATION_ERROR_SOUND", pasta.filePath(QStringLiteral("nao_existe.wav")).toUtf8());
    Bipes bipes;
    Observador observador;
    dialogs::ExibirMensagemPadrao(QStringLiteral("  Layout de etiqueta não encontrado!  "), 18,
                                  true);
    EXPECT_EQ(bipes.quantos(), 1);
    EXPECT_EQ(observador.texto, QStringLiteral("Layout de etiqueta não encontrado!"));
    EXPECT_EQ(observador.tamanho, 18);
    EXPECT_TRUE(observador.okVisivel);
    EXPECT_FALSE(observador.simVisivel);
    qunsetenv("STATION_ERROR_SOUND");
}

TEST(ExibirMensagemPadrao, WithoutTheSoundFlagItIsSilent) {
    Bipes bipes;
    Observador observador;
    dialogs::ExibirMensagemPadrao(QStringLiteral("Etiqueta impressa"), 12, false);
    EXPECT_EQ(bipes.quantos(), 0);
    EXPECT_EQ(observador.texto, QStringLiteral("Etiqueta impressa"));
}

// With STATION_ERROR_SOUND unset, arquivoSomErro returns the fixed default path.
TEST(ExibirMensagemPadrao, TheSoundFileDefaultsToTheDesignPath) {
    qunsetenv("STATION_ERROR_SOUND");
    EXPECT_EQ(dialogs::arquivoSomErro(), QStringLiteral("c:\\work\\Erro.wav"));
}

}  // namespace
