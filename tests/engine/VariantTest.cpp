/*
 * Checks how engine::Variant turns values into text using the workstation's formats: comma
 * decimals, and DD/MM/YYYY dates with the time left off at midnight. Also checks the day count
 * that maps moments to doubles counted from 30/12/1899, and which conversions raise
 * ConversionError instead of returning a value. The tests share no state.
 */
#include "engine/Errors.h"
#include "engine/FormatSettings.h"
#include "engine/Variant.h"

#include <gtest/gtest.h>
#include "support/QtPrinters.h"

using engine::Variant;

TEST(Variant, StandardTextConversionUsesTheWorkstationFormats) {
    struct Case {
        Variant value;
        const char* text;
    } cases[] = {
        {Variant(qint64(42)), "42"},
        {Variant(1.5), "1,5"},
        {Variant(5.0), "5"},
        {Variant(0.1 + 0.2), "0,3"},
        {Variant::null(), ""},
        {Variant(QStringLiteral("abc")), "abc"},
        {Variant::dateTime(QDateTime(QDate(2026, 12, 15), QTime(0, 0))), "15/12/2026"},
        {Variant::dateTime(QDateTime(QDate(2026, 12, 15), QTime(23, 59, 58))),
         "15/12/2026 23:59:58"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.value.toText(), QString::fromUtf8(c.text));
    }
}

TEST(Variant, DayCountsStartAtTheEndOf1899) {
    EXPECT_DOUBLE_EQ(engine::toDayCount(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
    // Noon on 1/1/1900 is two days and a half after day zero, giving 2.5.
    EXPECT_DOUBLE_EQ(engine::toDayCount(QDateTime(QDate(1900, 1, 1), QTime(12, 0))), 2.5);
    const QDateTime moment(QDate(2026, 12, 15), QTime(23, 59, 59));
    // The round trip through a double must keep the moment to the second.
    EXPECT_EQ(engine::fromDayCount(engine::toDayCount(moment)), moment);
}

TEST(Variant, ConversionsRaiseForValuesThatCannotConvert) {
    EXPECT_THROW(Variant(QStringLiteral("doze")).toFloat(), engine::ConversionError);
    // 31 February does not exist, so this raises instead of rolling over into March.
    EXPECT_THROW(Variant(QStringLiteral("31/02/2026")).toDateTime(), engine::ConversionError);
    EXPECT_DOUBLE_EQ(Variant(QStringLiteral("12,5")).toFloat(), 12.5);
    EXPECT_EQ(Variant(QStringLiteral("7")).toInteger(), 7);
    EXPECT_EQ(Variant(2.5).toInteger(), 2);  // half to even, as the workstation rounds
    // Null converts to 0 instead of raising.
    EXPECT_EQ(Variant::null().toInteger(), 0);
}
