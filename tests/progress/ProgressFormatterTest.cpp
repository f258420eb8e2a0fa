// The texts of the progress figures and the countries of the leaderboards.

#include "progress/CountryInfo.h"
#include "progress/ProgressFormatter.h"
#include "store/MultiLang.h"

#include <gtest/gtest.h>

namespace {

// The units are fetched by key instead of written out, so the expected texts come from the same
// table as the formatter's.
QString minutes() { return MultiLang::localizedStringForKey(QStringLiteral("STATISTICS_MINUTES")); }
QString hours() { return MultiLang::localizedStringForKey(QStringLiteral("STATISTICS_HOURS")); }

} // namespace

TEST(ProgressFormatter, DurationsInMinutesThenHoursRoundedUp)
{
    struct Row
    {
        const char *name;
        float seconds;
        const char *value;
        bool inHours;
    };
    // Seconds are rounded up to whole minutes before the unit is chosen. 3570 seconds are 59.5
    // minutes, become 60 and so read 1:00 in hours; 3661 seconds become 62 minutes, hence 1:02.
    // Minutes after the colon take two digits.
    const Row rows[] = {
        {"nothing", 0, "0", false},
        {"a_minute_and_a_half", 90, "2", false},
        {"fifty_nine_minutes", 3540, "59", false},
        {"fifty_nine_and_a_half_minutes", 3570, "1:00", true},
        {"an_hour", 3600, "1:00", true},
        {"an_hour_and_a_minute_and_a_second", 3661, "1:02", true},
        {"ten_hours_and_five_minutes", 36300, "10:05", true},
    };
    for (const Row &row : rows) {
        const ProgressFormatter formatter = ProgressFormatter::progressWithSeconds(row.seconds);
        EXPECT_EQ(formatter.value(), QString::fromLatin1(row.value)) << row.name;
        EXPECT_EQ(formatter.unit(), row.inHours ? hours() : minutes()) << row.name;
    }
}

// "1 minute", "2 minutes": the unit takes the form of the number in the mother language.
TEST(ProgressFormatter, MinutesTakeTheFormOfTheirNumber)
{
    // The mother language is shared state that outlives the test, so it is saved here and put back
    // at the end.
    const qint64 saved = MultiLang::getMotherLanguage();
    struct Row
    {
        qint64 mother;
        float seconds;
        const char *unit;
    };
    // The form follows the rounded number, not the seconds: 30 seconds become 1 and take "minuto",
    // 600 become 10 and take "minutos".
    const Row rows[] = {{1, 60, "minute"}, {1, 120, "minutes"}, {4, 30, "minuto"}, {4, 600, "minutos"}, {2, 60, "Minute"}};
    for (const Row &row : rows) {
        MultiLang::setMotherLanguage(row.mother);
        EXPECT_EQ(ProgressFormatter::progressWithSeconds(row.seconds).unit(), QString::fromUtf8(row.unit)) << row.seconds;
    }
    MultiLang::setMotherLanguage(saved);
}

TEST(ProgressFormatter, FiguresAndChangesRoundedUpWithoutAUnit)
{
    struct Row
    {
        const char *name;
        ProgressFormatter formatter;
        const char *value;
    };
    // A change of 0.4 rounds up to 1 and gets a plus sign. A change of 0 falls back to the second
    // argument, the total, so 12.3 reads 13 without a sign.
    const Row rows[] = {
        {"raw", ProgressFormatter::progressWithRawValue(4.2f), "5"},
        {"raw_whole", ProgressFormatter::progressWithRawValue(7), "7"},
        {"a_change_shows_plus", ProgressFormatter::progressWithRawDeltaValue(0.4f, 12), "+1"},
        {"no_change_shows_the_total", ProgressFormatter::progressWithRawDeltaValue(0, 12.3f), "13"},
    };
    for (const Row &row : rows) {
        EXPECT_EQ(row.formatter.value(), QString::fromLatin1(row.value)) << row.name;
        EXPECT_TRUE(row.formatter.unit().isNull()) << row.name;
    }
}

TEST(CountryInfo, CodesInAnyCaseAndMissingOnesAsZZ)
{
    struct Row
    {
        const char *name;
        QString code;
        const char *stored;
        const char *nameKey;
    };
    // The code keeps the case it was given, and only the key for the name is in capitals, so "de"
    // and "DE" share COUNTRY_DE. Null, empty and the two printed forms of null are all stored as
    // ZZ.
    const Row rows[] = {
        {"lower_case", QStringLiteral("de"), "de", "COUNTRY_DE"},
        {"upper_case", QStringLiteral("DE"), "DE", "COUNTRY_DE"},
        {"null", QString(), "ZZ", "COUNTRY_ZZ"},
        {"empty", QStringLiteral(""), "ZZ", "COUNTRY_ZZ"},
        {"server_null", QStringLiteral("<null>"), "ZZ", "COUNTRY_ZZ"},
        {"printed_null", QStringLiteral("(null)"), "ZZ", "COUNTRY_ZZ"},
    };
    for (const Row &row : rows) {
        CountryInfo info;
        info.setCode(row.code);
        EXPECT_EQ(info.code(), QString::fromLatin1(row.stored)) << row.name;
        EXPECT_EQ(info.getLocalizedName(), MultiLang::localizedStringForKey(QString::fromLatin1(row.nameKey))) << row.name;
    }
    CountryInfo germany;
    germany.setCode(QStringLiteral("DE"));
    EXPECT_FALSE(germany.getFlagImage().isNull());
    CountryInfo unknown;
    unknown.setCode(QStringLiteral("QQ"));
    // A code without a flag gives a null image, which a caller can test for.
    EXPECT_TRUE(unknown.getFlagImage().isNull());
}

TEST(CountryInfo, TheRegionListRunsFromZZToZimbabwe)
{
    // Index 0 is ZZ itself, while 259 and -1 lie just past the two ends of the list and fall back
    // to it.
    const std::pair<int, const char *> rows[] = {{0, "ZZ"}, {1, "AF"}, {90, "DE"}, {245, "US"}, {258, "ZW"}, {259, "ZZ"}, {-1, "ZZ"}};
    for (const auto &[index, code] : rows)
        EXPECT_EQ(CountryHelper::getInfoForCountry(index).code(), QString::fromLatin1(code)) << index;
}
