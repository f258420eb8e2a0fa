/*
 * Maps a problem report between the object, its database row, its picture file and the server's
 * JSON. staticClass() ties each property to its column and JSON key, with hand-made field specs
 * where the row and the server hold different forms. Saving writes the row first and then the
 * picture, because the file is named after the row's id. Deleting follows the same order, and the
 * file is touched only once the row is gone. The two SQL statements take their values from
 * contentValues(), so its order must match both column lists.
 */
#include "settings/records/BugReport.h"

#include "progress/GameScore.h"
#include "store/FieldTransformers.h"
#include "store/RecordTables.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/text/StringKVXUtilities.h"

#include "kit/images/Image.h"

#include <QFile>
#include <QImageReader>
#include <limits>

namespace {

// JPEG quality of the picture the server receives (0.75 on the 0-1 scale).
constexpr double kJpegQuality = 0.75;

// The picture the server receives: JPEG at quality 0.75; empty without one.
QByteArray jpegOf(const QImage &image)
{
    return kit::Image(image).jpegData(kJpegQuality);
}

// An origin as a row holds it (its number as text) or as server JSON may bring it (a number or its
// name); anything else is no origin, which is written back as null.
int originFrom(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return BugReport::NoOrigin;
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        // Names are tried before numbers, from Lesson (0) to Vocabulary (5); NoOrigin (-1) lies
        // outside the loop. A row's text "3" that matches no name falls through to toInt() and
        // gives 3, WeeklyLesson.
        for (int origin = BugReport::Lesson; origin <= BugReport::Vocabulary; ++origin)
            if (GameScore::getNameForReportOrigin(origin) == text)
                return origin;
        bool ok = false;
        const int number = text.trimmed().toInt(&ok);
        return ok ? number : BugReport::NoOrigin;
    }
    const std::optional<qint64> number = FieldTransformers::integerValue(value);
    // The range is checked before narrowing to int. Without it 4294967297 (2^32 + 1) would
    // typically wrap to 1 and pass for Tutorial.
    if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
        return BugReport::NoOrigin;
    return int(*number);
}

// Built by hand rather than with fields::make because reading accepts a number or a name, while
// writing to the server always gives the name.
FieldSpec originField()
{
    FieldSpec spec;
    spec.name = QStringLiteral("origin");
    spec.key = QStringLiteral("origin");
    spec.type = FieldType::Json;
    // The cast to BugReport is unchecked, here and in the other hand-made specs, so they may be
    // used only in BugReport's own field list.
    spec.get = [](const BaseModel &model) { return QVariant(static_cast<const BugReport &>(model).origin()); };
    spec.set = [](BaseModel &model, const QVariant &value) { static_cast<BugReport &>(model).setOrigin(originFrom(value)); };
    spec.writeJSON = [](const QVariant &value) {
        // Running the value through originFrom() first lets a number and its text form end in the
        // same name.
        const QString name = GameScore::getNameForReportOrigin(originFrom(value));
        return name.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(name);
    };
    return spec;
}

// The row holds the words joined with ","; server JSON an array of texts.
FieldSpec alternativesField()
{
    FieldSpec spec;
    spec.name = QStringLiteral("alternatives");
    spec.key = QStringLiteral("alternatives");
    spec.type = FieldType::Json;
    spec.get = [](const BaseModel &model) {
        // The words are handed out as a QVariantList because the setter knows only that type and
        // plain text. A QStringList variant would match neither branch there and clear the words.
        QVariantList words;
        for (const QString &word : static_cast<const BugReport &>(model).alternatives())
            words << word;
        return QVariant(words);
    };
    spec.set = [](BaseModel &model, const QVariant &value) {
        QStringList words;
        if (value.typeId() == QMetaType::QString) {
            // The row form: "a,,b" gives "a" and "b", and an empty text gives no words rather than
            // one empty word.
            words = value.toString().split(QLatin1Char(','), Qt::SkipEmptyParts);
        } else if (value.typeId() == QMetaType::QVariantList) {
            // The JSON form: items that are not text or are empty are dropped, so ["a", 5, ""]
            // keeps only "a". A value of another type, null included, leaves the list empty.
            for (const QVariant &item : value.toList())
                if (item.typeId() == QMetaType::QString && !item.toString().isEmpty())
                    words << item.toString();
        }
        static_cast<BugReport &>(model).setAlternatives(words);
    };
    return spec;
}

