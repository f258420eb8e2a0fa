// Getting a daily or weekly lesson onto the device against the local server: the stored rows, the
// archive checked and unpacked under Documents/DailyLesson, what the delegate hears, the one error
// alert at a time, the reports of failed steps, cancelling, and a valid lesson starting offline.
#include "server/ContentServerTest.h"
#include "support/Alerts.h"
#include "support/Deadline.h"
#include "support/LogCapture.h"

#include "AppServices.h"
#include "periodic/PeriodicLessonController.h"
#include "periodic/PeriodicLessonDelegate.h"
#include "server/ServerAddresses.h"

#include "kit/foundation/AppPaths.h"
#include "kit/screens/AlertView.h"
#include "kit/services/Reachability.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QHostAddress>
#include <QTcpServer>
#include <QJsonArray>
#include <QJsonDocument>
#include <gtest/gtest.h>

using servertest::ContentServerTest;

namespace {

// The keys the local server holds lessons of.
const QString kDay = QStringLiteral("2026-12-1");
// Weekly lessons are keyed by year and a second number, daily ones by year, month and day without
// zero padding. Both travel through requests, rows and reports as plain text.
const QString kWeek = QStringLiteral("2026-49");

// Builds the path under which the server records a lesson request, so it serves both to count
// requests and to aim a fault. Type 0 gives daily and any other value weekly: type 0 with
// 2026-12-1 becomes /v1/ios/resources/periodic-lesson/daily/2026-12-1.
QString lessonRequest(int type, const QString &key)
{
    return QStringLiteral("/v1/ios/resources/periodic-lesson/%1/%2").arg(type == 0 ? QStringLiteral("daily") : QStringLiteral("weekly"), key);
}

// What the controller told its delegate, in order.
struct Probe : PeriodicLessonDelegate
{
    void startLoadingData() override { events << QStringLiteral("start"); }
    // Progress calls are only counted and kept out of events, since their number depends on how
    // the download arrives. That lets the tests compare the event list exactly.
    void updatedLoadingDataWithProgress(float) override { ++progressSteps; }
    void stopLoadingData() override { events << QStringLiteral("stop"); }
    void startPeriodicLessonWithType(int type) override { events << QStringLiteral("play %1").arg(type); }
    QStringList events;
    int progressSteps = 0;
    // True once either kind of lesson has started since events was last cleared. fetch() relies on
    // this to know that a request ended well.
    bool played() const { return events.contains(QStringLiteral("play 0")) || events.contains(QStringLiteral("play 1")); }
};

// Gives each test a fresh controller that reports to probe_, on top of the local server fixture.
// Network status is simulated and time moves through clock_, so a test decides when delayed work
// may run.
class PeriodicFetch : public ContentServerTest
{
protected:
    void SetUp() override
    {
        ContentServerTest::SetUp();
        AppServices::install();
        PeriodicLessonController::checkForTableUpdates();
        // The simulated status keeps the result independent of the machine's own network. Offline
        // tests override it after this point.
        kit::Reachability::setSimulatedStatus(kit::Reachability::Status::ReachableViaWiFi);
        window_.makeKeyAndVisible();
        clock_.advance(0);
        controller_ = std::make_unique<PeriodicLessonController>();
        // The probe is handed over by address, so it must outlive the controller. It does:
        // TearDown resets the controller, and probe_ is also declared before controller_, which
        // makes it the later of the two to be destroyed.
        controller_->setDelegate(&probe_);
        folder_ = kit::AppPaths::documentsDirectory() + QStringLiteral("/DailyLesson");
    }
    // The order matters: alerts are dismissed while the controller still exists, then the
    // controller goes, and the clock moves on once more so that work due by then runs before the
    // base fixture is torn down.
    void TearDown() override
    {
        dismissAlerts();
        controller_.reset();
        clock_.advance(1);
        // The simulated status is static and would carry over into the next test, so it is cleared
        // here.
        kit::Reachability::setSimulatedStatus(std::nullopt);
        ContentServerTest::TearDown();
    }

