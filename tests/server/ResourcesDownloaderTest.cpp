// The category resource downloader against the local server and its archive faults: real
// archives, real files under Documents/Downloads of the test's data folder, the picture poll on
// the virtual clock.
#include "ContentServerTest.h"
#include "support/Alerts.h"

#include "AppServices.h"
#include "kit/foundation/AppPaths.h"
#include "kit/screens/AlertView.h"
#include "kit/views/Window.h"
#include "server/ResourceError.h"
#include "server/ResourcesDownloader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QUrl>
#include <gtest/gtest.h>

using servertest::ContentServerTest;

namespace {

// Starts with a slash because fault paths and request lookups use it that way. Where the same name
// is needed relative to the content folder or as a key in the manifest, the tests drop the slash
// with mid(1), giving resources/resources_en_2.zip.
const QString kArchivePath = QStringLiteral("/resources/resources_en_2.zip");

// What the downloader's blocks and delegate said.
struct Outcome
{
    // Counted rather than flagged, so that a completion block called twice shows up as 2 and fails
    // the tests that expect exactly 1.
    int completions = 0;
    // Empty until the completion block runs, which keeps "never called" apart from "called with
    // false". An empty optional equals neither true nor false, so comparing it with either fails.
    std::optional<bool> success;
    QList<float> fractions;
    bool done() const { return completions > 0; }
};

class CancelListener : public ResourcesDownloaderDelegate
{
public:
    // Collects every call, so comparing with QList<int>{2} checks both the category and that the
    // delegate was told once.
    void resourcesDownloadCancelledForCategory(int categoryId) override { cancelled << categoryId; }
    QList<int> cancelled;
};

class Downloader : public ContentServerTest
{
protected:
    void SetUp() override
    {
        ContentServerTest::SetUp();
        window_.makeKeyAndVisible();
        clock_.advance(0);
        downloader_.setDelegate(&listener_);
        documents_ = kit::AppPaths::documentsDirectory();
        downloads_ = Util::downloadableContentPathFor(QStringLiteral("Downloads"));
    }
    // Alerts go first and the clock moves on a second while the window and downloader still exist;
    // only then does the base fixture take its own parts down.
    void TearDown() override
    {
        dismissAlerts();
        clock_.advance(1);
        ContentServerTest::TearDown();
    }

    // Returns at once, without waiting, so a test can cancel or switch language in the middle.
    // Both blocks hold the shared outcome by value, so a block that runs late still writes to live
    // memory even if the test has already let go of its copy.
    std::shared_ptr<Outcome> start(int category = 2)
    {
        auto outcome = std::make_shared<Outcome>();
        downloader_.downloadResourcesForCategory(
            category, [outcome](float fraction) { outcome->fractions << fraction; },
            [outcome](bool success) {
                ++outcome->completions;
                outcome->success = success;
            });
        return outcome;
    }
    // Runs a download to its end. The second wait matters: without it a repeated completion, alert
    // or report could arrive after the test had already counted. A timeout is recorded as a
    // failure but the outcome is still returned, since the fatal ASSERT macros cannot be used in a
    // function that returns a value.
    std::shared_ptr<Outcome> download(int category = 2)
    {
        auto outcome = start(category);
        EXPECT_TRUE(settleOn(clock_, [&] { return outcome->done(); }));
        EXPECT_TRUE(waitForPendingWork(clock_)); // nothing more comes
        return outcome;
    }