// Not a column: only the server's JSON carries the picture, as Base64 JPEG without line breaks.
FieldSpec screenshotField()
{
    FieldSpec spec;
    spec.name = QStringLiteral("screenshot");
    spec.key = QStringLiteral("screenshot");
    spec.type = FieldType::Json;
    spec.get = [](const BaseModel &model) {
        const QImage image = static_cast<const BugReport &>(model).screenshot();
        // An invalid variant stands for "no picture"; writeJSON turns it into null.
        return image.isNull() ? QVariant() : QVariant::fromValue(image);
    };
    spec.set = [](BaseModel &model, const QVariant &value) {
        // Takes an image as the getter gives it or Base64 text as the server sends it. The image
        // starts out null, so another type or undecodable data clears the picture instead of
        // keeping the former one.
        QImage image;
        if (value.typeId() == QMetaType::QImage)
            image = value.value<QImage>();
        else if (value.typeId() == QMetaType::QString)
            image = QImage::fromData(QByteArray::fromBase64(value.toString().toLatin1()));
        static_cast<BugReport &>(model).setScreenshot(image);
    };
    spec.writeJSON = [](const QVariant &value) {
        // The JPEG is made only when JSON is written. An encoding that yields no bytes is sent as
        // null, like a missing picture.
        const QByteArray jpeg = value.typeId() == QMetaType::QImage ? jpegOf(value.value<QImage>()) : QByteArray();
        return jpeg.isEmpty() ? QJsonValue(QJsonValue::Null) : QJsonValue(QString::fromLatin1(jpeg.toBase64()));
    };
    return spec;
}

// Works from the bare id, so deleteAllObjects() can find the files without loading a report: id 7
// gives "7.jpg" in the folder.
QString screenshotPathOf(int id)
{
    return KVXUtilities::stringForBugReportScreenshotsFolder() + QStringLiteral("/%1.jpg").arg(id);
}

// True when no file is left at path.
bool removeFile(const QString &path)
{
    QFile file(path);
    // A file that is already missing counts as success, since a report may never have had a
    // picture.
    if (!file.exists() || file.remove())
        return true;
    qWarning("BugReport: could not delete the screenshot %s: %s", qPrintable(path), qPrintable(file.errorString()));
    return false;
}

} // namespace

const RecordClass &BugReport::staticClass()
{
    using B = BugReport;
    // Built on the first call and shared by later ones. A new stored column also needs its place
    // in contentValues(), in both SQL statements and in the table's create statement; a value that
    // only the server sees, like the screenshot, needs an entry here alone.
    static const RecordClass cls(
        QStringLiteral("BugReport"),
        {objectIdField(),
         fields::make(QStringLiteral("appVersion"), QStringLiteral("app_version"), &B::appVersion_),
         fields::make(QStringLiteral("appBuild"), QStringLiteral("app_build"), &B::appBuild_),
         fields::make(QStringLiteral("osVersion"), QStringLiteral("os_version"), &B::osVersion_),
         fields::make(QStringLiteral("motherLanguage"), QStringLiteral("mother_language"), &B::motherLanguage_,
                      FieldTransformer::LanguageName),
         fields::make(QStringLiteral("targetLanguage"), QStringLiteral("target_language"), &B::targetLanguage_,
                      FieldTransformer::LanguageName),
         fields::make(QStringLiteral("difficultyLevel"), QStringLiteral("difficulty"), &B::difficultyLevel_),
         fields::make(QStringLiteral("score"), QStringLiteral("score"), &B::score_),
         fields::make(QStringLiteral("timeSpent"), QStringLiteral("time_spent"), &B::timeSpent_),
         fields::make(QStringLiteral("answerShouldBeAccepted"), QStringLiteral("answer_should_be_accepted"), &B::answerShouldBeAccepted_,
                      FieldTransformer::Integer),
         fields::make(QStringLiteral("message"), QStringLiteral("message"), &B::message_),
         fields::make(QStringLiteral("correctAnswer"), QStringLiteral("correct_answer"), &B::correctAnswer_, FieldTransformer::Integer),
         fields::make(QStringLiteral("categoryName"), QStringLiteral("category_name"), &B::categoryName_),
         fields::make(QStringLiteral("categoryId"), QStringLiteral("category_id"), &B::categoryId_),
         fields::make(QStringLiteral("lessonId"), QStringLiteral("lesson_id"), &B::lessonId_),
         fields::make(QStringLiteral("periodicLessonId"), QStringLiteral("periodic_lesson_id"), &B::periodicLessonId_),
         fields::make(QStringLiteral("quizId"), QStringLiteral("quiz_id"), &B::quizId_),
         fields::make(QStringLiteral("quizType"), QStringLiteral("quiz_type"), &B::quizType_),
         fields::make(QStringLiteral("quizReversed"), QStringLiteral("quiz_reversed"), &B::quizReversed_, FieldTransformer::Integer),
         fields::make(QStringLiteral("wordId"), QStringLiteral("word_id"), &B::wordId_),
         alternativesField(),
         originField(),
         fields::make(QStringLiteral("answer"), QStringLiteral("answer"), &B::answer_),
         screenshotField(),
         createdAtField(),
         updatedAtField()},
        RecordTables::createStatement(QStringLiteral("BugReport")), QString(), QStringList(),
        [] { return std::make_unique<BugReport>(); });
    return cls;
}

