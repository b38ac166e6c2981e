#include "Internos.h"

#include "engine/Variant.h"

#include <QDate>

namespace erpdb::interno {

namespace {

// Lot label format when the destination gives none: day, month, two-digit year, a hyphen
// and the lot's sequence in three digits ("150326-004").
constexpr QLatin1StringView formatoPadrao{"DDMMAA-SSS"};

QString comZeros(const QString& texto, qsizetype largura) {
    return texto.rightJustified(largura, QLatin1Char('0'));
}

}  // namespace

// The format is read as runs of one letter: DD day, MM month, AA or AAAA year, P... the
// product code and S... the lot sequence, both left-padded with zeros to the run's length
// (never cut); every other character is copied as it stands.
QString etiquetaLote(double dataLote, const QString& codigoProduto, qint64 sequenciaLote,
                     const QString& formato) {
    const QDate data = engine::fromDayCount(dataLote).date();
    const QString padrao = formato.trimmed().isEmpty() ? QString(formatoPadrao) : formato.trimmed();
    QString texto;
    for (qsizetype i = 0; i < padrao.size();) {
        const QChar letra = padrao.at(i);
        qsizetype fim = i;
        while (fim < padrao.size() && padrao.at(fim) == letra) {
            ++fim;
        }
        const qsizetype largura = fim - i;
        switch (letra.unicode()) {
            case u'D':
                texto += comZeros(QString::number(data.day()), largura);
                break;
            case u'M':
                texto += comZeros(QString::number(data.month()), largura);
                break;
            case u'A':
                texto += comZeros(QString::number(data.year()), largura).right(largura);
                break;
            case u'P':
                texto += comZeros(codigoProduto.trimmed(), largura);
                break;
            case u'S':
                texto += comZeros(QString::number(sequenciaLote), largura);
                break;
            default:
                texto += padrao.mid(i, largura);
        }
        i = fim;
    }
    return texto;
}

}  // namespace erpdb::interno
