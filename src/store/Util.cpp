// Util: the languages table, user-default flags, texts and dates, difficulty names. The other
// parts of Util live beside it: UtilDevice (device and app facts, names by device, backgrounds),
// UtilFiles, UtilTables (periodic lesson and user-database tables), UtilNotifications.

#include "store/Util.h"

#include "store/MultiLang.h"
#include "store/UtilSupport.h"
#include "store/schema/LanguageTable.h"

#include "kit/foundation/Clock.h"

#include <atomic>

using UtilSupport::defaults;

namespace {

// Passes the length because a string_view need not be null-terminated.
QString fromView(std::string_view view) { return QString::fromUtf8(view.data(), qsizetype(view.size())); }

// The table as QStrings, built once: lookups copy implicitly shared strings and touch no storage.
const QHash<qint64, LanguageInfo> &languageInfos()
{
    // Built by the first caller and only read afterwards, so threads can look languages up at the
    // same time without a lock.
    static const QHash<qint64, LanguageInfo> infos = [] {
        QHash<qint64, LanguageInfo> map;
        // The values are matched to LanguageInfo's members by position. All are strings, so a
        // swapped pair would still compile. If an id occurred twice, the later row would win.
        for (const LanguageTable::Row &row : LanguageTable::kRows)
            map.insert(row.id, LanguageInfo{fromView(row.countryAppIconName), fromView(row.countryFlagImageName),
                                            fromView(row.defaultLanguageName), fromView(row.languageTagName),
                                            fromView(row.doviriCode), fromView(row.languageISOTagName),
                                            fromView(row.languageCode), fromView(row.languageNameKey)});
        return map;
    }();
    return infos;
}

// Atomic so that one thread can set it while others read it. It reads false until the first
// report.
std::atomic<bool> gInternetConnectionActive{false};

} // namespace

// ---- Languages table ----

std::optional<LanguageInfo> Util::getInfoForLanguage(qint64 languageId)
{
    const auto &infos = languageInfos();
    // constFind adds no entry for an unknown id, which operator[] on a non-const hash would do.
    const auto found = infos.constFind(languageId);
    if (found == infos.constEnd())
        return std::nullopt;
    return *found;
}

// Asks for the target language at each call, so a changed setting takes effect at once.
std::optional<LanguageInfo> Util::getInfoForTargetLanguage() { return getInfoForLanguage(MultiLang::getTargetLanguage()); }

// ---- User-default flags ----

bool Util::isUserDefaultActive(const QString &key, bool defaultValue)
{
    if (key.isEmpty())
        return defaultValue;
    // Checking for existence keeps a stored false apart from a missing value: with a default of
    // true, a stored false still gives false.
    return defaults().exists(key) ? defaults().boolForKey(key) : defaultValue;
}

void Util::setUserDefault(const QString &key, bool active)
{
    if (key.isEmpty())
        return;
    defaults().setBool(active, key);
    // Asks for the flag to be written out now, where the setters of UserDefaultsManager leave the
    // moment to the user defaults.
    defaults().synchronize();
}

QString Util::getKeyNameFor(int index)
{
    // The position is the index callers pass, and the strings are stored keys: add new ones at the
    // end and raise the bound of 5 below with them.
    static const char *const keys[] = {"ftFC", "ftFCFLFQ", "ftFDIS", "ftSDIS", "ftCBI"};
    return index >= 0 && index < 5 ? QString::fromLatin1(keys[index]) : QString();
}

bool Util::isFirstTime(int index)
{
    const QString key = getKeyNameFor(index);
    // The stored flag means "already happened", hence the negation. An index without a key, such
    // as 7, stays a first time for good, because updateFirstTime stores nothing for it.
    return key.isNull() || !isUserDefaultActive(key);
}

void Util::updateFirstTime(int index) { setUserDefault(getKeyNameFor(index), true); }

// Stored as the text YES or NO, not as a boolean. Anything but exactly "YES" counts as not
// completed.
bool Util::isTutorialCompleted() { return defaults().stringForKey(QStringLiteral("Runned")) == QLatin1String("YES"); }

void Util::setTutorialCompleted(bool completed)
{
    defaults().setString(completed ? QStringLiteral("YES") : QStringLiteral("NO"), QStringLiteral("Runned"));
    defaults().synchronize();
}

void Util::setInternetConnectionActive(bool active) { gInternetConnectionActive = active; }
bool Util::isInternetConnectionActive() { return gInternetConnectionActive; }

// ---- Texts and dates ----

QString Util::removeSpacesAroundSpecialChars(const QString &text)
{
    // replace works in place, so it runs on a copy. "a ~ b" becomes "a~b", while a tilde with a
    // space on one side only stays as it is.
    return QString(text).replace(QStringLiteral(" ~ "), QStringLiteral("~"));
}

QString Util::uppercaseFirstLetter(const QString &text)
{
    // The whole text is lowered first, so capitals further on are lost: "GUTEN Tag" becomes "Guten
    // tag".
    QString lower = text.toLower();
    if (lower.size() > 1)
        lower.replace(0, 1, lower.left(1).toUpper());
    return lower;
}

// Qt counts from 1 for Monday to 7 for Sunday.
int Util::getTodayWeekDay() { return kit::Clock::shared().currentDateTime().date().dayOfWeek(); }

QString Util::getBeforeDate(int days)
{
    // Calendar days: n x 86,400 s skips or repeats a day next to a summer-time change.
    return getStringFromDate(kit::Clock::shared().currentDateTime().date().addDays(-days));
}

QString Util::getStringFromDate(const QDate &date)
{
    // Month and day are padded to two digits, 3 to "03", so for four-digit years the texts sort in
    // date order.
    return QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month(), 2, 10, QLatin1Char('0')).arg(date.day(), 2, 10, QLatin1Char('0'));
}

// ---- Difficulty names ----

QString Util::getEnglishDifficultyLevelName(int level)
{
    // Level 0 shares the beginner name with 1. Levels outside 0 to 3 give a null string.
    switch (level) {
    case 0:
    case 1: return QStringLiteral("beginner");
    case 2: return QStringLiteral("intermediate");
    case 3: return QStringLiteral("advanced");
    default: return QString();
    }
}

QString Util::getKeyForDifficultyLevelName(int level)
{
    // Keep these cases in step with getEnglishDifficultyLevelName, so that both accept the same
    // levels.
    switch (level) {
    case 0:
    case 1: return QStringLiteral("SETTING_BEGINNER");
    case 2: return QStringLiteral("SETTING_INTERMEDIATE");
    case 3: return QStringLiteral("SETTING_ADVANCED");
    default: return QString();
    }
}

QString Util::getDifficultyLevelName(int level)
{
    const QString key = getKeyForDifficultyLevelName(level);
    // The null test keeps a level without a name from being looked up as a text key.
    return key.isNull() ? QString() : MultiLang::localizedStringForKey(key);
}
