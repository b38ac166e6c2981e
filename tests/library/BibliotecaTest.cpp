// The library's lifecycle as a host sees it: each test is one session of the host, from the
// first export call (there is no application object, so the library makes its own) to
// LibExit. The tests pass one per process and all in one process.
#include "console/U_ProducaoAutomatizada.h"
#include "engine/Database.h"
#include "engine/FormatSettings.h"
#include "engine/Query.h"
#include "engine/SqliteConnection.h"
#include "erpdb/ErpDb.h"
#include "host/BancoDados.h"
#include "host/Operador.h"
#include "host/U_Datamodule_Library.h"
#include "library/library_main.h"
#include "support/Excecao.h"
#include "support/OperadorGravador.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

namespace {

const QString kAvisoRelogio = QStringLiteral(
    ".:: Advertência ::.: Data/hora do servidor é muito diferente do computador local.");

class Biblioteca : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_pasta.isValid());
        conexao = erpdb::abrir(m_pasta.filePath(QStringLiteral("erp.db")),
                               QString::fromUtf16(erpdb::usuarioDemo), true);
        erpdb::criarEsquema(*conexao);
        hostDb = std::make_unique<engine::Database>(QStringLiteral("Host"));
        hostDb->setHandle(conexao.get());
        operador = &OperadorGravador::instalar();
    }
    void TearDown() override { LibExit(); }

    void linhaSessao(const QString& nome, const QString& valor, int posicao) {
        erpdb::gravarLinhaSessao(*conexao, nome, valor, posicao);
    }
    qint64 linhasBde() {
        engine::Query query(QStringLiteral("Host"));
        query.setSql(
            QStringLiteral("select count(*) from orvex.orvex_session where name like '*BDE*%'"));
        query.Open();
        return query.Fields(0).asInteger();
    }
    void relogioServidorAdiantado(double minutos) {
        engine::ServerClock::setOffsetMinutes(*conexao, minutos);
    }

    // Opens the console modally and closes it from inside its own wait; true when it was
    // shown modal.
    bool abrirModalEFechar() {
        bool mostradoModal = false;
        QTimer::singleShot(0, [&] {
            if (auto* console = console::F_ProducaoAutomatizada.data()) {
                mostradoModal = console->isVisible() && console->isModal();
                console->close();
            }
        });
        Ex_F_ProducaoAutomatizada(nullptr, 1);
        return mostradoModal;
    }

    OperadorGravador* operador = nullptr;
    std::unique_ptr<engine::SqliteConnection> conexao;
    std::unique_ptr<engine::Database> hostDb;

private:
    QTemporaryDir m_pasta;
};

TEST_F(Biblioteca, TheFirstExportStartsTheLibrary) {
    // Nothing runs when the library is loaded: no application, no module yet.
    EXPECT_EQ(QCoreApplication::instance(), nullptr);
    EXPECT_EQ(host::DataModule_Library, nullptr);
    // Never synchronised, so the console cannot read the server clock; the call has started
    // the library all the same.
    EXPECT_THROW(Ex_F_ProducaoAutomatizada(nullptr, 1), std::exception);
    EXPECT_NE(qobject_cast<QApplication*>(QCoreApplication::instance()), nullptr);
    ASSERT_NE(host::DataModule_Library, nullptr);
    EXPECT_EQ(engine::Database::find(host::kBancoDados), &host::DataModule_Library->Database1());
    EXPECT_FALSE(host::DataModule_Library->Database1().connected());
    EXPECT_EQ(engine::FormatSettings::current().shortDateFormat, QStringLiteral("dd/MM/yyyy"));
    // This test process fixes the American separators (STATION_NUMBER_LOCALE=en_US), so
    // they show that the setting was applied at load and not overwritten afterwards.
    EXPECT_EQ(engine::FormatSettings::current().decimalSeparator, QLatin1Char('.'));
    EXPECT_EQ(engine::FormatSettings::current().thousandSeparator, QLatin1Char(','));
}

