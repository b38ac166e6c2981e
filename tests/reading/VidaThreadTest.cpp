// The thread's life on every line kind: a stop during any wait, the console's close and
// the restart while a thread runs.

#include "LinhaFixture.h"
#include "SimuladorPlc.h"

#include <QDir>

namespace {

using erpdb::teste::executar;

// A thread running on one line kind, waiting where the case says.
class VidaThreadTest : public LinhaFixture {
protected:
    VidaThreadTest() {
        pastaBibliotecaOpc = QStringLiteral(WTCLIENT_DIR);
        instalarFabrica();
        esteira.listen(QHostAddress::LocalHost, 0);
        executar(QStringLiteral("UPDATE orvex_pcp.linha_producao SET port_automatizacao = :p "
                                "WHERE id_linha_producao = 1"),
                 {{"p", double(esteira.serverPort())}});
        executar(QStringLiteral("UPDATE orvex_pcp.linha_producao SET port_automatizacao = :p "
                                "WHERE id_linha_producao = 2"),
                 {{"p", double(portaLivre())}});
        std::string erro;
        const uint16_t portaPlc = plc.iniciar(0, &erro);
        qputenv("STATION_PLC_ADDRESS", QByteArray("127.0.0.1:") + QByteArray::number(portaPlc));
    }
    ~VidaThreadTest() override { qunsetenv("STATION_PLC_ADDRESS"); }

    // Starts the line and waits until its thread runs.
    reading::TThreadLeitura* rodando(const QString& linha) {
        iniciar(linha);
        reading::TThreadLeitura* atual = thread();
        EXPECT_TRUE(atual);
        EXPECT_TRUE(aguardar([&] { return atual && atual->isRunning(); }));
        esvaziarEventos();
        return atual;
    }

    MapaDePortasDeTeste portas;
    PseudoTerminal& leitor = portas.terminal(QStringLiteral("COM2"));
    PseudoTerminal& balanca = portas.terminal(QStringLiteral("COM3"));
    QTcpServer esteira;
    opc::SimuladorPlc plc{opc::SimuladorPlc::Opcoes{}};
};

// The weighing window is far longer than the wait for the end: the stop must cut it.
TEST_F(VidaThreadTest, AStopDuringAnyWaitEndsTheThread) {
    executar(QStringLiteral("UPDATE orvex_pcp.linha_producao SET timeout_pesagem = 600000"));
    const struct {
        const char* caso;
        QString linha;
        bool pesando;
    } casos[] = {
        {"conveyor message", kLinhaAplipack, false}, {"conveyor client", kLinhaTorfresma, false},
        {"PLC identifier", kLinhaAsuan, false},      {"reader code", kLinhaSerial, false},
        {"weighing window", kLinhaSerial, true},
    };
    for (const auto& caso : casos) {
        reading::TThreadLeitura* atual = rodando(caso.linha);
        ASSERT_TRUE(atual) << caso.caso;
        if (caso.pesando) {
            leitor.enviar("0001001010004000001R1012%\r");
            ASSERT_TRUE(
                aguardar([this] { return modelo->status() == QStringLiteral("Lendo Peso..."); }));
            balanca.enviar("ST,GS,012.480kg\r\n");
            esvaziarEventos();
        }
        const int antes = int(mensagens().size());
        modelo->btnInicioClick();  // "Parar"
        EXPECT_TRUE(atual->aguardarFim(std::chrono::seconds(20))) << caso.caso;
        esvaziarEventos();
        EXPECT_EQ(modelo->threadAtual(), nullptr) << caso.caso;
        if (caso.pesando) {
            // The box cut short is still recorded, with the reading it had.
            EXPECT_EQ(concluidas().size(), 1);
            EXPECT_EQ(int(mensagens().size()), antes);
        }
    }
}

TEST_F(VidaThreadTest, ClosingTheConsoleWhileAThreadWaitsTouchesNothingFreed) {
    for (const QString& linha : {kLinhaAplipack, kLinhaTorfresma, kLinhaSerial, kLinhaAsuan}) {
        ASSERT_TRUE(rodando(linha));
        modelo->FormClose();
        modelo = std::make_unique<console::ModeloConsole>();
        esvaziarEventos();
        // With the thread waiting, the console goes without its close.
        ASSERT_TRUE(rodando(linha));
        modelo.reset();
        esvaziarEventos();
        modelo = std::make_unique<console::ModeloConsole>();
    }
}

TEST_F(VidaThreadTest, TheRestartBuildsANewThreadOnEveryKind) {
    for (const QString& linha : {kLinhaAplipack, kLinhaTorfresma, kLinhaSerial, kLinhaAsuan}) {
        reading::TThreadLeitura* primeira = rodando(linha);
        ASSERT_TRUE(primeira);
        modelo->TimerThreadTimer();
        reading::TThreadLeitura* segunda = thread();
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
