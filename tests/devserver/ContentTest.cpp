/*
 * Runs a content server against a small folder written to disk and checks its replies about
 * archives, lessons, the dictionary, A/B values and bug reports. The fixture writes the files and
 * gathers their sizes and checksums, then writes the manifest, and opens the server last, so a
 * listing added later would go unseen. Requests go straight to the server's handler, with no
 * network between. Since gtest builds a new fixture for each test, faults, stored values and
 * changed files do not carry over from one test to the next.
 */
#include "devserver/Server.h"
#include "devserver/ZipVariants.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>


using namespace devserver;

namespace {

// The fixture leaves this option at its default when it builds the server, so the value taken here
// is the one the server compares with.
const QByteArray kBasic = devserver::Options().basicAuthorization;

// toHex() writes lower-case digits, and the checksum tests count on that: they compare the text
// exactly and tell the upper-case fault apart by it.
QString md5Hex(const QByteArray &bytes) { return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()); }

using ZipEntry = devserver::zipvariants::Entry;

// Packs entries with the server's own zip code. EXPECT is used because gtest's ASSERT macros need
// a void function; when packing fails the test is marked failed and goes on with empty bytes.
QByteArray makeZip(const QList<ZipEntry> &entries)
{
    QString error;
    const std::optional<QByteArray> archive = devserver::zipvariants::writeEntries(entries, &error);
    EXPECT_TRUE(archive) << error.toStdString();
    return archive.value_or(QByteArray());
}

// The entries of an archive; nullopt when it is no readable archive.
std::optional<QList<ZipEntry>> readZip(const QByteArray &bytes)
{
    // The reason for a failure is dropped: callers care just whether the bytes could be read, and
    // the truncated archive is expected to give nullopt.
    QString error;
    return devserver::zipvariants::readEntries(bytes, &error);
}

// Keeps the archive's order and any repeated names. Names are decoded as UTF-8, so they can be
// compared with QString literals.
QStringList namesOf(const QList<ZipEntry> &entries)
{
    QStringList names;
    for (const ZipEntry &entry : entries)
        names << QString::fromUtf8(entry.name);
    return names;
}

// A body that is no JSON object gives an empty object, so later lookups yield undefined or empty
// values and the comparison fails instead of the test crashing.
QJsonObject jsonOf(const Reply &reply) { return QJsonDocument::fromJson(reply.body).object(); }

// A content folder as the media builder writes it, small: two category archives, three prepared
// periodic lessons, the brain map's archives, and a course of a few words. Beside it, outside,
// a file no request may reach.
class ContentTest : public ::testing::Test
{
protected:
    // The order matters: the add helpers fill files, categories and periodics, the manifest is
    // written from those three, and then the server opens the finished folder.
    void SetUp() override
    {
        content = QDir(root.path()).filePath(QStringLiteral("content"));
        course = QDir(root.path()).filePath(QStringLiteral("course"));
        QDir().mkpath(course);
        // The word "secret" in this text is what the escape test searches replies for, so the text
        // must keep it.
        writeFile(QDir(root.path()).filePath(QStringLiteral("secret.zip")), "the secret outside the content folder");

        addArchive(QStringLiteral("resources/resources_en_2.zip"),
                   {{"resources_en/images/category_background_2.jpg", "picture of category 2"}, {"resources_en/P_images/apple.jpg", "apple"}});
        addArchive(QStringLiteral("resources/resources_es_2.zip"), {{"resources_es/images/category_background_2.jpg", "fondo"}});
        // Daily keys are year-month-day without padding, while weekly keys are year-week. These
        // three days are the ones with a lesson of their own; other dates borrow one of the three
        // archives.
        for (const char *key : {"2026-12-1", "2026-12-2", "2026-12-3"})
            addPeriodic(QStringLiteral("daily"), QLatin1String(key));
        addPeriodic(QStringLiteral("weekly"), QStringLiteral("2026-49"));
        addPeriodic(QStringLiteral("weekly"), QStringLiteral("2026-50"));
        // The brain map archives get an entry in files but none in categories or periodics, so
        // they are fetched by their own path and not through a resource reply.
        addArchive(QStringLiteral("resources-ios/v1/assets/brain_map_1.zip"), {{"01.png", "frame 1"}, {"02.png", "frame 2"}});
        addArchive(QStringLiteral("resources-ios/v1/assets/brain_map_ipad_1.zip"), {{"01.png", "large frame 1"}});
        // A category row ties a language and a category id to one archive. Here 1 is English and 4
        // is Spanish, so category 2 has no row for target 14 and that request must give 404.
        categories.append(QJsonObject{{"tag", "en"}, {"language_id", 1}, {"category_id", 2}, {"file", "resources/resources_en_2.zip"}});
        categories.append(QJsonObject{{"tag", "es"}, {"language_id", 4}, {"category_id", 2}, {"file", "resources/resources_es_2.zip"}});

        // Listed, but leading out of the folder: never served.
        QDir().mkpath(QDir(content).filePath(QStringLiteral("resources")));
        // The link's target is resolved from the link's own folder: from content/resources, two
        // steps up is the temporary root, where secret.zip lies.
        QFile::link(QStringLiteral("../../secret.zip"), QDir(content).filePath(QStringLiteral("resources/escape.zip")));
        // The size and checksum are the true ones for the outside file (its text is 37 bytes), so
        // a refusal has to come from where the file lies and not from a mismatch with the
        // manifest.
        const QJsonObject secret{{"size", 37}, {"md5", md5Hex("the secret outside the content folder")}};
        // The same outside file is listed in three ways: through a link inside the folder, by a
        // relative path leading up, and by an absolute path.
        files.insert(QStringLiteral("resources/escape.zip"), secret);
        files.insert(QStringLiteral("../secret.zip"), secret);
        files.insert(root.path() + QStringLiteral("/secret.zip"), secret);
        // Category 9 leads out through the link and category 8, below, through the relative path.
        // The escape test asks for both and expects 404.
        categories.append(QJsonObject{{"tag", "en"}, {"language_id", 1}, {"category_id", 9}, {"file", "resources/escape.zip"}});
        // This is an ordinary archive while the server opens. The escape test later swaps it for a
        // link, to show that the check made at opening is not the last one.
        addArchive(QStringLiteral("resources/resources_en_3.zip"), {{"resources_en/images/category_background_3.jpg", "3"}});
        categories.append(QJsonObject{{"tag", "en"}, {"language_id", 1}, {"category_id", 3}, {"file", "resources/resources_en_3.zip"}});
        categories.append(QJsonObject{{"tag", "en"}, {"language_id", 1}, {"category_id", 8}, {"file", "../secret.zip"}});

        // Written after the last add call, because the JSON takes copies of files, categories and
        // periodics as they stand now.
        writeFile(QDir(content).filePath(QStringLiteral("manifest.json")),
                  QJsonDocument(QJsonObject{{"content_version", 1},
                                            {"files", files},
                                            {"category_resources", categories},
                                            {"periodic_lessons", periodics}})
                      .toJson());
        // In a Korean line the part after the bar is the phonetic spelling. Words 920 and 921
        // share the Spanish "hola", which gives the dictionary test a word with two translations.
        writeFile(QDir(course).filePath(QStringLiteral("course.txt")),
                  "version 1\n"
                  "languages en es ko\n"
                  "phonetic ko\n"
                  "word 910\n  en = man\n  es = el hombre\n  ko = 남자 | namja\n"
                  "word 911\n  en = woman\n  es = la mujer\n  ko = 여자 | yeoja\n"
                  "word 920\n  en = hello\n  es = hola\n  ko = 안녕하세요 | annyeonghaseyo\n"
                  "word 921\n  en = hi\n  es = hola\n  ko = 안녕 | annyeong\n");

        Options options;
        options.memory = true;
        options.contentDir = content;
        options.courseDir = course;
        server = std::make_unique<Server>(options);
        QString error;
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a
        // server that failed to open.
        ASSERT_TRUE(server->open(&error)) << qPrintable(error);
    }