    // Unwraps body.resource_error from each request to the report address. A request lacking those
    // keys still adds an empty object, so the size of the list is the number of reports sent.
    QList<QJsonObject> reports()
    {
        QList<QJsonObject> forms;
        for (const QJsonObject &request : requestsTo(QStringLiteral("data/resource-error")))
            forms << request.value(QStringLiteral("body")).toObject().value(QStringLiteral("resource_error")).toObject();
        return forms;
    }
    QString archiveFile() const { return downloads_ + QStringLiteral("/resources_en_2.zip"); }
    // The folder is named for the language, not the category; the number is only in the file name,
    // as in resources_en/images/category_background_2.jpg. The tests take this file as the sign
    // that the archive was unpacked.
    QString picture(int category = 2) const
    {
        return downloads_ + QStringLiteral("/resources_en/images/category_background_%1.jpg").arg(category);
    }
    // Every file and link under the data folder but the databases, by path.
    static QMap<QString, QByteArray> snapshot(const QString &root)
    {
        QMap<QString, QByteArray> found;
        // Hidden and System are asked for so that odd leftovers, such as dot files or dangling
        // links, are listed too. Links are not followed, so the walk stays inside the root.
        QDirIterator it(root, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (path.contains(QStringLiteral("userDataCrypt")))
                continue;
            QFile file(path);
            // The link test comes before the folder test because isDir() looks through a link, and
            // a link to a folder would otherwise be recorded as "dir". A file that cannot be
            // opened is recorded with empty content, just like an empty file.
            found.insert(QDir(root).relativeFilePath(path),
                         QFileInfo(path).isSymLink() ? QByteArray("link") : QFileInfo(path).isDir() ? QByteArray("dir")
                         : file.open(QIODevice::ReadOnly)                                     ? file.readAll()
                                                                                               : QByteArray());
        }
        return found;
    }
    // The paths added, removed or changed between two snapshots, each with what happened to it.
    static QStringList changes(const QMap<QString, QByteArray> &before, const QMap<QString, QByteArray> &after)
    {
        // The first pass finds removed and changed paths, the second only added ones, so no path
        // is named twice. With a=1, b=2 before and b=3, c=4 after, the result is "removed a",
        // "changed b", "added c".
        QStringList changed;
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (!after.contains(it.key()))
                changed << QStringLiteral("removed ") + it.key();
            else if (after.value(it.key()) != it.value())
                changed << QStringLiteral("changed ") + it.key();
        for (auto it = after.cbegin(); it != after.cend(); ++it)
            if (!before.contains(it.key()))
                changed << QStringLiteral("added ") + it.key();
        return changed;
    }