    // Asks for a lesson and waits until it plays or an alert shows (or the delegate hears that
    // loading stopped, for a cancel).
    void fetch(int type, const QString &key)
    {
        // Only the events start afresh with each fetch; progressSteps keeps adding up over the
        // whole test.
        probe_.events.clear();
        controller_->getLessonWithType(type, key);
        // An alert that is already on screen satisfies this wait at once. A test that fetches
        // again after a failure therefore has to dismiss the old alert first if it wants to wait
        // for the new outcome.
        EXPECT_TRUE(settleOn(clock_, [&] { return probe_.played() || !kit::AlertView::visibleAlerts().empty(); }));
        EXPECT_TRUE(waitForPendingWork(clock_)); // nothing more comes
    }
    // Collects the failure reports the server received, one entry for each request. A request
    // without a resource_error object still yields an empty entry, so size() counts requests and
    // not just well-formed reports.
    QList<QJsonObject> reports()
    {
        QList<QJsonObject> forms;
        for (const QJsonObject &request : requestsTo(QStringLiteral("data/resource-error")))
            forms << request.value(QStringLiteral("body")).toObject().value(QStringLiteral("resource_error")).toObject();
        return forms;
    }
    // Paths are relative to the lesson folder, and a missing folder gives an empty list.
    // Directories are not listed, so an empty folder left behind does not show up here.
    QStringList unpackedFiles() const
    {
        QStringList files;
        QDirIterator it(folder_, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(folder_).relativeFilePath(it.next());
        // QDirIterator promises no order, so the list is sorted to be comparable with a literal
        // one.
        files.sort();
        return files;
    }

    kit::Window window_{kit::Device::Class::Phone};
    Probe probe_;
    std::unique_ptr<PeriodicLessonController> controller_;
    QString folder_;
};

} // namespace

TEST_F(PeriodicFetch, AFetchedLessonIsStoredUnpackedMarkedValidAndStarted)
{
    LogCapture log;
    fetch(0, kDay);
    // The exact list also rules out a second start or a second play. Loading is reported as
    // stopped before the lesson is started.
    EXPECT_EQ(probe_.events, (QStringList{"start", "stop", "play 0"}));
    EXPECT_GT(probe_.progressSteps, 0);
    EXPECT_TRUE(alertMessages().isEmpty());

    // The key and database_id are separate values: the key keeps its unpadded form 2026-12-1,
    // while database_id is the number 20261201. Deriving one by stripping the dashes from the
    // other would give 2026121.
    EXPECT_EQ(user(QStringLiteral("SELECT object_id, database_id, date, completed, valid FROM daily_lesson")),
              (SQLRows{{{"object_id", kDay}, {"database_id", "20261201"}, {"date", kDay}, {"completed", "0"}, {"valid", "1"}}}));
    // The other words are stored as one comma-separated text, in their given order, and b holds
    // the quiz's reversed flag as 0 or 1.
    EXPECT_EQ(user(QStringLiteral("SELECT word_id, quiz_type, other_word_list, b FROM daily_quiz")),
              (SQLRows{{{"word_id", "5201"}, {"quiz_type", "0"}, {"other_word_list", "5202,5212,5203"}, {"b", "0"}}}));
    // The three tables are joined without a condition, so a single result row also proves that
    // each holds exactly one row. Two quizzes with their two links would give four rows.
    EXPECT_EQ(user(QStringLiteral("SELECT l.lesson_id = d.id AS linked, l.quiz_id = q.id AS quiz FROM daily_lesson_quiz l, daily_lesson d, daily_quiz q")),
              (SQLRows{{{"linked", "1"}, {"quiz", "1"}}}));
    EXPECT_EQ(unpackedFiles(), (QStringList{"P_images/apple.jpg", "lessons_audio/lesson_en/apple.mp3"})) << "the archive itself is gone";
    EXPECT_TRUE(reports().isEmpty());

    const QStringList lines = log.lines();
    EXPECT_TRUE(lines.contains(QStringLiteral("PERIODIC LESSON: PeriodicLessonController:getLessonWithType:forDate: %1").arg(kDay)));
    EXPECT_TRUE(lines.contains(QStringLiteral("PERIODIC LESSON: PeriodicLessonController:getLessonWithType:forDate: reachable")));
    EXPECT_TRUE(lines.contains(QStringLiteral("PERIODIC LESSON: PeriodicLessonController: saveDataLocallyForDate")));
    EXPECT_TRUE(lines.contains(QStringLiteral("PERIODIC LESSON: PeriodicLessonController: persistData finished")));
    // Only the end of these lines is compared, because the text before it is not fixed here. The
    // checksum line and the extract line come from separate steps of the same download.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &l) { return l.endsWith(QLatin1String("downloadResource checksum success")); }));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const QString &l) { return l.endsWith(QLatin1String("downloadResource extract success")); }));
}

TEST_F(PeriodicFetch, AValidLessonStartsAtOnceEvenOffline)
{
    fetch(0, kDay);
    ASSERT_TRUE(probe_.played());
    // The number of requests so far is kept, so that the check at the end shows the second start
    // added none.
    const qsizetype asked = requestsTo(lessonRequest(0, kDay)).size();
    kit::Reachability::setSimulatedStatus(kit::Reachability::Status::NotReachable);
    // The connection is switched off in both places, the simulated Reachability status and Util's
    // own flag, so neither can make the app look online.
    Util::setInternetConnectionActive(false);

    LogCapture log;
    probe_.events.clear();
    // Called directly and not through fetch(), which would move the clock. The events are read
    // right after the call returns, so the lesson has to start within the call itself.
    controller_->getLessonWithType(0, kDay);
    // No start event comes, because nothing is loaded, but stop is still sent before play.
    EXPECT_EQ(probe_.events, (QStringList{"stop", "play 0"})) << "at once, without waiting";
    EXPECT_TRUE(log.lines().contains(QStringLiteral("PERIODIC LESSON: PeriodicLessonController: isLocalDailyLessonValid")));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("PERIODIC LESSON: PeriodicLessonController:getLessonWithType:forDate: not reachable")));
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(requestsTo(lessonRequest(0, kDay)).size(), asked);
}

