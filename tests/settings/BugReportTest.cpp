// The stored bug report: its row, its screenshot file and the form the server receives.

#include "store/StoreTestSupport.h"

#include "settings/records/BugReport.h"
#include "store/BaseJSONAdapter.h"
#include "store/FieldTransformers.h"
#include "store/MultiLang.h"
#include "store/RecordTables.h"
#include "toolkit/text/StringKVXUtilities.h"

#include "kit/foundation/StoredFile.h"
#include "kit/testing/VirtualClock.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QJsonArray>
#include <QPainter>

namespace {

// A small picture with something on it (a red corner on a blue gradient), so a lost, swapped or
// crudely compressed picture shows.
QImage picture(int width = 40, int height = 30)
{
    // The format is fixed because QImage's equality also compares formats. Tests that decode a
    // stored picture convert it to RGB32 before comparing it with this one.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixelColor(x, y, QColor((x * 7 + y * 3) % 60, 90 + (x * 5) % 60, 200));
    QPainter painter(&image);
    // The corner scales with the picture: 20 by 10 pixels at the default size, 60 by 30 at 120 by
    // 90. Tests that sample single pixels rely on this to know which colour to expect.
    painter.fillRect(0, 0, width / 2, height / 3, QColor(231, 76, 60));
    return image;
}

// Builds an unsaved report with a value set for the fields the tests read back. The five ids (4,
// 17, 9, 311 and 1054) all differ, so two id columns swapped on the way in or out would show up as
// wrong values.
BugReport filledReport()
{
    BugReport report;
    report.setAppVersion(QStringLiteral("6.0"));
    report.setAppBuild(QStringLiteral("600"));
    report.setOsVersion(QStringLiteral("12.1"));
    report.setMotherLanguage(1);
    report.setTargetLanguage(2);
    report.setDifficultyLevel(3);
    report.setScore(1234);
    report.setTimeSpent(345.5);
    report.setAnswerShouldBeAccepted(true);
    report.setMessage(QStringLiteral("The answer \"Guten Tag\" is right"));
    report.setCorrectAnswer(false);
    report.setCategoryName(QStringLiteral("Food & drink"));
    report.setCategoryId(4);
    report.setLessonId(17);
    report.setPeriodicLessonId(9);
    report.setQuizId(311);
    report.setQuizType(6);
    report.setQuizReversed(true);
    report.setWordId(1054);
    // Two entries are the least that shows the separator: the row holds them as the one text
    // "Hallo,Servus", while the server form holds an array.
    report.setAlternatives({QStringLiteral("Hallo"), QStringLiteral("Servus")});
    report.setOrigin(BugReport::WeeklyLesson);
    report.setAnswer(QStringLiteral("guten tag"));
    // The picture is needed for a successful save, since saveObject() returns false for a report
    // without one. Tests of that case replace it with a null QImage.
    report.setScreenshot(picture());
    return report;
}

// Gives each test a migrated store, a clock that moves when told to, and two ways to look at a
// report from outside: the raw table row and the JSON form.
class BugReportTest : public storetest::MigratedStoreTest
{
protected:
    void SetUp() override
    {
        storetest::MigratedStoreTest::SetUp();
        // The form sends languages by short name, and this provider turns the number into that
        // name. With it, 1 becomes "en" and 2 becomes "de" in the server form. It is installed
        // after the base set-up.
        FieldTransformers::setLanguageShortDescProvider([](int language) { return MultiLang::getLanguageShortDesc(language); });
    }
    void TearDown() override
    {
        // The provider is set through a static call and not on the fixture, so it is cleared here
        // to keep it from reaching into later tests. The base class is torn down last, in reverse
        // order of SetUp().
        FieldTransformers::setLanguageShortDescProvider(nullptr);
        storetest::MigratedStoreTest::TearDown();
    }
    // Reads the row with plain SQL, past BugReport's own reading code, so a mistake made in the
    // same way when writing and reading cannot hide.
    static SQLRow reportRow(int id)
    {
        const SQLRows rows = user(QStringLiteral("SELECT * FROM bug_report WHERE id = %1").arg(id));
        // A missing row gives an empty SQLRow, which the deletion tests check with isEmpty().
        return rows.size() == 1 ? rows.first() : SQLRow();
    }
    // Converts a report to its upload form. A failed conversion is recorded as a test failure with
    // its message, but the test goes on with an empty object, in which a looked-up key is
    // undefined and not null.
    static QJsonObject serverForm(const BugReport &report)
    {
        QString error;
        const std::optional<QJsonObject> json = BaseJSONAdapter::DoviriJSONDictionaryFromModel(report, &error);
        EXPECT_TRUE(json) << qPrintable(error);
        return json.value_or(QJsonObject());
    }

