/*
 * Builds the bytes each peer sends for one box (conveyor message, event string, reader code, scale
 * reading) from fixed-width fields padded with zeros.
 */
#include "Caixa.h"

#include <QtGlobal>

#include <algorithm>

namespace linesim {
namespace {

QByteArray comZeros(const QString& texto, int tamanho) {
    // rightJustified does not truncate here, so the width is a minimum: "42" at width 6 gives
    // "000042", while longer text is kept whole.
    return texto.rightJustified(tamanho, QLatin1Char('0')).toLatin1();
}

QByteArray pecasTexto(int pecas) {
    return '0' + comZeros(QString::number(pecas), 2);
}

}  // namespace

QByteArray mensagemAplipack(const Caixa& caixa) {
    // The clamp keeps the weight field at five characters: 3.5 gives "3.50" and then "03.50".
    const double peso = std::clamp(caixa.pesoKg, 0.0, 99.99);
    return QByteArrayLiteral("01") +
           caixa.idAlfa.leftJustified(7, QLatin1Char(' '), true).toLatin1() + ' ' +
           comZeros(caixa.codigoProduto, 6) + pecasTexto(caixa.pecas) + ' ' +
           QByteArray::number(peso, 'f', 2).rightJustified(5, '0');
}

QByteArray eventoCaixa(const Caixa& caixa) {
    return comZeros(caixa.codigoProduto, 9) + comZeros(QString::number(caixa.idPreEtiqueta), 10) +
           QByteArrayLiteral("R1") + pecasTexto(caixa.pecas) + '%' +
           QByteArray::number(qRound64(caixa.pesoKg * 1000)) + 'g';
}

QByteArray codigoLeitor(const Caixa& caixa) {
    // The code and pre-label id (19), "R1" (2), pieces (3) and "%" make exactly 25 characters, so
    // the reader's code ends at "%" and leaves out the weight.
    return eventoCaixa(caixa).left(25);
}

QByteArray leituraBalanca(double pesoKg) {
    return QByteArrayLiteral("ST,GS,") +
           QByteArray::number(std::max(pesoKg, 0.0), 'f', 3).rightJustified(7, '0') +
           QByteArrayLiteral("kg");
}

}  // namespace linesim
