// erp-host: stands in for the ERP host. It opens the ERP database through the engine,
// leaves the "*BDE*" connection parameter rows a real host leaves, loads the station
// library with dlopen and calls DBSync, Ex_F_ProducaoAutomatizada and LibExit in that order.
// Without a display it runs Qt on the offscreen platform (the station then answers its own
// message boxes and prints them).
#include "OpcoesHost.h"

#include "LinhaComando.h"
#include "engine/Database.h"
#include "engine/PostgresConnection.h"
#include "engine/Query.h"
#include "engine/SqliteConnection.h"
#include "erpdb/ErpDb.h"
#include "host/BancoDados.h"
#include "host/Formatos.h"
#include "host/U_Datamodule_Library.h"
#include "labels/DesenhoZpl.h"
#include "labels/EtiquetaTeste.h"
#include "labels/U_EtiquetaZPL.h"

#include <dlfcn.h>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTextStream>
#include <QTimer>
#include <QWidget>
#include <csignal>
#include <stdexcept>

namespace {

// Set by SIGTERM or SIGINT during --start: the run ends as after --run-ms.
volatile std::sig_atomic_t g_terminacaoPedida = 0;

extern "C" void pedirTerminacao(int) {
    g_terminacaoPedida = 1;
}

using DBSyncFn = void (*)(void*, engine::Connection*, void*);
using ExFProducaoAutomatizadaFn = void (*)(void*, unsigned char);
using LibExitFn = void (*)();

constexpr QLatin1StringView kUsuarioHost{"ORVEX_DEMO"};
constexpr QLatin1StringView kBancoHost{"ERP_HOST"};

QTextStream& saida() {
    static QTextStream fluxo(stdout);
    return fluxo;
}

// Off screen, the console is drawn on a screen of a common operator's size, so that the
// maximised console and its screenshot look as the operator sees them.
constexpr int kLarguraTela = 1366;
constexpr int kAlturaTela = 768;

// Gives the offscreen platform that screen through a settings file, which must live until
// the application object is made.
std::unique_ptr<QTemporaryFile> definirTelaOffscreen() {
    auto arquivo = std::make_unique<QTemporaryFile>();
    const QJsonObject tela{{QStringLiteral("name"), QStringLiteral("erp-host")},
                           {QStringLiteral("width"), kLarguraTela},
                           {QStringLiteral("height"), kAlturaTela}};
    // Window changes take effect at once, so that the console is at its maximised size when
    // it is seen visible.
    const QJsonObject configuracao{{QStringLiteral("synchronousWindowSystemEvents"), true},
                                   {QStringLiteral("windowFrameMargins"), false},
                                   {QStringLiteral("screens"), QJsonArray{tela}}};
    if (!arquivo->open() || arquivo->write(QJsonDocument(configuracao).toJson()) < 0 ||
        !arquivo->flush()) {
        throw std::runtime_error("cannot write the offscreen screen settings: " +
                                 arquivo->errorString().toStdString());
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(arquivo->fileName()));
    return arquivo;
}

// Without a display, Qt draws off screen. Returns the offscreen screen's settings file, to
// be kept until the application object exists.
std::unique_ptr<QTemporaryFile> prepararAmbiente() {
    const bool semTela =
        qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (semTela && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    // The demo plant is Brazilian: comma decimals, dot thousands.
    if (!qEnvironmentVariableIsSet("STATION_NUMBER_LOCALE")) {
        qputenv("STATION_NUMBER_LOCALE", "pt_BR");
    }
    // A platform given with options of its own is left as it is.
    if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen")) {
        return definirTelaOffscreen();
    }
    return nullptr;
}

// The ERP's database: a server's, or a file, made with the demo plant when it is missing.
std::unique_ptr<engine::Connection> abrirBanco(const QString& caminho) {
    if (engine::PostgresConnection::isUri(caminho) || QFileInfo::exists(caminho)) {
        return erpdb::conectar(caminho, kUsuarioHost);
    }
    auto conexao = erpdb::abrir(caminho, kUsuarioHost, true);
    erpdb::criarEsquema(*conexao);
    const QString senhaPapel = qEnvironmentVariable("STATION_ROLE_PASSWORD");
    if (!senhaPapel.isEmpty()) {
        erpdb::definirSenhaPapel(*conexao, senhaPapel);
    }
    erpdb::criarPlantaDemo(*conexao);
    saida() << "erp-host: created the demo database " << caminho << Qt::endl;
    return conexao;
}

// The host's session: its company, and the connection parameter rows it leaves for the
// library (the password is not among them: it is never stored in clear).
void prepararSessao(engine::Connection& conexao, const OpcoesHost& opcoes,
                    const QString& caminhoBanco) {
    engine::Query empresa(kBancoHost);
    empresa.setSql(QStringLiteral("BEGIN ORVEX.PKG_ORVEX.SET_EMPRESA(:empresa); END;"));
    empresa.ParamByName(QStringLiteral("empresa")).setAsFloat(opcoes.empresa);
    empresa.ExecSQL();

    // The library's design-time list, with this host's server, user, company and language.
    QList<std::pair<QString, QString>> parametros = {
        {QStringLiteral("SERVER NAME"), caminhoBanco},
        {QStringLiteral("USER NAME"), kUsuarioHost},
    };
    for (const QString& linha : host::TDataModule_Library::parametrosProjeto()) {
        const qsizetype igual = linha.indexOf(QLatin1Char('='));
        const QString nome = linha.left(igual);
        parametros.append({nome, nome == QLatin1String("DEFAULT COMPANY")
                                     ? QString::number(opcoes.empresa)
                                     : linha.mid(igual + 1)});
    }
    parametros.append({QStringLiteral("LANGUAGE"), opcoes.idioma});
    engine::Query limpar(kBancoHost);
    limpar.setSql(QStringLiteral("delete orvex.orvex_session where name like '*BDE*%'"));
    limpar.ExecSQL();
    int posicao = 0;
    for (const auto& [nome, valor] : parametros) {
        erpdb::gravarLinhaSessao(conexao, QStringLiteral("*BDE*") + nome, valor, ++posicao);
    }
}

// The loaded station library and its three exports.
class Biblioteca {
public:
    explicit Biblioteca(const QString& caminho) {
        m_handle = dlopen(QFile::encodeName(caminho).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!m_handle) {
            throw std::runtime_error(std::string("cannot load the station library: ") + dlerror());
        }
        DBSync = simbolo<DBSyncFn>("DBSync");
        Ex_F_ProducaoAutomatizada = simbolo<ExFProducaoAutomatizadaFn>("Ex_F_ProducaoAutomatizada");
        LibExit = simbolo<LibExitFn>("LibExit");
    }
    ~Biblioteca() { dlclose(m_handle); }
    Biblioteca(const Biblioteca&) = delete;
    Biblioteca& operator=(const Biblioteca&) = delete;

