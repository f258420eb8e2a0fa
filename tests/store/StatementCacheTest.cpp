// The prepared statements a connection keeps (sqlite::StatementCache): a statement used again takes
// its new values, one outdated by a schema change or failed by an error is prepared again or its
// error told, and none outlives the connection's close.
#include "StoreTestSupport.h"

#include <QTemporaryDir>

using namespace storetest;

namespace {

// A plain database file of the test's own with one table of words, and the cache of its connection.
class KeptStatements : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder_.isValid());
        QString error;
        db_ = sqlite::openKeyed(folder_.filePath(QStringLiteral("kept.sqlite")), {}, sqlite::OpenMode::Create, &error);
        ASSERT_TRUE(db_) << qPrintable(error);
        ASSERT_TRUE(run({QStringLiteral("CREATE TABLE word (id INTEGER PRIMARY KEY, text TEXT UNIQUE, weight REAL, picture BLOB)"), {}}));
    }
    void TearDown() override
    {
        cache_.clear();
        EXPECT_EQ(sqlite3_close(db_), SQLITE_OK) << "a statement outlived its cache";
    }

    bool run(const SQLStatement &statement) { return sqlite::run(db_, statement, &cache_); }
    // The rows of a query as typed values, one list per row.
    QList<QVariantList> rows(const SQLStatement &statement, bool *ok = nullptr)
    {
        QList<QVariantList> read;
        const bool stepped = sqlite::forEachRow(
            db_, statement,
            [&read](const sqlite::Row &row) {
                QVariantList values;
                for (int i = 0; i < row.columnCount(); ++i)
                    values << row.value(i).value_or(QVariant(QStringLiteral("(not UTF-8)")));
                read << values;
                return true;
            },
            &cache_);
        if (ok)
            *ok = stepped;
        return read;
    }
    QString lastError() const { return QString::fromUtf8(sqlite3_errmsg(db_)); }

    QTemporaryDir folder_;
    sqlite3 *db_ = nullptr;
    sqlite::StatementCache cache_;
};

const QString kInsertWord = QStringLiteral("INSERT INTO word (id, text, weight, picture) VALUES (?, ?, ?, ?)");
const QString kWordById = QStringLiteral("SELECT text, weight, picture FROM word WHERE id = ?");

// Each row goes in through one kept insert and comes back through one kept select, every value
// of its own type: nothing of the row before stays bound.
TEST_F(KeptStatements, AStatementUsedAgainTakesItsNewValues)
{
    const QList<QVariantList> words{
        {1, QStringLiteral("one"), 0.5, QByteArray("\x01\x02", 2)},
        {2, QVariant(), QVariant(), QVariant()},
        {3, QStringLiteral("naïve \"quoted\" 🙂"), -2.25, QByteArray()},
        {4, QStringLiteral(""), 1e300, QByteArray("\0", 1)},
    };
    for (const QVariantList &word : words)
        ASSERT_TRUE(run({kInsertWord, word})) << qPrintable(lastError());
    for (int round = 0; round < 2; ++round) {
        for (const QVariantList &word : words) {
            SCOPED_TRACE(word.first().toInt());
            const QList<QVariantList> found = rows({kWordById, {word.first()}});
            ASSERT_EQ(found.size(), 1);
            // An empty blob is stored as a zero-length blob or NULL, as SQLite binds it.
            EXPECT_EQ(found.first().mid(0, 2), word.mid(1, 2));
            if (!word.at(3).toByteArray().isEmpty()) {
                EXPECT_EQ(found.first().at(2), word.at(3));
            }
        }
    }
    EXPECT_TRUE(rows({kWordById, {99}}).isEmpty());
    EXPECT_EQ(cache_.size(), 3); // the table's creation, the insert and the select, each prepared once
}

// A kept `SELECT *` sees a column added after it was prepared; once its table is gone it fails
// with SQLite's reason and is not kept; with the table back the same text works again.
TEST_F(KeptStatements, AStatementOutdatedByASchemaChangeIsPreparedAgain)
{
    const SQLStatement everything{QStringLiteral("SELECT * FROM word ORDER BY id"), {}};
    ASSERT_TRUE(run({kInsertWord, {1, QStringLiteral("one"), 1.0, QVariant()}}));
    EXPECT_EQ(sqlite::query(db_, everything, &cache_).first().keys().size(), 4);

    ASSERT_TRUE(run({QStringLiteral("ALTER TABLE word ADD COLUMN note TEXT DEFAULT 'added'"), {}}));
    const SQLRows widened = sqlite::query(db_, everything, &cache_);
    ASSERT_EQ(widened.size(), 1);
    EXPECT_EQ(widened.first().value(QStringLiteral("note")), QStringLiteral("added"));
    EXPECT_EQ(rows(everything).first().size(), 5);

    ASSERT_TRUE(run({QStringLiteral("DROP TABLE word"), {}}));
    const int keptBefore = cache_.size();
    bool stepped = true;
    EXPECT_TRUE(rows(everything, &stepped).isEmpty());
    EXPECT_FALSE(stepped);
    EXPECT_FALSE(run({kInsertWord, {2, QStringLiteral("two"), 2.0, QVariant()}}));
    EXPECT_EQ(lastError(), QStringLiteral("no such table: word"));
    EXPECT_LT(cache_.size(), keptBefore);

    ASSERT_TRUE(run({QStringLiteral("CREATE TABLE word (id INTEGER PRIMARY KEY, text TEXT, weight REAL, picture BLOB)"), {}}));
    ASSERT_TRUE(run({kInsertWord, {2, QStringLiteral("two"), 2.0, QVariant()}})) << qPrintable(lastError());
    EXPECT_EQ(rows(everything), (QList<QVariantList>{{qint64(2), QStringLiteral("two"), 2.0, QVariant()}}));
}

