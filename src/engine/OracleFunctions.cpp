/*
 * Implements a set of Oracle built-in functions (NVL, DECODE, TRUNC, TO_CHAR, LPAD, RPAD, SUBSTR,
 * INSTR and a text conversion) over Variant arguments, and lists them in one table under the names
 * ora_*. Every function takes the argument vector and the Nls settings and returns a Variant.
 * Failures are thrown as DatabaseError carrying Oracle's error text. Shared helpers do the
 * conversions: number() turns a value into a finite double, wholeNumber() clamps counts and
 * positions, plainText() writes a value as text using the Nls decimal and date format, and
 * textResult() turns empty text into null and caps the length in UTF-8 bytes. Dates travel as day
 * counts and become QDateTime only for formatting or truncation.
 */
#include "OracleFunctions.h"

#include "Errors.h"

#include <QRegularExpression>
#include <cmath>

namespace engine::oracle {
namespace {

const char* const kInvalidNumber = "ORA-01722: invalid number";
const char* const kNumericOverflow = "ORA-01426: numeric overflow";
const char* const kYearOutOfRange =
    "ORA-01841: (full) year must be between -4713 and +9999, and not be 0";
// Positions and counts beyond any text; keeps arithmetic on them far from overflow.
constexpr qint64 kFarPosition = qint64(1) << 40;

// Marked noreturn so that helpers such as date() and readNls() need no return or value after a
// failing branch.
[[noreturn]] void fail(const char* message) {
    throw DatabaseError(QString::fromLatin1(message));
}

// A value as a finite number, or Oracle's error for what is not one.
double number(const Variant& value) {
    double result = 0;
    // A ConversionError from toFloat is reported as ORA-01722. After that, NaN is also treated as
    // an invalid number, while an infinity is reported as overflow.
    try {
        result = value.toFloat();
    } catch (const ConversionError&) {
        fail(kInvalidNumber);
    }
    if (std::isnan(result))
        fail(kInvalidNumber);
    if (std::isinf(result))
        fail(kNumericOverflow);
    return result;
}

// A count or position: the number truncated to a whole one and held within [low, high],
// where every value beyond the bounds means the same as the bound.
qint64 wholeNumber(const Variant& value, qint64 low, qint64 high) {
    // Truncates toward zero and clamps while the value is still a double, so 2.9 becomes 2 and
    // -2.9 becomes -2. A huge value such as 1e300 becomes the high bound and never reaches the
    // qint64 cast.
    const double whole = std::trunc(number(value));
    if (whole < double(low))
        return low;
    if (whole > double(high))
        return high;
    return qint64(whole);
}

QDateTime date(const Variant& value) {
    const double dayCount = number(value);
    // An out-of-range day count fails here with ORA-01841, before fromDayCount ever sees it.
    if (!isValidDayCount(dayCount))
        fail(kYearOutOfRange);
    return fromDayCount(dayCount);
}

// The longest start of the text that fits Oracle's cap on a text result, in UTF-8 bytes.
QString capped(const QString& text) {
    // A surrogate pair is two units and 4 bytes, which is below 6, so the 3-bytes-per-unit bound
    // also covers pairs.
    if (text.size() * 3 <= kMaxTextBytes)  // no UTF-16 unit takes more than 3 bytes
        return text;
    qsizetype bytes = 0;
    qsizetype end = 0;
    while (end < text.size()) {
        const char16_t unit = text[end].unicode();
        // A valid pair counts as 4 bytes and a lone surrogate as 3. The loop stops before any unit
        // or pair that would cross the cap, so a pair is never split.
        const bool pair =
            QChar::isHighSurrogate(unit) && end + 1 < text.size() && text[end + 1].isLowSurrogate();
        const int size = pair ? 4 : unit < 0x80 ? 1 : unit < 0x800 ? 2 : 3;
        if (bytes + size > kMaxTextBytes)
            break;
        bytes += size;
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

Variant textResult(const QString& text) {
    // Oracle treats empty text as null, so every text-producing function returns through here.
    return text.isEmpty() ? Variant::null() : Variant(capped(text));
}

// DateTime and Boolean count as numeric, so comparisons involving them go through toFloat.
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

bool sameValue(const Variant& a, const Variant& b) {
    // Two nulls match each other, as DECODE requires. A null and a non-null never match.
    if (a.isNull() || b.isNull())
        return a.isNull() && b.isNull();
    if (isNumeric(a) || isNumeric(b)) {
        // If either side is numeric, both are compared as doubles, so 1 and '1.0' are equal. Text
        // that cannot convert simply does not match instead of raising an error.
        try {
            return a.toFloat() == b.toFloat();
        } catch (const ConversionError&) {
            return false;
        }
    }
    return a.toText() == b.toText();
}

QString dateText(const QDateTime& moment, const QString& format) {
    static const QStringList months = {
        QStringLiteral("JAN"), QStringLiteral("FEB"), QStringLiteral("MAR"), QStringLiteral("APR"),
        QStringLiteral("MAY"), QStringLiteral("JUN"), QStringLiteral("JUL"), QStringLiteral("AUG"),
        QStringLiteral("SEP"), QStringLiteral("OCT"), QStringLiteral("NOV"), QStringLiteral("DEC")};
    // Oracle's own limit on a date format; it also bounds the work below.
    constexpr qsizetype kLongestFormat = 200;
    if (format.size() > kLongestFormat)
        fail("ORA-01801: date format is too long for internal buffer");
    const QDate day = moment.date();
    const QTime time = moment.time();
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    QString out;
    const QString upper = format.toUpper();
    qsizetype i = 0;
    // The order of the tests matters. YYYY is tried before YY, HH24 before HH12/HH, and DD before
    // D, so a longer element is never read as its shorter prefix.
    while (i < format.size()) {
        auto starts = [&](const char* element) {
            return QStringView(upper).mid(i).startsWith(QLatin1String(element));
        };
        // A double-quoted run is copied verbatim. If no closing quote is found, the rest of the
        // format is taken.
        if (format[i] == QLatin1Char('"')) {
            const qsizetype end = format.indexOf(QLatin1Char('"'), i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
        } else if (starts("YYYY")) {
            out += QStringLiteral("%1").arg(day.year(), 4, 10, QLatin1Char('0'));
            i += 4;
        } else if (starts("YY") || starts("RR")) {
            // YY and RR both print the last two digits of the year.
            out += two(day.year() % 100);
            i += 2;
        } else if (starts("MON")) {
            out += months[day.month() - 1];
            i += 3;
        } else if (starts("MM")) {
            out += two(day.month());
            i += 2;
        } else if (starts("MI")) {
            out += two(time.minute());
            i += 2;
        } else if (starts("DD")) {
            out += two(day.day());
            i += 2;
        } else if (starts("HH24")) {
            out += two(time.hour());
            i += 4;
        } else if (starts("HH12") || starts("HH")) {
            // Hours 0 and 12 both print as 12, and 13 prints as 01.
            const int hour = time.hour() % 12 == 0 ? 12 : time.hour() % 12;
            out += two(hour);
            i += starts("HH12") ? 4 : 2;
        } else if (starts("SS")) {
            out += two(time.second());
            i += 2;
        } else if (starts("D")) {
            // Qt numbers Monday 1 to Sunday 7. The expression % 7 + 1 turns that into Sunday 1,
            // Monday 2, up to Saturday 7.
            out += QString::number(day.dayOfWeek() % 7 + 1);  // Sunday is 1
            i += 1;
        } else if (format[i].isLetter()) {
            fail("ORA-01821: date format not recognized");
        } else {
            out += format[i];
            ++i;
        }
    }
    return out;
}

// A value as Oracle turns it into text without a format.
QString plainText(const Variant& value, const Nls& nls) {
    // Null gives empty text. A float uses the Nls decimal character and a date uses the Nls date
    // format.
    switch (value.type()) {
        case Variant::Type::Unassigned:
        case Variant::Type::Null:
            return {};
        case Variant::Type::Integer:
        case Variant::Type::Boolean:
            return QString::number(value.toInteger());
        case Variant::Type::Float:
            return numberToText(number(value), nls.decimal);
        case Variant::Type::DateTime:
            return dateText(date(value), nls.dateFormat);
        case Variant::Type::Text:
        case Variant::Type::Bytes:
            return value.toText();
    }
    return {};
}

Variant pad(const std::vector<Variant>& args, const Nls& nls, bool left) {
    // LPAD('7', 3, '0') gives '007' and RPAD('ab', 5, 'xy') gives 'abxyx'. Text longer than the
    // width is cut to the width, from the left end in both directions.
    if (args[0].isNull() || args[1].isNull())
        return Variant::null();
    const QString text = plainText(args[0], nls);
    const qint64 width = wholeNumber(args[1], 0, kMaxTextBytes);
    const QString filler = args.size() > 2 ? plainText(args[2], nls) : QStringLiteral(" ");
    // A zero width or an empty filler yields null rather than empty text.
    if (width == 0 || filler.isEmpty())
        return Variant::null();
    if (text.size() >= width)
        return textResult(text.left(width));
    QString padding;
    // The filler is repeated past the gap and then cut: 'xy' grows to 'xyxy' and is cut to 'xyx'
    // for a gap of 3.
    while (padding.size() < width - text.size())
        padding += filler;
    padding.truncate(width - text.size());
    return textResult(left ? padding + text : text + padding);
}

// Fills a number model of 9, 0, ',', '.', 'D' and 'G', with an optional 'FM' in front.
QString formatNumber(double value, const QString& format, QChar decimal, QChar group) {
    QString model = format.toUpper();
    const bool fillMode = model.startsWith(QLatin1String("FM"));
    if (fillMode)
        model = model.mid(2);
    static const QRegularExpression valid(QStringLiteral("^[90,.DG]*$"));
    // Oracle's models hold at most 63 elements; it also keeps the scaling below finite.
    constexpr qsizetype kLongestModel = 63;
    if (model.size() > kLongestModel || !valid.match(model).hasMatch())
        fail("ORA-01481: invalid number format model");
    qsizetype point = model.indexOf(QLatin1Char('.'));
    if (point < 0)
        point = model.indexOf(QLatin1Char('D'));
    const QString integerModel = point < 0 ? model : model.left(point);
    const QString decimalModel = point < 0 ? QString() : model.mid(point + 1);
    const int decimals = int(decimalModel.size());
    // Worked example, 1234.5 under '9,990.00': decimals is 2 and rounded is 123450. That splits
    // into integerDigits '1234' and decimalDigits '50', and the loop below yields ' 1,234.50',
    // whose width is the model size plus one for the sign.
    const double rounded = std::round(std::fabs(value) * std::pow(10.0, decimals));
    if (!std::isfinite(rounded))
        fail(kNumericOverflow);
    const QString digits = QString::number(rounded, 'f', 0);
    QString integerDigits =
        digits.size() > decimals ? digits.left(digits.size() - decimals) : QString();
    QString decimalDigits = digits.right(decimals).rightJustified(decimals, QLatin1Char('0'));
    const int integerSlots =
        int(integerModel.count(QLatin1Char('9')) + integerModel.count(QLatin1Char('0')));
    // A zero integer part prints only where the model forces it. 0.5 under '9.99' gives '  .50',
    // while under '0.99' it gives ' 0.50'.
    if (integerDigits == QLatin1String("0"))
        integerDigits.clear();
    // Too few digit slots gives all '#', one per model character plus the sign: 12345 under '999'
    // gives '####'.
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
            // A separator is kept only when digits remain to its left, or when it lies after a
            // forced '0'. So 12 under '9,999' gives '12' with no comma. A ',' always prints a
            // comma, and only 'G' uses the group character.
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
        // A 'D' prints the Nls (or third-argument) decimal character, while a '.' always prints a
        // point.
        text += model[point] == QLatin1Char('D') ? decimal : QLatin1Char('.');
        text += decimalDigits;
    }
    // A value that rounds to zero loses its minus: -0.001 under '9.99' gives '  .00'.
    const bool negative = value < 0 && rounded != 0;
    // FM drops the sign slot and the padding, so only a minus is added, and only when the value is
    // negative.
    if (fillMode)
        return negative ? QLatin1Char('-') + text : text;
    text.prepend(negative ? QLatin1Char('-') : QLatin1Char(' '));
    return text.rightJustified(model.size() + 1, QLatin1Char(' '));
}

bool looksLikeDateFormat(const QString& format) {
    static const QRegularExpression dateElements(QStringLiteral("YY|RR|MM|DD|HH|MI|SS|MON"),
                                                 QRegularExpression::CaseInsensitiveOption);
    // Any of these elements anywhere in the format sends TO_CHAR to date formatting. Everything
    // else is read as a number model.
    return dateElements.match(format).hasMatch();
}

// NLS_NUMERIC_CHARACTERS = ',.' gives the decimal ',' and the group '.'
void readNls(const QString& nls, QChar& decimal, QChar& group) {
    static const QRegularExpression numeric(
        QStringLiteral("NLS_NUMERIC_CHARACTERS\\s*=\\s*'(.)(.)'"),
        QRegularExpression::CaseInsensitiveOption);
    // Exactly two characters must appear between the quotes. The first becomes the decimal
    // character and the second the group character.
    const auto match = numeric.match(nls);
    if (!match.hasMatch()) {
        fail("ORA-12702: invalid NLS parameter string used in SQL function");
    }
    decimal = match.captured(1)[0];
    group = match.captured(2)[0];
}

}  // namespace

QString numberToText(double value, QChar decimal) {
    if (value == 0)
        return QStringLiteral("0");
    // Fifteen significant digits (what a double holds), written out in full up to Oracle's
    // forty digits, in scientific notation beyond.
    const int exponent = int(std::floor(std::log10(std::fabs(value))));
    QString text;
    if (exponent >= 40 || exponent < -40) {
        static const QRegularExpression trailingZeros(QStringLiteral("\\.?0+(?=E)"));
        // 1e50 prints as '1.00000000000000E+50'. The regex removes the zeros and the point before
        // the E, leaving '1E+50'.
        text = QString::number(value, 'E', 14).remove(trailingZeros);
    } else {
        text = QString::number(value, 'f', std::max(0, 14 - exponent));
        if (text.contains(QLatin1Char('.'))) {
            while (text.endsWith(QLatin1Char('0')))
                text.chop(1);
            if (text.endsWith(QLatin1Char('.')))
                text.chop(1);
        }
        // Oracle writes no zero before the point: .5, -.5
        if (text.startsWith(QLatin1String("0.")))
            text.remove(0, 1);
        else if (text.startsWith(QLatin1String("-0.")))
            text.remove(1, 1);
    }
    // This replacement runs last, so it applies in both branches, the scientific one included.
    text.replace(QLatin1Char('.'), decimal);
    return text;
}

Variant nvl(const std::vector<Variant>& args, const Nls&) {
    // When the first argument is null, the second is returned as it is, even if it is null too.
    return args.at(0).isNull() ? args.at(1) : args.at(0);
}

Variant decode(const std::vector<Variant>& args, const Nls&) {
    // Arguments after the first are search/result pairs, and a single leftover is the default.
    // DECODE(x, 1, 'a', 2, 'b', 'z') ends with k = 5 and returns 'z'. Without the default, k
    // equals the size and the result is null.
    size_t k = 1;
    for (; k + 1 < args.size(); k += 2) {
        if (sameValue(args[0], args[k]))
            return args[k + 1];
    }
    return k < args.size() ? args[k] : Variant::null();
}

Variant trunc(const std::vector<Variant>& args, const Nls&) {
    if (args.at(0).isNull())
        return Variant::null();
    // A text second argument is a date unit. DD, DDD and J keep the day, MM and MONTH go to the
    // first of the month, and YYYY and YEAR go to January 1. Any other unit fails.
    if (args.size() > 1 && args[1].type() == Variant::Type::Text) {
        const QString unit = args[1].toText().toUpper();
        const QDate day = date(args[0]).date();
        QDate truncated;
        if (unit == QLatin1String("DD") || unit == QLatin1String("DDD") ||
            unit == QLatin1String("J")) {
            truncated = day;
        } else if (unit == QLatin1String("MM") || unit == QLatin1String("MONTH")) {
            truncated = QDate(day.year(), day.month(), 1);
        } else if (unit == QLatin1String("YYYY") || unit == QLatin1String("YEAR")) {
            truncated = QDate(day.year(), 1, 1);
        } else {
            fail("ORA-01898: too many precision specifiers");
        }
        return Variant::dateTime(toDayCount(QDateTime(truncated, QTime(0, 0))));
    }
    if (args[0].type() == Variant::Type::DateTime) {
        // Called only for its range check. Flooring the day count then drops the time of day.
        date(args[0]);
        return Variant::dateTime(std::floor(args[0].toFloat()));
    }
    // Beyond 400 places either way every finite double truncates the same.
    const qint64 places =
        args.size() > 1 && !args[1].isNull() ? wholeNumber(args[1], -400, 400) : 0;
    if (args[0].type() == Variant::Type::Integer) {
        const qint64 value = args[0].toInteger();
        if (places >= 0)
            return Variant(value);
        // 10 to the 19th would overflow qint64. Every qint64 has a magnitude below that, so
        // truncating at those places always gives 0.
        if (places < -18)
            return Variant(qint64(0));
        qint64 unit = 1;
        for (qint64 k = 0; k < -places; ++k)
            unit *= 10;
        // TRUNC(1234, -2) uses unit 100 and gives 1200, and -1234 gives -1200.
        return Variant(value / unit * unit);  // integer division truncates, as TRUNC does
    }
    const double value = number(args[0]);
    if (places < -308)
        return Variant(0.0);
    const double scale = std::pow(10.0, double(places));
    const double scaled = value * scale;
    // An infinite scaled value means the value has no digits that far right, so it is returned
    // unchanged. Otherwise TRUNC(1.2345, 2) scales to 123.45, truncates to 123 and gives 1.23.
    if (!std::isfinite(scaled) || places > 308)
        return Variant(value);  // no digits that far right
    return Variant(std::trunc(scaled) / scale);
}

Variant toChar(const std::vector<Variant>& args, const Nls& nls) {
    const Variant& value = args.at(0);
    if (value.isNull())
        return Variant::null();
    // Without a format the value is written as plainText would write it. With a format, a
    // date-looking model goes to dateText and any other to formatNumber.
    if (args.size() < 2 || args[1].isNull())
        return textResult(plainText(value, nls));
    const QString format = plainText(args[1], nls);
    if (looksLikeDateFormat(format))
        return textResult(dateText(date(value), format));
    QChar decimal = nls.decimal;
    QChar group = nls.group;
    if (args.size() > 2 && !args[2].isNull())
        readNls(plainText(args[2], nls), decimal, group);
    double figure = 0;
    if (value.type() == Variant::Type::Text) {
        bool ok = false;
        // Commas in text are read as points before parsing, so '1,5' is taken as 1.5. The number()
        // call that follows applies the same finiteness checks as for other values.
        figure = QString(value.toText()).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
        if (!ok)
            fail(kInvalidNumber);
        figure = number(Variant(figure));
    } else {
        figure = number(value);
    }
    return textResult(formatNumber(figure, format, decimal, group));
}

Variant lpad(const std::vector<Variant>& args, const Nls& nls) {
    return pad(args, nls, true);
}

Variant rpad(const std::vector<Variant>& args, const Nls& nls) {
    return pad(args, nls, false);
}

Variant substr(const std::vector<Variant>& args, const Nls& nls) {
    if (args.at(0).isNull() || args.at(1).isNull())
        return Variant::null();
    const QString text = plainText(args[0], nls);
    // Positions are clamped to kFarPosition so that text.size() + start cannot overflow. A start
    // of 0 means 1, and a negative start counts from the end: SUBSTR('abcdef', -2) starts at 5 and
    // gives 'ef'.
    qint64 start = wholeNumber(args[1], -kFarPosition, kFarPosition);
    if (start == 0)
        start = 1;
    if (start < 0)
        start = text.size() + start + 1;
    if (start < 1 || start > text.size())
        return Variant::null();
    // A length that is present but null, or below 1, yields null, as does a start outside the
    // text.
    if (args.size() > 2) {
        if (args[2].isNull())
            return Variant::null();
        const qint64 length = wholeNumber(args[2], 0, kFarPosition);
        if (length < 1)
            return Variant::null();
        return textResult(text.mid(start - 1, length));
    }
    return textResult(text.mid(start - 1));
}

Variant instr(const std::vector<Variant>& args, const Nls& nls) {
    if (args.at(0).isNull() || args.at(1).isNull())
        return Variant::null();
    const QString text = plainText(args[0], nls);
    const QString wanted = plainText(args[1], nls);
    const qint64 start = args.size() > 2 ? wholeNumber(args[2], -kFarPosition, kFarPosition) : 1;
    const qint64 occurrence = args.size() > 3 ? wholeNumber(args[3], 0, kFarPosition) : 1;
    if (wanted.isEmpty())
        return Variant::null();
    if (start == 0 || occurrence < 1)
        return Variant(qint64(0));
    // From the start position forwards, or (a negative start) backwards from the end.
    qsizetype from = start > 0 ? start - 1 : text.size() + start;
    qsizetype position = -1;
    for (qint64 found = 0; found < occurrence; ++found) {
        if (from < 0 || from >= text.size())
            return Variant(qint64(0));
        position = start > 0 ? text.indexOf(wanted, from) : text.lastIndexOf(wanted, from);
        if (position < 0)
            return Variant(qint64(0));
        // A forward search resumes one past the last match, so overlapping matches are counted.
        // INSTR('aaa', 'aa', 1, 2) returns 2.
        from = start > 0 ? position + 1 : position - 1;
    }
    return Variant(qint64(position + 1));
}

Variant concatOperand(const std::vector<Variant>& args, const Nls& nls) {
    // This skips textResult, so neither the null-for-empty rule nor the byte cap is applied to
    // this result.
    return Variant(plainText(args.at(0), nls));
}

const std::vector<Builtin>& builtins() {
    // The two numbers bound the argument count of each entry; DECODE accepts 3 to 255. The
    // functions index arguments up to the lower bound without checking, so callers must respect
    // these counts.
    static const std::vector<Builtin> all = {
        {"ora_nvl", nvl, 2, 2},
        {"ora_decode", decode, 3, 255},
        {"ora_trunc", trunc, 1, 2},
        {"ora_to_char", toChar, 1, 3},
        {"ora_lpad", lpad, 2, 3},
        {"ora_rpad", rpad, 2, 3},
        {"ora_substr", substr, 2, 3},
        {"ora_instr", instr, 2, 4},
        {"ora_text", concatOperand, 1, 1},
    };
    return all;
}

}  // namespace engine::oracle
