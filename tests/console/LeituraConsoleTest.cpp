// The console around real reading threads of the demo plant's lines: its grid after a box,
// its restart, its close while a thread waits, and the Asuan station's tag when it stops.

#include "console/CatalogoErros.h"
#include "console/ModeloConsole.h"
#include "console/ModeloGrade.h"
#include "host/PaginaCodigo.h"
#include "labels/OuvinteTcp.h"
#include "reading/AsuanFixture.h"
#include "reading/CicloCompletoFixture.h"
#include "reading/TorfresmaFixture.h"
#include "reading/VidaThreadFixture.h"

#include <memory>

namespace {

// A line fixture with the console: "Iniciar", "Parar" and the restart go through its model.
template <typename Linha>
class ComConsole : public Linha {
protected:
    ComConsole() : modelo(std::make_unique<console::ModeloConsole>()) {}
    // The console goes first, stopping its threads, before the line's peers go.
    ~ComConsole() override { modelo.reset(); }

    // Shows the console, chooses the line and presses "Iniciar".
    void iniciarNoConsole(const QString& descricao) {
        modelo->FormShow();
        const int indice = int(modelo->linhas().indexOf(descricao));
        ASSERT_GE(indice, 0) << descricao.toStdString();
        modelo->escolherLinha(indice);
        modelo->btnInicioClick();
    }
    reading::TThreadLeitura* threadDoConsole() const {
        return dynamic_cast<reading::TThreadLeitura*>(modelo->threadAtual());
    }
    // Starts the line on the console and waits until its thread runs.
    reading::TThreadLeitura* rodandoNoConsole(const QString& descricao) {
        iniciarNoConsole(descricao);
        reading::TThreadLeitura* atual = threadDoConsole();
        EXPECT_TRUE(atual);
        EXPECT_TRUE(Linha::aguardar([&] { return atual && atual->isRunning(); }));
        Linha::esvaziarEventos();
        return atual;
    }

    std::unique_ptr<console::ModeloConsole> modelo;
};

constexpr char kBoxBoa[] = "0001001010002000001R1012%12480g";

// The whole cycle on the Torfresma line, its printer a loopback listener.
class CicloNoConsole : public ComConsole<CicloCompleto<TorfresmaTest>> {};

TEST_F(CicloNoConsole, TheGridShowsTheNewRowOnceTheThreadStoredABox) {
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    iniciarNoConsole(kLinhaTorfresma);
    QTcpSocket esteira;
    conectar(esteira);
    const size_t linhasGrade = modelo->grade().size();

    const QByteArray ok = host::paraPaginaCodigo(QStringLiteral("200: Transação OK"));
    EXPECT_EQ(respostas(esteira, kBoxBoa, ok.size()), ok);
    EXPECT_TRUE(aguardar([&] { return modelo->grade().size() > linhasGrade; }));
}

// A box the station stored before it ended, without its label: at "Iniciar" the line's grid
// shows its failed label, so that the operator reprints it.
TEST_F(CicloNoConsole, AtStartABoxStoredWithoutItsLabelIsShownAsAFailedLabel) {
    guardadaSemEtiqueta(kBoxBoa);
    OuvinteTcp impressora;
    impressoraEm(impressora.porta());
    iniciarNoConsole(kLinhaTorfresma);
    EXPECT_TRUE(aguardar([this] {
        for (const auto& linha : modelo->grade()) {
            if (linha.at(console::ModeloGrade::kColunaMensagem).toText() == console::ERROR_9992()) {
                return true;
            }
        }
        return false;
    }));
}

class TorfresmaNoConsole : public ComConsole<TorfresmaTest> {};

TEST_F(TorfresmaNoConsole, TheRestartListensAgainWhileTheOldThreadFinishes) {
    iniciarNoConsole(kLinhaTorfresma);
    auto* primeira = threadDoConsole();
    ASSERT_TRUE(primeira);
    modelo->TimerThreadTimer();
    ASSERT_TRUE(threadDoConsole());
    EXPECT_NE(threadDoConsole(), primeira);

    QTcpSocket esteira;
    conectar(esteira);
    EXPECT_EQ(resposta(esteira, "0001001010002000001R1012%12480g"),
              QByteArray("200: Transa\xe7\xe3o OK"));
}

class AsuanNoConsole : public ComConsole<AsuanTest> {};

TEST_F(AsuanNoConsole, TheStopWritesBusyToTheStationsTag) {
    iniciarNoConsole(kLinhaAsuan);
    ASSERT_TRUE(plc.esperarEstacao("1", std::chrono::seconds(20)));
    modelo->btnInicioClick();
    EXPECT_TRUE(plc.esperarEstacao("0", std::chrono::seconds(20)));
}

// A thread running on every line kind, waiting for its next event.
class VidaNoConsole : public ComConsole<VidaThreadFixture> {};

TEST_F(VidaNoConsole, ClosingTheConsoleWhileAThreadWaitsTouchesNothingFreed) {
    for (const QString& linha : {kLinhaAplipack, kLinhaTorfresma, kLinhaSerial, kLinhaAsuan}) {
        ASSERT_TRUE(rodandoNoConsole(linha));
        modelo->FormClose();
        modelo = std::make_unique<console::ModeloConsole>();
        esvaziarEventos();
        // With the thread waiting, the console goes without its close.
        ASSERT_TRUE(rodandoNoConsole(linha));
        modelo.reset();
        esvaziarEventos();
        modelo = std::make_unique<console::ModeloConsole>();
    }
}

TEST_F(VidaNoConsole, TheRestartBuildsANewThreadOnEveryKind) {
    for (const QString& linha : {kLinhaAplipack, kLinhaTorfresma, kLinhaSerial, kLinhaAsuan}) {
        reading::TThreadLeitura* primeira = rodandoNoConsole(linha);
        ASSERT_TRUE(primeira);
        modelo->TimerThreadTimer();
        reading::TThreadLeitura* segunda = threadDoConsole();
        ASSERT_TRUE(segunda) << linha.toStdString();
        EXPECT_NE(segunda, primeira);
        EXPECT_TRUE(aguardar([&] { return segunda->isRunning(); }));
        esvaziarEventos();
        EXPECT_TRUE(operador.linhas().isEmpty())
            << operador.linhas().join(QLatin1Char('|')).toStdString();
        modelo->btnInicioClick();
        ASSERT_TRUE(segunda->aguardarFim(std::chrono::seconds(20)));
        esvaziarEventos();
    }
}

}  // namespace
