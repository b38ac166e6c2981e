// One PLC tag read through the OPC library's ReadOPCItem: over the line protocol to the PLC
// simulator, and over OPC UA (the Node.js bridge) to the same simulator behind its OPC UA
// face; p50 and p99 of the single read, in one run. Then the cost of a waiting OPC UA line:
// the identifier polled every 20 ms as the reading thread does, the CPU of the polling thread
// and of the bridge process, as a share of one core.

#include "PlcOpcUaSimulado.h"
#include "SimuladorPlc.h"
#include "devices/BibliotecaOpc.h"

#include <benchmark/benchmark.h>
#include <QDir>
#include <QFile>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include <unistd.h>

namespace {

using Relogio = std::chrono::steady_clock;

const devices::BibliotecaOpc& biblioteca() {
    static const std::unique_ptr<devices::BibliotecaOpc> carregada = [] {
        QString erro;
        auto b = devices::BibliotecaOpc::carregar(QStringLiteral(OPC_PASTA_BIBLIOTECA), &erro);
        if (b == nullptr) {
            std::fprintf(stderr, "WTClient.DLL did not load: %s\n", qPrintable(erro));
            std::abort();
        }
        return b;
    }();
    return *carregada;
}

// The simulator, and its OPC UA face when asked, for the whole run.
struct Plc {
    opc::SimuladorPlc simulador{opc::SimuladorPlc::Opcoes{}};
    std::unique_ptr<opc::PlcOpcUaSimulado> face;
    std::string enderecoLinha;
    std::string erro;

    Plc() {
        const uint16_t porta = simulador.iniciar(0, &erro);
        enderecoLinha = "127.0.0.1:" + std::to_string(porta);
        face = opc::PlcOpcUaSimulado::iniciar(porta, opc::SimuladorPlc::Opcoes{}, 0, &erro);
    }
};

Plc& plc() {
    static Plc unico;
    return unico;
}

// A connection with the identifier's tag added, on the backend of `endereco`.
struct Conexao {
    int32_t conexao = -1;
    int32_t grupo = 0;
    int32_t item = 0;

    explicit Conexao(const std::string& endereco) {
        qputenv("STATION_PLC_ADDRESS", QByteArray::fromStdString(endereco));
        const auto& b = biblioteca();
        conexao = b.ConnectOPC(QString(), QStringLiteral("Orvex.PlcSimulado.1"), true);
        int32_t taxa = 0;
        float bandaMorta = 0;
        grupo = b.AddOPCGroup(conexao, QString(), &taxa, &bandaMorta);
        item = b.AddOPCItem(conexao, grupo, QStringLiteral("CB1_Identificador"));
    }
    ~Conexao() { biblioteca().DisconnectOPC(conexao); }

    bool ler() const {
        VarianteOpc valor{};
        int64_t horario = 0;
        int32_t qualidade = 0;
        return biblioteca().ReadOPCItem(conexao, grupo, item, &valor, &horario, &qualidade) == 0;
    }
};

std::string endereco(bool opcUa) {
    return opcUa ? plc().face->endpoint() : plc().enderecoLinha;
}

void LerUmaTag(benchmark::State& state) {
    const bool opcUa = state.range(0) != 0;
    if (opcUa && plc().face == nullptr) {
        state.SkipWithError(("the OPC UA PLC did not start: " + plc().erro).c_str());
        return;
    }
    const Conexao conexao(endereco(opcUa));
    if (conexao.item <= 0) {
        state.SkipWithError("the identifier's tag could not be added");
        return;
    }
    std::vector<double> micros;
    for (auto _ : state) {
        const auto inicio = Relogio::now();
        if (!conexao.ler()) {
            state.SkipWithError("a read failed");
            return;
        }
        micros.push_back(
            std::chrono::duration<double, std::micro>(Relogio::now() - inicio).count());
    }
    std::sort(micros.begin(), micros.end());
    const auto quantil = [&](double q) {
        return micros[std::min(micros.size() - 1, static_cast<size_t>(q * micros.size()))];
    };
    state.counters["p50_us"] = quantil(0.50);
    state.counters["p99_us"] = quantil(0.99);
    state.SetLabel(opcUa ? "OPC UA (bridge)" : "line protocol");
}
BENCHMARK(LerUmaTag)->Arg(0)->Arg(1)->Iterations(2000)->Unit(benchmark::kMicrosecond);

// utime + stime of a process, in seconds.
double cpuProcesso(pid_t pid) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QList<QByteArray> campos = stat.readAll().split(')').last().trimmed().split(' ');
    // After "pid (comm)": state is field 0, utime field 11, stime field 12.
    return (campos.value(11).toDouble() + campos.value(12).toDouble()) /
           static_cast<double>(sysconf(_SC_CLK_TCK));
}

// The bridge this process started.
pid_t pidPonte() {
    for (const QString& entrada : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entrada));
        QFile linha(QStringLiteral("/proc/%1/cmdline").arg(entrada));
        if (stat.open(QIODevice::ReadOnly) && linha.open(QIODevice::ReadOnly) &&
            stat.readAll().split(')').last().trimmed().split(' ').value(1).toInt() == getpid() &&
            linha.readAll().contains("ponte.js")) {
            return entrada.toInt();
        }
    }
    return 0;
}

double cpuDestaThread() {
    timespec agora{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &agora);
    return static_cast<double>(agora.tv_sec) + static_cast<double>(agora.tv_nsec) / 1e9;
}

void LinhaOpcUaEsperando(benchmark::State& state) {
    if (plc().face == nullptr) {
        state.SkipWithError(("the OPC UA PLC did not start: " + plc().erro).c_str());
        return;
    }
    const Conexao conexao(endereco(true));
    const pid_t ponte = pidPonte();
    constexpr auto kIntervalo = std::chrono::milliseconds(20);
    double cpuThread = 0;
    double cpuPonte = 0;
    double segundos = 0;
    for (auto _ : state) {
        const double threadAntes = cpuDestaThread();
        const double ponteAntes = cpuProcesso(ponte);
        const auto inicio = Relogio::now();
        for (int poll = 0; poll < 250; ++poll) {  // 5 s of polling
            conexao.ler();
            std::this_thread::sleep_for(kIntervalo);
        }
        segundos += std::chrono::duration<double>(Relogio::now() - inicio).count();
        cpuThread += cpuDestaThread() - threadAntes;
        cpuPonte += cpuProcesso(ponte) - ponteAntes;
    }
    state.counters["thread_cpu_pct"] = 100 * cpuThread / segundos;
    state.counters["bridge_cpu_pct"] = 100 * cpuPonte / segundos;
}
BENCHMARK(LinhaOpcUaEsperando)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace
