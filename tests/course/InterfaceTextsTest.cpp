// The shipped interface texts: complete in every language, placeholders kept, keys the code asks
// for present.

#include "kit/BuildConfig.h"
#include "store/schema/TextsFile.h"

#include <QDirIterator>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QStringList kLanguages = {"en", "es", "de", "fr", "ar", "ko", "ja"};

TextsFile textsOf(const QString &tag)
{
    return TextsFile::load(QStringLiteral(ZENTRA_SOURCE_RESOURCES "/Texts.bundle/%1.lproj/Localizable.strings").arg(tag));
}

TEST(InterfaceTexts, EveryLanguageReadsCleanlyAndHasNoEmptyText)
{
    for (const QString &tag : kLanguages) {
        const TextsFile file = textsOf(tag);
        EXPECT_TRUE(file.warnings.isEmpty()) << tag.toStdString() << ": " << file.warnings.join(QLatin1Char('\n')).toStdString();
        EXPECT_GT(file.texts.size(), 400) << tag.toStdString();
        for (auto it = file.texts.begin(); it != file.texts.end(); ++it)
            EXPECT_FALSE(it.value().trimmed().isEmpty()) << tag.toStdString() << ": " << it.key().toStdString();
    }
}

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
    int formatKeys = 0;
    for (const QString &key : english.keys) {
        if (!key.contains(QLatin1Char('%')))
            continue;
        ++formatKeys;
        EXPECT_EQ(TextsFile::placeholders(english.texts.value(key)), TextsFile::placeholders(key)) << key.toStdString();
    }
    EXPECT_GE(formatKeys, 4);
    EXPECT_EQ(TextsFile::placeholders(english.texts.value(QStringLiteral("Rate_TEXT"))), QStringList({"1:@"}));
    EXPECT_TRUE(TextsFile::placeholders(english.texts.value(QStringLiteral("Rate_NEW"))).isEmpty());
}

TEST(InterfaceTexts, KeysAskedForInCodeHaveAnEnglishText)
{
    const TextsFile english = textsOf(QStringLiteral("en"));
    static const QRegularExpression call(QStringLiteral(
        "localizedStringForKey\\s*\\(\\s*(?:QStringLiteral\\s*\\(|QString::fromUtf8\\s*\\(|QLatin1String\\s*\\(|u)?\"([^\"]+)\""));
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

TEST(InterfaceTexts, EveryLanguageAndCountryHasAName)
{
    for (const QString &tag : kLanguages) {
        const TextsFile file = textsOf(tag);
        int languages = 0;
        int countries = 0;
        for (const QString &key : file.keys) {
            languages += key.startsWith(QLatin1String("LANGUAGE_"));
            countries += key.startsWith(QLatin1String("COUNTRY_"));
        }
        EXPECT_EQ(languages, 34) << tag.toStdString();
        EXPECT_EQ(countries, 259) << tag.toStdString();
        for (const char *key : {"COUNTRY_ZZ", "COUNTRY_DE", "COUNTRY_KR", "COUNTRY_US", "LANGUAGE_AMERICAN_ENGLISH"})
            EXPECT_TRUE(file.texts.contains(QString::fromLatin1(key))) << tag.toStdString() << ": " << key;
    }
}

} // namespace
