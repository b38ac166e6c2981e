/*
 * Tests the standard message by letting an Observador poll every 10 ms for the modal window, read
 * its label, font size and buttons, and then click OK, so that the blocking ExibirMensagemPadrao
 * call returns. A missing sound file falls back to one counted beep, a false sound flag makes no
 * sound, and the external player must not inherit the password variables set on the process.
 * Variables put in the environment are taken out at the end of each test, so later tests do not
 * see them.
 */
#include "Bipes.h"
#include "dialogs/U_MensagemPadrao.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

namespace {

// Closes the modal standard message as soon as it shows, remembering what it showed.
class Observador {
public:
    Observador() {
        // ExibirMensagemPadrao blocks, so the timer fires from inside the dialog's own event loop;
        // it stops at the first hit, so the dialog is answered only once.
        QObject::connect(&m_procura, &QTimer::timeout, [this] { responder(); });
        m_procura.start(10);
    }
    QString texto;
    int tamanho = 0;
    // The defaults are the opposite of the expected results, so an observer that never found the
    // window fails the checks.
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
    // A file named in an empty temporary folder never exists, which forces the fallback beep.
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

// The error sound's player is a child of the station: it gets the station's environment
// without a secret the station was given. A player that writes down its environment shows it.
TEST(ExibirMensagemPadrao, TheSoundPlayerGetsNoSecret) {
    QTemporaryDir pasta;
    const QString som = pasta.filePath(QStringLiteral("Erro.wav"));
    const QString tocador = pasta.filePath(QStringLiteral("tocador.sh"));
    const QString ambiente = pasta.filePath(QStringLiteral("ambiente.txt"));
    {
        // An empty sound file is enough for the player path to be taken.
        QFile(som).open(QIODevice::WriteOnly);
        QFile script(tocador);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The script writes the environment to a temporary file and then renames it, so the file
        // only appears once it is complete and the wait loop never reads half of it.
        script.write("#!/bin/sh\nenv > \"$0.tmp\" && mv \"$0.tmp\" " + QFile::encodeName(ambiente) +
                     "\n");
        script.close();
        // Without the owner's execute bit the script could not run as the player.
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const char* const segredos[] = {"PGPASSWORD", "PGPASSFILE", "STATION_ROLE_PASSWORD",
                                    "STATION_ROLE_PASSWORD_FILE"};
    for (const char* segredo : segredos) {
        qputenv(segredo, "SEGREDO123");
    }
    qputenv("STATION_ERROR_SOUND", QFile::encodeName(som));
    qputenv("STATION_SOUND_PLAYER", QFile::encodeName(tocador));

    Bipes bipes;
    Observador observador;
    dialogs::ExibirMensagemPadrao(QStringLiteral("Balança não localizada"), 12, true);
    // The player runs on its own, so the test waits up to 10 s, polling every 20 ms, for its file.
    QDeadlineTimer limite(10000);
    while (!QFile::exists(ambiente) && !limite.hasExpired()) {
        QThread::msleep(20);
    }
    // The variables are removed before the assertions, so a failed ASSERT cannot leave them set.
    for (const char* segredo : segredos) {
        qunsetenv(segredo);
    }
    qunsetenv("STATION_ERROR_SOUND");
    qunsetenv("STATION_SOUND_PLAYER");

    // A player that ran means no fallback beep.
    EXPECT_EQ(bipes.quantos(), 0);
    QFile lido(ambiente);
    ASSERT_TRUE(lido.open(QIODevice::ReadOnly)) << "the player did not run";
    const QByteArray texto = lido.readAll();
    EXPECT_FALSE(texto.contains("SEGREDO123")) << texto.toStdString();
    // This proves the dump is the player's real environment: the station's own sound variable is
    // in it.
    EXPECT_TRUE(texto.contains("STATION_ERROR_SOUND=")) << texto.toStdString();
}

}  // namespace
