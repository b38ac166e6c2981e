/*
 * Parses scale readings for TBalanca. ExtrairPeso cuts the weight field by position, checks that
 * it holds only digits, blanks and a decimal point, and scales it by the implied decimals.
 * processarString turns successive weights into a stability flag, and geraStringLeitura
 * reassembles fixed-length frames from a TCP stream. The fields hold both the configuration and
 * the running state that links successive calls; IniciarPesagem resets that state between
 * weighings.
 */
#include "U_RotinaBalanca.h"

#include "Texto.h"

#include <cmath>

namespace devices {
namespace {

constexpr int kTamanhoFramePadrao = 25;
constexpr int kTamanhoMaximoBufferTcp = 200;

// The scale's line ends play no part in its fields.
QString semQuebrasDeLinha(QString texto) {
    texto.remove(QLatin1Char('\r'));
    texto.remove(QLatin1Char('\n'));
    return texto;
}

// `quantidade` characters from the 1-based `posicao` (a position before the first
// counts as the first); fewer when the text is shorter.
QString copiar(const QString& texto, int posicao, int quantidade) {
    // For example, copiar("ABCDEF", 3, 2) gives "CD", and a position of 0 acts as 1.
    if (quantidade <= 0) {
        return {};
    }
    const qsizetype inicio = posicao < 1 ? 0 : posicao - 1;
    if (inicio >= texto.size()) {
        return {};
    }
    return texto.mid(inicio, quantidade);
}

void removerPrimeiro(QString& texto, QChar caractere) {
    const qsizetype posicao = texto.indexOf(caractere);
    if (posicao >= 0) {
        texto.remove(posicao, 1);
    }
}

}  // namespace

double TBalanca::FatorDecimais() const {
    return std::pow(10.0, FCasasDecimaisPeso);
}

double TBalanca::ExtrairPeso(const QString& leitura) const {
    // For example, "ST,GS,001250kg" with position 7 and length 6 gives the field "001250".
    QString campo = copiar(semQuebrasDeLinha(leitura), FPosicaoInicioPeso, FTamanhoPeso);
    removerPrimeiro(campo, QLatin1Char(','));
    removerPrimeiro(campo, QLatin1Char('.'));

    // Only digits, blanks and one decimal point may remain: signs, letters and further
    // separators make the field unreadable.
    QString verificacao = campo;
    removerPrimeiro(verificacao, QLatin1Char('.'));
    verificacao.remove(QLatin1Char(' '));
    // The digits alone must equal the field without one '.' and its blanks, so any other character
    // causes a mismatch; "-00125" gives digits "00125", which differs, and the previous weight is
    // kept.
    if (SomenteDigitos(campo) != verificacao) {
        return FPesoAnterior;
    }

    const std::optional<double> valor = ConverterNumero(campo);
    // With 3 decimals, "001250" is divided by 1000 and gives 1.25.
    const double peso = valor ? *valor / FatorDecimais() : 0;
    return valor && std::isfinite(peso) ? peso : FPesoAnterior;
}

QString TBalanca::CaracterEstabilizacao(const QString& leitura) const {
    return copiar(semQuebrasDeLinha(leitura), FPosicaoCaracterEstabilizacao, 1);
}

void TBalanca::IniciarPesagem() {
    FPeso = 0;
    FPesoAnterior = 0;
    FPesoEstavel = false;
    FPesoEstavelAnterior = false;
    FStringProcessada = false;
    QuantidadeVezesPesoVerificado = 0;
}

void TBalanca::processarString(const QString& leitura) {
    FStringProcessada = false;
    // The length check applies only when FTamanhoBuffer is set; a mismatch repeats the previous
    // weight and stability without counting.
    if (FTamanhoBuffer > 0 && leitura.size() != FTamanhoBuffer) {
        FPeso = FPesoAnterior;
        FPesoEstavel = FPesoEstavelAnterior;
        return;
    }

    FPeso = ExtrairPeso(leitura);
    // The count resets on any change. With FQuantidadeVerificacoesPeso 3, after a changed reading
    // sets it to 0, the third equal reading brings it to 3 and the weight is stable.
    if (FPeso == FPesoAnterior) {
        ++QuantidadeVezesPesoVerificado;
    } else {
        QuantidadeVezesPesoVerificado = 0;
    }

    // Mode 1 decides by the stability character, and any other non-zero mode is never stable.
    if (FUtilizaEstabilizacaoBalanca == 1 &&
        CaracterEstabilizacao(leitura) == FCaracterPesoEstavel) {
        FPesoEstavel = true;
    } else if (FUtilizaEstabilizacaoBalanca != 0) {
        FPesoEstavel = false;
    } else {
        FPesoEstavel = QuantidadeVezesPesoVerificado >= FQuantidadeVerificacoesPeso;
    }
    // Without this, a count of 0 required would make every reading in mode 0 stable.
    if (FQuantidadeVerificacoesPeso == 0 && FUtilizaEstabilizacaoBalanca == 0) {
        FPesoEstavel = false;
    }
    // PRT1 overrides every earlier decision.
    if (FUtilizaProtocoloPrt1) {
        FPesoEstavel = true;
    }

    FPesoAnterior = FPeso;
    FPesoEstavelAnterior = FPesoEstavel;
    FStringProcessada = true;
}

void TBalanca::geraStringLeitura(const QString& pedaco, QString& saida) {
    const int tamanhoFrame = FTamanhoBuffer > 0 ? FTamanhoBuffer : kTamanhoFramePadrao;
    FStringSerial.append(pedaco);
    // Until a whole frame's length is buffered, `saida` is left untouched.
    if (FStringSerial.size() < tamanhoFrame) {
        return;
    }

    // A code outside one UTF-16 unit can never match, so no frame is cut and the buffer only grows
    // up to its cap.
    const bool caractereValido = FCaracterInicioString >= 0 && FCaracterInicioString <= 0xFFFF;
    const qsizetype inicio =
        caractereValido ? FStringSerial.indexOf(QChar(char16_t(FCaracterInicioString))) : -1;
    if (inicio < 0) {
        saida.clear();
    } else {
        // The frame starts after the start character. With 0x02 and length 25, "xx" + 0x02 + 25
        // characters gives the 25 characters, and the buffer drops 28.
        const QString frame = FStringSerial.mid(inicio + 1, tamanhoFrame);
        if (frame.size() < tamanhoFrame) {
            // Text before the start character is discarded, so the next search finds it at
            // position 0.
            FStringSerial.remove(0, inicio);  // keep from the start character on
            saida.clear();
        } else {
            saida = frame;
            FStringSerial.remove(0, inicio + 1 + tamanhoFrame);
        }
    }

    // Caps the buffer at its newest 200 characters when no start character keeps arriving.
    if (FStringSerial.size() > kTamanhoMaximoBufferTcp) {
        FStringSerial = FStringSerial.right(kTamanhoMaximoBufferTcp);
    }
}

}  // namespace devices
