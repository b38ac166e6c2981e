// One box label of each style on the demo plant: a new-style layout (its SQL run, the ZPL
// filled, the text written to a file port) and an old-style layout through a label job
// (statement built from the field definitions, print file, transport to a file port).
#include "erpdb/BancoTeste.h"
#include "host/Operador.h"
#include "labels/U_EtiquetaZPL.h"
#include "labels/U_GeraEtiquetaProducao.h"

#include <benchmark/benchmark.h>
#include <QFile>
#include <QTemporaryDir>

namespace {

using namespace labels;

// Each benchmark builds its own temporary folder, a port file inside it and a fresh demo plant
// database, so runs do not share printed files or rows.
struct Planta {
    QTemporaryDir pasta;
    QString porta = pasta.filePath(QStringLiteral("porta"));
    erpdb::teste::BancoTeste banco{erpdb::teste::BancoTeste::Conteudo::PlantaDemo};

    Planta() {
        // Temporary files made while printing land in this folder and go with it.
        qputenv("TMPDIR", QFile::encodeName(pasta.path()));
        // The pause after a print is replaced by a wait that returns at once, so it is not timed;
        // the destructor restores the default with nullptr.
        TGeraEtiquetaTesteira::definirEspera([](std::chrono::milliseconds) {});
    }
    ~Planta() { TGeraEtiquetaTesteira::definirEspera(nullptr); }

    // The same demo box for every request, one copy to the port file; only the layout id differs
    // (11 for the old-style job, 10 for the new).
    TEtiqueta etiqueta(double idLayout) const {
        TEtiqueta e;
        e.imprimeTesteira = true;
        e.qtdEtiquetas = 1;
        e.idLayoutImpressao = idLayout;
        e.portaImpressora = porta;
        e.idLinhaProducao = 1;
        e.codigoEmpresa = 1;
        e.sequencialProduto = 101;
        e.codigoProduto = QStringLiteral("100101");
        e.pesoLiquido = 18.345;
        e.pesoBruto = 18.795;
        e.qtdPC = 12;
        e.dataProducao = 46000;
        e.dataValidade = 46045;
        e.numeroCaixa = QStringLiteral("00004711012");
        return e;
    }
};

void BM_EtiquetaNovaZPL(benchmark::State& state) {
    Planta planta;
    for (auto _ : state) {
        // The parameter list is rebuilt each iteration, so building it counts in the timed cost.
        TParametrosEtiquetaList lista;
        const auto add = [&](const char* nome, engine::Variant valor, TFieldType tipo) {
            lista.Add(std::make_unique<TParametrosEtiqueta>(
                TParametrosEtiqueta{QLatin1String(nome), valor, tipo}));
        };
        add("NUMERO_CAIXA", QStringLiteral("00004711012"), TFieldType::ftString);
        add("PESO_LIQUIDO", 18.345, TFieldType::ftFloat);
        add("PESO_BRUTO", 18.795, TFieldType::ftFloat);
        add("DATA_PRODUCAO", engine::Variant::dateTime(46000), TFieldType::ftDateTime);
        add("DATA_VALIDADE", engine::Variant::dateTime(46045), TFieldType::ftDateTime);
        add("QUANTIDADE", 12, TFieldType::ftInteger);
        add("CODIGO_EMPRESA", 1.0, TFieldType::ftFloat);
        add("SEQUENCIAL_PRODUTO", 101.0, TFieldType::ftFloat);
        // Keeping the result stops the call from being optimised away.
        benchmark::DoNotOptimize(
            lista.ImprimirZPL(planta.porta, QString(), 10, QStringLiteral("1")));
    }
}
BENCHMARK(BM_EtiquetaNovaZPL)->Unit(benchmark::kMicrosecond);

void BM_TrabalhoEtiquetaAntiga(benchmark::State& state) {
    Planta planta;
    const TEtiqueta etiqueta = planta.etiqueta(11);
    for (auto _ : state) {
        // esperar blocks until the job ends, so each iteration times one whole job.
        TGeraEtiquetaTesteira::CriarEtq(etiqueta)->esperar();
    }
}
// Wall time is measured because the label job runs on its own thread, whose work this thread's CPU
// time would miss.
BENCHMARK(BM_TrabalhoEtiquetaAntiga)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_TrabalhoEtiquetaNova(benchmark::State& state) {
    Planta planta;
    const TEtiqueta etiqueta = planta.etiqueta(10);
    for (auto _ : state) {
        TGeraEtiquetaTesteira::CriarEtq(etiqueta)->esperar();
    }
}
BENCHMARK(BM_TrabalhoEtiquetaNova)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
