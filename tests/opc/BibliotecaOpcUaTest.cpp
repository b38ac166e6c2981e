// The OPC library's OPC UA backend through its entry points, against the PLC simulator
// behind its OPC UA face: which backend a server name selects, the node template, typed
// writes, source times, the bridge process's life, and secure sessions with a user name.

#include "EstacaoOpc.h"
#include "PlcOpcUaSimulado.h"
#include "ProtocoloPlc.h"
#include "SegurancaOpcUaTeste.h"

#include <QDir>
#include <QFile>
#include <chrono>
#include <functional>
#include <thread>

#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using opc_teste::biblioteca;

// One simulator and its OPC UA face for the whole suite: the face takes seconds to start.
class BibliotecaOpcUa : public testing::Test {
protected:
    static void SetUpTestSuite() {
        plc = new opc::SimuladorPlc(opc::SimuladorPlc::Opcoes{});
        std::string erro;
        const uint16_t porta = plc->iniciar(0, &erro);
        ASSERT_NE(porta, 0) << erro;
        face =
            opc::PlcOpcUaSimulado::iniciar(porta, opc::SimuladorPlc::Opcoes{}, 0, &erro).release();
        ASSERT_NE(face, nullptr) << erro;
    }
    static void TearDownTestSuite() {
        delete face;
        delete plc;
    }

    void SetUp() override {
        ASSERT_NE(face, nullptr);
        // Nothing listens there: only OPC UA can reach the PLC.
        qputenv("STATION_PLC_ADDRESS", "127.0.0.1:1");
        qunsetenv("STATION_OPCUA_NODE_ID");
    }

    static QString endpoint() { return QString::fromStdString(face->endpoint()); }

    static inline opc::SimuladorPlc* plc = nullptr;
    static inline opc::PlcOpcUaSimulado* face = nullptr;
};

// The bridges this process started, by their pid.
std::vector<pid_t> pontes() {
    std::vector<pid_t> pids;
    for (const QString& entrada : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool numero = false;
        const pid_t pid = entrada.toInt(&numero);
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entrada));
        QFile linha(QStringLiteral("/proc/%1/cmdline").arg(entrada));
        if (!numero || !stat.open(QIODevice::ReadOnly) || !linha.open(QIODevice::ReadOnly)) {
            continue;
        }
        // pid (comm) state ppid ...
        const QList<QByteArray> campos = stat.readAll().split(')').last().trimmed().split(' ');
        if (campos.size() > 1 && campos[1].toInt() == getpid() && campos[0] != "Z" &&
            linha.readAll().contains("ponte.js")) {
            pids.push_back(pid);
        }
    }
    return pids;
}

// Gone, or a zombie nobody reaped yet.
bool terminou(pid_t pid, std::chrono::milliseconds prazo) {
    const auto limite = std::chrono::steady_clock::now() + prazo;
    for (;;) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        if (!stat.open(QIODevice::ReadOnly) ||
            stat.readAll().split(')').last().trimmed().startsWith("Z")) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= limite) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
}

// Reads the identifier until a read succeeds again; false when `prazo` passed first.
bool leituraVolta(const opc_teste::EstacaoOpc& estacao, std::chrono::seconds prazo) {
    const auto limite = std::chrono::steady_clock::now() + prazo;
    while (estacao.texto(99) == QLatin1String("<failed>")) {
        if (std::chrono::steady_clock::now() >= limite) {
            return false;
        }
        std::this_thread::sleep_for(200ms);
    }
    return true;
}

