// MultiLang: the active language lists, the learner's current languages, language names and
// codes, resource folders. Interface texts are in MultiLangTexts.cpp, the started languages and the
// content queries in MultiLangContent.cpp.

#include "store/MultiLang.h"

#include "store/Util.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/text/LocaleKVXUtilities.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/text/Keyboard.h"
#include "kit/views/View.h"

#include <QMutex>
#include <atomic>

namespace {

const QString kMotherKey = QStringLiteral("MotherLang_Key");
const QString kTargetKey = QStringLiteral("TargetLang_Key");

// The value 0 means not read yet. It is atomic because it is read and written without gStateLock.
std::atomic<qint64> gMotherLanguage{0};

QMutex gStateLock;
std::optional<QList<qint64>> gMotherLanguageIds;
std::optional<QList<qint64>> gTargetLanguageIds;
std::function<bool()> gPhoneticDisplay;
std::function<bool(qint64)> gDefaultResources;
std::function<void()> gMotherLanguageChanged;

// Hands out a copy so that callers run a stored function after the lock is released. The mutex is
// not recursive, so a function called under it that came back to one of the locking methods here
// would deadlock.
template <typename T>
T copyUnderLock(const T &value)
{
    QMutexLocker lock(&gStateLock);
    return value;
}

} // namespace

// ---- Active lists ----

void MultiLang::loadActiveMotherLanguages()
{
    QMutexLocker lock(&gStateLock);
    // A list already built is kept; only resetForNewRun() makes the next call build it again.
    if (gMotherLanguageIds)
        return;
    gMotherLanguageIds = QList<qint64>(LanguageTable::kActiveMotherLanguages.begin(), LanguageTable::kActiveMotherLanguages.end());
}

void MultiLang::loadActiveTargetLanguages()
{
    QMutexLocker lock(&gStateLock);
    if (gTargetLanguageIds)
        return;
    gTargetLanguageIds = QList<qint64>(LanguageTable::kActiveTargetLanguages.begin(), LanguageTable::kActiveTargetLanguages.end());
}

std::optional<QList<qint64>> MultiLang::getMotherLanguageIds() { return copyUnderLock(gMotherLanguageIds); }
std::optional<QList<qint64>> MultiLang::getTargetLanguageIds() { return copyUnderLock(gTargetLanguageIds); }

// False for every language until loadActiveTargetLanguages() has run.
bool MultiLang::isTargetLanguageActive(qint64 languageId)
{
    QMutexLocker lock(&gStateLock);
    return gTargetLanguageIds && gTargetLanguageIds->contains(languageId);
}

// ---- Current languages ----

qint64 MultiLang::preferredMotherLanguage(const QStringList &uiLanguages)
{
    // The learner's order decides: the tag table is searched in full for one locale before the
    // next is tried. "pt_BR" becomes "pt-br", then "pt", then the tag "br"; the region plays no
    // part, so "pt-PT" ends at "br" as well.
    for (QString locale : uiLanguages) {
        locale = locale.toLower().replace(QLatin1Char('_'), QLatin1Char('-'));
        const QString language = locale.section(QLatin1Char('-'), 0, 0);
        // Aliases for the app's tags that are no locale codes. American English ("us") is no
        // mother language, so "en-US" is best served by English.
        QString tag;
        if (language == QLatin1String("cs"))
            tag = QStringLiteral("cz");
        else if (language == QLatin1String("pt"))
            tag = QStringLiteral("br");
        else if (language == QLatin1String("uk"))
            tag = QStringLiteral("ua");
        else if (language != QLatin1String("br") && language != QLatin1String("cz") && language != QLatin1String("ua")
                 && language != QLatin1String("us"))
            tag = language; // "br" is Breton, not Brazilian Portuguese
        for (const auto &[known, id] : LanguageTable::kPreferredLocalizationTags)
            if (tag == QLatin1String(known.data(), qsizetype(known.size())))
                return id;
    }
    return LanguageTable::kEnglish;
}

qint64 MultiLang::getMotherLanguage()
{
    // Looks in the cache, then in the user defaults, and only then chooses from the system's
    // languages. The choice goes through setMotherLanguage(), so the first call of a new
    // installation also stores it, sets the layout direction and runs the change handler.
    const qint64 cached = gMotherLanguage.load();
    if (cached != 0)
        return cached;
    const qint64 stored = kit::UserDefaults::standard().integerForKey(kMotherKey);
    if (stored != 0) {
        gMotherLanguage = stored;
        return stored;
    }
    const qint64 chosen = preferredMotherLanguage(QLocale().uiLanguages());
    setMotherLanguage(chosen);
    return chosen;
}

