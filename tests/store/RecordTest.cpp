/*
 * Tests the record layer that turns objects into table rows and back. Note, a small test record,
 * goes through saving, updating, lookups, ordering and deletion on the user database; AppInfo and
 * CoachMark cover merging and lookup by their own ids. Rows are mapped along two paths, from text
 * and by column type, and both must give the same object. Plain tests without a database cover
 * table names, field transformers and the equality of text resources.
 */
#include "StoreTestSupport.h"

#include "conversations/records/ConversationItemRecorded.h"
#include "store/AppInfo.h"
#include "store/CoachMark.h"
#include "store/FieldTransformers.h"
#include "store/PhraseItem.h"
#include "store/RecordTables.h"
#include "store/VerbItem.h"

#include "kit/testing/VirtualClock.h"

using namespace storetest;

namespace {

// Opens the databases before creating the tables, as the create statements need them. A failed
// ASSERT in SetUp keeps the test body from running, so tests can count on the three tables.
class Records : public StoreTest
{
protected:
    void SetUp() override
    {
        StoreTest::SetUp();
        openBoth();
        ASSERT_TRUE(Note::createTable());
        ASSERT_TRUE(AppInfo::createTable());
        ASSERT_TRUE(CoachMark::createTable());
    }
};

// An underscore is placed where a capital follows a small letter, so CoachMark gives coach_mark.
// ABTest starts with a run of capitals and would give abtest, which is why that table sets its
// name explicitly.
TEST(RecordNames, TableNameFollowsTheClassNameUnlessOverridden)
{
    const std::pair<const char *, const char *> cases[] = {
        {"LearningUnitLog", "learning_unit_log"}, {"ABTest", "abtest"}, {"CoachMark", "coach_mark"},
        {"AppInfo", "app_info"},                   {"User", "user"},     {"LeaderboardUserProgress", "leaderboard_user_progress"},
    };
    for (const auto &[cls, table] : cases)
        EXPECT_EQ(RecordClass::tableNameForClassName(QString::fromLatin1(cls)), QString::fromLatin1(table)) << cls;
    EXPECT_EQ(RecordTables::abTest().tableName(), "ab_test");
    EXPECT_EQ(ConversationItemRecorded::getTableName(), "conversation_item_recorded");
}

// The first save inserts and assigns the id; a later save of the same object finds that id and
// updates. The checks separate what an insert sets (id, created time, dirty flag) from what an
// update changes (updated time).
TEST_F(Records, SavingInsertsThenUpdatesTheSameRow)
{
    // Replaces real time, so that the two time stamps can be compared exactly instead of within a
    // tolerance.
    kit::testing::VirtualClock clock;
    Note note;
    note.text = QStringLiteral("first");
    ASSERT_TRUE(note.saveObject());
    EXPECT_GT(note.objectId(), 0);
    EXPECT_TRUE(note.dirty());
    EXPECT_GT(note.createdAt(), 0);
    EXPECT_EQ(note.createdAt(), note.updatedAt());
    const double created = note.createdAt();

    clock.advance(90);
    note.text = QStringLiteral("second");
    // The insert left the flag set. Clearing it by hand shows that an update does not raise it
    // again.
    note.setDirty(false);
    ASSERT_TRUE(note.saveObject());
    EXPECT_EQ(note.createdAt(), created);
    EXPECT_DOUBLE_EQ(note.updatedAt(), created + 90);
    EXPECT_FALSE(note.dirty()); // updates keep the flag as the record holds it
    EXPECT_EQ(Note::getAllObjectsCount(), 1);
    const std::optional<Note> stored = Note::getObjectById(note.objectId());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->text, "second");
    EXPECT_FALSE(stored->dirty());
    EXPECT_DOUBLE_EQ(stored->updatedAt(), created + 90);
}

// A record class without statements.
class Bare : public Model<Bare>
{
public:
    static const RecordClass &staticClass()
    {
        // Has just the id field and a factory; the empty strings and the empty list stand where
        // the SQL would be. Saving and creating the table must therefore report failure.
        static const RecordClass cls(QStringLiteral("Bare"), {objectIdField()}, QString(), QString(), QStringList(),
                                     [] { return std::make_unique<Bare>(); });
        return cls;
    }
};

