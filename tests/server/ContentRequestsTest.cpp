// The content look-ups, file downloads and reports of the user manager against the local server:
// what reaches the server (from its request list) and what the callers' blocks receive.
#include "ContentServerTest.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/DispatchQueue.h"
#include "lesson/records/LessonDictionaryWord.h"
#include "server/ResourceError.h"
#include "settings/records/BugReport.h"
#include "store/AppInfo.h"
#include "store/ResourceInfo.h"
#include "store/ZivSQLiteHelper.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QNetworkReply>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>

using servertest::ContentServerTest;

namespace {

// What an error block received.
struct ErrorCall
{
    // The message key handed to the block, such as MESSAGE_NO_INTERNET_CONNECTION. The tests
    // compare the key itself, so they don't depend on a language's wording.
    QString key;
    // Empty when the call failed before a transfer began, for example offline. With a failed
    // transfer it carries the details, among them the HTTP status.
    std::optional<RequestError> error;
};

// Common base of the suites below. The parameterised ones add a row type to it, so their cases
// share the same server, clock and manager helpers.
class ContentRequests : public ContentServerTest
{
protected:
    // Builds an error block that writes what it receives into `*call`. Only the pointer is
    // captured and the block runs later, so `*call` must outlive the pending work. A second call
    // would overwrite the first, so this can't tell how often the block ran.
    UserManager::ErrorMessageBlock errorInto(std::optional<ErrorCall> *call)
    {
        return [call](const QString &key, const std::optional<RequestError> &error) { *call = ErrorCall{key, error}; };
    }
};

// ---- Dictionary ---------------------------------------------------------------------------------

struct DictionaryRow
{
    // Becomes the case's name through the lambda of the instantiation. GoogleTest accepts only
    // letters, digits and underscores there, and the names must differ within a suite.
    const char *name;
    int wordId;
    QString text;
    bool reversed;
    // Whether a request must reach the server. When false, the test ends before it reads `from`
    // and `to`, which those rows therefore leave empty.
    bool sends;
    QString from;
    QString to;
};
// GoogleTest finds this by argument-dependent look-up, so it has to stay in the row's namespace.
// Without it a failing case would print the row's raw bytes.
void PrintTo(const DictionaryRow &row, std::ostream *out) { *out << row.name; }

class Dictionary : public ContentRequests, public ::testing::WithParamInterface<DictionaryRow>
{
};

// The mother language is 2 and the target 1: reversed asks from the mother language to the target.
TEST_P(Dictionary, AsksOnlyForARealWordInTheRightDirection)
{
    const DictionaryRow &row = GetParam();
    std::optional<QList<LessonDictionaryWord>> words;
    manager().loadLessonDictionaryForWordWithId(row.wordId, row.text, row.reversed,
                                                [&](const QList<LessonDictionaryWord> &list) { words = list; });
    if (!row.sends) {
        // That nothing was sent means something only once the queued work has run. Checked
        // straight after the call, the list could be empty simply because the request was still
        // waiting.
        EXPECT_TRUE(waitForPendingWork(clock_));
        EXPECT_TRUE(requestsTo(QStringLiteral("lesson/dictionary")).isEmpty());
        EXPECT_FALSE(words);
        return;
    }
    ASSERT_TRUE(settleOn(clock_, [&] { return words.has_value(); }));
    const QList<QJsonObject> sent = requestsTo(QStringLiteral("lesson/dictionary"));
    ASSERT_EQ(sent.size(), 1);
    const QUrlQuery query = queryOf(sent.first());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("word_id")), QString::number(row.wordId));
    // Compared fully decoded, because the default form may leave some characters percent-encoded
    // and would then differ from the row's plain text.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded), row.text);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("from")), row.from);
    EXPECT_EQ(query.queryItemValue(QStringLiteral("to")), row.to);
    // The dictionary request goes without the "_" parameter, which the category, periodic and
    // apps-info requests carry.
    EXPECT_FALSE(query.hasQueryItem(QStringLiteral("_")));
    // The request list shows the credentials masked, so this proves that basic authorisation was
    // sent but not which user it was for.
    EXPECT_EQ(headerOf(sent.first(), "authorization"), QStringLiteral("Basic ***"));
    // One entry per word of the sentence, in order.
    ASSERT_EQ(words->size(), row.text.split(QLatin1Char(' ')).size());
    // "Hallo Welt" splits into two words, so two entries are expected and the first must be for
    // "Hallo". The size check above also keeps first() off an empty list.
    EXPECT_EQ(words->first().original(), row.text.split(QLatin1Char(' ')).first());
}

