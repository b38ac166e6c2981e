#include "engine/Errors.h"
#include "engine/OracleFunctions.h"

#include <gtest/gtest.h>
#include <limits>
#include "support/QtPrinters.h"

using engine::Variant;
namespace oracle = engine::oracle;

namespace {
Variant text(const char* value) {
    return Variant(QString::fromUtf8(value));
}
Variant date(int y, int m, int d, int hh = 0, int mi = 0, int ss = 0) {
    return Variant::dateTime(QDateTime(QDate(y, m, d), QTime(hh, mi, ss)));
}
}  // namespace

TEST(OracleFunctions, ToCharFormatsDatesAndNumbers) {
    struct Case {
        std::vector<Variant> args;
        const char* expected;
    } cases[] = {
        {{date(2026, 12, 15, 7, 5, 9), text("DD/MM/YYYY HH24:MI:SS")}, "15/12/2026 07:05:09"},
        {{date(2026, 12, 15, 17, 30), text("HH24:MI")}, "17:30"},
        {{date(2026, 1, 2), text("YYMMDD")}, "260102"},
        {{Variant(qint64(42)), text("000000000")}, " 000000042"},
        {{Variant(qint64(42)), text("FM000000000")}, "000000042"},
        {{Variant(1234.5), text("FM999G990D00"), text("NLS_NUMERIC_CHARACTERS = ',.'")},
         "1.234,50"},
        {{Variant(1234.5), text("FM999G990D00"), text("NLS_NUMERIC_CHARACTERS = '.,'")},
         "1,234.50"},
        {{Variant(0.5), text("FM990D000"), text("NLS_NUMERIC_CHARACTERS = ',.'")}, "0,500"},
        {{Variant(-3.25), text("FM990D0"), text("NLS_NUMERIC_CHARACTERS = ',.'")}, "-3,3"},
        {{Variant(123456.0), text("999")}, "####"},
        {{Variant(12.5)}, "12.5"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(oracle::toChar(c.args).toText(), QString::fromUtf8(c.expected)) << c.expected;
    }
    EXPECT_TRUE(oracle::toChar({Variant::null(), text("DD")}).isNull());
    EXPECT_THROW(oracle::toChar({Variant(1.0), text("9X9")}), engine::DatabaseError);
}

TEST(OracleFunctions, TextFunctionsFollowOracle) {
    EXPECT_EQ(oracle::lpad({text("7"), Variant(qint64(3)), text("0")}).toText(),
              QStringLiteral("007"));
    EXPECT_EQ(oracle::lpad({text("12345"), Variant(qint64(3))}).toText(), QStringLiteral("123"));
    EXPECT_EQ(oracle::rpad({text("ab"), Variant(qint64(4))}).toText(), QStringLiteral("ab  "));
    EXPECT_EQ(
        oracle::substr({text("ERROR_0005: x"), Variant(qint64(7)), Variant(qint64(4))}).toText(),
        QStringLiteral("0005"));
    EXPECT_EQ(oracle::substr({text("abcdef"), Variant(qint64(0)), Variant(qint64(2))}).toText(),
              QStringLiteral("ab"));
    EXPECT_EQ(oracle::substr({text("abcdef"), Variant(qint64(-2))}).toText(), QStringLiteral("ef"));
    EXPECT_TRUE(oracle::substr({text("abc"), Variant(qint64(9))}).isNull());
    EXPECT_EQ(oracle::instr({text("a;b;c"), text(";")}).toInteger(), 2);
    EXPECT_EQ(oracle::instr({text("a;b;c"), text(";"), Variant(qint64(1)), Variant(qint64(2))})
                  .toInteger(),
              4);
    EXPECT_EQ(oracle::instr({text("abc"), text("z")}).toInteger(), 0);
}

TEST(OracleFunctions, DecodeNvlAndTrunc) {
    EXPECT_EQ(
        oracle::decode({Variant::null(), Variant::null(), Variant(qint64(1)), Variant(qint64(0))})
            .toInteger(),
        1);
    EXPECT_EQ(
        oracle::decode({Variant(qint64(2)), Variant(1.0), text("um"), Variant(2.0), text("dois")})
            .toText(),
        QStringLiteral("dois"));
    EXPECT_TRUE(oracle::decode({text("x"), text("y"), text("z")}).isNull());
    EXPECT_EQ(oracle::nvl({Variant::null(), Variant(qint64(1))}).toInteger(), 1);
    EXPECT_DOUBLE_EQ(oracle::trunc({date(2026, 12, 15, 23, 59, 59)}).toFloat(),
                     date(2026, 12, 15).toFloat());
    EXPECT_DOUBLE_EQ(oracle::trunc({Variant(-2.7)}).toFloat(), -2.0);
    EXPECT_DOUBLE_EQ(oracle::trunc({Variant(2.789), Variant(qint64(2))}).toFloat(), 2.78);
    EXPECT_DOUBLE_EQ(oracle::trunc({date(2026, 12, 15, 8), text("MM")}).toFloat(),
                     date(2026, 12, 1).toFloat());
}

TEST(OracleFunctions, ValuesOutOfRangeRaiseOracleErrors) {
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        Variant (*function)(const std::vector<Variant>&, const oracle::Nls&);
        std::vector<Variant> args;
        const char* message;
    } cases[] = {
        {oracle::toChar,
         {Variant(1e12), text("DD-MON-YYYY")},
         "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
        {oracle::toChar,
         {Variant::dateTime(-1e6), text("YYYY")},
         "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
        {oracle::trunc,
         {Variant::dateTime(1e12)},
         "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
        {oracle::trunc,
         {Variant(1e12), text("MM")},
         "ORA-01841: (full) year must be between -4713 and +9999, and not be 0"},
        {oracle::toChar, {Variant(nan), text("DD")}, "ORA-01722: invalid number"},
        {oracle::toChar, {Variant(inf), text("999")}, "ORA-01426: numeric overflow"},
        {oracle::toChar, {Variant(inf)}, "ORA-01426: numeric overflow"},
        {oracle::toChar, {text("doze"), text("999")}, "ORA-01722: invalid number"},
        {oracle::toChar,
         {Variant(1.0), Variant(QStringLiteral("FM") + QString(70, QLatin1Char('9')))},
         "ORA-01481: invalid number format model"},
        {oracle::toChar,
         {date(2026, 1, 1), Variant(QString(201, QLatin1Char('D')))},
         "ORA-01801: date format is too long for internal buffer"},
        {oracle::trunc, {Variant(-inf)}, "ORA-01426: numeric overflow"},
        {oracle::trunc, {Variant(5.0), Variant(nan)}, "ORA-01722: invalid number"},
        {oracle::lpad, {text("x"), Variant(nan)}, "ORA-01722: invalid number"},
        {oracle::substr, {text("abc"), Variant(inf)}, "ORA-01426: numeric overflow"},
        {oracle::instr, {text("abc"), text("b"), text("um")}, "ORA-01722: invalid number"},
    };
    for (const Case& c : cases) {
        try {
            c.function(c.args, {});
            ADD_FAILURE() << "no error, expected " << c.message;
        } catch (const engine::DatabaseError& error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(c.message));
        }
    }
}

TEST(OracleFunctions, ExtremeCountsAndPlacesGiveOraclesResults) {
    const qint64 largest = std::numeric_limits<qint64>::max();
    struct Case {
        Variant result;
        Variant expected;
    } cases[] = {
        {oracle::trunc({Variant(qint64(5)), Variant(qint64(-400))}), Variant(qint64(0))},
        {oracle::trunc({Variant(5.5), Variant(-1e300)}), Variant(0.0)},
        {oracle::trunc({Variant(2.5), Variant(1e300)}), Variant(2.5)},
        {oracle::trunc({Variant(1e300), Variant(qint64(20))}), Variant(1e300)},
        {oracle::trunc({Variant(largest), Variant(qint64(-1))}), Variant(largest / 10 * 10)},
        {oracle::trunc({Variant(qint64(-129)), Variant(qint64(-1))}), Variant(qint64(-120))},
        {oracle::substr({text("abc"), Variant(1e300)}), Variant::null()},
        {oracle::substr({text("abc"), Variant(-1e300)}), Variant::null()},
        {oracle::substr({text("abc"), Variant(qint64(2)), Variant(1e300)}), text("bc")},
        {oracle::instr({text("abc"), text("b"), Variant(1e300)}), Variant(qint64(0))},
        {oracle::instr({text("abc"), text("b"), Variant(-1e300)}), Variant(qint64(0))},
        {oracle::instr({text("abc"), text("c"), Variant(qint64(1)), Variant(1e300)}),
         Variant(qint64(0))},
        {oracle::instr({text("abab"), text("a"), Variant(qint64(-1)), Variant(qint64(2))}),
         Variant(qint64(1))},
        {oracle::instr({text("abab"), text("a"), Variant(qint64(-1)), Variant(qint64(3))}),
         Variant(qint64(0))},
        {oracle::lpad({text("x"), Variant(qint64(0))}), Variant::null()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.result, c.expected) << c.expected.toText().toStdString();
    }
    // Oracle caps a text result at 4000 bytes: characters of two bytes give 2000.
    EXPECT_EQ(oracle::lpad({text("x"), Variant(1.2e9)}).toText().size(), 4000);
    EXPECT_EQ(oracle::rpad({text("é"), Variant(qint64(5000)), text("é")}).toText(),
              QString(2000, QChar(0xE9)));
}

TEST(OracleFunctions, NumbersWithoutAFormatAreWrittenAsOracleWritesThem) {
    struct Case {
        double value;
        const char* text;
    } cases[] = {
        {12.0, "12"},     {12.5, "12,5"},    {0.5, ",5"},
        {-0.5, "-,5"},    {0.1 + 0.2, ",3"}, {1e20, "100000000000000000000"},
        {1e-5, ",00001"}, {1e50, "1E+50"},   {-1234567.125, "-1234567,125"},
        {0.0, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(oracle::numberToText(c.value, QLatin1Char(',')), QString::fromUtf8(c.text));
    }
    oracle::Nls brazilian;
    brazilian.decimal = QLatin1Char(',');
    EXPECT_EQ(oracle::toChar({Variant(2.5)}, brazilian).toText(), QStringLiteral("2,5"));
    EXPECT_EQ(oracle::toChar({Variant(2.5)}).toText(), QStringLiteral("2.5"));
    EXPECT_EQ(oracle::concatOperand({Variant(12.0)}).toText(), QStringLiteral("12"));
    EXPECT_EQ(oracle::concatOperand({Variant::null()}).type(), Variant::Type::Text);
}
