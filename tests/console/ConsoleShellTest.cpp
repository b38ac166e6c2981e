/*
 * Tests the console window's shell around a shared host database fixture. The first test opens the
 * window under a station name and a frozen server clock, then checks the fields filled on show. It
 * then checks that closing frees the window and clears the global pointer
 * `F_ProducaoAutomatizada`. The second test checks that a show whose clock read fails leaves the
 * window visible and stopped.
 */
#include "console/ModeloConsole.h"
#include "console/U_ProducaoAutomatizada.h"
#include "host/BancoTeste.h"
#include "host/RotinasEstacao.h"

#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>

using namespace erpdb::teste;

namespace {

class ConsoleShell : public BancoHost {};

TEST_F(ConsoleShell, ShowsTheStationAndTheServersDate) {
    // The name is given in lower case on purpose; the station field is expected to show it
    // upper-cased.
    qputenv("ClientName", "pesagem-02");
    // The clock is frozen at 01:30, but the production date below is expected at 00:00 of the same
    // day, so the time part is dropped when the date is taken.
    engine::ServerClock::freeze(conexao(),
                                engine::toDayCount(QDateTime(QDate(2026, 7, 1), QTime(1, 30))));
    auto* janela = new console::TF_ProducaoAutomatizada;
    // `QPointer` turns null when the object is destroyed, which is how the test sees that closing
    // really freed the window.
    QPointer<console::TF_ProducaoAutomatizada> vigia(janela);
    // Constructing the window alone is expected to set the global reference to it.
    EXPECT_EQ(console::F_ProducaoAutomatizada, janela);
    // Before show the progress field reads "Parado"; show is what changes it to the waiting text
    // checked below.
    EXPECT_EQ(janela->findChild<QLineEdit*>(QStringLiteral("edtprogresso"))->text(),
              QStringLiteral("Parado"));

    janela->show();

    // The demo's first line is an Aplipack line.
    EXPECT_EQ(janela->windowTitle(),
              QStringLiteral("Produção Automática - Conexão Balança/Leitor Serial"));
    EXPECT_EQ(janela->findChild<QLineEdit*>(QStringLiteral("edtestacao"))->text(),
              QStringLiteral("PESAGEM-02"));
    EXPECT_FALSE(janela->findChild<QLineEdit*>(QStringLiteral("edtestacao"))->isEnabled());
    EXPECT_EQ(janela->findChild<QDateEdit*>(QStringLiteral("cxDateEdit1"))->date(),
              QDate(2026, 7, 1));
    EXPECT_EQ(janela->findChild<QLineEdit*>(QStringLiteral("edtprogresso"))->text(),
              QStringLiteral("Aguardando iniciar o processo..."));
    EXPECT_EQ(janela->modelo().dataProducao(),
              engine::toDayCount(QDateTime(QDate(2026, 7, 1), QTime(0, 0))));

    // Closing frees the console and clears its global reference.
    janela->close();
    // Closing a window that deletes itself only posts a deferred delete, so that event is
    // delivered here for the deletion to happen before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(vigia.isNull());
    EXPECT_TRUE(console::F_ProducaoAutomatizada.isNull());
    // The environment variable is process-wide, so it is removed for later tests in the same run.
    qunsetenv("ClientName");
}

TEST_F(ConsoleShell, AShowThatFailsIsReportedNotThrown) {
    // With no database handle the server clock read inside show fails.
    dataBase().setHandle(nullptr);  // the server's clock cannot be read
    console::TF_ProducaoAutomatizada janela;
    // The window lives on the stack, so it must not be scheduled for deletion if it closes.
    janela.setAttribute(Qt::WA_DeleteOnClose, false);
    janela.show();  // the error goes to the operator; the window stays usable
    EXPECT_TRUE(janela.isVisible());
    // The progress text is still "Parado", so the failure stopped show before the step that sets
    // the waiting text.
    EXPECT_EQ(janela.findChild<QLineEdit*>(QStringLiteral("edtprogresso"))->text(),
              QStringLiteral("Parado"));
}

}  // namespace
