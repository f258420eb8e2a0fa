/*
 * Runs the SQLite layer behind ZivSQLiteHelper on real encrypted files and checks what a caller
 * can observe: rows, query counts, log lines, error texts and file bytes. Most tests call
 * openBoth() and then use the static helper, where the flag false selects the content database and
 * true the user database. The connections, the content cache and its counters are shared state
 * behind those static calls, so counts are compared with a value taken just before. Tables of
 * cases drive the parameterized suites, one test per entry. The later tests send transactions,
 * savepoints, snapshot deletes and the carry-over of an older database through failures and
 * competing threads, and check that work is kept or dropped as a whole.
 */
#include "StoreTestSupport.h"
#include "support/Deadline.h"

#include "store/CoachMark.h"
#include "store/Util.h"
#include "store/schema/SQLite.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <set>

using namespace storetest;

namespace {

// Gives the tests their suite name and adds nothing to StoreTest; the parameterized suites derive
// from it too, so they start from the same set-up.
class Database : public StoreTest
{
};

// One content query and the text expected in one column of its row.
struct RowCase
{
    // Used as the suffix of the generated test name, so it has to be unique in the table and made
    // of characters that are valid in an identifier.
    const char *name;
    // Must yield exactly one row, because the test asserts that before it looks at the column.
    const char *sql;
    const char *column;
    const char *expected; // nullptr: the column must be missing from the row
};

// Rows are maps keyed by column name, which decides the duplicate cases. In
// LaterDuplicateColumnWins both columns are called id, and the value of q.id, 3, replaces the one
// from l.id. In InvalidUtf8RemovesAnEarlierTwin the valid 'fine' comes first, yet the undecodable
// second v must remove the key altogether rather than leave the earlier value standing.
const RowCase kRowCases[] = {
    {"NullBecomesNullText", "SELECT phonetic FROM word_sentence_en WHERE id = 2", "phonetic", "<null>"},
    {"EmptyTextStaysEmpty", "SELECT category FROM word_sentence_en WHERE id = 3", "category", ""},
    {"LaterDuplicateColumnWins", "SELECT l.id, q.id FROM lesson l JOIN lesson_quiz q ON q.lesson_id = l.id WHERE q.id = 3", "id", "3"},
    {"AliasNamesTheColumn", "SELECT text AS word FROM word_sentence_de WHERE id = 4", "word", "Schöner Tag, oder?"},
    {"IntegerInDecimal", "SELECT count(*) AS n FROM quiz", "n", "3"},
    {"RealInSQLiteText", "SELECT duration FROM audio_segment WHERE start = 0", "duration", "0.4"},
    {"InvalidUtf8DropsTheKey", "SELECT CAST(X'C328' AS TEXT) AS bad, 'ok' AS good", "bad", nullptr},
    {"InvalidUtf8RemovesAnEarlierTwin", "SELECT 'fine' AS v, CAST(X'FF' AS TEXT) AS v", "v", nullptr},
};

class RowFormat : public Database, public ::testing::WithParamInterface<RowCase>
{
};

TEST_P(RowFormat, ContentRowsAreTextMaps)
{
    openBoth();
    const RowCase &c = GetParam();
    // The query is read through the content connection, so the text conversion checked here is the
    // one that callers of this helper get.
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(false, QString::fromUtf8(c.sql));
    ASSERT_EQ(rows.size(), 1);
    const QString column = QString::fromLatin1(c.column);
    // A null expectation and an empty one differ: null means the key is absent, "" means the key
    // is there with an empty text.
    if (!c.expected) {
        EXPECT_FALSE(rows.first().contains(column)) << qPrintable(rows.first().value(column));
        return;
    }
    // Checked separately because value() also returns an empty string for a missing key; without
    // this line EmptyTextStaysEmpty would pass on a row that lacks the column.
    ASSERT_TRUE(rows.first().contains(column));
    EXPECT_EQ(rows.first().value(column), QString::fromUtf8(c.expected));
}

INSTANTIATE_TEST_SUITE_P(Store, RowFormat, ::testing::ValuesIn(kRowCases), [](const auto &row) { return std::string(row.param.name); });

// Follows the number of queries that really ran. The word list read twice adds 1, the ids 1 and 5
// add 2 (total 3), the broken query read twice adds 1 (total 4), and the word list after reopening
// adds 1 (total 5).
TEST_F(Database, ContentQueriesAreCachedFailuresToo)
{
    openBoth();
    // The expectations below are offsets from this value, so queries run earlier do not disturb
    // them.
    const int before = ZivSQLiteHelper::contentQueryCount();
    const QString words = QStringLiteral("SELECT id, text FROM word_sentence_en ORDER BY id");
    const SQLRows first = ZivSQLiteHelper::readFromDBForUser(false, words);
    const SQLRows second = ZivSQLiteHelper::readFromDBForUser(false, words);
    EXPECT_EQ(first.size(), 6);
    EXPECT_EQ(first, second);
    EXPECT_EQ(ZivSQLiteHelper::contentQueryCount(), before + 1);

    // Bound values are part of the cache key: another value is another query.
    const SQLStatement byId{QStringLiteral("SELECT text FROM word_sentence_en WHERE id = ?"), {1}};
    EXPECT_EQ(ZivSQLiteHelper::readFromDBForUser(false, byId).first().value("text"), "hello");
    // Same SQL text as the line above with 5 bound instead of 1; a cache keyed by the text alone
    // would answer "hello" here.
    EXPECT_EQ(ZivSQLiteHelper::readFromDBForUser(false, SQLStatement{byId.sql, {5}}).first().value("text"), "apple");
    EXPECT_EQ(ZivSQLiteHelper::contentQueryCount(), before + 3);

    const QString broken = QStringLiteral("SELECT * FROM no_such_table");
    // A failed query comes back as an empty list, the same as one without rows. The second call
    // must be answered from the cache too, so the total grows by 1 and not by 2.
    EXPECT_TRUE(ZivSQLiteHelper::readFromDBForUser(false, broken).isEmpty());
    EXPECT_TRUE(ZivSQLiteHelper::readFromDBForUser(false, broken).isEmpty());
    EXPECT_EQ(ZivSQLiteHelper::contentQueryCount(), before + 4);

    // Opening a database starts a new cache.
    ASSERT_TRUE(ZivSQLiteHelper::initializeSQLiteDBForUser(false));
    // The rows are ignored: what matters is that this text, cached before the reopening, has to be
    // queried again.
    ZivSQLiteHelper::readFromDBForUser(false, words);
    EXPECT_EQ(ZivSQLiteHelper::contentQueryCount(), before + 5);
}

// The reads run in the order one, mark, two, one, three. What counts is when a result was first
// read, so dropping since the mark removes two and three and keeps one, although one was also read
// after the mark.
TEST_F(Database, ContentResultsFirstReadAfterAMarkGoTogether)
{
    openBoth();
    const SQLStatement one{QStringLiteral("SELECT text FROM word_sentence_en WHERE id = ?"), {1}};
    const SQLStatement two{one.sql, {2}};
    const SQLStatement three{one.sql, {3}};
    ZivSQLiteHelper::readFromDBForUser(false, one);
    // Taken while neither two nor three has been read, so the drop must bring the size back to
    // exactly this number of bytes.
    const qint64 beforeTheMark = ZivSQLiteHelper::contentCacheBytes();
    const quint64 mark = ZivSQLiteHelper::contentCacheMark();
    ZivSQLiteHelper::readFromDBForUser(false, two);
    ZivSQLiteHelper::readFromDBForUser(false, one); // read again after the mark
    ZivSQLiteHelper::readFromDBForUser(false, three);

    ZivSQLiteHelper::dropContentCachedSince(mark);
    EXPECT_EQ(ZivSQLiteHelper::contentCacheBytes(), beforeTheMark);
    // Read after the drop, so the difference counts only the queries needed to refill the cache:
    // none for one, then one each for two and three.
    const int before = ZivSQLiteHelper::contentQueryCount();
    EXPECT_EQ(ZivSQLiteHelper::readFromDBForUser(false, one).first().value("text"), "hello");
    EXPECT_EQ(ZivSQLiteHelper::contentQueryCount(), before) << "first read before the mark, it stays";
    ZivSQLiteHelper::readFromDBForUser(false, two);
    ZivSQLiteHelper::readFromDBForUser(false, three);
    EXPECT_EQ(ZivSQLiteHelper::contentQueryCount(), before + 2) << "both read after the mark went";
}

// Shows that reading a cached result again protects it. After one, two, one the least recently
// read is two, so the arrival of three must push out two and leave one.
TEST_F(Database, ContentResultsBeyondTheCacheLimitGoLeastRecentlyReadFirst)
{
    openBoth();
    const SQLStatement one{QStringLiteral("SELECT text FROM word_sentence_en WHERE id = ?"), {1}};
    const SQLStatement two{one.sql, {2}};
    const SQLStatement three{one.sql, {3}};
    ZivSQLiteHelper::readFromDBForUser(false, one);
    ZivSQLiteHelper::readFromDBForUser(false, two);
    // Room for two such one-row results (their texts differ by a few characters).
    const qint64 twoResults = ZivSQLiteHelper::contentCacheBytes();
    ASSERT_GT(twoResults, 0);
    // The extra 256 bytes absorb the different lengths of the texts; the test relies on them being
    // too few to hold a third result as well.
    ZivSQLiteHelper::setContentCacheLimit(twoResults + 256);
    // The limit is set through a static call and would outlast this test. The guard puts it back
    // to 1 MiB even when a failed ASSERT leaves the function early.
    const auto restore = qScopeGuard([] { ZivSQLiteHelper::setContentCacheLimit(1024 * 1024); });
    ZivSQLiteHelper::readFromDBForUser(false, one); // now the most recently read

    const int before = ZivSQLiteHelper::contentQueryCount();
    ZivSQLiteHelper::readFromDBForUser(false, three);
    EXPECT_LE(ZivSQLiteHelper::contentCacheBytes(), twoResults + 256);
    // The surviving result is checked before two is read, because reading two puts it back into
    // the cache and could itself push one out.
    EXPECT_EQ(ZivSQLiteHelper::readFromDBForUser(false, one).first().value("text"), "hello");
    EXPECT_EQ(ZivSQLiteHelper::contentQueryCount(), before + 1) << "the result read again stays";
    ZivSQLiteHelper::readFromDBForUser(false, two);
    EXPECT_EQ(ZivSQLiteHelper::contentQueryCount(), before + 2) << "the least recently read went";
}

// The inserted score is the marker: a second start that copied the template over the existing file
// would lose it, so finding 7 again proves that the file was kept.
TEST_F(Database, FirstStartCopiesTheTemplateAndALaterStartKeepsTheFile)
{
    // Capturing starts before openBoth(), since the lines checked below are written while the
    // databases open.
    LogCapture log;
    const QString target = ZivSQLiteHelper::userDatabasePath();
    // Without this check the test could pass on a file left over from elsewhere and never go
    // through the copy.
    ASSERT_FALSE(QFileInfo::exists(target));
    openBoth();
    EXPECT_TRUE(QFileInfo::exists(target));
    EXPECT_TRUE(log.contains(QStringLiteral("target: ") + target));
    EXPECT_TRUE(log.contains(QStringLiteral("userDB initialized successfully")));
    EXPECT_TRUE(log.contains(QStringLiteral("appDB initialized successfully")));
    EXPECT_EQ(user(QStringLiteral("PRAGMA journal_mode")).first().value("journal_mode"), "wal");
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("INSERT INTO my_score (score, level, date) VALUES (7, 1, '2026-12-12')")));
    // The first connection has to be closed so that the next openBoth() stands for a new start.
    ASSERT_TRUE(ZivSQLiteHelper::closeDatabase());

    openBoth();
    EXPECT_EQ(user(QStringLiteral("SELECT score FROM my_score")).value(0).value("score"), "7");
}