void MultiLang::setMotherLanguage(qint64 languageId)
{
    // Storing and comparing in one atomic step lets only one of several threads setting the same
    // language do the work below. It also fills the cache before installLayoutDirection() asks for
    // the mother language. The comparison is with the cache, not the stored value: while the cache
    // is still 0, setting the language already stored runs everything again.
    if (gMotherLanguage.exchange(languageId) == languageId)
        return;
    auto &defaults = kit::UserDefaults::standard();
    defaults.setInteger(languageId, kMotherKey);
    defaults.synchronize();
    // The layout direction is set on the main thread only. Called from another thread, this method
    // may return before the interface has turned.
    if (kit::DispatchQueue::isMainThread())
        installLayoutDirection();
    else
        kit::DispatchQueue::main().async([] { installLayoutDirection(); });
    if (const std::function<void()> handler = copyUnderLock(gMotherLanguageChanged))
        kit::DispatchQueue::background().async(handler);
}

qint64 MultiLang::getTargetLanguage()
{
    // Read from the user defaults at each call; unlike the mother language it has no cache to keep
    // in step.
    const qint64 stored = kit::UserDefaults::standard().integerForKey(kTargetKey);
    return stored == 0 ? LanguageTable::kDefaultTargetLanguage : stored;
}

void MultiLang::setTargetLanguage(qint64 languageId)
{
    auto &defaults = kit::UserDefaults::standard();
    defaults.setInteger(languageId, kTargetKey);
    defaults.synchronize();
    // Must follow the write above, since installKeyboards() reads the new language back through
    // getTargetLanguage().
    installKeyboards();
}

void MultiLang::installLayoutDirection()
{
    // A right-to-left mother language mirrors the whole interface.
    kit::View::setUserInterfaceLayoutDirection(isMotherRTL() ? Qt::RightToLeft : Qt::LeftToRight);
}

void MultiLang::installKeyboards()
{
    // The learner types the target language on its own keyboard where the phone has one, and
    // keeps English (names, e-mail addresses, romanised answers) a globe key away.
    QStringList keyboards{QStringLiteral("en")};
    // The target language's layout goes in front of English. A language outside the table leaves
    // English alone.
    if (const LanguageTable::Row *row = LanguageTable::find(int(getTargetLanguage())))
        keyboards.prepend(QString::fromUtf8(row->languageTagName.data(), qsizetype(row->languageTagName.size())));
    kit::Keyboard::shared().setInstalledLayouts(keyboards);
}

bool MultiLang::isRTL(qint64 languageId)
{
    for (int id : LanguageTable::kRightToLeftLanguages)
        if (id == languageId)
            return true;
    return false;
}

bool MultiLang::isMotherRTL() { return isRTL(getMotherLanguage()); }
bool MultiLang::isTargetRTL() { return isRTL(getTargetLanguage()); }

bool MultiLang::targetShouldShowRTL()
{
    const std::function<bool()> phonetic = copyUnderLock(gPhoneticDisplay);
    // The provider is asked only for a right-to-left target; without a provider the phonetic
    // display counts as off.
    return isTargetRTL() && !(phonetic && phonetic());
}

// ---- Names and codes ----

QString MultiLang::getLanguageString(qint64 languageId)
{
    // An id outside the language table gives a null text here and in the lookups below, so callers
    // have to expect an empty name or code.
    const std::optional<LanguageInfo> info = Util::getInfoForLanguage(languageId);
    return info ? localizedStringForKey(info->languageNameKey) : QString();
}

QString MultiLang::getMotherLanguageString() { return getLanguageString(getMotherLanguage()); }
QString MultiLang::getTargetLanguageString() { return getLanguageString(getTargetLanguage()); }

QString MultiLang::getLanguageShortDesc(qint64 languageId)
{
    const std::optional<LanguageInfo> info = Util::getInfoForLanguage(languageId);
    return info ? info->languageTagName : QString();
}

QString MultiLang::getMotherLanguageShortDesc() { return getLanguageShortDesc(getMotherLanguage()); }
QString MultiLang::getTargetLanguageShortDesc() { return getLanguageShortDesc(getTargetLanguage()); }