TEST_F(BibliotecaOpcUa, AnEndpointAsTheServerNameSelectsOpcUaAndTheTemplateNamesTheNodes) {
    qputenv("STATION_OPCUA_NODE_ID", "ns=1;s=CB1_{tag}");
    const auto& b = biblioteca();
    const int32_t conexao = b.ConnectOPC(QString(), endpoint(), true);
    ASSERT_GT(conexao, 0);
    int32_t taxa = 0;
    float bandaMorta = 0;
    const int32_t grupo = b.AddOPCGroup(conexao, QString(), &taxa, &bandaMorta);
    const int32_t estacao = b.AddOPCItem(conexao, grupo, QStringLiteral("Estacao"));
    const int32_t identificador = b.AddOPCItem(conexao, grupo, QStringLiteral("Identificador"));
    const int32_t elemento = b.AddOPCItem(conexao, grupo, QStringLiteral("Balanza[31]"));
    EXPECT_GT(estacao, 0);
    EXPECT_GT(identificador, 0);
    EXPECT_GT(elemento, 0);
    // A node the server lacks fails as an unknown tag does on the line protocol.
    EXPECT_EQ(b.AddOPCItem(conexao, grupo, QStringLiteral("Balanza[32]")), 0);
    EXPECT_GT(b.NumberOfOPCItems(conexao), 33);

    // The station writes text; the server's Int16 takes it as the number.
    ASSERT_EQ(
        b.WriteOPCItem(conexao, grupo, estacao, devices::varianteTexto(QStringLiteral("1")), 0), 0);
    EXPECT_TRUE(plc->esperarEstacao("1", 5s));
    EXPECT_NE(
        b.WriteOPCItem(conexao, grupo, estacao, devices::varianteTexto(QStringLiteral("um")), 0),
        0);
    EXPECT_EQ(plc->valorEstacao(), "1");

    VarianteOpc valor{};
    int64_t horario = 0;
    int32_t qualidade = 0;
    const int64_t antes = opc::horarioArquivoAgora();
    ASSERT_EQ(b.ReadOPCItem(conexao, grupo, identificador, &valor, &horario, &qualidade), 0);
    EXPECT_EQ(devices::textoVariante(valor), QStringLiteral("0"));
    EXPECT_EQ(qualidade, 0xC0);
    // The simulator's source time, to the millisecond.
    EXPECT_GE(horario, antes - 10000);
    EXPECT_LE(horario, opc::horarioArquivoAgora());
    EXPECT_EQ(b.DisconnectOPC(conexao), 0);
}

// STATION_PLC_ADDRESS as an endpoint serves any server name the line's row gives.
TEST_F(BibliotecaOpcUa, AnEndpointInTheAddressSettingSelectsOpcUaForTheRowsServerName) {
    qputenv("STATION_PLC_ADDRESS", face->endpoint().c_str());
    opc_teste::EstacaoOpc estacao;
    ASSERT_TRUE(estacao.conectar(QStringLiteral("Orvex.PlcSimulado.1")));
    EXPECT_GT(estacao.itens.at(98), 0);
    EXPECT_GT(estacao.itens.at(31), 0);
    EXPECT_EQ(estacao.texto(99), QStringLiteral("0"));
}

TEST_F(BibliotecaOpcUa, AnUnreachableEndpointFailsTheConnectionAndLeavesNoBridge) {
    const auto& b = biblioteca();
    EXPECT_EQ(b.ConnectOPC(QString(), QStringLiteral("opc.tcp://127.0.0.1:1"), true), -1);
    EXPECT_TRUE(pontes().empty());
}

// The bridge ends with its connection, and when the station dies without closing it.
TEST_F(BibliotecaOpcUa, TheBridgeNeverOutlivesItsConnectionNorTheStation) {
    const auto& b = biblioteca();
    const int32_t conexao = b.ConnectOPC(QString(), endpoint(), true);
    ASSERT_GT(conexao, 0);
    const std::vector<pid_t> abertas = pontes();
    ASSERT_EQ(abertas.size(), 1u);
    EXPECT_EQ(b.DisconnectOPC(conexao), 0);
    EXPECT_TRUE(terminou(abertas[0], 5s));

    // A station of its own that connects, tells its bridge's pid, and is killed.
    int canal[2];
    ASSERT_EQ(pipe(canal), 0);
    const pid_t estacao = fork();
    ASSERT_GE(estacao, 0);
    if (estacao == 0) {
        close(canal[0]);
        const int32_t c = b.ConnectOPC(QString(), endpoint(), true);
        const std::vector<pid_t> minhas = pontes();
        const pid_t ponte = (c > 0 && minhas.size() == 1) ? minhas[0] : 0;
        (void)!write(canal[1], &ponte, sizeof ponte);
        pause();
        _exit(0);
    }
    close(canal[1]);
    pid_t ponte = 0;
    ASSERT_EQ(read(canal[0], &ponte, sizeof ponte), static_cast<ssize_t>(sizeof ponte));
    close(canal[0]);
    ASSERT_GT(ponte, 0);
    kill(estacao, SIGKILL);
    waitpid(estacao, nullptr, 0);
    EXPECT_TRUE(terminou(ponte, 5s));
}

