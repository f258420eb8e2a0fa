// The shipped interface texts: complete in every language, placeholders kept, keys the code asks
// for present.

#include "kit/BuildConfig.h"
#include "store/schema/CourseSource.h"
#include "store/schema/TextsFile.h"
#include "toolkit/text/LocaleKVXUtilities.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Each tag does two jobs: it fills in the folder name in textsOf, and it becomes the QLocale whose
// plural rules the count tests use. English is in the list too, so the loops that compare a
// language with English also compare English with itself, which passes by construction.
const QStringList kLanguages = {"en", "es", "de", "fr", "ar", "ko", "ja"};

// Reads the file anew at each call and keeps nothing between calls. A file that cannot be read
// comes back with a warning and no texts, so a wrong path shows up in the checks on warnings and
// size rather than here.
TextsFile textsOf(const QString &tag)
{
    // The macro has to expand to a string literal, because the compiler joins it to the rest of
    // the path inside QStringLiteral.
    return TextsFile::load(QStringLiteral(ZENTRA_SOURCE_RESOURCES "/Texts.bundle/%1.lproj/Localizable.strings").arg(tag));
}

TEST(InterfaceTexts, EveryLanguageReadsCleanlyAndHasNoEmptyText)
{
    for (const QString &tag : kLanguages) {
        const TextsFile file = textsOf(tag);
        EXPECT_TRUE(file.warnings.isEmpty()) << tag.toStdString() << ": " << file.warnings.join(QLatin1Char('\n')).toStdString();
        // Guards the loop below, which would pass on a file without texts. The number is a floor
        // and not the real count, so adding texts needs no change here.
        EXPECT_GT(file.texts.size(), 400) << tag.toStdString();
        // The text is trimmed first, so one made of spaces counts as empty too.
        for (auto it = file.texts.begin(); it != file.texts.end(); ++it)
            EXPECT_FALSE(it.value().trimmed().isEmpty()) << tag.toStdString() << ": " << it.key().toStdString();
    }
}

// Compares in both directions: the first loop finds keys a translation lacks, the second finds
// keys that English does not have, such as one left behind after a rename.
TEST(InterfaceTexts, EveryLanguageHasExactlyTheEnglishKeys)
{
    const TextsFile english = textsOf(QStringLiteral("en"));
    for (const QString &tag : kLanguages) {
        const TextsFile file = textsOf(tag);
        for (const QString &key : english.keys)
            EXPECT_TRUE(file.texts.contains(key)) << tag.toStdString() << " lacks " << key.toStdString();
        for (const QString &key : file.keys)
            EXPECT_TRUE(english.texts.contains(key)) << tag.toStdString() << " has an extra key " << key.toStdString();
    }
}

// placeholders() lists the arguments by number, so a translation may change their order in the
// sentence but not their count or conversion. A key the translation lacks reads as an empty text
// here and fails if the English text has placeholders.
TEST(InterfaceTexts, TranslationsKeepTheEnglishPlaceholders)
{
    const TextsFile english = textsOf(QStringLiteral("en"));
    for (const QString &tag : kLanguages) {
        const TextsFile file = textsOf(tag);
        for (const QString &key : english.keys) {
            EXPECT_EQ(TextsFile::placeholders(file.texts.value(key)), TextsFile::placeholders(english.texts.value(key)))
                << tag.toStdString() << ": " << key.toStdString() << " = " << file.texts.value(key).toStdString();
        }
    }
}

TEST(InterfaceTexts, KeysThatAreFormatsCarryTheirPlaceholders)
{
    // "Rate %@" and its kin are formatted with as many values as their key names.
    const TextsFile english = textsOf(QStringLiteral("en"));
    // Counts the keys that get past the filter, since a loop that skipped them all would otherwise
    // pass without checking anything.
    int formatKeys = 0;
    for (const QString &key : english.keys) {
        if (!key.contains(QLatin1Char('%')))
            continue;
        ++formatKeys;
        EXPECT_EQ(TextsFile::placeholders(english.texts.value(key)), TextsFile::placeholders(key)) << key.toStdString();
    }
    EXPECT_GE(formatKeys, 4);
    // These two keys hold no percent sign, so the loop above skips them and they are checked by
    // hand. "1:@" means that argument 1 has the conversion @; the second text takes no argument.
    EXPECT_EQ(TextsFile::placeholders(english.texts.value(QStringLiteral("Rate_TEXT"))), QStringList({"1:@"}));
    EXPECT_TRUE(TextsFile::placeholders(english.texts.value(QStringLiteral("Rate_NEW"))).isEmpty());
}

