#include "library_main.h"

#include "console/U_ProducaoAutomatizada.h"
#include "devices/BibliotecaOpc.h"
#include "dialogs/OperadorQt.h"
#include "dialogs/U_Erro.h"
#include "engine/Connection.h"
#include "engine/Errors.h"
#include "engine/Variant.h"
#include "host/Formatos.h"
#include "host/Operador.h"
#include "host/RotinasEstacao.h"
#include "host/TratadorErros.h"
#include "host/U_Datamodule_Library.h"
#include "labels/U_GeraEtiquetaProducao.h"
#include "reading/TThreadLeitura.h"
#include "status/Contadores.h"
#include "status/ServidorEstado.h"

#include <dlfcn.h>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <utility>

namespace {

// The library's own application object, when the host has none.
int g_argc = 1;
char g_nomePrograma[] = "producao_automatica";
char* g_argv[] = {g_nomePrograma, nullptr};
QApplication* g_aplicacaoPropria = nullptr;

void garantirAplicacao() {
    if (!QCoreApplication::instance()) {
        // Without a display Qt would end the host's process: draw off screen instead.
        if (qEnvironmentVariableIsEmpty("DISPLAY") &&
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
            !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
            qputenv("QT_QPA_PLATFORM", "offscreen");
        }
        g_aplicacaoPropria = new QApplication(g_argc, g_argv);
        // The console is a window of the host's process: closing it must not end the
        // host's event loop.
        QApplication::setQuitOnLastWindowClosed(false);
    }
}

// A screen with no one in front of it (the offscreen platform) gets the headless operator,
// which answers every box at once.
void instalarOperador() {
    if (QGuiApplication::platformName() != QLatin1String("offscreen") &&
        qobject_cast<QApplication*>(QCoreApplication::instance())) {
        host::Operador::instalar(std::make_unique<dialogs::OperadorQt>());
    }
}

// The OPC library's folder: the host executable's, where the ERP keeps it, or, in an installed
// tree, this library's own folder, where the package puts it.
QString pastaBibliotecaOpc() {
    const QString pastaHost = QCoreApplication::applicationDirPath();
    if (QFileInfo::exists(QDir(pastaHost).filePath(devices::BibliotecaOpc::nomeArquivo()))) {
        return pastaHost;
    }
    static const char marcador = 0;
    Dl_info origem{};
    if (dladdr(&marcador, &origem) == 0 || origem.dli_fname == nullptr) {
        return pastaHost;  // the load then names the file it did not find
    }
    return QFileInfo(QFile::decodeName(origem.dli_fname)).absolutePath();
}

// The initialisation block: runs on the first export call (and again on the first call
// after LibExit), never from a static constructor, so it depends on no initialisation order.
void garantirIniciada() {
    if (host::DataModule_Library) {
        return;
    }
    garantirAplicacao();
    instalarOperador();
    dialogs::CriarDialogoErro();
    host::DataModule_Library = new host::TDataModule_Library;
    try {
        host::DataModule_Library->DataModuleCreate(QCoreApplication::applicationDirPath());
    } catch (const std::exception& erro) {
        // Loading must never bring the host down: the grid keeps its built-in texts.
        host::Operador::atual().mensagem(host::kTituloAdvertencia(), QString::fromUtf8(erro.what()),
                                         host::Operador::Icone::Advertencia);
    }
    host::aplicarFormatosProcesso();
    // "Iniciar" runs the line's own reading thread: the whole production cycle.
    reading::OpcoesLeitura opcoes;
    opcoes.pastaBibliotecaOpc = pastaBibliotecaOpc();
    reading::instalarFabricaLeitura(std::move(opcoes));
    // The counters are fed whether or not the status endpoint serves them.
    engine::setWriteLockObserver(status::esperaTravaEscrita);
    status::iniciarServidorEstado();
}

}  // namespace

namespace host {

void AbrirConsole(console::TF_ProducaoAutomatizada* consoleForm, bool modal) {
    QPointer<console::TF_ProducaoAutomatizada> janela(consoleForm);
    double dataHoraServidor = 0;
    try {
        dataHoraServidor = DataHoraServidor();
    } catch (...) {
        delete janela.data();  // never shown: nothing else would free it
        throw;
    }
    const double dataHoraLocal = engine::toDayCount(QDateTime::currentDateTime());
    if (!modal) {
        janela->showMaximized();
        return;
    }
    if (relogiosMuitoDiferentes(dataHoraServidor, dataHoraLocal)) {
        Operador::atual().mensagem(
            kTituloAdvertencia(),
            QStringLiteral("Data/hora do servidor é muito diferente do computador local."),
            Operador::Icone::Advertencia);
    } else {
        QEventLoop espera;
        QObject::connect(janela, &QObject::destroyed, &espera, &QEventLoop::quit);
        janela->setWindowModality(Qt::ApplicationModal);
        janela->showMaximized();
        espera.exec();
    }
    delete janela.data();
}

}  // namespace host

extern "C" {

void DBSync(void*, engine::Connection* conexaoHost, void*) {
    garantirIniciada();
    dialogs::InstalarDialogoErro();
    host::DataModule_Library->AdotarConexaoHost(conexaoHost);
}

void Ex_F_ProducaoAutomatizada(void*, unsigned char modal) {
    garantirIniciada();
    if (!qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // A host with a windowless Qt application cannot show the console; Qt would end
        // the host's process for a window made without one.
        throw engine::Error(QStringLiteral(
            "O console precisa de uma aplicação com janelas (QApplication) no processo do host."));
    }
    auto* consoleForm = new console::TF_ProducaoAutomatizada;
    host::AbrirConsole(consoleForm, modal != 0);
}

void LibExit() {
    // The console runs its queries on the module's database: it goes first.
    delete console::F_ProducaoAutomatizada.data();
    console::F_ProducaoAutomatizada.clear();
    console::instalarFabricaThreadLeitura({});
    labels::PararTrabalhosEtiqueta(std::chrono::seconds(15));  // they use the database
    host::instalarTratadorErros(nullptr);
    dialogs::LiberarDialogoErro();
    host::TDataModule_Library* modulo = host::DataModule_Library;
    host::DataModule_Library = nullptr;
    delete modulo;
    host::Operador::instalar(nullptr);
    status::pararServidorEstado();
    if (g_aplicacaoPropria) {
        QApplication* aplicacao = g_aplicacaoPropria;
        g_aplicacaoPropria = nullptr;
        delete aplicacao;
    }
}

}  // extern "C"