    kit::Window window_{kit::Device::Class::Phone};
    ResourcesDownloader downloader_;
    CancelListener listener_;
    QString documents_;
    QString downloads_;
};

// ---- One row per ending -------------------------------------------------------------------------

struct EndingRow
{
    const char *name;
    QString faultPath; // null: none
    // Null means the server answers normally; the test looks at this field, not at the path, to
    // decide whether to set a fault.
    const char *fault;
    bool success;
    int code;          // 0: no report
    // Whether the zip is still in Downloads once the download has ended. Only the checksum row
    // expects it to stay.
    bool archiveKept;
};
// GoogleTest finds this by the argument's type and prints the row's name in failure messages
// instead of its raw bytes, so it has to stay in the same namespace as EndingRow.
void PrintTo(const EndingRow &row, std::ostream *out) { *out << row.name; }

class DownloadEndings : public Downloader, public ::testing::WithParamInterface<EndingRow>
{
};

TEST_P(DownloadEndings, ReportAndShowEachFailureOnce)
{
    const EndingRow &row = GetParam();
    if (row.fault) {
        ASSERT_TRUE(server().setFault(row.faultPath, QLatin1String(row.fault), 1));
    }
    // Taken before the download starts, so that the save failures below can be checked against the
    // exact state they must leave behind.
    const QMap<QString, QByteArray> before = snapshot(kit::AppPaths::dataDirectory());

    const auto outcome = download();

    EXPECT_EQ(outcome->completions, 1);
    EXPECT_EQ(outcome->success, row.success);
    EXPECT_EQ(ResourcesDownloader::isResourcesAvailableForCategory(2, 1), row.success);
    // A row is expected after failures as well, so the existence of a row does not mean the
    // resources are there; only isResourcesAvailableForCategory tells that. The arguments are
    // category 2 and target language 1.
    EXPECT_TRUE(ResourcesDownloader::existsStatusAvailableForCategory(2, 1));
    EXPECT_EQ(QFileInfo::exists(archiveFile()), row.archiveKept);
    // Exactly one request, also after a failure: the downloader does not retry by itself.
    EXPECT_EQ(requestsTo(QStringLiteral("resources/category/2")).size(), 1);
    if (row.success) {
        EXPECT_TRUE(QFileInfo::exists(picture()));
        EXPECT_TRUE(reports().isEmpty());
        EXPECT_TRUE(alertMessages().isEmpty());
        // Fatal on purpose, because last() must not be called on an empty list.
        ASSERT_FALSE(outcome->fractions.isEmpty());
        EXPECT_FLOAT_EQ(outcome->fractions.last(), 1.0f);
        return;
    }
    // The learner sees the same message whatever went wrong; the kind of failure is told apart
    // only in the report.
    EXPECT_EQ(alertMessages(), QStringList{MultiLang::localizedStringForKey(QStringLiteral("DIALOGUE_MESSAGE_ERROR"))});
    const QList<QJsonObject> sent = reports();
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent.first().value(QStringLiteral("error")).toString(), ResourceError::nameForErrorCode(row.code));
    EXPECT_EQ(sent.first().value(QStringLiteral("type")).toString(), QStringLiteral("category"));
    // The unit goes out as a JSON string but the two languages as numbers. The conversions do not
    // cross over: toString() on a number gives an empty string and toInt() on a string gives 0, so
    // a changed type fails here.
    EXPECT_EQ(sent.first().value(QStringLiteral("unit_id")).toString(), QStringLiteral("2"));
    EXPECT_EQ(sent.first().value(QStringLiteral("mother_lang")).toInt(), 2);
    EXPECT_EQ(sent.first().value(QStringLiteral("target_lang")).toInt(), 1);
    const QJsonArray data = sent.first().value(QStringLiteral("data")).toArray();
    // The fault alters the announced checksum, not the file, so the local sum must equal the
    // manifest's. The server's sum is only checked for its length: 16 bytes of MD5 written as 32
    // hex digits.
    if (row.code == ResourceError::ChecksumValidationFailed) {
        const QJsonObject sums = data.at(0).toObject().value(QStringLiteral("checksums")).toObject();
        EXPECT_EQ(sums.value(QStringLiteral("server")).toString().size(), 32);
        EXPECT_EQ(sums.value(QStringLiteral("local")).toString(),
                  server_.manifest().value(QStringLiteral("files")).toObject().value(kArchivePath.mid(1)).toObject().value(QStringLiteral("md5")).toString());
    }
    if (row.code == ResourceError::DownloadFailed) {
        EXPECT_EQ(data.at(0).toObject().value(QStringLiteral("error")).toObject().value(QStringLiteral("response")).toObject().value(QStringLiteral("statusCode")).toInt(), 500);
    }
    if (row.code == ResourceError::SaveFailed) {
        EXPECT_EQ(data.at(0).toObject().value(QStringLiteral("error")).toObject().value(QStringLiteral("domain")).toString(), QStringLiteral("archive"));
        // Nothing of the archive is left anywhere: the data folder is as it was, Downloads too.
        EXPECT_EQ(changes(before, snapshot(kit::AppPaths::dataDirectory())), QStringList());
        // An absolute path lies outside the data folder, where the comparison of snapshots would
        // not notice it, so it needs its own check.
        EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/tmp/zentra-zip-slip/absolute.txt")));
    }
}