QString MultiLang::getLanguageISOTagName(qint64 languageId)
{
    const std::optional<LanguageInfo> info = Util::getInfoForLanguage(languageId);
    return info ? info->languageISOTagName : QString();
}

QString MultiLang::getTargetLanguageCode()
{
    const std::optional<LanguageInfo> info = Util::getInfoForTargetLanguage();
    return info ? info->languageCode : QString();
}

QString MultiLang::appNameLocalized()
{
    return QStringLiteral("%1 %2").arg(kit::Bundle::main().displayName(), getTargetLanguageString());
}

// ---- Resource folders ----

QString MultiLang::getResourcePathForCategory(qint64 categoryId, qint64 languageId)
{
    // Has to come before the test for ids up to 1, which -1 would also pass. The daily lesson has
    // one folder whatever the language.
    if (categoryId == -1)
        return Util::downloadableContentPathFor(QStringLiteral("DailyLesson"));
    // An empty path here means the resources are built in. The fallback rule looks at the current
    // target language, not at languageId, so with the default target language category 1 gives an
    // empty path for the mother language too.
    if (categoryId <= 1) {
        const std::function<bool(qint64)> provider = copyUnderLock(gDefaultResources);
        const bool builtIn = provider ? provider(categoryId) : (categoryId == 1 && getTargetLanguage() == LanguageTable::kDefaultTargetLanguage);
        if (builtIn)
            return QString();
    }
    const QString tag = getLanguageShortDesc(languageId);
    if (tag.isEmpty())
        return QString(); // no folder for a language outside the table
    // Both values go into one arg() call, so a percent sign followed by a digit in the folder path
    // is not taken for a placeholder.
    return QStringLiteral("%1/resources_%2").arg(Util::downloadableContentPathFor(QStringLiteral("Downloads")), tag);
}

QString MultiLang::getIAPDownloadableResourcePath(qint64 categoryId) { return getResourcePathForCategory(categoryId, getTargetLanguage()); }
QString MultiLang::getMotherLanguageResourcePath(qint64 categoryId) { return getResourcePathForCategory(categoryId, getMotherLanguage()); }

// ---- Seams ----

void MultiLang::setPhoneticDisplayProvider(std::function<bool()> provider)
{
    QMutexLocker lock(&gStateLock);
    gPhoneticDisplay = std::move(provider);
}

void MultiLang::setDefaultResourcesProvider(std::function<bool(qint64)> provider)
{
    QMutexLocker lock(&gStateLock);
    gDefaultResources = std::move(provider);
}

void MultiLang::setMotherLanguageChangedHandler(std::function<void()> handler)
{
    QMutexLocker lock(&gStateLock);
    gMotherLanguageChanged = std::move(handler);
}

void MultiLang::resetForNewRun()
{
    // Only memory is cleared: the stored languages stay, so the next getMotherLanguage() reads the
    // user defaults again. The providers and the handler stay set as well.
    gMotherLanguage = 0;
    QMutexLocker lock(&gStateLock);
    gMotherLanguageIds.reset();
    gTargetLanguageIds.reset();
}

QString MultiLang::localizedNumber(qint64 number, int digits)
{
    // The sign is taken off before padding and put back after it, so -5 with two digits gives
    // "-05" and not "0-5". A number longer than the wanted width is not cut: 123 with two digits
    // stays "123".
    QString text = QString::number(number < 0 ? -number : number).rightJustified(digits, QLatin1Char('0'));
    if (number < 0)
        text.prepend(QLatin1Char('-'));
    return localizedDigits(text);
}

QString MultiLang::localizedDigits(const QString &text)
{
    const QString zero = motherLanguageLocale().zeroDigit();
    // Nothing would change for a locale that writes 0-9, so the text is returned as it is.
    if (zero == QLatin1String("0"))
        return text;
    // The locale's digits run on from its zero, as Unicode's digit sets do.
    const char32_t first = zero.toUcs4().value(0);
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // With the Arabic-Indic zero U+0660, the character "7" becomes U+0660 + 7 = U+0667.
            // The sum is kept as a 32-bit code point because some digit sets lie beyond the 16-bit
            // range, where one digit takes two QChars.
            const char32_t digit = first + char32_t(c.unicode() - '0');
            out += QString::fromUcs4(&digit, 1);
        } else {
            out += c;
        }
    }
    return out;
}

QLocale MultiLang::motherLanguageLocale()
{
    return KVXUtilities::motherLanguageLocale(int(getMotherLanguage()), getMotherLanguageShortDesc());
}
