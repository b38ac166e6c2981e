/*
 * Builds one SELECT-list expression for each layout field. Fixed text becomes a quoted literal. A
 * V or U field becomes a quoted column, wrapped by its kind in TO_CHAR and then in TRIM or RPAD
 * according to the field's flags. Every expression is aliased X followed by its record order.
 */
#include "CampoLayout.h"

namespace labels {
namespace {

// Example: d'água becomes 'd''água'.
QString literal(const QString& texto) {
    QString t = texto;
    return QLatin1Char('\'') + t.replace(QLatin1Char('\''), QLatin1String("''")) +
           QLatin1Char('\'');
}

QString identificador(const QString& nome) {
    QString n = nome;
    return QLatin1Char('"') + n.replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

}  // namespace

bool ehCampoDeColuna(const DefinicaoCampo& campo) {
    return campo.tipo == QLatin1String("V") || campo.tipo == QLatin1String("U");
}

QString AdicionarCampoLayout(const DefinicaoCampo& campo, TipoColunaDados tipoColuna) {
    // Example: order 3, type V, kind Texto, fixo set, tamanho 10 and content NOME give
    // RPAD("NOME", 10) AS X3.
    const QString n = QString::number(campo.ordemRegistro);
    const QString t = QString::number(campo.tamanho);
    const bool apara = campo.eliminaEspacoVazio;

    if (!ehCampoDeColuna(campo)) {
        const QString c = literal(campo.conteudo);
        // Trimming wins over padding when both flags are set.
        const QString expressao =
            apara        ? QStringLiteral("TRIM(") + c + QLatin1Char(')')
            : campo.fixo ? QStringLiteral("RPAD(") + c + QStringLiteral(", ") + t + QLatin1Char(')')
                         : c;
        return expressao + QStringLiteral(" AS X") + n;
    }

    const QString c = identificador(campo.conteudo);
    const QString f = literal(campo.formato);
    QString valor;
    switch (tipoColuna) {
        case TipoColunaDados::Numero:
            valor = QStringLiteral("TO_CHAR(") + c + QStringLiteral(", ") + f +
                    QStringLiteral(", 'NLS_NUMERIC_CHARACTERS='',.''')");
            // A fixed-width number that is not otherwise trimmed is trimmed before the RPAD below,
            // dropping the leading blank that TO_CHAR keeps for the sign.
            if (campo.fixo && !apara) {
                valor = QStringLiteral("TRIM(") + valor + QLatin1Char(')');
            }
            break;
        case TipoColunaDados::DataHora:
            valor = QStringLiteral("TO_CHAR(") + c + QStringLiteral(" , ") + f + QLatin1Char(')');
            break;
        case TipoColunaDados::Texto:
            valor = c;
            break;
        case TipoColunaDados::Outro:
            // No alias is produced either: the caller gets an empty string for the field.
            return {};
    }
    const bool valorEhColuna = tipoColuna == TipoColunaDados::Texto;
    QString expressao;
    if (apara) {
        // Trimmed numbers and dates of a record without fixed width keep a blank after TRIM(.
        const bool comEspaco = !campo.fixo && !valorEhColuna;
        expressao = QStringLiteral("TRIM(") + (comEspaco ? QStringLiteral(" ") : QString()) +
                    valor + QLatin1Char(')');
    } else if (campo.fixo) {
        expressao = QStringLiteral("RPAD(") + valor + QStringLiteral(", ") + t + QLatin1Char(')');
    } else {
        expressao = valor;
    }
    // For a U field of order 3 the alias becomes X3UNICODE.
    const QString sufixo = campo.tipo == QLatin1String("U") ? QStringLiteral("UNICODE") : QString();
    return expressao + QStringLiteral(" AS X") + n + sufixo;
}

}  // namespace labels
