// Util: what the app publishes to the system: the home-screen quick actions (with the last played
// category they offer) and the search index entries of the app and its categories.

#include "store/Util.h"

#include "store/MultiLang.h"
#include "store/UtilSupport.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/foundation/ArrayIOUtilities.h"

#include "kit/foundation/MainThread.h"
#include "kit/services/HomeScreenShortcuts.h"
#include "kit/services/SearchIndex.h"

#include <QMutex>
#include <limits>

using UtilSupport::defaults;

namespace {

const QString kLastPlayedCategoryKey = QStringLiteral("lastPlayedCategory");

const QString kDailyLessonShortcut = QStringLiteral("com.kvxlabs.shortcut.periodicLesson");
const QString kLastPlayedCategoryShortcut = QStringLiteral("com.kvxlabs.shortcut.lastPlayedCategory");
constexpr int kDateIcon = 18;
constexpr int kPlayIcon = 1;

const QString kApplicationIdentifier = QStringLiteral("application");
const QString kApplicationDomain = QStringLiteral("com.kvxlabs.searchableItem.application");
const QString kCategoryDomain = QStringLiteral("com.kvxlabs.activity.category");
const QString kAppTitle = QStringLiteral("Zentra");

// The language the app teaches first (Korean): its name is one of the app's keywords.
constexpr qint64 kAppLanguage = 14;

// Rebuilds run one at a time: a rebuild started by a change of the mother language waits for one
// still running with the old language, so the newer names are the ones that stay in the index.
QMutex gRebuildLock;

QString categoryIdentifier(qint64 categoryId) { return QStringLiteral("category-%1").arg(categoryId); }

// A name read from the content database: null for a NULL column or an empty text.
QString contentText(const QString &text)
{
    if (text.isEmpty() || text == sqlNullText())
        return QString();
    return text;
}

QString categoryName(qint64 categoryId)
{
    const std::optional<SQLRow> row = MultiLang::localizedCategoryItem(categoryId);
    return row ? contentText(row->value(QStringLiteral("name"))) : QString();
}

// The name of a language in another language's texts; null when those texts do not have it (the
// lookup then answers with the key itself).
QString languageNameIn(qint64 language, qint64 textsLanguage)
{
    const std::optional<LanguageInfo> info = Util::getInfoForLanguage(language);
    if (!info || info->languageNameKey.isEmpty())
        return QString();
    const QString name = MultiLang::localizedStringForKey(info->languageNameKey, textsLanguage);
    return name == info->languageNameKey ? QString() : name;
}

// Keywords are distinct and never empty.
void addKeyword(QStringList &keywords, const QString &keyword)
{
    if (!keyword.isEmpty() && !keywords.contains(keyword))
        keywords << keyword;
}

} // namespace

// ---- Quick actions ----

void Util::updateApplicationShortcutItems()
{
    KIT_CHECK_MAIN_THREAD();
    QList<kit::ShortcutItem> items;
    kit::ShortcutItem daily;
    daily.type = kDailyLessonShortcut;
    daily.localizedTitle = MultiLang::localizedStringForKey(QStringLiteral("DAILY_LESSON"));
    daily.iconType = kDateIcon;
    items << daily;

    const int lastPlayed = getLastPlayedCategoryId();
    if (lastPlayed > 0) {
        // A category the course no longer has (or without a name) offers no action.
        const QString name = categoryName(lastPlayed);
        if (!name.isNull()) {
            kit::ShortcutItem category;
            category.type = kLastPlayedCategoryShortcut;
            category.localizedTitle = name;
            category.iconType = kPlayIcon;
            items << category;
        }
    }
    kit::HomeScreenShortcuts::shared().setShortcutItems(items);
}

int Util::getLastPlayedCategoryId()
{
    const qint64 stored = defaults().integerForKey(kLastPlayedCategoryKey);
    if (stored < std::numeric_limits<int>::min() || stored > std::numeric_limits<int>::max())
        return 0; // no category id of ours
    return int(stored);
}