TEST_F(Database, MissingTemplateIsReportedToStartUp)
{
    LogCapture log;
    // With no user database yet and its template gone, there is nothing to create the file from.
    QFile::remove(resources_ + QStringLiteral("/userDataCrypt.sqlite"));
    EXPECT_FALSE(ZivSQLiteHelper::initializeSQLiteDBForUser(true));
    EXPECT_FALSE(ZivSQLiteHelper::isUserDatabaseOpen());
    EXPECT_THAT(ZivSQLiteHelper::userDatabaseError().toStdString(), ::testing::HasSubstr("userDataCrypt.sqlite"));
    EXPECT_TRUE(log.contains(QStringLiteral("Error: ")));
    // A failed start must not leave a file behind, because a later start keeps whatever file it
    // finds at this path.
    EXPECT_FALSE(QFileInfo::exists(ZivSQLiteHelper::userDatabasePath()));
    // Even a statement that needs no table reports failure while no user database is open.
    EXPECT_FALSE(ZivSQLiteHelper::executeQuery(QStringLiteral("SELECT 1")));
}

// One way to put an unreadable file in the place of the user database.
struct BadFileCase
{
    const char *name;
    // Receives the path of the user database and has to create the file there before the app tries
    // to open it.
    std::function<void(const QString &)> write;
};

class UnreadableUserDatabase : public Database, public ::testing::WithParamInterface<BadFileCase>
{
};

