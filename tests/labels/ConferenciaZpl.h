#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QStringList>
#include <vector>

// What the label tests check in a picture of a label: the barcodes a decoder reads in it,
// where its dark dots lie, and the reference renderer's picture of the same ZPL.
namespace conferencia {

// The data of every barcode that zbarimg (and dmtxread, for Data Matrix) reads in the
// picture, sorted. Fails the test when a decoder cannot run.
QStringList codigosLidos(const QImage& imagem);

// The smallest rectangle holding every dark dot of the picture inside janela (null if none).
QRect caixaEscura(const QImage& imagem, const QRect& janela);

// The lengths of the alternating dark and light runs along row y from x0 to x1, starting
// with the first dark dot.
std::vector<int> faixas(const QImage& imagem, int y, int x0, int x1);

// The reference renderer's picture of zpl at dpi and largura x altura dots; null with the
// reason in motivo when it cannot run (its packages are not installed).
QImage desenhoReferencia(const QByteArray& zpl, int dpi, int largura, int altura, QString* motivo);

// Draws the first format of zpl with ours and with the reference renderer and compares them
// field by field: each field's dark box in the same place within a few dots (a text's right
// edge within a tenth of its width, since the fonts differ; a linear barcode's bars without
// its interpretation line), and each linear barcode's bars along its middle row within one
// dot each. Returns false with the reason in motivo when the
// reference cannot run; failures are the test's.
bool compararComReferencia(const QByteArray& zpl, int dpi, QString* motivo);

}  // namespace conferencia
