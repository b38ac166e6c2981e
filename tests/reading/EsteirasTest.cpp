// The socket conveyors: Aplipack (the station connects to the conveyor's server) and
// Torfresma (the conveyor connects to the station), over real loopback sockets.

#include "AplipackFixture.h"
#include "TorfresmaFixture.h"
#include "console/CatalogoErros.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

using erpdb::teste::executar;

// What each kind asks of a box: only an Asuan line refuses a box without its pieces and
// keeps its order items open past their quantity.
TEST(RegrasEsteira, OnlyAnAsuanLineRequiresThePiecesAndKeepsItsItemsOpen) {
    console::CanalConsole canal;
    reading::DadosCaixa caixa;
    QObject thread;
    const std::atomic_bool nao{false};
    const struct {
        QString fornecedor;
        bool exigePecas;
        bool fechaItemPorQuantidade;
    } casos[] = {
        {QStringLiteral("Aplipack"), false, true},
        {QStringLiteral("Torfresma"), false, true},
        {QStringLiteral("Asuan"), true, false},
        {QString(), false, true},  // a reader and a scale
    };
    for (const auto& caso : casos) {
        const std::unique_ptr<reading::Esteira> esteira =
            reading::criarEsteira(caso.fornecedor, {.canal = canal,
                                                    .caixa = caixa,
                                                    .thread = thread,
                                                    .parar = nao,
                                                    .iniciada = nao,
                                                    .desconectado = nao,
                                                    .codigoEmpresa = 0,
                                                    .hostAutomatizacao = {},
                                                    .portAutomatizacao = 0,
                                                    .estacao = {},
                                                    .pastaBibliotecaOpc = {},
                                                    .linhaEstado = {},
                                                    .esperar = {},
                                                    .falhaConfiguracao = {}});
        EXPECT_EQ(esteira->exigePecas(), caso.exigePecas) << caso.fornecedor.toStdString();
        EXPECT_EQ(esteira->fechaItemPorQuantidade(), caso.fechaItemPorQuantidade)
            << caso.fornecedor.toStdString();
    }
}

TEST_F(AplipackTest, MessagesBecomeEventsOnceEachAndInOrder) {
    iniciar(kLinhaAplipack);
    QTcpSocket* esteira = conectar();
    ASSERT_TRUE(esteira);

    const QByteArray exemplo = "xx0012345x001234012x12.34";
    const QByteArray outra = "01A000001 100101012 12.48";
    enviar(esteira, exemplo + "\r\n");
    ASSERT_TRUE(aguardar([this] { return concluidas().size() == 1; }))
        << mensagens().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(concluidas().at(0), QStringLiteral("0000012340000000987R1012%12340g"));

    // The same message again is not a new box; after another one it is.
    enviar(esteira, exemplo + "\r\n");
    // Two messages in one write both become boxes.
    enviar(esteira, outra + "\r\n" + exemplo + "\r\n");
    ASSERT_TRUE(aguardar([this] { return concluidas().size() == 3; }));
    EXPECT_EQ(concluidas().at(1), QStringLiteral("0001001010001000001R1012%12480g"));
    EXPECT_EQ(concluidas().at(2), QStringLiteral("0000012340000000987R1012%12340g"));
    esvaziarEventos();
    EXPECT_EQ(concluidas().size(), 3);
}

TEST_F(AplipackTest, UnreadOrGarbledMessagesFailTheirBoxAndTheLineGoesOn) {
    iniciar(kLinhaAplipack);
    QTcpSocket* esteira = conectar();
    ASSERT_TRUE(esteira);
    const QByteArray bom = "xx0012345x001234012x";
    const struct {
        QByteArray mensagem;
        QString erro;
        QString evento;  // the row's event string; the message itself when empty
    } casos[] = {
        {"xx0000000x001234012x12.34", console::ERROR_0001(), {}},  // seven zeros: unread
        {"xx       x001234012x12.34", console::ERROR_0001(), {}},
        {"xxZZZ9999x001234012x12.34", console::ERROR_0004(), {}},
        {"xx0012345x00A234012x12.34", console::ERROR_0001(), {}},  // garbled product code
        {bom + "1X.34", console::ERROR_0002(), {}},                // garbled weight
        // The weight is checked before the identifier is looked up.
        {"xxZZZ9999x001234012x1X.34", console::ERROR_0002(), {}},
        {"xx       x001234012x1X.34", console::ERROR_0002(), {}},
        {bom + "00.00", console::ERROR_0002(), QStringLiteral("0000012340000000987R1012%0g")},
        // A NUL byte: the row keeps the whole message, the NUL shown as its symbol.
        {QByteArray("xx0012345x00\0"
                    "234012x12.34",
                    25),
         console::ERROR_0001(), QStringLiteral("xx0012345x00\u2400234012x12.34")},
    };
    QStringList esperadas;
    for (const auto& caso : casos) {
        enviar(esteira, caso.mensagem + "\r\n");
        esperadas << caso.erro;
        ASSERT_TRUE(aguardar([&] { return mensagens() == esperadas; }))
            << caso.mensagem.toStdString() << ": "
            << mensagens().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(ultimaLinha("string_plc").toText(),
                  caso.evento.isEmpty() ? QString::fromLatin1(caso.mensagem) : caso.evento);
    }
    // Each error label follows its row.
    EXPECT_TRUE(aguardar([&] { return etiquetas().size() == esperadas.size(); }))
        << etiquetas().size();
    // Still reading.
    enviar(esteira, "01A000001 100101012 12.48\r\n");
    EXPECT_TRUE(aguardar([this] { return concluidas().size() == 1; }));
}