// With mother language 2 and target 1, the reversed row expects from=2 and to=1, the other from=1
// and to=2. The three silent rows each break one condition: id 0, a negative id, and a text that
// is empty but not null.
INSTANTIATE_TEST_SUITE_P(Words, Dictionary,
    ::testing::Values(DictionaryRow{"reversed_goes_from_mother_to_target", 5, QStringLiteral("Hallo Welt"), true, true, "2", "1"},
                      DictionaryRow{"not_reversed_goes_from_target_to_mother", 5, QStringLiteral("hello world"), false, true, "1", "2"},
                      DictionaryRow{"word_id_zero_sends_nothing", 0, QStringLiteral("hello"), false, false, {}, {}},
                      DictionaryRow{"negative_word_id_sends_nothing", -3, QStringLiteral("hello"), false, false, {}, {}},
                      DictionaryRow{"empty_text_sends_nothing", 5, QString(""), false, false, {}, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ContentRequests, DictionaryFailureLeavesTheCompletionUnrun)
{
    // The fault has to be in place before the call, since the request may leave as soon as the
    // event loop runs.
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/lesson/dictionary"), QStringLiteral("status-500"), 1));
    bool called = false;
    manager().loadLessonDictionaryForWordWithId(5, QStringLiteral("hello"), false, [&](const QList<LessonDictionaryWord> &) { called = true; });
    // Two waits are needed: the first proves that the request reached the server, the second lets
    // its failed reply be handled. After the first alone, `called` could be false just because the
    // reply was still on its way.
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(QStringLiteral("lesson/dictionary")).isEmpty(); }));
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_FALSE(called);
}

// Needs no server, so it is a plain TEST: it feeds JSON straight to the parser. Null elements must
// keep their index, so that position 1 of `text` still belongs to position 1 of `phonetic`.
TEST(LessonDictionaryWords, ReadTheirListsKeepingNullElementsInPlace)
{
    const QJsonValue reply = QJsonArray{QJsonObject{{"id", 7}, {"original", "ramen"}, {"text", QJsonArray{"라면", QJsonValue()}},
                                                    {"phonetic", QJsonArray{"ramyeon", QJsonValue()}}}};
    const std::optional<QList<LessonDictionaryWord>> words = LessonDictionaryWord::wordsFromJSON(reply);
    ASSERT_TRUE(words);
    ASSERT_EQ(words->size(), 1);
    EXPECT_EQ(words->first().objectId(), 7);
    EXPECT_EQ(words->first().text(), QStringList({QStringLiteral("라면"), QString()}));
    // Asked with isNull() because QString compares null and empty as equal. The list comparison
    // above would accept an empty string as well.
    EXPECT_TRUE(words->first().phonetic().at(1).isNull());
    // Input of the wrong shape gives no list at all, not an empty one: here an object where an
    // array is due, and below an array whose element is not an object.
    EXPECT_FALSE(LessonDictionaryWord::wordsFromJSON(QJsonObject{{"words", 1}}));
    EXPECT_FALSE(LessonDictionaryWord::wordsFromJSON(QJsonArray{1}));
}

// ---- Category and periodic look-ups -------------------------------------------------------------

TEST_F(ContentRequests, CategoryLookUpHandsTheArchiveOnWithTheContentVersionAndTarget)
{
    // The optional tells a block that never ran from one that ran with an empty list.
    std::optional<QList<ResourceInfo>> resources;
    manager().getResourcesForCategoryWithId(2, [&](const QList<ResourceInfo> &list) { resources = list; }, nullptr);
    ASSERT_TRUE(settleOn(clock_, [&] { return resources.has_value(); }));
    ASSERT_EQ(resources->size(), 1);
    const QString file = QStringLiteral("resources/resources_en_2.zip");
    // The expected digest is read from the server's own manifest, so the archive can be replaced
    // without touching this test.
    EXPECT_EQ(resources->first().checksum(),
              server_.manifest().value(QStringLiteral("files")).toObject().value(file).toObject().value(QStringLiteral("md5")).toString());
    EXPECT_EQ(resources->first().url(), server_.baseUrl() + QLatin1Char('/') + file);

    const QList<QJsonObject> sent = requestsTo(QStringLiteral("resources/category/2"));
    ASSERT_EQ(sent.size(), 1);
    const QUrlQuery query = queryOf(sent.first());
    EXPECT_TRUE(query.hasQueryItem(QStringLiteral("_")));
    // Compared with the version the helper reports at run time, so a new content database doesn't
    // break the test.
    EXPECT_EQ(query.queryItemValue(QStringLiteral("version")), QString::number(ZivSQLiteHelper::getAppDatabaseVersion()));
    EXPECT_EQ(query.queryItemValue(QStringLiteral("target")), QStringLiteral("1"));
    EXPECT_EQ(headerOf(sent.first(), "authorization"), QStringLiteral("Basic ***"));
}

struct PeriodicRow
{
    const char *name;
    // Chooses the path: 0 asks under "daily", 1 under "weekly".
    int type;
    QString key;
    QString path;
    // The id the block must receive. It has the digits of the key with a two-digit day: 2026-12-1
    // gives 20261201, and the week 2026-49 gives 202649.
    int databaseId;
};
void PrintTo(const PeriodicRow &row, std::ostream *out) { *out << row.name; }

class PeriodicLookUp : public ContentRequests, public ::testing::WithParamInterface<PeriodicRow>
{
};