    DBSyncFn DBSync = nullptr;
    ExFProducaoAutomatizadaFn Ex_F_ProducaoAutomatizada = nullptr;
    LibExitFn LibExit = nullptr;

private:
    template <typename Funcao>
    Funcao simbolo(const char* nome) {
        void* endereco = dlsym(m_handle, nome);
        if (!endereco) {
            throw std::runtime_error(std::string("the station library lacks ") + nome);
        }
        return reinterpret_cast<Funcao>(endereco);
    }
    void* m_handle = nullptr;
};

// The station library: in an installed tree it lies at a fixed place relative to the host's
// own folder (so an unpacked or relocated tree works too); in the build tree, where the build
// put it.
QString bibliotecaPadrao() {
    const QString pastaHost =
        QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).path();
    const QString instalada =
        QDir(pastaHost).filePath(QStringLiteral(ERP_HOST_BIBLIOTECA_INSTALADA));
    return QFileInfo::exists(instalada) ? QDir::cleanPath(instalada)
                                        : QStringLiteral(ERP_HOST_BIBLIOTECA);
}

int& argcVazio() {
    static int argc = 0;
    return argc;
}

QWidget* consoleVisivel() {
    for (QWidget* janela : QApplication::topLevelWidgets()) {
        if (janela->objectName() == QLatin1String("TF_ProducaoAutomatizada") &&
            janela->isVisible()) {
            return janela;
        }
    }
    return nullptr;
}

// Watches for the console: once it shows, writes the screenshot and arms the close timer.
class ObservadorConsole : public QObject {
public:
    explicit ObservadorConsole(const OpcoesHost& opcoes) : m_opcoes(opcoes) {
        connect(&m_procura, &QTimer::timeout, this, &ObservadorConsole::procurar);
        m_procura.start(20);
    }
    bool consoleAberto() const { return m_aberto; }

private:
    void procurar() {
        QWidget* console = consoleVisivel();
        if (!console) {
            return;
        }
        m_procura.stop();
        m_aberto = true;
        saida() << "erp-host: console open: " << console->windowTitle() << Qt::endl;
        if (!escolherLinhaEData(console)) {
            m_falhou = true;
            console->close();
            return;
        }
        if (m_opcoes.iniciar) {
            iniciarProducao(console);
            return;
        }
        if (!escreverCapturaTela(console)) {
            // What was asked cannot be done: the run fails.
            m_falhou = true;
            console->close();
            return;
        }
        if (!m_opcoes.tabelaErrosPdf.isEmpty()) {
            escreverTabelaErros(console);
            return;
        }
        if (m_opcoes.fecharAposMs) {
            QPointer<QWidget> alvo(console);
            QTimer::singleShot(*m_opcoes.fecharAposMs, this, [alvo] {
                if (alvo) {
                    alvo->close();
                }
            });
        }
    }

