// Line 03: the PLC's tags through our OPC library and the PLC simulator.

#include "AsuanFixture.h"

namespace {

using erpdb::teste::executar;

const std::string kEvento = "0001001020003000001R1012%12480g";

TEST_F(AsuanTest, AnEventOfTheTagsIsOneBoxEvenWhenTheIdentifierIsSlowToDrop) {
    opc::SimuladorPlc::Falhas falhas;
    falhas.leiturasIdentificadorLento = 20;
    plc.definirFalhas(falhas);
    iniciar(kLinhaAsuan);
    // Idle: the station's tag says ready; identifier "0" gives no event.
    ASSERT_TRUE(plc.esperarEstacao("1", std::chrono::seconds(20)));
    esvaziarEventos(300);
    EXPECT_TRUE(concluidas().isEmpty());

    plc.enfileirar(kEvento);
    ASSERT_TRUE(plc.esperarConsumidos(1, std::chrono::seconds(20)));
    ASSERT_TRUE(aguardar([this] { return concluidas().size() == 1; }));
    EXPECT_EQ(concluidas().at(0), QString::fromStdString(kEvento));
    // The identifier still reads "1" for a while: no second box.
    esvaziarEventos(1000);
    EXPECT_EQ(concluidas().size(), 1);
    EXPECT_TRUE(mensagens().isEmpty());

    plc.enfileirar("0001001020003000002R1012%12480g");
    ASSERT_TRUE(aguardar([this] { return concluidas().size() == 2; }));
}

TEST_F(AsuanTest, ATagThatIsNotAnIntegerFailsTheBoxOnce) {
    opc::SimuladorPlc::Falhas falhas;
    falhas.leiturasTagNaoInteira = 1;
    falhas.indiceTagNaoInteira = 19;  // the letter R
    plc.definirFalhas(falhas);
    iniciar(kLinhaAsuan);
    plc.enfileirar(kEvento);
    ASSERT_TRUE(aguardar([this] { return !mensagens().isEmpty(); }));
    EXPECT_EQ(mensagens().at(0), console::ERROR_9997());
    // The next read of the tags is good: the box goes through, and one row marks the fault.
    ASSERT_TRUE(aguardar([this] { return concluidas().size() == 1; }));
    EXPECT_EQ(mensagens(), QStringList{console::ERROR_9997()});
}

// A PLC that pads the read tags after the event with the code 0: no character, as for an
// empty tag.
TEST_F(AsuanTest, ReadTagsPaddedWithTheCodeZeroGiveNoCharacter) {
    iniciar(kLinhaAsuan);
    const std::string evento = "0001001020003000001R1012%9800g";
    plc.enfileirar(evento + std::string(opc::SimuladorPlc::kTagsLeitura - evento.size(), '\0'));
    ASSERT_TRUE(aguardar([this] { return concluidas().size() == 1 || !mensagens().isEmpty(); }));
    EXPECT_EQ(concluidas(), QStringList{QString::fromStdString(evento)});
    EXPECT_TRUE(mensagens().isEmpty()) << mensagens().join(QLatin1Char('|')).toStdString();
}

// The PLC's piece count is part of an Asuan box: a box without it is refused and the line
// goes on with the next.
TEST_F(AsuanTest, ABoxWithoutItsPiecesIsRefused) {
    iniciar(kLinhaAsuan);
    plc.enfileirar("0001001020003000001R1000%12480g");
    plc.enfileirar(kEvento);
    ASSERT_TRUE(aguardar([this] { return concluidas().size() == 1; }));
    EXPECT_EQ(concluidas(), QStringList{QString::fromStdString(kEvento)});
    EXPECT_EQ(mensagens(), QStringList{console::ERROR_0010()});
}

TEST_F(AsuanTest, TheStartAddsTheStationsTagThenTheIdentifierThenTheReadTagsInOrder) {
    iniciar(kLinhaAsuan);
    // The station's tag is first written once every item is in.
    ASSERT_TRUE(plc.esperarEstacao("1", std::chrono::seconds(20)));
    std::vector<std::string> esperados{"CB1_Estacao", "CB1_Identificador"};
    for (int i = 0; i < opc::SimuladorPlc::kTagsLeitura; ++i) {
        esperados.push_back("CB1_Balanza[" + std::to_string(i) + "]");
    }
    EXPECT_EQ(plc.itensPedidos(), esperados);
}

TEST_F(AsuanTest, AWrongServerNameWarnsAndStops) {
    executar(QStringLiteral("UPDATE orvex_pcp.parametro_balanca SET plc_tag_server = 'Outro.1'"));
    iniciar(kLinhaAsuan);
    EXPECT_TRUE(operador.linhas().contains(host::kTituloAdvertencia() + QStringLiteral(": ") +
                                           console::ERROR_9995()));
    EXPECT_TRUE(aguardar([this] { return parado(); }));
}

// A station without its PLC parameter row names no server: the server's warning and the
// rows of the tags that could not be added, no row for the read of the parameters.
TEST_F(AsuanTest, AStationWithoutItsPlcParametersWarnsThatTheServerIsMissing) {
    executar(QStringLiteral(
        "UPDATE orvex_pcp.parametro_balanca SET estacao = 'OUTRA' WHERE id_parametro_balanca = 1"));
    iniciar(kLinhaAsuan);
    ASSERT_TRUE(aguardar([this] { return parado(); }));
    EXPECT_TRUE(operador.linhas().contains(host::kTituloAdvertencia() + QStringLiteral(": ") +
                                           console::ERROR_9995()))
        << operador.linhas().join(QLatin1Char('|')).toStdString();
    const QStringList linhas = mensagens();
    EXPECT_EQ(linhas.count(console::ERROR_9996()), 34);
    EXPECT_EQ(linhas.count(console::ERROR_9994()), 0);
    EXPECT_EQ(linhas.size(), 34) << linhas.join(QLatin1Char('|')).toStdString();
}

TEST_F(AsuanTest, WithoutTheLibraryTheSetUpRowsCarryTheLineAndTheLineStops) {
    QTemporaryDir vazia;
    pastaBibliotecaOpc = vazia.path();
    instalarFabrica();
    iniciar(kLinhaAsuan);
    ASSERT_TRUE(aguardar([this] { return parado(); }));
    const QStringList linhas = mensagens();
    ASSERT_FALSE(linhas.isEmpty());
    EXPECT_EQ(linhas.at(0), console::ERROR_9994());
    EXPECT_EQ(linhas.count(console::ERROR_9996()), 34);
    EXPECT_EQ(
        erpdb::teste::valor(
            QStringLiteral(
                "SELECT COUNT(*) FROM orvex_pcp.producao_automatica WHERE id_producao_automatica "
                "> :id AND (id_linha_producao IS NULL OR id_linha_producao <> 3)"),
            {{"id", ultimoId}})
            .toInteger(),
        0);
    // No row per poll: the thread has ended.
    esvaziarEventos(500);
    EXPECT_EQ(mensagens().size(), linhas.size());
}

// The status counters show the PLC connected once its tags are in, lost while its reads
// fail, and connected again at the next good read.
TEST_F(AsuanTest, ThePlcIsConnectedWhileItsReadsSucceed) {
    using status::Dispositivo;
    using status::EstadoDispositivo;
    iniciar(kLinhaAsuan);
    ASSERT_TRUE(plc.esperarEstacao("1", std::chrono::seconds(20)));
    EXPECT_EQ(estadoDispositivo(3, Dispositivo::Plc), EstadoDispositivo::Conectado);

    opc::SimuladorPlc::Falhas falhas;
    falhas.leiturasIdentificadorComErro = 1000000;
    plc.definirFalhas(falhas);
    EXPECT_TRUE(aguardarDispositivo(3, Dispositivo::Plc, EstadoDispositivo::Desconectado));

    plc.definirFalhas(opc::SimuladorPlc::Falhas{});
    EXPECT_TRUE(aguardarDispositivo(3, Dispositivo::Plc, EstadoDispositivo::Conectado));
}

}  // namespace