TEST_P(UnreadableUserDatabase, IsLoggedAndLeftUntouched)
{
    const QString target = ZivSQLiteHelper::userDatabasePath();
    GetParam().write(target);
    // Taken after the bad file is written and before the open, so any repair, replacement or
    // truncation during the open shows as a difference in the last check.
    const QByteArray before = bytesOf(target);
    LogCapture log;
    EXPECT_FALSE(ZivSQLiteHelper::initializeSQLiteDBForUser(true));
    EXPECT_FALSE(ZivSQLiteHelper::isUserDatabaseOpen());
    EXPECT_TRUE(log.contains(QStringLiteral("cannot be read"))) << qPrintable(log.lines().join('\n'));
    EXPECT_FALSE(ZivSQLiteHelper::userDatabaseError().isEmpty());
    EXPECT_EQ(bytesOf(target), before);
}

const BadFileCase kBadFiles[] = {
    {"OtherPassphrase",
     [](const QString &path) {
         sqlite::Database db;
         // The file is a sound database under another passphrase. It takes the same path as real
         // damage, because without the right key its pages cannot be decoded.
         ASSERT_TRUE(db.open(path, "not the app's key"));
         ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (x); INSERT INTO t VALUES (1);")));
     }},
    {"Garbage",
     [](const QString &path) {
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::WriteOnly));
         file.write(QByteArray(8192, '\x5a'));
     }},
    {"TruncatedTemplateCopy",
     [](const QString &path) {
         QFile::copy(fixtureFolder() + QStringLiteral("/userDataCrypt.sqlite"), path);
         QFile file(path);
         ASSERT_TRUE(file.open(QIODevice::ReadWrite));
         // 100 bytes are less than the smallest page SQLite supports, 512 bytes, so not even the
         // first page is complete.
         file.resize(100);
     }},
};

INSTANTIATE_TEST_SUITE_P(Store, UnreadableUserDatabase, ::testing::ValuesIn(kBadFiles),
                         [](const auto &row) { return std::string(row.param.name); });

// What the start-up is told when the user database does not open, one cause each.
const char *const kDamaged = "it is damaged, or not written with this app's passphrase";
const char *const kReadOnly = "the file or its folder is read-only";
// Serves only as a text that must be absent: the full-disk case below expects the system's own
// wording for the failed write instead.
const char *const kDiskFull = "the disk is full";

// A start of an earlier run: the user database opened and migrated, then closed.
void earlierStart()
{
    ASSERT_TRUE(ZivSQLiteHelper::initializeSQLiteDBForUser(true));
    MigrationManager::sharedManager().runMigrations();
    // This is the version of the last migration that ran, not the app version, which the calling
    // test has set to 5.6.
    ASSERT_EQ(MigrationRunner::lastMigrationVersion(), "5.5.5");
    // Closed so that the caller may delete or empty the file and the next open counts as a start
    // of its own.
    ASSERT_TRUE(ZivSQLiteHelper::closeDatabase());
}

// Opening with WriteOnly creates the file or discards its old content, so an empty array leaves a
// file of zero bytes, which is what the EmptyFile case needs.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// Describes one start: the state of the data folder, a condition that holds during the open, and
// the outcome.
struct StartCase
{
    const char *name;
    // May be null, which leaves the folder as it is on a first start.
    std::function<void(const QString &target)> arrange; // the data folder before this start
    // May be null as well. A shared_ptr<void> made from a typed one still runs the right
    // destructor, so one signature serves both FullDisk and ReadOnlyFolder, and releasing the
    // pointer ends the condition.
    std::function<std::shared_ptr<void>()> condition;    // held while the user database opens
    bool opens;
    const char *said; // in the start-up's error when it does not open, in the log when it does
};

class StartUp : public Database, public ::testing::WithParamInterface<StartCase>
{
};

// Either the user database opens holding every table the records need (a save works), or the
// start-up hears which of the causes kept it shut, and the learner's file stays as it was.
TEST_P(StartUp, OpensAWorkingUserDatabaseOrSaysWhyNot)
{
    const StartCase &c = GetParam();
    // Set before the folder is arranged, because earlierStart() already runs migrations.
    MigrationRunner::setAppVersion(QStringLiteral("5.6"));
    const QString target = ZivSQLiteHelper::userDatabasePath();
    if (c.arrange)
        c.arrange(target);
    // The content database opens before the condition is in force, so a failure under it concerns
    // the user database alone.
    ASSERT_TRUE(ZivSQLiteHelper::initializeSQLiteDBForUser(false));
    // Records the learner's file as this start finds it. It is empty when there is no file, which
    // the existence check in the failure branch relies on.
    const QByteArray before = bytesOf(target);
    LogCapture log;
    bool opened;
    {
        // The condition lives only in this block. It is gone before the file is read back and
        // compared, and before the migrations and the save below have to write.
        const std::shared_ptr<void> condition = c.condition ? c.condition() : nullptr;
        opened = ZivSQLiteHelper::initializeSQLiteDBForUser(true);
    }
    ASSERT_EQ(opened, c.opens) << qPrintable(log.lines().join('\n'));
    if (!opened) {
        const std::string error = ZivSQLiteHelper::userDatabaseError().toStdString();
        EXPECT_THAT(error, ::testing::HasSubstr(c.said));
        // The causes exclude each other: the expected one must be named and the others must not.
        for (const char *other : {kDamaged, kReadOnly, kDiskFull}) {
            // Comparing pointers is enough, since the cases store these very constants. The text
            // from strerror matches none of them, so for the full disk all three are checked for
            // absence.
            if (other != c.said) {
                EXPECT_THAT(error, ::testing::Not(::testing::HasSubstr(other)));
            }
        }
        EXPECT_EQ(bytesOf(target), before);
        // On a first start before is empty, so no file may exist afterwards; in the damaged and
        // read-only cases it has content, so the file must still be there.
        EXPECT_EQ(QFileInfo::exists(target), !before.isEmpty()) << "a partial copy was left behind";
        return;
    }
    EXPECT_TRUE(log.contains(QString::fromUtf8(c.said))) << qPrintable(log.lines().join('\n'));
    // The tables are checked after the migrations, as in a real start, because opening and
    // migrating together have to supply them.
    MigrationManager::sharedManager().runMigrations();
    for (const char *table : {"lesson_complete", "learned_word", "coach_mark", "user", "profile"})
        EXPECT_TRUE(Util::tableExists(QString::fromLatin1(table))) << table;
    // Saving a record proves that the database can be written, which the presence of its tables
    // alone would not show.
    CoachMark mark = CoachMark::getCoachMarkById(9);
    mark.setDone(true);
    EXPECT_TRUE(mark.saveObject());
}

