// MultiLang: the interface texts of each language, read from the bundle's texts files.

#include "store/MultiLang.h"

#include "store/Util.h"
#include "store/schema/TextsFile.h"

#include "toolkit/text/LocaleKVXUtilities.h"

#include "kit/foundation/AppPaths.h"

#include <QHash>
#include <QMutex>
#include <atomic>
#include <memory>

namespace {

// ---- Interface texts ----
// Each language's table is loaded once and never changed afterwards; readers hold a shared pointer,
// so a lookup in another language (on any thread) cannot swap the table under another reader.
// The table keeps the locale of the language it is written in, whose plural rules its counted
// texts follow (a language reading the English texts counts the English way).
struct Texts
{
    QHash<QString, QString> byKey;
    QLocale locale;
};
using TextsPointer = std::shared_ptr<const Texts>;

QMutex gTextsLock;
QHash<qint64, TextsPointer> gTextsByLanguage;
QHash<QString, TextsPointer> gTextsByFolder;
std::atomic<quint64> gTextsGeneration{1};

struct LastTexts
{
    quint64 generation = 0;
    qint64 language = 0;
    TextsPointer texts;
};
thread_local LastTexts tLastTexts;

QString textsFolder(const QString &tag)
{
    if (tag.isEmpty())
        return QString();
    return kit::AppPaths::pathForResource(QStringLiteral("Texts.bundle/%1.lproj").arg(tag));
}

TextsPointer loadFolderLocked(const QString &folder, const QLocale &locale)
{
    const auto found = gTextsByFolder.constFind(folder);
    if (found != gTextsByFolder.constEnd())
        return *found;
    TextsPointer texts;
    if (folder.isEmpty()) {
        qWarning("MultiLang: no interface texts found (Texts.bundle/en.lproj); every key reads as itself");
        texts = std::make_shared<const Texts>(Texts{{}, KVXUtilities::englishLocale()});
    } else {
        TextsFile file = TextsFile::load(folder + QStringLiteral("/Localizable.strings"));
        for (const QString &warning : file.warnings)
            qWarning("MultiLang: %s", qPrintable(warning));
        const QString english = textsFolder(QStringLiteral("en"));
        if (!file.error.isNull() && !english.isEmpty() && folder != english) {
            // A file that cannot be trusted would show raw keys or broken characters: the whole
            // language reads English instead.
            qWarning("MultiLang: %s: the English texts stand in for this language", qPrintable(folder));
            texts = loadFolderLocked(english, KVXUtilities::englishLocale());
        } else {
            texts = std::make_shared<const Texts>(Texts{std::move(file.texts), locale});
        }
    }
    gTextsByFolder.insert(folder, texts);
    return texts;
}

TextsPointer textsForLanguage(qint64 language)
{
    LastTexts &last = tLastTexts;
    const quint64 generation = gTextsGeneration.load();
    if (last.texts && last.generation == generation && last.language == language)
        return last.texts;
    TextsPointer texts;
    {
        QMutexLocker lock(&gTextsLock);
        const auto found = gTextsByLanguage.constFind(language);
        if (found != gTextsByLanguage.constEnd()) {
            texts = *found;
        } else {
            const std::optional<LanguageInfo> info = Util::getInfoForLanguage(language);
            QString folder = textsFolder(info ? info->languageTagName : QString());
            QLocale locale = info ? KVXUtilities::motherLanguageLocale(int(language), info->languageTagName) : QLocale();
            // The main bundle's texts are the English ones.
            if (folder.isEmpty()) {
                folder = textsFolder(QStringLiteral("en"));
                locale = KVXUtilities::englishLocale();
            }
            texts = loadFolderLocked(folder, locale);
            gTextsByLanguage.insert(language, texts);
        }
    }
    last = LastTexts{generation, language, texts};
    return texts;
}

} // namespace

// ---- Interface texts ----

QString MultiLang::localizedStringForKey(const QString &key) { return localizedStringForKey(key, getMotherLanguage()); }

QString MultiLang::localizedStringForKey(const QString &key, qint64 languageId)
{
    const TextsPointer texts = textsForLanguage(languageId);
    const auto found = texts->byKey.constFind(key);
    return found == texts->byKey.constEnd() ? key : *found;
}

QString MultiLang::getLanguageStringInSentence(qint64 languageId)
{
    return KVXUtilities::languageNameInSentence(getLanguageString(languageId), textsForLanguage(getMotherLanguage())->locale);
}

QString MultiLang::localizedStringForCount(const QString &key, qint64 count)
{
    const TextsPointer texts = textsForLanguage(getMotherLanguage());
    const auto found = texts->byKey.constFind(key);
    return found == texts->byKey.constEnd() ? key : KVXUtilities::pluralText(*found, count, texts->locale);
}

void MultiLang::reloadTexts()
{
    QMutexLocker lock(&gTextsLock);
    gTextsByLanguage.clear();
    gTextsByFolder.clear();
    ++gTextsGeneration;
}
