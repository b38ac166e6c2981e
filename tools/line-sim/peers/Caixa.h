#pragma once

#include <QByteArray>
#include <QString>

namespace linesim {

// One box on its way past the station, as the line's peers describe it.
struct Caixa {
    qint64 idPreEtiqueta = 0;
    QString idAlfa;         // the 7-character identifier printed for conveyors
    QString codigoProduto;  // the product's code, digits
    int pecas = 0;
    double pesoKg = 0;
};

// The Aplipack conveyor's message for the box, 25 characters without its CR LF: "01", the
// id_alfa (7), a blank, the product code (6 digits), "0" + pieces (2), a blank and the
// weight in kilograms with a point (5, zero-padded, at most 99.99).
QByteArray mensagemAplipack(const Caixa& caixa);

// The event string of the box: product code (9 digits), pre-label id (10 digits), "R", "1",
// "0" + pieces (2), "%", the weight in grams and "g".
QByteArray eventoCaixa(const Caixa& caixa);

// The code a serial reader sends for the box: the first 25 characters of its event string.
QByteArray codigoLeitor(const Caixa& caixa);

// A scale reading for the weight, as the demo's scales send it: "ST,GS,012.480kg" (stable
// mark at 1, a 7-character weight field at 7 to 13).
QByteArray leituraBalanca(double pesoKg);

}  // namespace linesim
