// How fast the scale parser reads typical scale strings, and the TCP frame search.
#include "devices/U_RotinaBalanca.h"

#include <benchmark/benchmark.h>
#include <QString>

namespace {

devices::TBalanca balanca(qint16 posicaoPeso, qint16 tamanhoPeso, qint16 casas) {
    devices::TBalanca resultado;
    resultado.FPosicaoInicioPeso = posicaoPeso;
    resultado.FTamanhoPeso = tamanhoPeso;
    resultado.FCasasDecimaisPeso = casas;
    return resultado;
}

// A scale that marks stability with a character: "ST,GS,+0012.345kg".
void BM_ProcessarStringComCaractere(benchmark::State& state) {
    devices::TBalanca parser = balanca(8, 8, 3);
    parser.FPosicaoCaracterEstabilizacao = 1;
    parser.FCaracterPesoEstavel = QStringLiteral("S");
    parser.FUtilizaEstabilizacaoBalanca = 1;
    const QString leituras[] = {QStringLiteral("ST,GS,+0012.345kg\r\n"),
                                QStringLiteral("US,GS,+0012.340kg\r\n")};
    std::size_t i = 0;
    for (auto _ : state) {
        parser.processarString(leituras[i++ & 1]);
        benchmark::DoNotOptimize(parser.FPeso);
    }
}
BENCHMARK(BM_ProcessarStringComCaractere);

// A scale read for stability by repetition, with a fixed string length.
void BM_ProcessarStringPorRepeticao(benchmark::State& state) {
    devices::TBalanca parser = balanca(2, 7, 3);
    parser.FQuantidadeVerificacoesPeso = 3;
    parser.FTamanhoBuffer = 10;
    const QString leitura = QStringLiteral(
        "\x02"
        "0012345\r\n");
    for (auto _ : state) {
        parser.processarString(leitura);
        benchmark::DoNotOptimize(parser.FPesoEstavel);
    }
}
BENCHMARK(BM_ProcessarStringPorRepeticao);

// An unreadable string (a sign): the previous weight is kept.
void BM_ProcessarStringIlegivel(benchmark::State& state) {
    devices::TBalanca parser = balanca(1, 7, 3);
    const QString leitura = QStringLiteral("-012345\r\n");
    for (auto _ : state) {
        parser.processarString(leitura);
        benchmark::DoNotOptimize(parser.FPeso);
    }
}
BENCHMARK(BM_ProcessarStringIlegivel);

// A TCP stream arriving in chunks of a few characters, frames of 9 after STX.
void BM_GeraStringLeitura(benchmark::State& state) {
    devices::TBalanca parser;
    parser.FTamanhoBuffer = 9;
    parser.FCaracterInicioString = 2;
    const QString pedacos[] = {QStringLiteral("xy\x02"
                                              "00"),
                               QStringLiteral("12345"), QStringLiteral("ST")};
    QString frame;
    std::size_t i = 0;
    for (auto _ : state) {
        parser.geraStringLeitura(pedacos[i++ % 3], frame);
        benchmark::DoNotOptimize(frame);
    }
}
BENCHMARK(BM_GeraStringLeitura);

}  // namespace
