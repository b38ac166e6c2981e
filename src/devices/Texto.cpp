#include "Texto.h"

#include "engine/FormatSettings.h"

namespace devices {

QString Aparar(const QString& texto) {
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

double TextoParaReal(const QString& texto, double padrao) {
    const auto& formato = engine::FormatSettings::current();
    QString numero = texto.trimmed();
    numero.remove(formato.thousandSeparator);
    // Only the workstation's separator may mark the decimals; a '.' left in the text
    // (when it is not the separator) makes the text unreadable, as it should.
    if (formato.decimalSeparator != QLatin1Char('.')) {
        if (numero.contains(QLatin1Char('.'))) {
            return padrao;
        }
        numero.replace(formato.decimalSeparator, QLatin1Char('.'));
    }
    bool convertido = false;
    const double valor = numero.toDouble(&convertido);
    return convertido ? valor : padrao;
}

}  // namespace devices