// Fields right-aligned with blanks are read without them.
TEST_F(AplipackTest, FieldsPaddedWithBlanksAreRead) {
    iniciar(kLinhaAplipack);
    QTcpSocket* esteira = conectar();
    ASSERT_TRUE(esteira);
    const struct {
        QByteArray mensagem;
        QString evento;
        double quilos;
    } casos[] = {
        {"xx0012345x001234012x 12.5", QStringLiteral("0000012340000000987R1012%12500g"), 12.5},
        {"xx0012345x  1234012x12.34", QStringLiteral("0000012340000000987R1012%12340g"), 12.34},
        {"xx0012345x001234012x  9.8", QStringLiteral("0000012340000000987R1012%9800g"), 9.8},
    };
    int caixa = 0;
    for (const auto& caso : casos) {
        ++caixa;
        enviar(esteira, caso.mensagem + "\r\n");
        ASSERT_TRUE(aguardar([&] { return concluidas().size() == caixa; }))
            << caso.mensagem.toStdString() << ": "
            << mensagens().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(concluidas().last(), caso.evento);
        EXPECT_DOUBLE_EQ(pesos().last(), caso.quilos);
    }
}

TEST_F(AplipackTest, AConnectionLostIsTriedAgainAndShown) {
    iniciar(kLinhaAplipack);
    QTcpSocket* esteira = conectar();
    ASSERT_TRUE(esteira);
    esteira->abort();
    ASSERT_TRUE(
        aguardar([this] { return producao->status().contains(QStringLiteral("indisponível")); }));
    QTcpSocket* segunda = conectar();
    ASSERT_TRUE(segunda);
    enviar(segunda, "01A000001 100101012 12.48\r\n");
    EXPECT_TRUE(aguardar([this] { return concluidas().size() == 1; }));
}

TEST_F(TorfresmaTest, RepliesInTheStationsCodePage) {
    iniciar(kLinhaTorfresma);
    QTcpSocket esteira;
    conectar(esteira);

    EXPECT_EQ(resposta(esteira, "0001001010002000001R1012%12480g"),
              QByteArray("200: Transa\xe7\xe3o OK"));
    EXPECT_EQ(concluidas(), QStringList{QStringLiteral("0001001010002000001R1012%12480g")});

    // An unknown pre-label: "400: " and the error text as Windows-1252 bytes.
    const QByteArray esperado =
        "400: ERROR_0004: C\xf3"
        "digo n\xe3o gerado no encaixotamento (Caixa n\xe3o existe)";
    EXPECT_EQ(resposta(esteira, "0001001010009999999R1012%12480g"), esperado);
}

TEST_F(TorfresmaTest, EachReplyGoesToTheConveyorThatSentTheEvent) {
    iniciar(kLinhaTorfresma);
    QTcpSocket ociosa;  // connected first, never sends
    conectar(ociosa);
    QTcpSocket primeira;
    conectar(primeira);
    QTcpSocket segunda;
    conectar(segunda);

    EXPECT_EQ(resposta(segunda, "0001001010002000001R1012%12480g"),
              QByteArray("200: Transa\xe7\xe3o OK"));
    EXPECT_EQ(resposta(primeira, "0001001010009999999R1012%12480g").left(15),
              QByteArray("400: ERROR_0004"));
    EXPECT_EQ(resposta(segunda, "0001001010002000002R1012%12480g"),
              QByteArray("200: Transa\xe7\xe3o OK"));
    esvaziarEventos(300);
    EXPECT_TRUE(ociosa.readAll().isEmpty());
    EXPECT_TRUE(primeira.readAll().isEmpty());
    EXPECT_TRUE(segunda.readAll().isEmpty());
}