    // Creates missing parent folders first, since QFile does not. The file is closed, and so
    // flushed, when it goes out of scope, so the bytes are on disk before the server reads them.
    void writeFile(const QString &path, const QByteArray &bytes)
    {
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // Writes the file and records it in the manifest under its path relative to content. Size and
    // checksum come from the same bytes, so the two agree. Adding the same path again replaces the
    // record.
    void addFile(const QString &relative, const QByteArray &bytes)
    {
        writeFile(QDir(content).filePath(relative), bytes);
        files.insert(relative, QJsonObject{{"size", bytes.size()}, {"md5", md5Hex(bytes)}});
    }
    void addArchive(const QString &relative, const QList<ZipEntry> &entries) { addFile(relative, makeZip(entries)); }
    // Adds one prepared lesson: its archive, its reply as a JSON file, and the manifest row that
    // leads from type and key to that reply. For daily and 2026-12-1 these are
    // periodic/daily/2026-12-1.zip and periodic/daily/2026-12-1.json.
    void addPeriodic(const QString &type, const QString &key)
    {
        const QString archive = QStringLiteral("periodic/%1/%2.zip").arg(type, key);
        addArchive(archive, {{"P_images/" + key.toUtf8() + ".jpg", "picture of " + key.toUtf8()}});
        // Prepared lessons carry database_id 1, which tells them apart from borrowed ones, whose
        // id is made from the date.
        const QJsonObject quiz{{"word_id", 910}, {"quiz_type", 1}, {"other_words", QJsonValue()}, {"reversed", false}};
        // The url stored in this reply is relative to the content folder, yet the tests expect an
        // absolute one, so the server has to rewrite the resource before it answers.
        const QString reply = QStringLiteral("periodic/%1/%2.json").arg(type, key);
        addFile(reply, QJsonDocument(QJsonObject{{"lesson", QJsonObject{{"database_id", 1}, {"quizzes", QJsonArray{quiz}}}},
                                                 {"resource", QJsonObject{{"checksum", md5Hex("")}, {"url", archive}}}})
                           .toJson());
        periodics.append(QJsonObject{{"type", type}, {"key", key}, {"file", reply}});
    }

    // Builds a request and hands it to the server directly. The path is taken as already decoded
    // and without its query, so dots and double slashes reach the server exactly as a test writes
    // them.
    Reply send(const QByteArray &method, const QString &path, const QString &query = {}, const QByteArray &body = {},
               QHash<QByteArray, QByteArray> headers = {})
    {
        Request request;
        request.method = method;
        request.path = path;
        request.query = QUrlQuery(query);
        request.headers = std::move(headers);
        request.body = body;
        // A request with a body is marked as JSON, replacing any content type the caller gave; one
        // without a body gets no such header.
        if (!body.isEmpty())
            request.headers.insert("content-type", "application/json");
        return server->handle(request);
    }
    Reply basicGet(const QString &path, const QString &query = {}) { return send("GET", path, query, {}, {{"authorization", kBasic}}); }
    // A download of an absolute URL a reply named.
    Reply download(const QString &url)
    {
        // Checks that the address belongs to this server before cutting the base off. The cut
        // leaves the leading slash, so the rest can be used as a request path. No authorization is
        // sent, because downloads refuse it.
        EXPECT_TRUE(url.startsWith(server->baseUrl() + QLatin1Char('/'))) << qPrintable(url);
        return send("GET", url.mid(server->baseUrl().size()));
    }
    // Asks for the English version and returns the reply's resource object. An error reply gives
    // an empty object, so checksum and url read as empty strings and the callers' comparisons
    // fail.
    QJsonObject resourceOf(const QString &path) { return jsonOf(basicGet(path, QStringLiteral("_=1.5&version=1&target=1"))).value("resource").toObject(); }
    // Gives an empty string for a path the manifest does not list, so a mistyped path shows up as
    // a failed comparison with a real checksum.
    QString manifestMd5(const QString &relative) { return files.value(relative).toObject().value("md5").toString(); }

    // Declared first so that it is destroyed last: the server goes away before the temporary
    // folder under it is removed.
    QTemporaryDir root;
    QString content;
    QString course;
    // Maps relative path to size and checksum. Besides feeding the manifest it stays in use after
    // SetUp, as the expected values for downloads.
    QJsonObject files;
    QJsonArray categories;
    QJsonArray periodics;
    std::unique_ptr<Server> server;
};

// These paths serve both as requests and, in the fault tests, as the key a fault is set under, so
// the two uses must match exactly.
const QString kCategory = QStringLiteral("/v1/ios/resources/category/2");
const QString kDaily = QStringLiteral("/v1/ios/resources/periodic-lesson/daily/2026-12-1");

} // namespace