TEST_F(PeriodicFetch, OfflineWithoutAStoredLessonTheNoConnectionAlertShows)
{
    kit::Reachability::setSimulatedStatus(kit::Reachability::Status::NotReachable);
    fetch(0, kDay);
    EXPECT_EQ(alertMessages(), QStringList{text("MESSAGE_NO_INTERNET_CONNECTION")});
    // The connection is checked before loading begins, so the delegate hears stop without a start.
    EXPECT_EQ(probe_.events, QStringList{"stop"});
    EXPECT_TRUE(requestsTo(lessonRequest(0, kDay)).isEmpty());
}

// Only one periodic lesson is kept at a time, across both kinds: storing the weekly one removes
// the daily lesson's row and its quizzes.
TEST_F(PeriodicFetch, AWeeklyLessonReplacesTheStoredDailyOne)
{
    fetch(0, kDay);
    fetch(1, kWeek);
    EXPECT_EQ(probe_.events.last(), QStringLiteral("play 1"));
    EXPECT_TRUE(user(QStringLiteral("SELECT id FROM daily_lesson")).isEmpty());
    EXPECT_TRUE(user(QStringLiteral("SELECT id FROM daily_quiz")).isEmpty());
    EXPECT_EQ(user(QStringLiteral("SELECT valid FROM weekly_lesson WHERE date = '%1'").arg(kWeek)).size(), 1);

    // The daily lesson is fetched again.
    fetch(0, kDay);
    // One request for each of the two daily fetches. With its row gone the daily lesson no longer
    // counts as valid, so it cannot start from the device.
    EXPECT_EQ(requestsTo(lessonRequest(0, kDay)).size(), 2);
    EXPECT_EQ(probe_.events.last(), QStringLiteral("play 0"));
}

// One way a fetch can fail, with what must be left behind. The two result fields are independent
// of where the fault acts: a fault on the lesson request may show only when the archive is checked
// or unpacked.
struct FaultCase
{
    const char *name;
    bool onArchive;        // the fault acts on the archive's download, else on the lesson request
    const char *fault;
    // Parsed with QJsonDocument and passed on as an object; an empty object means the fault takes
    // no options.
    const char *options;   // the fault's options, as JSON
    const char *report;    // the failed step the server hears of; nullptr: nothing reported
    // Decides whether one row with valid 0 or no row at all is expected. Rows are written before
    // the archive is taken in, so archive failures leave them there.
    bool lessonStored;     // the rows are there (not valid)
};

class PeriodicFault : public PeriodicFetch, public ::testing::WithParamInterface<FaultCase> {};