// The dirty flag and the save time are set before the missing statement is noticed, so they change
// even though the save fails. Id and created time stay 0, so the record still counts as unsaved.
TEST_F(Records, SavingWithoutAStatementFailsAndOnlyMarksTheRecord)
{
    Bare bare;
    EXPECT_FALSE(bare.saveObject());
    EXPECT_TRUE(bare.dirty());
    EXPECT_GT(bare.saveTimestamp(), 0);
    EXPECT_EQ(bare.objectId(), 0);
    EXPECT_EQ(bare.createdAt(), 0);
    EXPECT_FALSE(Bare::createTable());
}

// An unsaved record has no row to delete and reports failure. After a real delete the object keeps
// its id, so saving it again takes the update path and does not insert a new row.
TEST_F(Records, DeletingAndSavingAgain)
{
    Note unsaved;
    EXPECT_FALSE(unsaved.deleteObject());

    Note note;
    note.count = 1;
    ASSERT_TRUE(note.saveObject());
    ASSERT_TRUE(note.deleteObject());
    EXPECT_GT(note.objectId(), 0); // the record keeps its id
    EXPECT_FALSE(Note::getObjectById(note.objectId()));
    // Saving a deleted record would update no row: it reports the failure instead of success.
    EXPECT_FALSE(note.saveObject());
    EXPECT_TRUE(Note::isEmpty());
}

struct AwkwardText
{
    const char *name;
    const char *text;
};

// Texts that would break a statement put together by hand, or that could be mistaken for a missing
// value. The empty string must stay distinct from NULL.
const AwkwardText kAwkwardTexts[] = {
    {"SingleQuote", "it's O'Brien's"},
    {"DoubleQuote", "say \"hi\""},
    {"Semicolon", "a; DROP TABLE note; --"},
    {"Comment", "-- not a comment"},
    {"LikeWildcards", "100% of _all_"},
    {"NonLatin", "Привет, мир · こんにちは · مرحبا · 🙂"},
    {"NullText", "(null)"},
    {"Empty", ""},
};

// Uses WithParamInterface rather than TestWithParam, because Records is already a gtest fixture
// and a second Test base would be ambiguous.
class RoundTrip : public Records, public ::testing::WithParamInterface<AwkwardText>
{
};

TEST_P(RoundTrip, TextComesBackUnchanged)
{
    const QString text = QString::fromUtf8(GetParam().text);
    // A second row, saved first, so that a lookup whose condition matches too much would find the
    // wrong record or two of them.
    Note decoy;
    decoy.text = QStringLiteral("decoy");
    ASSERT_TRUE(decoy.saveObject());
    Note note;
    note.text = text;
    note.count = 5;
    ASSERT_TRUE(note.saveObject());
    const std::optional<Note> byId = Note::getObjectById(note.objectId());
    ASSERT_TRUE(byId);
    // "(null)" is the one text the default transformer reads as absent, as stored rows always have.
    EXPECT_EQ(byId->text, text == "(null)" ? QString() : text);
    // Compares with the stored text, not with the mapped one. That is why "(null)" is found here
    // although it reads back as absent.
    const std::optional<Note> byColumn = Note::getObjectByColumn(QStringLiteral("text"), text);
    ASSERT_TRUE(byColumn);
    EXPECT_EQ(byColumn->objectId(), note.objectId());
    const auto all = Note::getAllObjectsWhereTextColumn(QStringLiteral("text"), text);
    ASSERT_TRUE(all);
    ASSERT_EQ(all->size(), 1);
    // Both rows are still there, so the text with DROP TABLE in it was stored as data and not run.
    EXPECT_EQ(Note::getAllObjectsCount(), 2);

    // Repeats the check through the update statement. "(null)" doubled is "(null)(null)", which is
    // no longer the absent marker and comes back whole.
    note.text = text + text;
    ASSERT_TRUE(note.saveObject());
    EXPECT_EQ(Note::getObjectById(note.objectId())->text, text + text);
}

INSTANTIATE_TEST_SUITE_P(Store, RoundTrip, ::testing::ValuesIn(kAwkwardTexts), [](const auto &row) { return std::string(row.param.name); });

