// The user-data sync of a large backlog against the local server: 10,000 stored learning-unit logs
// of a newly registered guest sent by one forced sync ("user/sync"), from the request's start to its
// reply merged and the sent logs deleted. Its yardstick, measured in the same iteration: a plain
// bulk insert of the same 10,000 rows into the same user database in one transaction. Target: the
// sync takes at most twice the bulk insert.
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

// The 10,000 attempts as the lessons store them, in one transaction: the yardstick.
bool bulkInsertLogs()
{
    ZivSQLiteHelper::Transaction transaction;
    for (int i = 0; i < kLogs; ++i) {
        LearningUnitLog log;
        log.setTargetLanguage(2);
        log.setUnitType(i % 6);
        log.setUnitId(QString::number(1 + i % 400));
        log.setStars(i % 4);
        log.setScore(10);
        log.setTimeSpent(61.5);
        log.setFinished(true);
        if (!log.saveObject())
            return false;
    }
    return transaction.commit();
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
    double bulkSeconds = 0, syncSeconds = 0, serverCpu = 0, appCpu = 0;
    for (auto _ : state) {
        ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM learning_unit_log"));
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
        bulkSeconds += bulk;
        syncSeconds += sync;
    }
    if (state.iterations() > 0 && bulkSeconds > 0) {
        state.counters["logs"] = kLogs;
        state.counters["bulk_insert_ms"] = 1000 * bulkSeconds / double(state.iterations());
        state.counters["sync_ms"] = 1000 * syncSeconds / double(state.iterations());
        state.counters["sync_app_cpu_ms"] = 1000 * appCpu / double(state.iterations());
        state.counters["sync_server_cpu_ms"] = 1000 * serverCpu / double(state.iterations());
        state.counters["ratio"] = syncSeconds / bulkSeconds;
    }
    state.SetLabel("target: ratio at most 2 (sync / bulk insert)");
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