    // --line and --date, through the console's own entry points for a driving host. False
    // when the console has no such line.
    bool escolherLinhaEData(QWidget* console) {
        if (m_opcoes.data.isValid()) {
            QMetaObject::invokeMethod(console, "definirData", Q_ARG(QDate, m_opcoes.data));
        }
        if (!m_opcoes.linha) {
            return true;
        }
        bool escolhida = false;
        QMetaObject::invokeMethod(console, "escolherLinhaPorId", Q_RETURN_ARG(bool, escolhida),
                                  Q_ARG(double, *m_opcoes.linha));
        if (!escolhida) {
            QTextStream(stderr) << "erp-host: the console has no line " << *m_opcoes.linha
                                << Qt::endl;
            return false;
        }
        QMetaObject::invokeMethod(console, "btnatualizarClick");
        saida() << "erp-host: line " << *m_opcoes.linha << " chosen" << Qt::endl;
        return true;
    }

    // --start: presses "Iniciar", then follows the line until its end.
    void iniciarProducao(QWidget* console) {
        m_inicioEventos = ultimoEvento();
        bool rodando = false;
        QMetaObject::invokeMethod(console, "definirProducao", Q_RETURN_ARG(bool, rodando),
                                  Q_ARG(bool, true));
        if (!rodando) {
            QTextStream(stderr) << "erp-host: production did not start on line " << *m_opcoes.linha
                                << Qt::endl;
            encerrarExecucao(console, true);
            return;
        }
        saida() << "erp-host: production started on line " << *m_opcoes.linha << Qt::endl;
        std::signal(SIGTERM, pedirTerminacao);
        std::signal(SIGINT, pedirTerminacao);
        m_relogio.start();
        QPointer<QWidget> alvo(console);
        connect(&m_acompanhamento, &QTimer::timeout, this, [this, alvo] {
            if (alvo) {
                acompanhar(alvo);
            }
        });
        m_acompanhamento.start(kAcompanhamentoMs);
    }

    // Shows progress; stops the line once the run is over, or notes that it stopped alone.
    void acompanhar(QWidget* console) {
        int caixas = m_caixasVistas;
        try {
            caixas = caixasRegistradas();
        } catch (const std::exception& erro) {
            // The database server may be restarting: the line decides whether it goes on, the
            // next look counts again.
            QTextStream(stderr) << "erp-host: cannot count the boxes recorded: " << erro.what()
                                << Qt::endl;
        }
        if (caixas != m_caixasVistas) {
            m_caixasVistas = caixas;
            saida() << "erp-host: " << caixas << " boxes recorded" << Qt::endl;
        }
        bool rodando = false;
        QMetaObject::invokeMethod(console, "producaoRodando", Q_RETURN_ARG(bool, rodando));
        if (!rodando) {
            QTextStream(stderr) << "erp-host: production stopped on its own" << Qt::endl;
            encerrarExecucao(console, true);
            return;
        }
        if (m_opcoes.pararAposCaixas && caixas >= *m_opcoes.pararAposCaixas &&
            !m_ultimaCaixa.isValid()) {
            m_ultimaCaixa.start();
        }
        // The last box's reply and labels follow its row: they go out before "Parar".
        const bool caixasFeitas = m_ultimaCaixa.isValid() && m_ultimaCaixa.elapsed() >= kFolgaMs;
        const bool tempoEsgotado = m_opcoes.rodarMs && m_relogio.elapsed() >= *m_opcoes.rodarMs;
        if (caixasFeitas || tempoEsgotado || g_terminacaoPedida != 0) {
            QMetaObject::invokeMethod(console, "definirProducao", Q_RETURN_ARG(bool, rodando),
                                      Q_ARG(bool, false));
            saida() << "erp-host: production stopped" << Qt::endl;
            encerrarExecucao(console, false);
        }
    }

    // The run's end: the summary, the last refresh of the grid, the screenshot, the close.
    void encerrarExecucao(QWidget* console, bool falhou) {
        m_acompanhamento.stop();
        m_falhou = falhou;
        escreverResumo();
        QMetaObject::invokeMethod(console, "btnatualizarClick");
        if (!escreverCapturaTela(console)) {
            m_falhou = true;
        }
        console->close();
    }

