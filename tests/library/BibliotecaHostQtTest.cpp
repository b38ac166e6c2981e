// A host that has its own Qt application loads the library: the library uses that
// application object and leaves it alive at LibExit.
#include "erpdb/BancoTeste.h"
#include "erpdb/Consulta.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <QApplication>
#include <QPointer>
#include <QWidget>

namespace {

using DBSyncFn = void (*)(void*, engine::Connection*, void*);
using ExFProducaoAutomatizadaFn = void (*)(void*, unsigned char);
using LibExitFn = void (*)();

// Walks the host application's top-level widgets and matches by object name, so the console the
// library opened is found without any symbol from the library; returns null when no such window is
// open.
QWidget* consoleAberto() {
    for (QWidget* janela : QApplication::topLevelWidgets()) {
        if (janela->objectName() == QLatin1String("TF_ProducaoAutomatizada")) {
            return janela;
        }
    }
    return nullptr;
}

TEST(BibliotecaHostQt, UsesTheHostsApplicationAndLeavesItAlive) {
    QCoreApplication* aplicacaoHost = QCoreApplication::instance();
    erpdb::teste::BancoTeste banco;  // the host's connection
    erpdb::teste::executar(
        QStringLiteral("insert into orvex.orvex_session (name, c_value, n_value) "
                       "values ('*BDE*LANGUAGE', '2', 1)"));

    // RTLD_NOW resolves every symbol when the library is loaded, and RTLD_LOCAL keeps the
    // library's symbols out of the global namespace.
    void* biblioteca = dlopen(PRODUCAO_AUTOMATICA, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(biblioteca, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<DBSyncFn>(dlsym(biblioteca, "DBSync"));
    auto exF =
        reinterpret_cast<ExFProducaoAutomatizadaFn>(dlsym(biblioteca, "Ex_F_ProducaoAutomatizada"));
    auto libExit = reinterpret_cast<LibExitFn>(dlsym(biblioteca, "LibExit"));
    ASSERT_TRUE(dbSync && exF && libExit);
    // Loading and resolving the exports must not create a second application object.
    EXPECT_EQ(QCoreApplication::instance(), aplicacaoHost);

    // DBSync must consume the '*BDE*' session row inserted above, which is why the table count
    // must drop to zero.
    dbSync(nullptr, &banco.conexao(), nullptr);
    EXPECT_TRUE(erpdb::teste::valor(QStringLiteral("select count(*) from orvex.orvex_session"))
                    .toInteger() == 0);
    exF(nullptr, 0);
    QPointer<QWidget> console = consoleAberto();
    ASSERT_FALSE(console.isNull());
    EXPECT_TRUE(console->isVisible());

    // LibExit must free only the library's own objects: the host's application and connection must
    // survive it, as the checks after it show.
    libExit();
    EXPECT_TRUE(console.isNull());  // freed with the library's objects
    EXPECT_EQ(QCoreApplication::instance(), aplicacaoHost);
    dlclose(biblioteca);
    EXPECT_TRUE(banco.conexao().isOpen());
}

}  // namespace