TEST_P(PeriodicLookUp, GoesToItsTypeAndKeyAndHandsTheLessonOn)
{
    const PeriodicRow &row = GetParam();
    // The three arguments of the block are kept together in one optional, so a single has_value()
    // shows that it ran and that they belong to the same call.
    std::optional<std::tuple<int, QJsonValue, QList<ResourceInfo>>> lesson;
    manager().getResourcesForPeriodicLessonWithType(
        row.type, row.key, [&](int id, const QJsonValue &quizzes, const QList<ResourceInfo> &resources) { lesson = {id, quizzes, resources}; },
        nullptr);
    ASSERT_TRUE(settleOn(clock_, [&] { return lesson.has_value(); }));
    const auto &[id, quizzes, resources] = *lesson;
    EXPECT_EQ(id, row.databaseId);
    ASSERT_TRUE(quizzes.isArray());
    EXPECT_EQ(quizzes.toArray().first().toObject().value(QStringLiteral("word_id")).toInt(), 5201);
    ASSERT_EQ(resources.size(), 1);
    EXPECT_TRUE(resources.first().url().endsWith(QStringLiteral(".zip")));
    // An MD5 digest is 16 bytes, which makes 32 hexadecimal characters.
    EXPECT_EQ(resources.first().checksum().size(), 32);
    const QList<QJsonObject> sent = requestsTo(row.path);
    ASSERT_EQ(sent.size(), 1);
    const QUrlQuery query = queryOf(sent.first());
    // Only the presence of the parameters is checked here; the category test above compares the
    // values of `version` and `target`.
    for (const char *name : {"_", "version", "target"})
        EXPECT_TRUE(query.hasQueryItem(QLatin1String(name))) << name;
}

INSTANTIATE_TEST_SUITE_P(Types, PeriodicLookUp,
    ::testing::Values(PeriodicRow{"daily", 0, QStringLiteral("2026-12-1"), QStringLiteral("resources/periodic-lesson/daily/2026-12-1"), 20261201},
                      PeriodicRow{"weekly", 1, QStringLiteral("2026-49"), QStringLiteral("resources/periodic-lesson/weekly/2026-49"), 202649}),
    [](const auto &row) { return std::string(row.param.name); });

struct LookUpErrorRow
{
    const char *name;
    bool online;
    int type; // -1: the category look-up
    QString key;
    // Null leaves the server answering normally, for the rows that fail before any request.
    const char *fault; // on every resources path
    QString messageKey;
    // Serves two checks: whether a request reaches the server, and whether the error block gets a
    // RequestError. The two go together, since a call that is turned down beforehand has no
    // transfer to describe.
    bool sends;
};
void PrintTo(const LookUpErrorRow &row, std::ostream *out) { *out << row.name; }

class LookUpErrors : public ContentRequests, public ::testing::WithParamInterface<LookUpErrorRow>
{
};

