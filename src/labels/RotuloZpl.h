#pragma once

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <vector>

namespace labels {

// What a field draws.
enum class TipoCampoZpl { Texto, Caixa, Circulo, CodigoBarras };

// The barcode symbologies a field may carry.
enum class SimbologiaZpl { Code128, Interleaved2de5, Ean13, QrCode, DataMatrix };

// A field's rotation: normal, 90 degrees clockwise, inverted, 270 degrees clockwise.
enum class OrientacaoZpl { Normal, Rotacionada, Invertida, Base };

// The font of a text field, in dots.
struct FonteZpl {
    QChar nome = QLatin1Char('0');
    OrientacaoZpl orientacao = OrientacaoZpl::Normal;
    int altura = 0;   // 0: the printer's default for the resolution
    int largura = 0;  // 0: as tall as it is high
};

// A ^FB block: the text wraps to largura dots, at most linhas lines.
struct BlocoZpl {
    int largura = 0;  // 0: no block, one line as long as the text
    int linhas = 1;
    int espacoLinhas = 0;
    QChar justificacao = QLatin1Char('L');  // L, C, R or J
};

// A barcode field's settings as ^BY and the ^Bx command left them.
struct CodigoBarrasZpl {
    SimbologiaZpl simbologia = SimbologiaZpl::Code128;
    OrientacaoZpl orientacao = OrientacaoZpl::Normal;
    int modulo = 2;      // narrow bar or cell, in dots
    double razao = 3.0;  // wide to narrow bar
    int altura = 10;     // bars, in dots (1D)
    bool linhaLegivel = true;
    bool linhaAcima = false;
    bool automatico = false;  // ^BC mode A: the printer packs digits in subset C
};

// One field of a label, in dots from the label's top-left corner (the label home applied).
struct CampoZpl {
    TipoCampoZpl tipo = TipoCampoZpl::Texto;
    QPoint origem;
    bool origemNaBase = false;  // ^FT: origem is the baseline (text) or the bottom (barcode)
    bool reverso = false;       // ^FR: drawn inverting what lies under it
    QString dados;              // text or barcode data, decoded to characters
    FonteZpl fonte;
    BlocoZpl bloco;
    CodigoBarrasZpl codigo;
    // ^GB and ^GC
    int largura = 0;
    int altura = 0;
    int espessura = 1;
    bool preto = true;
    int arredondamento = 0;  // 0 to 8
};

// One label format, ^XA to ^XZ.
struct RotuloZpl {
    int largura = 0;  // ^PW in dots; 0 when the format does not say
    int altura = 0;   // ^LL in dots; 0 when the format does not say
    int copias = 1;   // ^PQ
    std::vector<CampoZpl> campos;
    QStringList ignorados;  // commands skipped because they are not drawn, as written ("^MD")
};

// Reads a ZPL text (as the printer receives it) into its label formats, in order. Never
// fails: an unknown or malformed command is skipped and listed in its format's ignorados,
// and text outside ^XA ... ^XZ is ignored.
std::vector<RotuloZpl> LerZpl(const QByteArray& zpl);

}  // namespace labels