    // Time stands still between calls to advance(), so a timestamp read after a save equals the
    // one the save wrote, and the tests can compare times exactly.
    kit::testing::VirtualClock clock_{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
};

} // namespace

TEST_F(BugReportTest, TheStoreHandsOutTheRegisteredClass)
{
    // The addresses are compared, so the store must hand out the very same class object and not an
    // equal copy.
    EXPECT_EQ(&RecordTables::bugReport(), &BugReport::staticClass());
    EXPECT_EQ(BugReport::getTableName(), "bug_report");
    EXPECT_THAT(columnsOf(QStringLiteral("bug_report")), ::testing::Contains("answer"));
}

// Checks one save from two sides: first the raw column texts, then a second object loaded by id.
TEST_F(BugReportTest, EveryFieldComesBackFromTheRow)
{
    BugReport report = filledReport();
    ASSERT_TRUE(report.saveObject());
    // Can be read after the save because the virtual clock has not moved in between.
    const double savedAt = BaseModel::currentTimestamp();

    // In the raw row the flag is "1", the origin is its number as text and the list is joined by
    // commas.
    const SQLRow row = reportRow(report.objectId());
    EXPECT_EQ(row.value("alternatives"), "Hallo,Servus");
    EXPECT_EQ(row.value("origin"), "3");
    EXPECT_EQ(row.value("answer_should_be_accepted"), "1");
    EXPECT_EQ(row.value("created_at"), row.value("updated_at")) << "both times are the save time";

    // A separate object is loaded, so the values below come from the store and not from the memory
    // of the report that was saved.
    const std::optional<BugReport> stored = BugReport::getObjectById(report.objectId());
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->appVersion(), "6.0");
    EXPECT_EQ(stored->appBuild(), "600");
    EXPECT_EQ(stored->osVersion(), "12.1");
    EXPECT_EQ(stored->motherLanguage(), 1);
    EXPECT_EQ(stored->targetLanguage(), 2);
    EXPECT_EQ(stored->difficultyLevel(), 3);
    EXPECT_EQ(stored->score(), 1234);
    EXPECT_DOUBLE_EQ(stored->timeSpent(), 345.5);
    EXPECT_TRUE(stored->answerShouldBeAccepted());
    EXPECT_EQ(stored->message(), "The answer \"Guten Tag\" is right");
    EXPECT_FALSE(stored->correctAnswer());
    EXPECT_EQ(stored->categoryName(), "Food & drink");
    EXPECT_EQ(stored->categoryId(), 4);
    EXPECT_EQ(stored->lessonId(), 17);
    EXPECT_EQ(stored->periodicLessonId(), 9);
    EXPECT_EQ(stored->quizId(), 311);
    EXPECT_EQ(stored->quizType(), 6);
    EXPECT_TRUE(stored->quizReversed());
    EXPECT_EQ(stored->wordId(), 1054);
    EXPECT_EQ(stored->alternatives(), QStringList({"Hallo", "Servus"}));
    EXPECT_EQ(stored->origin(), BugReport::WeeklyLesson);
    EXPECT_EQ(stored->answer(), "guten tag");
    EXPECT_DOUBLE_EQ(stored->createdAt(), savedAt);
    EXPECT_DOUBLE_EQ(stored->updatedAt(), savedAt);
    EXPECT_TRUE(stored->screenshot().isNull()) << "the picture stays in its file until it is loaded";
}

// The changed fields cover different kinds of column: a flag, a text, a list and the origin. The
// update has to write them without touching the creation time.
TEST_F(BugReportTest, ASecondSaveUpdatesTheRowAndKeepsItsCreationTime)
{
    BugReport report = filledReport();
    ASSERT_TRUE(report.saveObject());
    const double createdAt = BaseModel::currentTimestamp();
    // Moves the clock by 90 seconds, so the two times must part: created_at stays at the first
    // save and updated_at becomes that value plus 90.
    clock_.advance(90);
    report.setAnswerShouldBeAccepted(false);
    report.setMessage(QStringLiteral("typo in the hint"));
    // An empty list must replace "Hallo,Servus" in the column; an update that skipped empty values
    // would leave the old entries behind.
    report.setAlternatives({});
    report.setOrigin(BugReport::Vocabulary);
    ASSERT_TRUE(report.saveObject());

    // Still one row, so the second save updated the first row and did not insert another.
    EXPECT_EQ(BugReport::getAllObjectsCount(), 1);
    const std::optional<BugReport> stored = BugReport::getObjectById(report.objectId());
    ASSERT_TRUE(stored);
    EXPECT_FALSE(stored->answerShouldBeAccepted());
    EXPECT_EQ(stored->message(), "typo in the hint");
    EXPECT_TRUE(stored->alternatives().isEmpty());
    EXPECT_EQ(stored->origin(), BugReport::Vocabulary);
    EXPECT_DOUBLE_EQ(stored->createdAt(), createdAt);
    EXPECT_DOUBLE_EQ(stored->updatedAt(), createdAt + 90);
}

