// The course-builder tool as the build runs it: all problems reported, nothing half-written,
// the same content on every run.

#include "kit/BuildConfig.h"
#include "store/schema/ContentSchema.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The macro must expand to a string literal, because it is joined with the rest of the path at
// compile time. The tool is expected one folder above the generated resources.
const QString kBuilder = QStringLiteral(ZENTRA_GENERATED_RESOURCES "/../course-builder");
const QString kSources = QStringLiteral(ZENTRA_SOURCE_RESOURCES "/course");

struct BuilderRun
{
    int exitCode = -1;
    QString output;
};

// Blocks until the tool has ended. Standard output comes first and standard error after it, so a
// test can search for a message without knowing which stream carried it; the order between the two
// streams is lost.
BuilderRun runBuilder(const QString &sources, const QString &output)
{
    QProcess process;
    process.start(kBuilder, {sources, output});
    // The limit is 120000 ms, two minutes. Without the wait, the exit code and output would be
    // read while the tool was still running.
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError())};
}

// Copies the files directly inside the folder, not its subfolders. QFile::copy refuses to
// overwrite, so the target must not hold a file of the same name. ASSERT_TRUE needs a function
// returning void, and a failure leaves this helper only, not the test that called it.
void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    for (const QString &name : QDir(from).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(from + QLatin1Char('/') + name, to + QLatin1Char('/') + name));
}

// Every row of every table, in table and row order, as text.
QStringList dump(const QString &path)
{
    QStringList lines;
    sqlite3 *db = nullptr;
    // Read-only, so looking at a database can neither change nor create it. A failed open gives an
    // empty list.
    if (sqlite3_open_v2(QFile::encodeName(path).constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return lines;
    // The key has to be set before the first statement, since that is when the encrypted pages are
    // first read.
    sqlite3_key(db, ContentSchema::kPassphrase.data(), int(ContentSchema::kPassphrase.size()));
    QStringList tables;
    sqlite3_stmt *statement = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name", -1, &statement, nullptr);
    while (sqlite3_step(statement) == SQLITE_ROW)
        tables.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0))));
    sqlite3_finalize(statement);
    for (const QString &table : tables) {
        // A table name cannot be bound as a parameter, so it goes into the SQL text. The fixed row
        // order makes two dumps comparable line by line.
        sqlite3_prepare_v2(db, QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table).toUtf8().constData(), -1, &statement, nullptr);
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // The table name leads each line, so equal rows of different tables stay distinct. A
            // table t with the values 1 and NULL gives "t|1|"; NULL and empty text look the same.
            QStringList values{table};
            for (int i = 0; i < sqlite3_column_count(statement); ++i)
                values.append(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, i))));
            lines.append(values.join(QLatin1Char('|')));
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return lines;
}

TEST(CourseBuilder, TwoRunsWriteTheSameContent)
{
    QTemporaryDir first;
    QTemporaryDir second;
    const BuilderRun a = runBuilder(kSources, first.path());
    const BuilderRun b = runBuilder(kSources, second.path());
    ASSERT_EQ(a.exitCode, 0) << a.output.toStdString();
    ASSERT_EQ(b.exitCode, 0) << b.output.toStdString();
    const QStringList rows = dump(first.filePath(QStringLiteral("appDataCrypt.sqlite")));
    // Two empty dumps would be equal too, so the row count is checked before the comparison.
    EXPECT_GT(rows.size(), 5000);
    EXPECT_EQ(rows, dump(second.filePath(QStringLiteral("appDataCrypt.sqlite"))));
    EXPECT_FALSE(QFile::exists(first.filePath(QStringLiteral("appDataCrypt.sqlite.part"))));
}

TEST(CourseBuilder, BrokenSourcesFailWithEveryProblemAndKeepTheOldDatabase)
{
    QTemporaryDir work;
    const QString sources = work.filePath(QStringLiteral("course"));
    // The real sources are copied so that the added file is the only difference from a course that
    // builds.
    copyFolder(kSources, sources);
    // Two independent faults: a quiz that names a missing word, and a word without its Korean text.
    QFile extra(sources + QStringLiteral("/99-broken.txt"));
    ASSERT_TRUE(extra.open(QIODevice::WriteOnly));
    extra.write("category 99\n  name.en = Broken\n  vocabulary = 9901\n"
                "word 9901\n  en = broken\n  us = broken\n  es = roto\n  de = kaputt\n  fr = cassé\n  ja = 壊れた | kowareta\n  ar = مكسور | maksūr\n"
                "lesson 991 Broken\n  quiz type=3 word=9901 other=9999\n");
    extra.close();
    const QString output = work.filePath(QStringLiteral("out"));
    QDir().mkpath(output);
    QFile old(output + QStringLiteral("/appDataCrypt.sqlite"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("the database of the last good build");
    old.close();

    const BuilderRun run = runBuilder(sources, output);
    EXPECT_EQ(run.exitCode, 1);
    // Finding both messages in one run shows that the tool does not stop at the first problem.
    EXPECT_TRUE(run.output.contains(QLatin1String("other word 9999 does not exist"))) << run.output.toStdString();
    EXPECT_TRUE(run.output.contains(QLatin1String("word 9901 has no \"ko\" text"))) << run.output.toStdString();
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("the database of the last good build"));
    // The failed run must not leave the second database behind either.
    EXPECT_FALSE(QFile::exists(output + QStringLiteral("/userDataCrypt.sqlite")));
}

TEST(CourseBuilder, MissingSourceFolderIsAnError)
{
    QTemporaryDir output;
    const BuilderRun run = runBuilder(QStringLiteral("/nonexistent/course"), output.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.output.contains(QLatin1String("no such folder"))) << run.output.toStdString();
}

} // namespace
