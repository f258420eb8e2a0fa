#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Bundle.h"
#include "toolkit/text/LocaleKVXUtilities.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/text/StringKVXUtilities.h"
#include "toolkit/labels/StringsizeWithFont.h"

#include "Printers.h"

#include <QDir>
#include <QFile>
#include <cmath>
#include <gtest/gtest.h>

namespace {

#define S QStringLiteral

struct CharactersRow
{
    const char *name;
    QString text;
    QStringList characters;
    QStringList textCharacters;
};

class Characters : public ::testing::TestWithParam<CharactersRow>
{
};

TEST_P(Characters, AreComposedSequences)
{
    EXPECT_EQ(IOUtilities::getCharacters(GetParam().text), GetParam().characters);
    EXPECT_EQ(KVXUtilities::getTextCharacters(GetParam().text), GetParam().textCharacters);
}

INSTANTIATE_TEST_SUITE_P(Text, Characters,
    ::testing::Values(
        CharactersRow{"combining_accent_stays_with_its_letter", S("Cafe\u0301."), {S("C"), S("a"), S("f"), S("e\u0301"), S(".")},
                      {S("C"), S("a"), S("f"), S("e\u0301")}},
        CharactersRow{"emoji_with_skin_tone_and_family", S("👍🏽👨‍👩‍👧"), {S("👍🏽"), S("👨‍👩‍👧")}, {S("👍🏽"), S("👨‍👩‍👧")}},
        CharactersRow{"devanagari_conjunct", S("नमस्ते"), {S("न"), S("म"), S("स्ते")}, {S("न"), S("म"), S("स्ते")}},
        CharactersRow{"right_to_left_marks_and_stops_left_out", S("\u202Bمرحبا.\u202C"),
                      {S("\u202B"), S("م"), S("ر"), S("ح"), S("ب"), S("ا"), S("."), S("\u202C")},
                      {S("م"), S("ر"), S("ح"), S("ب"), S("ا")}},
        CharactersRow{"commas_left_out_blanks_kept", S("a, b，c"), {S("a"), S(","), S(" "), S("b"), S("，"), S("c")},
                      {S("a"), S(" "), S("b"), S("c")}},
        CharactersRow{"empty", QString(), {}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

struct EmojiRow
{
    const char *name;
    QString hex;
    QString emoji;
};

class Emoji : public ::testing::TestWithParam<EmojiRow>
{
};

TEST_P(Emoji, ReadsCodePoints) { EXPECT_EQ(IOUtilities::getEmoji(GetParam().hex), GetParam().emoji); }

INSTANTIATE_TEST_SUITE_P(Text, Emoji,
    ::testing::Values(EmojiRow{"one", S("1F600"), S("😀")},
                      EmojiRow{"several_with_prefix_and_blanks", S(" 0x1F44D  1f3fd\n0X41"), S("👍🏽A")},
                      EmojiRow{"stops_at_other_text", S("41 42 zz 43"), S("AB")},
                      EmojiRow{"empty", QString(), QString()},
                      EmojiRow{"bare_prefix_is_a_zero_then_text", S("0x"), QString(QChar(0))},
                      // Numbers that name no character end the reading instead of adding garbage.
                      EmojiRow{"past_the_last_code_point", S("41 110000 42"), S("A")},
                      EmojiRow{"huge_number", S("41 FFFFFFFFFFFFFFFF"), S("A")},
                      EmojiRow{"lone_surrogate", S("41 D83D 42"), S("A")}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Json, WritesCompactUtf8AndReadsItBack)
{
    const QVariantMap object{{S("name"), S("日本語 \"quoted\"")}, {S("ids"), QVariantList{1, 2.5, true, QVariant()}}};
    const QString json = IOUtilities::stringJSONForObject(object);
    EXPECT_EQ(json, S("{\"ids\":[1,2.5,true,null],\"name\":\"日本語 \\\"quoted\\\"\"}"));
    const QVariant back = IOUtilities::objectJSONValue(json);
    EXPECT_EQ(back.toMap().value(S("name")), object.value(S("name")));
    EXPECT_EQ(back.toMap().value(S("ids")).toList().size(), 4);
    EXPECT_EQ(IOUtilities::stringJSONForObject(QStringList{S("a"), S("b")}), S("[\"a\",\"b\"]"));
}

TEST(Json, WhatCannotBeWrittenOrReadIsNull)
{
    EXPECT_TRUE(IOUtilities::stringJSONForObject(QVariant()).isNull());
    EXPECT_TRUE(IOUtilities::stringJSONForObject(S("just text")).isNull());
    EXPECT_TRUE(IOUtilities::stringJSONForObject(QVariantList{std::nan("")}).isNull());
    EXPECT_TRUE(IOUtilities::stringJSONForObject(QVariantMap{{S("when"), QDateTime::currentDateTimeUtc()}}).isNull());
    EXPECT_FALSE(IOUtilities::objectJSONValue(S("{\"a\": ")).isValid());
    EXPECT_FALSE(IOUtilities::objectJSONValue(S("not json")).isValid());
    EXPECT_FALSE(IOUtilities::objectJSONValue(QString()).isValid());
}

struct ContractionRow
{
    const char *name;
    QString text;
    QString contraction; // null: none
};

class Contractions : public ::testing::TestWithParam<ContractionRow>
{
protected:
    // Rows as the content database's table holds them, in table order.
    const QList<KVXUtilities::Contraction> table{{S("going to"), S("gonna")}, {S(""), S("never used")},
                                                 {S("want to"), S("wanna")}};
};

TEST_P(Contractions, GiveTheFirstChange)
{
    const QString result = KVXUtilities::getContraction(GetParam().text, table);
    EXPECT_EQ(result, GetParam().contraction);
    EXPECT_EQ(result.isNull(), GetParam().contraction.isNull());
}

INSTANTIATE_TEST_SUITE_P(Text, Contractions,
    ::testing::Values(
        ContractionRow{"you_all", S("you all are"), S("y'all are")},
        ContractionRow{"is_not", S("it is not"), S("it isn't")},
        ContractionRow{"does_he_not", S("does he not"), S("doesn't he")},
        ContractionRow{"can_not", S("I can not go"), S("I can't go")},
        ContractionRow{"shall_not", S("we shall not"), S("we shan't")},
        ContractionRow{"will_not_wins_over_ill", S("I will not go"), S("I won't go")},
        ContractionRow{"we_are", S("we are here"), S("we're here")},
        ContractionRow{"i_am", S("I am"), S("I'm")},
        ContractionRow{"let_us", S("let us go"), S("let's go")},
        ContractionRow{"you_would", S("you would"), S("you'd")},
        ContractionRow{"patterns_ignore_case", S("It Is Not"), S("It Isn't")},
        ContractionRow{"capital_first_word", S("Do not go"), S("Don't go")},
        ContractionRow{"you_all_ignores_case", S("You all are"), S("y'all are")},
        ContractionRow{"table_rows_ignore_case", S("Going to go"), S("gonna go")},
        ContractionRow{"stray_blanks_come_back_trimmed", S(" hello  world "), S("hello world")},
        ContractionRow{"table_row_untrimmed", S("going to go"), S("gonna go")},
        ContractionRow{"later_table_row", S("want to"), S("wanna")},
        ContractionRow{"nothing_applies", S("hello"), QString()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Contractions, AnUnreadableTableStillAppliesThePatterns)
{
    EXPECT_EQ(KVXUtilities::getContraction(S("they are"), {}), S("they're"));
    EXPECT_TRUE(KVXUtilities::getContraction(S("going to"), {}).isNull());
}

struct LocaleRow
{
    const char *name;
    int languageId;
    const char *tag;
    const char *locale;
};

class MotherLanguageLocale : public ::testing::TestWithParam<LocaleRow>
{
};

TEST_P(MotherLanguageLocale, NamesALocaleCode)
{
    const LocaleRow &row = GetParam();
    EXPECT_EQ(KVXUtilities::motherLanguageLocale(row.languageId, QString::fromLatin1(row.tag)).name().left(2),
              QString::fromLatin1(row.locale));
}

INSTANTIATE_TEST_SUITE_P(Text, MotherLanguageLocale,
    ::testing::Values(LocaleRow{"ukrainian", 33, "ua", "uk"}, LocaleRow{"czech", 9, "cz", "cs"},
                      LocaleRow{"spanish", 4, "es", "es"}, LocaleRow{"arabic", 2, "ar", "ar"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Locale, EnglishIsEnglish) { EXPECT_EQ(KVXUtilities::englishLocale().language(), QLocale::English); }

struct PluralRow
{
    const char *name;
    const char *locale;
    const char *pattern;
    qint64 count;
    const char *expected;
};

class PluralText : public ::testing::TestWithParam<PluralRow>
{
};

TEST_P(PluralText, ChoosesTheFormByTheLanguagesRules)
{
    const PluralRow &row = GetParam();
    EXPECT_EQ(KVXUtilities::pluralText(QString::fromUtf8(row.pattern), row.count, QLocale(QString::fromLatin1(row.locale))),
              QString::fromUtf8(row.expected));
}

const char *const kArabicDays = "zero{z} one{o} two{t} few{f} many{m} other{x}";

INSTANTIATE_TEST_SUITE_P(Text, PluralText,
    ::testing::Values(PluralRow{"englishOne", "en", "one{day} other{days}", 1, "day"},
                      PluralRow{"englishZeroIsOther", "en", "one{day} other{days}", 0, "days"},
                      PluralRow{"spanishTwo", "es", "one{día} other{días}", 2, "días"},
                      PluralRow{"frenchZeroIsOne", "fr", "one{jour} other{jours}", 0, "jour"},
                      PluralRow{"frenchApostropheIsText", "fr", "one{jour d'affilée} other{jours d'affilée}", 3, "jours d'affilée"},
                      PluralRow{"arabicZero", "ar", kArabicDays, 0, "z"},
                      PluralRow{"arabicTwo", "ar", kArabicDays, 2, "t"},
                      PluralRow{"arabicFew", "ar", kArabicDays, 10, "f"},
                      PluralRow{"arabicMany", "ar", kArabicDays, 99, "m"},
                      PluralRow{"arabicOther", "ar", kArabicDays, 100, "x"},
                      PluralRow{"japaneseOnlyOther", "ja", "one{a} other{b}", 1, "b"},
                      PluralRow{"exactCountFirst", "en", "=0{none} one{one} other{many}", 0, "none"},
                      PluralRow{"countInside", "en", "one{# day} other{# days}", 12, "12 days"},
                      PluralRow{"withoutOtherComesBack", "en", "one{day}", 1, "one{day}"},
                      PluralRow{"brokenComesBack", "en", "one{day other{days}", 2, "one{day other{days}"}),
    [](const auto &row) { return std::string(row.param.name); });

struct SentenceNameRow
{
    const char *name;
    const char *locale;
    const char *languageName;
    const char *expected;
};

class LanguageNameInSentence : public ::testing::TestWithParam<SentenceNameRow>
{
};

TEST_P(LanguageNameInSentence, LowerCaseWhereTheLanguageWritesItSo)
{
    const SentenceNameRow &row = GetParam();
    EXPECT_EQ(KVXUtilities::languageNameInSentence(QString::fromUtf8(row.languageName), QLocale(QString::fromLatin1(row.locale))),
              QString::fromUtf8(row.expected));
}

INSTANTIATE_TEST_SUITE_P(Text, LanguageNameInSentence,
    ::testing::Values(SentenceNameRow{"spanish", "es", "Español", "español"},
                      SentenceNameRow{"spanishTwoWords", "es", "Inglés americano", "inglés americano"},
                      SentenceNameRow{"french", "fr", "Coréen", "coréen"},
                      SentenceNameRow{"frenchAccentFirst", "fr", "Érythréen", "érythréen"},
                      SentenceNameRow{"german", "de", "Koreanisch", "Koreanisch"},
                      SentenceNameRow{"english", "en", "Korean", "Korean"},
                      SentenceNameRow{"arabic", "ar", "الكورية", "الكورية"},
                      SentenceNameRow{"japanese", "ja", "韓国語", "韓国語"},
                      SentenceNameRow{"empty", "es", "", ""}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(Folders, BugReportScreenshotsFolderIsMadeInTheLibrary)
{
    const QString folder = KVXUtilities::stringForBugReportScreenshotsFolder();
    EXPECT_EQ(folder, kit::AppPaths::libraryDirectory() + S("/Bug Report Screenshots"));
    EXPECT_TRUE(QDir(folder).exists());
    EXPECT_EQ(KVXUtilities::stringForBugReportScreenshotsFolder(), folder);
    EXPECT_EQ(IOUtilities::stringForDocumentsFolder(), kit::AppPaths::documentsDirectory());
    EXPECT_EQ(IOUtilities::stringForLibraryFolder(), kit::AppPaths::libraryDirectory());
}

TEST(Folders, BugReportPathIsGivenEvenWhenItCannotBeMade)
{
    // A file where the folder should be: the folder cannot be made, the path still comes back.
    QFile blocker(kit::AppPaths::libraryDirectory() + S("/Bug Report Screenshots"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_EQ(KVXUtilities::stringForBugReportScreenshotsFolder(), blocker.fileName());
}

TEST(Measuring, CeiledSizeRoundsEachSideUp)
{
    EXPECT_EQ(StringsizeWithFont::ceiledSize(S("any"), QSizeF(10.2, 3)), QSizeF(11, 3));
    EXPECT_EQ(StringsizeWithFont::ceiledSize(QString(), QSizeF(0.01, 7.999)), QSizeF(1, 8));
}

TEST(AppFacts, ReadTheBuildsPropertiesAndTheStorePage)
{
    struct Row
    {
        const char *name;
        QString value;
        QString expected;
    } rows[] = {
        {"version", IOUtilities::stringForAppVersion(), kit::Bundle::main().version()},
        {"build", IOUtilities::stringForAppBuild(), kit::Bundle::main().build()},
        {"bundle id", IOUtilities::stringForAppBundleId(), S("org.zentra.app")},
        {"any key", IOUtilities::stringForInfoPlistKey(S("CFBundleDisplayName")), S("Zentra")},
        {"missing key", IOUtilities::stringForInfoPlistKey(S("NoSuchKey")), QString()},
        {"null key", IOUtilities::stringForInfoPlistKey(QString()), QString()},
        {"store page", KVXUtilities::stringForAppStoreUrl(),
         kit::Bundle::main().stringForKey(S("StorePageURL")).arg(kit::Bundle::main().stringForKey(S("AppStore ID")))},
    };
    for (const Row &row : rows)
        EXPECT_EQ(row.value, row.expected) << row.name;
    EXPECT_FALSE(IOUtilities::stringForAppVersion().isEmpty());
}

#undef S

} // namespace
