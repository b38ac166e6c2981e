// One 4 x 6 inch box label at 203 dpi read and drawn (goal: under 20 ms), the demo plant's
// box layout filled as the station prints it.
#include "labels/DesenhoZpl.h"

#include <benchmark/benchmark.h>
#include <QGuiApplication>

namespace {

// Built once outside the timed loop, so only reading and drawing are measured; at the 203 dpi
// passed below, ^PW812 and ^LL1218 give 812 / 203 = 4 by 1218 / 203 = 6 inches.
const QByteArray kEtiqueta =
    "^XA^CI28^PW812^LL1218"
    "^FO30,30^A0N,28,28^FDFrigorífico Serra Azul Ltda^FS"
    "^FO30,65^A0N,22,22^FDSIF 1234^FS"
    "^FO30,110^A0N,40,40^FD100101 - PICANHA BOVINA RESFRIADA^FS"
    "^FO30,170^A0N,30,30^FDPeso líquido: 19,850 kg^FS"
    "^FO30,210^A0N,30,30^FDPeso bruto: 20,300 kg^FS"
    "^FO30,250^A0N,26,26^FDProdução: 15/12/2026  Validade: 29/01/2027^FS"
    "^FO30,290^FB700,3,0,L^A0N,26,26^FDPeças: 12 - conservar resfriado entre 0 e 4 graus^FS"
    "^FO30,340^BY2^BCN,120,Y,N,N^FD00000005012^FS"
    "^FO30,520^BY3^B2N,100,Y^FD1234567890^FS"
    "^FO500,520^BXN,6,200^FD0012;019850;A^FS"
    "^FO30,700^GB750,4,4^FS^XZ";

void BM_EtiquetaZpl4x6(benchmark::State& state) {
    for (auto _ : state) {
        const std::vector<QImage> imagens = labels::DesenharZpl(kEtiqueta, 203);
        // front() needs DesenharZpl to return at least one image; touching its bits keeps the
        // drawing from being optimised away.
        benchmark::DoNotOptimize(imagens.front().constBits());
    }
}
BENCHMARK(BM_EtiquetaZpl4x6)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    // Set before QGuiApplication is built, since the platform is chosen at construction, so
    // drawing works without a display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication aplicacao(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