// Texts the learner or the course gives are stored as they are, quotes and all.
struct TextCase
{
    // Becomes the last part of the test's name, so it may hold letters, digits and underscores but
    // no spaces or quotes.
    const char *name;
    QString text;
};
class BugReportTexts : public BugReportTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(BugReportTexts, AreStoredIntact)
{
    // The same text goes through two routes, a first save that inserts and a second save that
    // updates, since each needs its own correct handling of quotes and placeholders.
    const QString text = GetParam().text;
    // Every text column, written by the insert and by the update.
    const auto fill = [&text](BugReport &report) {
        report.setAppVersion(text);
        report.setAppBuild(text);
        report.setOsVersion(text);
        report.setCategoryName(text);
        report.setMessage(text);
        report.setAnswer(text);
        // The fixed second entry shows that the list still splits at the right place after the
        // text. None of the texts holds a comma, the character that separates entries in the
        // column.
        report.setAlternatives({text, QStringLiteral("Servus")});
    };
    // Loads the report anew and compares the text fields. The failed ASSERT leaves just this
    // lambda, not the test, and "how" tells which of the two routes went wrong.
    const auto check = [&text](int id, const char *how) {
        const std::optional<BugReport> stored = BugReport::getObjectById(id);
        ASSERT_TRUE(stored) << how;
        EXPECT_EQ(stored->appVersion(), text) << how;
        EXPECT_EQ(stored->appBuild(), text) << how;
        EXPECT_EQ(stored->osVersion(), text) << how;
        EXPECT_EQ(stored->categoryName(), text) << how;
        EXPECT_EQ(stored->message(), text) << how;
        EXPECT_EQ(stored->answer(), text) << how;
        // An empty entry does not survive the trip through the column: {"", "Servus"} comes back
        // as {"Servus"}. The other texts come back as the first of two entries.
        EXPECT_EQ(stored->alternatives(), text.isEmpty() ? QStringList({"Servus"}) : QStringList({text, "Servus"})) << how;
        EXPECT_EQ(stored->quizId(), 311) << how << ": the numbers after the texts are in place";
    };
    BugReport inserted = filledReport();
    fill(inserted);
    ASSERT_TRUE(inserted.saveObject());
    check(inserted.objectId(), "inserted");

    // Saved first with the ordinary texts, so that the second save has a row to update.
    BugReport updated = filledReport();
    ASSERT_TRUE(updated.saveObject());
    fill(updated);
    ASSERT_TRUE(updated.saveObject());
    check(updated.objectId(), "updated");
    // One row from each route. The "statement_end" text holds a DELETE for this table, so a count
    // below 2 would mean that it had run as SQL.
    EXPECT_EQ(BugReport::getAllObjectsCount(), 2) << "nothing else was written or removed";
}

