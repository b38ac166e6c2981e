/*
 * Tests CanalConsole, a store of named text fields that the console's threads write and wait on.
 * Readers block in aguardar, aguardarETomar, aguardarMensagemNova or aguardarMudanca until a write
 * makes their condition hold. A stop flag set before acordarTodos ends every such wait, with an
 * empty text where a text is returned. Fields stay independent, taking a field clears it, and
 * queued conveyor messages skip a repeat of the last accepted one.
 */
#include "console/CanalConsole.h"
#include "support/QtPrinters.h"

#include <gtest/gtest.h>
#include <QStringList>
#include <atomic>
#include <thread>

using console::CanalConsole;
using Campo = console::CanalConsole::Campo;

namespace {

TEST(CanalConsole, AWaitingReaderWakesOnTheTextItWants) {
    CanalConsole canal;
    std::atomic_bool parar{false};
    canal.definir(Campo::vControleValor, QStringLiteral("A"));
    QString lido;
    // The predicate rejects empty text and 'A', so the repeated 'A' written next leaves the reader
    // waiting and only 'B' ends the wait.
    std::thread leitor([&] {
        // An Aplipack wait: not empty and not the last accepted message.
        lido = canal.aguardar(Campo::vRetornossClientAutomatizacao, parar, [&](const QString& t) {
            return !t.isEmpty() && t != QStringLiteral("A");
        });
    });
    canal.definir(Campo::vRetornossClientAutomatizacao, QStringLiteral("A"));  // a repeat
    canal.definir(Campo::vRetornossClientAutomatizacao, QStringLiteral("B"));
    leitor.join();
    EXPECT_EQ(lido, QStringLiteral("B"));
}

TEST(CanalConsole, ATerminationRequestEndsEveryWaitEmpty) {
    CanalConsole canal;
    std::atomic_bool parar{false};
    std::vector<QString> lidos(3, QStringLiteral("x"));
    std::vector<std::thread> leitores;
    const Campo campos[] = {Campo::vRetornoComPortLeitor, Campo::vRetornossServerAutomatizacao,
                            Campo::vRetornoBalancaIP};
    for (int i = 0; i < 3; ++i) {
        leitores.emplace_back([&, i] {
            lidos[i] =
                canal.aguardar(campos[i], parar, [](const QString& t) { return !t.isEmpty(); });
        });
    }
    // The flag is set before acordarTodos so each woken reader sees it and returns empty instead
    // of waiting again. The 'x' defaults prove that every slot was overwritten.
    parar = true;
    canal.acordarTodos();
    for (auto& leitor : leitores) {
        leitor.join();
    }
    for (const QString& lido : lidos) {
        EXPECT_TRUE(lido.isEmpty());
    }
}

TEST(CanalConsole, AWeighingWaitWakesOnEveryChangeAndOnStop) {
    CanalConsole canal;
    std::atomic_bool parar{false};
    const quint64 antes = canal.versao();
    canal.definir(Campo::vRetornoComPortBalanca, QStringLiteral("12,345"));
    // A change already made returns at once, far before the limit.
    const auto longe = std::chrono::steady_clock::now() + std::chrono::hours(1);
    // versao() rises with writes, so a definir made after 'antes' lets aguardarMudanca return a
    // higher version without blocking.
    EXPECT_GT(canal.aguardarMudanca(antes, parar, longe), antes);

    std::thread pesagem([&] { canal.aguardarMudanca(canal.versao(), parar, longe); });
    parar = true;
    canal.acordarTodos();
    pesagem.join();  // returns: the stop woke it
    // Ending a wait by a stop leaves the stored weight untouched.
    EXPECT_EQ(canal.ler(Campo::vRetornoComPortBalanca), QStringLiteral("12,345"));
}

TEST(CanalConsole, TextsAreKeptApartAndClearedOneByOne) {
    CanalConsole canal;
    canal.definir(Campo::vRetornoComPortLeitor, QStringLiteral("leitor"));
    canal.definir(Campo::vRetornoComPortBalanca, QStringLiteral("balanca"));
    canal.limpar(Campo::vRetornoComPortLeitor);
    EXPECT_TRUE(canal.ler(Campo::vRetornoComPortLeitor).isEmpty());
    EXPECT_EQ(canal.ler(Campo::vRetornoComPortBalanca), QStringLiteral("balanca"));
}

TEST(CanalConsole, WithoutAConsoleWhatTheThreadSendsIsDropped) {
    CanalConsole canal;  // no console attached, as after the console is freed
    EXPECT_NO_THROW(canal.Monitoragem(QStringLiteral("texto")));
    EXPECT_NO_THROW(canal.definirStatus(QStringLiteral("Lendo Peso...")));
    EXPECT_NO_THROW(canal.ExecutaBotaoAtualizar());
}

TEST(CanalConsole, AReaderCodeIsTakenOnceAndALaterOneWaitsForTheNextTake) {
    CanalConsole canal;
    std::atomic_bool parar{false};
    canal.definir(Campo::vRetornoComPortLeitor, QStringLiteral("A"));
    // Taking returns the text and empties the field, so the second aguardarETomar blocks until 'B'
    // arrives instead of returning 'A' again.
    EXPECT_EQ(canal.aguardarETomar(Campo::vRetornoComPortLeitor, parar), QStringLiteral("A"));
    EXPECT_TRUE(canal.ler(Campo::vRetornoComPortLeitor).isEmpty());
    QString lido;
    std::thread leitor([&] { lido = canal.aguardarETomar(Campo::vRetornoComPortLeitor, parar); });
    canal.definir(Campo::vRetornoComPortLeitor, QStringLiteral("B"));
    leitor.join();
    EXPECT_EQ(lido, QStringLiteral("B"));
}

TEST(CanalConsole, ScaleChunksAreAppendedUntilTaken) {
    CanalConsole canal;
    canal.anexar(Campo::vRetornossClientBalanca, QStringLiteral("\x02ST,GS"));
    canal.anexar(Campo::vRetornossClientBalanca, QStringLiteral(",012.480"));
    // anexar joins chunks in arrival order, and tomar returns the whole text and leaves the field
    // empty.
    EXPECT_EQ(canal.tomar(Campo::vRetornossClientBalanca), QStringLiteral("\x02ST,GS,012.480"));
    EXPECT_TRUE(canal.tomar(Campo::vRetornossClientBalanca).isEmpty());
}

TEST(CanalConsole, ConveyorMessagesComeInOrderAndARepeatIsNoNewBox) {
    CanalConsole canal;
    std::atomic_bool parar{false};
    const Campo fila = Campo::vRetornossClientAutomatizacao;
    canal.definir(Campo::vControleValor, QStringLiteral("A"));  // accepted by a former thread
    // With 'A' already accepted, the queue A, B, B, C, B yields B, C, B. The first A and the
    // second B each repeat the message accepted just before them and are dropped. The last B
    // differs from C and is accepted again. vControleValor ends holding that last B.
    for (const char* mensagem : {"A", "B", "B", "C", "B"}) {
        canal.enfileirar(fila, QString::fromLatin1(mensagem));
    }
    QStringList aceitas;
    for (int i = 0; i < 3; ++i) {
        aceitas << canal.aguardarMensagemNova(fila, parar);
    }
    EXPECT_EQ(aceitas,
              (QStringList{QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("B")}));
    EXPECT_EQ(canal.ler(Campo::vControleValor), QStringLiteral("B"));

    // Nothing queued: the wait ends empty on a stop.
    std::thread leitor([&] { aceitas << canal.aguardarMensagemNova(fila, parar); });
    parar = true;
    canal.acordarTodos();
    leitor.join();
    EXPECT_TRUE(aceitas.last().isEmpty());
}

TEST(CanalConsole, AFloodingPeerLosesOnlyItsOldestMessages) {
    CanalConsole canal;
    std::atomic_bool parar{false};
    const Campo fila = Campo::vRetornossServerAutomatizacao;
    // Queueing kMaximoMensagens + 10 messages overflows by ten. The first wait returning '10'
    // shows that messages 0 to 9 were the ones discarded.
    const int total = int(CanalConsole::kMaximoMensagens) + 10;
    for (int i = 0; i < total; ++i) {
        canal.enfileirar(fila, QString::number(i));
    }
    EXPECT_EQ(canal.aguardarMensagemNova(fila, parar), QStringLiteral("10"));
}

}  // namespace
