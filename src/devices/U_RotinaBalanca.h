#pragma once

#include <QString>

namespace devices {

// Turns the strings of a scale into weights in kilograms. Keeps the last good weight for
// strings it cannot read, tracks whether the weight is stable (by a stability character
// or by repeated equal readings) and, for scales on TCP/IP, cuts the received stream into
// fixed-length frames. The reading thread owns one and configures the fields below from
// the station's scale parameters; afterwards only that thread uses it.
class TBalanca {
public:
    // Configuration (all 0 or empty until the reading thread sets them).
    qint16 FPosicaoCaracterEstabilizacao = 0;  // 1-based position of the stability character
    QString FCaracterPesoEstavel;              // the character that marks a stable reading
    qint16 FPosicaoInicioPeso = 0;             // 1-based position of the weight field
    qint16 FTamanhoPeso = 0;                   // length of the weight field
    qint16 FCasasDecimaisPeso = 0;             // implied decimals of the weight field
    qint16 FUtilizaEstabilizacaoBalanca = 0;   // 1 = by character; 0 = by repeated readings
    qint16 FQuantidadeVerificacoesPeso = 0;    // equal readings needed
    bool FUtilizaProtocoloPrt1 = false;        // every parsed reading is stable
    qint16 FTamanhoBuffer = 0;      // exact length of a valid string (0 = any); TCP frame length
    int FCaracterInicioString = 0;  // character code that starts a TCP frame

    // State, kept for the life of the reading thread.
    double FPeso = 0;
    double FPesoAnterior = 0;
    bool FPesoEstavel = false;
    bool FPesoEstavelAnterior = false;
    bool FStringProcessada = false;
    int QuantidadeVezesPesoVerificado = 0;
    QString FStringSerial;             // TCP receive buffer
    double FUltimaLeituraBalanca = 0;  // day count of the last TCP read (set by the reader)

    // Starts the weighing of a new box: the weights, stability and count of equal readings
    // of earlier boxes are forgotten, so a string that cannot be read gives 0 until one of
    // this weighing is read. The TCP buffer is kept (it may hold a frame in the making).
    void IniciarPesagem();

    // Reads one scale string: sets FPeso, FPesoEstavel and FStringProcessada. A string of
    // the wrong length or that cannot be read leaves the previous weight.
    void processarString(const QString& leitura);

    // Appends a received chunk to the TCP buffer and cuts the next frame of FTamanhoBuffer
    // characters (25 when 0) after the start character. Sets `saida` to the frame, or to
    // an empty text when no start character or only a partial frame is buffered; leaves it
    // as it was while fewer than a frame's length of characters are buffered. The buffer
    // keeps at most its last 200 characters after a search.
    void geraStringLeitura(const QString& pedaco, QString& saida);

    // The weight of the string, or FPesoAnterior when the weight field cannot be read.
    double ExtrairPeso(const QString& leitura) const;
    // The character at the stability position (carriage returns and line feeds removed);
    // empty when the position is beyond the end.
    QString CaracterEstabilizacao(const QString& leitura) const;
    // 10 to the power FCasasDecimaisPeso.
    double FatorDecimais() const;
};

}  // namespace devices
