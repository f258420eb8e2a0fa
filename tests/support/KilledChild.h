#pragma once

// What only a killed app leaves behind (a file half made, a setting not yet written) is real only
// after a real kill. A test runs one helper test of its own executable in a child process, on a data
// folder of the test's choosing; the child does its work, says it got as far as it must and waits;
// the test then kills it (SIGKILL: nothing of the child runs on its way out) and looks at what is
// left. The helper tests are named "DISABLED_..." so that they run only this way.

#include "support/Deadline.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <cstdio>
#include <cstdlib>

// The environment for a helper test of this executable run in a child process: this process's,
// without GoogleTest's sharding, which would have the child run its share of every test instead.
inline QProcessEnvironment childTestEnvironment()
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"GTEST_TOTAL_SHARDS", "GTEST_SHARD_INDEX", "GTEST_SHARD_STATUS_FILE"})
        environment.remove(QString::fromLatin1(name));
    return environment;
}

class KilledChild
{
public:
    // Starts the helper test `test` ("Suite.DISABLED_Name") on the data folder `dataFolder`;
    // `which` names the case for a helper that does one of several.
    KilledChild(const QString &test, const QString &dataFolder, const QString &which = QString())
    {
        QProcessEnvironment environment = childTestEnvironment();
        environment.insert(QString::fromLatin1(kFolderVariable), dataFolder);
        environment.insert(QString::fromLatin1(kCaseVariable), which);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start(QCoreApplication::applicationFilePath(),
                       {QStringLiteral("--gtest_filter=") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
    }
    ~KilledChild() { kill(); }
    KilledChild(const KilledChild &) = delete;
    KilledChild &operator=(const KilledChild &) = delete;

    // Waits in real time until the child says it got as far as it must, then kills it and waits
    // until it is gone. False when it ended before that or never got there.
    bool killWhenReached()
    {
        const bool reached = waitFor([this] { return saidReached() || process_.state() == QProcess::NotRunning; }) && saidReached();
        kill();
        return reached;
    }
    // What the child wrote, for a failure's message.
    QString output()
    {
        collect();
        return QString::fromLocal8Bit(output_);
    }

    // ---- In the child ----
    // The data folder and the case the test gave; empty in an ordinary run.
    static QString dataFolder() { return qEnvironmentVariable(kFolderVariable); }
    static QString which() { return qEnvironmentVariable(kCaseVariable); }
    // Tells the test that the child got as far as it must, and stays until it is killed. Should
    // the test end first, its end closes the child's input and the child ends too.
    [[noreturn]] static void reached()
    {
        std::fputs(kReached, stdout);
        std::fflush(stdout);
        while (std::fgetc(stdin) != EOF) {
        }
        std::_Exit(1);
    }

private:
    static constexpr const char *kFolderVariable = "ZENTRA_KILLED_CHILD_DATA_FOLDER";
    static constexpr const char *kCaseVariable = "ZENTRA_KILLED_CHILD_CASE";
    static constexpr const char *kReached = "\nkilled child: reached\n";

    void collect() { output_ += process_.readAll(); }
    bool saidReached()
    {
        collect();
        return output_.contains(kReached);
    }
    void kill()
    {
        if (process_.state() == QProcess::NotRunning)
            return;
        process_.kill();
        process_.waitForFinished(kRealWaitMilliseconds);
    }

    QProcess process_;
    QByteArray output_;
};