// Faults on the category address alter the reply that describes the archive; faults on
// kArchivePath spoil the transfer of the file itself. The upper-case row pins that checksums are
// compared without regard to case. Row names become part of the test names, so they may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Faults, DownloadEndings,
    ::testing::Values(EndingRow{"good_archive", QString(), nullptr, true, 0, false},
                      EndingRow{"wrong_md5_keeps_the_archive", QStringLiteral("/v1/ios/resources/category/2"), "wrong-md5", false, 4, true},
                      EndingRow{"upper_case_md5_matches", QStringLiteral("/v1/ios/resources/category/2"), "upper-case-md5", true, 0, false},
                      EndingRow{"empty_body", kArchivePath, "empty-body", false, 2, false},
                      EndingRow{"status_500_on_the_file", kArchivePath, "status-500", false, 1, false},
                      EndingRow{"truncated_archive", QStringLiteral("/v1/ios/resources/category/2"), "truncated-archive", false, 3, false},
                      EndingRow{"zip_slip", QStringLiteral("/v1/ios/resources/category/2"), "zip-slip", false, 3, false}),
    [](const auto &row) { return std::string(row.param.name); });

// The archive's address comes with the server's reply: one that is no web address is never
// followed, even with the right checksum of a real archive on the device.
TEST_F(Downloader, AnArchiveAddressThatIsNoWebAddressIsNeverFollowed)
{
    const QString local = documents_ + QStringLiteral("/resources_en_2.zip");
    ASSERT_TRUE(QFile::copy(QDir(server_.contentDir()).filePath(kArchivePath.mid(1)), local));
    QFile archive(local);
    ASSERT_TRUE(archive.open(QIODevice::ReadOnly));
    // The checksum is computed from the copied file itself, so a mismatch cannot be what stops the
    // download and the address is the only thing left to refuse.
    const QString md5 = QString::fromLatin1(QCryptographicHash::hash(archive.readAll(), QCryptographicHash::Md5).toHex());
    const QJsonObject resource{{QStringLiteral("url"), QUrl::fromLocalFile(local).toString()}, {QStringLiteral("checksum"), md5}};
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/resources/category/2"), QStringLiteral("reply"), 1,
                                  {{QStringLiteral("body"), QJsonObject{{QStringLiteral("resource"), resource}}}}));

    const auto outcome = download();
    EXPECT_EQ(outcome->success, false);
    EXPECT_FALSE(QFileInfo::exists(picture())) << "nothing of the device's file was unpacked";
    EXPECT_FALSE(ResourcesDownloader::isResourcesAvailableForCategory(2, 1));
    EXPECT_EQ(alertMessages(), QStringList{MultiLang::localizedStringForKey(QStringLiteral("DIALOGUE_MESSAGE_ERROR"))});
    const QList<QJsonObject> sent = reports();
    ASSERT_EQ(sent.size(), 1);
    // A refused address is reported under the same name as a failed transfer, not as a checksum or
    // save failure.
    EXPECT_EQ(sent.first().value(QStringLiteral("error")).toString(), ResourceError::nameForErrorCode(ResourceError::DownloadFailed));
}

// ---- The picture check --------------------------------------------------------------------------

TEST_F(Downloader, MissingPictureFailsAfterOneHundredPolls)
{
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/resources/category/2"), QStringLiteral("missing-picture"), 1));
    // Uses start() because download() would itself wait for the completion, and the test has to
    // look at the time before it.
    const auto outcome = start();
    // The archive unpacked (and went); the poll then runs on the virtual clock alone.
    ASSERT_TRUE(settleOn(clock_, [&] {
        // The background picture never appears here, so another picture from the archive shows
        // that unpacking happened, and the vanished zip that the worker is past it.
        return QFileInfo::exists(downloads_ + QStringLiteral("/resources_en/P_images/apple.jpg")) && !QFileInfo::exists(archiveFile());
    }));
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_FALSE(outcome->done());
    // One hundred looks in five seconds is one every 0.05 s, so 4.9 s allows about 98. The last
    // 0.1 s brings the hundredth, and with it the failure.
    clock_.advance(4.9);
    EXPECT_FALSE(outcome->done()) << "fewer than 100 looks";
    EXPECT_TRUE(reports().isEmpty());
    clock_.advance(0.1);
    ASSERT_TRUE(outcome->done());
    EXPECT_EQ(outcome->success, false);
    // The completion comes with the clock step, but the report still has to travel to the server,
    // so it is waited for separately.
    ASSERT_TRUE(settleOn(clock_, [&] { return reports().size() == 1; }));
    EXPECT_EQ(reports().first().value(QStringLiteral("error")).toString(), QStringLiteral("file exists check failed"));
    EXPECT_EQ(alertMessages().size(), 1);
    EXPECT_FALSE(ResourcesDownloader::isResourcesAvailableForCategory(2, 1));
}

