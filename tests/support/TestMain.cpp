// The one main of every test executable: a Qt application on the offscreen platform, a fresh
// data folder (documents, caches, user defaults) and fresh process-wide state for each test, and
// the main-thread contract enforced: main-thread-only code reached from another thread fails the
// running test, as does any other broken contract a soft check (KIT_CHECK) catches.

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Check.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/MainThread.h"
#include "store/schema/SQLite.h"
#include "support/ProcessState.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

void failTheRunningTest(const kit::MainThreadViolation &violation)
{
    ADD_FAILURE_AT(violation.file, violation.line) << violation.function << " was called off the main thread";
}

void failTheRunningTestOnCheck(const kit::CheckFailure &failure)
{
    ADD_FAILURE_AT(failure.file, failure.line) << failure.function << ": check failed: " << failure.condition;
}

class FreshDataFolder : public ::testing::EmptyTestEventListener
{
public:
    void OnTestStart(const ::testing::TestInfo &) override
    {
        resetProcessState();
        folder_ = std::make_unique<QTemporaryDir>();
        kit::AppPaths::setDataDirectory(folder_->path());
    }
    void OnTestEnd(const ::testing::TestInfo &info) override
    {
        // Work a test left on the background queues (a search index being written, say) finishes
        // before its data folder goes and the next test resets the process; a process that ended
        // with it still running would tear the libraries down under it.
        if (!kit::DispatchQueue::waitForBackgroundWork(30000))
            ADD_FAILURE() << "background work still running 30 s after the test";
        if (info.result() && info.result()->Failed() && qEnvironmentVariableIsSet("ZENTRA_KEEP_TEST_DATA")) {
            folder_->setAutoRemove(false);
            std::fprintf(stderr, "test data kept in %s\n", qPrintable(folder_->path()));
        }
        folder_.reset();
    }

private:
    std::unique_ptr<QTemporaryDir> folder_;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Nothing a test does may touch the real home folder.
    QTemporaryDir home;
    qputenv("XDG_DATA_HOME", home.path().toUtf8() + "/data");
    qputenv("XDG_CONFIG_HOME", home.path().toUtf8() + "/config");
    qputenv("XDG_CACHE_HOME", home.path().toUtf8() + "/cache");
    // The sound server's client library, which espeak-ng loads even when it only writes a file,
    // finds no runtime folder under that fresh home and makes one in /tmp under a name drawn from
    // rand(), stepping past every such folder earlier processes left. espeak-ng's voices draw
    // their breath noise from the same sequence, so without a fixed folder the speech a test
    // synthesizes differed from run to run (and a folder was left behind each time).
    qputenv("PULSE_RUNTIME_PATH", home.path().toUtf8() + "/pulse");

    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentra"));
    QApplication::setOrganizationName(QStringLiteral("Zentra"));
    // The keys of the fixtures' databases are made once for all test processes of this build.
    sqlite::setKeyFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/database-keys"));
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshDataFolder);
    kit::setMainThreadViolationHandler(failTheRunningTest);
    kit::setCheckFailureHandler(failTheRunningTestOnCheck);
    return RUN_ALL_TESTS();
}
