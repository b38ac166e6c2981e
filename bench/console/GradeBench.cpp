// The console's grid refresh after one more box, when the line's production day already
// holds 20,000 events (goal: under 50 ms of the main thread). A refresh is what the reading
// thread asks for after each box: the console model reads the grid rows and the table view
// on the offscreen platform takes the grid model's update and lays itself out again.
#include "console/EventosCaixa.h"
#include "console/ModeloConsole.h"
#include "console/ModeloGrade.h"
#include "erpdb/BancoTeste.h"

#include <benchmark/benchmark.h>
#include <QApplication>
#include <QTableView>

namespace {

constexpr int kEventosDoDia = 20000;
constexpr double kLinhaAplipack = 1;

// The day's events: mostly stored boxes, with error rows with and without a pre-label and
// failed labels among them, written in one transaction.
void preencherDia(erpdb::teste::BancoTeste& banco, EventosCaixa& eventos) {
    engine::Transaction transacao(banco.conexao());
    for (int i = 0; i < kEventosDoDia; ++i) {
        switch (i % 10) {
            case 3:
                eventos.erroComPreEtiqueta(QStringLiteral("ERROR_0008: Peso abaixo do permitido"));
                break;
            case 6:
                eventos.erroSemPreEtiqueta(
                    QStringLiteral("ERROR_0001: Não leitura de pré-etiqueta na balança"));
                break;
            case 9:
                eventos.etiquetaFalhou(QStringLiteral("ERROR_9992: Falha na impressão"));
                break;
            default:
                eventos.caixaBoa();
        }
    }
    transacao.commit();
}

// The console on the filled day, its grid shown in a table view.
struct ConsoleComGrade {
    console::ModeloConsole modelo;
    console::ModeloGrade grade{modelo};
    QTableView vista;

    ConsoleComGrade() {
        modelo.FormShow();
        modelo.escolherLinha(modelo.indiceDaLinha(kLinhaAplipack));
        vista.setModel(&grade);
        vista.resize(1400, 600);
        vista.show();
        modelo.btnatualizarClick();
        QApplication::processEvents();
    }
};

// What the reading thread's refresh after each box costs the main thread.
void BM_AtualizarGradeAposCaixa(benchmark::State& estado) {
    erpdb::teste::BancoTeste banco(erpdb::teste::BancoTeste::Conteudo::PlantaDemo);
    EventosCaixa eventos(kLinhaAplipack);
    preencherDia(banco, eventos);
    ConsoleComGrade console;

    for (auto _ : estado) {
        estado.PauseTiming();
        eventos.caixaBoa();
        estado.ResumeTiming();
        console.modelo.atualizarGradeAposCaixa();
        QApplication::processEvents();
    }
    estado.counters["linhas"] = double(console.grade.rowCount());
}
BENCHMARK(BM_AtualizarGradeAposCaixa)->Unit(benchmark::kMillisecond)->UseRealTime();

// The operator's refresh button, a whole reload, for comparison.
void BM_BotaoAtualizar(benchmark::State& estado) {
    erpdb::teste::BancoTeste banco(erpdb::teste::BancoTeste::Conteudo::PlantaDemo);
    EventosCaixa eventos(kLinhaAplipack);
    preencherDia(banco, eventos);
    ConsoleComGrade console;

    for (auto _ : estado) {
        console.modelo.btnatualizarClick();
        QApplication::processEvents();
    }
    estado.counters["linhas"] = double(console.grade.rowCount());
}
BENCHMARK(BM_BotaoAtualizar)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("ClientName", "ESTACAO01");
    QApplication aplicacao(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
