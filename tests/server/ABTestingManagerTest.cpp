// The stored A/B tests and the answers the manager gives from them, on a migrated user database.
#include "ABTestSupport.h"
#include "ServerTestSupport.h"

#include "server/ABTestingManager.h"
#include "store/RecordTables.h"

#include <gtest/gtest.h>

using servertest::ServerTest;

namespace {

// The tests here write rows with storeTest and then question the shared manager or the record
// class, so stored state and answer are checked together. Calls to storeTest that name no language
// write for the current target language, and the literal 2 in the expectations relies on that
// being the current one.
class ABTestingManagerTest : public ServerTest
{
protected:
    static ABTestingManager &manager() { return ABTestingManager::sharedManager(); }
};

// The name becomes the suffix of the generated test, so it must be unique and use only letters,
// digits and underscores.
struct DefaultCase { const char *name; qint32 id; bool active; };
class ABTestDefaults : public ABTestingManagerTest, public ::testing::WithParamInterface<DefaultCase> {};

} // namespace

// The row stored for language 3 holds the opposite state and a value. For number 1 it says
// inactive while true is expected, so a lookup that ignored the language would fail in every case.
TEST_P(ABTestDefaults, WithoutRecordsOnlyTheBuiltInTestsAreActive)
{
    // A row of another language does not count for the current one.
    abtests::storeTest(GetParam().id, !GetParam().active, QStringLiteral("other"), 3);
    EXPECT_EQ(manager().isActiveABTestWithId(GetParam().id), GetParam().active);
    // Null, not merely empty, is the answer for no value; an empty text is a value of its own.
    EXPECT_TRUE(manager().getStringForABTestWithId(GetParam().id).isNull());
    EXPECT_FALSE(manager().getArrayForABTestWithId(GetParam().id).has_value());
    // A lookup without a row still yields a usable object: unsaved, but already carrying the
    // current language and the number asked for.
    const ABTest fallback = manager().getABTestById(GetParam().id);
    EXPECT_FALSE(fallback.isSaved());
    EXPECT_EQ(fallback.targetLanguage(), 2);
    EXPECT_EQ(fallback.abTestId(), GetParam().id);
    EXPECT_EQ(manager().isABTestDefaultActiveWithId(GetParam().id), GetParam().active);
}