// Every entry gives the arrangement, the condition, whether the database opens and the text to
// look for. An unreadable file keeps the start from opening, while an empty, table-less or deleted
// one is set up anew.
const StartCase kStarts[] = {
    {"DamagedFile", [](const QString &target) { writeFile(target, QByteArray(8192, '\x5a')); }, nullptr, false, kDamaged},
    {"EmptyFile",
     [](const QString &target) {
         // The migrations have already run once when the file is emptied, so this case shows that
         // the tables come back even though it is not the first start.
         earlierStart();
         QFile::remove(target);
         writeFile(target, QByteArray());
     },
     nullptr, true, "holds no tables"},
    {"FileWithoutTables",
     [](const QString &target) {
         sqlite::Database db;
         // The app's own passphrase makes the file readable, so the start gets as far as noticing
         // the missing tables instead of reporting damage.
         ASSERT_TRUE(db.open(target, ZivSQLiteHelper::kPassphrase));
         // Only SQLite's own bookkeeping table is left behind.
         ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY AUTOINCREMENT); INSERT INTO t DEFAULT VALUES; "
                                            "DROP TABLE t;")));
     },
     nullptr, true, "holds no tables"},
    {"DeletedAfterAnEarlierStart",
     [](const QString &target) {
         earlierStart();
         ASSERT_TRUE(QFile::remove(target));
     },
     nullptr, true, "userDB initialized successfully"},
    // The copy of the template fails: the start-up hears the system's reason for the failed write.
    {"FullDiskOnTheFirstStart", nullptr, [] { return std::make_shared<FullDisk>(4096); }, false, std::strerror(EFBIG)},
    {"ReadOnlyFolder", [](const QString &) { earlierStart(); },
     [] { return std::make_shared<ReadOnlyFolder>(kit::AppPaths::documentsDirectory()); }, false, kReadOnly},
};

INSTANTIATE_TEST_SUITE_P(Store, StartUp, ::testing::ValuesIn(kStarts), [](const auto &row) { return std::string(row.param.name); });

TEST_F(Database, FailedSaveIsLoggedOnceWithSQLitesReason)
{
    openBoth();
    ASSERT_TRUE(Note::createTable());
    // The database may not grow any more: the next page it needs fails as on a full disk.
    const QString pages = user(QStringLiteral("PRAGMA page_count")).value(0).value("page_count");
    ASSERT_FALSE(user(QStringLiteral("PRAGMA max_page_count = %1").arg(pages)).isEmpty());
    LogCapture log;
    Note note;
    // 64 Ki characters need at least 65536 bytes, the size of the largest page SQLite allows, so
    // the row cannot fit into space left over in existing pages.
    note.text = QString(64 * 1024, QLatin1Char('x'));
    EXPECT_FALSE(note.saveObject());
    // The matching lines are counted rather than just looked for, because a reason logged by two
    // layers would give 2 and must fail the test.
    int reported = 0;
    for (const QString &line : log.lines())
        reported += line.contains(QStringLiteral("database or disk is full")) ? 1 : 0;
    EXPECT_EQ(reported, 1) << qPrintable(log.lines().join('\n'));
}

// Re-opening the content database on one thread while others read it: every read sees a whole,
// open connection, the old one or the new one.
TEST_F(Database, ContentReadsSurviveReopeningOnAnotherThread)
{
    openBoth();
    constexpr int kReaders = 4;
    // These three are shared by all the threads without a lock, hence atomics. The threads hold
    // references to them, so they have to be waited for before this function returns.
    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0};
    std::atomic<int> reads{0};
    std::vector<std::unique_ptr<QThread>> readers;
    for (int t = 0; t < kReaders; ++t) {
        readers.emplace_back(QThread::create([&, t] {
            // A bound value of its own per read, so no read is answered by the cache.
            for (qint64 i = 0; !stop; ++i) {
                // The condition "? >= 0" is true for each value bound here and changes nothing in
                // the result; it only makes the cache key new. Thread 2 binds 200000000 on its
                // first read and 200000002 on its third, in a range apart from that of thread 1.
                const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
                    false, SQLStatement{QStringLiteral("SELECT text FROM word_sentence_en WHERE id = ? AND ? >= 0"), {5, t * 100000000LL + i}});
                // The size is tested first because first() may not be called on an empty list,
                // which is what a failed read returns.
                if (rows.size() != 1 || rows.first().value(QStringLiteral("text")) != QLatin1String("apple"))
                    ++wrong;
                ++reads;
            }
        }));
        readers.back()->start();
    }
    // Reopening is quick once the key is known: on a loaded machine the readers may not have run
    // yet after 25 reopenings, so it goes on until they have read under it.
    const QDeadlineTimer deadline(kRealWaitMilliseconds);
    // Reopens at least 25 times, then goes on until four reads are counted in total, not one per
    // reader, or until the deadline passes.
    for (int i = 0; i < 25 || (reads.load() < kReaders && !deadline.hasExpired()); ++i)
        EXPECT_TRUE(ZivSQLiteHelper::initializeSQLiteDBForUser(false));
    // Has to come before the waits, since the readers loop until they see it.
    stop = true;
    for (auto &reader : readers)
        ASSERT_TRUE(reader->wait(QDeadlineTimer(60000)));
    // Zero wrong answers prove nothing if no read took place, so this guards the check that
    // follows.
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(wrong.load(), 0) << "of " << reads.load() << " reads";
}

// A thread that ends however the test goes.
struct JoinedThread
{
    std::unique_ptr<QThread> thread;
    ~JoinedThread()
    {
        // The pointer is still null if the test ends before the thread is created.
        if (thread)
            thread->wait(QDeadlineTimer(60000));
    }
};

// The other thread saves a note while this one holds a transaction that is then dropped. If its
// write slipped into that transaction, it would vanish with the 50 notes saved here.
TEST_F(Database, TransactionNeitherTakesInNorRollsBackAnotherThreadsWrite)
{
    openBoth();
    ASSERT_TRUE(Note::createTable());
    QSemaphore started;
    std::atomic<bool> theirsSaved{false};
    // Declared outside the block so that it is destroyed after the transaction. Waiting for the
    // thread while the transaction is still open could mean waiting for a save that itself waits
    // for the transaction to end.
    JoinedThread other;
    {
        ZivSQLiteHelper::Transaction transaction;
        ASSERT_TRUE(transaction.isActive());
        other.thread.reset(QThread::create([&] {
            started.release();
            Note theirs;
            // Lies outside the counts 0 to 49 used by this thread, so the surviving row shows
            // whose it is.
            theirs.count = -1;
            theirsSaved = theirs.saveObject();
        }));
        other.thread->start();
        // Makes sure that the thread is running before the loop starts; otherwise all 50 saves
        // could be over before it tries to write.
        ASSERT_TRUE(started.tryAcquire(1, std::chrono::minutes(1)));
        // The other thread writes while these run; then all of this transaction is dropped.
        for (int i = 0; i < 50; ++i) {
            Note mine;
            mine.count = i;
            ASSERT_TRUE(mine.saveObject());
        }
        transaction.rollback();
    }
    ASSERT_TRUE(other.thread->wait(QDeadlineTimer(60000)));
    EXPECT_TRUE(theirsSaved);
    const auto notes = Note::getAllObjects();
    ASSERT_TRUE(notes);
    // Of 51 saved notes one may remain: none would mean that the rollback took the other thread's
    // note, more that it missed some of its own.
    ASSERT_EQ(notes->size(), 1);
    EXPECT_EQ(notes->first().count, -1);
}