// Runs each fault through the same checks: one alert, no start, nothing unpacked, the expected
// rows and report, and then a clean second fetch that shows the failure left nothing in the way.
TEST_P(PeriodicFault, EndsInOneAlertAndTheLessonIsNotValid)
{
    const FaultCase &c = GetParam();
    const QString path = c.onArchive ? QStringLiteral("/periodic/daily/%1.zip").arg(kDay) : lessonRequest(0, kDay);
    // The count of 1 uses the fault up on the first fetch, so the second fetch at the end of the
    // test gets a proper reply.
    ASSERT_TRUE(server().setFault(path, QLatin1String(c.fault), 1, QJsonDocument::fromJson(c.options).object()));
    fetch(0, kDay);
    EXPECT_EQ(alertMessages(), QStringList{text("DIALOGUE_MESSAGE_ERROR")});
    EXPECT_FALSE(probe_.played());
    EXPECT_EQ(probe_.events.first(), QStringLiteral("start"));
    EXPECT_EQ(probe_.events.last(), QStringLiteral("stop"));
    const SQLRows stored = c.lessonStored ? SQLRows{{{"valid", "0"}}} : SQLRows{};
    EXPECT_EQ(user(QStringLiteral("SELECT valid FROM daily_lesson")), stored);
    if (!c.lessonStored) {
        EXPECT_TRUE(user(QStringLiteral("SELECT id FROM daily_quiz")).isEmpty());
    }
    // A stored row is not enough: with valid still 0 the lesson does not count as being on the
    // device.
    EXPECT_FALSE(PeriodicLessonController::isLocalLessonWithType(0, kDay));
    EXPECT_TRUE(unpackedFiles().isEmpty()) << "nothing unpacked, and nothing escaped into the documents";
    // An archive entry whose path climbs out of its folder could land beside Documents, where
    // unpackedFiles() does not look, so that place is checked on its own.
    EXPECT_FALSE(QFile::exists(QDir(kit::AppPaths::documentsDirectory()).absoluteFilePath(QStringLiteral("../outside.txt"))));
    EXPECT_FALSE(QFile::exists(kit::AppPaths::documentsDirectory() + QStringLiteral("/DailyLesson/data.zip")));
    if (!c.report) {
        EXPECT_TRUE(waitForPendingWork(clock_));
        EXPECT_TRUE(reports().isEmpty());
    } else {
        // The report may reach the server after the alert shows, so it is awaited. The wait for
        // pending work that follows gives a second, unwanted report time to arrive before the
        // count is checked.
        ASSERT_TRUE(settleOn(clock_, [&] { return reports().size() == 1; }));
        EXPECT_TRUE(waitForPendingWork(clock_));
        EXPECT_EQ(reports().size(), 1) << "one report a failure";
        const QJsonObject report = reports().first();
        EXPECT_EQ(report.value(QStringLiteral("error")).toString(), QLatin1String(c.report));
        EXPECT_EQ(report.value(QStringLiteral("type")).toString(), QStringLiteral("daily"));
        EXPECT_EQ(report.value(QStringLiteral("unit_id")).toString(), kDay);
    }

    // Dismissed, the next request fetches again from the start.
    dismissAlerts();
    clock_.advance(1);
    fetch(0, kDay);
    EXPECT_EQ(probe_.events.last(), QStringLiteral("play 0"));
}