// The read the bridge died under fails as a read does; the next ones start a new bridge,
// connect it again and read.
TEST_F(BibliotecaOpcUa, AKilledBridgeFailsOneReadAndIsStartedAgain) {
    qputenv("STATION_PLC_ADDRESS", face->endpoint().c_str());
    opc_teste::EstacaoOpc estacao;
    ASSERT_TRUE(estacao.conectar(QStringLiteral("Orvex.PlcSimulado.1")));
    ASSERT_EQ(estacao.texto(99), QStringLiteral("0"));
    const std::vector<pid_t> antes = pontes();
    ASSERT_EQ(antes.size(), 1u);
    kill(antes[0], SIGKILL);
    ASSERT_TRUE(terminou(antes[0], 5s));
    EXPECT_EQ(estacao.texto(99), QStringLiteral("<failed>"));
    EXPECT_TRUE(leituraVolta(estacao, 60s));
    const std::vector<pid_t> depois = pontes();
    ASSERT_EQ(depois.size(), 1u);
    EXPECT_NE(depois[0], antes[0]);
}

// A server that stops answering fails the read within the request's time-out; once it
// answers again the reads come back.
TEST_F(BibliotecaOpcUa, AServerThatStopsAnsweringFailsTheReadInTimeAndComesBack) {
    qputenv("STATION_PLC_ADDRESS", face->endpoint().c_str());
    opc_teste::EstacaoOpc estacao;
    ASSERT_TRUE(estacao.conectar(QStringLiteral("Orvex.PlcSimulado.1")));
    ASSERT_EQ(estacao.texto(99), QStringLiteral("0"));
    kill(face->pid(), SIGSTOP);
    const QString lido = estacao.texto(99);
    kill(face->pid(), SIGCONT);
    EXPECT_EQ(lido, QStringLiteral("<failed>"));
    EXPECT_TRUE(leituraVolta(estacao, 90s));
}

// A server that takes the connection and never answers: the connection fails in its time.
TEST_F(BibliotecaOpcUa, AServerThatNeverAnswersFailsTheConnection) {
    const int mudo = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(mudo, 0);
    sockaddr_in endereco{};
    endereco.sin_family = AF_INET;
    endereco.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t tamanho = sizeof endereco;
    ASSERT_EQ(bind(mudo, reinterpret_cast<sockaddr*>(&endereco), sizeof endereco), 0);
    ASSERT_EQ(listen(mudo, 4), 0);
    ASSERT_EQ(getsockname(mudo, reinterpret_cast<sockaddr*>(&endereco), &tamanho), 0);
    const QString endpointMudo =
        QStringLiteral("opc.tcp://127.0.0.1:%1").arg(ntohs(endereco.sin_port));
    EXPECT_EQ(biblioteca().ConnectOPC(QString(), endpointMudo, true), -1);
    EXPECT_TRUE(pontes().empty());
    close(mudo);
}

// The server goes away and comes back on its endpoint: reads fail meanwhile, then the
// session is opened again and the reads come back.
TEST(BibliotecaOpcUaServidor, AServerGoneAndBackHasItsSessionOpenedAgain) {
    opc::SimuladorPlc plc{opc::SimuladorPlc::Opcoes{}};
    std::string erro;
    const uint16_t portaPlc = plc.iniciar(0, &erro);
    ASSERT_NE(portaPlc, 0) << erro;
    auto face = opc::PlcOpcUaSimulado::iniciar(portaPlc, opc::SimuladorPlc::Opcoes{}, 0, &erro);
    ASSERT_NE(face, nullptr) << erro;
    const std::string endpoint = face->endpoint();
    const auto porta = static_cast<uint16_t>(std::stoi(endpoint.substr(endpoint.rfind(':') + 1)));
    qputenv("STATION_PLC_ADDRESS", endpoint.c_str());
    opc_teste::EstacaoOpc estacao;
    ASSERT_TRUE(estacao.conectar(QStringLiteral("Orvex.PlcSimulado.1")));
    ASSERT_EQ(estacao.texto(99), QStringLiteral("0"));

    face.reset();
    EXPECT_EQ(estacao.texto(99), QStringLiteral("<failed>"));
    face = opc::PlcOpcUaSimulado::iniciar(portaPlc, opc::SimuladorPlc::Opcoes{}, porta, &erro);
    ASSERT_NE(face, nullptr) << erro;
    EXPECT_TRUE(leituraVolta(estacao, 90s));
}

// The PLC's face signed and encrypted, taking only one user, for the whole suite; each test
// has a station of its own (its settings, password file and certificates folder).
class BibliotecaOpcUaSegura : public testing::Test {
protected:
    static void SetUpTestSuite() {
        pastaServidor = new QTemporaryDir;
        plc = new opc::SimuladorPlc(opc::SimuladorPlc::Opcoes{});
        std::string erro;
        const uint16_t porta = plc->iniciar(0, &erro);
        ASSERT_NE(porta, 0) << erro;
        face = opc::PlcOpcUaSimulado::iniciar(porta, opc::SimuladorPlc::Opcoes{}, 0, &erro,
                                              opc_teste::servidorSeguro(*pastaServidor))
                   .release();
        ASSERT_NE(face, nullptr) << erro;
    }
    static void TearDownTestSuite() {
        delete face;
        delete plc;
        delete pastaServidor;
    }