// SQL cannot bind a column name as a parameter, so names are checked against the fields of the
// record. An unknown or empty name gives an empty list or no record, and the statement is not run;
// the last check shows that a real name still works.
TEST_F(Records, ColumnNamesMustComeFromTheFieldTable)
{
    Note note;
    note.count = 3;
    ASSERT_TRUE(note.saveObject());
    EXPECT_TRUE(Note::getAllObjectsOrderedBy(QString()).isEmpty());
    EXPECT_TRUE(Note::getAllObjectsOrderedBy(QStringLiteral("count; DROP TABLE note")).isEmpty());
    EXPECT_FALSE(Note::getObjectByColumn(QStringLiteral("1=1 OR text"), QStringLiteral("x")));
    EXPECT_FALSE(Note::getAllObjectsWhereTextColumn(QStringLiteral("text = text OR text"), QStringLiteral("x")));
    EXPECT_TRUE(Note::tableExists());
    EXPECT_EQ(Note::getAllObjectsOrderedBy(QStringLiteral("count")).size(), 1);
}

TEST_F(Records, QueriesOfTheBase)
{
    // Inserts count 3, 1, 2 in that order, so insertion order and count order differ. Counts 3 and
    // 1 get language 14, count 2 gets language 5, and count 1 has no text.
    for (int i : {3, 1, 2}) {
        Note note;
        note.count = i;
        note.language = i == 2 ? 5 : 14;
        note.text = i == 1 ? QString() : QStringLiteral("t%1").arg(i);
        ASSERT_TRUE(note.saveObject());
    }
    // First and last follow the order of insertion, not the count: 3 was saved first and 2 last.
    EXPECT_EQ(Note::getFirstObject()->count, 3);
    EXPECT_EQ(Note::getLastObject()->count, 2);
    EXPECT_EQ(Note::getObjectByLanguage(5)->count, 2);
    EXPECT_EQ(Note::getAllObjectsByLanguage(14)->size(), 2);
    EXPECT_EQ(Note::getObjectByColumn(QStringLiteral("text"), QString())->count, 1); // IS NULL
    EXPECT_FALSE(Note::getObjectByColumn(QString(), QStringLiteral("t3")));
    const QList<Note> descending = Note::getAllObjectsOrderedBy(QStringLiteral("count"), false);
    ASSERT_EQ(descending.size(), 3);
    EXPECT_EQ(Note::getPropertiesWithName(QStringLiteral("count"), descending), QVariantList({3, 2, 1}));
    EXPECT_EQ(Note::getPropertiesWithName(QStringLiteral("text"), descending).size(), 2); // the absent one is left out
    EXPECT_TRUE(Note::getPropertiesWithName(QStringLiteral("nothing"), descending).isEmpty());
    EXPECT_EQ(Note::getAllDirtyObjectsCount(), 3);
    EXPECT_TRUE(Note::isDirty());
    // Removes counts 3 and 1, which leaves the one record of language 5.
    EXPECT_TRUE(Note::deleteAllObjectsWithLanguage(14));
    EXPECT_EQ(Note::getAllObjectsCount(), 1);
    EXPECT_TRUE(Note::deleteAllObjects());
    EXPECT_TRUE(Note::isEmpty());
    EXPECT_EQ(Note::getQueryWithFormat(QStringLiteral("SELECT * FROM %1")), "SELECT * FROM note");
}