// The cases fall into two groups. Up to database_id_not_a_number the reply itself is refused: no
// rows, no report. From wrong_checksum on, the rows are stored with valid 0 and the failed step is
// reported. The damaged archive and the entries leading out end in "save failed" and not in a
// checksum error, so their checksums match and unpacking is what stops them. The names become test
// names, which gtest limits to letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Faults, PeriodicFault,
    ::testing::Values(FaultCase{"request_fails", false, "status-500", "{}", nullptr, false},
                      FaultCase{"reply_not_json", false, "invalid-json", "{}", nullptr, false},
                      FaultCase{"reply_without_resource", false, "altered-lesson", R"({"omit": ["resource"]})", nullptr, false},
                      FaultCase{"reply_without_lesson", false, "altered-lesson", R"({"omit": ["lesson"]})", nullptr, false},
                      FaultCase{"lesson_without_quizzes", false, "altered-lesson", R"({"lesson": {"quizzes": []}})", nullptr, false},
                      FaultCase{"quizzes_not_a_list", false, "altered-lesson", R"({"lesson": {"quizzes": {"word_id": 5201}}})", nullptr, false},
                      FaultCase{"quiz_ids_as_text", false, "altered-lesson",
                                R"({"lesson": {"quizzes": [{"word_id": "5201", "quiz_type": 0, "other_words": null, "reversed": false}]}})",
                                nullptr, false},
                      FaultCase{"other_word_not_a_number", false, "altered-lesson",
                                R"({"lesson": {"quizzes": [{"word_id": 5201, "quiz_type": 0, "other_words": [5202, "x"], "reversed": false}]}})",
                                nullptr, false},
                      FaultCase{"database_id_not_a_number", false, "altered-lesson", R"({"lesson": {"database_id": "7"}})", nullptr, false},
                      FaultCase{"wrong_checksum", false, "wrong-md5", "{}", "checksum validation failed", true},
                      FaultCase{"no_checksum", false, "altered-lesson", R"({"resource": {"checksum": null}})", "checksum validation failed", true},
                      FaultCase{"archive_empty", true, "empty-body", "{}", "file data empty", true},
                      FaultCase{"archive_download_fails", true, "status-500", "{}", "download failed", true},
                      FaultCase{"damaged_archive", false, "truncated-archive", "{}", "save failed", true},
                      FaultCase{"entries_leading_out", false, "zip-slip", "{}", "save failed", true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(PeriodicFetch, AWrongChecksumReportsBothDigests)
{
    ASSERT_TRUE(server().setFault(lessonRequest(0, kDay), QStringLiteral("wrong-md5"), 1));
    fetch(0, kDay);
    ASSERT_TRUE(settleOn(clock_, [&] { return reports().size() == 1; }));
    const QJsonObject checksums =
        reports().first().value(QStringLiteral("data")).toArray().first().toObject().value(QStringLiteral("checksums")).toObject();
    const QString local = checksums.value(QStringLiteral("local")).toString();
    const QString sent = checksums.value(QStringLiteral("server")).toString();
    // An MD5 digest is 16 bytes, which makes 32 hexadecimal digits.
    EXPECT_EQ(local.size(), 32);
    EXPECT_EQ(sent.size(), 32);
    EXPECT_NE(local, sent);
    // The locally computed digest is reported in lower case.
    EXPECT_EQ(local, local.toLower());
}

// Counterpart to the wrong checksum: the digest sent differs only in letter case, so the
// comparison must ignore case and the lesson plays without a report.
TEST_F(PeriodicFetch, AChecksumInCapitalsIsTheSameDigest)
{
    ASSERT_TRUE(server().setFault(lessonRequest(0, kDay), QStringLiteral("upper-case-md5"), 1));
    fetch(0, kDay);
    EXPECT_EQ(probe_.events, (QStringList{"start", "stop", "play 0"}));
    EXPECT_TRUE(PeriodicLessonController::isLocalLessonWithType(0, kDay));
    EXPECT_TRUE(reports().isEmpty());
}

TEST_F(PeriodicFetch, QuizzesAreStoredInOrderWithTheirOtherWordsAndDirection)
{
    // The quizzes are sent out of word_id order, 5203, 5201, 5202, so that sorting by word would
    // be noticed. Null and an empty list of other words are both covered.
    ASSERT_TRUE(server().setFault(lessonRequest(0, kDay), QStringLiteral("altered-lesson"), 1,
                                  QJsonDocument::fromJson(R"({"lesson": {"quizzes": [
                                      {"word_id": 5203, "quiz_type": 3, "other_words": null, "reversed": true},
                                      {"word_id": 5201, "quiz_type": 0, "other_words": [5202, 5212], "reversed": false},
                                      {"word_id": 5202, "quiz_type": 1, "other_words": [], "reversed": false}]}})")
                                      .object()));
    fetch(0, kDay);
    ASSERT_TRUE(probe_.played());
    // Ordering by the link table's id shows the order in which the quizzes were linked to the
    // lesson. Null and [] both end up as an empty text, and reversed true becomes b = 1.
    EXPECT_EQ(user(QStringLiteral("SELECT q.word_id, q.quiz_type, q.other_word_list, q.b FROM daily_lesson_quiz l JOIN daily_quiz q ON q.id = "
                                  "l.quiz_id ORDER BY l.id")),
              (SQLRows{{{"word_id", "5203"}, {"quiz_type", "3"}, {"other_word_list", ""}, {"b", "1"}},
                       {{"word_id", "5201"}, {"quiz_type", "0"}, {"other_word_list", "5202,5212"}, {"b", "0"}},
                       {{"word_id", "5202"}, {"quiz_type", "1"}, {"other_word_list", ""}, {"b", "0"}}}));
}