// ---- Cancelling, being offline, switching languages ---------------------------------------------

TEST_F(Downloader, CancelDuringTheDownloadEndsWithNoAndNothingShown)
{
    // Spreads the body over three seconds so that the transfer is still open when the cancel
    // comes.
    ASSERT_TRUE(server().setFault(kArchivePath, QStringLiteral("slow-body"), 1, {{"duration_ms", 3000}, {"pieces", 6}}));
    const auto outcome = start();
    // Waits until the server has seen the request for the file, so the cancel hits the archive
    // transfer and not the category request before it.
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(kArchivePath).isEmpty(); }));
    EXPECT_EQ(downloader_.resourcesDownloadDataTasks().size(), 1);
    downloader_.cancelDownload();
    // The task list is emptied and the delegate told before cancelDownload() returns. The
    // completion block follows later, with false, which is why it is waited for below.
    EXPECT_TRUE(downloader_.resourcesDownloadDataTasks().isEmpty());
    EXPECT_EQ(listener_.cancelled, QList<int>{2});
    ASSERT_TRUE(settleOn(clock_, [&] { return outcome->done(); }));
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(outcome->completions, 1);
    EXPECT_EQ(outcome->success, false);
    EXPECT_TRUE(alertMessages().isEmpty());
    EXPECT_TRUE(reports().isEmpty());
    EXPECT_FALSE(ResourcesDownloader::isResourcesAvailableForCategory(2, 1));
}

TEST_F(Downloader, CancelAfterTheDataArrivedEndsWithoutACompletion)
{
    const auto outcome = start();
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(kArchivePath).isEmpty(); }));
    // The main queue is held (the clock stands still) while the worker writes, checks and unpacks.
    ASSERT_TRUE(waitFor([&] { return QFileInfo::exists(picture()) && !QFileInfo::exists(archiveFile()); }));
    // By now no transfer is left to abort. What remains is the work waiting for the main queue,
    // and the cancel has to stop that from marking the category or calling the completion.
    downloader_.cancelDownload();
    EXPECT_TRUE(waitForPendingWork(clock_));
    // Longer than the five seconds the picture poll can last, so a poll that survived the cancel
    // would have ended and shown itself by now.
    clock_.advance(6);
    EXPECT_EQ(outcome->completions, 0);
    EXPECT_TRUE(alertMessages().isEmpty());
    EXPECT_TRUE(reports().isEmpty());
    EXPECT_FALSE(ResourcesDownloader::isResourcesAvailableForCategory(2, 1));
    // With no completion in this case, the delegate's call is the only sign the caller gets that
    // the download is over.
    EXPECT_EQ(listener_.cancelled, QList<int>{2});
}

TEST_F(Downloader, OfflineShowsTheNoConnectionMessageAndReportsNothing)
{
    Util::setInternetConnectionActive(false);
    const auto outcome = download();
    EXPECT_EQ(outcome->success, false);
    EXPECT_EQ(alertMessages(), QStringList{MultiLang::localizedStringForKey(QStringLiteral("MESSAGE_NO_INTERNET_CONNECTION"))});
    // Covers the category request as well as the report: offline, the downloader ends before it
    // asks the server for anything.
    EXPECT_TRUE(server().receivedRequests().isEmpty());
}

