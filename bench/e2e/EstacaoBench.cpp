// The running station end to end: a console model (offscreen) running the whole cycle on the
// Torfresma line, its conveyor a loopback client that sends the next box as soon as the
// previous reply came, its printer a loopback raw-TCP listener that reads every label.
//  - boxes per minute with the label's real 800 ms pause (ceiling 75/min, goal 74 or more)
//    and with the pause off;
//  - CPU of this whole process while the line runs and no box comes (goal under 1 % of a
//    core);
//  - resident memory after 100 boxes and after N more (goal: no growth);
//  - a box's cycle with the status endpoint on and scraped every second against off, in
//    alternating rounds of the same station (goal: under 2 % slower).
// Box counts come from the environment: E2E_CAIXAS (per throughput case, default 40) and
// E2E_CAIXAS_MEMORIA (after the first 100, default 3000); the status case runs
// E2E_CAIXAS_ESTADO boxes (default 400).
#include "console/ModeloConsole.h"
#include "host/PaginaCodigo.h"
#include "labels/OuvinteTcp.h"
#include "reading/CicloCompletoFixture.h"
#include "reading/TorfresmaFixture.h"
#include "status/ServidorEstado.h"

#include <benchmark/benchmark.h>
#include <malloc.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <unistd.h>
#include <QApplication>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTimer>
#include <chrono>
#include <fstream>
#include <memory>
#include <optional>
#include <stdexcept>

namespace {

constexpr qint64 kPrimeiraPreEtiqueta = 2100001;  // after the demo's pre-labels of line 02

int deAmbiente(const char* nome, int padrao) {
    bool ok = false;
    const int valor = qEnvironmentVariableIntValue(nome, &ok);
    return ok && valor > 0 ? valor : padrao;
}

// The station on the Torfresma line with its conveyor connected and a batch of fresh
// pre-labels. The test fixtures are reused as a plain object: TestBody is never run.
class Estacao : public CicloCompleto<TorfresmaTest> {
public:
    Estacao(bool pausaReal, int preEtiquetas) : modelo(std::make_unique<console::ModeloConsole>()) {
        if (pausaReal) {
            labels::TGeraEtiquetaTesteira::definirEspera(nullptr);
        }
        inserirPreEtiquetas(preEtiquetas);
        // The order's item never runs out during a long run.
        erpdb::teste::executar(
            QStringLiteral("UPDATE orvex_pcp.item_tabela_pcp SET quantidade_produzir = 1000000000 "
                           "WHERE id_tabela_pcp = 1002"));
        impressoraEm(impressora.porta());
        iniciarNoConsole(kLinhaTorfresma);
        conectar(esteira);
        if (modelo->threadAtual() == nullptr ||
            esteira.state() != QAbstractSocket::ConnectedState) {
            throw std::runtime_error("the station did not start");
        }
    }
    ~Estacao() override {
        // Every label reaches the printer before it goes; the console stops its thread
        // before the line's peers go.
        impressora.esperar(size_t(caixasBoas));
        modelo.reset();
    }
    void TestBody() override {}

    // Sends n boxes, each as soon as the previous reply came; throws on a refused box.
    void pesar(int n) {
        for (int i = 0; i < n; ++i) {
            const qint64 pre = proxima++;
            const QByteArray evento =
                QByteArrayLiteral("000100101") + QByteArray::number(pre).rightJustified(10, '0') +
                QByteArrayLiteral("R1012%") + QByteArray::number(12480 + int(pre % 5) * 10) + "g";
            const QByteArray resposta = responder(evento, ok().size());
            if (resposta != ok()) {
                throw std::runtime_error("box " + std::to_string(pre) + " answered " +
                                         resposta.toStdString());
            }
            ++caixasBoas;
        }
    }

    // Sends one event and runs the event loop, blocking as the real application does (a
    // spinning wait would take a core from the station), until `esperado` bytes came back.
    QByteArray responder(const QByteArray& evento, qsizetype esperado) {
        QByteArray recebido = esteira.readAll();  // anything unasked for shows in the reply
        QEventLoop laco;
        const auto ler = QObject::connect(&esteira, &QTcpSocket::readyRead, &laco, [&] {
            recebido += esteira.readAll();
            if (recebido.size() >= esperado) {
                laco.quit();
            }
        });
        QTimer::singleShot(20000, &laco, &QEventLoop::quit);  // a guard against a hang
        esteira.write(evento);
        laco.exec();
        QObject::disconnect(ler);
        return recebido;
    }

    // Runs the console's event loop, blocking as the real application does, for ms.
    static void aguardarOcioso(int ms) {
        QEventLoop laco;
        QTimer::singleShot(ms, &laco, &QEventLoop::quit);
        laco.exec();
    }

    // Shows the console, chooses the line and presses "Iniciar", as an operator does.
    void iniciarNoConsole(const QString& descricao) {
        modelo->FormShow();
        modelo->escolherLinha(int(modelo->linhas().indexOf(descricao)));
        modelo->btnInicioClick();
    }

