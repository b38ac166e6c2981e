/*
 * Tests the loaded WTClient.DLL through its entry points against the PLC line simulator.
 * biblioteca() gives the shared loaded library, iniciar starts a simulator, and EstacaoOpc runs
 * the connect, group and item steps. EstacaoOpc keeps item handles keyed by the station's tag
 * index: 0 to 31 are the CB1_Balanza elements, 98 the station tag and 99 the identifier. Each
 * handle that ConnectOPC, AddOPCGroup and AddOPCItem return is an input to the next call, and
 * ReadOPCItem and WriteOPCItem need all three. The pure converters textoVariante, varianteTexto
 * and ConvertFileTimeToVBDate are also checked.
 */
#include "EstacaoOpc.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <thread>

using namespace opc_teste;
using devices::BibliotecaOpc;

namespace {

TEST(BibliotecaOpc, TheLibraryIsLoadedByItsExactNameWithEveryEntryPoint) {
    EXPECT_EQ(BibliotecaOpc::nomeArquivo(), QStringLiteral("WTClient.DLL"));
    // On failure the message lists each entry point that did not resolve.
    EXPECT_TRUE(biblioteca().entradasAusentes().isEmpty())
        << biblioteca().entradasAusentes().join(QLatin1Char(' ')).toStdString();
}

TEST(BibliotecaOpc, AFolderWithoutTheLibraryGivesNullAndTheStationsText) {
    QTemporaryDir vazia;
    QString erro;
    // With no file in the folder, carregar returns nullptr and fills erro with the station's fixed
    // text naming the file.
    EXPECT_EQ(BibliotecaOpc::carregar(vazia.path(), &erro), nullptr);
    EXPECT_EQ(erro, QStringLiteral("Ocorreu uma falha na carga da biblioteca dinâmica "
                                   "\"WTClient.DLL\"!"));
}

TEST(BibliotecaOpc, AFileThatIsNoLibraryGivesNullAndTheSystemsReason) {
    QTemporaryDir pasta;
    QFile falsa(pasta.filePath(QStringLiteral("WTClient.DLL")));
    ASSERT_TRUE(falsa.open(QIODevice::WriteOnly));
    falsa.write("not a shared object");
    falsa.close();
    QString erro;
    EXPECT_EQ(BibliotecaOpc::carregar(pasta.path(), &erro), nullptr);
    // Only a non-empty reason is required, since the text comes from the system's loader.
    EXPECT_FALSE(erro.isEmpty());
}

TEST(BibliotecaOpc, AMissingEntryPointIsNamedAndItsCallFailsWhileTheOthersWork) {
    QString erro;
    const auto incompleta = BibliotecaOpc::carregar(QStringLiteral(OPC_PASTA_INCOMPLETA), &erro);
    ASSERT_NE(incompleta, nullptr) << erro.toStdString();
    // The entry is named as a 32-bit stdcall symbol: six 4-byte arguments make the @24.
    EXPECT_EQ(incompleta->entradasAusentes(), QStringList{QStringLiteral("_ReadOPCItem@24")});

    VarianteOpc valor{};
    int64_t horario = 0;
    int32_t qualidade = 0;
    // The unresolved call returns a nonzero failure; the resolved ones reach the library and give
    // its fixed answers, 7 and 11.
    EXPECT_NE(incompleta->ReadOPCItem(7, 3, 11, &valor, &horario, &qualidade), 0);
    EXPECT_EQ(incompleta->ConnectOPC(QString(), QStringLiteral("x"), true), 7);
    EXPECT_EQ(incompleta->AddOPCItem(7, 3, QStringLiteral("x")), 11);
}

struct CasoConexao {
    const char* nome;
    const char* endereco;  // the setting; "sim" = the running simulator
    QString servidor;
    bool conecta;
};

TEST(BibliotecaOpc, ConnectOPCAnswersAHandleOnlyForThePlcsServer) {
    // The line-break case must not connect: a name cannot carry a second request onto the line
    // protocol.
    const CasoConexao casos[] = {
        {"right server", "sim", QStringLiteral("Orvex.PlcSimulado.1"), true},
        {"wrong server", "sim", QStringLiteral("Outro.Servidor.1"), false},
        {"empty server", "sim", QString(), false},
        {"server name with a line break", "sim",
         QStringLiteral("Orvex.PlcSimulado.1\nHELLO Orvex.PlcSimulado.1"), false},
        {"nobody listening", "127.0.0.1:1", QStringLiteral("Orvex.PlcSimulado.1"), false},
        {"address without a port", "127.0.0.1", QStringLiteral("Orvex.PlcSimulado.1"), false},
    };
    opc::SimuladorPlc simulador({});
    const uint16_t porta = iniciar(simulador);
    for (const auto& caso : casos) {
        // "sim" becomes the simulator's real port, which is only known once iniciar has run.
        const QByteArray endereco = qstrcmp(caso.endereco, "sim") == 0
                                        ? "127.0.0.1:" + QByteArray::number(porta)
                                        : QByteArray(caso.endereco);
        // Each case sets the address before connecting, and the differing outcomes show the
        // setting is read again at every ConnectOPC.
        qputenv("STATION_PLC_ADDRESS", endereco);
        const int32_t conexao = biblioteca().ConnectOPC(QString(), caso.servidor, true);
        // -1 is the failure handle; any other result must be positive and close with 0.
        EXPECT_EQ(conexao != -1, caso.conecta) << caso.nome;
        if (conexao != -1) {
            EXPECT_GT(conexao, 0) << caso.nome;
            EXPECT_EQ(biblioteca().DisconnectOPC(conexao), 0) << caso.nome;
        }
    }
}

TEST(BibliotecaOpc, ServerNamesAreCutAtOneHundredCharacters) {
    opc::SimuladorPlc::Opcoes opcoes;
    opcoes.servidor = std::string(100, 'S');
    opc::SimuladorPlc simulador(opcoes);
    iniciar(simulador);
    const int32_t conexao = biblioteca().ConnectOPC(
        QString(), QString(100, QLatin1Char('S')) + QStringLiteral("ignored"), true);
    EXPECT_NE(conexao, -1);
    biblioteca().DisconnectOPC(conexao);
}

TEST(BibliotecaOpc, TheServersItemsAreListedAndRegisteredInTheStationsOrder) {
    opc::SimuladorPlc simulador({});
    iniciar(simulador);
    EstacaoOpc estacao;
    ASSERT_TRUE(estacao.conectar(QStringLiteral("Orvex.PlcSimulado.1")));
    EXPECT_GT(estacao.grupo, 0);

    const auto& b = biblioteca();
    // 34 items: CB1_Estacao, CB1_Identificador and CB1_Balanza[0] to [31] at indices 2 to 33, so
    // index 34 is out of range and gives an empty name.
    ASSERT_EQ(b.NumberOfOPCItems(estacao.conexao), 34);
    EXPECT_EQ(b.GetOPCItemName(estacao.conexao, 0), QStringLiteral("CB1_Estacao"));
    EXPECT_EQ(b.GetOPCItemName(estacao.conexao, 1), QStringLiteral("CB1_Identificador"));
    EXPECT_EQ(b.GetOPCItemName(estacao.conexao, 33), QStringLiteral("CB1_Balanza[31]"));
    EXPECT_EQ(b.GetOPCItemName(estacao.conexao, 34), QString());

    // The set checks that each registered item got a positive handle and that no two share one.
    std::set<int32_t> distintos;
    for (const auto& [indice, item] : estacao.itens) {
        EXPECT_GT(item, 0) << "tag index " << indice;
        distintos.insert(item);
    }
    EXPECT_EQ(distintos.size(), estacao.itens.size());
}

TEST(BibliotecaOpc, UnknownTagsAndUnknownHandlesFail) {
    opc::SimuladorPlc::Opcoes opcoes;
    opcoes.falhas.tagsAusentes = {"CB1_Balanza[7]"};
    opc::SimuladorPlc simulador(opcoes);
    iniciar(simulador);
    EstacaoOpc estacao;
    ASSERT_TRUE(estacao.conectar(QStringLiteral("Orvex.PlcSimulado.1")));
    const auto& b = biblioteca();

    // The simulator lacks CB1_Balanza[7], so that index failed to register (handle ≤ 0) while its
    // neighbour 8 did.
    EXPECT_LE(estacao.itens[7], 0);
    EXPECT_GT(estacao.itens[8], 0);
    for (const QString& nome : {QStringLiteral("CB1_Nada"), QStringLiteral("CB1_Balanza[32]"),
                                QString(150, QLatin1Char('x')), QString()}) {
        // An unknown name, one past the last element, 150 characters (beyond the 100 kept) and an
        // empty name must all fail.
        EXPECT_LE(b.AddOPCItem(estacao.conexao, estacao.grupo, nome), 0) << nome.toStdString();
    }
    // An item of the PLC outside the group, an unknown group, an unknown connection.
    VarianteOpc valor{};
    int64_t horario = 0;
    int32_t qualidade = 0;
    // 9999 is no handle this group issued.
    EXPECT_NE(b.ReadOPCItem(estacao.conexao, estacao.grupo, 9999, &valor, &horario, &qualidade), 0);
    EXPECT_NE(b.ReadOPCItem(estacao.conexao, estacao.grupo + 1, estacao.itens[99], &valor, &horario,
                            &qualidade),
              0);
    EXPECT_NE(b.ReadOPCItem(estacao.conexao + 100, estacao.grupo, estacao.itens[99], &valor,
                            &horario, &qualidade),
              0);
    // On an unknown connection, AddOPCItem answers exactly 0.
    EXPECT_EQ(b.AddOPCItem(estacao.conexao + 100, estacao.grupo, QStringLiteral("CB1_Estacao")), 0);
}

TEST(BibliotecaOpc, ReadsGiveTextIntegerAndEmptyValuesWithTheirTime) {
    opc::SimuladorPlc simulador({});
    iniciar(simulador);
    EstacaoOpc estacao;
    ASSERT_TRUE(estacao.conectar(QStringLiteral("Orvex.PlcSimulado.1")));

    VarianteOpc valor{};
    int64_t horario = 0;
    int32_t qualidade = 0;
    // The identifier, index 99, reads as the text "0" before any event.
    ASSERT_EQ(biblioteca().ReadOPCItem(estacao.conexao, estacao.grupo, estacao.itens[99], &valor,
                                       &horario, &qualidade),
              0);
    EXPECT_EQ(valor.tipo, OPC_TEXTO);
    EXPECT_EQ(devices::textoVariante(valor), QStringLiteral("0"));
    double data = 0;
    ASSERT_EQ(biblioteca().ConvertFileTimeToVBDate(&horario, &data), 0);
    // 36526 is 2000-01-01, as the date test below shows, so a larger number means the item's time
    // is recent.
    EXPECT_GT(data, 45000.0);  // a day of this century

    // Before any event the read tags are empty; once one shows they hold character codes.
    EXPECT_EQ(estacao.ler(0, &valor), 0);
    EXPECT_EQ(valor.tipo, OPC_VAZIO);
    // Queues an event. Writing 1 to the station tag lets the PLC raise it, and the identifier then
    // becomes "1". Tag 0 holds 'A' as a character code and tag 1 holds '1' as 49; tag 2 stays
    // empty because the event has two characters.
    simulador.enfileirar("A1");
    ASSERT_EQ(estacao.escrever(98, QStringLiteral("1")), 0);
    ASSERT_TRUE(estacao.identificadorChega(QStringLiteral("1")));
    ASSERT_EQ(estacao.ler(0, &valor), 0);
    EXPECT_EQ(valor.tipo, OPC_INTEIRO);
    EXPECT_EQ(valor.inteiro, 'A');
    EXPECT_EQ(estacao.texto(1), QStringLiteral("49"));
    EXPECT_EQ(estacao.texto(2), QString());
}

TEST(BibliotecaOpc, WritesReachThePlcAndOnlyItsStationTag) {
    opc::SimuladorPlc simulador({});
    iniciar(simulador);
    EstacaoOpc estacao;
    ASSERT_TRUE(estacao.conectar(QStringLiteral("Orvex.PlcSimulado.1")));

    EXPECT_EQ(estacao.escrever(98, QStringLiteral("1")), 0);
    EXPECT_TRUE(simulador.esperarEstacao("1", 5s));
    EXPECT_EQ(estacao.escrever(98, QStringLiteral("0")), 0);
    // Checked without waiting: a write that returns 0 has already reached the simulator.
    EXPECT_EQ(simulador.valorEstacao(), "0");

    // The identifier belongs to the PLC; a value with a line break could smuggle a second
    // request onto the line, so it is refused before it is sent.
    EXPECT_NE(estacao.escrever(99, QStringLiteral("1")), 0);
    // Writing to the identifier and writing a value with a line break both fail, and neither
    // changes the simulator's values.
    EXPECT_NE(estacao.escrever(98, QStringLiteral("1\nWRITE 1 S 7")), 0);
    EXPECT_EQ(simulador.valorEstacao(), "0");
    EXPECT_EQ(simulador.valorIdentificador(), "0");
    VarianteOpc vazia{};
    // An empty variant is refused as a write value.
    EXPECT_NE(
        biblioteca().WriteOPCItem(estacao.conexao, estacao.grupo, estacao.itens[98], vazia, 0), 0);
}

TEST(BibliotecaOpc, ReadsAndWritesFromTwoThreadsKeepTheirReplies) {
    opc::SimuladorPlc simulador({});
    iniciar(simulador);
    EstacaoOpc estacao;
    ASSERT_TRUE(estacao.conectar(QStringLiteral("Orvex.PlcSimulado.1")));

    std::atomic<int> falhasEscrita{0};
    // The writer toggles the station tag 300 times while this thread reads the identifier. Each
    // reply must stay with its own request, so every write succeeds and every read sees "0".
    std::thread escritor([&] {
        for (int i = 0; i < 300; ++i) {
            if (estacao.escrever(98, i % 2 == 0 ? QStringLiteral("1") : QStringLiteral("0")) != 0) {
                ++falhasEscrita;
            }
        }
    });
    int falhasLeitura = 0;
    for (int i = 0; i < 300; ++i) {
        if (estacao.texto(99) != QStringLiteral("0")) {
            ++falhasLeitura;
        }
    }
    escritor.join();
    EXPECT_EQ(falhasEscrita.load(), 0);
    EXPECT_EQ(falhasLeitura, 0);
}

TEST(BibliotecaOpc, RemovedItemsAndGroupsAndAClosedConnectionNoLongerRead) {
    opc::SimuladorPlc simulador({});
    iniciar(simulador);
    EstacaoOpc estacao;
    ASSERT_TRUE(estacao.conectar(QStringLiteral("Orvex.PlcSimulado.1")));
    const auto& b = biblioteca();

    EXPECT_EQ(b.RemoveOPCItem(estacao.conexao, estacao.grupo, estacao.itens[0]), 0);
    // texto gives "<failed>" when a read fails; removing item 0 affects only that item, while
    // removing the group also fails index 99.
    EXPECT_EQ(estacao.texto(0), QStringLiteral("<failed>"));
    EXPECT_EQ(estacao.texto(99), QStringLiteral("0"));
    EXPECT_EQ(b.RemoveOPCGroup(estacao.conexao, estacao.grupo), 0);
    EXPECT_EQ(estacao.texto(99), QStringLiteral("<failed>"));
    EXPECT_EQ(b.DisconnectOPC(estacao.conexao), 0);
    // A second close of the same handle fails; the field is then set to -1, the failure value.
    EXPECT_NE(b.DisconnectOPC(estacao.conexao), 0);
    estacao.conexao = -1;
}

TEST(BibliotecaOpc, AConnectionComesBackWhenThePlcDoes) {
    auto simulador = std::make_unique<opc::SimuladorPlc>(opc::SimuladorPlc::Opcoes{});
    const uint16_t porta = iniciar(*simulador);
    EstacaoOpc estacao;
    ASSERT_TRUE(estacao.conectar(QStringLiteral("Orvex.PlcSimulado.1")));

    // Destroying the simulator fails the next read. A new one on the same port brings reads back
    // on the same handle, with no new ConnectOPC.
    simulador.reset();
    EXPECT_EQ(estacao.texto(99), QStringLiteral("<failed>"));

    simulador = std::make_unique<opc::SimuladorPlc>(opc::SimuladorPlc::Opcoes{});
    std::string erro;
    ASSERT_EQ(simulador->iniciar(porta, &erro), porta) << erro;
    EXPECT_EQ(estacao.texto(99), QStringLiteral("0"));
}

struct CasoData {
    const char* nome;
    int64_t horario;
    double data;
};

TEST(BibliotecaOpc, FileTimesBecomeTheDateNumberOfThePlatform) {
    // One day in 100 ns units: 86400 s × 10,000,000 = 864,000,000,000.
    constexpr int64_t dia = 864000000000LL;
    constexpr int64_t epoca = 109205 * dia;  // 1899-12-30 00:00
    const CasoData casos[] = {
        {"the date epoch", epoca, 0.0},
        {"noon two days later", epoca + 2 * dia + dia / 2, 2.5},
        {"2000-01-01", epoca + 36526 * dia, 36526.0},
        {"6 a.m. the day before the epoch", epoca - dia + dia / 4, -1.25},
        {"the day before the epoch", epoca - dia, -1.0},
    };
    for (const auto& caso : casos) {
        // 99 is not any expected result, so an output the call failed to write is caught.
        double data = 99;
        ASSERT_EQ(biblioteca().ConvertFileTimeToVBDate(&caso.horario, &data), 0) << caso.nome;
        EXPECT_DOUBLE_EQ(data, caso.data) << caso.nome;
    }
    double data = 0;
    // A null file time fails with nonzero.
    EXPECT_NE(biblioteca().ConvertFileTimeToVBDate(nullptr, &data), 0);
}

struct CasoVariante {
    const char* nome;
    VarianteOpc valor;
    QString texto;
};

TEST(BibliotecaOpc, VariantsAndTextsConvertInTheStationsCodePage) {
    VarianteOpc inteiro{};
    inteiro.tipo = OPC_INTEIRO;
    inteiro.inteiro = -49;
    VarianteOpc real{};
    real.tipo = OPC_REAL;
    real.real = 12.5;
    VarianteOpc cheia{};
    cheia.tipo = OPC_TEXTO;
    // Without a NUL, textoVariante must stop at OPC_TAMANHO_TEXTO characters.
    std::fill(std::begin(cheia.texto), std::end(cheia.texto), 'z');  // no NUL at all
    const CasoVariante casos[] = {
        {"empty", VarianteOpc{}, QString()},
        {"integer", inteiro, QStringLiteral("-49")},
        {"real", real, QStringLiteral("12.5")},
        {"text without its NUL", cheia, QString(OPC_TAMANHO_TEXTO, QLatin1Char('z'))},
    };
    for (const auto& caso : casos) {
        EXPECT_EQ(devices::textoVariante(caso.valor), caso.texto) << caso.nome;
    }

    const VarianteOpc acentuada = devices::varianteTexto(QStringLiteral("Ação"));
    EXPECT_EQ(acentuada.tipo, OPC_TEXTO);
    // Each accented letter becomes a single byte, and the text converts back unchanged.
    EXPECT_STREQ(acentuada.texto, "A\xe7\xe3o");
    EXPECT_EQ(devices::textoVariante(acentuada), QStringLiteral("Ação"));
    const VarianteOpc longa = devices::varianteTexto(QString(400, QLatin1Char('a')));
    // A 400-character text is cut to OPC_TAMANHO_TEXTO - 1 characters so the NUL still fits.
    EXPECT_EQ(qstrlen(longa.texto), OPC_TAMANHO_TEXTO - 1);
}

}  // namespace