// Feeds text rows straight to the mapper, with "<null>" standing for SQL NULL. Fields with a
// transformer turn it into absent, 0 or false; plain numbers and times have no such reading, so
// the whole record fails.
TEST_F(Records, RowsMapThroughTheTransformers)
{
    struct Case
    {
        const char *name;
        SQLRow row;
        bool maps;
        // Null for rows that must not map; it is called only when a record came back.
        std::function<void(const Note &)> check;
    };
    const Case cases[] = {
        {"NullTextIsAbsent", {{"id", "4"}, {"text", "<null>"}}, true, [](const Note &n) {
             EXPECT_TRUE(n.text.isNull());
             EXPECT_EQ(n.objectId(), 4);
         }},
        {"NullInIntegerFlagReadsNo", {{"dirty", "<null>"}, {"flag", "<null>"}}, true, [](const Note &n) {
             EXPECT_FALSE(n.dirty());
             EXPECT_FALSE(n.flag);
         }},
        {"BooleanReadsDigits", {{"flag", "1"}}, true, [](const Note &n) { EXPECT_TRUE(n.flag); }},
        {"NumbersReadTheirLeadingValue", {{"count", "12abc"}, {"score", "2.345"}}, true, [](const Note &n) {
             // Reading stops at the first character that is no digit, so "12abc" gives 12. The
             // score is rounded to two decimals, 2.345 to 2.35.
             EXPECT_EQ(n.count, 12);
             EXPECT_NEAR(n.score, 2.35, 1e-6);
         }},
        {"UnknownKeysAreIgnored", {{"unknown", "x"}}, true, [](const Note &n) { EXPECT_EQ(n.count, 0); }},
        {"NullInPlainNumberFails", {{"count", "<null>"}}, false, nullptr},
        {"NullTimeFails", {{"created_at", "<null>"}}, false, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        const std::optional<Note> note = Note::fromResult(c.row);
        ASSERT_EQ(note.has_value(), c.maps);
        if (note)
            c.check(*note);
        else
            EXPECT_TRUE(log.contains(QStringLiteral("AWS: Note:getModelOfClass:fromResult: error: ")));
    }
    // One failing row makes the whole list nil.
    EXPECT_FALSE(Note::fromResults({{{"count", "1"}}, {{"count", "<null>"}}}));
    EXPECT_EQ(Note::fromResults({{{"count", "1"}}, {{"count", "2"}}})->size(), 2);
}

// The records read by type as SQLite steps to the rows (every list and single-record query) are
// the records the text rows make: numbers that are text, reals in integer fields, flags by their
// letters, NULLs, awkward and broken text. Only a real comes back as stored where its text has
// 15 digits.
TEST_F(Records, StoredRowsMapAlikeByTypeOrAsText)
{
    struct Case
    {
        const char *name;
        const char *values; // id, text, flag, count, target_language_id, score, created_at, updated_at, dirty
        bool maps;
    };
    // The count and language in LargeNumbers are the limits of a 32-bit integer and still map.
    // 99999999999 lies beyond them and must fail the record, not wrap round to another number.
    const Case cases[] = {
        {"Plain", "1, 'hello', 1, 5, 2, 2.345, 1765812345.678, 1765812399.5, 0", true},
        {"NullsWhereAbsentIsFine", "2, NULL, NULL, 0, NULL, NULL, 1.0, 2, 0", true},
        {"NumbersThatAreText", "3, '7', 'YES', '12abc', '3', '2.5x', '1765812345.25', ' 42 ', '1'", true},
        {"RealsInIntegerFields", "4, 2.75, 0.5, 2.7, 3.0, 7, -1.5, 0.0, 2.0", true},
        {"LargeNumbers", "5, 9007199254740993, -1, -2147483648, 2147483647, 1e15, 1e300, 9.5e15, 1", true},
        {"AwkwardText", "6, 'it''s \"quoted\" \\ 🙂' || char(10) || char(0x2028), 'no', 1, 1, 0, 1, 1, 1", true},
        {"NullWrittenAsText", "7, '(null)', '0', 1, 1, 0, 1, 1, 1", true},
        {"BrokenUtf8AndABlob", "8, CAST(X'C328' AS TEXT), X'31', X'3132', 1, X'332E35', 1, 1, 1", true},
        {"NullCountFails", "9, 'x', 0, NULL, 1, 0, 1, 1, 1", false},
        {"NullTimeFails", "10, 'x', 0, 1, 1, 0, NULL, 1, 1", false},
        {"CountTooLargeFails", "11, 'x', 0, 99999999999, 1, 0, 1, 1, 1", false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Leaves one row per case, so the list, the single record and the raw row all describe the
        // same data.
        ASSERT_TRUE(Note::deleteAllObjects());
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            QStringLiteral("INSERT INTO note (id, text, flag, count, target_language_id, score, created_at, updated_at, dirty) VALUES (%1)")
                .arg(QString::fromUtf8(c.values))));
        const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(true, QStringLiteral("SELECT * FROM note"));
        ASSERT_EQ(rows.size(), 1);
        const std::optional<Note> asText = Note::fromResult(rows.first());
        const std::optional<QList<Note>> byType = Note::getAllObjects();
        const std::optional<Note> single = Note::getFirstObject();
        // The three ways of reading must also agree on failure. A row accepted by one and refused
        // by another would make a record appear or vanish depending on the query used.
        ASSERT_EQ(asText.has_value(), c.maps);
        ASSERT_EQ(byType.has_value(), c.maps);
        ASSERT_EQ(single.has_value(), c.maps);
        if (!c.maps)
            continue;
        ASSERT_EQ(byType->size(), 1);
        // Compares the whole description, so a difference in a field it prints shows up without a
        // check per field.
        EXPECT_EQ(byType->first().description(), asText->description());
        EXPECT_EQ(single->description(), asText->description());
    }

    ASSERT_TRUE(Note::deleteAllObjects());
    // Bound values reach SQLite as full doubles. 0.1 + 0.2 is slightly more than 0.3, and reading
    // by type must return that exact value.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(SQLStatement{
        QStringLiteral("INSERT INTO note (id, count, created_at, updated_at) VALUES (1, 1, ?, ?)"), {0.1 + 0.2, 1765812345.1234567}}));
    const std::optional<Note> exact = Note::getObjectById(1);
    ASSERT_TRUE(exact);
    EXPECT_EQ(exact->createdAt(), 0.1 + 0.2);
    EXPECT_EQ(exact->updatedAt(), 1765812345.1234567);
    // The text path keeps 15 digits, which turns the same stored number into exactly 0.3.
    EXPECT_EQ(Note::fromResult(ZivSQLiteHelper::readFromDBForUser(true, QStringLiteral("SELECT * FROM note")).first())->createdAt(), 0.3);
}

