/*
 * Tests the in-process SimuladorPlc through the real library: each test starts it on a free port,
 * queues events, connects an EstacaoOpc and drives tag 98, the station's state, and tag 99, the
 * identifier, by hand or through tomarCaixa. They check that events are handed over one at a time,
 * that the identifier rises only for an idle station that has seen it at 0, that injected read
 * faults and a lagging identifier act as configured, and that the simulator stops after its
 * maximum duration.
 */
#include "EstacaoOpc.h"

using namespace opc_teste;

namespace {

const QString kServidor = QStringLiteral("Orvex.PlcSimulado.1");
const QString kUm = QStringLiteral("1");
const QString kZero = QStringLiteral("0");

TEST(SimuladorPlc, EventsCrossTheHandshakeOneAfterTheOther) {
    const std::string completo = "0001001010002000001R1012%12480g";  // 31 characters
    // 32 characters, one per read tag, so every tag is filled; completo leaves the last tag empty,
    // which evento skips.
    const std::string trintaEDois = completo + "X";
    opc::SimuladorPlc simulador({});
    iniciar(simulador);
    simulador.enfileirar(trintaEDois);
    simulador.enfileirar(completo);
    EstacaoOpc estacao;
    ASSERT_TRUE(estacao.conectar(kServidor));

    EXPECT_EQ(estacao.tomarCaixa(), trintaEDois);
    // tomarCaixa ended by writing busy, so the identifier is down again.
    EXPECT_EQ(estacao.texto(99), kZero);
    EXPECT_EQ(estacao.tomarCaixa(), completo);  // its 32nd tag reads empty
    EXPECT_TRUE(simulador.esperarConsumidos(2, 5s));
    EXPECT_EQ(simulador.eventosConsumidos(), (std::vector<std::string>{trintaEDois, completo}));
    EXPECT_EQ(simulador.eventosPendentes(), 0u);
}

TEST(SimuladorPlc, NoEventShowsWhileTheStationIsBusyOrBeforeItsIdleZeroWasSeen) {
    opc::SimuladorPlc simulador({});
    iniciar(simulador);
    EstacaoOpc estacao;
    ASSERT_TRUE(estacao.conectar(kServidor));
    simulador.enfileirar("A");
    simulador.enfileirar("B");

    // Busy: the identifier stays down however often it is read.
    ASSERT_EQ(estacao.escrever(98, kZero), 0);
    // All 50 polls of identificadorChega read 0 and neither event leaves the queue.
    EXPECT_FALSE(estacao.identificadorChega(kUm));
    EXPECT_EQ(simulador.eventosPendentes(), 2u);

    EXPECT_EQ(estacao.tomarCaixa(), "A");
    // The station is idle again but has not read the dropped identifier yet: the next event
    // waits, so the station always sees the identifier go down between two boxes.
    ASSERT_EQ(estacao.escrever(98, kUm), 0);
    EXPECT_EQ(simulador.valorIdentificador(), "0");
    EXPECT_EQ(estacao.texto(99), kZero);
    // Only after one read has returned 0 does the next read raise the identifier for B.
    EXPECT_EQ(estacao.texto(99), kUm);
    EXPECT_EQ(estacao.evento(), "B");
}

TEST(SimuladorPlc, StoppingBeforeReadingTheTagsLeavesTheEventForLater) {
    opc::SimuladorPlc simulador({});
    iniciar(simulador);
    EstacaoOpc estacao;
    ASSERT_TRUE(estacao.conectar(kServidor));
    simulador.enfileirar("A");
    ASSERT_EQ(estacao.escrever(98, kUm), 0);
    ASSERT_TRUE(estacao.identificadorChega(kUm));

    ASSERT_EQ(estacao.escrever(98, kZero), 0);  // production stops
    // Writing busy before the tags were read does not count as a take, so A is offered again.
    EXPECT_TRUE(simulador.eventosConsumidos().empty());
    EXPECT_EQ(estacao.tomarCaixa(), "A");
    EXPECT_EQ(simulador.eventosConsumidos(), std::vector<std::string>{"A"});
}

TEST(SimuladorPlc, AnIdentifierThatFailsToReadRecovers) {
    opc::SimuladorPlc::Opcoes opcoes;
    opcoes.falhas.leiturasIdentificadorComErro = 2;
    opc::SimuladorPlc simulador(opcoes);
    iniciar(simulador);
    EstacaoOpc estacao;
    ASSERT_TRUE(estacao.conectar(kServidor));

    EXPECT_EQ(estacao.texto(99), QStringLiteral("<failed>"));
    EXPECT_EQ(estacao.texto(99), QStringLiteral("<failed>"));
    // The two faulty reads are spent; the third read succeeds.
    EXPECT_EQ(estacao.texto(99), kZero);
}

TEST(SimuladorPlc, AReadTagThatIsNotAnIntegerFailsTheEventUntilItRecovers) {
    opc::SimuladorPlc::Opcoes opcoes;
    opcoes.falhas.indiceTagNaoInteira = 5;
    opcoes.falhas.leiturasTagNaoInteira = 1;
    opc::SimuladorPlc simulador(opcoes);
    iniciar(simulador);
    EstacaoOpc estacao;
    ASSERT_TRUE(estacao.conectar(kServidor));
    simulador.enfileirar("0001001010");
    ASSERT_EQ(estacao.escrever(98, kUm), 0);
    ASSERT_TRUE(estacao.identificadorChega(kUm));

    VarianteOpc valor{};
    ASSERT_EQ(estacao.ler(5, &valor), 0);
    EXPECT_EQ(valor.tipo, OPC_TEXTO);
    EXPECT_EQ(devices::textoVariante(valor), QStringLiteral("0"));
    // The single faulty read was spent by ler above, so evento now reads tag 5 as an integer.
    EXPECT_EQ(estacao.evento(), "0001001010");
}

TEST(SimuladorPlc, ASlowIdentifierShowsTheSameEventAgainAndADoubleTakeIsRecorded) {
    opc::SimuladorPlc::Opcoes opcoes;
    opcoes.falhas.leiturasIdentificadorLento = 3;
    opc::SimuladorPlc simulador(opcoes);
    iniciar(simulador);
    EstacaoOpc estacao;
    ASSERT_TRUE(estacao.conectar(kServidor));
    simulador.enfileirar("A");
    simulador.enfileirar("B");

    EXPECT_EQ(estacao.tomarCaixa(), "A");
    ASSERT_EQ(estacao.escrever(98, kUm), 0);
    // The identifier lags behind: three more reads still show "1" and the same event.
    EXPECT_EQ(estacao.texto(99), kUm);
    EXPECT_EQ(estacao.evento(), "A");
    EXPECT_EQ(estacao.texto(99), kUm);
    EXPECT_EQ(estacao.texto(99), kUm);
    // After the three lagging reads the identifier drops, and the following read raises it for B.
    EXPECT_EQ(estacao.texto(99), kZero);
    EXPECT_EQ(estacao.texto(99), kUm);
    EXPECT_EQ(estacao.evento(), "B");
    // Neither the lagging A nor B counts yet: a take is recorded only when the station writes
    // busy, which it has not done since A.
    EXPECT_EQ(simulador.eventosConsumidos(), std::vector<std::string>{"A"});

    // A station that takes the lagging event as a new box is recorded taking it twice.
    opc::SimuladorPlc::Falhas lento;
    lento.leiturasIdentificadorLento = 2;
    // The new faults replace the earlier ones while the simulator runs.
    simulador.definirFalhas(lento);
    ASSERT_EQ(estacao.escrever(98, kZero), 0);
    ASSERT_EQ(estacao.escrever(98, kUm), 0);
    EXPECT_EQ(estacao.texto(99), kUm);
    EXPECT_EQ(estacao.evento(), "B");
    ASSERT_EQ(estacao.escrever(98, kZero), 0);
    // The busy write after the lagging B records B a second time.
    EXPECT_EQ(simulador.eventosConsumidos(), (std::vector<std::string>{"A", "B", "B"}));
}

TEST(SimuladorPlc, ItStopsByItselfWhenItsTimeRunsOut) {
    opc::SimuladorPlc::Opcoes opcoes;
    opcoes.duracaoMaxima = 200ms;
    opc::SimuladorPlc simulador(opcoes);
    iniciar(simulador);
    // No event is queued, so none is consumed before the 200 ms run out.
    EXPECT_FALSE(simulador.esperarConsumidos(1, 30s));
    EXPECT_TRUE(simulador.encerrado());
    // Once ended, the simulator refuses a new connection and ConnectOPC gives -1.
    EXPECT_EQ(biblioteca().ConnectOPC(QString(), kServidor, true), -1);
}

}  // namespace