TEST_F(ContentTest, EachEndpointAnswersWhatTheAppReads)
{
    struct Case
    {
        const char *name;
        QByteArray method;
        QString path;
        QString query;
        QByteArray body;
        // Whether the authorization header is sent. It has to fit the endpoint: leaving it out
        // where it is demanded gives 401, and sending it elsewhere gives 400.
        bool basic;
        int status;
        QStringList fields; // "a/b" must be present; "a/0/b" reads the first element of a list
    };
    const QByteArray report = R"({"data": {"created_at": 1700000000, "installation_id": "inst-1", "message": "wrong"}})";
    // The first group holds requests that succeed, the second the ways they go wrong. A 400 names
    // the offending field under errors, while a 404 is checked just for having errors.
    const Case cases[] = {
        {"category", "GET", kCategory, "_=1.5&version=1&target=1", {}, true, 200, {"resource/checksum", "resource/url"}},
        {"daily lesson", "GET", kDaily, "_=1.5&version=1&target=1", {}, true, 200,
         {"lesson/database_id", "lesson/quizzes/0/word_id", "resource/checksum", "resource/url"}},
        {"weekly lesson", "GET", "/v1/ios/resources/periodic-lesson/weekly/2026-49", "_=1&version=1&target=4", {}, true, 200,
         {"lesson/database_id", "lesson/quizzes", "resource/checksum", "resource/url"}},
        {"dictionary", "GET", "/v1/ios/lesson/dictionary", "word_id=910&text=man&from=1&to=4", {}, true, 200,
         {"words/0/id", "words/0/original", "words/0/text", "words/0/phonetic"}},
        {"other apps", "GET", "/v1/ios/data/apps-info", "_=1.5", {}, false, 200, {"apps/0/language_id", "apps/0/app_id"}},
        {"a/b tests", "GET", "/v1/ios/data/ab-tests", "_=1.5&type=naio", {}, false, 200, {"tests/0/languageId"}},
        {"a/b counter", "POST", "/v1/ios/user/ab-counter", {},
         R"({"category": "tutorialAnalytics", "type": "login_2", "difficulty": 1, "version": "v6.global"})", false, 200, {}},
        {"bug report", "POST", "/v1/ios/bug-report", {}, report, false, 200, {}},
        {"resource error", "POST", "/v1/ios/data/resource-error", {},
         R"({"resource_error": {"type": "category", "unit_id": "2", "error": "checksum validation failed", "data": []}})", false, 200, {}},
        {"no resource error", "POST", "/v1/ios/data/resource-error", {}, R"({"resource_error": null})", false, 200, {}},
        {"brain map", "GET", "/resources-ios/v1/assets/brain_map_1.zip", {}, {}, false, 200, {}},
        {"brain map for pads", "GET", "/resources-ios/v1/assets/brain_map_ipad_1.zip", {}, {}, false, 200, {}},

        {"category without target", "GET", kCategory, "_=1&version=1", {}, true, 400, {"errors/target"}},
        {"category of another language", "GET", kCategory, "target=14", {}, true, 404, {"errors"}},
        {"category id not a number", "GET", "/v1/ios/resources/category/two", "target=1", {}, true, 400, {"errors/id"}},
        {"periodic lesson of another kind", "GET", "/v1/ios/resources/periodic-lesson/monthly/2026-12", {}, {}, true, 404, {"errors"}},
        {"periodic key naming no date", "GET", "/v1/ios/resources/periodic-lesson/daily/2026-2-30", {}, {}, true, 400, {"errors/key"}},
        {"dictionary without text", "GET", "/v1/ios/lesson/dictionary", "word_id=910&from=1&to=4", {}, true, 400, {"errors/text"}},
        {"dictionary of no language", "GET", "/v1/ios/lesson/dictionary", "word_id=910&text=man&from=6&to=4", {}, true, 400, {"errors/from"}},
        {"a/b tests of another type", "GET", "/v1/ios/data/ab-tests", "_=1.5", {}, false, 400, {"errors/type"}},
        {"a/b counter without its step", "POST", "/v1/ios/user/ab-counter", {}, R"({"category": "tutorialAnalytics"})", false, 400,
         {"errors/type", "errors/difficulty", "errors/version"}},
        {"a/b counter, broken JSON", "POST", "/v1/ios/user/ab-counter", {}, "{\"category\":", false, 400, {"errors"}},
        {"bug report without its time", "POST", "/v1/ios/bug-report", {}, R"({"data": {"installation_id": "inst-1"}})", false, 400,
         {"errors/data"}},
        {"bug report without data", "POST", "/v1/ios/bug-report", {}, R"({"data": [1]})", false, 400, {"errors/data"}},
        {"resource error of the wrong type", "POST", "/v1/ios/data/resource-error", {}, R"({"resource_error": "x"})", false, 400,
         {"errors/resource_error"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Reply reply = send(c.method, c.path, c.query, c.body, c.basic ? QHash<QByteArray, QByteArray>{{"authorization", kBasic}}
                                                                            : QHash<QByteArray, QByteArray>{});
        EXPECT_EQ(reply.status, c.status);
        const QJsonDocument document = QJsonDocument::fromJson(reply.body);
        // Archives have no JSON to walk through, so status and content type are enough here; their
        // bytes are compared in other tests.
        if (c.path.endsWith(QLatin1String(".zip"))) {
            EXPECT_EQ(reply.contentType, "application/zip");
            continue;
        }
        // Error replies and replies without listed fields must be JSON objects too. A failure here
        // ends the whole test, not just this case.
        ASSERT_TRUE(document.isObject()) << reply.body.constData();
        for (const QString &field : c.fields) {
            // Walks down one step at a time. For "words/0/id" it takes the member words, finds an
            // array, takes its element 0, then that object's member id. A missing member or index
            // gives undefined, which stays undefined for the remaining steps.
            QJsonValue value = document.object();
            for (const QString &step : field.split(QLatin1Char('/')))
                value = value.isArray() ? value.toArray().at(step.toInt()) : value.toObject().value(step);
            // A null value passes, since the field is there; undefined is what counts as missing.
            EXPECT_FALSE(value.isUndefined()) << qPrintable(field) << " in " << reply.body.constData();
        }
    }
}

TEST_F(ContentTest, ResourceRepliesCarryLowerCaseChecksumsAndAbsoluteUrls)
{
    for (const QString &path : {kCategory, kDaily, QStringLiteral("/v1/ios/resources/periodic-lesson/weekly/2026-50")}) {
        const QJsonObject resource = resourceOf(path);
        // The anchors demand exactly 32 digits, and the class leaves out capital letters.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(resource.value("checksum").toString()).hasMatch())
            << qPrintable(path);
        EXPECT_TRUE(resource.value("url").toString().startsWith(server->baseUrl() + QStringLiteral("/"))) << qPrintable(path);
    }
}

TEST_F(ContentTest, TheBasicValueIsDemandedOnlyWhereTheAppSendsIt)
{
    const QString basicPaths[] = {kCategory, kDaily, QStringLiteral("/v1/ios/lesson/dictionary")};
    // One query holds what the category and the dictionary need between them, so the header alone
    // decides between 200 and 401.
    const QString query = QStringLiteral("target=1&word_id=910&text=man&from=1&to=4");
    for (const QString &path : basicPaths) {
        SCOPED_TRACE(qPrintable(path));
        EXPECT_EQ(send("GET", path, query, {}, {{"authorization", kBasic}}).status, 200);
        EXPECT_EQ(send("GET", path, query).status, 401);
        // A Basic value other than the expected one is refused in the same way as a missing one.
        EXPECT_EQ(send("GET", path, query, {}, {{"authorization", "Basic d3Jvbmc6d3Jvbmc="}}).status, 401);
    }
    // Elsewhere the value is a leak: the other requests and the downloads get 400 with it.
    EXPECT_EQ(send("GET", "/v1/ios/data/apps-info", {}, {}, {{"authorization", kBasic}}).status, 400);
    EXPECT_EQ(send("GET", "/resources/resources_en_2.zip", {}, {}, {{"authorization", kBasic}}).status, 400);
}

TEST_F(ContentTest, ArchivesDownloadedFromTheRepliesMatchTheManifest)
{
    struct Case
    {
        QString request;
        QString archive;
    };
    const Case cases[] = {
        {kCategory, "resources/resources_en_2.zip"},
        {kDaily, "periodic/daily/2026-12-1.zip"},
        {"/v1/ios/resources/periodic-lesson/weekly/2026-49", "periodic/weekly/2026-49.zip"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(qPrintable(c.request));
        const QJsonObject resource = resourceOf(c.request);
        // The address comes from the reply itself, so the test follows the path a client takes:
        // ask for the resource, then fetch what it names.
        const Reply archive = download(resource.value("url").toString());
        ASSERT_EQ(archive.status, 200);
        EXPECT_EQ(resource.value("checksum").toString(), manifestMd5(c.archive));
        // Together with the line above this ties three things: the checksum announced, the bytes
        // served and the manifest.
        EXPECT_EQ(md5Hex(archive.body), manifestMd5(c.archive));
    }
    for (const QString &brainMap : {QStringLiteral("resources-ios/v1/assets/brain_map_1.zip"), QStringLiteral("resources-ios/v1/assets/brain_map_ipad_1.zip")})
        EXPECT_EQ(md5Hex(send("GET", QLatin1Char('/') + brainMap).body), manifestMd5(brainMap));
}

TEST_F(ContentTest, EachArchiveFaultActsItsTimesThenClears)
{
    const QString archive = QStringLiteral("resources/resources_en_2.zip");
    const QString real = manifestMd5(archive);
    const QString normalUrl = server->baseUrl() + QStringLiteral("/") + archive;
    struct Case
    {
        const char *kind;
        // The lambdas capture different things and so have different types; std::function lets one
        // table hold them. A failed ASSERT inside one leaves just that lambda, and the loop goes
        // on.
        std::function<void(const QJsonObject &resource)> check;
    };
    // The damaged copies are downloaded from the reply's address; their checksum must fit them.
    const auto servedMatchesChecksum = [&](const QJsonObject &resource) {
        const Reply copy = download(resource.value("url").toString());
        EXPECT_EQ(copy.status, 200);
        EXPECT_EQ(md5Hex(copy.body), resource.value("checksum").toString());
        return copy.body;
    };
    const Case cases[] = {
        {"wrong-md5",
         [&](const QJsonObject &resource) {
             EXPECT_NE(resource.value("checksum").toString(), real);
             // Lower-casing first rules out the right checksum in capitals, which is the separate
             // fault checked next.
             EXPECT_NE(resource.value("checksum").toString().toLower(), real);
             EXPECT_EQ(resource.value("url").toString(), normalUrl);
         }},
        {"upper-case-md5",
         [&](const QJsonObject &resource) {
             EXPECT_EQ(resource.value("checksum").toString(), real.toUpper());
             EXPECT_EQ(resource.value("url").toString(), normalUrl);
         }},
        {"truncated-archive",
         [&](const QJsonObject &resource) {
             const QByteArray copy = servedMatchesChecksum(resource);
             // The copy must be shorter than the listed size and also unreadable as an archive, so
             // the cut has to cost more than unused bytes at the end.
             EXPECT_LT(copy.size(), files.value(archive).toObject().value("size").toInt());
             EXPECT_FALSE(readZip(copy).has_value());
         }},
        {"zip-slip",
         [&](const QJsonObject &resource) {
             const std::optional<QList<ZipEntry>> entries = readZip(servedMatchesChecksum(resource));
             ASSERT_TRUE(entries.has_value());
             EXPECT_TRUE(namesOf(*entries).contains(QStringLiteral("../outside.txt")));
         }},
        {"missing-picture",
         [&](const QJsonObject &resource) {
             const std::optional<QList<ZipEntry>> entries = readZip(servedMatchesChecksum(resource));
             ASSERT_TRUE(entries.has_value());
             const QStringList names = namesOf(*entries);
             EXPECT_FALSE(names.contains(QStringLiteral("resources_en/images/category_background_2.jpg")));
             // The other picture must survive: the fault removes one file and leaves an archive
             // that is valid and otherwise useful.
             EXPECT_TRUE(names.contains(QStringLiteral("resources_en/P_images/apple.jpg")));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.kind);
        // The fault is set for two requests, so the two checks must see it and the third request
        // must not. Downloads made inside a check have another path and do not use up a turn.
        server->faults().set(kCategory, QLatin1String(c.kind), 2);
        c.check(resourceOf(kCategory));
        c.check(resourceOf(kCategory));
        const QJsonObject cleared = resourceOf(kCategory);
        EXPECT_EQ(cleared.value("checksum").toString(), real);
        EXPECT_EQ(cleared.value("url").toString(), normalUrl);
        // The fault belongs to its request: the other requests were never touched.
        EXPECT_EQ(resourceOf(kDaily).value("checksum").toString(), manifestMd5("periodic/daily/2026-12-1.zip"));
    }
}

TEST_F(ContentTest, AFaultOnAnArchivesOwnPathChangesTheBytesServed)
{
    const QString path = QStringLiteral("/resources-ios/v1/assets/brain_map_1.zip");
    // Set under an archive's own path, the fault acts on the download itself. There is no resource
    // reply here to announce a changed checksum.
    server->faults().set(path, QStringLiteral("truncated-archive"), 1);
    const QByteArray truncated = send("GET", path).body;
    EXPECT_FALSE(readZip(truncated).has_value());
    // The second download is whole again, as the fault was set for one request. Manifest keys have
    // no leading slash, hence mid(1).
    EXPECT_EQ(md5Hex(send("GET", path).body), manifestMd5(path.mid(1)));

    server->faults().set(path, QStringLiteral("zip-slip"), 1);
    const std::optional<QList<ZipEntry>> entries = readZip(send("GET", path).body);
    ASSERT_TRUE(entries.has_value());
    EXPECT_TRUE(namesOf(*entries).contains(QStringLiteral("../outside.txt")));
    EXPECT_EQ(md5Hex(send("GET", path).body), manifestMd5(path.mid(1)));
}

TEST_F(ContentTest, TheZipSlipArchiveReallyHoldsEscapingEntries)
{
    server->faults().set(kCategory, QStringLiteral("zip-slip"), 1);
    const std::optional<QList<ZipEntry>> entries = readZip(download(resourceOf(kCategory).value("url").toString()).body);
    ASSERT_TRUE(entries.has_value());
    const QStringList names = namesOf(*entries);
    // The archive's own entries are all there, so a careful unpacker still gets the category.
    EXPECT_TRUE(names.contains(QStringLiteral("resources_en/images/category_background_2.jpg")));
    EXPECT_TRUE(names.contains(QStringLiteral("resources_en/P_images/apple.jpg")));
    EXPECT_TRUE(names.contains(QStringLiteral("../outside.txt")));
    // An entry with an absolute name would land outside the target folder without any ".." in it,
    // so it is a separate case.
    EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](const QString &name) { return name.startsWith(QLatin1Char('/')); }));
    // The link and the entry beneath it work as a pair: an unpacker that first creates the link
    // and then writes "through-link.txt" under its name would follow the link out of the folder,
    // though that entry's own name need not look odd.
    const auto link = std::find_if(entries->begin(), entries->end(), [](const ZipEntry &entry) { return entry.isSymbolicLink(); });
    // Must be fatal, because the iterator is dereferenced in the lines that follow.
    ASSERT_NE(link, entries->end());
    EXPECT_TRUE(link->data.startsWith("../")) << link->data.constData(); // it points out of the folder
    EXPECT_TRUE(names.contains(QString::fromUtf8(link->name) + QStringLiteral("/through-link.txt")));
}

TEST_F(ContentTest, NoRequestReachesAFileOutsideTheContentFolder)
{
    // This is the checksum the manifest lists for the outside file, so the addresses built with it
    // carry the matching value and cannot be refused for a wrong checksum.
    const QString secretMd5 = md5Hex("the secret outside the content folder");
    const QString paths[] = {
        QStringLiteral("/resources/escape.zip"),   // listed, but a link leading out
        QStringLiteral("/resources/.."),            // "%2e%2e" once decoded
        QStringLiteral("/resources/../secret.zip"),
        QStringLiteral("/../secret.zip"),
        QStringLiteral("/resources/") + root.path() + QStringLiteral("/secret.zip"),
        QStringLiteral("/resources//secret.zip"),
        QStringLiteral("/faulted/zip-slip/") + secretMd5 + QStringLiteral("/escape.zip"),
        QStringLiteral("/faulted/zip-slip/") + secretMd5 + QStringLiteral("/secret.zip"),
        QStringLiteral("/faulted/truncated-archive/x/..%2F..%2Fsecret.zip"),
        QStringLiteral("/periodic/daily/2026-12-1.json"), // listed, but no archive
        QStringLiteral("/manifest.json"),
        QStringLiteral("/resources/resources_en_3.zip"),
    };
    // A listed archive turned into a link leading out after the server read the folder.
    const QString late = QDir(content).filePath(QStringLiteral("resources/resources_en_3.zip"));
    // The old file has to go first, since QFile::link does not replace an existing one. The
    // manifest the server read still lists this path.
    ASSERT_TRUE(QFile::remove(late));
    ASSERT_TRUE(QFile::link(QStringLiteral("../../secret.zip"), late));

    for (const QString &path : paths) {
        const Reply reply = send("GET", path);
        EXPECT_EQ(reply.status, 404) << qPrintable(path);
        // Guards the reply text as well as the file: even an error message repeating a requested
        // path such as "/../secret.zip" would fail here.
        EXPECT_FALSE(reply.body.contains("secret")) << qPrintable(path);
    }
    // Manifest entries leading out are not offered either.
    for (const char *category : {"9", "8"})
        EXPECT_EQ(basicGet(QStringLiteral("/v1/ios/resources/category/") + QLatin1String(category), QStringLiteral("target=1")).status, 404);
}

TEST_F(ContentTest, EveryDateHasAPeriodicLesson)
{
    QSet<QString> dailyArchives;
    // The range takes in two leap years, 2024 and 2028, so 29 February is covered, along with
    // dates before and after the prepared ones.
    for (QDate date(2024, 1, 1); date <= QDate(2028, 12, 31); date = date.addDays(1)) {
        const QString key = QStringLiteral("%1-%2-%3").arg(date.year()).arg(date.month()).arg(date.day());
        const Reply reply = basicGet(QStringLiteral("/v1/ios/resources/periodic-lesson/daily/") + key);
        // Fatal, so that one broken rule does not report well over a thousand dates.
        ASSERT_EQ(reply.status, 200) << qPrintable(key);
        const QJsonObject object = jsonOf(reply);
        EXPECT_FALSE(object.value("lesson").toObject().value("quizzes").toArray().isEmpty()) << qPrintable(key);
        dailyArchives.insert(object.value("resource").toObject().value("url").toString());
        if (date < QDate(2026, 12, 1) || date > QDate(2026, 12, 3)) {
            // A borrowed lesson gets an id made from its date: 1 March 2027 gives 2027 * 10000 + 3
            // * 100 + 1 = 20270301. The prepared dates are left out because they keep the id from
            // their file.
            EXPECT_EQ(object.value("lesson").toObject().value("database_id").toInt(), date.year() * 10000 + date.month() * 100 + date.day());
        }
    }
    EXPECT_EQ(dailyArchives.size(), 3); // every prepared lesson comes round

    QSet<QString> weeklyArchives;
    // 1 January 2024 is a Monday, so steps of seven days meet each ISO week in the range once.
    for (QDate monday(2024, 1, 1); monday <= QDate(2028, 12, 31); monday = monday.addDays(7)) {
        int year = 0;
        // The year comes from weekNumber and not from the date, as the two can differ around New
        // Year: Monday 30 December 2024 belongs to week 1 of 2025, so its key is "2025-01".
        const int week = monday.weekNumber(&year);
        const QString key = QStringLiteral("%1-%2").arg(year).arg(week, 2, 10, QLatin1Char('0'));
        const Reply reply = basicGet(QStringLiteral("/v1/ios/resources/periodic-lesson/weekly/") + key);
        ASSERT_EQ(reply.status, 200) << qPrintable(key);
        weeklyArchives.insert(jsonOf(reply).value("resource").toObject().value("url").toString());
    }
    // The two prepared weeks are both used, and no daily archive is handed out for a week.
    EXPECT_EQ(weeklyArchives.size(), 2);

    // Neighbouring days without lessons of their own get different lessons.
    auto urlOf = [&](const QString &key) {
        return jsonOf(basicGet(QStringLiteral("/v1/ios/resources/periodic-lesson/daily/") + key)).value("resource").toObject().value("url").toString();
    };
    EXPECT_NE(urlOf("2027-3-1"), urlOf("2027-3-2"));
    // A prepared lesson is its own date's lesson.
    EXPECT_EQ(urlOf("2026-12-2"), server->baseUrl() + QStringLiteral("/periodic/daily/2026-12-2.zip"));

    // The number of ISO weeks depends on the year: 2025 has 52, so week 53 is refused, while 2026
    // has 53, so that week is accepted below and 54 is not. The other keys have week zero, no week
    // at all, or extra text.
    for (const char *key : {"2025-53", "2026-54", "2026-00", "2026", "2026-12-1x"})
        EXPECT_EQ(basicGet(QStringLiteral("/v1/ios/resources/periodic-lesson/weekly/") + QLatin1String(key)).status, 400) << key;
    EXPECT_EQ(basicGet(QStringLiteral("/v1/ios/resources/periodic-lesson/weekly/2026-53")).status, 200);
}

TEST_F(ContentTest, TheDictionaryTranslatesEachWordFromTheCourse)
{
    struct Case
    {
        const char *name;
        QString query;
        QJsonArray words;
    };
    // Builds one expected word. A word the course cannot match has id 0 and two empty lists; a
    // matched word without a phonetic spelling has a null in phonetic, in step with its
    // translation.
    auto entry = [](int id, const char *original, QJsonArray text, QJsonArray phonetic) {
        return QJsonObject{{"id", id}, {"original", original}, {"text", text}, {"phonetic", phonetic}};
    };
    // Language 14 is the course's Korean. In "¡El Hombre!" the punctuation falls away but the
    // capitals stay in original, and "El" is listed alone with id 0 although the course has "el
    // hombre" as one word. "hola" keeps the requested id 920 while its texts come from both 920
    // and 921.
    const Case cases[] = {
        {"one word", "word_id=910&text=man&from=1&to=4", {entry(910, "man", {"el hombre"}, {QJsonValue()})}},
        {"with phonetic spelling", "word_id=910&text=man&from=1&to=14", {entry(910, "man", {"남자"}, {"namja"})}},
        {"a noun with its article, punctuation and case", "word_id=910&text=%C2%A1El%20Hombre!&from=4&to=1",
         {entry(0, "El", {}, {}), entry(910, "Hombre", {"man"}, {QJsonValue()})}},
        {"a word with two translations", "word_id=920&text=hola&from=4&to=14",
         {entry(920, "hola", {"안녕하세요", "안녕"}, {"annyeonghaseyo", "annyeong"})}},
        {"words the course does not have", "word_id=911&text=the%20woman%20sings&from=1&to=4",
         {entry(0, "the", {}, {}), entry(911, "woman", {"la mujer"}, {QJsonValue()}), entry(0, "sings", {}, {})}},
    };
    for (const Case &c : cases) {
        const Reply reply = basicGet(QStringLiteral("/v1/ios/lesson/dictionary"), c.query);
        // Arrays are compared whole, so the order of words and translations counts, and an extra
        // field in a word would fail too.
        EXPECT_EQ(jsonOf(reply).value("words").toArray(), c.words) << c.name << ": " << reply.body.constData();
    }
}

TEST_F(ContentTest, AbValuesChangeAtRunTime)
{
    // Fetches the list anew on each call, so it shows the values as they are at that moment. An
    // empty object means the language is not listed.
    auto valuesOf = [&](int language) {
        for (const QJsonValue &test : jsonOf(send("GET", "/v1/ios/data/ab-tests", "_=1.5&type=naio")).value("tests").toArray()) {
            if (test.toObject().value("languageId").toInt() == language)
                return test.toObject();
        }
        return QJsonObject();
    };
    const QJsonObject spanishAtStart = valuesOf(4);
    ASSERT_FALSE(spanishAtStart.isEmpty());

    // For one language, then for every language; the language's own value wins.
    EXPECT_EQ(server->control("ab-values", {{"language_id", 4}, {"values", QJsonObject{{"webTranslate", false}, {"nuanceURL", "wss://x"}}}}).status, 200);
    // Set after the Spanish values on purpose: a general value that comes later still must not
    // override the language's own. Spanish therefore keeps webTranslate false while English gets
    // true.
    EXPECT_EQ(server->control("ab-values", {{"values", QJsonObject{{"webTranslate", true}, {"unlimitedHearts", "1"}}}}).status, 200);
    EXPECT_EQ(valuesOf(4).value("webTranslate"), QJsonValue(false));
    EXPECT_EQ(valuesOf(4).value("nuanceURL"), QJsonValue("wss://x"));
    EXPECT_EQ(valuesOf(1).value("webTranslate"), QJsonValue(true));
    // The address was set for Spanish alone and must not spread to another language.
    EXPECT_TRUE(valuesOf(1).value("nuanceURL").isUndefined());
    // Values are merged name by name: Spanish has values of its own but none called
    // unlimitedHearts, so it takes the general one.
    for (int language : {1, 4, 14})
        EXPECT_EQ(valuesOf(language).value("unlimitedHearts"), QJsonValue("1")) << language;

    // Two refusals: 6 is no language of this server, as in the dictionary, and values must be an
    // object and not a list.
    EXPECT_EQ(server->control("ab-values", {{"language_id", 6}, {"values", QJsonObject{}}}).status, 400);
    EXPECT_EQ(server->control("ab-values", {{"values", QJsonArray{}}}).status, 400);

    // A reset of the store keeps the file's values and drops those set at run time.
    ASSERT_TRUE(server->store().reset());
    EXPECT_EQ(valuesOf(4), spanishAtStart);
}

TEST_F(ContentTest, ABugReportSentAgainIsKeptOnce)
{
    // Stands in for the real accounts: "key-7" belongs to account 7 and other keys to none, marked
    // by 0. The last reports below depend on it.
    server->router().setAccountLookup([](const QString &key) { return key == QLatin1String("key-7") ? 7 : 0; });
    // Counts rows in the store directly, because the reply is 200 whether a report is new or a
    // repeat.
    auto reportCount = [&] { return server->store().value(QStringLiteral("SELECT count(*) FROM bug_report")).toInt(); };
    auto sendReport = [&](const QByteArray &data, const QByteArray &cookie = {}) {
        return send("POST", "/v1/ios/bug-report", {}, "{\"data\": " + data + "}",
                    cookie.isEmpty() ? QHash<QByteArray, QByteArray>{} : QHash<QByteArray, QByteArray>{{"cookie", cookie}})
            .status;
    };
    EXPECT_EQ(sendReport(R"({"installation_id": "inst-1", "created_at": 1700000000.25, "message": "first"})"), 200);
    EXPECT_EQ(sendReport(R"({"installation_id": "inst-1", "created_at": 1700000000.25, "message": "again"})"), 200);
    EXPECT_EQ(reportCount(), 1);
    // The repeat takes the place of the stored report instead of being dropped, so the later
    // message is the one kept.
    EXPECT_TRUE(server->store().value(QStringLiteral("SELECT report FROM bug_report")).contains(QLatin1String("again")));

    // Installation and time together make the key, so a change in either one adds a row: from 1 to
    // 3 after these two reports.
    EXPECT_EQ(sendReport(R"({"installation_id": "inst-2", "created_at": 1700000000.25})"), 200); // another installation
    EXPECT_EQ(sendReport(R"({"installation_id": "inst-1", "created_at": 1700000001})"), 200);    // a later report
    EXPECT_EQ(reportCount(), 3);

    // Without an installation the account keys it.
    EXPECT_EQ(sendReport(R"({"installation_id": null, "created_at": 1700000000.25})", "auth_key=key-7;"), 200);
    EXPECT_EQ(sendReport(R"({"installation_id": null, "created_at": 1700000000.25})", "auth_key=key-7;"), 200);
    EXPECT_EQ(reportCount(), 4);
}