TEST_P(LookUpErrors, ReachTheErrorBlockWithTheirKey)
{
    const LookUpErrorRow &row = GetParam();
    // Changes only what the app believes about the connection. The local server keeps running, so
    // a request sent in spite of it would show up in its list.
    Util::setInternetConnectionActive(row.online);
    if (row.fault) {
        ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/resources/*"), QLatin1String(row.fault), 1));
    }
    std::optional<ErrorCall> call;
    bool succeeded = false;
    if (row.type < 0)
        manager().getResourcesForCategoryWithId(2, [&](const QList<ResourceInfo> &) { succeeded = true; }, errorInto(&call));
    else
        manager().getResourcesForPeriodicLessonWithType(row.type, row.key, [&](int, const QJsonValue &, const QList<ResourceInfo> &) { succeeded = true; },
                                                        errorInto(&call));
    // Even a failure known at once, such as being offline, must not reach the block before the
    // call has returned. A caller can thus finish its own set-up first.
    EXPECT_FALSE(call) << "error blocks run later, on the main queue";
    ASSERT_TRUE(settleOn(clock_, [&] { return call.has_value(); }));
    EXPECT_EQ(call->key, row.messageKey);
    EXPECT_EQ(call->error.has_value(), row.sends);
    EXPECT_FALSE(succeeded);
    // Looks at the whole request list, not just the resources paths, so an offline or keyless
    // look-up may not contact the server by another path either.
    EXPECT_EQ(server().receivedRequests().isEmpty(), !row.sends);
}

// Being offline has a message key of its own; a null key and a status 500 share the general one.
// The row without a key stays online, so that the key alone is the reason for its failure.
INSTANTIATE_TEST_SUITE_P(Failures, LookUpErrors,
    ::testing::Values(LookUpErrorRow{"category_offline", false, -1, {}, nullptr, "MESSAGE_NO_INTERNET_CONNECTION", false},
                      LookUpErrorRow{"category_status_500", true, -1, {}, "status-500", "DIALOGUE_MESSAGE_ERROR", true},
                      LookUpErrorRow{"periodic_offline", false, 0, QStringLiteral("2026-12-1"), nullptr, "MESSAGE_NO_INTERNET_CONNECTION", false},
                      LookUpErrorRow{"periodic_without_key", true, 0, QString(), nullptr, "DIALOGUE_MESSAGE_ERROR", false},
                      LookUpErrorRow{"periodic_status_500", true, 1, QStringLiteral("2026-49"), "status-500", "DIALOGUE_MESSAGE_ERROR", true}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- File download ------------------------------------------------------------------------------

TEST_F(ContentRequests, FileDownloadHandsTheBytesOverOffTheMainThreadAndProgressOnIt)
{
    // Shared with the success block, which runs on another thread. The shared pointer keeps these
    // fields alive even if a failed ASSERT ends the test before the block has run.
    struct Seen
    {
        // Written last by the block and read first by the test. Being atomic, it makes the plain
        // fields written before it visible to the main thread once it reads true.
        std::atomic<bool> done{false};
        QByteArray data;
        // Starts as true, the wrong answer, so that the test can pass only if the block really
        // recorded its thread.
        bool onMain = true;
    };
    auto seen = std::make_shared<Seen>();
    // A plain list without a lock, which relies on progress arriving on the main thread;
    // `progressOnMain` checks just that.
    QList<float> fractions;
    bool progressOnMain = true;
    const QString url = server_.baseUrl() + QStringLiteral("/resources/resources_en_2.zip");
    const QPointer<QNetworkReply> task = manager().downloadFileAtURL(
        url,
        [&](float fraction) {
            fractions << fraction;
            // Joined with the earlier result, so one call on a wrong thread is remembered even if
            // the later ones are right.
            progressOnMain = progressOnMain && kit::DispatchQueue::isMainThread();
        },
        [seen](const QByteArray &data) {
            seen->data = data;
            seen->onMain = kit::DispatchQueue::isMainThread();
            seen->done = true;
        },
        nullptr);
    EXPECT_FALSE(task.isNull());
    // The bytes and the progress arrive on different threads and either may come last, so the wait
    // covers both, up to the final fraction of exactly 1.
    ASSERT_TRUE(settleOn(clock_, [&] { return seen->done.load() && !fractions.isEmpty() && fractions.last() == 1.0f; }));
    EXPECT_FALSE(seen->onMain);
    EXPECT_TRUE(progressOnMain);
    // Hashing the received bytes and comparing with the manifest shows that the body came over
    // whole and unchanged, without a copy of the archive in the test.
    EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(seen->data, QCryptographicHash::Md5).toHex()),
              server_.manifest().value(QStringLiteral("files")).toObject().value(QStringLiteral("resources/resources_en_2.zip")).toObject().value(QStringLiteral("md5")).toString());
}

struct DownloadErrorRow
{
    const char *name;
    bool online;
    // "{server}" stands for the local server's address, "{documents}" for the documents folder;
    // null: no address.
    const char *address;
    QString messageKey;
    // Whether the call returns a reply. An address or connection turned down at the start gives a
    // null pointer, yet the error block still runs.
    bool starts;
    // The status within the error, or -1 when the block gets no RequestError because nothing was
    // transferred.
    int httpStatus;
};
void PrintTo(const DownloadErrorRow &row, std::ostream *out) { *out << row.name; }

class DownloadErrors : public ContentRequests, public ::testing::WithParamInterface<DownloadErrorRow>
{
};

// Both downloads, into memory and into a file, end the same way; the file's place stays empty.
TEST_P(DownloadErrors, EndOnTheMainQueueWithTheirKey)
{
    const DownloadErrorRow &row = GetParam();
    const QString documents = kit::AppPaths::documentsDirectory();
    // A file of the device an address could name.
    QFile secret(documents + QStringLiteral("/userDataCrypt-copy.sqlite"));
    // The file has to exist for the "file:" rows to prove anything. Without it, following such an
    // address would fail anyway, and the rows would pass for the wrong reason.
    ASSERT_TRUE(secret.open(QIODevice::WriteOnly));
    secret.write("the learner's data");
    secret.close();
    // A null address stays a null string while "" becomes an empty one, so the rows "no_address"
    // and "empty" are two different inputs. The placeholders are filled in here because both
    // places are known only at run time.
    const QString address = row.address ? QString::fromLatin1(row.address)
                                              .replace(QStringLiteral("{server}"), server_.baseUrl())
                                              .replace(QStringLiteral("{documents}"), documents)
                                        : QString();
    Util::setInternetConnectionActive(row.online);
    const QString target = documents + QStringLiteral("/Downloads/archive.zip");
    // Runs the row through both overloads. `call` and `succeeded` are fresh in each round, so the
    // second can't pass on what the first left behind.
    for (const bool toFile : {false, true}) {
        SCOPED_TRACE(toFile ? "into a file" : "into memory");
        std::optional<ErrorCall> call;
        bool succeeded = false;
        const QPointer<QNetworkReply> task =
            toFile ? manager().downloadFileAtURL(address, target, nullptr, [&](const DownloadedFile &) { succeeded = true; }, errorInto(&call))
                   : manager().downloadFileAtURL(address, nullptr, [&](const QByteArray &) { succeeded = true; }, errorInto(&call));
        EXPECT_EQ(!task.isNull(), row.starts);
        // Success ends the wait too, so a download that wrongly succeeds fails at the checks below
        // and not by running out of time. The further wait gives a late success block the chance
        // to show itself.
        ASSERT_TRUE(settleOn(clock_, [&] { return call.has_value() || succeeded; }));
        EXPECT_TRUE(waitForPendingWork(clock_));
        ASSERT_TRUE(call.has_value());
        EXPECT_EQ(call->key, row.messageKey);
        // Folds the optional error and its status into one number: no error gives -1, a reply with
        // status 404 gives 404.
        EXPECT_EQ(call->error ? call->error->httpStatus : -1, row.httpStatus);
        EXPECT_FALSE(succeeded);
        // Checked in the round into memory as well, where no file is named.
        EXPECT_FALSE(QFileInfo::exists(target));
    }
}

INSTANTIATE_TEST_SUITE_P(Failures, DownloadErrors,
    ::testing::Values(DownloadErrorRow{"offline", false, "{server}/resources/resources_en_2.zip", "MESSAGE_NO_INTERNET_CONNECTION", false, -1},
                      DownloadErrorRow{"no_address", true, nullptr, "DIALOGUE_MESSAGE_ERROR", false, -1},
                      DownloadErrorRow{"missing_file", true, "{server}/resources/resources_en_9.zip", "DIALOGUE_MESSAGE_ERROR", true, 404},
                      // Only web addresses are followed: the server's data must not reach into the device.
                      DownloadErrorRow{"file_of_the_device", true, "file://{documents}/userDataCrypt-copy.sqlite", "DIALOGUE_MESSAGE_ERROR", false, -1},
                      DownloadErrorRow{"file_in_capitals", true, "FILE://{documents}/userDataCrypt-copy.sqlite", "DIALOGUE_MESSAGE_ERROR", false, -1},
                      DownloadErrorRow{"data_in_the_address", true, "data:application/zip;base64,UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA==", "DIALOGUE_MESSAGE_ERROR", false, -1},
                      DownloadErrorRow{"file_of_the_app", true, "qrc:/Texts.bundle/en.lproj/Localizable.strings", "DIALOGUE_MESSAGE_ERROR", false, -1},
                      DownloadErrorRow{"ftp", true, "ftp://127.0.0.1/resources_en_2.zip", "DIALOGUE_MESSAGE_ERROR", false, -1},
                      // A relative address would be read against no base, as a file path.
                      DownloadErrorRow{"relative", true, "resources/resources_en_2.zip", "DIALOGUE_MESSAGE_ERROR", false, -1},
                      DownloadErrorRow{"relative_to_the_root", true, "/resources/resources_en_2.zip", "DIALOGUE_MESSAGE_ERROR", false, -1},
                      DownloadErrorRow{"empty", true, "", "DIALOGUE_MESSAGE_ERROR", false, -1},
                      DownloadErrorRow{"web_without_a_host", true, "http:///resources/resources_en_2.zip", "DIALOGUE_MESSAGE_ERROR", false, -1}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- File download into a file ------------------------------------------------------------------

class DownloadIntoAFile : public ContentRequests
{
protected:
    // Follows the pattern of the download into memory: `done` is set last, and the starting values
    // of `onMain` and `done` can't pass for a result.
    struct Seen
    {
        std::atomic<bool> done{false};
        DownloadedFile file;
        bool onMain = true;
    };
    // Starts the archive's download into `target_`; `seen` gets what the file came to.
    QPointer<QNetworkReply> start(const std::shared_ptr<Seen> &seen, std::optional<ErrorCall> *call, QList<float> *fractions = nullptr)
    {
        return manager().downloadFileAtURL(
            server_.baseUrl() + kArchive, target_,
            [fractions](float fraction) {
                // The tests that don't watch the progress pass no list, so the pointer may be
                // null. When given, the list must outlive the download, like `call`.
                if (fractions)
                    *fractions << fraction;
            },
            [seen](const DownloadedFile &file) {
                // Copied before `done` is set; in the other order the test could read `file` while
                // this thread is still writing it.
                seen->file = file;
                seen->onMain = kit::DispatchQueue::isMainThread();
                seen->done = true;
            },
            errorInto(call));
    }
    QString servedMd5() const
    {
        // The manifest's keys have no leading slash, so mid(1) turns
        // "/resources/resources_en_2.zip" into "resources/resources_en_2.zip".
        return server_.manifest().value(QStringLiteral("files")).toObject().value(kArchive.mid(1)).toObject().value(QStringLiteral("md5")).toString();
    }
    // Returns void because ASSERT macros need it. A failed ASSERT leaves only this helper, so
    // callers wrap it in ASSERT_NO_FATAL_FAILURE to stop the test too. The QFile closes at the end
    // of the scope, which puts the data on the disk before a download starts.
    static void write(const QString &path, const QByteArray &data)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(data), data.size());
    }

    void SetUp() override
    {
        // The base is set up first and the documents folder asked for afterwards. An initialiser
        // on the member would run at construction, before any SetUp.
        ContentRequests::SetUp();
        target_ = kit::AppPaths::documentsDirectory() + QStringLiteral("/Downloads/resources_en_2.zip");
    }

    // Keeps its leading slash, so that it can be appended to the server's base address and also
    // serve as the path of a fault.
    const QString kArchive = QStringLiteral("/resources/resources_en_2.zip");
    QString target_;
};

// The pieces go to the disk as they come: while the body still arrives the reply holds none of it
// and nothing stands at the file's place; once whole, the file is there with its digest, taken on
// the way, and the caller hears of it off the main thread.
TEST_F(DownloadIntoAFile, GoesToTheDiskPieceByPieceAndIsHashedOnTheWay)
{
    // Six pieces spread over 1500 ms leave a stretch in which the progress stands strictly between
    // 0 and 1, which the checks in mid-transfer need.
    ASSERT_TRUE(server().setFault(kArchive, QStringLiteral("slow-body"), 1, {{"duration_ms", 1500}, {"pieces", 6}}));
    // Older content at the target makes an early replacement visible: the bytes would change
    // before the download is complete.
    ASSERT_NO_FATAL_FAILURE(write(target_, "an older, broken attempt"));
    auto seen = std::make_shared<Seen>();
    std::optional<ErrorCall> call;
    QList<float> fractions;
    const QPointer<QNetworkReply> task = start(seen, &call, &fractions);
    ASSERT_FALSE(task.isNull());
    ASSERT_TRUE(settleOn(clock_, [&] { return !fractions.isEmpty() && fractions.last() > 0 && fractions.last() < 1; }));
    // Asked again because the wait runs the event loop, in which the reply could have been
    // deleted. The QPointer would then be null and the next line would follow it.
    ASSERT_FALSE(task.isNull());
    EXPECT_EQ(task->bytesAvailable(), 0) << "the reply keeps nothing of the body";
    EXPECT_EQ(bytesOf(target_), QByteArray("an older, broken attempt")) << "the file takes its place only whole";

    ASSERT_TRUE(settleOn(clock_, [&] { return seen->done.load(); }));
    EXPECT_FALSE(seen->onMain);
    EXPECT_FALSE(call.has_value());
    EXPECT_TRUE(seen->file.written());
    const QByteArray written = bytesOf(target_);
    EXPECT_EQ(seen->file.size, written.size());
    // The digest taken on the way is compared with the served one, and the bytes on the disk are
    // hashed separately. Together they show that what was hashed is also what was written.
    EXPECT_EQ(seen->file.md5, servedMd5());
    EXPECT_EQ(QString::fromLatin1(QCryptographicHash::hash(written, QCryptographicHash::Md5).toHex()), servedMd5());
}

TEST_F(DownloadIntoAFile, AFileThatCannotBeWrittenIsReportedAndNothingIsLeft)
{
    // The file's place is taken by a folder, which must stay as it is.
    ASSERT_TRUE(QDir().mkpath(target_ + QStringLiteral("/inside")));
    auto seen = std::make_shared<Seen>();
    std::optional<ErrorCall> call;
    ASSERT_FALSE(start(seen, &call).isNull());
    // A write failure comes through the success block, with the reason inside the DownloadedFile.
    // The error block is for the transfer, which succeeds here, so waiting for `call` would never
    // end well.
    ASSERT_TRUE(settleOn(clock_, [&] { return seen->done.load(); }));
    EXPECT_FALSE(call.has_value()) << "the download itself went well";
    EXPECT_FALSE(seen->file.written());
    EXPECT_NE(seen->file.fileError, 0);
    EXPECT_FALSE(seen->file.errorString.isEmpty());
    EXPECT_TRUE(QFileInfo(target_ + QStringLiteral("/inside")).isDir());
    // Lists the whole folder with hidden entries, so a partial or temporary file left beside the
    // target would be noticed. The one entry expected is the folder that takes the file's place.
    EXPECT_EQ(QDir(QFileInfo(target_).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("resources_en_2.zip")});
}

TEST_F(DownloadIntoAFile, ACancelledDownloadLeavesTheFileAsItWas)
{
    // The body is stretched to 3000 ms so that it is still arriving when the download is aborted.
    ASSERT_TRUE(server().setFault(kArchive, QStringLiteral("slow-body"), 1, {{"duration_ms", 3000}, {"pieces", 6}}));
    ASSERT_NO_FATAL_FAILURE(write(target_, "an older, broken attempt"));
    auto seen = std::make_shared<Seen>();
    std::optional<ErrorCall> call;
    QList<float> fractions;
    const QPointer<QNetworkReply> task = start(seen, &call, &fractions);
    // A fraction above 0 means that part of the body has come in, so the abort has something to
    // discard.
    ASSERT_TRUE(settleOn(clock_, [&] { return !fractions.isEmpty() && fractions.last() > 0; }));
    ASSERT_FALSE(task.isNull());
    // Cancelling counts as a failed transfer: the error block runs and the success block doesn't.
    task->abort();
    ASSERT_TRUE(settleOn(clock_, [&] { return call.has_value(); }));
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_FALSE(seen->done.load());
    // The older file must be neither replaced nor cut short, and the listing below must show no
    // partial file beside it.
    EXPECT_EQ(bytesOf(target_), QByteArray("an older, broken attempt"));
    EXPECT_EQ(QDir(QFileInfo(target_).path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("resources_en_2.zip")});
}

// ---- Apps info ----------------------------------------------------------------------------------

// The block runs with the stored apps first, then with those of the reply's active languages,
// merged into their rows; the server's Thai app (not an offered target) is dropped.
TEST_F(ContentRequests, AppsInfoAnswersTwiceStoredThenFresh)
{
    // Saved in the order 999999, 5, the reverse of what the first call must deliver, so that call
    // shows sorting by app id and not by insertion. The id 999999 also marks the stored English
    // row: it must be gone once the reply is merged.
    AppInfo english;
    english.setLanguage(1);
    english.setAppId(999999);
    ASSERT_TRUE(english.saveObject());
    AppInfo thai;
    thai.setLanguage(26);
    thai.setAppId(5);
    ASSERT_TRUE(thai.saveObject());

    QList<QList<AppInfo>> calls;
    manager().loadAppsInfoWithSuccess([&](const QList<AppInfo> &apps) { calls << apps; });
    // Holds for the stored list too, although it needs no network: the caller never gets its block
    // run inside the call.
    EXPECT_TRUE(calls.isEmpty()) << "the stored list comes on the main queue";
    ASSERT_TRUE(settleOn(clock_, [&] { return calls.size() == 2; }));

    // The stored list comes unfiltered, with both rows, so the language the second call leaves out
    // is still present here.
    ASSERT_EQ(calls.first().size(), 2);
    EXPECT_EQ(calls.first().at(0).appId(), 5);
    EXPECT_EQ(calls.first().at(1).appId(), 999999);

    const QList<AppInfo> fresh = calls.last();
    ASSERT_FALSE(fresh.isEmpty());
    EXPECT_TRUE(std::is_sorted(fresh.begin(), fresh.end(), [](const AppInfo &a, const AppInfo &b) { return a.appId() < b.appId(); }));
    for (const AppInfo &app : fresh) {
        EXPECT_TRUE(MultiLang::isTargetLanguageActive(app.language())) << app.language();
        EXPECT_NE(app.appId(), 999999);
    }
    // The database is read again to see the merge itself and not just what the block was given. A
    // failed read becomes an empty list, which the size check below then reports.
    QList<AppInfo> englishRows = AppInfo::getAllObjects().value_or(QList<AppInfo>());
    englishRows.removeIf([](const AppInfo &app) { return app.language() != 1; });
    // One row for language 1 means that the reply updated the stored row; inserting would have
    // left two. The changed app id shows that the update took effect.
    ASSERT_EQ(englishRows.size(), 1) << "merged into the stored row";
    EXPECT_NE(englishRows.first().appId(), 999999);
    const QUrlQuery query = queryOf(requestsTo(QStringLiteral("data/apps-info")).first());
    EXPECT_TRUE(query.hasQueryItem(QStringLiteral("_")));
}

TEST_F(ContentRequests, AppsInfoOfflineStillAnswersWithTheStoredList)
{
    // Here the connection is up and the server answers with a 500. Nothing is stored, so the
    // single call expected carries an empty list.
    ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/data/apps-info"), QStringLiteral("status-500"), 1));
    int calls = 0;
    manager().loadAppsInfoWithSuccess([&](const QList<AppInfo> &apps) {
        ++calls;
        EXPECT_TRUE(apps.isEmpty());
    });
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(QStringLiteral("data/apps-info")).isEmpty(); }));
    // Without this wait the count could be 1 merely because a second call had not come yet.
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(calls, 1);
}

// ---- Bug reports and resource errors ------------------------------------------------------------

BugReport storedReport()
{
    // The report is saved before it is returned, since the tests later look its row up by
    // objectId() to see whether it was deleted. The small picture gives the upload a screenshot to
    // send.
    BugReport report;
    report.setMessage(QStringLiteral("the answer was right"));
    report.setTargetLanguage(1);
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    report.setScreenshot(picture);
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(report.saveObject());
    return report;
}

struct BugReportRow
{
    const char *name;
    bool online;
    const char *fault;
    bool sends;
    // Whether the row is still in the database at the end, which lets the report be sent again
    // later.
    bool kept;
};
void PrintTo(const BugReportRow &row, std::ostream *out) { *out << row.name; }

class BugReports : public ContentRequests, public ::testing::WithParamInterface<BugReportRow>
{
};

TEST_P(BugReports, AreDeletedOnlyOnceTheServerTookThem)
{
    const BugReportRow &row = GetParam();
    const BugReport report = storedReport();
    Util::setInternetConnectionActive(row.online);
    if (row.fault) {
        ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/bug-report"), QLatin1String(row.fault), 1));
    }
    // The report is passed by address and stays in scope until the pending work is done and its id
    // has been looked up.
    manager().sendBugReport(&report);
    if (row.sends) {
        ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(QStringLiteral("bug-report")).isEmpty(); }));
        const QJsonObject data = requestsTo(QStringLiteral("bug-report")).first().value(QStringLiteral("body")).toObject().value(QStringLiteral("data")).toObject();
        EXPECT_TRUE(data.contains(QStringLiteral("installation_id")));
        EXPECT_EQ(data.value(QStringLiteral("message")).toString(), report.message());
        EXPECT_TRUE(data.value(QStringLiteral("screenshot")).isString());
    }
    // A deletion can follow only after the reply, so the row must not be looked up before the
    // pending work has run. The offline row needs the wait as well, to show that nothing is sent
    // late.
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(requestsTo(QStringLiteral("bug-report")).isEmpty(), !row.sends);
    EXPECT_EQ(BugReport::getObjectById(report.objectId()).has_value(), row.kept);
}

// Only the acknowledged report goes. A reply that carries errors keeps the report just as a status
// 500 or a lost connection does, so getting an answer is not enough by itself.
INSTANTIATE_TEST_SUITE_P(Replies, BugReports,
    ::testing::Values(BugReportRow{"acknowledged", true, nullptr, true, false},
                      BugReportRow{"refused_with_errors", true, "application-error", true, true},
                      BugReportRow{"failed", true, "status-500", true, true},
                      BugReportRow{"offline", false, nullptr, false, true}),
    [](const auto &row) { return std::string(row.param.name); });

struct ResourceErrorRow
{
    const char *name;
    int code;
    // May hold a ResourceError::Failure, a plain map or nothing; the rows cover these forms, and
    // `data` gives the JSON expected for each.
    QVariant userInfo;
    QJsonValue error;
    // An array with one object for the details, or an empty array when there are none.
    QJsonArray data;
};
void PrintTo(const ResourceErrorRow &row, std::ostream *out) { *out << row.name; }

class ResourceErrorForms : public ContentRequests, public ::testing::WithParamInterface<ResourceErrorRow>
{
};

TEST_P(ResourceErrorForms, ReachTheServerInTheirUploadForm)
{
    const ResourceErrorRow &row = GetParam();
    ResourceError report;
    report.setMotherLanguage(2);
    report.setTargetLanguage(1);
    report.setType(QStringLiteral("category"));
    report.setUnitId(QStringLiteral("7"));
    report.setErrorCode(row.code);
    report.setUserInfo(row.userInfo);
    manager().sendResourceError(&report);
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(QStringLiteral("data/resource-error")).isEmpty(); }));
    const QJsonObject sent = requestsTo(QStringLiteral("data/resource-error")).first();
    // The status the server answered with, so the form was not just sent but also accepted.
    EXPECT_EQ(sent.value(QStringLiteral("status")).toInt(), 200);
    const QJsonObject form = sent.value(QStringLiteral("body")).toObject().value(QStringLiteral("resource_error")).toObject();
    // QJsonObject gives its keys sorted, so the expected list is in alphabetical order. As the
    // comparison is exact, a field added to the form must be added here too.
    EXPECT_EQ(form.keys(), QStringList({"data", "error", "mother_lang", "target_lang", "type", "unit_id"}));
    EXPECT_EQ(form.value(QStringLiteral("mother_lang")).toInt(), 2);
    EXPECT_EQ(form.value(QStringLiteral("target_lang")).toInt(), 1);
    EXPECT_EQ(form.value(QStringLiteral("type")).toString(), QStringLiteral("category"));
    EXPECT_EQ(form.value(QStringLiteral("unit_id")).toString(), QStringLiteral("7"));
    EXPECT_EQ(form.value(QStringLiteral("error")), row.error);
    EXPECT_EQ(form.value(QStringLiteral("data")).toArray(), row.data);
}

QVariant transferFailure()
{
    // Goes through the same conversion a real transfer error would need. The 500 here is the HTTP
    // status, and the form below must report it as the error's code, not the 0 before it.
    return QVariant::fromValue(ResourceError::Failure::fromRequestError(RequestError{
        RequestError::Kind::HttpStatus, 0, 500, QStringLiteral("the server answered with the status 500"),
        QStringLiteral("http://127.0.0.1/resources/resources_en_2.zip"), QStringLiteral("application/json")}));
}
QJsonArray transferFailureForm()
{
    // The status appears twice, as the error's `code` and as the response's `statusCode`; the
    // address and MIME type must come through unchanged.
    return QJsonArray{QJsonObject{{"error", QJsonObject{{"code", 500},
                                                        {"domain", "http status"},
                                                        {"localizedDescription", "the server answered with the status 500"},
                                                        {"failingURL", "http://127.0.0.1/resources/resources_en_2.zip"},
                                                        {"response", QJsonObject{{"mimeType", "application/json"}, {"statusCode", 500}}}}}}};
}
QVariant fileFailure() { return QVariant::fromValue(ResourceError::Failure::fileFailure(QStringLiteral("archive"), 2, QStringLiteral("unsafe"))); }
QJsonArray fileFailureForm()
{
    // A failure on the disk has no address and no response, yet the form keeps its full shape:
    // these values become null and the status 0, and no key is left out.
    return QJsonArray{QJsonObject{{"error", QJsonObject{{"code", 2},
                                                        {"domain", "archive"},
                                                        {"localizedDescription", "unsafe"},
                                                        {"failingURL", QJsonValue()},
                                                        {"response", QJsonObject{{"mimeType", QJsonValue()}, {"statusCode", 0}}}}}}};
}
QVariantMap checksums()
{
    // The server's digest is an empty QVariant. It must arrive as a JSON null under its key, so
    // that an unknown digest can be told from a form without one.
    return {{"checksums", QVariantMap{{"server", QVariant()}, {"local", "0cc175b9c0f1b6a831c399e269772661"}}}};
}

// Codes 1 to 5 each have a text of their own; 9 has none and gives null. The last row's userInfo
// is a valid variant that holds a null pointer, unlike the empty QVariant() of codes 2 and 5, and
// must give an empty array all the same.
INSTANTIATE_TEST_SUITE_P(Forms, ResourceErrorForms,
    ::testing::Values(ResourceErrorRow{"download_failed_with_a_transfer_error", 1, transferFailure(), "download failed", transferFailureForm()},
                      ResourceErrorRow{"file_data_empty_without_details", 2, QVariant(), "file data empty", QJsonArray()},
                      ResourceErrorRow{"save_failed_with_a_file_error", 3, fileFailure(), "save failed", fileFailureForm()},
                      ResourceErrorRow{"checksums_as_a_plain_object", 4, checksums(), "checksum validation failed",
                                       QJsonArray{QJsonObject{{"checksums", QJsonObject{{"server", QJsonValue()},
                                                                                        {"local", "0cc175b9c0f1b6a831c399e269772661"}}}}}},
                      ResourceErrorRow{"picture_missing", 5, QVariant(), "file exists check failed", QJsonArray()},
                      ResourceErrorRow{"unknown_code_is_null", 9, QVariant::fromValue(nullptr), QJsonValue(), QJsonArray()}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ContentRequests, NoResourceErrorSendsNothing)
{
    // A null report is accepted and ignored. The whole request list is checked after the wait, so
    // a request sent late or to another path would be noticed.
    manager().sendResourceError(nullptr);
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_TRUE(server().receivedRequests().isEmpty());
}

} // namespace