TEST_F(Biblioteca, DBSyncAdoptsTheConnectionAndConsumesTheRows) {
    linhaSessao(QStringLiteral("*BDE*USER NAME"), QStringLiteral("ORVEX_DEMO"), 2);
    linhaSessao(QStringLiteral("*BDE*LANGUAGE"), QStringLiteral("3"), 1);

    DBSync(nullptr, conexao.get(), nullptr);

    EXPECT_EQ(host::DataModule_Library->Database1().handle(), conexao.get());
    EXPECT_EQ(host::DataModule_Library->Database1().params(),
              (QStringList{QStringLiteral("LANGUAGE=3"), QStringLiteral("USER NAME=ORVEX_DEMO")}));
    EXPECT_EQ(host::DataModule_Library->siLangDispatcher_Main().idiomaAtivo(), 3);
    EXPECT_EQ(linhasBde(), 0);

    // Called again, it does it all again: no rows now, so language 1 and an empty list.
    DBSync(nullptr, conexao.get(), nullptr);
    EXPECT_TRUE(host::DataModule_Library->Database1().params().isEmpty());
    EXPECT_EQ(host::DataModule_Library->siLangDispatcher_Main().idiomaAtivo(), 1);
    EXPECT_TRUE(conexao->isOpen());
}

TEST_F(Biblioteca, ModalConsoleRefusedWhenTheServerClockIsMoreThanThreeHoursAway) {
    DBSync(nullptr, conexao.get(), nullptr);
    for (const double minutos : {181.0, -181.0}) {
        operador->limpar();
        relogioServidorAdiantado(minutos);
        EXPECT_FALSE(abrirModalEFechar()) << minutos;
        EXPECT_EQ(operador->linhas(), QStringList{kAvisoRelogio}) << minutos;
        EXPECT_TRUE(console::F_ProducaoAutomatizada.isNull()) << "the refused console is freed";
    }
}

TEST_F(Biblioteca, ModalConsoleOpensWithinThreeHours) {
    DBSync(nullptr, conexao.get(), nullptr);
    for (const double minutos : {179.0, -179.0, 0.0}) {
        EXPECT_TRUE(abrirModalEFechar()) << minutos;
        EXPECT_TRUE(operador->linhas().isEmpty()) << minutos;
        EXPECT_TRUE(console::F_ProducaoAutomatizada.isNull()) << "freed after it closed";
        relogioServidorAdiantado(minutos);
    }
}

TEST_F(Biblioteca, NonModalConsoleSkipsTheClockCheck) {
    DBSync(nullptr, conexao.get(), nullptr);
    relogioServidorAdiantado(600);
    Ex_F_ProducaoAutomatizada(nullptr, 0);
    QPointer<console::TF_ProducaoAutomatizada> aberto = console::F_ProducaoAutomatizada;
    ASSERT_FALSE(aberto.isNull());
    EXPECT_TRUE(aberto->isVisible());
    EXPECT_FALSE(aberto->isModal());
    EXPECT_TRUE(operador->linhas().isEmpty());
    aberto->close();  // the console frees itself
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(aberto.isNull());
}

TEST_F(Biblioteca, AServerClockFailureReachesTheHostAndFreesTheConsole) {
    // Never synchronised: "Data_Base" has no connection, so the clock cannot be read.
    EXPECT_THROW(Ex_F_ProducaoAutomatizada(nullptr, 1), std::exception);
    EXPECT_TRUE(console::F_ProducaoAutomatizada.isNull());
}

TEST_F(Biblioteca, LibExitReleasesAndClearsEveryReference) {
    DBSync(nullptr, conexao.get(), nullptr);
    Ex_F_ProducaoAutomatizada(nullptr, 0);  // a console still open at exit
    ASSERT_FALSE(console::F_ProducaoAutomatizada.isNull());

    LibExit();

    EXPECT_TRUE(console::F_ProducaoAutomatizada.isNull());
    EXPECT_EQ(host::DataModule_Library, nullptr);
    EXPECT_EQ(engine::Database::find(host::kBancoDados), nullptr);
    EXPECT_EQ(QCoreApplication::instance(), nullptr);  // the library's own application
    EXPECT_TRUE(conexao->isOpen());                    // the host's connection is the host's
}

TEST_F(Biblioteca, AConnectionTheHostDroppedIsNeverUsed) {
    DBSync(nullptr, conexao.get(), nullptr);
    hostDb->setHandle(nullptr);
    conexao.reset();  // the host closes and frees its connection, the library still loaded

    EXPECT_EQ(host::DataModule_Library->Database1().handle(), nullptr);
    EXPECT_EQ(mensagemDaExcecao([] { Ex_F_ProducaoAutomatizada(nullptr, 1); }),
              QStringLiteral("Database 'Data_Base' is not connected"));
    EXPECT_TRUE(console::F_ProducaoAutomatizada.isNull());
}

}  // namespace