    const std::vector<std::vector<engine::Variant>>& gradeMostrada() const {
        return modelo->grade();
    }
    // The console's grid on the day before, which holds no box of the run.
    void mostrarDiaVazio() {
        modelo->definirDataProducao(modelo->dataProducao() - 1);
        modelo->btnatualizarClick();
        aguardarOcioso(200);
    }

    // Drops what the fixture's stand-in operator recorded (its messages): memory of the
    // bench, not of the station. Returns how many records it held.
    qsizetype esquecerRegistros() {
        const qsizetype registros = qsizetype(operador.mensagens().size());
        operador.limpar();
        return registros;
    }

    // Bytes of the labels the printer stand-in keeps (they count in this process's memory).
    qint64 bytesImpressos() const {
        qint64 total = 0;
        for (const QByteArray& etiqueta : impressora.recebidos()) {
            total += etiqueta.size();
        }
        return total;
    }

private:
    static const QByteArray& ok() {
        static const QByteArray texto = host::paraPaginaCodigo(QStringLiteral("200: Transação OK"));
        return texto;
    }
    void inserirPreEtiquetas(int n) {
        engine::Transaction transacao(banco.conexao());
        for (qint64 id = kPrimeiraPreEtiqueta; id < kPrimeiraPreEtiqueta + n; ++id) {
            erpdb::teste::executar(
                QStringLiteral(
                    "INSERT INTO orvex_pcp.pre_etiqueta (id_pre_etiqueta, id_alfa,\n"
                    "    id_linha_producao, sequencial_produto, id_tabela_pcp, amostra,\n"
                    "    data_criacao)\n"
                    "VALUES (:id, :alfa, 2, 101, 1002, 'N', SYSDATE - 0.04)"),
                {{"id", double(id)},
                 {"alfa", QStringLiteral("B%1").arg(id % 1000000, 6, 10, QLatin1Char('0'))}});
        }
        transacao.commit();
    }