TEST_F(Database, TransactionReportsACommitThatFailed)
{
    openBoth();
    ASSERT_TRUE(Note::createTable());
    // A deferred foreign-key violation is only found at COMMIT.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral(
        "PRAGMA foreign_keys = ON; CREATE TABLE parent (id INTEGER PRIMARY KEY); "
        "CREATE TABLE child (parent_id INTEGER REFERENCES parent(id) DEFERRABLE INITIALLY DEFERRED);")));
    {
        ZivSQLiteHelper::Transaction transaction;
        ASSERT_TRUE(transaction.isActive());
        // Succeeds although there is no parent 7, since the constraint is deferred; the
        // statement's own result gives no hint of the failure to come.
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("INSERT INTO child (parent_id) VALUES (7)")));
        EXPECT_FALSE(transaction.commit());
        // SQLite leaves the transaction open when COMMIT fails on a deferred key, so the object
        // has to end it itself before it reports that it is inactive.
        EXPECT_FALSE(transaction.isActive());
    }
    // Nothing of it stayed, and the connection is out of the transaction for everyone else.
    EXPECT_EQ(ZivSQLiteHelper::getTotalNumberOfRowsOfTable(QStringLiteral("child"), true), 0);
    ZivSQLiteHelper::Transaction next;
    EXPECT_TRUE(next.isActive());
    EXPECT_TRUE(next.commit());
}

// Steps inside one transaction: (writes of the step, whether one of them fails, whether the
// step is committed) -> the counts of the notes kept once the transaction commits.
TEST_F(Database, SavepointStepsInsideATransactionKeepOrDropOnlyTheirOwnWrites)
{
    openBoth();
    ASSERT_TRUE(Note::createTable());
    // Returns the result instead of asserting, so that a failure is reported at the step that made
    // the save.
    const auto save = [](int count) {
        Note note;
        note.count = count;
        return note.saveObject();
    };
    {
        ZivSQLiteHelper::Transaction transaction;
        ASSERT_TRUE(transaction.isActive());
        ASSERT_TRUE(save(1));
        {
            ZivSQLiteHelper::Savepoint kept;
            ASSERT_TRUE(kept.isActive());
            ASSERT_TRUE(save(2));
            {
                // A step inside a step: dropped alone.
                ZivSQLiteHelper::Savepoint inner;
                ASSERT_TRUE(inner.isActive());
                ASSERT_TRUE(save(3));
                // Undoes note 3 alone. Note 2, written by the surrounding step before this one
                // began, stays and is committed with it.
                inner.rollback();
            }
            EXPECT_TRUE(kept.commit());
        }
        {
            ZivSQLiteHelper::Savepoint failing;
            ASSERT_TRUE(failing.isActive());
            ASSERT_TRUE(save(4));
            // The failed statement marks the step, so commit() refuses and note 4 is dropped
            // although its own save succeeded.
            EXPECT_FALSE(ZivSQLiteHelper::executeQuery(QStringLiteral("INSERT INTO no_such_table (x) VALUES (1)")));
            EXPECT_TRUE(failing.hasFailedStatement());
            EXPECT_FALSE(failing.commit());
        }
        {
            ZivSQLiteHelper::Savepoint forgotten; // neither committed nor rolled back: dropped
            ASSERT_TRUE(save(5));
        }
        EXPECT_FALSE(transaction.hasFailedStatement()) << "a failed step must not sink the steps around it";
        ASSERT_TRUE(save(6));
        EXPECT_TRUE(transaction.commit());
    }
    QList<int> counts;
    const auto notes = Note::getAllObjects();
    ASSERT_TRUE(notes);
    for (const Note &note : *notes)
        counts << note.count;
    // What remains of six saves: 3 went with the inner rollback, 4 with the refused commit and 5
    // when its step went out of scope undecided.
    EXPECT_EQ(counts, (QList<int>{1, 2, 6}));

    // Outside a transaction a step is a transaction of its own: all or nothing, and it holds the
    // user connection while open.
    {
        ZivSQLiteHelper::Savepoint alone;
        ASSERT_TRUE(alone.isActive());
        EXPECT_TRUE(ZivSQLiteHelper::isInTransaction());
        ASSERT_TRUE(save(7));
        EXPECT_FALSE(ZivSQLiteHelper::executeQuery(QStringLiteral("INSERT INTO no_such_table (x) VALUES (1)")));
        EXPECT_FALSE(alone.commit());
    }
    EXPECT_FALSE(ZivSQLiteHelper::isInTransaction());
    // Note 7 went with the refused commit, so the count is still the three notes from the first
    // part.
    EXPECT_EQ(Note::getAllObjectsCount(), 3);
    {
        ZivSQLiteHelper::Savepoint alone;
        ASSERT_TRUE(save(8));
        EXPECT_TRUE(alone.commit());
    }
    // The three earlier notes plus note 8, the only one of the two standalone steps that was
    // committed.
    EXPECT_EQ(Note::getAllObjectsCount(), 4);
}

// A delete of the rows unchanged since they were copied (what a sync sent): a row is compared
// column by column with its copy, exactly, and one saved since stays whatever changed in it.
struct SnapshotDeleteCase
{
    const char *name;
    // May hold several statements, as the last case does to replace the row.
    const char *change; // run on the row after the copy; empty: none
    bool asked;         // its id among those to delete
    bool deleted;
};