INSTANTIATE_TEST_SUITE_P(Texts, BugReportTexts, ::testing::Values(
    TextCase{"apostrophe", QStringLiteral("Tea 'n' biscuits")},
    TextCase{"doubled_quotes", QStringLiteral("it''s")},
    TextCase{"statement_end", QStringLiteral("x'); DELETE FROM bug_report; --")},
    TextCase{"placeholder", QStringLiteral("? %1 %@")},
    TextCase{"right_to_left", QStringLiteral("مرحبا 'يا'")},
    TextCase{"empty", QStringLiteral("")}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(BugReportTest, TheScreenshotFileIsNamedByTheRowAndHoldsPNG)
{
    // SQLite keeps the last id given out by an AUTOINCREMENT table here. The old entry is removed
    // first, because the table has no unique key and an insert alone could leave two entries for
    // the same name.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM sqlite_sequence WHERE name = 'bug_report'")));
    // With 11 as the last id used, the next insert gets 12, which makes the file name below
    // predictable.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('bug_report', 11)")));
    BugReport report = filledReport();
    ASSERT_TRUE(report.saveObject());
    // Stops here if the id is wrong, as the checks on "12.jpg" would then mean nothing.
    ASSERT_EQ(report.objectId(), 12);

    const QString folder = KVXUtilities::stringForBugReportScreenshotsFolder();
    EXPECT_EQ(report.getScreenshotFilePath(), folder + QStringLiteral("/12.jpg"));
    EXPECT_TRUE(folder.endsWith(QStringLiteral("/Bug Report Screenshots")));
    const QByteArray bytes = bytesOf(report.getScreenshotFilePath());
    EXPECT_TRUE(bytes.startsWith("\x89PNG\r\n\x1a\n")) << "PNG data, although the name ends in .jpg";
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(bytes, "PNG"));
    // The decoder chooses its own pixel format, so the picture is brought to RGB32 before the
    // comparison. PNG is lossless, which allows an exact match.
    EXPECT_EQ(decoded.convertToFormat(QImage::Format_RGB32), picture()) << "PNG keeps every pixel";
    // The listing also shows that the save left no second or temporary file in the folder.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({"12.jpg"}));
}

TEST_F(BugReportTest, TheServerFormCarriesEveryFieldButTheId)
{
    BugReport report = filledReport();
    // Saved first so that the form has real times to carry; created_at is compared with the clock
    // at the end.
    ASSERT_TRUE(report.saveObject());
    const QJsonObject json = serverForm(report);

    const QStringList keys = json.keys();
    // The match fails on an extra key as well as on a missing one, so an "id" in the form or a
    // newly added field would be noticed here. The order of the keys does not matter.
    EXPECT_THAT(keys, ::testing::UnorderedElementsAreArray(
                          {"app_version", "app_build", "os_version", "mother_language", "target_language", "difficulty", "score",
                           "time_spent", "answer_should_be_accepted", "message", "correct_answer", "category_name", "category_id",
                           "lesson_id", "periodic_lesson_id", "quiz_id", "quiz_type", "quiz_reversed", "word_id", "alternatives",
                           "origin", "answer", "screenshot", "created_at", "updated_at"}));
    // The report holds the numbers 1 and 2; the form carries the short names that the provider
    // from SetUp() gives for them.
    EXPECT_EQ(json.value("mother_language"), QJsonValue("en"));
    EXPECT_EQ(json.value("target_language"), QJsonValue("de"));
    EXPECT_EQ(json.value("difficulty"), QJsonValue(3));
    EXPECT_EQ(json.value("time_spent"), QJsonValue(345.5));
    // The flags travel as numbers, not as true and false.
    EXPECT_TRUE(json.value("answer_should_be_accepted").isDouble());
    // A JSON true would not equal the number 1, since QJsonValue compares the types first.
    EXPECT_EQ(json.value("answer_should_be_accepted"), QJsonValue(1));
    EXPECT_EQ(json.value("correct_answer"), QJsonValue(0));
    EXPECT_EQ(json.value("quiz_reversed"), QJsonValue(1));
    // Here the list is a real array, unlike the comma-separated text in the row.
    EXPECT_EQ(json.value("alternatives"), QJsonValue(QJsonArray({"Hallo", "Servus"})));
    EXPECT_EQ(json.value("origin"), QJsonValue("weeklyLesson"));
    EXPECT_EQ(json.value("category_name"), QJsonValue("Food & drink"));
    EXPECT_EQ(json.value("created_at"), QJsonValue(BaseModel::currentTimestamp()));
}

// The upload uses another format than the file on disk: JPEG in base64 here, PNG there. The report
// is not saved in this test, so the picture comes from memory.
TEST_F(BugReportTest, TheServerGetsTheSamePictureAsBase64JPEG)
{
    BugReport report = filledReport();
    // The larger picture keeps the two sampled points well away from the edge of the red corner,
    // where JPEG blurs colours into each other.
    report.setScreenshot(picture(120, 90));
    const QJsonValue screenshot = serverForm(report).value("screenshot");
    ASSERT_TRUE(screenshot.isString());
    const QString text = screenshot.toString();
    EXPECT_FALSE(text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r')));

    // With this option a foreign character makes the decoder return nothing, instead of being
    // skipped, so the signature check below fails on damaged base64.
    const QByteArray jpeg = QByteArray::fromBase64(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    EXPECT_TRUE(jpeg.startsWith("\xff\xd8\xff")) << "JPEG data";
    EXPECT_EQ(jpeg, report.getScreenshotFileData());
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(jpeg, "JPG"));
    EXPECT_EQ(decoded.size(), QSize(120, 90));
    // Lossy, but the same picture: the red corner and the blue rest.
    EXPECT_LT(std::abs(decoded.pixelColor(10, 5).red() - 231), 24);
    // This point lies outside the 60 by 30 red corner, where blue starts out as 200, so decoded
    // values from 177 to 223 pass. Inside the corner blue would be about 60.
    EXPECT_LT(std::abs(decoded.pixelColor(100, 70).blue() - 200), 24);
    // Quality 0.75 on Qt's scale of 0 to 100, not a crude 0 or 1.
    QByteArray crude;
    {
        // Encodes the same picture at quality 10 as a yardstick. JPEG data grows with quality, so
        // data written at 0 or 1 would not come out larger than this.
        QBuffer buffer(&crude);
        buffer.open(QIODevice::WriteOnly);
        picture(120, 90).save(&buffer, "JPG", 10);
    }
    EXPECT_GT(jpeg.size(), crude.size());

    report.setScreenshot(QImage());
    // An absent key would give an undefined value, for which isNull() is false, so this also
    // requires the key to be present in the form.
    EXPECT_TRUE(serverForm(report).value("screenshot").isNull()) << "no picture is sent as null";
    EXPECT_TRUE(report.getScreenshotFileData().isEmpty());
}

// The origin is sent by name; a value without one is sent as null, like any missing value.
struct OriginCase
{
    // Deliberately a plain int, so that the cases can also hold numbers that have no name.
    int origin;
    const char *name; // nullptr: null in the upload
};
class BugReportOrigins : public BugReportTest, public ::testing::WithParamInterface<OriginCase> {};

TEST_P(BugReportOrigins, TravelByName)
{
    const OriginCase row = GetParam();
    BugReport report = filledReport();
    // Set without saving; both directions are checked on the JSON alone.
    report.setOrigin(row.origin);
    const QJsonValue sent = serverForm(report).value("origin");
    if (row.name)
        EXPECT_EQ(sent, QJsonValue(QString::fromLatin1(row.name)));
    else
        EXPECT_TRUE(sent.isNull()) << sent.toVariant().toString().toStdString();

    // Read back from the server's form, a name gives its number again; no name, no origin.
    BugReport back;
    QString error;
    // The object holds nothing but the origin, so reading must succeed without the other fields,
    // and also when the origin is null.
    ASSERT_TRUE(back.readJSON({{"origin", sent}}, &error)) << qPrintable(error);
    // A number without a name is lost on the way: 6, -1 and 100 are sent as null and all come back
    // as NoOrigin.
    EXPECT_EQ(back.origin(), row.name ? row.origin : int(BugReport::NoOrigin));
}

// 0 to 5 have names; 6 is the first number past them, -1 lies below the range and 100 far above
// it. A minus sign is not allowed in a test name, so -1 is written as "minus_1".
INSTANTIATE_TEST_SUITE_P(Origins, BugReportOrigins, ::testing::Values(
    OriginCase{0, "lesson"}, OriginCase{1, "tutorial"}, OriginCase{2, "dailyLesson"}, OriginCase{3, "weeklyLesson"},
    OriginCase{4, "dialogue"}, OriginCase{5, "vocabulary"}, OriginCase{6, nullptr}, OriginCase{-1, nullptr},
    OriginCase{100, nullptr}),
    [](const auto &row) { return row.param.origin < 0 ? "minus_" + std::to_string(-row.param.origin) : std::to_string(row.param.origin); });

TEST_F(BugReportTest, ARecordReadFromJSONTakesTheListAndThePictureAsTheyCome)
{
    BugReport report = filledReport();
    const QJsonObject json = serverForm(report);
    BugReport back;
    QString error;
    ASSERT_TRUE(back.readJSON(json, &error)) << qPrintable(error);
    EXPECT_EQ(back.alternatives(), report.alternatives());
    EXPECT_EQ(back.origin(), BugReport::WeeklyLesson);
    // Compared by size alone, because the picture went through JPEG and its pixels are no longer
    // exact.
    EXPECT_EQ(back.screenshot().size(), report.screenshot().size());
    EXPECT_EQ(back.answer(), report.answer());
}

TEST_F(BugReportTest, ASaveWithoutAPictureStoresTheRowButReportsFailure)
{
    BugReport report = filledReport();
    report.setScreenshot(QImage());
    EXPECT_FALSE(report.saveObject());
    // The false result does not mean that nothing was stored. A caller who needs to know whether
    // the row exists has to ask isSaved().
    ASSERT_TRUE(report.isSaved());
    EXPECT_EQ(reportRow(report.objectId()).value("answer"), "guten tag");
    EXPECT_FALSE(QFile::exists(report.getScreenshotFilePath()));
}

TEST_F(BugReportTest, NoFileIsWrittenForARowThatWasNotSaved)
{
    BugReport report = filledReport();
    ASSERT_TRUE(report.saveObject());
    ASSERT_TRUE(report.deleteObject());
    // A copy still in memory, saved again after the upload deleted it.
    EXPECT_FALSE(report.saveObject());
    EXPECT_FALSE(QFile::exists(report.getScreenshotFilePath())) << "a picture without its report";
    EXPECT_TRUE(BugReport::isEmpty());
}

TEST_F(BugReportTest, DeletingRemovesTheRowAndTheFile)
{
    BugReport report = filledReport();
    ASSERT_TRUE(report.saveObject());
    // A second report with its own file, to show that the deletion goes by id and does not clear
    // the folder.
    BugReport other = filledReport();
    ASSERT_TRUE(other.saveObject());
    ASSERT_TRUE(QFile::exists(report.getScreenshotFilePath()));

    EXPECT_TRUE(report.deleteObject());
    EXPECT_TRUE(reportRow(report.objectId()).isEmpty());
    EXPECT_FALSE(QFile::exists(report.getScreenshotFilePath()));
    EXPECT_TRUE(QFile::exists(other.getScreenshotFilePath())) << "only the report's own picture goes";
    EXPECT_EQ(BugReport::getAllObjectsCount(), 1);

    // A report stored without a picture leaves nothing behind either.
    BugReport withoutPicture = filledReport();
    withoutPicture.setScreenshot(QImage());
    // False because there is no picture, yet the row is in the table and still has to be deleted.
    EXPECT_FALSE(withoutPicture.saveObject());
    // A file that was never there does not count as a failed deletion.
    EXPECT_TRUE(withoutPicture.deleteObject());
    EXPECT_TRUE(reportRow(withoutPicture.objectId()).isEmpty());
}

TEST_F(BugReportTest, DeletingAllReportsTakesTheirPicturesToo)
{
    QStringList paths;
    for (int i = 0; i < 3; ++i) {
        BugReport report = filledReport();
        ASSERT_TRUE(report.saveObject());
        // The paths are kept because the reports go out of scope with each turn of the loop, and
        // their file names depend on their ids.
        paths << report.getScreenshotFilePath();
    }
    EXPECT_TRUE(BugReport::deleteAllObjects());
    EXPECT_TRUE(BugReport::isEmpty());
    for (const QString &path : paths)
        EXPECT_FALSE(QFile::exists(path)) << qPrintable(path);
}

TEST_F(BugReportTest, LoadingReadsThePictureBackFromItsFile)
{
    BugReport report = filledReport();
    ASSERT_TRUE(report.saveObject());

    std::optional<BugReport> stored = BugReport::getObjectById(report.objectId());
    ASSERT_TRUE(stored);
    // Loading by id leaves the picture out; loadScreenshot() has to be called before the picture
    // is used or uploaded.
    ASSERT_TRUE(stored->screenshot().isNull());
    EXPECT_TRUE(stored->loadScreenshot());
    EXPECT_EQ(stored->screenshot().convertToFormat(QImage::Format_RGB32), picture());
    // PNG keeps the pixels, so encoding the loaded picture as JPEG gives the same text as encoding
    // the one in memory.
    EXPECT_EQ(serverForm(*stored).value("screenshot"), serverForm(report).value("screenshot"));

    // Without its file (or with a file that is no picture) there is none.
    QFile::remove(report.getScreenshotFilePath());
    EXPECT_FALSE(stored->loadScreenshot());
    // A failed load also drops the picture that the earlier load had put there, so no outdated
    // picture stays in the report.
    EXPECT_TRUE(stored->screenshot().isNull());
    // The file exists this time but cannot be decoded, which must end the same way as a missing
    // file.
    ASSERT_TRUE(kit::StoredFile::write(report.getScreenshotFilePath(), "not a picture"));
    EXPECT_FALSE(stored->loadScreenshot());
    EXPECT_TRUE(stored->screenshot().isNull());
}