    std::unique_ptr<console::ModeloConsole> modelo;
    OuvinteTcp impressora;
    QTcpSocket esteira;
    qint64 proxima = kPrimeiraPreEtiqueta;
    int caixasBoas = 0;
};

double segundosCpu() {
    rusage uso{};
    getrusage(RUSAGE_SELF, &uso);
    const auto segundos = [](const timeval& t) { return double(t.tv_sec) + t.tv_usec / 1e6; };
    return segundos(uso.ru_utime) + segundos(uso.ru_stime);
}

// Heap bytes in use (not what the allocator keeps for later, as the resident size does).
double heapMb() {
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

// What SQLite holds, its page cache above all (bounded by its cache size).
double sqliteMb() {
    return double(sqlite3_memory_used()) / (1024.0 * 1024.0);
}

double residenteMb() {
    std::ifstream statm("/proc/self/statm");
    long total = 0;
    long residentes = 0;
    statm >> total >> residentes;
    return double(residentes) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void caixasPorMinuto(benchmark::State& estado, bool pausaReal, int caixas) {
    try {
        Estacao estacao(pausaReal, caixas + 1);
        estacao.pesar(1);  // the first box opens the lot; not counted
        double segundos = 0;
        for (auto _ : estado) {
            const auto inicio = std::chrono::steady_clock::now();
            estacao.pesar(caixas);
            segundos =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        }
        estado.counters["boxes_per_min"] = caixas * 60.0 / segundos;
        if (pausaReal) {
            estado.counters["ceiling_per_min"] = 75;
        }
    } catch (const std::exception& falha) {
        estado.SkipWithError(falha.what());
    }
}

// A running line with its conveyor connected and no box coming: CPU seconds of the whole
// process over wall seconds, as a percent of one core.
void BM_CpuOciosa(benchmark::State& estado) {
    try {
        Estacao estacao(false, 1);
        estacao.pesar(1);
        Estacao::aguardarOcioso(1000);  // the box's refresh and label settle first
        for (auto _ : estado) {
            const double cpuAntes = segundosCpu();
            const auto inicio = std::chrono::steady_clock::now();
            Estacao::aguardarOcioso(5000);
            const double parede =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
            estado.counters["cpu_pct_of_core"] = (segundosCpu() - cpuAntes) * 100.0 / parede;
        }
    } catch (const std::exception& falha) {
        estado.SkipWithError(falha.what());
    }
}

// Resident memory and heap in use after 100 boxes and after `mais` more (pause off). The
// console's grid holds the day's boxes by design, so the heap is measured once more with the
// grid on an empty day. Less the labels the printer stand-in keeps, what the other stand-ins
// recorded and SQLite's cache, what is left is the station's own growth (heap_growth_rest_mb).
void memoria(benchmark::State& estado, int mais) {
    try {
        Estacao estacao(false, 100 + mais);
        for (auto _ : estado) {
            estacao.pesar(100);
            Estacao::aguardarOcioso(500);
            estacao.esquecerRegistros();
            const double residente100 = residenteMb();
            const double heap100 = heapMb();
            const double sqlite100 = sqliteMb();
            const qint64 impressos100 = estacao.bytesImpressos();
            estacao.pesar(mais);
            Estacao::aguardarOcioso(500);
            const double residenteMais = residenteMb();
            const double heapMais = heapMb();
            const double sqliteGrowth = sqliteMb() - sqlite100;
            // The printer stand-in keeps every label it read: that part of the heap is the
            // bench's.
            const double impressosMb =
                double(estacao.bytesImpressos() - impressos100) / (1024.0 * 1024.0);
            estado.counters["grid_rows"] = double(estacao.gradeMostrada().size());
            estacao.mostrarDiaVazio();
            estado.counters["stand_in_records"] = double(estacao.esquecerRegistros());
            const double heapSemGrade = heapMb();
            estado.counters["rss_after_100_mb"] = residente100;
            estado.counters["rss_after_more_mb"] = residenteMais;
            estado.counters["rss_growth_mb"] = residenteMais - residente100;
            estado.counters["heap_growth_mb"] = heapMais - heap100;
            estado.counters["labels_kept_mb"] = impressosMb;
            estado.counters["sqlite_growth_mb"] = sqliteGrowth;
            estado.counters["heap_growth_rest_mb"] =
                heapSemGrade - heap100 - impressosMb - sqliteGrowth;
            estado.counters["more_boxes"] = mais;
        }
    } catch (const std::exception& falha) {
        estado.SkipWithError(falha.what());
    }
}

// The box's cycle (pause off) in rounds that take turns: the status endpoint off, then on with
// a scrape of /metrics every second on the same event loop, as Prometheus would.
void cicloComEstado(benchmark::State& estado, int caixas) {
    constexpr int kRodadas = 8;
    const int porRodada = std::max(1, caixas / kRodadas);
    try {
        Estacao estacao(false, porRodada * kRodadas + 1);
        estacao.pesar(1);
        QNetworkAccessManager rede;
        std::optional<status::ServidorEstado> servidor;
        int raspagens = 0;
        QTimer raspagem;
        raspagem.setInterval(1000);
        QObject::connect(&raspagem, &QTimer::timeout, [&] {
            QNetworkReply* resposta = rede.get(QNetworkRequest(
                QUrl(QStringLiteral("http://127.0.0.1:%1/metrics").arg(servidor->porta()))));
            QObject::connect(resposta, &QNetworkReply::finished, [&raspagens, resposta] {
                raspagens += resposta->error() == QNetworkReply::NoError ? 1 : 0;
                resposta->deleteLater();
            });
        });
        double segundos[2] = {0, 0};
        for (auto _ : estado) {
            for (int rodada = 0; rodada < kRodadas; ++rodada) {
                const bool ligado = rodada % 2 == 1;
                if (ligado) {
                    QString erro;
                    servidor.emplace();
                    if (!servidor->escutar({QHostAddress(QHostAddress::LocalHost), 0}, &erro)) {
                        throw std::runtime_error(erro.toStdString());
                    }
                    raspagem.start();
                }
                const auto inicio = std::chrono::steady_clock::now();
                estacao.pesar(porRodada);
                segundos[ligado] +=
                    std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio)
                        .count();
                if (ligado) {
                    raspagem.stop();
                    Estacao::aguardarOcioso(100);  // the last scrape's answer
                    servidor.reset();
                }
            }
        }
        const double caixasPorLado = double(porRodada) * kRodadas / 2;
        estado.counters["cycle_off_ms"] = segundos[0] * 1000 / caixasPorLado;
        estado.counters["cycle_on_ms"] = segundos[1] * 1000 / caixasPorLado;
        estado.counters["overhead_pct"] = (segundos[1] / segundos[0] - 1) * 100;
        estado.counters["scrapes"] = raspagens;
    } catch (const std::exception& falha) {
        estado.SkipWithError(falha.what());
    }
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ClientName", "ESTACAO01");
    QApplication aplicacao(argc, argv);
    const int caixas = deAmbiente("E2E_CAIXAS", 40);
    const int mais = deAmbiente("E2E_CAIXAS_MEMORIA", 3000);
    benchmark::RegisterBenchmark("BM_CaixasPorMinuto/pausa_real", caixasPorMinuto, true, caixas)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_CaixasPorMinuto/sem_pausa", caixasPorMinuto, false, caixas)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_CpuOciosa", BM_CpuOciosa)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_Memoria", memoria, mais)
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark("BM_CicloComEstado", cicloComEstado,
                                 deAmbiente("E2E_CAIXAS_ESTADO", 400))
        ->Iterations(1)
        ->Unit(benchmark::kSecond)
        ->UseRealTime();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