INSTANTIATE_TEST_SUITE_P(Ids, ABTestDefaults, ::testing::Values(
    DefaultCase{"test_1", 1, true}, DefaultCase{"test_3", 3, true}, DefaultCase{"lessons_unlocked_6", 6, true},
    DefaultCase{"intro_gift_23", 23, true}, DefaultCase{"intro_8", 8, false}, DefaultCase{"device_recogniser_20", 20, false},
    DefaultCase{"counter_26", 26, false}, DefaultCase{"zero", 0, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ABTestingManagerTest, StoredRowsOfTheCurrentLanguageDecideOverTheDefaults)
{
    // Both states contradict the defaults, 1 being on and 20 off without a row, so a correct
    // answer can only come from the stored rows.
    abtests::storeTest(1, false);
    abtests::storeTest(20, true);
    abtests::storeTest(14, true, QStringLiteral("http://127.0.0.1:9/x"));
    EXPECT_FALSE(manager().isActiveABTestWithId(1));
    EXPECT_TRUE(manager().isActiveABTestWithId(20));
    EXPECT_TRUE(manager().isActiveABTestWithId(3)) << "no row for 3: its default stands";
    EXPECT_EQ(manager().getStringForABTestWithId(14), QStringLiteral("http://127.0.0.1:9/x"));
    // An active row may lack a value; state and value are independent.
    EXPECT_TRUE(manager().getStringForABTestWithId(20).isNull());
    EXPECT_TRUE(manager().getABTestById(14).isSaved());

    // Another target language has rows of its own.
    MultiLang::setTargetLanguage(5);
    // Language 5 has no rows, so 1 and 20 fall back to their defaults. The same manager object
    // must therefore follow the language in force at each call.
    EXPECT_TRUE(manager().isActiveABTestWithId(1));
    EXPECT_FALSE(manager().isActiveABTestWithId(20));
    EXPECT_TRUE(manager().getStringForABTestWithId(14).isNull());
}

TEST_F(ABTestingManagerTest, ArrayIsTheValueSplitAtCommas)
{
    // No value gives no array at all, while an empty value gives an array of one empty element.
    // Splitting "a,,b" gives three elements, the middle one empty.
    const struct
    {
        const char *name;
        const char *data; // null: no value
        std::optional<QStringList> array;
    } cases[] = {
        {"no value", nullptr, std::nullopt},
        {"empty value", "", QStringList{QString()}},
        {"one element", "14", QStringList{QStringLiteral("14")}},
        {"languages", "1,2,4", QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4")}},
        {"empty element kept", "a,,b", QStringList{QStringLiteral("a"), QString(), QStringLiteral("b")}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The null pointer has to become a null QString, since "" would be stored as an empty
        // value and change the expected array. Each pass replaces the row of the pass before.
        abtests::storeTest(17, true, c.data ? QString::fromUtf8(c.data) : QString());
        EXPECT_EQ(manager().getArrayForABTestWithId(17), c.array);
    }
}

// ---- The record ---------------------------------------------------------------------------------

TEST_F(ABTestingManagerTest, RecordIsStoredInItsTableWithBoundValues)
{
    // The addresses are compared: both accessors must return the very same class object.
    EXPECT_EQ(&RecordTables::abTest(), &ABTest::staticClass());
    EXPECT_EQ(ABTest::getTableName(), QStringLiteral("ab_test"));

    // A value from the server with quotes and SQL in it is stored as it came, and nothing else is touched.
    const QString hostile = QStringLiteral("x', 1, 1); DROP TABLE ab_test; --'\"");
    // The leading quote would end a text literal if the value were pasted into the statement. The
    // second call doubles the text and flips the state, which shows that the existing row is
    // updated.
    abtests::storeTest(15, true, hostile);
    abtests::storeTest(15, false, hostile + hostile);
    const std::optional<ABTest> stored = ABTest::getAbTestByLanguage(2, 15);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->data(), hostile + hostile);
    EXPECT_FALSE(stored->active());
    EXPECT_EQ(ABTest::getAllObjectsCount(), 1) << "one row per language and number";
    // Both language and number must match; sharing just one of them with the stored row finds
    // nothing.
    EXPECT_FALSE(ABTest::getAbTestByLanguage(2, 14).has_value());
    EXPECT_FALSE(ABTest::getAbTestByLanguage(3, 15).has_value());

    // A missing value is SQL NULL, and reads back as none.
    abtests::storeTest(15, true);
    // Asking SQL directly tells NULL from an empty text in the column itself. It also shows that
    // storing without a value clears the earlier one instead of keeping it.
    EXPECT_EQ(user(QStringLiteral("SELECT data IS NULL AS none FROM ab_test")).first().value(QStringLiteral("none")), QStringLiteral("1"));
    EXPECT_TRUE(ABTest::getAbTestByLanguage(2, 15)->data().isNull());
}

TEST_F(ABTestingManagerTest, MergeCopiesLanguageNumberStateAndValueButNotTheRow)
{
    abtests::storeTest(9, false, QStringLiteral("old"));
    const ABTest before = *ABTest::getAbTestByLanguage(2, 9);
    // This object is never saved, so the row identity checked below can only come from the stored
    // record.
    ABTest received;
    received.setTargetLanguage(2);
    received.setAbTestId(9);
    received.setActive(true);
    received.setData(QStringLiteral("new"));
    const ABTest merged = ABTest::getObjectMergedWithObject(&received);
    // Keeping the row's id is what lets a later save update that row instead of adding a second
    // one; storeTest depends on this.
    EXPECT_EQ(merged.objectId(), before.objectId());
    EXPECT_EQ(merged.createdAt(), before.createdAt());
    EXPECT_EQ(merged.targetLanguage(), 2);
    EXPECT_EQ(merged.abTestId(), 9);
    EXPECT_TRUE(merged.active());
    EXPECT_EQ(merged.data(), QStringLiteral("new"));
}

TEST(ABTestNames, EveryTestTheServerSendsHasItsKey)
{
    // Keep the named entries in ascending order, because the numbers collected from them are
    // compared with testIds() element by element.
    const struct
    {
        int id;
        const char *name; // null: not sent by the server
    } cases[] = {
        {6, "lessonsUnlocked"},       {7, "unlimitedHearts"},        {8, "tutorialSubscription"},
        {9, "webTranslate"},          {10, "nuanceFreeCategories"},  {11, "nuancePaidCategories"},
        {14, "nuanceURL"},            {15, "nuanceKey"},             {16, "botActive"},
        {17, "botMotherLangs"},       {18, "botTypeActive"},         {19, "botTypeMotherLangs"},
        {20, "siriActive"},           {23, "tutorialSubscriptionGift"}, {24, "audioSegmentPlayLive"},
        {25, "audioSegmentPlayDatabase"}, {26, "abCounter"},         {1, nullptr},
        {12, nullptr},                {27, nullptr},
    };
    QList<int> sent;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id);
        ABTest test;
        test.setAbTestId(c.id);
        EXPECT_EQ(test.getTestName(), c.name ? QString::fromLatin1(c.name) : QString());
        if (c.name)
            sent << c.id;
    }
    EXPECT_EQ(ABTest::testIds(), sent) << "the fetch goes through the numbers in ascending order";
}
