// The languages table, the current languages, the right-to-left tests and the interface texts.

#include "StoreTestSupport.h"

#include "store/schema/ContentSchema.h"
#include "store/schema/LanguageTable.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "support/Deadline.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/DispatchGroup.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/text/Keyboard.h"
#include "kit/testing/VirtualClock.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QThreadPool>
#include <atomic>
#include <gtest/gtest.h>

namespace {

// MultiLang keeps the current languages, the loaded texts and its callbacks in static state, so
// each test has to start from a new run and leave one behind for the next.
class LanguagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MultiLang::resetForNewRun();
        MultiLang::reloadTexts();
        MultiLang::setMotherLanguageChangedHandler(nullptr);
        // A default-constructed QLocale is the current default locale, so this remembers what a
        // test may replace through setDefault().
        savedLocale_ = QLocale();
    }
    void TearDown() override
    {
        QLocale::setDefault(savedLocale_);
        // Goes before the resets, so that a handler holding references to a test's locals cannot
        // be called once the test body is gone.
        MultiLang::setMotherLanguageChangedHandler(nullptr);
        MultiLang::setPhoneticDisplayProvider(nullptr);
        MultiLang::resetForNewRun();
        MultiLang::reloadTexts();
    }
    QLocale savedLocale_;
};

struct TableCase
{
    const char *name;
    qint64 id;
    // When false, only the absence of a row is checked and info is ignored.
    bool exists;
    LanguageInfo info;
};

// A selection of the table: ids without a row at both ends and in the gap at 6, then rows where
// columns differ or are empty. The texts are matched by position, so they must keep the member
// order of LanguageInfo. English shows why tag and code are separate columns: its tag is en, its
// code en_gb.
const TableCase kTableCases[] = {
    {"None", 0, false, {}},
    {"GapAtSix", 6, false, {}},
    {"AboveRange", 36, false, {}},
    {"Negative", -1, false, {}},
    {"English", 1, true, {"english", "english_flag", "English", "en", "en_gb", "eng-GBR", "en-GB", "LANGUAGE_ENGLISH"}},
    {"Czech", 9, true, {"czech", "czech_flag", QStringLiteral("Čeština"), "cz", "cz", "ces-CZE", "cs-CZ", "LANGUAGE_CZECH"}},
    {"AmericanEnglish", 19, true, {"american", "american_flag", "American English", "us", "en_us", "eng-USA", "en-US", "LANGUAGE_AMERICAN_ENGLISH"}},
    {"BulgarianWithoutSpeechCodes", 24, true, {"bulgarian", "bulgarian_flag", QStringLiteral("Български"), "bg", "bg", "", "", "LANGUAGE_BULGARIAN"}},
    {"HindiWithoutLocaleCode", 25, true, {"hindi", "hindi_flag", QStringLiteral("हिंदी"), "hi", "hi", "hin-IND", "", "LANGUAGE_HINDI"}},
    {"ThaiWithoutOwnName", 26, true, {"thai", "thai_flag", "", "th", "th", "tha-THA", "th-TH", "LANGUAGE_THAI"}},
    {"Ukrainian", 33, true, {"ukrainian", "ukrainian_flag", QStringLiteral("Українська"), "ua", "ua", "ukr-UKR", "uk-UA", "LANGUAGE_UKRAINIAN"}},
    {"Polish", 35, true, {"polish", "polish_flag", "Polski", "pl", "pl", "pol-POL", "pl-PL", "LANGUAGE_POLISH"}},
};

class LanguageTableTest : public ::testing::TestWithParam<TableCase>
{
};

TEST_P(LanguageTableTest, RowOfTheId)
{
    const TableCase &c = GetParam();
    const std::optional<LanguageInfo> info = Util::getInfoForLanguage(c.id);
    // Has to be an ASSERT, since the checks below dereference info whenever the row is expected to
    // exist.
    ASSERT_EQ(info.has_value(), c.exists);
    if (!c.exists)
        return;
    EXPECT_EQ(info->countryAppIconName, c.info.countryAppIconName);
    EXPECT_EQ(info->countryFlagImageName, c.info.countryFlagImageName);
    EXPECT_EQ(info->defaultLanguageName, c.info.defaultLanguageName);
    EXPECT_EQ(info->languageTagName, c.info.languageTagName);
    EXPECT_EQ(info->doviriCode, c.info.doviriCode);
    EXPECT_EQ(info->languageISOTagName, c.info.languageISOTagName);
    EXPECT_EQ(info->languageCode, c.info.languageCode);
    EXPECT_EQ(info->languageNameKey, c.info.languageNameKey);
    // Empty texts are empty, never missing.
    EXPECT_FALSE(info->languageCode.isNull());
}