// The comparison is by value, so an update that writes the same values again still counts as
// unchanged. The column note is null in both row and copy and has to match, which a plain SQL "="
// would not give. The two real numbers lie only about 1.5e-14 apart, yet they are different
// doubles, as the spacing near 61 is about 7e-15. In the last case AUTOINCREMENT does not reuse id
// 1: the equal row gets id 2 and is not deleted.
const SnapshotDeleteCase kSnapshotDeletes[] = {
    {"Unchanged", "", true, true},
    {"SavedAgainWithTheSameValues", "UPDATE synced SET stars = stars, unit_id = unit_id", true, true},
    {"NotAsked", "", false, false},
    {"ALaterUpdateTimeAlone", "UPDATE synced SET updated_at = updated_at + 1", true, false},
    {"AnotherValueAtTheSameUpdateTime", "UPDATE synced SET stars = 3", true, false},
    {"ARealNumberChangedInItsLastDigits", "UPDATE synced SET time_spent = 61.12345678901236", true, false},
    {"ATextWhereItWasNull", "UPDATE synced SET note = ''", true, false},
    {"NullWhereATextWas", "UPDATE synced SET unit_id = NULL", true, false},
    {"StoredAgainUnderANewId", "DELETE FROM synced; INSERT INTO synced (unit_id, time_spent, stars, updated_at) "
                                                "VALUES ('7', 61.123456789012345, 1, 1700000000.25)", true, false},
};

class SnapshotDelete : public Database, public ::testing::WithParamInterface<SnapshotDeleteCase>
{
};

TEST_P(SnapshotDelete, DeletesARowOnlyAsItWasCopied)
{
    const SnapshotDeleteCase &c = GetParam();
    openBoth();
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
        QStringLiteral("CREATE TABLE synced (id INTEGER PRIMARY KEY AUTOINCREMENT, unit_id TEXT, time_spent REAL, stars INTEGER, "
                       "note TEXT, updated_at INTEGER); "
                       "INSERT INTO synced (unit_id, time_spent, stars, updated_at) VALUES ('7', 61.123456789012345, 1, 1700000000.25)")));
    // Holds the rows as they were before the change, and the delete compares the table with it
    // later.
    sqlite::RowSnapshot rows;
    ASSERT_TRUE(ZivSQLiteHelper::forEachUserRow({QStringLiteral("SELECT * FROM synced"), {}}, [&rows](const sqlite::Row &row) {
        rows.append(row);
        return true;
    }));
    ASSERT_EQ(rows.size(), 1);
    if (*c.change) {
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QString::fromLatin1(c.change)));
    }

    // The only row has id 1. Asking for 2 names an id that is neither in the copy nor in the
    // table, so nothing may be deleted.
    const QSet<qint64> ids = c.asked ? QSet<qint64>{1} : QSet<qint64>{2};
    EXPECT_EQ(ZivSQLiteHelper::deleteUnchangedUserRows(QStringLiteral("synced"), rows, ids), c.deleted ? 1 : 0);
    // Checks the table itself besides the returned count: the row must be gone exactly when the
    // case expects it.
    EXPECT_EQ(user(QStringLiteral("SELECT id FROM synced")).isEmpty(), c.deleted);
}

INSTANTIATE_TEST_SUITE_P(Store, SnapshotDelete, ::testing::ValuesIn(kSnapshotDeletes),
                         [](const auto &row) { return std::string(row.param.name); });

// One delete that fails keeps every row: the sent rows go all together or not at all.
TEST_F(Database, SnapshotDeleteThatFailsKeepsEveryRow)
{
    openBoth();
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
        QStringLiteral("CREATE TABLE synced (id INTEGER PRIMARY KEY AUTOINCREMENT, stars INTEGER); "
                       "INSERT INTO synced (stars) VALUES (1), (9), (2); "
                       "CREATE TRIGGER refused BEFORE DELETE ON synced WHEN old.stars = 9 BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    // The trigger refuses the row with stars 9, which has id 2, so one row can be deleted before
    // the failure and one would come after it.
    sqlite::RowSnapshot rows;
    ASSERT_TRUE(ZivSQLiteHelper::forEachUserRow({QStringLiteral("SELECT * FROM synced ORDER BY id"), {}}, [&rows](const sqlite::Row &row) {
        rows.append(row);
        return true;
    }));
    LogCapture log;
    // -1 stands for failure and is distinct from 0, which means that no row matched its copy.
    EXPECT_EQ(ZivSQLiteHelper::deleteUnchangedUserRows(QStringLiteral("synced"), rows, {1, 2, 3}), -1);
    // RAISE(ABORT) undoes only the statement it stops, so a row already deleted by an earlier
    // statement comes back only if the whole operation is rolled back.
    EXPECT_EQ(user(QStringLiteral("SELECT id FROM synced")).size(), 3);
    EXPECT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("INSERT INTO synced (stars) VALUES (4)")))
        << "the connection is usable after it";
}

TEST_F(Database, TransactionWithAFailedWriteKeepsNothing)
{
    openBoth();
    ASSERT_TRUE(Note::createTable());
    {
        ZivSQLiteHelper::Transaction transaction;
        ASSERT_TRUE(transaction.isActive());
        Note before;
        before.count = 1;
        ASSERT_TRUE(before.saveObject());
        EXPECT_FALSE(ZivSQLiteHelper::executeQuery(QStringLiteral("INSERT INTO no_such_table (x) VALUES (1)")));
        EXPECT_TRUE(transaction.hasFailedStatement());
        Note after;
        after.count = 2;
        // A save that succeeds after the failure does not clear the mark, so the commit below is
        // still refused and both notes are lost.
        ASSERT_TRUE(after.saveObject());
        EXPECT_FALSE(transaction.commit());
    }
    EXPECT_EQ(Note::getAllObjectsCount(), 0);
    // The next transaction starts clean.
    ZivSQLiteHelper::Transaction next;
    ASSERT_TRUE(next.isActive());
    // The mark belongs to one transaction and must not carry over, or each later commit would be
    // refused.
    EXPECT_FALSE(next.hasFailedStatement());
    Note kept;
    ASSERT_TRUE(kept.saveObject());
    EXPECT_TRUE(next.commit());
    EXPECT_EQ(Note::getAllObjectsCount(), 1);
}

TEST_F(Database, ContentVersionIsAtLeastOne)
{
    // Pairs of the user_version written to the file and the version reported: 0 and -4 are both
    // raised to 1, while 1 and 7 pass through.
    for (const auto &[stored, reported] : {std::pair{0, 1}, std::pair{-4, 1}, std::pair{1, 1}, std::pair{7, 7}}) {
        // The content file is rewritten in each round, so the connection from the round before is
        // closed first.
        ZivSQLiteHelper::closeDatabase();
        ASSERT_TRUE(StoreFixtures::writeContentDatabase(resources_ + QStringLiteral("/appDataCrypt.sqlite"), stored));
        ASSERT_TRUE(ZivSQLiteHelper::initializeSQLiteDBForUser(false));
        EXPECT_EQ(ZivSQLiteHelper::getAppDatabaseVersion(), reported) << "user_version " << stored;
    }
}