void Util::saveLastPlayedCategoryWithId(int categoryId)
{
    defaults().setInteger(categoryId, kLastPlayedCategoryKey);
    defaults().synchronize();
    updateApplicationShortcutItems();
}

// ---- Search index ----
// Everything below runs on a background queue as well: it reads only the interface texts (each
// language's table is fixed once loaded), the languages table and the content database (one
// serialized connection, results cached under a lock), and hands the items to the search index,
// which takes its own lock.

void Util::updateSpotlightSearchIndex()
{
    QMutexLocker rebuild(&gRebuildLock);
    const SQLRows categories = MultiLang::localizedAllCategoryList();

    QList<kit::SearchableItem> items;
    const kit::SearchableItemAttributeSet application = getSearchableItemAttributeSetForApplication();
    items << kit::SearchableItem{application.relatedUniqueIdentifier, kApplicationDomain, application};

    for (const SQLRow &row : categories) {
        bool isNumber = false;
        const qint64 categoryId = row.value(QStringLiteral("id")).toLongLong(&isNumber);
        if (!isNumber)
            continue;
        const kit::SearchableItemAttributeSet set = getSearchableItemAttributeSetForCategoryWithId(categoryId, false);
        if (set.title.isEmpty())
            continue; // nothing to show for a category without a name
        items << kit::SearchableItem{categoryIdentifier(categoryId), kCategoryDomain, set};
    }
    kit::SearchIndex::defaultIndex().indexSearchableItems(items);
}

kit::SearchableItemAttributeSet Util::getSearchableItemAttributeSetForApplication()
{
    kit::SearchableItemAttributeSet set;
    set.title = kAppTitle;
    set.relatedUniqueIdentifier = kApplicationIdentifier;
    for (const QString &keyword : {QStringLiteral("learn"), QStringLiteral("language"), languageNameIn(kAppLanguage, LanguageTable::kEnglish),
                                   languageNameIn(kAppLanguage, MultiLang::getMotherLanguage())})
        addKeyword(set.keywords, keyword);
    return set;
}

kit::SearchableItemAttributeSet Util::getSearchableItemAttributeSetForCategoryWithId(qint64 categoryId, bool forActivity)
{
    kit::SearchableItemAttributeSet set;
    set.title = categoryName(categoryId);
    // The category rows name no picture of their own, so the items go without a thumbnail.

    const QString query =
        getCategoryNamesQuery(categoryId, MultiLang::getTargetLanguageIds().value_or(QList<qint64>()), MultiLang::getMotherLanguage());
    if (!query.isNull()) {
        // A failed query reads as no rows: the item keeps its title and the fixed keywords.
        const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(false, query);
        for (const QString &name : IOUtilities::getColumnOfMatrix(rows, QStringLiteral("name")))
            addKeyword(set.keywords, contentText(name));
    }
    addKeyword(set.keywords, kAppTitle);
    addKeyword(set.keywords, QStringLiteral("category"));

    if (forActivity)
        set.relatedUniqueIdentifier = categoryIdentifier(categoryId);
    return set;
}

QString Util::getCategoryNamesQuery(qint64 categoryId, const QList<qint64> &languageIds, qint64 motherLanguageId)
{
    // Only tags of the languages table and a whole number reach the text: nothing a learner typed.
    QString query;
    for (qint64 language : languageIds) {
        if (language == motherLanguageId)
            continue;
        const std::optional<LanguageInfo> info = getInfoForLanguage(language);
        if (!info || info->languageTagName.isEmpty())
            continue;
        if (!query.isEmpty())
            query += QStringLiteral("UNION\n");
        query += QStringLiteral("SELECT name FROM category_%1 WHERE id = %2\n").arg(info->languageTagName, QString::number(categoryId));
    }
    return query.isEmpty() ? QString() : query;
}
