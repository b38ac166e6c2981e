// The box cycle of stations sharing one PostgreSQL server: p50 and p99 with 1 station and
// with 20 (goal: p99 with 20 within 2x of one). Each station is a headless erp-host process
// on a Torfresma line of its own (label pause off, printer /dev/null); this program plays
// every line's conveyor, each on a thread of its own, in two ways: flat out (interval 0: the
// next box as soon as the previous reply came, so the stations queue for the machine and the
// server) and at a line's speed (interval 800 ms: a box every 800 ms per line, 75 boxes a
// minute, the lines out of step with one another as real lines are). The cycle of one box is
// measured from the moment its event is written to the station's socket until the first bytes of
// the station's reply arrive: the station replies only after the box's rows (stock and success, or
// its error row) are committed, so the measure spans reading, every check, the lot step under the
// write lock, storing and the reply. The first two boxes of each station are warm-up (statements
// being prepared) and are left out. Counters: p50_ms, p99_ms, boxes measured and error replies (lot
// samples are among them). Run it through bench/e2e/postgres-ciclo.sh, which starts a private
// server and makes the plant (stations VINTE01..20 on lines 101..120). Environment:
// STATION_BENCH_PG_URI (the stations' URI), STATION_BENCH_PORTS (the lines' conveyor ports,
// comma-separated) and CICLO_CAIXAS (boxes per station and case, default 30).
#include "peers/Caixa.h"

#include <benchmark/benchmark.h>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