// For AppInfo the twin is the stored record with the same language. Merging keeps the twin's id
// and takes the incoming values, so saving the result updates that row instead of adding a second
// one.
TEST_F(Records, MergingWithTheStoredTwin)
{
    // Without an incoming object the result is a new, unsaved record.
    const Note fresh = Note::getObjectMergedWithObject(nullptr);
    EXPECT_EQ(fresh.objectId(), 0);

    AppInfo stored;
    stored.setLanguage(14);
    stored.setAppId(111);
    ASSERT_TRUE(stored.saveObject());

    AppInfo incoming;
    incoming.setLanguage(14);
    incoming.setAppId(222);
    AppInfo merged = AppInfo::getObjectMergedWithObject(&incoming);
    EXPECT_EQ(merged.objectId(), stored.objectId());
    EXPECT_EQ(merged.appId(), 222);
    ASSERT_TRUE(merged.saveObject());
    EXPECT_EQ(AppInfo::getAllObjectsCount(), 1);
    EXPECT_EQ(AppInfo::getObjectById(stored.objectId())->appId(), 222);

    AppInfo other;
    other.setLanguage(3);
    other.setAppId(333);
    const AppInfo kept = AppInfo::getDatabaseObjectForUniqueObject(&incoming);
    EXPECT_EQ(kept.appId(), 222); // the stored twin as it is
    // Language 3 has no stored twin, so the given record comes back with its own values and id 0.
    // The lookup saves nothing, as the count below shows.
    const AppInfo unmatched = AppInfo::getDatabaseObjectForUniqueObject(&other);
    EXPECT_EQ(unmatched.objectId(), 0);
    EXPECT_EQ(unmatched.appId(), 333);
    EXPECT_EQ(AppInfo::getAllObjectsOrderedBy(QStringLiteral("app_id")).size(), 1);
}

// Twenty saves share one transaction. The count is taken after the commit, when the rows must all
// be there.
TEST_F(Records, TransactionCommitsOnce)
{
    ZivSQLiteHelper::Transaction transaction;
    ASSERT_TRUE(transaction.isActive());
    for (int i = 0; i < 20; ++i) {
        Note note;
        note.count = i;
        ASSERT_TRUE(note.saveObject());
    }
    EXPECT_TRUE(transaction.commit());
    EXPECT_EQ(Note::getAllObjectsCount(), 20);
}

