/*
 * Produces box numbers for a production line. It first reads the line's factory code, then finds
 * the line's company and that company's box-number picture and suffix flag. It takes the next
 * value of a database sequence and writes it with FormatarComPicture, optionally adding the
 * factory code as three digits. Queries run through engine::Query on the database name given, the
 * company through host::BuscarValor and the sequence through host::ProximoSequencial. A failed
 * factory-code read is only logged at debug level, and any later failure is logged as a warning
 * and gives an empty result.
 */
#include "NumeroCaixa.h"

#include "engine/Errors.h"
#include "engine/Query.h"
#include "host/RotinasBanco.h"
#include "host/RotinasEstacao.h"

#include <QLoggingCategory>
#include <cmath>

namespace labels {
namespace {

Q_LOGGING_CATEGORY(lcNumeroCaixa, "station.labels.boxnumber")

bool ehPosicaoDigito(QChar c) {
    return c == QLatin1Char('0') || c == QLatin1Char('#');
}

QString lerCodigoFabrica(const QString& nomeBanco, double idLinhaProducao) {
    engine::Query q(nomeBanco);
    q.addLine(QStringLiteral("select /*PRG #8214*/ lp.codigo_fabrica"));
    q.addLine(QStringLiteral("  from orvex_pcp.linha_producao lp"));
    q.addLine(QStringLiteral(" where lp.id_linha_producao = :id_linha_producao"));
    q.ParamByName(QStringLiteral("id_linha_producao")).setAsFloat(idLinhaProducao);
    q.Open();
    return q.Eof() ? QString() : q.FieldByName(QStringLiteral("codigo_fabrica")).asString();
}

}  // namespace

QString FormatarComPicture(qint64 numero, const QString& picture) {
    // The digits are taken from the magnitude, and the sign is put in front only at the end: -7
    // with "000" gives "-007".
    const QString digitos = QString::number(numero < 0 ? -numero : numero);
    int restantes = static_cast<int>(digitos.size());
    // Index of the leftmost digit position, or -1 when the picture has none.
    const int maisAEsquerda = [&] {
        for (int i = 0; i < picture.size(); ++i) {
            if (ehPosicaoDigito(picture[i])) {
                return i;
            }
        }
        return -1;
    }();

    // Filled from the right: each digit position takes the next digit of the number.
    QString resultado;
    for (int i = static_cast<int>(picture.size()) - 1; i >= 0; --i) {
        const QChar c = picture[i];
        if (!ehPosicaoDigito(c)) {
            resultado.prepend(c);
            continue;
        }
        // The leftmost digit position takes all digits still left, so none are lost. With
        // 123456789 and "00000000", positions 7 to 1 take 9 down to 3, and position 0 takes "12".
        if (i == maisAEsquerda && restantes > 0) {
            resultado.prepend(digitos.left(restantes));  // never cut
            restantes = 0;
        } else if (restantes > 0) {
            resultado.prepend(digitos[--restantes]);
        } else if (c == QLatin1Char('0')) {
            resultado.prepend(QLatin1Char('0'));
        }
    }
    // With no digit position at all, the picture is copied and the digits follow it: 7 with "CX"
    // gives "CX7".
    if (maisAEsquerda < 0) {
        resultado += digitos;
    }
    if (numero < 0) {
        resultado.prepend(QLatin1Char('-'));
    }
    return resultado;
}

QString GerarNumeroCaixa(const QString& nomeBanco, double idLinhaProducao, QString& codigoFabrica) {
    try {
        // If this read throws, codigoFabrica keeps its previous value, and the box number still
        // goes ahead.
        codigoFabrica = lerCodigoFabrica(nomeBanco, idLinhaProducao);
    } catch (const std::exception& e) {
        // The factory code only matters when the company prints it; the next steps decide.
        qCDebug(lcNumeroCaixa) << "codigo_fabrica:" << e.what();
    }

    try {
        const engine::Variant empresa =
            host::BuscarValor("ORVEX_PCP.LINHA_PRODUCAO", "CODIGO_EMPRESA", "ID_LINHA_PRODUCAO", {},
                              engine::Variant(idLinhaProducao));
        engine::Query q(nomeBanco);
        q.addLine(QStringLiteral("select /*PRG #8214*/ p.*, e.sif, p.imprime_empresa"));
        q.addLine(QStringLiteral("  from orvex_pcp.parametro_numero_etiqueta p,"));
        q.addLine(QStringLiteral("       orvex_fis.empresa e"));
        q.addLine(QStringLiteral(" where p.codigo_empresa = e.codigo_empresa"));
        q.addLine(QStringLiteral("   and e.codigo_empresa = :codigo_empresa"));
        q.ParamByName(QStringLiteral("codigo_empresa")).setAsFloat(empresa.toFloat());
        q.Open();
        QString picture;
        bool imprimeEmpresa = false;
        // With no parameter row for the company, the picture stays empty and the factory code is
        // not appended.
        if (!q.Eof()) {
            picture = q.FieldByName(QStringLiteral("formato_numero_caixa")).asString();
            const engine::Field imprime = q.FieldByName(QStringLiteral("imprime_empresa"));
            // A null imprime_empresa counts as off, and only the value 1 turns it on.
            imprimeEmpresa = !imprime.isNull() && imprime.asInteger() == 1;
        }

        // The sequence value is taken before any formatting; if a later step throws, that value is
        // used up without a number being returned.
        const double sequencial =
            host::ProximoSequencial(QStringLiteral("ORVEX_PCP.SQ_NUMERO_CAIXA"));
        if (picture.isEmpty()) {
            picture = QStringLiteral("00000000");
        }
        QString numero = FormatarComPicture(std::llround(sequencial), picture);
        if (imprimeEmpresa) {
            bool numerico = false;
            // Example: sequence 4711, picture "00000000" and factory code "7" give "00004711007".
            // A factory code that is not an integer throws, and the catch below turns that into an
            // empty result.
            const qint64 fabrica = codigoFabrica.trimmed().toLongLong(&numerico);
            if (!numerico) {
                throw engine::ConversionError(QStringLiteral("'") + codigoFabrica +
                                              QStringLiteral("' is not a valid integer value"));
            }
            numero += FormatarComPicture(fabrica, QStringLiteral("000"));
        }
        return numero;
    } catch (const std::exception& e) {
        qCWarning(lcNumeroCaixa) << "box number of line" << idLinhaProducao
                                 << "failed:" << e.what();
        return {};
    }
}

}  // namespace labels
