// The home-screen quick actions, the last played category and the search index entries, on the
// built sample course: category 2 is "Food" in English, "Comida" in Spanish, "Essen" in German,
// "Nourriture" in French, and has names in Korean, Japanese and Arabic; American English falls
// back to the English names; the other languages' tables are empty.

#include "StoreTestSupport.h"

#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/schema/LanguageTable.h"

#include "kit/foundation/DispatchGroup.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/services/HomeScreenShortcuts.h"
#include "kit/services/SearchIndex.h"
#include "support/Deadline.h"

#include <QJsonDocument>
#include <QThreadPool>

namespace {

using ::testing::UnorderedElementsAreArray;

const QString kDaily = QStringLiteral("com.kvxlabs.shortcut.periodicLesson");
const QString kLastPlayed = QStringLiteral("com.kvxlabs.shortcut.lastPlayedCategory");

// Runs on the migrated store with the sample course, English as mother language and Korean as
// target. The language lists, the handler and the search index are shared by the whole process, so
// setup and cleanup follow a strict order.
class ShortcutsAndSearch : public storetest::MigratedStoreTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        // Removed first, so that the language set further down starts no index rebuild that a test
        // would then count.
        MultiLang::setMotherLanguageChangedHandler(nullptr);
        MultiLang::resetForNewRun();
        MigratedStoreTest::SetUp();
        // The lists are loaded after the base class has set up the store they are read from, and
        // after the reset that would empty them.
        MultiLang::loadActiveMotherLanguages();
        MultiLang::loadActiveTargetLanguages();
        MultiLang::setMotherLanguage(LanguageTable::kEnglish);
        MultiLang::setTargetLanguage(LanguageTable::kKorean);
    }
    void TearDown() override
    {
        // With the handler gone no new rebuild can start while the pending ones are waited for.
        MultiLang::setMotherLanguageChangedHandler(nullptr);
        // A rebuild still running reads the databases the fixture closes.
        EXPECT_TRUE(waitForPendingWork());
        MultiLang::resetForNewRun();
        // Comes last, because it closes the databases that the steps before it may still use.
        MigratedStoreTest::TearDown();
    }

    // Keeps the order of the items, so the comparisons below also check that the daily lesson
    // stands before the category.
    static QStringList shortcutTypes()
    {
        QStringList types;
        for (const kit::ShortcutItem &item : kit::HomeScreenShortcuts::shared().shortcutItems())
            types << item.type;
        return types;
    }
    // The index as its file holds it: identifier -> {domain, attributes}.
    static QVariantMap indexFile()
    {
        // Reads the file and not the index object, so the tests see what was really written. An
        // absent or unreadable file gives an empty map, which fails the checks on its entries.
        QVariantMap byIdentifier;
        const QVariantMap stored = QJsonDocument::fromJson(bytesOf(kit::SearchIndex::indexPath())).toVariant().toMap();
        for (const QVariant &entry : stored.value("items").toList())
            byIdentifier.insert(entry.toMap().value("uniqueIdentifier").toString(), entry);
        return byIdentifier;
    }
    static QStringList categoryIds()
    {
        QStringList ids;
        for (const SQLRow &row : MultiLang::localizedAllCategoryList())
            ids << row.value("id");
        return ids;
    }
    // Counts calls, not items: a rebuild that hands over 16 items at once adds 1.
    static int indexCalls() { return int(kit::SearchIndex::defaultIndex().callsNamed("indexSearchableItems").size()); }
};

// ---- Quick actions ----