TEST_F(Database, HelpersOnTablesAndClosing)
{
    EXPECT_TRUE(ZivSQLiteHelper::closeDatabase()); // nothing open yet
    openBoth();
    EXPECT_EQ(ZivSQLiteHelper::getAllColumnTitlesOfTable(QStringLiteral("daily_lesson")), QStringList({"date", "word_ids"}));
    EXPECT_TRUE(ZivSQLiteHelper::getAllColumnTitlesOfTable(QStringLiteral("missing")).isEmpty());
    EXPECT_EQ(ZivSQLiteHelper::getTotalNumberOfRowsOfTable(QStringLiteral("quiz"), false), 3);
    EXPECT_EQ(ZivSQLiteHelper::getTotalNumberOfRowsOfTable(QStringLiteral("my_score"), true), 0);
    // The quote in this name would end a quoted identifier if it were pasted in as it is, and the
    // rest would run as SQL. It has to be taken as the name of a table that does not exist, which
    // counts 0 rows; the next line shows that quiz still has its 3.
    EXPECT_EQ(ZivSQLiteHelper::getTotalNumberOfRowsOfTable(QStringLiteral("x\"; DROP TABLE quiz; --"), false), 0);
    EXPECT_EQ(ZivSQLiteHelper::getTotalNumberOfRowsOfTable(QStringLiteral("quiz"), false), 3);
    EXPECT_TRUE(ZivSQLiteHelper::closeDatabase());
    EXPECT_FALSE(ZivSQLiteHelper::executeQuery(QStringLiteral("SELECT 1"))); // closed stays closed, safely
}

// The command-line shell with the passphrase and the app read each other's files.
QString runShell(const QString &path, const QString &commands)
{
    QProcess shell;
    shell.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), path});
    // The key has to be the first statement, before anything reads the file. It is put between
    // single quotes as it stands, so the passphrase must not contain one.
    shell.write(QStringLiteral("PRAGMA key = '%1';\n").arg(QString::fromLatin1(ZivSQLiteHelper::kPassphrase)).toUtf8());
    shell.write(commands.toUtf8());
    // Ends the shell's input, which makes it finish; with the channel open the wait below would
    // last for its full minute.
    shell.closeWriteChannel();
    shell.waitForFinished(60000);
    return QString::fromUtf8(shell.readAllStandardOutput()).trimmed();
}

TEST_F(Database, ShellOpensTheUserDatabaseTheAppWrote)
{
    openBoth();
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(SQLStatement{QStringLiteral("INSERT INTO my_score (score, level, date) VALUES (?, ?, ?)"),
                                                           {42, 2, QStringLiteral("2026-12-12")}}));
    // Closing the last connection moves the write-ahead log into the main file, and the shell then
    // opens a database that the app no longer holds.
    ASSERT_TRUE(ZivSQLiteHelper::closeDatabase());
    EXPECT_EQ(runShell(ZivSQLiteHelper::userDatabasePath(), QStringLiteral("SELECT score || '|' || date FROM my_score;\n")),
              "42|2026-12-12");
    // Without the passphrase the shell sees no database.
    QProcess plain;
    plain.start(QStringLiteral("sqlcipher"), {QStringLiteral("-batch"), ZivSQLiteHelper::userDatabasePath(),
                                              QStringLiteral("SELECT count(*) FROM my_score;")});
    plain.waitForFinished(60000);
    EXPECT_THAT(QString::fromUtf8(plain.readAllStandardError()).toStdString(), ::testing::HasSubstr("not a database"));
}

TEST_F(Database, AppReadsAUserDatabaseTheShellMade)
{
    // The shell creates the file before the app starts, so openBoth() finds a database at the path
    // and does not copy the template.
    runShell(ZivSQLiteHelper::userDatabasePath(),
             QStringLiteral("CREATE TABLE lesson_complete (id INTEGER PRIMARY KEY AUTOINCREMENT, lesson_id INTEGER, finished_count "
                            "INTEGER, last_updated DATETIME);\nINSERT INTO lesson_complete (lesson_id, finished_count) VALUES (9, 2);\n"));
    openBoth();
    const SQLRows rows = user(QStringLiteral("SELECT lesson_id, finished_count, last_updated FROM lesson_complete"));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().value("lesson_id"), "9");
    // The insert left this column out, so it is NULL and arrives as the same "<null>" text that
    // content rows use.
    EXPECT_EQ(rows.first().value("last_updated"), "<null>");
}

// A file keyed once is keyed again from what the process remembers of it; a copy of it too. The
// remembered key is that of the passphrase and the file: another passphrase still finds no database.
TEST_F(Database, AFileAndItsCopyOpenWithTheirPassphraseOnly)
{
    const QString first = kit::AppPaths::dataDirectory() + QStringLiteral("/keyed.sqlite");
    const QString copy = kit::AppPaths::dataDirectory() + QStringLiteral("/keyed-copy.sqlite");
    {
        sqlite::Database db;
        ASSERT_TRUE(db.open(first, "first passphrase")) << qPrintable(db.error());
        ASSERT_TRUE(db.exec(QStringLiteral("CREATE TABLE t (v TEXT); INSERT INTO t VALUES ('kept');")));
    }
    // SQLCipher keeps the salt for its key derivation at the start of the file, so the copy has
    // the same salt and a key worked out for one fits the other.
    ASSERT_TRUE(QFile::copy(first, copy));
    for (const QString &path : {first, copy}) {
        QString error;
        // Returns a raw handle that the caller has to close. That happens before the rows are
        // asserted, so a failed check does not leave it open.
        sqlite3 *db = sqlite::openKeyed(path, "first passphrase", sqlite::OpenMode::ReadOnly, &error);
        ASSERT_TRUE(db) << qPrintable(error);
        const SQLRows rows = sqlite::query(db, {QStringLiteral("SELECT v FROM t"), {}});
        sqlite3_close(db);
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows.first().value(QStringLiteral("v")), QStringLiteral("kept"));
        // Tried after the right passphrase has opened the file, when a key is already remembered;
        // a lookup by file alone would let the wrong passphrase in.
        EXPECT_FALSE(sqlite::openKeyed(path, "second passphrase", sqlite::OpenMode::ReadOnly, &error));
        EXPECT_THAT(error.toStdString(), ::testing::HasSubstr(kDamaged));
    }
}

TEST_F(Database, WithoutAnOldDatabaseNothingIsCarriedOver)
{
    // No value means that there was no old database, which a caller can tell from an old one that
    // holds no rows.
    EXPECT_FALSE(ZivSQLiteHelper::saveDataFromOldDatabase().has_value());
    openBoth();
    EXPECT_EQ(ZivSQLiteHelper::getTotalNumberOfRowsOfTable(QStringLiteral("lesson_complete"), true), 0);
}

