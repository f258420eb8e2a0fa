// The user-data sync of a large backlog against the local server: 10,000 stored learning-unit logs
// of a newly registered guest sent by one forced sync ("user/sync"), from the request's start to its
// reply merged and the sent logs deleted. Its anchor, measured in the same iteration: SQLite's own
// insert of the same 10,000 rows into the same user database, one prepared statement reset and
// bound again for each row, in one transaction: the least any sync that stores them could take.
// Target: the sync takes at most four times the anchor. Beside it, the app's own bulk insert of
// the same rows (one record saved after another, as the lessons save them).
//
// The local server is the built `devserver` (beside the benchmarks' folder), started on a free
// loopback port with its store in a temporary folder, as `make run` starts it; the app's clock
// runs in real time, so the reply's blocks run through the event loop.
#include "FixtureDatabases.h"

#include "progress/LearningUnitLog.h"
#include "server/ServerAddresses.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/SQLite.h"

#include "kit/foundation/UserDefaults.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QEventLoop>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <ctime>
#include <memory>
#include <unistd.h>

namespace {

constexpr int kLogs = 10000;

QProcess *gServer = nullptr;
QString gServerUrl;

// Turns the event loop until `done()` holds or `milliseconds` passed.
template <typename Done>
bool waitFor(Done done, int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    QTimer wake;
    wake.start(5);
    QEventLoop loop;
    while (!done() && !deadline.hasExpired())
        loop.processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// The built local server on a free port of 127.0.0.1, its store in `dataDir`; the address it
// listens on, empty when it did not start.
QString startServer(const QString &dataDir)
{
    gServer = new QProcess;
    gServer->setProgram(QCoreApplication::applicationDirPath() + QStringLiteral("/../devserver"));
    gServer->setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--data-dir"), dataDir});
    gServer->setProcessChannelMode(QProcess::SeparateChannels);
    gServer->start();
    QByteArray out;
    const QRegularExpression listening(QStringLiteral("listening on (http://127\\.0\\.0\\.1:\\d+)"));
    QString url;
    waitFor(
        [&] {
            out += gServer->readAllStandardOutput();
            const auto match = listening.match(QString::fromUtf8(out));
            if (match.hasMatch())
                url = match.captured(1);
            return !url.isEmpty() || gServer->state() == QProcess::NotRunning;
        },
        20000);
    if (url.isEmpty())
        std::fprintf(stderr, "the local server did not start: %s\n", gServer->readAllStandardError().constData());
    return url;
}

void stopServer()
{
    if (!gServer)
        return;
    gServer->terminate();
    if (!gServer->waitForFinished(5000))
        gServer->kill();
    gServer->waitForFinished(5000);
    delete gServer;
    gServer = nullptr;
}

LearningUnitLog benchLog(int i)
{
    LearningUnitLog log;
    log.setTargetLanguage(2);
    log.setUnitType(i % 6);
    log.setUnitId(QString::number(1 + i % 400));
    log.setStars(i % 4);
    log.setScore(10);
    log.setTimeSpent(61.5);
    log.setFinished(true);
    return log;
}

// The 10,000 attempts as the lessons store them, in one transaction.
bool bulkInsertLogs()
{
    ZivSQLiteHelper::Transaction transaction;
    for (int i = 0; i < kLogs; ++i) {
        LearningUnitLog log = benchLog(i);
        if (!log.saveObject())
            return false;
    }
    return transaction.commit();
}

// One value of the anchor's rows, converted before the timing: SQLite is handed exactly what it
// stores.
struct AnchorValue
{
    int type = SQLITE_NULL;
    qint64 integer = 0;
    double real = 0;
    QByteArray text;
};

QList<AnchorValue> anchorValues(const QVariantList &values)
{
    QList<AnchorValue> row;
    row.reserve(values.size());
    for (const QVariant &value : values) {
        AnchorValue converted;
        switch (value.typeId()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            converted.type = SQLITE_INTEGER;
            converted.integer = value.toLongLong();
            break;
        case QMetaType::Double:
            converted.type = SQLITE_FLOAT;
            converted.real = value.toDouble();
            break;
        case QMetaType::QString:
            converted.type = SQLITE_TEXT;
            converted.text = value.toString().toUtf8();
            break;
        default: break; // NULL
        }
        row << converted;
    }
    return row;
}

// The anchor: the same rows inserted by SQLite alone, on a connection of its own to the user
// database, through one prepared statement reset and bound again for each row, in one
// transaction; the seconds it took, or a negative number when it failed. The rows and the
// statement's text are the records' own insert (the values each record binds); they are deleted
// afterwards, outside the timing.
double anchorInsertSeconds()
{
    QString error;
    sqlite3 *db = sqlite::openKeyed(ZivSQLiteHelper::userDatabasePath(), ZivSQLiteHelper::kPassphrase, sqlite::OpenMode::ReadWrite, &error);
    if (!db) {
        std::fprintf(stderr, "the user database cannot be opened for the anchor: %s\n", qPrintable(error));
        return -1;
    }
    sqlite3_busy_timeout(db, 5000);
    // Written as the app's own connection writes (ZivSQLiteHelper): the write-ahead log synced at
    // checkpoints, not at every commit.
    sqlite3_exec(db, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    QList<QList<AnchorValue>> rows;
    rows.reserve(kLogs);
    QByteArray sql;
    for (int i = 0; i < kLogs; ++i) {
        const SQLStatement insert = benchLog(i).getInsertQuery();
        sql = insert.sql.toUtf8();
        rows << anchorValues(insert.values);
    }

    QElapsedTimer timer;
    timer.start();
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_stmt *stmt = nullptr;
    ok = ok && sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &stmt, nullptr) == SQLITE_OK;
    for (qsizetype i = 0; ok && i < rows.size(); ++i) {
        const QList<AnchorValue> &row = rows.at(i);
        for (int column = 0; column < row.size(); ++column) {
            const AnchorValue &value = row.at(column);
            switch (value.type) {
            case SQLITE_INTEGER: sqlite3_bind_int64(stmt, column + 1, value.integer); break;
            case SQLITE_FLOAT: sqlite3_bind_double(stmt, column + 1, value.real); break;
            case SQLITE_TEXT: sqlite3_bind_text(stmt, column + 1, value.text.constData(), int(value.text.size()), SQLITE_STATIC); break;
            default: sqlite3_bind_null(stmt, column + 1);
            }
        }
        ok = sqlite3_step(stmt) == SQLITE_DONE;
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    const double seconds = timer.nsecsElapsed() / 1e9;
    if (!ok)
        std::fprintf(stderr, "the anchor's insert failed: %s\n", sqlite3_errmsg(db));
    sqlite3_exec(db, "DELETE FROM learning_unit_log", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return ok ? seconds : -1;
}

// The CPU time the local server's process has used so far (user and system), in seconds.
double serverCpuSeconds()
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(gServer->processId()));
    if (!stat.open(QIODevice::ReadOnly))
        return 0;
    const QByteArray line = stat.readAll();
    // The fields after the command's closing parenthesis: utime and stime are the 12th and 13th.
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    return fields.size() > 12 ? (fields.at(11).toDouble() + fields.at(12).toDouble()) / double(sysconf(_SC_CLK_TCK)) : 0;
}

// The CPU time of this process so far, in seconds.
double ownCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

int storedLogs()
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(true, SQLStatement{QStringLiteral("SELECT COUNT(*) AS n FROM learning_unit_log"), {}});
    return rows.isEmpty() ? -1 : rows.first().value(QStringLiteral("n")).toInt();
}

bool registerGuest()
{
    bool done = false;
    UserManager::sharedManager().createGuestUserWithMotherLanguage(1, 2, [&] { done = true; }, [&] { done = true; });
    if (!waitFor([&] { return done; }, 20000) || !UserManager::sharedManager().isUserUploaded()) {
        std::fprintf(stderr, "the guest account was not made on the local server\n");
        return false;
    }
    return true;
}

void SyncTenThousandLogsAgainstLocalServer(benchmark::State &state)
{
    double anchorSeconds = 0, bulkSeconds = 0, syncSeconds = 0, serverCpu = 0, appCpu = 0;
    for (auto _ : state) {
        ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM learning_unit_log"));
        const double anchor = anchorInsertSeconds();
        if (anchor < 0) {
            state.SkipWithError("the anchor's rows could not be stored");
            break;
        }
        // A new guest account each time, so the server holds only this iteration's logs.
        if (!registerGuest()) {
            state.SkipWithError("no guest account");
            break;
        }
        QElapsedTimer timer;
        timer.start();
        if (!bulkInsertLogs()) {
            state.SkipWithError("the logs could not be stored");
            break;
        }
        const double bulk = timer.nsecsElapsed() / 1e9;

        int successes = 0, errors = 0;
        const double serverBefore = serverCpuSeconds(), appBefore = ownCpuSeconds();
        timer.restart();
        UserManager::sharedManager().syncUserDataFromFreshStart(true, true, [&] { ++successes; }, [&] { ++errors; });
        waitFor([&] { return successes + errors > 0; }, 120000);
        const double sync = timer.nsecsElapsed() / 1e9;
        serverCpu += serverCpuSeconds() - serverBefore;
        appCpu += ownCpuSeconds() - appBefore;
        if (successes != 1 || storedLogs() != 0) {
            state.SkipWithError("the sync failed or left logs behind");
            break;
        }
        state.SetIterationTime(sync);
        anchorSeconds += anchor;
        bulkSeconds += bulk;
        syncSeconds += sync;
    }
    if (state.iterations() > 0 && anchorSeconds > 0 && bulkSeconds > 0) {
        state.counters["logs"] = kLogs;
        state.counters["anchor_insert_ms"] = 1000 * anchorSeconds / double(state.iterations());
        state.counters["bulk_insert_ms"] = 1000 * bulkSeconds / double(state.iterations());
        state.counters["sync_ms"] = 1000 * syncSeconds / double(state.iterations());
        state.counters["sync_app_cpu_ms"] = 1000 * appCpu / double(state.iterations());
        state.counters["sync_server_cpu_ms"] = 1000 * serverCpu / double(state.iterations());
        state.counters["ratio"] = syncSeconds / anchorSeconds;
        state.counters["ratio_to_bulk_insert"] = syncSeconds / bulkSeconds;
    }
    state.SetLabel("target: ratio at most 4 (sync / SQLite's insert of the same rows with one statement)");
}
BENCHMARK(SyncTenThousandLogsAgainstLocalServer)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char **argv)
{
    QTemporaryDir folder;
    const int status = runBenchmarks(argc, argv, [&] {
        if (!openSampleCourse(folder.path(), 1, 2))
            return false;
        gServerUrl = startServer(folder.filePath(QStringLiteral("server")));
        if (gServerUrl.isEmpty())
            return false;
        ServerAddresses::setServerOverride(QUrl(gServerUrl));
        Util::setInternetConnectionActive(true);
        UserManager::sharedManager().reset();
        UserManager::sharedManager().setControllerManager(&ControllerManager::sharedManager());
        // The one-off payloads of older versions went long ago.
        kit::UserDefaults::standard().setBool(true, QStringLiteral("v3_streak"));
        kit::UserDefaults::standard().setBool(false, QStringLiteral("v4_shouldSendProgress"));
        kit::UserDefaults::standard().setBool(true, QStringLiteral("v4.6_weeklyLessonsFixSent"));
        return true;
    });
    stopServer();
    ZivSQLiteHelper::closeDatabase();
    return status;
}