// The language of the start owns the download: its archive, folder and row, whatever the learner
// switched to meanwhile.
TEST_F(Downloader, LanguageSwitchedDuringTheDownloadMarksTheLanguageItStartedIn)
{
    ASSERT_TRUE(server().setFault(kArchivePath, QStringLiteral("slow-body"), 1, {{"duration_ms", 400}, {"pieces", 4}}));
    const auto outcome = start();
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(kArchivePath).isEmpty(); }));
    // Switched only after the archive was requested, so the rest of the work, from saving to
    // marking the row, runs while the current language is already another one.
    MultiLang::setTargetLanguage(2);
    ASSERT_TRUE(settleOn(clock_, [&] { return outcome->done(); }));
    EXPECT_EQ(outcome->success, true);
    EXPECT_TRUE(ResourcesDownloader::isResourcesAvailableForCategory(2, 1));
    EXPECT_FALSE(ResourcesDownloader::existsStatusAvailableForCategory(2, 2));
    EXPECT_TRUE(QFileInfo::exists(picture()));
}

// A second start of the same category replaces the archive of an earlier attempt.
TEST_F(Downloader, AnOldArchiveIsReplaced)
{
    // The folder may not exist before a first download, and opening the file for writing would not
    // create it.
    QDir().mkpath(downloads_);
    QFile old(archiveFile());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an older, broken attempt");
    // Closing flushes the text to disk, so the old file really has its content before the download
    // begins.
    old.close();
    const auto outcome = download();
    // Success shows that the old bytes were neither kept nor added to, since either would have
    // broken the checksum.
    EXPECT_EQ(outcome->success, true);
    EXPECT_FALSE(QFileInfo::exists(archiveFile()));
}

// Category 1 of Korean ships with the app: available without a row, so never downloaded, and it
// has no download folder.
TEST_F(Downloader, TheShippedCategoryNeedsNoDownload)
{
    AppServices::install();
    MultiLang::setTargetLanguage(14);
    // Without a second argument the current target language is used, so the answers here change
    // with setTargetLanguage().
    EXPECT_TRUE(ResourcesDownloader::isResourcesAvailableForCategory(1));
    EXPECT_FALSE(ResourcesDownloader::existsStatusAvailableForCategory(1, 14));
    EXPECT_TRUE(MultiLang::getIAPDownloadableResourcePath(1).isNull());
    // The exception is for category 1 alone; another category of the same language still needs its
    // download.
    EXPECT_FALSE(ResourcesDownloader::isResourcesAvailableForCategory(2));
    MultiLang::setTargetLanguage(1);
    // The same category in a language it does not ship with is unavailable and has a download
    // folder.
    EXPECT_FALSE(ResourcesDownloader::isResourcesAvailableForCategory(1));
    EXPECT_FALSE(MultiLang::getIAPDownloadableResourcePath(1).isNull());
    EXPECT_TRUE(server().receivedRequests().isEmpty());
}

TEST_F(Downloader, ClearingTheStatusMakesEveryCategoryUnavailable)
{
    ResourcesDownloader::markCategory(2, 1, true);
    // A second category in another language shows that the whole table is cleared, not only the
    // rows of one language or category.
    ResourcesDownloader::markCategory(3, 4, true);
    // Checked before clearing, because otherwise the test would also pass if marking had no
    // effect.
    EXPECT_TRUE(ResourcesDownloader::isResourcesAvailableForCategory(2, 1));
    ResourcesDownloader::clearResourcesStatusTable();
    EXPECT_FALSE(ResourcesDownloader::isResourcesAvailableForCategory(2, 1));
    EXPECT_FALSE(ResourcesDownloader::isResourcesAvailableForCategory(3, 4));
}

} // namespace