TEST_F(ShortcutsAndSearch, TheCategoryActionFollowsThePlayedCategoryUntilTheSettingsResetIt)
{
    auto &shortcuts = kit::HomeScreenShortcuts::shared();
    EXPECT_EQ(Util::getLastPlayedCategoryId(), 0) << "nothing stored";
    // With no category stored, the update offers the daily lesson alone.
    Util::updateApplicationShortcutItems();
    ASSERT_EQ(shortcutTypes(), QStringList({kDaily}));
    EXPECT_EQ(shortcuts.itemOfType(kDaily)->localizedTitle, "Daily lesson");
    EXPECT_EQ(shortcuts.itemOfType(kDaily)->iconType, 18);

    // Saving also refreshes the actions: the category appears without another call to
    // updateApplicationShortcutItems().
    Util::saveLastPlayedCategoryWithId(2);
    EXPECT_EQ(Util::getLastPlayedCategoryId(), 2);
    ASSERT_EQ(shortcutTypes(), QStringList({kDaily, kLastPlayed}));
    EXPECT_EQ(shortcuts.itemOfType(kLastPlayed)->localizedTitle, "Food");
    EXPECT_EQ(shortcuts.itemOfType(kLastPlayed)->iconType, 1);

    // The store kept it: a new run (same data folder) still offers the category.
    kit::AppPaths::setDataDirectory(kit::AppPaths::dataDirectory());
    // Read straight from the defaults under its raw key, so the check does not depend on a value
    // Util might still hold.
    EXPECT_EQ(kit::UserDefaults::standard().integerForKey("lastPlayedCategory"), 2);

    // Titles follow the mother language.
    MultiLang::setMotherLanguage(LanguageTable::kSpanish);
    // The fixture removed the language change handler, so the titles have to be refreshed by hand
    // here. The stored id stays 2; only its name is looked up again, in Spanish.
    Util::updateApplicationShortcutItems();
    EXPECT_EQ(shortcuts.itemOfType(kDaily)->localizedTitle, QStringLiteral("Lección diaria"));
    EXPECT_EQ(shortcuts.itemOfType(kLastPlayed)->localizedTitle, "Comida");

    // A language change in the settings saves 0: the category action goes.
    Util::saveLastPlayedCategoryWithId(0);
    // 0 stands for no category, the same answer as before anything was stored.
    EXPECT_EQ(Util::getLastPlayedCategoryId(), 0);
    EXPECT_EQ(shortcutTypes(), QStringList({kDaily}));
}

// The stored value is wider than the id that is returned, which is what the row with 1 << 40 is
// for.
struct StoredIdCase
{
    const char *name;
    qint64 stored;
    int expectedId;
};

class StoredLastPlayed : public ShortcutsAndSearch, public ::testing::WithParamInterface<StoredIdCase>
{
};

// Ids without a category in the course offer no category action, and nothing breaks.
TEST_P(StoredLastPlayed, OffersOnlyTheDailyLesson)
{
    // Written past saveLastPlayedCategoryWithId(), which takes the normal route and would refresh
    // the actions at once.
    kit::UserDefaults::standard().setInteger(GetParam().stored, "lastPlayedCategory");
    // 999 and -3 come back unchanged although no category has them; it is the lookup during the
    // update that leaves the action out. 1 << 40 does not fit an int and reads as 0, as if nothing
    // were stored.
    EXPECT_EQ(Util::getLastPlayedCategoryId(), GetParam().expectedId);
    Util::updateApplicationShortcutItems();
    EXPECT_EQ(shortcutTypes(), QStringList({kDaily}));
}