    void SetUp() override {
        ASSERT_NE(face, nullptr);
        qputenv("STATION_PLC_ADDRESS", "127.0.0.1:1");
        qunsetenv("STATION_OPCUA_NODE_ID");
    }

    static QString endpoint() { return QString::fromStdString(face->endpoint()); }
    static std::string certificadoServidor() {
        return opc::PlcOpcUaSimulado::certificadoServidor(
            pastaServidor->filePath(QStringLiteral("pki-plc")).toStdString());
    }

    opc_teste::AjustesSeguros ajustes;

    static inline QTemporaryDir* pastaServidor = nullptr;
    static inline opc::SimuladorPlc* plc = nullptr;
    static inline opc::PlcOpcUaSimulado* face = nullptr;
};

QByteArray conteudo(const QString& caminho) {
    QFile arquivo(caminho);
    return arquivo.open(QIODevice::ReadOnly) ? arquivo.readAll() : QByteArray();
}

// No trust on first use: the unknown server is refused, its certificate put in the rejected
// folder under the name the log gives; moved to the trusted folder, it is served.
TEST_F(BibliotecaOpcUaSegura, AnUnknownServerIsRefusedUntilItsCertificateIsMovedToTrusted) {
    opc_teste::LogCapturado log;
    EXPECT_EQ(biblioteca().ConnectOPC(QString(), endpoint(), true), -1);
    EXPECT_TRUE(pontes().empty());
    const QString rejeitado = opc_teste::arquivoRejeitado(log.texto());
    ASSERT_TRUE(rejeitado.startsWith(ajustes.pki() + QStringLiteral("/rejected/")))
        << log.texto().toStdString();
    ASSERT_TRUE(QFile::exists(rejeitado));
    EXPECT_TRUE(log.texto().contains(
        QStringLiteral("WTClient: OPC UA %1: %1 is not trusted").arg(endpoint())));
    EXPECT_TRUE(log.texto().contains(QStringLiteral("to trust this server, move that file to ") +
                                     ajustes.confiaveis()));

    // The station's own certificate was made on first use, in a folder only its user opens.
    struct stat pasta {};
    ASSERT_EQ(::stat(QFile::encodeName(ajustes.pki()).constData(), &pasta), 0);
    EXPECT_EQ(pasta.st_mode & 07777, 0700u);
    EXPECT_TRUE(QFile::exists(ajustes.pki() + QStringLiteral("/own/certs/client_certificate.pem")));

    // Refused again while it stays rejected.
    EXPECT_EQ(biblioteca().ConnectOPC(QString(), endpoint(), true), -1);
    ASSERT_TRUE(QFile::rename(
        rejeitado, ajustes.confiaveis() + QLatin1Char('/') + QFileInfo(rejeitado).fileName()));
    opc_teste::EstacaoOpc estacao;
    ASSERT_TRUE(estacao.conectar(endpoint()));
    EXPECT_GT(estacao.itens.at(99), 0);
    EXPECT_EQ(estacao.texto(99), QStringLiteral("0"));
    ASSERT_EQ(estacao.escrever(98, QStringLiteral("1")), 0);
    EXPECT_TRUE(plc->esperarEstacao("1", 5s));
}

// The password leaves its file only on the bridge's standard input: it is neither in the
// bridge's command line nor in its environment, nor anywhere in the station's log.
TEST_F(BibliotecaOpcUaSegura, ThePasswordReachesTheBridgeOnlyOnItsInput) {
    ajustes.confiarEm(certificadoServidor());
    opc_teste::LogCapturado log;
    {
        opc_teste::EstacaoOpc estacao;
        ASSERT_TRUE(estacao.conectar(endpoint())) << log.texto().toStdString();
        EXPECT_EQ(estacao.texto(99), QStringLiteral("0"));
        const std::vector<pid_t> abertas = pontes();
        ASSERT_EQ(abertas.size(), 1u);
        for (const char* arquivo : {"cmdline", "environ"}) {
            const QByteArray lido =
                conteudo(QStringLiteral("/proc/%1/%2").arg(abertas[0]).arg(QLatin1String(arquivo)));
            EXPECT_FALSE(lido.isEmpty()) << arquivo;
            EXPECT_FALSE(lido.contains(opc_teste::kSenha)) << arquivo;
        }
        EXPECT_TRUE(conteudo(QStringLiteral("/proc/%1/environ").arg(abertas[0]))
                        .contains("STATION_OPCUA_PASSWORD_FILE="));
    }
    EXPECT_FALSE(log.texto().contains(QLatin1String(opc_teste::kSenha)));
}