    // The outcomes recorded since the run began, one line per error code or message.
    void escreverResumo() const {
        engine::Query resumo(kBancoHost);
        resumo.setSql(
            QStringLiteral("SELECT desfecho, COUNT(*) quantidade\n"
                           "  FROM (SELECT CASE WHEN mensagem_erro LIKE 'ERROR\\_%' ESCAPE '\\'\n"
                           "                    THEN SUBSTR(mensagem_erro, 1, 10)\n"
                           "                    ELSE NVL(mensagem_erro, '?') END desfecho\n"
                           "          FROM orvex_pcp.producao_automatica\n"
                           "         WHERE id_producao_automatica > :inicio)\n"
                           " GROUP BY desfecho ORDER BY 1"));
        resumo.ParamByName(QStringLiteral("inicio")).setAsFloat(m_inicioEventos);
        resumo.Open();
        for (; !resumo.Eof(); resumo.Next()) {
            saida() << "erp-host: outcome " << resumo.Fields(0).asString().trimmed() << ": "
                    << resumo.Fields(1).asInteger() << Qt::endl;
        }
    }

    static double ultimoEvento() {
        engine::Query consulta(kBancoHost);
        consulta.setSql(QStringLiteral(
            "SELECT NVL(MAX(id_producao_automatica), 0) FROM orvex_pcp.producao_automatica"));
        consulta.Open();
        return consulta.Fields(0).asFloat();
    }

    // Boxes with an outcome since the run began: a failed label's row follows its box's
    // success row and is not a box of its own.
    int caixasRegistradas() const {
        engine::Query consulta(kBancoHost);
        consulta.setSql(QStringLiteral(
            "SELECT COUNT(*) FROM orvex_pcp.producao_automatica\n"
            " WHERE id_producao_automatica > :inicio\n"
            "   AND (id_lote_entrada IS NULL OR mensagem_erro = 'Gerado Lote Entrada')"));
        consulta.ParamByName(QStringLiteral("inicio")).setAsFloat(m_inicioEventos);
        consulta.Open();
        return int(consulta.Fields(0).asInteger());
    }

    // --screenshot: the console as PNG. False, with the reason, when it cannot be written.
    bool escreverCapturaTela(QWidget* console) {
        if (m_opcoes.capturaTela.isEmpty()) {
            return true;
        }
        // Written in full or not at all.
        QSaveFile arquivo(m_opcoes.capturaTela);
        if (!arquivo.open(QIODevice::WriteOnly) || !console->grab().save(&arquivo, "PNG") ||
            !arquivo.commit()) {
            QTextStream(stderr) << "erp-host: cannot write the screenshot " << m_opcoes.capturaTela
                                << ": " << arquivo.errorString() << Qt::endl;
            return false;
        }
        saida() << "erp-host: screenshot written to " << m_opcoes.capturaTela << Qt::endl;
        return true;
    }

    // --error-table-pdf: the console writes its error table, then it closes.
    void escreverTabelaErros(QWidget* console) {
        bool escrita = false;
        QMetaObject::invokeMethod(console, "gerarTabelaErrosPdf", Q_RETURN_ARG(bool, escrita),
                                  Q_ARG(QString, m_opcoes.tabelaErrosPdf));
        if (escrita) {
            saida() << "erp-host: error table written to " << m_opcoes.tabelaErrosPdf << Qt::endl;
        } else {
            QTextStream(stderr) << "erp-host: cannot write " << m_opcoes.tabelaErrosPdf << Qt::endl;
            m_falhou = true;
        }
        console->close();
    }

public:
    bool falhou() const { return m_falhou; }

private:
    static constexpr int kAcompanhamentoMs = 200;
    static constexpr int kFolgaMs = 1500;

    bool m_falhou = false;
    OpcoesHost m_opcoes;
    QTimer m_procura;
    QTimer m_acompanhamento;
    QElapsedTimer m_relogio;
    QElapsedTimer m_ultimaCaixa;  // since the box that completed the run was recorded
    double m_inicioEventos = 0;
    int m_caixasVistas = -1;
    bool m_aberto = false;
};