bool BugReport::deleteAllObjects()
{
    // The ids are read before the rows go, because afterwards nothing would tell which files
    // belonged to them. If deleting the rows fails, the files stay with them.
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(true, QStringLiteral("SELECT id FROM %1").arg(getTableName()));
    if (!Model<BugReport>::deleteAllObjects())
        return false;
    bool ok = true;
    // removeFile() stands left of && so that it runs for each row even after a failure. The other
    // way round, the first file that could not be deleted would stop the rest from being tried.
    for (const SQLRow &row : rows)
        ok = removeFile(screenshotPathOf(row.value(QStringLiteral("id")).toInt())) && ok;
    return ok;
}

bool BugReport::saveObject()
{
    // A row that was not written has no file: an unsaved id would name another report's picture.
    if (!BaseModel::saveObject())
        return false;
    // The row is already stored at this point, so a caller cannot read false as "nothing was
    // saved".
    if (screenshot_.isNull())
        return false;
    return Util::saveImage(screenshot_, getScreenshotFilePath());
}

bool BugReport::deleteObject()
{
    // The picture stays while the row does, so a report that is still stored is sent whole.
    if (!BaseModel::deleteObject())
        return false;
    // The path is built from objectId(), so this relies on the object keeping its id after its row
    // is deleted.
    return removeFile(getScreenshotFilePath());
}

bool BugReport::loadScreenshot()
{
    QImageReader reader(getScreenshotFilePath());
    reader.setDecideFormatFromContent(true);
    // A failed read gives a null image, so a picture held in memory before the call is replaced in
    // that case too.
    screenshot_ = reader.read();
    return !screenshot_.isNull();
}

QString BugReport::getScreenshotFilePath() const { return screenshotPathOf(objectId()); }

// Encodes the picture held in memory, not the file. A report loaded from its row gives no bytes
// until loadScreenshot() has run.
QByteArray BugReport::getScreenshotFileData() const { return jpegOf(screenshot_); }

QVariantList BugReport::contentValues() const
{
    // These are 22 values, bound by position: swapping two would store them in each other's
    // columns without an error. Bools go in as 0 or 1, the words "a" and "b" as "a,b", and a
    // missing origin as -1, which originFrom() reads back as NoOrigin.
    return {nullableText(appVersion_),
            nullableText(appBuild_),
            nullableText(osVersion_),
            motherLanguage_,
            targetLanguage_,
            difficultyLevel_,
            score_,
            timeSpent_,
            int(answerShouldBeAccepted_),
            nullableText(message_),
            int(correctAnswer_),
            nullableText(categoryName_),
            categoryId_,
            lessonId_,
            periodicLessonId_,
            quizId_,
            quizType_,
            int(quizReversed_),
            wordId_,
            alternatives_.join(QLatin1Char(',')),
            origin_,
            nullableText(answer_)};
}

SQLStatement BugReport::getInsertQuery() const
{
    // The 22 content values and two timestamps fill the 24 placeholders; a new row gets both
    // created_at and updated_at.
    return statement(QStringLiteral("INSERT INTO %1 ( app_version, app_build, os_version, mother_language, target_language, difficulty, "
                                    "score, time_spent, answer_should_be_accepted, message, correct_answer, category_name, category_id, "
                                    "lesson_id, periodic_lesson_id, quiz_id, quiz_type, quiz_reversed, word_id, alternatives, origin, "
                                    "answer, created_at, updated_at ) VALUES ( ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                    "?, ?, ?, ?, ? )"),
                     contentValues() << saveTimestamp() << saveTimestamp());
}

SQLStatement BugReport::getUpdateQuery() const
{
    // Here updated_at and the id follow the 22 content values, the id last for the WHERE clause.
    // created_at is not in the list, so it keeps its value from the insert.
    return statement(QStringLiteral("UPDATE %1 SET app_version = ?, app_build = ?, os_version = ?, mother_language = ?, "
                                    "target_language = ?, difficulty = ?, score = ?, time_spent = ?, answer_should_be_accepted = ?, "
                                    "message = ?, correct_answer = ?, category_name = ?, category_id = ?, lesson_id = ?, "
                                    "periodic_lesson_id = ?, quiz_id = ?, quiz_type = ?, quiz_reversed = ?, word_id = ?, "
                                    "alternatives = ?, origin = ?, answer = ?, updated_at = ? WHERE id = ?"),
                     contentValues() << saveTimestamp() << objectId());
}
