#include "OracleFunctions.h"

#include "Errors.h"

#include <QRegularExpression>
#include <cmath>

namespace engine::oracle {
namespace {

Variant textResult(const QString& text) {
    return text.isEmpty() ? Variant::null() : Variant(text);
}

bool isNumeric(const Variant& value) {
    switch (value.type()) {
        case Variant::Type::Integer:
        case Variant::Type::Float:
        case Variant::Type::DateTime:
        case Variant::Type::Boolean:
            return true;
        default:
            return false;
    }
}

// Oracle's own text of a value (the server's, not the workstation's): '.' as decimal point.
QString serverText(const Variant& value) {
    if (value.type() == Variant::Type::Float || value.type() == Variant::Type::DateTime) {
        return floatToText(value.toFloat(), QLatin1Char('.'));
    }
    return value.toText();
}

bool sameValue(const Variant& a, const Variant& b) {
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (isNumeric(a) || isNumeric(b)) {
        try {
            return a.toFloat() == b.toFloat();
        } catch (const ConversionError&) {
            return false;
        }
    }
    return a.toText() == b.toText();
}

Variant pad(const std::vector<Variant>& args, bool left) {
    if (args.size() < 2 || args[0].isNull() || args[1].isNull())
        return Variant::null();
    const QString text = serverText(args[0]);
    const qint64 width = qint64(std::trunc(args[1].toFloat()));
    const QString filler = args.size() > 2 ? args[2].toText() : QStringLiteral(" ");
    if (width <= 0 || filler.isEmpty())
        return Variant::null();
    if (text.size() >= width)
        return textResult(text.left(width));
    QString padding;
    while (padding.size() < width - text.size())
        padding += filler;
    padding.truncate(width - text.size());
    return textResult(left ? padding + text : text + padding);
}

QString dateText(double dayCount, const QString& format) {
    static const QStringList months = {
        QStringLiteral("JAN"), QStringLiteral("FEB"), QStringLiteral("MAR"), QStringLiteral("APR"),
        QStringLiteral("MAY"), QStringLiteral("JUN"), QStringLiteral("JUL"), QStringLiteral("AUG"),
        QStringLiteral("SEP"), QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DEC")};
    const QDateTime moment = fromDayCount(dayCount);
    const QDate date = moment.date();
    const QTime time = moment.time();
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    QString out;
    const QString upper = format.toUpper();
    qsizetype i = 0;
    while (i < format.size()) {
        auto starts = [&](const char* element) {
            return upper.mid(i).startsWith(QLatin1String(element));
        };
        if (format[i] == QLatin1Char('"')) {
            const qsizetype end = format.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
        } else if (starts("YYYY")) {
            out += QStringLiteral("%1").arg(date.year(), 4, 10, QLatin1Char('0'));
            i += 4;
        } else if (starts("YY")) {
            out += two(date.year() % 100);
            i += 2;
        } else if (starts("MON")) {
            out += months[date.month() - 1];
            i += 3;
        } else if (starts("MM")) {
            out += two(date.month());
            i += 2;
        } else if (starts("MI")) {
            out += two(time.minute());
            i += 2;
        } else if (starts("DD")) {
            out += two(date.day());
            i += 2;
        } else if (starts("HH24")) {
            out += two(time.hour());
            i += 4;
        } else if (starts("HH12") || starts("HH")) {
            const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
            out += two(hour);
            i += starts("HH12") ? 4 : 2;
        } else if (starts("SS")) {
            out += two(time.second());
            i += 2;
        } else if (starts("D")) {
            out += QString::number(date.dayOfWeek() % 7 + 1);  // Sunday is 1
            i += 1;
        } else if (format[i].isLetter()) {
            throw DatabaseError(QStringLiteral("ORA-01821: date format not recognized"));
        } else {
            out += format[i];
            ++i;
        }
    }
    return out;
}

QString numberText(double value, const QString& format, QChar decimal, QChar group) {
    QString model = format.toUpper();
    const bool fillMode = model.startsWith(QLatin1String("FM"));
    if (fillMode)
        model = model.mid(2);
    static const QRegularExpression valid(QStringLiteral("^[90,.DG]*$"));
    if (!valid.match(model).hasMatch()) {
        throw DatabaseError(QStringLiteral("ORA-01481: invalid number format model"));
    }
    qsizetype point = model.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = model.indexOf(QLatin1Char('D'));
    const QString integerModel = point < 0 ? model : model.left(point);
    const QString decimalModel = point < 0 ? QString() : model.mid(point + 1);
    const int decimals = int(decimalModel.size());
    const double rounded = std::round(std::fabs(value) * std::pow(10.0, decimals));
    const QString digits = QString::number(rounded, 'f', 0);
    QString integerDigits =
        digits.size() > decimals ? digits.left(digits.size() - decimals) : QString();
    QString decimalDigits = digits.right(decimals).rightJustified(decimals, QLatin1Char('0'));
    const int integerSlots =
        int(integerModel.count(QLatin1Char('9')) + integerModel.count(QLatin1Char('0')));
    if (integerDigits == QLatin1String("0"))
        integerDigits.clear();
    if (integerDigits.size() > integerSlots) {
        return QString(model.size() + 1, QLatin1Char('#'));
    }
    // Fill the integer part from the right; a '0' in the model forces a digit there.
    QString integerText;
    qsizetype digit = integerDigits.size() - 1;
    const qsizetype firstZero = integerModel.indexOf(QLatin1Char('0'));
    for (qsizetype k = integerModel.size() - 1; k >= 0; --k) {
        const QChar slot = integerModel[k];
        if (slot == QLatin1Char(',') || slot == QLatin1Char('G')) {
            if (digit >= 0 || (firstZero >= 0 && k > firstZero)) {
                integerText.prepend(slot == QLatin1Char('G') ? group : QLatin1Char(','));
            }
            continue;
        }
        if (digit >= 0) {
            integerText.prepend(integerDigits[digit--]);
        } else if (firstZero >= 0 && k >= firstZero) {
            integerText.prepend(QLatin1Char('0'));
        } else if (integerText.isEmpty() && decimals == 0 && k == integerModel.size() - 1) {
            integerText.prepend(QLatin1Char('0'));
        }
    }
    QString text = integerText;
    if (point >= 0) {
        text += model[point] == QLatin1Char('D') ? decimal : QLatin1Char('.');
        text += decimalDigits;
    }
    const bool negative = value < 0 && rounded != 0;
    if (fillMode)
        return negative ? QLatin1Char('-') + text : text;
    text.prepend(negative ? QLatin1Char('-') : QLatin1Char(' '));
    return text.rightJustified(model.size() + 1, QLatin1Char(' '));
}

bool looksLikeDateFormat(const QString& format) {
    static const QRegularExpression dateElements(QStringLiteral("YY|MM|DD|HH|MI|SS|MON"),
                                                 QRegularExpression::CaseInsensitiveOption);
    return dateElements.match(format).hasMatch();
}

// 'NLS_NUMERIC_CHARACTERS = '',.''' -> decimal ',' and group '.'
void readNls(const QString& nls, QChar& decimal, QChar& group) {
    static const QRegularExpression numeric(
        QStringLiteral("NLS_NUMERIC_CHARACTERS\\s*=\\s*'(.)(.)'"),
        QRegularExpression::CaseInsensitiveOption);
    const auto match = numeric.match(nls);
    if (!match.hasMatch()) {
        throw DatabaseError(
            QStringLiteral("ORA-12702: invalid NLS parameter string used in SQL function"));
    }
    decimal = match.captured(1)[0];
    group = match.captured(2)[0];
}

}  // namespace

Variant nvl(const std::vector<Variant>& args) {
    return args.at(0).isNull() ? args.at(1) : args.at(0);
}

Variant decode(const std::vector<Variant>& args) {
    size_t k = 1;
    for (; k + 1 < args.size(); k += 2) {
        if (sameValue(args[0], args[k]))
            return args[k + 1];
    }
    return k < args.size() ? args[k] : Variant::null();
}

Variant trunc(const std::vector<Variant>& args) {
    if (args.empty() || args[0].isNull())
        return Variant::null();
    if (args.size() > 1 && args[1].type() == Variant::Type::Text) {
        const QString unit = args[1].toText().toUpper();
        const QDate date = fromDayCount(args[0].toFloat()).date();
        QDate truncated;
        if (unit == QLatin1String("DD") || unit == QLatin1String("DDD") ||
            unit == QLatin1String("J")) {
            truncated = date;
        } else if (unit == QLatin1String("MM") || unit == QLatin1String("MONTH")) {
            truncated = QDate(date.year(), date.month(), 1);
        } else if (unit == QLatin1String("YYYY") || unit == QLatin1String("YEAR")) {
            truncated = QDate(date.year(), 1, 1);
        } else {
            throw DatabaseError(QStringLiteral("ORA-01898: too many precision specifiers"));
        }
        return Variant::dateTime(toDayCount(QDateTime(truncated, QTime(0, 0))));
    }
    if (args[0].type() == Variant::Type::DateTime) {
        return Variant::dateTime(std::floor(args[0].toFloat()));
    }
    const int places = args.size() > 1 && !args[1].isNull() ? int(args[1].toInteger()) : 0;
    const double scale = std::pow(10.0, places);
    const double value = std::trunc(args[0].toFloat() * scale) / scale;
    if (args[0].type() == Variant::Type::Integer)
        return Variant(qint64(value));
    return Variant(value);
}

Variant toChar(const std::vector<Variant>& args) {
    if (args.empty() || args[0].isNull())
        return Variant::null();
    const Variant& value = args[0];
    if (args.size() < 2 || args[1].isNull()) {
        return textResult(value.type() == Variant::Type::Text ? value.toText() : serverText(value));
    }
    const QString format = args[1].toText();
    if (looksLikeDateFormat(format)) {
        return textResult(dateText(value.toFloat(), format));
    }
    QChar decimal = QLatin1Char('.');
    QChar group = QLatin1Char(',');
    if (args.size() > 2 && !args[2].isNull())
        readNls(args[2].toText(), decimal, group);
    double number = 0;
    try {
        number =
            value.type() == Variant::Type::Text
                ? QString(value.toText()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble()
                : value.toFloat();
    } catch (const ConversionError&) {
        throw DatabaseError(QStringLiteral("ORA-01722: invalid number"));
    }
    return textResult(numberText(number, format, decimal, group));
}

Variant lpad(const std::vector<Variant>& args) {
    return pad(args, true);
}

Variant rpad(const std::vector<Variant>& args) {
    return pad(args, false);
}

Variant substr(const std::vector<Variant>& args) {
    if (args.size() < 2 || args[0].isNull() || args[1].isNull())
        return Variant::null();
    const QString text = serverText(args[0]);
    qint64 start = qint64(std::trunc(args[1].toFloat()));
    if (start == 0)
        start = 1;
    if (start < 0)
        start = text.size() + start + 1;
    if (start < 1 || start > text.size())
        return Variant::null();
    if (args.size() > 2) {
        if (args[2].isNull())
            return Variant::null();
        const qint64 length = qint64(std::trunc(args[2].toFloat()));
        if (length < 1)
            return Variant::null();
        return textResult(text.mid(start - 1, length));
    }
    return textResult(text.mid(start - 1));
}

Variant instr(const std::vector<Variant>& args) {
    if (args.size() < 2 || args[0].isNull() || args[1].isNull())
        return Variant::null();
    const QString text = serverText(args[0]);
    const QString wanted = serverText(args[1]);
    const qint64 start = args.size() > 2 ? qint64(std::trunc(args[2].toFloat())) : 1;
    const qint64 occurrence = args.size() > 3 ? qint64(std::trunc(args[3].toFloat())) : 1;
    if (start == 0 || occurrence < 1)
        return Variant(qint64(0));
    qsizetype position = start > 0 ? start - 2 : text.size() + start + 1;
    for (qint64 found = 0; found < occurrence; ++found) {
        position =
            start > 0 ? text.indexOf(wanted, position + 1) : text.lastIndexOf(wanted, position - 1);
        if (position < 0)
            return Variant(qint64(0));
    }
    return Variant(qint64(position + 1));
}

}  // namespace engine::oracle
