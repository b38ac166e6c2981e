/*
 * Text helpers for device readings: trimming blanks and control characters, keeping only digits,
 * and converting numbers under the workstation's separators. ConverterNumero is the strict
 * conversion, and TextoParaReal drops thousands separators before calling it and falls back to a
 * default.
 */
#include "Texto.h"

#include "engine/FormatSettings.h"

#include <cmath>

namespace devices {

QString Aparar(const QString& texto) {
    // Every code up to 0x20 counts, such as STX (0x02), tab, CR, LF and space.
    const auto cortado = [](QChar c) { return c.unicode() <= 0x20; };
    qsizetype inicio = 0;
    qsizetype fim = texto.size();
    while (inicio < fim && cortado(texto.at(inicio))) {
        ++inicio;
    }
    while (fim > inicio && cortado(texto.at(fim - 1))) {
        --fim;
    }
    return texto.mid(inicio, fim - inicio);
}

QString SomenteDigitos(const QString& texto) {
    QString digitos;
    digitos.reserve(texto.size());
    for (const QChar c : texto) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digitos.append(c);
        }
    }
    return digitos;
}

std::optional<double> ConverterNumero(const QString& texto) {
    const QChar decimal = engine::FormatSettings::current().decimalSeparator;
    QString numero = texto.trimmed();
    // Only the workstation's separator may mark the decimals.
    if (decimal != QLatin1Char('.')) {
        if (numero.contains(QLatin1Char('.'))) {
            return std::nullopt;
        }
        numero.replace(decimal, QLatin1Char('.'));
    }
    // "inf", "nan" and numbers beyond the double's range are no numbers for the station.
    bool convertido = false;
    const double valor = numero.toDouble(&convertido);
    if (!convertido || !std::isfinite(valor)) {
        return std::nullopt;
    }
    return valor;
}

double TextoParaReal(const QString& texto, double padrao) {
    QString numero = texto;
    // With '.' for thousands and ',' for decimals, "1.234,5" becomes "1234,5" and then 1234.5.
    numero.remove(engine::FormatSettings::current().thousandSeparator);
    return ConverterNumero(numero).value_or(padrao);
}

}  // namespace devices