namespace {

constexpr int kAquecimento = 2;
constexpr int kPrazoMs = 120000;

int caixasPorEstacao() {
    bool ok = false;
    const int valor = qEnvironmentVariableIntValue("CICLO_CAIXAS", &ok);
    return ok && valor > kAquecimento ? valor : 30;
}

std::vector<quint16> portas() {
    std::vector<quint16> lidas;
    for (const QString& porta : qEnvironmentVariable("STATION_BENCH_PORTS").split(QLatin1Char(',')))
        lidas.push_back(quint16(porta.toUInt()));
    return lidas;
}

// The next pre-label of each line: every case takes fresh ones.
std::map<int, int> g_proximaCaixa;

// Box k of a line alternates the export and the domestic product, as the plant's pre-labels.
QByteArray evento(int linha, int k) {
    linesim::Caixa caixa;
    caixa.idPreEtiqueta = qint64(linha) * 100000 + k;
    caixa.codigoProduto = k % 2 == 1 ? QStringLiteral("100105") : QStringLiteral("100101");
    caixa.pesoKg = k % 2 == 1 ? 10.0 : 12.0;
    caixa.pecas = 10;
    return linesim::eventoCaixa(caixa);
}

// The station processes, stopped when the case ends.
class Estacoes {
public:
    explicit Estacoes(int quantas) {
        for (int n = 1; n <= quantas; ++n) {
            auto processo = std::make_unique<QProcess>();
            QProcessEnvironment ambiente = QProcessEnvironment::systemEnvironment();
            ambiente.insert(QStringLiteral("ClientName"),
                            QStringLiteral("VINTE%1").arg(n, 2, 10, QLatin1Char('0')));
            ambiente.insert(QStringLiteral("STATION_LABEL_PAUSE_MS"), QStringLiteral("0"));
            ambiente.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            ambiente.insert(QStringLiteral("TMPDIR"), m_pasta.path());
            processo->setProcessEnvironment(ambiente);
            processo->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            processo->setStandardOutputFile(QProcess::nullDevice());
            processo->start(
                QStringLiteral(ERP_HOST),
                {QStringLiteral("--db"), qEnvironmentVariable("STATION_BENCH_PG_URI"),
                 QStringLiteral("--line"), QString::number(100 + n), QStringLiteral("--start"),
                 QStringLiteral("--run-ms"), QString::number(10 * kPrazoMs)});
            if (!processo->waitForStarted(kPrazoMs))
                throw std::runtime_error("erp-host did not start");
            m_processos.push_back(std::move(processo));
        }
    }
    ~Estacoes() {
        for (auto& processo : m_processos) {
            processo->terminate();
            if (!processo->waitForFinished(30000))
                processo->kill();
        }
    }

private:
    QTemporaryDir m_pasta;
    std::vector<std::unique_ptr<QProcess>> m_processos;
};

struct Medidas {
    std::vector<double> ciclosMs;
    int erros = 0;
    QString falha;
};

// One line's conveyor: connects (again until the station listens), waits its offset, then
// sends its boxes one after the other, each when the previous reply came and not before its
// turn (box i at offset + i * interval).
void esteira(quint16 porta, int linha, int primeira, int caixas, int deslocamentoMs,
             int intervaloMs, Medidas& medidas) {
    QTcpSocket socket;
    const QDeadlineTimer prazo(kPrazoMs);
    for (;;) {
        socket.connectToHost(QStringLiteral("127.0.0.1"), porta);
        if (socket.waitForConnected(2000))
            break;
        socket.abort();
        if (prazo.hasExpired()) {
            medidas.falha = QStringLiteral("line %1: the station never listened").arg(linha);
            return;
        }
        QThread::msleep(200);
    }
    QElapsedTimer ritmo;
    ritmo.start();
    for (int i = 0; i < caixas; ++i) {
        const qint64 espera = deslocamentoMs + qint64(i) * intervaloMs - ritmo.elapsed();
        if (espera > 0)
            QThread::msleep(static_cast<unsigned long>(espera));
        QElapsedTimer relogio;
        relogio.start();
        socket.write(evento(linha, primeira + i));
        if (!socket.waitForBytesWritten(kPrazoMs) || !socket.waitForReadyRead(kPrazoMs)) {
            medidas.falha = QStringLiteral("line %1: no reply to box %2").arg(linha).arg(i + 1);
            return;
        }
        const double ms = double(relogio.nsecsElapsed()) / 1e6;
        const QByteArray resposta = socket.readAll();
        if (!resposta.startsWith("200"))
            ++medidas.erros;
        if (i >= kAquecimento)
            medidas.ciclosMs.push_back(ms);
    }
}

double percentil(const std::vector<double>& ordenados, double p) {
    const auto indice = std::size_t(p * double(ordenados.size() - 1) + 0.5);
    return ordenados[std::min(indice, ordenados.size() - 1)];
}

void BM_CicloNoServidor(benchmark::State& state) {
    const int quantas = int(state.range(0));
    const int intervaloMs = int(state.range(1));
    const int caixas = caixasPorEstacao();
    const std::vector<quint16> portasLinhas = portas();
    if (qEnvironmentVariableIsEmpty("STATION_BENCH_PG_URI") || int(portasLinhas.size()) < quantas) {
        state.SkipWithError("run it through bench/e2e/postgres-ciclo.sh");
        return;
    }
    std::vector<double> ciclos;
    int erros = 0;
    for (auto _ : state) {
        Estacoes estacoes(quantas);
        std::vector<Medidas> medidas(static_cast<std::size_t>(quantas));
        std::vector<std::thread> esteiras;
        QElapsedTimer relogio;
        relogio.start();
        for (int n = 1; n <= quantas; ++n) {
            const int linha = 100 + n;
            const int primeira = g_proximaCaixa.try_emplace(linha, 1).first->second;
            g_proximaCaixa[linha] = primeira + caixas;
            esteiras.emplace_back(esteira, portasLinhas[std::size_t(n - 1)], linha, primeira,
                                  caixas, (n - 1) * intervaloMs / quantas, intervaloMs,
                                  std::ref(medidas[std::size_t(n - 1)]));
        }
        for (std::thread& t : esteiras)
            t.join();
        state.SetIterationTime(double(relogio.nsecsElapsed()) / 1e9);
        for (const Medidas& m : medidas) {
            if (!m.falha.isEmpty()) {
                state.SkipWithError(m.falha.toStdString().c_str());
                return;
            }
            ciclos.insert(ciclos.end(), m.ciclosMs.begin(), m.ciclosMs.end());
            erros += m.erros;
        }
    }
    std::sort(ciclos.begin(), ciclos.end());
    state.counters["p50_ms"] = percentil(ciclos, 0.50);
    state.counters["p99_ms"] = percentil(ciclos, 0.99);
    state.counters["boxes"] = double(ciclos.size());
    state.counters["error_replies"] = erros;
}
BENCHMARK(BM_CicloNoServidor)
    ->ArgNames({"stations", "interval_ms"})
    ->ArgsProduct({{1, 20}, {0, 800}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
