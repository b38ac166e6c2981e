/*
 * Copies the configured locale's separators into the engine's process-wide formats and writes
 * numbers with them.
 */
#include "Formatos.h"

#include "Ajustes.h"
#include "engine/FormatSettings.h"

#include <QLocale>
#include <cmath>

namespace host {

void aplicarFormatosProcesso() {
    const QLocale local = ajustes::localNumeros();
    engine::FormatSettings formatos = engine::FormatSettings::current();
    // An empty separator from the locale leaves the engine's current one in place.
    if (!local.decimalPoint().isEmpty()) {
        formatos.decimalSeparator = local.decimalPoint().at(0);
    }
    if (!local.groupSeparator().isEmpty()) {
        formatos.thousandSeparator = local.groupSeparator().at(0);
    }
    formatos.shortDateFormat = QStringLiteral("dd/MM/yyyy");
    engine::FormatSettings::setCurrent(formatos);
}

QString formatarNumero(double valor, int casasDecimais) {
    const engine::FormatSettings& formatos = engine::FormatSettings::current();
    const double escala = std::pow(10.0, casasDecimais);
    // Rounds the magnitude so halves go away from zero: -2.5 with 0 decimals gives 3, text "3", no
    // point, and finally "-3".
    const double arredondado = std::round(std::fabs(valor) * escala) / escala;
    const QString texto = QString::number(arredondado, 'f', casasDecimais);
    const qsizetype ponto = texto.indexOf(QLatin1Char('.'));
    const QString inteiro = ponto < 0 ? texto : texto.left(ponto);

    QString resultado;
    for (qsizetype i = 0; i < inteiro.size(); ++i) {
        // A separator goes before each digit that starts a group of three counted from the right:
        // "1234567" gets one before positions 1 and 4, giving 1, 234, 567.
        if (i > 0 && (inteiro.size() - i) % 3 == 0) {
            resultado += formatos.thousandSeparator;
        }
        resultado += inteiro[i];
    }
    if (ponto >= 0) {
        resultado += formatos.decimalSeparator + texto.mid(ponto + 1);
    }
    // A value that rounds to zero, such as -0.001 with 2 decimals, prints without a sign.
    if (valor < 0 && arredondado != 0) {
        resultado.prepend(QLatin1Char('-'));
    }
    return resultado;
}

}  // namespace host