// Searches the source text for calls, so it sees keys written as literals directly in the call. A
// key held in a variable or put together at run time does not match the pattern.
TEST(InterfaceTexts, KeysAskedForInCodeHaveAnEnglishText)
{
    const TextsFile english = textsOf(QStringLiteral("en"));
    // The optional group accepts the usual wrappers around the literal, or a u prefix, and group 1
    // is what stands between the quotes. A call with QStringLiteral("Rate_NEW") as its argument
    // thus yields Rate_NEW. The \s* parts also match line breaks, so a call may be wrapped.
    static const QRegularExpression call(QStringLiteral(
        "localizedStringFor(?:Key|Count)\\s*\\(\\s*(?:QStringLiteral\\s*\\(|QString::fromUtf8\\s*\\(|QLatin1String\\s*\\(|u)?\"([^\"]+)\""));
    QDirIterator files(QStringLiteral(ZENTRA_SOURCE_RESOURCES "/../src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                       QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QString source = QString::fromUtf8(file.readAll());
        auto it = call.globalMatch(source);
        while (it.hasNext()) {
            const QString key = it.next().captured(1);
            EXPECT_TRUE(english.texts.contains(key)) << file.fileName().toStdString() << " asks for " << key.toStdString();
        }
    }
}

// One row of the plural table. The expected text holds no number, because the pattern supplies
// just the words beside the count, and it is read as UTF-8 where tag and key are plain Latin-1.
struct CountedCase
{
    const char *tag;
    const char *key;
    qint64 count;
    const char *expected;
};

// The counted texts in each language's own plural forms: "1 día seguido", "2 días seguidos".
TEST(InterfaceTexts, CountedTextsTakeTheFormOfTheirCount)
{
    // The rows sit where languages part ways. For 0, French takes the form of 1 (jour) while
    // Spanish takes that of 2 (días). Arabic needs different forms for 2, 5 and 11, and Korean and
    // Japanese do not change with the count.
    const CountedCase cases[] = {
        {"es", "SLIDE_STREAK_DESC_COUNT", 1, "día seguido"},
        {"es", "SLIDE_STREAK_DESC_COUNT", 2, "días seguidos"},
        {"es", "SLIDE_STREAK_DESC_COUNT", 0, "días seguidos"},
        {"es", "INTRO_5_SUBTITLE_POINTS_COUNT", 1, "punto"},
        {"de", "SLIDE_STREAK_DESC_COUNT", 1, "Tag in Folge"},
        {"de", "SLIDE_STREAK_DESC_COUNT", 7, "Tage in Folge"},
        {"de", "INTRO_5_SUBTITLE_POINTS_COUNT", 1, "Punkt"},
        {"fr", "SLIDE_STREAK_DESC_COUNT", 0, "jour d'affilée"},
        {"fr", "SLIDE_STREAK_DESC_COUNT", 1, "jour d'affilée"},
        {"fr", "SLIDE_STREAK_DESC_COUNT", 2, "jours d'affilée"},
        {"en", "INTRO_5_SUBTITLE_POINTS_COUNT", 1, "point"},
        {"en", "INTRO_5_SUBTITLE_POINTS_COUNT", 20, "points"},
        {"en", "SLIDE_STREAK_DESC_COUNT", 3, "day streak"},
        {"ar", "SLIDE_STREAK_DESC_COUNT", 2, "يومان متتاليان"},
        {"ar", "SLIDE_STREAK_DESC_COUNT", 5, "أيام متتالية"},
        {"ar", "SLIDE_STREAK_DESC_COUNT", 11, "يومًا متتاليًا"},
        {"ar", "INTRO_5_SUBTITLE_POINTS_COUNT", 3, "نقاط"},
        {"ko", "SLIDE_STREAK_DESC_COUNT", 1, "일 연속"},
        {"ja", "INTRO_5_SUBTITLE_POINTS_COUNT", 2, "ポイント"},
    };
    for (const CountedCase &c : cases) {
        const QString tag = QString::fromLatin1(c.tag);
        const QString pattern = textsOf(tag).texts.value(QString::fromLatin1(c.key));
        EXPECT_EQ(KVXUtilities::pluralText(pattern, c.count, QLocale(tag)), QString::fromUtf8(c.expected))
            << c.tag << " " << c.key << " " << c.count;
    }
}

TEST(InterfaceTexts, EveryCountedTextIsAPluralPattern)
{
    // A pattern that does not parse comes back whole, braces and all.
    for (const QString &tag : kLanguages) {
        const TextsFile file = textsOf(tag);
        for (const QString &key : file.keys) {
            if (!key.endsWith(QLatin1String("_COUNT")))
                continue;
            // For Arabic, 0, 1, 2, 3, 11 and 100 fall in six different plural categories, so each
            // branch of a full Arabic pattern is tried.
            for (const qint64 count : {0, 1, 2, 3, 11, 100, 1000000})
                EXPECT_FALSE(KVXUtilities::pluralText(file.texts.value(key), count, QLocale(tag)).contains(QLatin1Char('{')))
                    << tag.toStdString() << ": " << key.toStdString() << " for " << count;
        }
    }
}

// The intro's reminder page tells the learner which button of the reminder alert to press.
TEST(InterfaceTexts, ReminderHintNamesTheAlertsAcceptButton)
{
    for (const QString &tag : kLanguages) {
        const TextsFile file = textsOf(tag);
        const QString accept = file.texts.value(QStringLiteral("PUSH_ALERT_ACCEPT"));
        // Has to stop the test here: a string contains the empty string, so without an accept text
        // the check below would pass for nothing.
        ASSERT_FALSE(accept.isEmpty()) << tag.toStdString();
        EXPECT_TRUE(file.texts.value(QStringLiteral("INTRO_7_SUBTITLE_2")).contains(accept))
            << tag.toStdString() << ": " << file.texts.value(QStringLiteral("INTRO_7_SUBTITLE_2")).toStdString();
    }
}

// Each chatbot's completion line is about that bot's conversation: it names the bot as the chat
// screen does (the bot's name word, in the same language).
TEST(InterfaceTexts, ChatbotCompletionNamesItsBot)
{
    Course course;
    QStringList errors;
    ASSERT_TRUE(CourseSource::loadFolder(QStringLiteral(ZENTRA_SOURCE_RESOURCES "/course"), course, errors)) << errors.join('\n').toStdString();
    // Fixes the number of bots, so that a course loaded without them cannot pass by skipping the
    // inner loop. A new bot needs this number changed and a completion line in each language.
    ASSERT_EQ(course.chatbots.size(), 3);
    for (const QString &tag : kLanguages) {
        const TextsFile file = textsOf(tag);
        for (const CourseChatbot &bot : course.chatbots) {
            // The result is a pointer that is null when the word has no text in this language,
            // hence the assertion before it is dereferenced.
            const CourseText *name = course.text(bot.nameWordId, tag);
            ASSERT_TRUE(name) << tag.toStdString() << ": bot " << bot.id;
            const QString line = file.texts.value(QStringLiteral("BOT_COMPLETE_ACTION_%1").arg(bot.id));
            // Ignores case, since the name may be capitalised differently inside a sentence than
            // as a word of its own.
            EXPECT_TRUE(line.contains(name->text, Qt::CaseInsensitive))
                << tag.toStdString() << ": bot " << bot.id << " (" << name->text.toStdString() << ") ends with " << line.toStdString();
        }
    }
}

TEST(InterfaceTexts, EveryLanguageAndCountryHasAName)
{
    for (const QString &tag : kLanguages) {
        const TextsFile file = textsOf(tag);
        int languages = 0;
        int countries = 0;
        for (const QString &key : file.keys) {
            // startsWith gives a bool, which adds 1 for a match and 0 otherwise.
            languages += key.startsWith(QLatin1String("LANGUAGE_"));
            countries += key.startsWith(QLatin1String("COUNTRY_"));
        }
        // Exact counts, so adding or removing a language or country means changing these numbers
        // as well as the files.
        EXPECT_EQ(languages, 34) << tag.toStdString();
        EXPECT_EQ(countries, 259) << tag.toStdString();
        // The counts alone would not notice one key swapped for another, so a few are asked for by
        // name.
        for (const char *key : {"COUNTRY_ZZ", "COUNTRY_DE", "COUNTRY_KR", "COUNTRY_US", "LANGUAGE_AMERICAN_ENGLISH"})
            EXPECT_TRUE(file.texts.contains(QString::fromLatin1(key))) << tag.toStdString() << ": " << key;
    }
}

} // namespace
