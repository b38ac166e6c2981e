// Feeds the scale-string parser and the TCP frame search with arbitrary configurations
// and strings: neither may crash, and the frame search keeps its promises.
#include "devices/U_RotinaBalanca.h"

#include <QString>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

// The first ten input bytes configure the scale and the rest is readings, so shorter inputs carry
// no reading and are skipped.
constexpr std::size_t kTamanhoConfiguracao = 10;
// Each 0xFF byte ends one reading, so one input feeds several strings to the same scale in turn
// and each parse starts from the state the last one left.
constexpr uint8_t kSeparadorDeLeituras = 0xFF;

void exigir(bool condicao) {
    if (!condicao) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dados, std::size_t tamanho) {
    if (tamanho < kTamanhoConfiguracao) {
        return 0;
    }
    devices::TBalanca balanca;
    // The signed casts let positions and sizes go negative, e.g. byte 200 becomes -56.
    balanca.FPosicaoCaracterEstabilizacao = int8_t(dados[0]);
    balanca.FPosicaoInicioPeso = int8_t(dados[1]);
    balanca.FTamanhoPeso = int8_t(dados[2]);
    balanca.FCasasDecimaisPeso = int8_t(dados[3]);
    // Byte 4 gives the stabilization mode 0 to 2 by remainder, and its high bit also turns on
    // PRT1, so 0x85 gives mode 2 with PRT1.
    balanca.FUtilizaEstabilizacaoBalanca = int16_t(dados[4] % 3);
    balanca.FUtilizaProtocoloPrt1 = (dados[4] & 0x80) != 0;
    balanca.FQuantidadeVerificacoesPeso = int16_t(dados[5] % 8);
    // Ten bits: byte 6 is the low part and the two low bits of byte 7 the high part, so 0x10 and
    // 0x01 give 272, within 0 to 1023.
    balanca.FTamanhoBuffer = int16_t(dados[6] | (dados[7] & 0x03) << 8);
    balanca.FCaracterInicioString = dados[8];
    balanca.FCaracterPesoEstavel = QString(QLatin1Char(char(dados[9])));

    // A buffer size of zero checks frames against 25 characters.
    const int tamanhoFrame = balanca.FTamanhoBuffer > 0 ? balanca.FTamanhoBuffer : 25;
    const uint8_t* inicio = dados + kTamanhoConfiguracao;
    const uint8_t* fim = dados + tamanho;
    // With no further 0xFF, find returns fim, so the tail after the last separator, even empty, is
    // read too; inicio then passes fim and the loop ends.
    while (inicio <= fim) {
        const uint8_t* separador = std::find(inicio, fim, kSeparadorDeLeituras);
        const QString leitura = QString::fromLatin1(reinterpret_cast<const char*>(inicio),
                                                    qsizetype(separador - inicio));

        balanca.processarString(leitura);
        // After a processed string the weight must equal the previous one or be NaN, the only
        // value unequal to itself.
        exigir(!balanca.FStringProcessada || balanca.FPesoAnterior == balanca.FPeso ||
               balanca.FPeso != balanca.FPeso);

        const QString anterior = QStringLiteral("anterior");
        QString saida = anterior;
        balanca.geraStringLeitura(leitura, saida);
        // The frame search may leave its output alone, empty it, or fill it with exactly one
        // frame.
        exigir(saida == anterior || saida.isEmpty() || saida.size() == tamanhoFrame);
        exigir(balanca.FStringSerial.size() <= std::max(200, tamanhoFrame - 1));

        inicio = separador + 1;
    }
    return 0;
}