INSTANTIATE_TEST_SUITE_P(Languages, LanguageTableTest, ::testing::ValuesIn(kTableCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(LanguageTable, RowsFollowTheirRules)
{
    ASSERT_EQ(LanguageTable::kRows.size(), 34u);
    QSet<QString> tags;
    for (const LanguageTable::Row &row : LanguageTable::kRows) {
        const std::optional<LanguageInfo> info = Util::getInfoForLanguage(row.id);
        ASSERT_TRUE(info) << row.id;
        EXPECT_EQ(info->countryFlagImageName, info->countryAppIconName + QStringLiteral("_flag")) << row.id;
        // British and American English are the exceptions: their codes en_gb and en_us name a
        // country, while their tags are en and us.
        if (row.id != 1 && row.id != 19) {
            EXPECT_EQ(info->doviriCode, info->languageTagName) << row.id;
        }
        tags.insert(info->languageTagName);
    }
    // The set drops duplicates, so 34 tags out of 34 rows means that no two languages share one.
    EXPECT_EQ(tags.size(), 34);
    // The course builder's per-language tables are the table's tags.
    for (std::size_t i = 0; i < ContentSchema::kLanguageTags.size(); ++i)
        EXPECT_EQ(LanguageTable::find(ContentSchema::kLanguageIds[i])->languageTagName, ContentSchema::kLanguageTags[i]);
    // Every active id has a row; Thai and Bengali are in neither list, American English a target only.
    for (int id : LanguageTable::kActiveMotherLanguages)
        EXPECT_NE(LanguageTable::find(id), nullptr);
    for (int id : LanguageTable::kActiveTargetLanguages)
        EXPECT_NE(LanguageTable::find(id), nullptr);
    for (const auto &[tag, id] : LanguageTable::kPreferredLocalizationTags)
        EXPECT_EQ(LanguageTable::find(id)->languageTagName, tag);
}

TEST_F(LanguagesTest, ActiveListsExistOnlyAfterLoading)
{
    // Before loading there is no list at all, which differs from an empty one. No target counts as
    // active yet, not even 14, the target used when none has been chosen.
    EXPECT_FALSE(MultiLang::getMotherLanguageIds());
    EXPECT_FALSE(MultiLang::isTargetLanguageActive(14));
    MultiLang::loadActiveMotherLanguages();
    MultiLang::loadActiveTargetLanguages();
    // Loaded a second time on purpose: the list must still hold 32 ids below and not 64.
    MultiLang::loadActiveTargetLanguages();
    ASSERT_TRUE(MultiLang::getMotherLanguageIds());
    EXPECT_EQ(MultiLang::getMotherLanguageIds()->size(), 31);
    EXPECT_EQ(MultiLang::getMotherLanguageIds()->first(), 1);
    EXPECT_EQ(MultiLang::getTargetLanguageIds()->size(), 32);
    EXPECT_EQ(MultiLang::getTargetLanguageIds()->first(), 19);
    EXPECT_FALSE(MultiLang::getMotherLanguageIds()->contains(19));
    EXPECT_TRUE(MultiLang::isTargetLanguageActive(19));
    // Having a row is not enough to be active: Thai, 26, is in the table but in neither list.
    EXPECT_FALSE(MultiLang::isTargetLanguageActive(26));
    EXPECT_FALSE(MultiLang::isTargetLanguageActive(32));
}

struct LocaleCase
{
    const char *name;
    // In order of preference: the first entry that matches a mother language decides.
    QStringList uiLanguages;
    qint64 expected;
};

// The answer is 1 when nothing matches, an empty list included. In FirstMatchWins, sw-KE is passed
// over and fr-CA gives 5, although de-DE follows. en-US gives 1 and not 19, because American
// English is only a target. br-FR must not be taken for Brazilian Portuguese, so the search goes
// on to it-IT and gives 3.
const LocaleCase kLocaleCases[] = {
    {"German", {"de-DE", "de"}, 2},
    {"Unmatched", {"sw-KE", "sw"}, 1},
    {"NothingAtAll", {}, 1},
    {"FirstMatchWins", {"sw-KE", "fr-CA", "de-DE"}, 5},
    {"CzechLocaleCode", {"cs-CZ"}, 9},
    {"BrazilianPortuguese", {"pt-BR"}, 18},
    {"Portuguese", {"pt"}, 18},
    {"Ukrainian", {"uk-UA"}, 33},
    {"AmericanEnglishIsNoMotherLanguage", {"en-US"}, 1},
    {"BretonIsNotBrazilian", {"br-FR", "it-IT"}, 3},
    {"UnderscoreSeparators", {"ko_KR"}, 14},
    {"ScriptSubtags", {"zh-Hant-TW"}, 20},
};

class MotherDefaultTest : public ::testing::TestWithParam<LocaleCase>
{
};

TEST_P(MotherDefaultTest, MatchedAgainstTheTags)
{
    EXPECT_EQ(MultiLang::preferredMotherLanguage(GetParam().uiLanguages), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Locales, MotherDefaultTest, ::testing::ValuesIn(kLocaleCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(LanguagesTest, FreshInstallTakesTheDesktopLanguageAndStoresIt)
{
    // One locale has a matching language, the other has none and must store the fallback 1 just
    // the same.
    for (const auto &[locale, expected] : {std::pair{"de_DE", 2}, std::pair{"sw_KE", 1}}) {
        // Both the id held in memory and the stored one have to go; with either left, the second
        // round would find the first round's language.
        MultiLang::resetForNewRun();
        kit::UserDefaults::standard().removeObjectForKey(QStringLiteral("MotherLang_Key"));
        QLocale::setDefault(QLocale(QString::fromLatin1(locale)));
        std::atomic<int> refreshes{0};
        MultiLang::setMotherLanguageChangedHandler([&refreshes] { ++refreshes; });
        EXPECT_EQ(MultiLang::getMotherLanguage(), expected) << locale;
        // The refresh need not have run when getMotherLanguage() returns, so the counter is read
        // only after pending work is done.
        ASSERT_TRUE(waitForPendingWork());
        EXPECT_EQ(refreshes.load(), 1) << locale;
        // Drops the defaults object in memory, so the id checked next has to come from storage.
        kit::UserDefaults::resetStandard();
        EXPECT_EQ(kit::UserDefaults::standard().integerForKey(QStringLiteral("MotherLang_Key")), expected) << locale;
        // The cached id answers from now on; the same id again writes and refreshes nothing.
        MultiLang::setMotherLanguage(expected);
        ASSERT_TRUE(waitForPendingWork());
        EXPECT_EQ(refreshes.load(), 1) << locale;
        // The handler refers to this round's counter, so it must be removed before the counter
        // goes out of scope.
        MultiLang::setMotherLanguageChangedHandler(nullptr);
    }
}

TEST_F(LanguagesTest, StoredMotherLanguageWinsOverTheDesktop)
{
    QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
    // The German desktop alone would give 2, so 22 can come only from the stored value.
    kit::UserDefaults::standard().setInteger(22, QStringLiteral("MotherLang_Key"));
    EXPECT_EQ(MultiLang::getMotherLanguage(), 22);
    EXPECT_TRUE(MultiLang::isMotherRTL());
}

TEST_F(LanguagesTest, TargetDefaultsTo14AndKeepsWhatIsSet)
{
    EXPECT_EQ(MultiLang::getTargetLanguage(), 14);
    // A stored 0 counts as no choice and reads as 14, the same as a missing key.
    kit::UserDefaults::standard().setInteger(0, QStringLiteral("TargetLang_Key"));
    EXPECT_EQ(MultiLang::getTargetLanguage(), 14);
    MultiLang::setTargetLanguage(3);
    kit::UserDefaults::resetStandard(); // a later run
    EXPECT_EQ(MultiLang::getTargetLanguage(), 3);
    EXPECT_EQ(MultiLang::getTargetLanguageShortDesc(), QStringLiteral("it"));
    EXPECT_EQ(MultiLang::getTargetLanguageCode(), QStringLiteral("it-IT"));
}

TEST_F(LanguagesTest, RightToLeftIdsAndThePhoneticDisplay)
{
    // Runs past both ends of the table and over the gap at 6, so ids without a row are covered
    // too: they must not count as right-to-left.
    for (qint64 id = -1; id <= 36; ++id)
        EXPECT_EQ(MultiLang::isRTL(id), id == 22 || id == 23 || id == 30) << id;
    MultiLang::setTargetLanguage(22);
    EXPECT_TRUE(MultiLang::isTargetRTL());
    EXPECT_TRUE(MultiLang::targetShouldShowRTL());
    // The language is still right-to-left, but showing it phonetically turns the right-to-left
    // display off.
    MultiLang::setPhoneticDisplayProvider([] { return true; });
    EXPECT_FALSE(MultiLang::targetShouldShowRTL());
    MultiLang::setTargetLanguage(14);
    MultiLang::setPhoneticDisplayProvider(nullptr);
    EXPECT_FALSE(MultiLang::targetShouldShowRTL());
}

// The target language set, the keyboards the learner then finds installed, and the one the next
// input opens on.
struct KeyboardsCase
{
    const char *name;
    int target;
    QStringList keyboards;
    const char *opensOn;
};

// Combines the LanguagesTest setup with a parameter. WithParamInterface is used because
// TestWithParam would bring in a second Test base.
class TargetKeyboards : public LanguagesTest, public ::testing::WithParamInterface<KeyboardsCase> {};

TEST_P(TargetKeyboards, AreItsOwnThenEnglish)
{
    // Before: a Japanese learner who chose English with the globe key.
    MultiLang::setTargetLanguage(LanguageTable::kJapanese);
    // Japanese installs ja and en and opens on ja, so one step lands on en.
    kit::Keyboard::shared().switchToNextLayout();
    ASSERT_EQ(kit::Keyboard::shared().currentLayout(), QStringLiteral("en"));
    // A new target replaces the installed list and opens on its first keyboard. Setting the target
    // that is already current must leave the layout alone, which is why the Japanese row expects
    // en although ja stands first in its list.
    MultiLang::setTargetLanguage(GetParam().target);
    EXPECT_EQ(kit::Keyboard::shared().installedLayouts(), GetParam().keyboards);
    EXPECT_EQ(kit::Keyboard::shared().currentLayout(), QString::fromLatin1(GetParam().opensOn));
}

// Targets without a layout of their own, and ids without a row such as 6, still get en, so the
// learner is never left without a keyboard.
INSTANTIATE_TEST_SUITE_P(Targets, TargetKeyboards, ::testing::Values(
    KeyboardsCase{"korean", LanguageTable::kKorean, {QStringLiteral("ko"), QStringLiteral("en")}, "ko"},
    KeyboardsCase{"arabic", LanguageTable::kArabic, {QStringLiteral("ar"), QStringLiteral("en")}, "ar"},
    KeyboardsCase{"the_same_target_keeps_the_globe_keys_choice", LanguageTable::kJapanese, {QStringLiteral("ja"), QStringLiteral("en")}, "en"},
    KeyboardsCase{"spanish", LanguageTable::kSpanish, {QStringLiteral("en")}, "en"},
    KeyboardsCase{"english", LanguageTable::kEnglish, {QStringLiteral("en")}, "en"},
    KeyboardsCase{"persian_has_no_keyboard_of_its_own", 30, {QStringLiteral("en")}, "en"},
    KeyboardsCase{"an_id_outside_the_table", 6, {QStringLiteral("en")}, "en"}),
    [](const auto &row) { return std::string(row.param.name); });

struct TextCase
{
    const char *name;
    qint64 language;
    const char *key;
    // nullptr asks for less than an exact text: the result must be neither empty nor the key, nor
    // the same as the English text.
    const char *expected;
};

// The rows cover each way a lookup can end: the language's own text, the English text when the
// language has no folder (9, 19) or no row (0), and the key itself when no text is found.
const TextCase kTextCases[] = {
    {"English", 1, "MESSAGE_OK", "OK"},
    {"German", 2, "SETTING_BEGINNER", nullptr},        // its own text, not English
    {"MissingKeyIsTheKey", 2, "NO_SUCH_KEY_ANYWHERE", "NO_SUCH_KEY_ANYWHERE"},
    {"SentenceKey", 2, "Try again", "Versuch es noch einmal"},
    {"NoFolderReadsEnglish", 9, "SETTING_BEGINNER", "Beginner"},
    {"AmericanWithoutFolderReadsEnglish", 19, "MESSAGE_OK", "OK"},
    {"UnknownLanguageReadsEnglish", 0, "MESSAGE_OK", "OK"},
    {"MissingKeyInEnglishToo", 9, "NO_SUCH_KEY_ANYWHERE", "NO_SUCH_KEY_ANYWHERE"},
};

class InterfaceTextTest : public LanguagesTest, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(InterfaceTextTest, LookupAndFallback)
{
    const TextCase &c = GetParam();
    const QString text = MultiLang::localizedStringForKey(QString::fromUtf8(c.key), c.language);
    if (c.expected) {
        EXPECT_EQ(text, QString::fromUtf8(c.expected));
    } else {
        EXPECT_FALSE(text.isEmpty());
        EXPECT_NE(text, QString::fromUtf8(c.key));
        // For English this would compare the text with itself and could not hold.
        if (c.language != 1) {
            EXPECT_NE(text, MultiLang::localizedStringForKey(QString::fromUtf8(c.key), 1));
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, InterfaceTextTest, ::testing::ValuesIn(kTextCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(LanguagesTest, LookupInAnotherLanguageLeavesTheMotherLanguagesTexts)
{
    MultiLang::setMotherLanguage(2);
    const QString german = MultiLang::localizedStringForKey(QStringLiteral("SETTING_ADVANCED"));
    // The English lookup stands between two German ones to show that the language argument counts
    // for that single call and does not switch the current texts.
    EXPECT_EQ(MultiLang::localizedStringForKey(QStringLiteral("SETTING_ADVANCED"), 1), QStringLiteral("Advanced"));
    EXPECT_EQ(MultiLang::localizedStringForKey(QStringLiteral("SETTING_ADVANCED")), german);
    EXPECT_NE(german, QStringLiteral("Advanced"));
    EXPECT_EQ(MultiLang::getLanguageString(14), MultiLang::localizedStringForKey(QStringLiteral("LANGUAGE_KOREAN"), 2));
    // Level names come in the mother language: level 3 reads the SETTING_ADVANCED text. Level 4
    // does not exist and gives a null text, not a key.
    EXPECT_EQ(Util::getDifficultyLevelName(3), german);
    EXPECT_TRUE(Util::getDifficultyLevelName(4).isNull());
}

// A background queue reads English texts (the search index) while the main thread shows German
// ones: every main-thread lookup must stay German.
TEST_F(LanguagesTest, BackgroundLookupsNeverChangeTheMainThreadsTexts)
{
    MultiLang::setMotherLanguage(2);
    const QString key = QStringLiteral("MAINLESSON_UI_CONTINUE");
    const QString german = MultiLang::localizedStringForKey(key);
    const QString english = MultiLang::localizedStringForKey(key, 1);
    // The counters below recognise a language by its text, so the test would prove nothing if both
    // texts were equal.
    ASSERT_NE(german, english);
    std::atomic<bool> stop{false};
    std::atomic<int> wrongInBackground{0};
    kit::DispatchGroup group;
    for (int worker = 0; worker < 4; ++worker) {
        // Entered before the work is queued. If the worker entered by itself, wait() could find
        // the group empty and return before a worker had started.
        group.enter();
        kit::DispatchQueue::background().async([&] {
            // German, 2, is left out, so a German text seen by a worker is always a wrong one.
            const qint64 languages[] = {1, 4, 5, 9, 17};
            for (int i = 0; !stop; ++i) {
                const qint64 language = languages[i % 5];
                if (MultiLang::localizedStringForKey(key, language) == german)
                    ++wrongInBackground;
            }
            group.leave();
        });
    }
    int wrongOnMain = 0;
    // Mismatches are counted and checked once at the end, so a break gives one failure with a
    // total instead of up to 20000.
    for (int i = 0; i < 20000; ++i)
        if (MultiLang::localizedStringForKey(key) != german)
            ++wrongOnMain;
    // Must come before the wait, as the workers loop until they see it. The wait in turn must come
    // before the function returns, because the workers use its local variables by reference.
    stop = true;
    group.wait();
    EXPECT_EQ(wrongOnMain, 0);
    EXPECT_EQ(wrongInBackground.load(), 0);
}

TEST_F(LanguagesTest, TextsFolderOfTheResourceFolders)
{
    // A texts bundle of our own: Czech has a folder with one key and a duplicate; English has none,
    // so a language without a folder finds no texts and reads every key as itself.
    QTemporaryDir resources;
    // The folder carries the table's tag cz, not the ISO code cs.
    const QString czech = resources.path() + QStringLiteral("/Texts.bundle/cz.lproj");
    QDir().mkpath(czech);
    QFile file(czech + QStringLiteral("/Localizable.strings"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // Covers a comment line, a key given twice and an escaped line break: the doubled backslash
    // puts a backslash and an n into the file, which the lookup has to return as a real line
    // break.
    file.write("# test\nMESSAGE_OK = Dobře\nMESSAGE_OK = OK, rozumím\nLine = two\\nlines\n");
    file.close();
    const QStringList saved = kit::AppPaths::resourceDirectories();
    kit::AppPaths::setResourceDirectories({resources.path()});
    // Follows the change of folders so that the next lookup reads from the new place. The same two
    // steps at the end bring the usual texts back.
    MultiLang::reloadTexts();
    // When a key appears twice, the later line wins.
    EXPECT_EQ(MultiLang::localizedStringForKey(QStringLiteral("MESSAGE_OK"), 9), QStringLiteral("OK, rozumím"));
    EXPECT_EQ(MultiLang::localizedStringForKey(QStringLiteral("Line"), 9), QStringLiteral("two\nlines"));
    EXPECT_EQ(MultiLang::localizedStringForKey(QStringLiteral("MESSAGE_OK"), 2), QStringLiteral("MESSAGE_OK"));
    kit::AppPaths::setResourceDirectories(saved);
    MultiLang::reloadTexts();
}

// Counted texts follow the plural rules of the language they are written in: a language with its
// own texts counts its own way (Czech: 2 to 4 are "few"), one reading the English texts the English way.
TEST_F(LanguagesTest, CountedTextsFollowTheRulesOfTheTextsLanguage)
{
    QTemporaryDir resources;
    for (const char *tag : {"en", "cz"}) {
        const QString folder = resources.path() + QStringLiteral("/Texts.bundle/%1.lproj").arg(QString::fromLatin1(tag));
        QDir().mkpath(folder);
        QFile file(folder + QStringLiteral("/Localizable.strings"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Both folders get the same text, so a different answer can come only from the plural
        // rules. The file is closed when it goes out of scope at the end of each round, before the
        // texts are loaded.
        file.write("DAYS_COUNT = one{one} few{few} other{other}\n");
    }
    const QStringList saved = kit::AppPaths::resourceDirectories();
    kit::AppPaths::setResourceDirectories({resources.path()});
    MultiLang::reloadTexts();
    MultiLang::setMotherLanguage(9);
    EXPECT_EQ(MultiLang::localizedStringForCount(QStringLiteral("DAYS_COUNT"), 1), QStringLiteral("one"));
    // Czech counts 1 as one, 2 to 4 as few and 5 as other, so 1, 3 and 5 reach each of the three
    // forms.
    EXPECT_EQ(MultiLang::localizedStringForCount(QStringLiteral("DAYS_COUNT"), 3), QStringLiteral("few"));
    EXPECT_EQ(MultiLang::localizedStringForCount(QStringLiteral("DAYS_COUNT"), 5), QStringLiteral("other"));
    MultiLang::setMotherLanguage(35); // Polish has "few" too, but no texts: it reads English
    EXPECT_EQ(MultiLang::localizedStringForCount(QStringLiteral("DAYS_COUNT"), 3), QStringLiteral("other"));
    EXPECT_EQ(MultiLang::localizedStringForCount(QStringLiteral("NO_SUCH_KEY_ANYWHERE"), 3), QStringLiteral("NO_SUCH_KEY_ANYWHERE"));
    kit::AppPaths::setResourceDirectories(saved);
    MultiLang::reloadTexts();
}

TEST_F(LanguagesTest, ShippedCountedTextsInTheMotherLanguage)
{
    MultiLang::setMotherLanguage(4);
    // Reads the real texts instead of a bundle made for the test, so it also notices a shipped
    // text that lost one of its forms.
    EXPECT_EQ(MultiLang::localizedStringForCount(QStringLiteral("SLIDE_STREAK_DESC_COUNT"), 1), QStringLiteral("día seguido"));
    EXPECT_EQ(MultiLang::localizedStringForCount(QStringLiteral("SLIDE_STREAK_DESC_COUNT"), 2), QStringLiteral("días seguidos"));
    MultiLang::setMotherLanguage(2);
    EXPECT_EQ(MultiLang::localizedStringForCount(QStringLiteral("INTRO_5_SUBTITLE_POINTS_COUNT"), 1), QStringLiteral("Punkt"));
}

struct SentenceNameCase
{
    const char *name;
    qint64 mother;
    const char *expected; // Korean's name inside a sentence
};

class LanguageNameInSentence : public LanguagesTest, public ::testing::WithParamInterface<SentenceNameCase>
{
};

TEST_P(LanguageNameInSentence, FollowsTheTextsLanguage)
{
    MultiLang::setMotherLanguage(GetParam().mother);
    EXPECT_EQ(MultiLang::getLanguageStringInSentence(14), QString::fromUtf8(GetParam().expected));
}

// Spanish and French write language names in lower case inside a sentence, while German and
// English keep the capital. The form follows the language the texts are really in, hence the
// English form for Italian.
INSTANTIATE_TEST_SUITE_P(Texts, LanguageNameInSentence,
                         ::testing::Values(SentenceNameCase{"Spanish", 4, "coreano"}, SentenceNameCase{"French", 5, "coréen"},
                                           SentenceNameCase{"German", 2, "Koreanisch"}, SentenceNameCase{"English", 1, "Korean"},
                                           // Italian writes "coreano" too, but without texts of its own it reads English.
                                           SentenceNameCase{"ItalianReadsEnglish", 3, "Korean"}),
                         [](const auto &row) { return std::string(row.param.name); });

struct BrokenTextsCase
{
    const char *name;
    const char *germanFile; // nullptr: the folder is there, its file is not
    // A part of the expected log line: the file, the line number where there is one, and the
    // reason.
    const char *warning;
};

class BrokenTexts : public LanguagesTest, public ::testing::WithParamInterface<BrokenTextsCase>
{
};

// A texts file that cannot be trusted is reported and the whole language reads English, rather
// than raw keys or replacement characters on screen.
TEST_P(BrokenTexts, AreReportedAndReadEnglish)
{
    const BrokenTextsCase &c = GetParam();
    QTemporaryDir resources;
    const QString bundle = resources.path() + QStringLiteral("/Texts.bundle");
    QDir().mkpath(bundle + QStringLiteral("/en.lproj"));
    QDir().mkpath(bundle + QStringLiteral("/de.lproj"));
    QFile english(bundle + QStringLiteral("/en.lproj/Localizable.strings"));
    ASSERT_TRUE(english.open(QIODevice::WriteOnly));
    english.write("MESSAGE_OK = OK\nSETTING_BEGINNER = Beginner\n");
    // Closed by hand because this file stays in scope until the end of the test, and its content
    // must be on disk before the lookups read it.
    english.close();
    if (c.germanFile) {
        QFile german(bundle + QStringLiteral("/de.lproj/Localizable.strings"));
        ASSERT_TRUE(german.open(QIODevice::WriteOnly));
        german.write(c.germanFile);
    }
    const QStringList saved = kit::AppPaths::resourceDirectories();
    kit::AppPaths::setResourceDirectories({resources.path()});
    MultiLang::reloadTexts();
    // Starts before the first lookup, so that the warnings given while the German texts are read
    // are caught.
    LogCapture log;
    EXPECT_EQ(MultiLang::localizedStringForKey(QStringLiteral("SETTING_BEGINNER"), 2), QStringLiteral("Beginner"));
    // In the InvalidUtf8 row this key has a readable German text, Gut, yet it must read OK: one
    // bad line discards the whole file, so a screen never mixes the two languages.
    EXPECT_EQ(MultiLang::localizedStringForKey(QStringLiteral("MESSAGE_OK"), 2), QStringLiteral("OK"));
    EXPECT_TRUE(log.contains(QString::fromUtf8(c.warning))) << qPrintable(log.lines().join('\n'));
    EXPECT_TRUE(log.contains(QStringLiteral("the English texts stand in")));
    kit::AppPaths::setResourceDirectories(saved);
    MultiLang::reloadTexts();
}

// The byte e4 is ä in Latin-1, but in UTF-8 it opens a longer sequence that the following n cannot
// continue. It stands in the second line of the file, hence the 2 in the expected warning.
const BrokenTextsCase kBrokenTexts[] = {
    {"InvalidUtf8", "MESSAGE_OK = Gut\nSETTING_BEGINNER = Anf\xe4nger\n", "de.lproj/Localizable.strings:2: not valid UTF-8"},
    {"Unreadable", nullptr, "de.lproj/Localizable.strings: cannot be read"},
};

INSTANTIATE_TEST_SUITE_P(Texts, BrokenTexts, ::testing::ValuesIn(kBrokenTexts),
                         [](const auto &row) { return std::string(row.param.name); });

} // namespace