TEST_F(Records, CoachMarkIsDoneOnlyOnceSaved)
{
    // Asking for a mark without a row gives a usable record that already carries the coach mark id
    // but is not saved.
    CoachMark mark = CoachMark::getCoachMarkById(7);
    EXPECT_EQ(mark.coachMarkId(), 7);
    EXPECT_FALSE(mark.done());
    EXPECT_FALSE(mark.isSaved());
    mark.setDone(true);
    ASSERT_TRUE(mark.saveObject());
    const CoachMark again = CoachMark::getCoachMarkById(7);
    EXPECT_TRUE(again.done());
    // The same row is found again, so saving a mark and looking it up does not create a second one
    // for id 7.
    EXPECT_EQ(again.objectId(), mark.objectId());
    EXPECT_FALSE(CoachMark::getCoachMarkById(8).done());
}

// Covers reading from stored text and writing to JSON for single values, apart from any record or
// database.
TEST(Transformers, ReadingAndWriting)
{
    using FieldTransformers::read;
    using FieldTransformers::write;
    const QVariant absent;
    EXPECT_FALSE(read(FieldTransformer::Default, QStringLiteral("<null>")).isValid());
    EXPECT_FALSE(read(FieldTransformer::Default, QStringLiteral("(null)")).isValid());
    EXPECT_EQ(read(FieldTransformer::Default, QStringLiteral("")).toString(), "");
    EXPECT_EQ(read(FieldTransformer::Integer, QStringLiteral("<null>")).toInt(), 0);
    EXPECT_EQ(read(FieldTransformer::Integer, QStringLiteral("42")).toInt(), 42);
    EXPECT_EQ(read(FieldTransformer::Boolean, QStringLiteral("0")).toBool(), false);
    EXPECT_EQ(read(FieldTransformer::Boolean, QStringLiteral("<null>")).toBool(), false);
    EXPECT_EQ(read(FieldTransformer::Boolean, QStringLiteral("YES")).toBool(), true);
    // 1.005 has no exact binary form, so the tolerance accepts both 1.00 and 1.01.
    EXPECT_NEAR(read(FieldTransformer::Double, QStringLiteral("1.005")).toDouble(), 1.0, 0.011);
    EXPECT_NEAR(read(FieldTransformer::Double, -2.555).toDouble(), -2.56, 1e-5);
    // Difficulty has a lower limit of 1: both 0 and a missing value become 1, while 3 stays as it
    // is. Writing applies the same limit.
    EXPECT_EQ(read(FieldTransformer::Difficulty, QStringLiteral("0")).toInt(), 1);
    EXPECT_EQ(read(FieldTransformer::Difficulty, QStringLiteral("<null>")).toInt(), 1);
    EXPECT_EQ(read(FieldTransformer::Difficulty, QStringLiteral("3")).toInt(), 3);

    EXPECT_TRUE(write(FieldTransformer::Default, absent).isNull());
    EXPECT_EQ(write(FieldTransformer::Boolean, 1), QJsonValue(true));
    EXPECT_EQ(write(FieldTransformer::Integer, true), QJsonValue(1));
    // 86400 seconds are one day after the start of 1970. The time is written in UTC and the half
    // second is dropped.
    EXPECT_EQ(write(FieldTransformer::DateTime, 86400.5), QJsonValue("1970-01-02 00:00:00"));
    EXPECT_TRUE(write(FieldTransformer::DateTime, absent).isNull());
    EXPECT_EQ(write(FieldTransformer::Difficulty, 0), QJsonValue(1));
}

// Items of different types and with different texts are equal if their word ids match. The hash
// has to follow the same rule, or equal items would land in different places of a hashed
// container. Comparing with null gives false.
TEST(TextResourceItems, EqualByWordIdAlone)
{
    VerbItem verb;
    verb.setWordId(12);
    verb.setTargetText(QStringLiteral("gehen"));
    PhraseItem phrase;
    phrase.setWordId(12);
    phrase.setTargetText(QStringLiteral("something else"));
    TextResourceItem other;
    other.setWordId(13);
    EXPECT_TRUE(verb.isEqual(&phrase));
    EXPECT_EQ(verb.hash(), phrase.hash());
    EXPECT_FALSE(verb.isEqual(&other));
    EXPECT_FALSE(verb.isEqual(nullptr));
}

} // namespace