// Keys must reach SQL as values and never as part of the statement. The lesson is stored directly,
// without the server, and the key is then read back and used again for the completion.
TEST_F(PeriodicFetch, AKeyWithQuotesAndSemicolonsIsStoredAsItIs)
{
    const QString key = QStringLiteral("2026-12-1'; DELETE FROM daily_lessons_completed; --");
    // This row is what the DELETE inside the key would remove if the key were run as SQL. It must
    // survive both the storing and the completion below.
    user(QStringLiteral("INSERT INTO daily_lessons_completed(target_language_id, date, finished_count) VALUES (1, '2026-11-30', 1)"));
    PeriodicLessonController::persistLessonWithType(0, QJsonDocument::fromJson(R"([{"word_id": 5201, "quiz_type": 0, "other_words": null,
                                                                                   "reversed": false}])").array(),
                                                    7, key);
    EXPECT_EQ(user(QStringLiteral("SELECT object_id, date FROM daily_lesson")), (SQLRows{{{"object_id", key}, {"date", key}}}));
    EXPECT_EQ(PeriodicLessonController::latestDateStringForLessonWithType(0), key);
    EXPECT_EQ(user(QStringLiteral("SELECT date FROM daily_lessons_completed")).size(), 1);
    // Completion takes no date: it is recorded for the lesson stored last, so the quoted key
    // passes through a second insert here.
    PeriodicLessonController::setCompletedLessonWithType(0);
    EXPECT_EQ(user(QStringLiteral("SELECT date, finished_count FROM daily_lessons_completed ORDER BY id")),
              (SQLRows{{{"date", "2026-11-30"}, {"finished_count", "1"}}, {{"date", key}, {"finished_count", "1"}}}));
}

TEST_F(PeriodicFetch, ACancelAfterTheArchiveArrivedLeavesTheLessonValidButUnstarted)
{
    const QString archive = QStringLiteral("/periodic/daily/%1.zip").arg(kDay);
    probe_.events.clear();
    // Started without fetch(), which would wait until the lesson plays; the cancel has to come
    // before that.
    controller_->getLessonWithType(0, kDay);
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(archive).isEmpty(); }));
    // Replies come in, but the app's clock stands: the archive is taken in, checked, unpacked and
    // marked valid off the main queue, while the start waits on it. Then the learner cancels.
    ASSERT_TRUE(waitFor([&] { return PeriodicLessonController::isLocalLessonWithType(0, kDay); }));
    controller_->cancel();
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_FALSE(probe_.played());
    EXPECT_EQ(probe_.events.last(), QStringLiteral("stop"));
    EXPECT_TRUE(alertMessages().isEmpty());
    // Cancelling stops the start but does not undo finished work: the files stay and the lesson
    // stays valid, which is why the next fetch below gets no start event and sends no request.
    EXPECT_EQ(unpackedFiles(), (QStringList{"P_images/apple.jpg", "lessons_audio/lesson_en/apple.mp3"}));

    // The next request plays it at once, without asking the server again.
    const qsizetype asked = requestsTo(lessonRequest(0, kDay)).size();
    fetch(0, kDay);
    EXPECT_EQ(probe_.events, (QStringList{"stop", "play 0"}));
    EXPECT_EQ(requestsTo(lessonRequest(0, kDay)).size(), asked);
}

TEST_F(PeriodicFetch, TwoFailuresShowOneAlertAndAfterItTheNextShowsAgain)
{
    // Three faulty replies cover the three requests of this test: the first fetch, the one made
    // while the alert is showing, and the one after it is dismissed.
    ASSERT_TRUE(server().setFault(lessonRequest(0, kDay), QStringLiteral("status-500"), 3));
    fetch(0, kDay);
    // Fails while the first alert is still up. The second failure must not stack another alert on
    // it.
    controller_->getLessonWithType(0, kDay);
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(kit::AlertView::visibleAlerts().size(), std::size_t(1));
    EXPECT_TRUE(controller_->isErrorAlertVisible());

    kit::testing::Driver(window_).tap(kit::AlertView::visibleAlerts().front()->buttonView(0));
    // Time has to pass after the tap before the alert counts as gone; only then can the next
    // failure show a new one.
    clock_.advance(1);
    EXPECT_FALSE(controller_->isErrorAlertVisible());
    fetch(0, kDay);
    EXPECT_EQ(kit::AlertView::visibleAlerts().size(), std::size_t(1));
}