// A step that fails (a constraint) reports SQLite's reason; the next use of the same text runs
// with its own values.
TEST_F(KeptStatements, AFailedStepIsToldAndTheTextRunsAgain)
{
    ASSERT_TRUE(run({kInsertWord, {1, QStringLiteral("one"), QVariant(), QVariant()}}));
    EXPECT_FALSE(run({kInsertWord, {2, QStringLiteral("one"), QVariant(), QVariant()}}));
    EXPECT_EQ(lastError(), QStringLiteral("UNIQUE constraint failed: word.text"));
    EXPECT_FALSE(run({kInsertWord, {3, QStringLiteral("three")}})); // too few values: refused before any step
    EXPECT_TRUE(run({kInsertWord, {3, QStringLiteral("three"), QVariant(), QVariant()}})) << qPrintable(lastError());
    EXPECT_EQ(rows({QStringLiteral("SELECT id, text FROM word ORDER BY id"), {}}),
              (QList<QVariantList>{{qint64(1), QStringLiteral("one")}, {qint64(3), QStringLiteral("three")}}));
}

// A visitor that runs the statement it is visiting, and a cache too small for every text in use:
// each query reads its own rows.
TEST_F(KeptStatements, NestedUsesOfOneTextAndAFullCacheReadTheirOwnRows)
{
    for (int id = 1; id <= 3; ++id)
        ASSERT_TRUE(run({kInsertWord, {id, QStringLiteral("w%1").arg(id), id * 1.5, QVariant()}}));
    const QString from = QStringLiteral("SELECT id, text FROM word WHERE id >= ? ORDER BY id");
    QStringList seen;
    ASSERT_TRUE(sqlite::forEachRow(
        db_, {from, {1}},
        [&](const sqlite::Row &outer) {
            const qint64 id = outer.integer(0);
            QStringList inner;
            for (const QVariantList &row : rows({from, {id}}))
                inner << row.at(1).toString();
            seen << QStringLiteral("%1:%2").arg(outer.text(1).value_or(QString()), inner.join(QLatin1Char(',')));
            return true;
        },
        &cache_));
    EXPECT_EQ(seen, QStringList({"w1:w1,w2,w3", "w2:w2,w3", "w3:w3"}));

    sqlite::StatementCache small(2);
    const QStringList texts{QStringLiteral("SELECT text FROM word WHERE id = ?"), QStringLiteral("SELECT text FROM word WHERE id = ? + 0"),
                            QStringLiteral("SELECT text FROM word WHERE id = ? * 1")};
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < texts.size(); ++i) {
            const SQLRows found = sqlite::query(db_, {texts.at(i), {i + 1}}, &small);
            ASSERT_EQ(found.size(), 1);
            EXPECT_EQ(found.first().value(QStringLiteral("text")), QStringLiteral("w%1").arg(i + 1));
            EXPECT_LE(small.size(), 2);
        }
    }
    small.clear();
}

// The app's user connection keeps its statements for every save: it still closes, and a
// connection opened again (in its place, or after a close) saves and reads through statements of
// its own, not those of the one before.
class UserConnectionStatements : public StoreTest
{
};

TEST_F(UserConnectionStatements, CloseAndReopenWithStatementsKept)
{
    openBoth();
    ASSERT_TRUE(Note::createTable());
    const auto saveNote = [](int count) {
        Note note;
        note.count = count;
        note.text = QStringLiteral("note %1").arg(count);
        return note.saveObject();
    };
    ASSERT_TRUE(saveNote(1));
    ASSERT_TRUE(saveNote(2));
    ASSERT_EQ(Note::getAllObjectsCount(), 2);
    EXPECT_TRUE(ZivSQLiteHelper::closeDatabase());

    ASSERT_TRUE(ZivSQLiteHelper::initializeSQLiteDBForUser(true));
    ASSERT_TRUE(saveNote(3));
    ASSERT_TRUE(ZivSQLiteHelper::initializeSQLiteDBForUser(true)); // a new connection in place of the open one
    ASSERT_TRUE(saveNote(4));
    const QList<Note> notes = Note::getAllObjectsOrderedBy(QStringLiteral("count"));
    ASSERT_EQ(notes.size(), 4);
    EXPECT_EQ(notes.last().text, QStringLiteral("note 4"));
    EXPECT_TRUE(ZivSQLiteHelper::closeDatabase());
}

} // namespace
