// The store under load: opening both encrypted databases (key derivation included), cached content
// lookups, and saving many records in one transaction. Runs on fixture databases in a temp folder.
#include "FixtureDatabases.h"

#include "store/Model.h"
#include "store/ZivSQLiteHelper.h"

#include "kit/foundation/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times three uses of the store through ZivSQLiteHelper's static functions. main prepares the
// fixture databases and points gFolder at its temp folder before a benchmark runs. Each benchmark
// then clears the data folder through freshDataFolder, opens what it needs and closes it again at
// the end, so the next one can delete the files. In these calls the argument false means the
// content database and true the user database, where BenchRecord rows are saved.
QTemporaryDir *gFolder = nullptr;

// A stored record with a little of everything.
class BenchRecord : public Model<BenchRecord>
{
public:
    // The function-local static is built on the first call and shared by later ones. Each field
    // pairs a column name with the member that holds its value, so a new column has to be added
    // here, in the CREATE TABLE text and in getInsertQuery.
    static const RecordClass &staticClass()
    {
        static const RecordClass cls(
            QStringLiteral("BenchRecord"),
            {objectIdField(), fields::make(QStringLiteral("text"), QStringLiteral("text"), &BenchRecord::text),
             fields::make(QStringLiteral("count"), QStringLiteral("count"), &BenchRecord::count), createdAtField(), updatedAtField(),
             dirtyField()},
            QStringLiteral("CREATE TABLE IF NOT EXISTS %1 ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, text TEXT, count INTEGER, "
                           "created_at INTEGER, updated_at INTEGER, dirty NUMERIC NOT NULL DEFAULT 1 )"),
            QString(), QStringList(), [] { return std::make_unique<BenchRecord>(); });
        return cls;
    }
    SQLStatement getInsertQuery() const override
    {
        // The values must stand in the order of the column names, one for each question mark. The
        // id is left out because AUTOINCREMENT assigns it, and both time columns take the save
        // timestamp.
        return statement(QStringLiteral("INSERT INTO %1 ( text, count, created_at, updated_at, dirty ) VALUES (?, ?, ?, ?, ?)"),
                         {text, count, saveTimestamp(), saveTimestamp(), int(dirty())});
    }
    QString text;
    int count = 0;
};

// Only the data subfolder is deleted; whatever else lies in the temp folder stays. Call it with
// the databases closed.
void freshDataFolder()
{
    const QString data = gFolder->path() + QStringLiteral("/data");
    QDir(data).removeRecursively();
    kit::AppPaths::setDataDirectory(data);
}

void OpenBothDatabases(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // The files of the previous round are closed before their folder is removed, and both
        // steps stay outside the measured time.
        ZivSQLiteHelper::closeDatabase();
        freshDataFolder(); // the user database is copied from the template each time
        state.ResumeTiming();
        if (!ZivSQLiteHelper::initializeSQLiteDBForUser(false) || !ZivSQLiteHelper::initializeSQLiteDBForUser(true))
            state.SkipWithError("cannot open the fixture databases");
    }
    ZivSQLiteHelper::closeDatabase();
}
BENCHMARK(OpenBothDatabases)->Unit(benchmark::kMillisecond);

void ThousandCachedContentLookups(benchmark::State &state)
{
    freshDataFolder();
    ZivSQLiteHelper::initializeSQLiteDBForUser(false);
    const QString sql = QStringLiteral("SELECT id, text, phonetic, category FROM word_sentence_de WHERE id = ?");
    // Reads ids 1 to 6 once before timing. The measured loop asks for 1 + i % 6, so i = 7 gives id
    // 2, and it never meets an id that was not read here.
    for (int id = 1; id <= 6; ++id)
        ZivSQLiteHelper::readFromDBForUser(false, SQLStatement{sql, {id}});
    qint64 rows = 0;
    for (auto _ : state) {
        for (int i = 0; i < 1000; ++i)
            rows += ZivSQLiteHelper::readFromDBForUser(false, SQLStatement{sql, {1 + i % 6}}).size();
    }
    benchmark::DoNotOptimize(rows);
    ZivSQLiteHelper::closeDatabase();
}
BENCHMARK(ThousandCachedContentLookups)->Unit(benchmark::kMicrosecond);

void SaveTenThousandRecordsInOneTransaction(benchmark::State &state)
{
    freshDataFolder();
    ZivSQLiteHelper::initializeSQLiteDBForUser(true);
    // The data folder was just emptied, so the table has to be made before the first save.
    BenchRecord::createTable();
    for (auto _ : state) {
        ZivSQLiteHelper::Transaction transaction;
        for (int i = 0; i < 10000; ++i) {
            BenchRecord record;
            record.text = QStringLiteral("record %1 with O'Brien's text").arg(i);
            record.count = i;
            if (!record.saveObject()) {
                state.SkipWithError("save failed");
                break;
            }
        }
        if (!transaction.commit())
            state.SkipWithError("commit failed");
        // Emptying the table is not timed, and it lets each round insert into an empty table
        // instead of one that grows by 10,000 rows.
        state.PauseTiming();
        BenchRecord::deleteAllObjects();
        state.ResumeTiming();
    }
    ZivSQLiteHelper::closeDatabase();
}
BENCHMARK(SaveTenThousandRecordsInOneTransaction)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    // The folder lives on main's stack and outlasts every benchmark run, so the plain pointer
    // stays valid while they use it.
    gFolder = &folder;
    if (!useFixtureDatabases(folder.path()))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