// The conveyor's stream is cut into its events however the reads fall: an event split over
// two reads is one box, a burst in one read is every box in order, and a message that never
// ends goes as it stands after a short wait (a failed box, not a lost text).
TEST_F(TorfresmaTest, EventsAreFramedHoweverTheReadsFall) {
    iniciar(kLinhaTorfresma);
    QTcpSocket esteira;
    conectar(esteira);
    const QByteArray ok("200: Transa\xe7\xe3o OK");

    const QByteArray dividido = "0001001010002000001R1012%12480g";
    esteira.write(dividido.left(15));
    esteira.flush();
    esvaziarEventos(100);
    EXPECT_EQ(respostas(esteira, dividido.mid(15), ok.size()), ok);
    EXPECT_EQ(concluidas(), QStringList{QString::fromLatin1(dividido)});
    EXPECT_TRUE(mensagens().isEmpty());

    const QStringList rajada{QStringLiteral("0001001010002000002R1012%12480g"),
                             QStringLiteral("0001001010002000003R1012%12490g"),
                             QStringLiteral("0001001010002000004R1012%12500g")};
    EXPECT_EQ(respostas(esteira, rajada.join(QString()).toLatin1(), 3 * ok.size()), ok + ok + ok);
    EXPECT_EQ(concluidas().mid(1), rajada);

    const QByteArray erro = "400: ERROR_0004";
    EXPECT_EQ(respostas(esteira, "0001001010009", erro.size()).left(erro.size()), erro);
    EXPECT_EQ(concluidas().size(), 4);
}

// Idle peers cannot take the station's descriptors: past the line's cap a peer is closed
// at once, and the conveyor already connected is answered as before.
TEST_F(TorfresmaTest, PeersPastTheCapAreRefusedAtOnce) {
    qputenv("STATION_CONVEYOR_MAX_CLIENTS", "3");
    iniciar(kLinhaTorfresma);
    qunsetenv("STATION_CONVEYOR_MAX_CLIENTS");
    QTcpSocket esteira;
    conectar(esteira);
    std::vector<std::unique_ptr<QTcpSocket>> ociosas;
    for (int i = 0; i < 40; ++i) {
        ociosas.push_back(std::make_unique<QTcpSocket>());
        ociosas.back()->connectToHost(QHostAddress::LocalHost, porta);
    }
    const auto fechadas = [&] {
        return std::count_if(ociosas.begin(), ociosas.end(), [](const auto& ociosa) {
            return ociosa->state() == QAbstractSocket::UnconnectedState;
        });
    };
    EXPECT_TRUE(aguardar([&] { return fechadas() == 38; }));
    esvaziarEventos(300);
    EXPECT_EQ(fechadas(), 38);

    EXPECT_EQ(resposta(esteira, "0001001010002000001R1012%12480g"),
              QByteArray("200: Transa\xe7\xe3o OK"));
}

// The status counters show the conveyor connected while at least one peer is.
TEST_F(TorfresmaTest, TheConveyorIsConnectedWhileAPeerIs) {
    using status::Dispositivo;
    using status::EstadoDispositivo;
    qputenv("STATION_CONVEYOR_MAX_CLIENTS", "2");
    iniciar(kLinhaTorfresma);
    qunsetenv("STATION_CONVEYOR_MAX_CLIENTS");
    QTcpSocket primeira;
    conectar(primeira);
    EXPECT_TRUE(aguardarDispositivo(2, Dispositivo::Esteira, EstadoDispositivo::Conectado));
    QTcpSocket segunda;
    conectar(segunda);
    primeira.disconnectFromHost();
    esvaziarEventos(300);
    EXPECT_EQ(estadoDispositivo(2, Dispositivo::Esteira), EstadoDispositivo::Conectado);
    segunda.disconnectFromHost();
    EXPECT_TRUE(aguardarDispositivo(2, Dispositivo::Esteira, EstadoDispositivo::Desconectado));
}

// A port the station cannot listen on is a start that failed: the operator is told why and
// the line stays stopped, never shown running with no conveyor able to reach it.
TEST_F(TorfresmaTest, APortInUseIsAFailedStart) {
    QTcpServer ocupante;
    ASSERT_TRUE(ocupante.listen(QHostAddress::Any, porta));
    iniciar(kLinhaTorfresma);
    EXPECT_FALSE(producao->rodando());
    EXPECT_EQ(thread(), nullptr);
    ASSERT_EQ(operador.mensagens().size(), 1u);
    EXPECT_TRUE(operador.mensagens()[0].texto.startsWith(
        QStringLiteral("Não foi possível abrir a porta de comunicação \"")));
}

TEST_F(TorfresmaTest, APeerFromAnotherAddressIsRefused) {
    executar(
        QStringLiteral("UPDATE orvex_pcp.linha_producao SET host_automatizacao = "
                       "'127.0.0.2' WHERE id_linha_producao = 2"));
    iniciar(kLinhaTorfresma);
    QTcpSocket esteira;
    esteira.connectToHost(QHostAddress::LocalHost, porta);
    // The station closes it at once; what it sent is never a box.
    ASSERT_TRUE(aguardar([&] { return esteira.state() == QAbstractSocket::UnconnectedState; }));
    esvaziarEventos(500);
    EXPECT_TRUE(concluidas().isEmpty());
    EXPECT_TRUE(mensagens().isEmpty());
}

}  // namespace
