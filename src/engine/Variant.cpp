/*
 * Converts database values between their kinds and text, using the workstation's formats from
 * FormatSettings for decimal separators and dates. Each conversion dispatches on the stored type.
 * Text goes through the parsers here, while numbers, booleans and date-times share the stored
 * qint64 or double, so most conversions end in toFloat. Date-times stay day counts and become
 * QDateTime only through toDayCount and fromDayCount.
 */
#include "Variant.h"

#include "Errors.h"
#include "FormatSettings.h"

#include <cmath>

namespace engine {
namespace {

QString dateTimeToText(double dayCount) {
    const FormatSettings& formats = FormatSettings::current();
    const QDateTime moment = fromDayCount(dayCount);
    QString text = moment.date().toString(formats.shortDateFormat);
    // Midnight counts as no time, so day count 2.0 prints only 1900-01-01 in the short date
    // format.
    if (moment.time() != QTime(0, 0)) {
        text += QLatin1Char(' ') + moment.time().toString(formats.longTimeFormat);
    }
    return text;
}

double textToFloat(const QString& text) {
    const QChar decimal = FormatSettings::current().decimalSeparator;
    QString normalized = text.trimmed();
    // With ',' as the separator, " 3,25 " becomes "3.25". A thousands separator is not accepted:
    // "1.000,5" becomes "1.000.5" and raises.
    normalized.replace(decimal, QLatin1Char('.'));
    bool ok = false;
    const double value = normalized.toDouble(&ok);
    if (!ok) {
        throw ConversionError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    }
    return value;
}

double textToDateTime(const QString& text) {
    const FormatSettings& formats = FormatSettings::current();
    const QString trimmed = text.trimmed();
    // Patterns are tried longest first: the date with the long time, then with hours and minutes,
    // then the date alone, which gives midnight.
    for (const QString& pattern :
         {formats.shortDateFormat + QLatin1Char(' ') + formats.longTimeFormat,
          formats.shortDateFormat + QStringLiteral(" hh:mm"), formats.shortDateFormat}) {
        const QDateTime parsed = QDateTime::fromString(trimmed, pattern);
        if (parsed.isValid()) {
            return toDayCount(parsed);
        }
    }
    throw ConversionError(QStringLiteral("'%1' is not a valid date and time").arg(text));
}

}  // namespace

double toDayCount(const QDateTime& value) {
    const double days = double(kDayZero.daysTo(value.date()));
    // Example: 1900-01-01 06:00 is 2 days after day zero plus 21600000 of 86400000 ms, which gives
    // 2.25.
    return days + double(value.time().msecsSinceStartOfDay()) / 86400000.0;
}

bool isValidDayCount(double dayCount) {
    constexpr double kFirstDay = -693593.0;                    // 0001-01-01
    constexpr double kAfterLastDay = 2958466.0;                // 10000-01-01
    return dayCount >= kFirstDay && dayCount < kAfterLastDay;  // false for NaN too
}

QDateTime fromDayCount(double dayCount) {
    if (!isValidDayCount(dayCount))
        return {};
    // Flooring keeps the fraction positive before day zero. For example, -0.25 is day -1 at
    // fraction 0.75, that is 1899-12-29 18:00.
    const double days = std::floor(dayCount);
    qint64 msecs = std::llround((dayCount - days) * 86400000.0);
    qint64 wholeDays = qint64(days);
    // Rounding can reach a full day, as with 1.9999999999, so the time carries into the next day
    // instead of giving 24:00.
    if (msecs >= 86400000) {
        msecs -= 86400000;
        ++wholeDays;
    }
    return QDateTime(kDayZero.addDays(wholeDays), QTime::fromMSecsSinceStartOfDay(int(msecs)));
}

QString floatToText(double value, QChar decimalSeparator) {
    if (std::isnan(value) || std::isinf(value)) {
        return QString::number(value);
    }
    QString text = QString::number(value, 'g', 15);
    // Only very large or very small magnitudes get an exponent. For example, 1e20 gives "1e+20",
    // which is written "1E20".
    if (text.contains(QLatin1Char('e'))) {
        text = text.toUpper().replace(QStringLiteral("E+"), QStringLiteral("E"));
    }
    text.replace(QLatin1Char('.'), decimalSeparator);
    return text;
}

Variant Variant::null() {
    Variant value;
    value.m_type = Type::Null;
    return value;
}

Variant Variant::dateTime(double dayCount) {
    // The value is built as a Float and then retagged, so the day count sits in the double
    // alternative that toFloat reads.
    Variant value(dayCount);
    value.m_type = Type::DateTime;
    return value;
}

Variant Variant::dateTime(const QDateTime& value) {
    return dateTime(toDayCount(value));
}

QString Variant::toText() const {
    switch (m_type) {
        case Type::Unassigned:
        case Type::Null:
            return {};
        case Type::Integer:
            return QString::number(std::get<qint64>(m_value));
        case Type::Float:
            return floatToText(std::get<double>(m_value),
                               FormatSettings::current().decimalSeparator);
        case Type::Text:
            return std::get<QString>(m_value);
        case Type::DateTime:
            return dateTimeToText(std::get<double>(m_value));
        case Type::Boolean:
            return std::get<qint64>(m_value) ? QStringLiteral("True") : QStringLiteral("False");
        case Type::Bytes:
            // Bytes are decoded as UTF-8, matching toBytes, which encodes every other type's text
            // as UTF-8.
            return QString::fromUtf8(std::get<QByteArray>(m_value));
    }
    return {};
}

double Variant::toFloat() const {
    switch (m_type) {
        case Type::Unassigned:
        case Type::Null:
            return 0;
        case Type::Integer:
        case Type::Boolean:
            return double(std::get<qint64>(m_value));
        case Type::Float:
        case Type::DateTime:
            return std::get<double>(m_value);
        case Type::Text:
            return textToFloat(std::get<QString>(m_value));
        case Type::Bytes:
            // Bytes have no numeric reading and fall through to the error below.
            break;
    }
    throw ConversionError(
        QStringLiteral("Could not convert a value of type %1 into a number").arg(typeName(m_type)));
}

qint64 Variant::toInteger() const {
    switch (m_type) {
        case Type::Integer:
        case Type::Boolean:
            return std::get<qint64>(m_value);
        case Type::Text: {
            bool ok = false;
            // Whole-number text converts exactly here, even beyond the digits a double holds. Text
            // like "2.5" falls through to toFloat and rounds to 2.
            const qint64 value = std::get<QString>(m_value).trimmed().toLongLong(&ok);
            if (ok) {
                return value;
            }
            break;
        }
        default:
            break;
    }
    const double value = toFloat();
    // The bound stays under the qint64 limit of about 9.22e18, so the cast below cannot overflow.
    if (!std::isfinite(value) || std::fabs(value) > 9.2e18) {
        throw ConversionError(QStringLiteral("'%1' is out of the integer range").arg(toText()));
    }
    return qint64(std::nearbyint(value));  // rounds half to even
}

double Variant::toDateTime() const {
    // Only text is parsed as a date. Any other type is taken as a day count, so Integer 3 is
    // 1900-01-02.
    if (m_type == Type::Text) {
        return textToDateTime(std::get<QString>(m_value));
    }
    return toFloat();
}

bool Variant::toBoolean() const {
    if (m_type == Type::Text) {
        const QString text = std::get<QString>(m_value).trimmed();
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0) {
            return true;
        }
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0) {
            return false;
        }
    }
    // Besides "true" and "false", numeric text works, and "0" is false. Other text such as "yes"
    // raises, and Null is false.
    return toFloat() != 0;
}

QByteArray Variant::toBytes() const {
    if (m_type == Type::Bytes) {
        return std::get<QByteArray>(m_value);
    }
    return toText().toUtf8();
}

QDateTime Variant::toQDateTime() const {
    return fromDayCount(toDateTime());
}

bool Variant::operator==(const Variant& other) const {
    // The type is compared too, so Integer 1, Float 1.0 and Boolean true are all unequal, even
    // though Integer and Boolean store the same qint64.
    return m_type == other.m_type && m_value == other.m_value;
}

QString Variant::typeName(Type type) {
    switch (type) {
        case Type::Unassigned:
            return QStringLiteral("Unassigned");
        case Type::Null:
            return QStringLiteral("Null");
        case Type::Integer:
            return QStringLiteral("Integer");
        case Type::Float:
            return QStringLiteral("Float");
        case Type::Text:
            return QStringLiteral("Text");
        case Type::DateTime:
            return QStringLiteral("DateTime");
        case Type::Boolean:
            return QStringLiteral("Boolean");
        case Type::Bytes:
            return QStringLiteral("Bytes");
    }
    return {};
}

}  // namespace engine