// One label through a real label job, on the host's own connection: the station's label
// unit runs here as the reading thread would run it.
int imprimirEtiquetaTeste(const OpcoesHost& opcoes) {
    auto conexao = abrirBanco(opcoes.banco);
    engine::Database banco(host::kBancoDados);
    banco.setHandle(conexao.get());
    host::aplicarFormatosProcesso();
    const bool impressa = labels::ImprimirEtiquetaTeste(*opcoes.layoutTeste, opcoes.portaTeste);
    banco.setHandle(nullptr);
    saida() << "erp-host: test label of layout " << *opcoes.layoutTeste
            << (impressa ? " printed on " : " not printed on ") << opcoes.portaTeste << Qt::endl;
    return impressa ? 0 : 1;
}

// The picture of the label --test-label would print: the same record through a real label
// job, printed to a file on a copy of the database, so that the preview takes no box number
// and stamps no layout's use.
int desenharEtiquetaTeste(const OpcoesHost& opcoes) {
    if (engine::PostgresConnection::isUri(opcoes.banco)) {
        throw std::runtime_error(
            "--preview-label works on a copy of the database: it needs a "
            "database file");
    }
    abrirBanco(opcoes.banco);  // creates the demo database when it is missing
    QTemporaryDir pasta;
    const QString copia = QDir(pasta.path()).filePath(QStringLiteral("previa.db"));
    const QString arquivoZpl = QDir(pasta.path()).filePath(QStringLiteral("etiqueta.zpl"));
    if (!pasta.isValid() || !QFile::copy(opcoes.banco, copia)) {
        throw std::runtime_error("cannot copy the database for the preview");
    }
    auto conexao = erpdb::abrir(copia, kUsuarioHost);
    engine::Database banco(host::kBancoDados);
    banco.setHandle(conexao.get());
    host::aplicarFormatosProcesso();
    const bool impressa = labels::ImprimirEtiquetaTeste(*opcoes.layoutPrevia, arquivoZpl);
    const int dpi = labels::DpiDaResolucao(labels::ResolucaoDaEstacao());
    banco.setHandle(nullptr);
    QFile zpl(arquivoZpl);
    if (!impressa || !zpl.open(QIODevice::ReadOnly)) {
        saida() << "erp-host: the label of layout " << *opcoes.layoutPrevia << " was not made"
                << Qt::endl;
        return 1;
    }
    for (const QString& problema : labels::GravarPngZpl(zpl.readAll(), dpi, opcoes.pngPrevia)) {
        saida() << "erp-host: " << problema << Qt::endl;
    }
    saida() << "erp-host: label of layout " << *opcoes.layoutPrevia << " drawn at " << dpi
            << " dpi in " << opcoes.pngPrevia << Qt::endl;
    return 0;
}

int executar(const OpcoesHost& opcoes) {
    const auto telaOffscreen = prepararAmbiente();
    if (opcoes.layoutTeste) {
        QCoreApplication aplicacao(argcVazio(), nullptr);
        return imprimirEtiquetaTeste(opcoes);
    }
    if (opcoes.layoutPrevia) {
        QGuiApplication aplicacao(argcVazio(), nullptr);  // fonts, for the picture
        return desenharEtiquetaTeste(opcoes);
    }
    auto conexao = abrirBanco(opcoes.banco);
    engine::Database bancoHost(kBancoHost);
    bancoHost.setHandle(conexao.get());
    prepararSessao(*conexao, opcoes,
                   engine::PostgresConnection::isUri(opcoes.banco)
                       ? opcoes.banco
                       : QFileInfo(opcoes.banco).absoluteFilePath());

    Biblioteca biblioteca(opcoes.biblioteca.isEmpty() ? bibliotecaPadrao() : opcoes.biblioteca);
    biblioteca.DBSync(nullptr, conexao.get(), nullptr);
    bool falhou = false;
    {
        // The library made the application object when it loaded: the host has none.
        ObservadorConsole observador(opcoes);
        biblioteca.Ex_F_ProducaoAutomatizada(nullptr, opcoes.modal ? 1 : 0);
        if (!opcoes.modal) {
            if (QWidget* console = consoleVisivel()) {
                QObject::connect(console, &QObject::destroyed, qApp, &QCoreApplication::quit);
                QApplication::exec();
            }
        }
        falhou = observador.falhou();
    }
    biblioteca.LibExit();
    bancoHost.setHandle(nullptr);
    return falhou ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        const auto opcoes = OpcoesHost::ler(ferramentas::argumentosDoPrograma(argc, argv));
        return opcoes ? executar(*opcoes) : 0;
    } catch (const ferramentas::ErroUso& erro) {
        return ferramentas::relatarErroUso(QStringLiteral("erp-host"), erro);
    } catch (const std::exception& erro) {
        QTextStream(stderr) << "erp-host: " << erro.what() << Qt::endl;
        return 1;
    }
}