// The server refuses the session: the connection fails with the server's reason, and the
// password given stays out of the log.
TEST_F(BibliotecaOpcUaSegura, AWrongPasswordIsRefusedWithTheServersReason) {
    ajustes.confiarEm(certificadoServidor());
    opc_teste::escreverArquivo(ajustes.arquivoSenha(), "senha errada 42\n", 0600);
    opc_teste::LogCapturado log;
    EXPECT_EQ(biblioteca().ConnectOPC(QString(), endpoint(), true), -1);
    EXPECT_TRUE(pontes().empty());
    EXPECT_TRUE(log.texto().contains(
        QStringLiteral("refused the session of the user operador: BadUserAccessDenied")))
        << log.texto().toStdString();
    EXPECT_FALSE(log.texto().contains(QLatin1String("senha errada")));
}

// Settings the station cannot use safely fail the connection with their reason, before any
// bridge starts.
TEST_F(BibliotecaOpcUaSegura, SettingsThatCannotBeUsedRefuseTheConnectionBeforeAnyBridge) {
    using Ajustes = opc_teste::AjustesSeguros;
    const auto arquivoSenha = [](const Ajustes& a) {
        return QStringLiteral("the OPC UA password file ") + a.arquivoSenha();
    };
    struct Caso {
        const char* nome;
        std::function<void(const Ajustes&)> preparar;
        std::function<QString(const Ajustes&)> motivo;
    };
    const Caso casos[] = {
        {"readable by others",
         [](const Ajustes& a) { opc_teste::escreverArquivo(a.arquivoSenha(), "x\n", 0644); },
         [&](const Ajustes& a) {
             return arquivoSenha(a) + QStringLiteral(
                                          " must be the station user's and readable "
                                          "by nobody else (it has mode 644; chmod "
                                          "600 it)");
         }},
        {"readable by the group",
         [](const Ajustes& a) { opc_teste::escreverArquivo(a.arquivoSenha(), "x\n", 0640); },
         [&](const Ajustes& a) {
             return arquivoSenha(a) + QStringLiteral(
                                          " must be the station user's and readable "
                                          "by nobody else (it has mode 640; chmod "
                                          "600 it)");
         }},
        {"missing", [](const Ajustes& a) { QFile::remove(a.arquivoSenha()); },
         [&](const Ajustes& a) {
             return arquivoSenha(a) + QStringLiteral(" does not exist or is not a file");
         }},
        {"empty",
         [](const Ajustes& a) { opc_teste::escreverArquivo(a.arquivoSenha(), "\n", 0600); },
         [&](const Ajustes& a) { return arquivoSenha(a) + QStringLiteral(" holds no password"); }},
        {"no password file", [](const Ajustes&) { qunsetenv("STATION_OPCUA_PASSWORD_FILE"); },
         [](const Ajustes&) {
             return QStringLiteral(
                 "the OPC UA user operador has no password file (STATION_OPCUA_PASSWORD_FILE)");
         }},
        {"a user without security",
         [](const Ajustes&) { qputenv("STATION_OPCUA_SECURITY", "None"); },
         [](const Ajustes&) {
             return QStringLiteral(
                 "the OPC UA user operador needs STATION_OPCUA_SECURITY Sign or SignAndEncrypt");
         }},
        {"unknown security", [](const Ajustes&) { qputenv("STATION_OPCUA_SECURITY", "Encrypt"); },
         [](const Ajustes&) {
             return QStringLiteral(
                 "STATION_OPCUA_SECURITY is None, Sign or SignAndEncrypt, not \"Encrypt\"");
         }},
        {"certificates folder is a file",
         [](const Ajustes& a) {
             qputenv("STATION_OPCUA_PKI", QFile::encodeName(a.arquivoSenha()));
         },
         [](const Ajustes& a) {
             return QStringLiteral("the OPC UA certificates' folder ") + a.arquivoSenha() +
                    QStringLiteral(" cannot be used");
         }},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const Ajustes proprios;
        caso.preparar(proprios);
        opc_teste::LogCapturado log;
        EXPECT_EQ(biblioteca().ConnectOPC(QString(), endpoint(), true), -1);
        EXPECT_TRUE(pontes().empty());
        EXPECT_TRUE(log.texto().contains(caso.motivo(proprios))) << log.texto().toStdString();
        EXPECT_FALSE(log.texto().contains(QLatin1String(opc_teste::kSenha)));
    }
}

}  // namespace
