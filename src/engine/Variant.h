#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <variant>

namespace engine {

// A database value. A date-time is a day count since 1899-12-30 with the time of day
// as the fraction, so that date + 1 is the next day.
class Variant {
public:
    enum class Type { Unassigned, Null, Integer, Float, Text, DateTime, Boolean, Bytes };

    Variant() = default;  // unassigned
    Variant(int value) : m_type(Type::Integer), m_value(qint64(value)) {}
    Variant(qint64 value) : m_type(Type::Integer), m_value(value) {}
    Variant(double value) : m_type(Type::Float), m_value(value) {}
    Variant(bool value) : m_type(Type::Boolean), m_value(qint64(value)) {}
    Variant(const QString& value) : m_type(Type::Text), m_value(value) {}
    Variant(const char16_t* value) : Variant(QString::fromUtf16(value)) {}
    Variant(const QByteArray& value) : m_type(Type::Bytes), m_value(value) {}

    static Variant null();
    static Variant dateTime(double dayCount);
    static Variant dateTime(const QDateTime& value);

    Type type() const { return m_type; }
    bool isNull() const { return m_type == Type::Null || m_type == Type::Unassigned; }
    bool isAssigned() const { return m_type != Type::Unassigned; }

    // The standard variant-to-text conversion: numbers with the workstation's decimal
    // separator and no thousands separator, dates in the short date format (with the
    // time when there is one), Null as an empty text.
    QString toText() const;
    // Conversions raise ConversionError for a value that cannot convert (a text that is
    // not a number, for example); Null converts to 0.
    double toFloat() const;
    qint64 toInteger() const;
    double toDateTime() const;
    bool toBoolean() const;
    QByteArray toBytes() const;
    QDateTime toQDateTime() const;

    bool operator==(const Variant& other) const;

    static QString typeName(Type type);

private:
    Type m_type = Type::Unassigned;
    std::variant<std::monostate, qint64, double, QString, QByteArray> m_value;
};

// Day 0 of the day count: 1899-12-30.
inline constexpr QDate kDayZero = QDate::fromJulianDay(2415019);

// Day count (since 1899-12-30) of a local date-time, and back. A day count outside the
// years 1 to 9999 (or not finite) gives an invalid QDateTime.
double toDayCount(const QDateTime& value);
QDateTime fromDayCount(double dayCount);
// Whether a day count falls in the years 1 to 9999, the dates Oracle writes as text.
bool isValidDayCount(double dayCount);

// Text of a float as the standard conversion writes it: up to 15 significant digits, the
// given decimal separator, no exponent for ordinary magnitudes.
QString floatToText(double value, QChar decimalSeparator);

}  // namespace engine
