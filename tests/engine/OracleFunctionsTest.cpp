#include "engine/Errors.h"
#include "engine/OracleFunctions.h"

#include <gtest/gtest.h>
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
