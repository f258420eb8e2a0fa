// A JSON body written straight from a request's parameters (RequestBodies::jsonBodyOf), records
// streamed member by member, against the text QJsonDocument writes for the same parameters once
// every record is a QJsonObject: byte for byte the same, for the sync's profiles and logs and for
// every other kind of parameter.
#include "progress/LearningUnitLog.h"
#include "progress/LessonCompleted.h"
#include "server/CompletedProgress.h"
#include "server/LogProgress.h"
#include "server/Profile.h"
#include "server/RequestBodies.h"
#include "support/LogCapture.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QTimeZone>
#include <gtest/gtest.h>
#include <cmath>

namespace {

// The length goes along with the pointer, so the literal or string needs no terminator of its own
// and characters are taken exactly as the caller spelled them.
QString unitsOf(std::u16string_view units) { return QString::fromUtf16(units.data(), qsizetype(units.size())); }

// Most fields derive from the type, so a list of types 0 to 5 varies them without naming each one.
// Type 3, for example, gives object id 103, 3 stars, score 18, difficulty 0, and a log that is
// failed and duplicated but not done. The four values whose text is hard to write are left to the
// caller.
LearningUnitLog fixtureLog(int type, const QString &unitId, double timeSpent, double rating, double createdAt)
{
    LearningUnitLog log;
    log.setObjectId(100 + type);
    log.setTargetLanguage(2);
    log.setUnitType(type);
    log.setUnitId(unitId);
    log.setStars(type % 4);
    // Type 0 gives -3, so the set also holds a negative integer.
    log.setScore(type * 7 - 3);
    log.setTimeSpent(timeSpent);
    log.setQuizIndex(type);
    log.setDifficultyLevel(type % 3);
    log.setRating(rating);
    log.setDone(type % 2 == 0);
    log.setFailed(type % 2 == 1);
    log.setDuplicated(type == 3);
    log.setFinished(true);
    log.setCreatedAt(createdAt);
    // Near 1e300 adding 61.5 changes nothing, because it is far below the spacing of doubles
    // there; both stamps are then equal.
    log.setUpdatedAt(createdAt + 61.5);
    return log;
}

// A profile whose payload holds the logs, as a sync sends it.
std::shared_ptr<const BaseModel> profileWithLogs(int language, QList<LearningUnitLog> logs)
{
    Profile profile;
    profile.setTargetLanguage(language);
    profile.setDifficultyLevel(2);
    profile.setScore(1234);
    profile.setLevel(5);
    // With no zone named this is local midnight. Both writings run in one process, so they see the
    // same zone.
    profile.setStreakDate(QDateTime(QDate(2026, 3, 2), QTime(0, 0)));
    profile.setStreakCount(3);
    profile.setStreakRecord(9);
    profile.setCreatedAt(1765812345.678);
    profile.setUpdatedAt(1765899999.25);
    ScoreLog day;
    day.setTargetLanguage(language);
    day.setScore(40);
    day.setLevel(5);
    day.setDate(QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
    profile.setStreakDays({day});
    TimeSpent spent;
    spent.setTargetLanguage(language);
    spent.setCategoryId(4);
    spent.setDifficultyLevel(1);
    spent.setLessons(61.5);
    // A third has no exact double, so the two writings agree only if they pick the same number of
    // digits.
    spent.setConversations(1.0 / 3);
    spent.setVocabularies(0);
    profile.setTimeSpent({spent});
    auto payload = std::make_shared<LogProgress>();
    payload->setLearningUnitLogs(std::move(logs));
    profile.setProgress(payload);
    // The profile is copied to the heap and handed out as a const BaseModel, the element type that
    // recordFormsOf takes, so profiles and BrokenHolder can share one list.
    return std::make_shared<const Profile>(profile);
}

// The payload here is a CompletedProgress instead of a LogProgress, so the same progress member is
// written from another record class. The dates, level and streak are not set, which leaves those
// fields at whatever a new Profile holds.
std::shared_ptr<const BaseModel> profileWithCompletions(int language)
{
    Profile profile;
    profile.setTargetLanguage(language);
    profile.setScore(10);
    LessonCompleted lesson;
    lesson.setTargetLanguage(language);
    lesson.setUnitId(17);
    lesson.setFinishedCount(2);
    lesson.setStarsIntermediate(3);
    auto payload = std::make_shared<CompletedProgress>();
    payload->setLessonsCompleted({lesson});
    profile.setProgress(payload);
    return std::make_shared<const Profile>(profile);
}

// A record with a list that holds no record where one should be: no server form can be written.
class BrokenHolder : public Model<BrokenHolder>
{
public:
    static const RecordClass &staticClass()
    {
        FieldSpec items;
        items.name = QStringLiteral("items");
        items.key = QStringLiteral("items");
        items.type = FieldType::RecordList;
        items.nested = &LearningUnitLog::staticClass();
        // The list has one entry and that entry is null. An empty list would not do, since it is a
        // valid value with nothing to convert.
        items.getRecords = [](const BaseModel &) { return QList<const BaseModel *>{nullptr}; };
        // Built on the first call and kept; the FieldSpec filled in above by later calls is not
        // used.
        static const RecordClass cls(QStringLiteral("BrokenHolder"), {objectIdField(), items}, QString(), QString(),
                                     {QStringLiteral("items")}, [] { return std::make_unique<BrokenHolder>(); });
        return cls;
    }
};

// Wrapping the records in a QVariant lets them sit in a parameter map beside plain values. The
// field names are optional and only one body below gives them.
QVariant recordFormsOf(QList<std::shared_ptr<const BaseModel>> records, QStringList fields = {})
{
    return QVariant::fromValue(RequestBodies::RecordForms{std::move(records), std::move(fields)});
}

struct BodyCase
{
    const char *name;
    // A function rather than a finished map, so the records are built when the test runs and not
    // while the static table is being set up.
    std::function<QVariantMap()> parameters;
    const char *logged; // a line both writings log, or nullptr
};

class StreamedBody : public ::testing::TestWithParam<BodyCase>
{
};

// The parameters are built once and given to both writers, so a difference in the text can only
// come from the writing. Each writer has its own LogCapture in its own scope; with a shared one, a
// line logged by the first would also satisfy the check on the second.
TEST_P(StreamedBody, IsTheTextOfTheQJsonObjects)
{
    const QVariantMap parameters = GetParam().parameters();
    QByteArray expected, streamed;
    {
        LogCapture log;
        expected = QJsonDocument(RequestBodies::jsonObjectOf(parameters)).toJson(QJsonDocument::Compact);
        if (GetParam().logged) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(GetParam().logged))) << qPrintable(log.text());
        }
    }
    {
        LogCapture log;
        streamed = RequestBodies::jsonBodyOf(parameters);
        if (GetParam().logged) {
            EXPECT_TRUE(log.contains(QString::fromUtf8(GetParam().logged))) << qPrintable(log.text());
        }
    }
    EXPECT_EQ(streamed, expected);
    // Equality alone would also hold for two empty texts. Parsing catches that, as an empty text
    // is a parse error.
    QJsonParseError error;
    QJsonDocument::fromJson(streamed, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << qPrintable(error.errorString());
}