INSTANTIATE_TEST_SUITE_P(Shortcuts, StoredLastPlayed,
                         ::testing::Values(StoredIdCase{"NoSuchCategory", 999, 999}, StoredIdCase{"Negative", -3, -3},
                                           StoredIdCase{"BeyondAnyId", qint64(1) << 40, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Attribute sets ----

struct AppKeywordsCase
{
    const char *name;
    qint64 mother;
    QStringList keywords;
};

class AppKeywords : public ShortcutsAndSearch, public ::testing::WithParamInterface<AppKeywordsCase>
{
};

TEST_P(AppKeywords, NameTheAppLanguageInEnglishAndInTheMotherLanguage)
{
    MultiLang::setMotherLanguage(GetParam().mother);
    const kit::SearchableItemAttributeSet set = Util::getSearchableItemAttributeSetForApplication();
    EXPECT_EQ(set.title, "Zentra");
    EXPECT_EQ(set.relatedUniqueIdentifier, "application");
    EXPECT_EQ(set.contentType, "public.content");
    // The order is free but the count is not: a keyword listed twice would fail.
    EXPECT_THAT(set.keywords, UnorderedElementsAreArray(GetParam().keywords));
}

// The target language is Korean throughout. Its name is added in English and in the mother
// language: German gives "Korean" and "Koreanisch", while English would give the same word twice
// and so lists it once.
INSTANTIATE_TEST_SUITE_P(
    Search, AppKeywords,
    ::testing::Values(AppKeywordsCase{"EnglishOnce", LanguageTable::kEnglish, {"learn", "language", "Korean"}},
                      AppKeywordsCase{"German", LanguageTable::kGerman, {"learn", "language", "Korean", "Koreanisch"}},
                      AppKeywordsCase{"KoreanItself", LanguageTable::kKorean, {"learn", "language", "Korean", QStringLiteral("한국어")}},
                      // Polish has no interface texts of its own: it reads the English ones.
                      AppKeywordsCase{"WithoutOwnTexts", LanguageTable::kPolish, {"learn", "language", "Korean"}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ShortcutsAndSearch, ACategoryIsFoundByItsNamesInTheOtherTargetLanguages)
{
    // The keywords common to both halves of the test: names of category 2 in languages that are
    // not the mother language in either half, plus the two fixed words. The Korean name is among
    // them although Korean is the language being learned.
    const QStringList others = {QStringLiteral("음식"), QStringLiteral("食べ物"), QStringLiteral("الطعام"), "Essen", "Nourriture", "Zentra", "category"};

    // The second argument tells whether the set is made for a user activity. With false the
    // related identifier stays empty, as the index entries need it.
    kit::SearchableItemAttributeSet set = Util::getSearchableItemAttributeSetForCategoryWithId(2, false);
    EXPECT_EQ(set.title, "Food");
    // American English is a target language of its own (with the English name).
    EXPECT_THAT(set.keywords, UnorderedElementsAreArray(others + QStringList{"Comida", "Food"}));
    EXPECT_TRUE(set.relatedUniqueIdentifier.isEmpty());
    EXPECT_TRUE(set.thumbnailData.isEmpty()) << "the category rows name no picture";

    // Spanish as mother language is also a target language: its name is the title, no keyword.
    MultiLang::setMotherLanguage(LanguageTable::kSpanish);
    set = Util::getSearchableItemAttributeSetForCategoryWithId(2, true);
    EXPECT_EQ(set.title, "Comida");
    // "Food" appears once, although English and American English both use that name.
    EXPECT_THAT(set.keywords, UnorderedElementsAreArray(others + QStringList{"Food"}));
    EXPECT_EQ(set.relatedUniqueIdentifier, "category-2") << "made for a user activity";
}

// Three ways to end up without names: an unknown id, an empty list of languages and a failing
// database. In each the two fixed keywords remain and nothing breaks.
TEST_F(ShortcutsAndSearch, UnknownCategoriesAndFailedQueriesKeepTheFixedKeywords)
{
    kit::SearchableItemAttributeSet set = Util::getSearchableItemAttributeSetForCategoryWithId(999, true);
    EXPECT_TRUE(set.title.isEmpty());
    EXPECT_THAT(set.keywords, UnorderedElementsAreArray({"Zentra", "category"}));
    // The identifier is built from the id alone, so it is there even when no category is found.
    EXPECT_EQ(set.relatedUniqueIdentifier, "category-999");

    // Before the target list is built no language is left to ask.
    MultiLang::resetForNewRun();
    // The reset also cleared the mother language. Setting it again leaves the target list as the
    // one thing not yet built.
    MultiLang::setMotherLanguage(LanguageTable::kEnglish);
    EXPECT_THAT(Util::getSearchableItemAttributeSetForCategoryWithId(2, false).keywords,
                UnorderedElementsAreArray({"Zentra", "category"}));

    // Without the content database every query fails.
    MultiLang::loadActiveTargetLanguages();
    // The target languages are loaded before the database is closed, so there are languages to ask
    // and the missing names come from the failed queries, not from an empty list.
    ASSERT_TRUE(ZivSQLiteHelper::closeDatabase());
    set = Util::getSearchableItemAttributeSetForCategoryWithId(3, false);
    EXPECT_TRUE(set.title.isEmpty());
    EXPECT_THAT(set.keywords, UnorderedElementsAreArray({"Zentra", "category"}));
}

struct NamesQueryCase
{
    const char *name;
    QList<qint64> languages;
    qint64 mother;
    const char *expected; // nullptr: no query
};

// Needs no store: the query is only built as text here and not run, so the category id 7 is
// arbitrary.
class CategoryNamesQuery : public ::testing::TestWithParam<NamesQueryCase>
{
};

TEST_P(CategoryNamesQuery, JoinsOneSelectPerOtherLanguage)
{
    const QString query = Util::getCategoryNamesQuery(7, GetParam().languages, GetParam().mother);
    if (!GetParam().expected) {
        // A null string, not merely an empty one, tells that there is nothing to ask.
        EXPECT_TRUE(query.isNull()) << qPrintable(query);
        return;
    }
    EXPECT_EQ(query, QString::fromUtf8(GetParam().expected));
}

// UNION stands only between two selects, so a language left out must not leave a stray one behind.
// In OutsideTheTable the ids 0, 6, -1 and 36 are skipped and 9 alone yields a select, with no
// UNION before it. UNION also removes equal names found in several languages.
INSTANTIATE_TEST_SUITE_P(
    Search, CategoryNamesQuery,
    ::testing::Values(NamesQueryCase{"OnlyTheMotherLanguage", {LanguageTable::kSpanish}, LanguageTable::kSpanish, nullptr},
                      NamesQueryCase{"NoLanguages", {}, LanguageTable::kEnglish, nullptr},
                      NamesQueryCase{"One", {LanguageTable::kGerman}, LanguageTable::kEnglish, "SELECT name FROM category_de WHERE id = 7\n"},
                      NamesQueryCase{"MotherLeftOut",
                                     {LanguageTable::kEnglish, LanguageTable::kSpanish, LanguageTable::kGerman},
                                     LanguageTable::kSpanish,
                                     "SELECT name FROM category_en WHERE id = 7\nUNION\nSELECT name FROM category_de WHERE id = 7\n"},
                      NamesQueryCase{"OutsideTheTable", {0, 6, -1, 36, 9}, LanguageTable::kEnglish, "SELECT name FROM category_cz WHERE id = 7\n"}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- The index ----

TEST_F(ShortcutsAndSearch, ABackgroundRebuildIndexesTheAppAndEveryCategory)
{
    kit::DispatchGroup group;
    // Runs the rebuild on the background queue, as opposed to the test's own thread, so the
    // queries must work from there too. The wait is limited so that a hanging rebuild fails the
    // test instead of blocking it.
    group.async(kit::DispatchQueue::background(), [] { Util::updateSpotlightSearchIndex(); });
    ASSERT_TRUE(group.wait(30));
    EXPECT_EQ(indexCalls(), 1) << "all items in one call";

    const QVariantMap items = indexFile();
    const QStringList categories = categoryIds();
    ASSERT_EQ(categories.size(), 15);
    // One entry for the app and 15 for the categories, 16 in all. Together with the lookup of each
    // category below, this rules out stray entries.
    ASSERT_EQ(items.size(), 1 + categories.size());

    const QVariantMap application = items.value("application").toMap();
    EXPECT_EQ(application.value("domainIdentifier").toString(), "com.kvxlabs.searchableItem.application");
    EXPECT_EQ(application.value("attributes").toMap().value("title").toString(), "Zentra");
    EXPECT_EQ(application.value("attributes").toMap().value("relatedUniqueIdentifier").toString(), "application");

    for (const QString &id : categories) {
        const QVariantMap item = items.value("category-" + id).toMap();
        // A missing entry reads as an empty map, so this stops with the id instead of failing on
        // each attribute.
        ASSERT_FALSE(item.isEmpty()) << "category-" << id.toStdString();
        EXPECT_EQ(item.value("domainIdentifier").toString(), "com.kvxlabs.activity.category");
        const QVariantMap attributes = item.value("attributes").toMap();
        // The title is the name in the current mother language. The ids come from the same
        // category list, so the lookup is expected to find a row to read from.
        EXPECT_EQ(attributes.value("title").toString(), MultiLang::localizedCategoryItem(id.toLongLong())->value("name"));
        EXPECT_FALSE(attributes.contains("relatedUniqueIdentifier")) << "only user activities carry it";
        EXPECT_TRUE(attributes.value("keywords").toStringList().contains("Zentra"));
    }
    EXPECT_THAT(items.value("category-2").toMap().value("attributes").toMap().value("keywords").toStringList(),
                ::testing::Contains(QStringLiteral("Comida")));
}

TEST_F(ShortcutsAndSearch, AMotherLanguageChangeRebuildsTheIndexInTheNewLanguage)
{
    // Puts the app's own language change handling in place, which the fixture had removed. Without
    // it the changes below would rebuild nothing and the waits would run out.
    AppServices::install();
    // Reads the file anew on each call, so it shows the state after the latest rebuild.
    auto titleOfCategory2 = [] {
        return indexFile().value("category-2").toMap().value("attributes").toMap().value("title").toString();
    };

    MultiLang::setMotherLanguage(LanguageTable::kSpanish);
    ASSERT_TRUE(waitFor([&] { return indexCalls() == 1; }));
    // The recorded call alone does not show that the rebuild has ended, so the remaining work is
    // waited for before the file is read.
    ASSERT_TRUE(waitForPendingWork());
    EXPECT_EQ(titleOfCategory2(), "Comida");
    EXPECT_THAT(indexFile().value("application").toMap().value("attributes").toMap().value("keywords").toStringList(),
                ::testing::Contains(QStringLiteral("Coreano")));

    // Changes in quick succession: their rebuilds overlap on the background queue, and the last
    // language is the one that stays.
    const QList<qint64> changes = {LanguageTable::kGerman, LanguageTable::kKorean, LanguageTable::kSpanish, LanguageTable::kGerman, LanguageTable::kKorean, LanguageTable::kSpanish, LanguageTable::kGerman, LanguageTable::kEnglish};
    // Each language differs from the one before, starting from Spanish, so each of the eight
    // changes causes a rebuild: with the first one that makes 9 calls.
    for (qint64 language : changes)
        MultiLang::setMotherLanguage(language);
    ASSERT_TRUE(waitFor([&] { return indexCalls() == 1 + changes.size(); }));
    ASSERT_TRUE(waitForPendingWork());
    // English was set last. A rebuild for an earlier language that finished late and overwrote the
    // newer one would leave another title, such as "Essen".
    EXPECT_EQ(titleOfCategory2(), "Food");
    EXPECT_EQ(indexFile().size(), 16) << "the same identifiers are replaced, none added";

    // Setting the same language again rebuilds nothing.
    MultiLang::setMotherLanguage(LanguageTable::kEnglish);
    // Waiting first gives an unwanted rebuild the time to show up in the count, which must still
    // be 9.
    ASSERT_TRUE(waitForPendingWork());
    EXPECT_EQ(indexCalls(), 1 + changes.size());
}

} // namespace
