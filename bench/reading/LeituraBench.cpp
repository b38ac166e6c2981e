// The reading thread on the demo plant: how much CPU a thread uses while it waits for the
// line (goal: under 1 % of a core), and how long device text takes to become an event
// (goal: p99 under 1 ms on loopback).
#include "SimuladorPlc.h"
#include "console/CanalConsole.h"
#include "console/ModeloConsole.h"
#include "devices/PseudoTerminal.h"
#include "erpdb/BancoTeste.h"
#include "erpdb/Consulta.h"
#include "host/Operador.h"
#include "reading/TThreadLeitura.h"

#include <benchmark/benchmark.h>
#include <QCoreApplication>
#include <QEventLoop>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTimer>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

namespace {

using Relogio = std::chrono::steady_clock;

const QString kLinhas[] = {
    QStringLiteral("LINHA 01 - ESTEIRA APLIPACK"), QStringLiteral("LINHA 02 - ESTEIRA TORFRESMA"),
    QStringLiteral("LINHA 03 - ESTEIRA ASUAN"), QStringLiteral("LINHA 04 - LEITOR E BALANÇA")};

// Runs the event loop for a while; the main thread sleeps in it between events.
void processar(int ms) {
    QEventLoop laco;
    QTimer::singleShot(ms, &laco, &QEventLoop::quit);
    laco.exec();
}

double segundosCpu() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    return double(uso.ru_utime.tv_sec + uso.ru_stime.tv_sec) +
           double(uso.ru_utime.tv_usec + uso.ru_stime.tv_usec) / 1e6;
}

// The demo plant with every line's peer in place: the Aplipack server, a free Torfresma
// port, the PLC simulator, the reader and scale on pseudo-terminals.
class Planta {
public:
    Planta() : banco(erpdb::teste::BancoTeste::Conteudo::PlantaDemo) {
        qputenv("ClientName", "ESTACAO01");
        qputenv("TMPDIR", temporaria.path().toLocal8Bit());
        esteira.listen(QHostAddress::LocalHost, 0);
        QTcpServer reserva;
        reserva.listen(QHostAddress::LocalHost, 0);
        portaTorfresma = reserva.serverPort();
        reserva.close();
        erpdb::teste::executar(
            QStringLiteral(
                "UPDATE orvex_pcp.linha_producao SET timeout_pesagem = 0, port_automatizacao = "
                "CASE id_linha_producao WHEN 1 THEN :a WHEN 2 THEN :t ELSE port_automatizacao END"),
            {{"a", double(esteira.serverPort())}, {"t", double(portaTorfresma)}});
        std::string erro;
        qputenv("STATION_PLC_ADDRESS",
                QByteArray("127.0.0.1:") + QByteArray::number(plc.iniciar(0, &erro)));
        reading::OpcoesLeitura opcoes;
        opcoes.concluirCaixa = [](reading::DadosCaixa&) { return true; };
        opcoes.imprimirEtiquetaErro = [](const console::OrigemEtiquetaErro&, int, double,
                                         const QString&) { return true; };
        opcoes.pastaBibliotecaOpc = QStringLiteral(WTCLIENT_DIR);
        m_opcoes = opcoes;
        reading::instalarFabricaLeitura(opcoes);
    }

    // A console showing the line, its thread built but not started.
    reading::TThreadLeitura* criar(console::ModeloConsole& modelo, int linha) {
        modelo.FormShow();
        modelo.escolherLinha(int(modelo.linhas().indexOf(kLinhas[linha])));
        return reading::TThreadLeitura::Create(modelo.retratar(), modelo.canal(), m_opcoes);
    }

    QTemporaryDir temporaria;
    erpdb::teste::BancoTeste banco;
    QTcpServer esteira;
    quint16 portaTorfresma = 0;
    opc::SimuladorPlc plc{opc::SimuladorPlc::Opcoes{}};
    MapaDePortasDeTeste portas;
    PseudoTerminal& leitor = portas.terminal(QStringLiteral("COM2"));
    PseudoTerminal& balanca = portas.terminal(QStringLiteral("COM3"));

private:
    reading::OpcoesLeitura m_opcoes;
};

Planta& planta() {
    static Planta instancia;
    return instancia;
}

// CPU of the whole process while one line's thread waits for its first box.
void BM_CpuThreadEsperando(benchmark::State& state) {
    Planta& p = planta();
    auto modelo = std::make_unique<console::ModeloConsole>();
    modelo->FormShow();
    modelo->escolherLinha(int(modelo->linhas().indexOf(kLinhas[state.range(0)])));
    modelo->btnInicioClick();
    processar(500);
    double cpu = 0;
    double parede = 0;
    for (auto _ : state) {
        const double antes = segundosCpu();
        const auto inicio = Relogio::now();
        processar(2000);
        const double segundos = std::chrono::duration<double>(Relogio::now() - inicio).count();
        cpu += segundosCpu() - antes;
        parede += segundos;
        state.SetIterationTime(segundos);
    }
    state.counters["cpu_pct_core"] = 100 * cpu / parede;
    state.SetLabel(kLinhas[state.range(0)].toStdString());
    modelo.reset();
    processar(300);
    (void)p;
}
BENCHMARK(BM_CpuThreadEsperando)
    ->DenseRange(0, 3)
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// From the device's bytes to LerEventoEsteira returning the event, on the reading side of a
// socket conveyor (Torfresma) and of the serial reader (one pre-label look-up, no weighing
// window), as p50 and p99.
void BM_TextoAteEvento(benchmark::State& state) {
    Planta& p = planta();
    const bool serial = state.range(0) == 1;
    console::ModeloConsole modelo;
    reading::TThreadLeitura* thread = p.criar(modelo, serial ? 3 : 1);
    QTcpSocket esteira;
    if (!serial) {
        esteira.connectToHost(QHostAddress::LocalHost, p.portaTorfresma);
        esteira.waitForConnected(5000);
        // The peer's own send delay (Nagle) is not the station's latency.
        esteira.setSocketOption(QAbstractSocket::LowDelayOption, 1);
        processar(200);
    }
    std::vector<double> amostras;
    int numero = 0;
    for (auto _ : state) {
        std::atomic_bool pronto{false};
        std::thread trabalhador([&] {
            thread->LimparDadosCaixa();
            benchmark::DoNotOptimize(thread->LerEventoEsteira());
            pronto = true;
        });
        // Distinct messages, so the duplicate rule never holds one back.
        const QByteArray codigo =
            serial ? QByteArray("0001001010004000001R1012%")
                   : "0001001010002000001R1012%" + QByteArray::number(++numero) + "g";
        const auto inicio = Relogio::now();
        if (serial) {
            p.leitor.enviar(codigo + "\r");
        } else {
            esteira.write(codigo);
            esteira.flush();
        }
        while (!pronto) {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        const double segundos = std::chrono::duration<double>(Relogio::now() - inicio).count();
        trabalhador.join();
        amostras.push_back(segundos);
        state.SetIterationTime(segundos);
    }
    std::sort(amostras.begin(), amostras.end());
    const auto quantil = [&](double q) {
        return amostras.empty() ? 0.0
                                : amostras[std::size_t(q * double(amostras.size() - 1))] * 1e3;
    };
    state.counters["p50_ms"] = quantil(0.50);
    state.counters["p99_ms"] = quantil(0.99);
    state.SetLabel(serial ? "serial reader" : "socket conveyor");
    thread->Terminate();
    delete thread;
    processar(200);
}
BENCHMARK(BM_TextoAteEvento)->Arg(0)->Arg(1)->Iterations(200)->UseManualTime();

}  // namespace