const BodyCase kBodies[] = {
    {"SyncProfilesWithTheirLogs",
     [] {
         // Each log strains one part of the writing: quotes and backslashes, control characters
         // and a character outside the 16-bit range, surrogates without their partner, a null
         // text, negative zero, very small and very large numbers, 9007199254740994 (two above
         // 2^53), and NaN, for which JSON has no number.
         const QList<LearningUnitLog> logs{
             fixtureLog(0, QStringLiteral("17"), 61.5, 4.5, 1765812345.678),
             fixtureLog(1, QStringLiteral("2026-03-02"), 1.0 / 3, 1.0 / 3, 1765812345.1234567),
             fixtureLog(2, QStringLiteral("say \"hi\" \\ to C:\\path"), 0, -0.0, 0),
             fixtureLog(3, unitsOf(u"tab\there\nnew line \u0001\u001f \u007f 🙂 \u2028 한국어"), 1e-7, 1e21, -1.5),
             fixtureLog(4, unitsOf(std::u16string{u'x', char16_t(0xd800), u'y', char16_t(0xdc00)}), 9007199254740994.0, 2.5e-5, 9e15),
             fixtureLog(5, QString(), 123456.789, std::nan(""), 1e300),
         };
         // The second entry limits its records to two named fields, so a full and a reduced form
         // of the same profile are compared in one body.
         return QVariantMap{{QStringLiteral("profiles"), recordFormsOf({profileWithLogs(2, logs), profileWithLogs(14, {logs.first()})})},
                            {QStringLiteral("v46_profiles"), recordFormsOf({profileWithLogs(2, logs)}, {QStringLiteral("targetLanguage"),
                                                                                               QStringLiteral("progress")})}};
     },
     nullptr},
    {"CompletionsAndEmptyLists",
     [] {
         // Emptiness is tried at two depths: a profile whose payload has no logs, and a parameter
         // whose record list has no records.
         return QVariantMap{{QStringLiteral("v4_profiles"), recordFormsOf({profileWithCompletions(2), profileWithLogs(3, {})})},
                            {QStringLiteral("profiles"), recordFormsOf({})}};
     },
     nullptr},
    {"EveryOtherKindOfValue",
     [] {
         // Some values sit just past a limit: -9007199254740995 is beyond what a double holds
         // exactly, and 18446744073709551615 is beyond a signed 64-bit integer. The hash has no
         // order of its own, yet QJsonObject writes its keys sorted, so the streamed text must
         // sort them too. "Z", "z" and "é" check that the order goes by character code.
         return QVariantMap{
             {QStringLiteral("int"), 7},
             {QStringLiteral("long"), qint64(-9007199254740995LL)},
             {QStringLiteral("fraction"), 61.5},
             {QStringLiteral("whole_double"), 1e15},
             {QStringLiteral("huge_double"), 1e21},
             {QStringLiteral("float"), 0.1f},
             {QStringLiteral("unsigned"), quint64(18446744073709551615ULL)},
             {QStringLiteral("flag"), true},
             {QStringLiteral("null_text"), QString()},
             {QStringLiteral("empty_text"), QStringLiteral("")},
             {QStringLiteral("nothing"), QVariant()},
             {QStringLiteral("null_pointer"), QVariant::fromValue(nullptr)},
             {QStringLiteral("texts"), QStringList{QStringLiteral("a"), QString(), QStringLiteral("\"")}},
             {QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), QVariantMap{{QStringLiteral("z"), 1}, {QStringLiteral("a"), 2}}}},
             {QStringLiteral("hash"), QVariantHash{{QStringLiteral("b"), 1}, {QStringLiteral("a"), QVariant()}}},
             {QStringLiteral("keys"), QVariantMap{{QStringLiteral("é"), 1}, {QStringLiteral("z"), 2}, {QStringLiteral("Z"), 3}}},
             {QStringLiteral("json_value"), QJsonValue(QJsonValue::Null)},
             {QStringLiteral("json_object"), QJsonObject{{QStringLiteral("user"), QJsonObject{{QStringLiteral("auth_key"), QStringLiteral("k\\y")}}}}},
             {QStringLiteral("json_array"), QJsonArray{1, 2.5, QStringLiteral("x")}},
             {QStringLiteral("date"), QDateTime(QDate(2026, 3, 2), QTime(9, 30), QTimeZone::utc())},
             {QStringLiteral("bytes"), QByteArray("b\0y", 3)},
         };
     },
     nullptr},
    {"ARecordThatCannotBeWrittenMakesItsListNull",
     [] {
         // The good profile stands before the broken one, so a writer going front to back has a
         // record out before the failure and must still end with the same text. The user entry
         // sorts after the list and shows that the rest of the body is kept.
         return QVariantMap{{QStringLiteral("profiles"), recordFormsOf({profileWithCompletions(2), std::make_shared<const BrokenHolder>()})},
                            {QStringLiteral("user"), QJsonObject{{QStringLiteral("name"), QStringLiteral("kept")}}}};
     },
     "AWS: UserManager:serverForm error: Could not convert model object to JSON dictionary: no record"},
};

// The row names become part of the test names, so they must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Requests, StreamedBody, ::testing::ValuesIn(kBodies), [](const auto &row) { return std::string(row.param.name); });

} // namespace