TEST_F(PeriodicFetch, ACancelledFetchEndsQuietlyAndTheNextStartsOver)
{
    // The archive comes slowly, so the cancel falls into its download.
    const QString archive = QStringLiteral("/periodic/daily/%1.zip").arg(kDay);
    // The archive is spread over 600 ms in 4 pieces, which leaves time to cancel after its request
    // has arrived but before its last piece.
    ASSERT_TRUE(server().setFault(archive, QStringLiteral("slow-body"), 1, {{"duration_ms", 600}, {"pieces", 4}}));
    probe_.events.clear();
    controller_->getLessonWithType(0, kDay);
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(archive).isEmpty(); }));
    controller_->cancel();
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_FALSE(probe_.played());
    EXPECT_TRUE(alertMessages().isEmpty());
    EXPECT_TRUE(reports().isEmpty()) << "a cancelled download is not a failure";
    // The download never completed, so the lesson was not marked valid. The next fetch therefore
    // begins with start and asks the server a second time.
    EXPECT_FALSE(PeriodicLessonController::isLocalLessonWithType(0, kDay));

    fetch(0, kDay);
    EXPECT_EQ(probe_.events, (QStringList{"start", "stop", "play 0"}));
    EXPECT_EQ(requestsTo(lessonRequest(0, kDay)).size(), 2);
}

TEST_F(PeriodicFetch, AControllerGoneBeforeTheReplyTellsNoOne)
{
    controller_->getLessonWithType(0, kDay);
    // The controller is destroyed while its request is still open, so a late reply must not reach
    // the delegate or raise an alert.
    controller_.reset();
    EXPECT_TRUE(waitForPendingWork(clock_));
    // Start is sent from within getLessonWithType, before the controller goes. No stop follows,
    // unlike after cancel().
    EXPECT_EQ(probe_.events, QStringList{"start"});
    EXPECT_TRUE(alertMessages().isEmpty());
}

TEST_F(PeriodicFetch, AServerOutOfReachCountsAsNoConnection)
{
    EXPECT_TRUE(PeriodicLessonController::isServerReachable());
    // Kept so that the working address can be put back once the unreachable case has run.
    const QUrl running = ServerAddresses::serverOverride();
    // A loopback port nothing listens on.
    QTcpServer closed;
    // Listening without naming a port lets the system pick a free one. Closing the socket again
    // leaves a port number where a connection is refused.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    closed.close();
    ASSERT_TRUE(ServerAddresses::setServerOverride(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port))));
    EXPECT_FALSE(PeriodicLessonController::isServerReachable());
    fetch(0, kDay);
    // Put back before the checks, because the last check in this test needs the running server to
    // be reachable again.
    ServerAddresses::setServerOverride(running);
    EXPECT_EQ(alertMessages(), QStringList{text("MESSAGE_NO_INTERNET_CONNECTION")});
    EXPECT_TRUE(requestsTo(lessonRequest(0, kDay)).isEmpty());

    // An injected probe decides alone.
    PeriodicLessonController::setReachabilityProbe([] { return false; });
    // The server is running again here, so the false can only come from the injected probe.
    // Setting nullptr brings back the controller's own check.
    EXPECT_FALSE(PeriodicLessonController::isServerReachable());
    PeriodicLessonController::setReachabilityProbe(nullptr);
    EXPECT_TRUE(PeriodicLessonController::isServerReachable());
}

TEST_F(PeriodicFetch, AnArchiveThatCannotBeWrittenIsASaveFailureAndLeavesNothing)
{
    // A folder stands where the archive goes.
    ASSERT_TRUE(QDir().mkpath(folder_ + QStringLiteral("/data.zip")));
    fetch(0, kDay);
    EXPECT_EQ(alertMessages(), QStringList{text("DIALOGUE_MESSAGE_ERROR")});
    EXPECT_FALSE(probe_.played());
    EXPECT_FALSE(PeriodicLessonController::isLocalLessonWithType(0, kDay));
    ASSERT_TRUE(settleOn(clock_, [&] { return reports().size() == 1; }));
    EXPECT_EQ(reports().first().value(QStringLiteral("error")).toString(), QStringLiteral("save failed"));
    EXPECT_TRUE(unpackedFiles().isEmpty());
    // Hidden entries are included, so a leftover temporary file would show up too. Only the
    // obstacle remains, and the next check confirms it is still a directory: cleaning up after the
    // failure did not remove it.
    EXPECT_EQ(QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"data.zip"});
    EXPECT_TRUE(QFileInfo(folder_ + QStringLiteral("/data.zip")).isDir());
}