TEST_F(Database, OldDatabaseIsCarriedOverAndThenDeleted)
{
    const QString old = ZivSQLiteHelper::oldDatabasePath();
    // The file goes to the path where the helper looks for an old database.
    ASSERT_TRUE(QFile::copy(fixtureFolder() + QStringLiteral("/crypted.sqlite"), old));
    LogCapture log;
    const auto data = ZivSQLiteHelper::saveDataFromOldDatabase();
    ASSERT_TRUE(data.has_value());
    EXPECT_EQ(data->value("progress").size(), 2);
    EXPECT_EQ(data->value("dialogues").size(), 2); // the line without a recording stays behind
    openBoth();
    EXPECT_TRUE(ZivSQLiteHelper::tranzitionToV2(*data));
    // The old file is removed only once its data is stored, as the next test shows from the
    // failing side.
    EXPECT_FALSE(QFileInfo::exists(old));

    const SQLRows lessons = user(QStringLiteral("SELECT lesson_id, finished_count FROM lesson_complete ORDER BY lesson_id"));
    ASSERT_EQ(lessons.size(), 2);
    EXPECT_EQ(lessons[0].value("lesson_id"), "3");
    EXPECT_EQ(lessons[1].value("lesson_id"), "7");
    EXPECT_EQ(lessons[1].value("finished_count"), "1");
    const SQLRows lines = user(QStringLiteral("SELECT dialogue_id, recorded_audio, sentence_id FROM dialogue_complete ORDER BY sentence_id"));
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].value("recorded_audio"), "record_dialogue_1_10_1.mp3");
    EXPECT_EQ(lines[1].value("recorded_audio"), "Bob's take.mp3"); // a quote in a name no longer breaks the insert
    EXPECT_EQ(user(QStringLiteral("SELECT recorded_audio, mode FROM dialogue_recorded")).value(0).value("recorded_audio"), "Lesson 3.m4a");
    // The logged statement has the values filled in, here lesson 3 with a count of 1, and ends
    // with 1 for success.
    EXPECT_TRUE(log.contains(QStringLiteral(
        "Query INSERT INTO lesson_complete(lesson_id, finished_count, last_updated) VALUES(3, 1, datetime('now','localtime')) executed: 1")));
}

TEST_F(Database, FailedCarryOverKeepsTheOldDatabase)
{
    const QString old = ZivSQLiteHelper::oldDatabasePath();
    ASSERT_TRUE(QFile::copy(fixtureFolder() + QStringLiteral("/crypted.sqlite"), old));
    const auto data = ZivSQLiteHelper::saveDataFromOldDatabase();
    ASSERT_TRUE(data.has_value());
    openBoth();
    // One of the carry-over's target tables is taken away, so its insert fails while those into
    // the other tables could succeed.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("DROP TABLE dialogue_recorded")));
    LogCapture log;
    EXPECT_FALSE(ZivSQLiteHelper::tranzitionToV2(*data));
    EXPECT_TRUE(QFileInfo::exists(old));
    EXPECT_TRUE(log.contains(QStringLiteral("executed: 0")));
    // Nothing half-done stays behind: the next start carries the kept file over once, whole.
    EXPECT_EQ(ZivSQLiteHelper::getTotalNumberOfRowsOfTable(QStringLiteral("lesson_complete"), true), 0);
    EXPECT_EQ(ZivSQLiteHelper::getTotalNumberOfRowsOfTable(QStringLiteral("dialogue_complete"), true), 0);
}

TEST_F(Database, CarryOverRunsNoInsertWhenItsTransactionCannotBegin)
{
    const QString old = ZivSQLiteHelper::oldDatabasePath();
    ASSERT_TRUE(QFile::copy(fixtureFolder() + QStringLiteral("/crypted.sqlite"), old));
    const auto data = ZivSQLiteHelper::saveDataFromOldDatabase();
    ASSERT_TRUE(data.has_value());
    openBoth();
    // A transaction already open on the connection makes the carry-over's BEGIN fail.
    ZivSQLiteHelper::Transaction outer;
    ASSERT_TRUE(outer.isActive());
    // Gives the outer transaction work of its own, so that the end of the test can tell whether
    // the failed carry-over rolled it back.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("INSERT INTO my_score (score, level, date) VALUES (1, 1, '2026-12-12')")));
    LogCapture log;
    EXPECT_FALSE(ZivSQLiteHelper::tranzitionToV2(*data));
    // Looks for the text without its result number, so neither a successful nor a failed insert
    // may have been logged.
    EXPECT_FALSE(log.contains(QStringLiteral("executed:"))) << qPrintable(log.lines().join('\n'));
    EXPECT_TRUE(QFileInfo::exists(old));
    // The transaction it could not begin is left alone, its own work included.
    EXPECT_TRUE(outer.commit());
    EXPECT_EQ(ZivSQLiteHelper::getTotalNumberOfRowsOfTable(QStringLiteral("my_score"), true), 1);
    EXPECT_EQ(ZivSQLiteHelper::getTotalNumberOfRowsOfTable(QStringLiteral("lesson_complete"), true), 0);
}

// Each thread notes the id it received for each count. If another insert came between an insert
// and the reading of its id, a note would carry the id of a different row, which the comparison at
// the end finds.
TEST_F(Database, InsertAndItsIdAreOneStepAcrossThreads)
{
    openBoth();
    ASSERT_TRUE(Note::createTable());
    constexpr int kThreads = 4;
    constexpr int kPerThread = 150;
    // Sized before the threads start and not resized afterwards; each thread appends only to its
    // own inner list, so no lock is needed.
    std::vector<std::vector<std::pair<int, int>>> saved(kThreads); // (count, id)
    std::vector<std::unique_ptr<QThread>> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back(QThread::create([t, &saved] {
            for (int i = 0; i < kPerThread; ++i) {
                Note note;
                // Unique across the threads because 150 is far below 10000: the fourth note of
                // thread 2 has the count 20003.
                note.count = t * 10000 + i;
                if (note.saveObject())
                    saved[t].push_back({note.count, note.objectId()});
            }
        }));
        threads.back()->start();
    }
    for (auto &thread : threads)
        ASSERT_TRUE(thread->wait(60000));
    std::set<int> ids;
    for (const auto &list : saved) {
        // Failed saves are not recorded by the threads, so a list shorter than 150 reveals them
        // here.
        ASSERT_EQ(int(list.size()), kPerThread);
        for (const auto &[count, id] : list) {
            EXPECT_TRUE(ids.insert(id).second) << "id " << id << " given twice";
            const std::optional<Note> stored = Note::getObjectById(id);
            ASSERT_TRUE(stored.has_value());
            // Looks the row up by the id the record was given; its count must be the one saved
            // with it, such as 20003 for the fourth note of thread 2.
            EXPECT_EQ(stored->count, count) << "record took row " << id << " of another record";
        }
    }
}

} // namespace
