// A body whose "learning_unit_logs" lists are read as the body streams by reads as the same fields,
// problems and errors as the body read as a QJsonDocument; whatever the streamed reading does not
// take is left to QJsonDocument whole.
#include "devserver/AccountBodies.h"

#include <QJsonDocument>
#include <gtest/gtest.h>

using namespace devserver;

namespace {

// An absent value prints as a dash, so it can't pass for a real 0 when the two readings are
// compared.
QString optionalText(const std::optional<qint64> &value) { return value ? QString::number(*value) : QStringLiteral("-"); }
// Seventeen significant digits are enough to tell any two doubles apart, so a rating such as
// 0.3333333333333333 that came out one bit off would change the text.
QString optionalText(const std::optional<double> &value) { return value ? QString::number(*value, 'g', 17) : QStringLiteral("-"); }
// The quotes keep an empty string, printed as "", apart from an absent one, and a text that is
// itself a dash apart from the bare dash.
QString optionalText(const std::optional<QString> &value) { return value ? QLatin1Char('"') + *value + QLatin1Char('"') : QStringLiteral("-"); }

// What the account routes read of a body's profiles and their logs, as storeProfile and storeLog
// read them, with the problems found on the way.
QStringList readOut(const Fields &body)
{
    // One flat list of lines, in reading order, so a lost, extra or reordered entry shows up in
    // the comparison as well as a changed value.
    QStringList out;
    for (const Fields &profile : body.objects(QStringLiteral("profiles"))) {
        out << QStringLiteral("profile %1").arg(optionalText(profile.integer(QStringLiteral("target_language_id"), true)));
        const std::optional<Fields> progress = profile.object(QStringLiteral("progress"));
        // A profile without a progress adds only its profile line.
        if (!progress)
            continue;
        // Asked separately because an empty list and a missing one would both add no log lines
        // below.
        out << QStringLiteral("has logs: %1").arg(progress->has(QStringLiteral("learning_unit_logs")));
        // Each log becomes one line of nine values. The braced list evaluates its calls from left
        // to right, so both readings meet the members, and any problems in them, in the same
        // order. Only the presence of quiz_index is printed, not its value.
        for (const Fields &log : progress->objects(QStringLiteral("learning_unit_logs")))
            out << QStringList{optionalText(log.integer(QStringLiteral("unit_type"), true)),
                               optionalText(log.identifier(QStringLiteral("unit_id"), true)),
                               optionalText(log.number(QStringLiteral("created_at"), true)),
                               optionalText(log.number(QStringLiteral("updated_at"))),
                               optionalText(log.integer(QStringLiteral("stars"))),
                               optionalText(log.number(QStringLiteral("rating"))),
                               optionalText(log.integer(QStringLiteral("done"))),
                               optionalText(log.text(QStringLiteral("note"))),
                               QString::number(log.has(QStringLiteral("quiz_index")))}
                       .join(QLatin1Char(' '));
        // Reads the same list a second time, now whole, so it must still be there after the reads
        // above. This also covers members those reads don't ask for. Both sides are written out by
        // QJsonDocument, so spacing and escapes in the body's own text make no difference.
        if (const std::optional<QJsonArray> list = progress->array(QStringLiteral("learning_unit_logs")))
            out << QString::fromUtf8(QJsonDocument(*list).toJson(QJsonDocument::Compact));
    }
    // Covers a list at the top of the body, as in ListsOutsideAProgress, where unit_id is "top".
    // The list placed directly in a profile there, with "nowhere", is not asked for by any read
    // here.
    for (const Fields &log : body.objects(QStringLiteral("learning_unit_logs")))
        out << QStringLiteral("top-level log %1").arg(optionalText(log.identifier(QStringLiteral("unit_id"))));
    // Has to come last, since a summary taken earlier would miss problems the later reads add.
    out << body.problems().summary();
    return out;
}

struct BodyCase
{
    // Becomes the end of the test's name, so it must be unique among the rows and keep to letters
    // and digits.
    const char *name;
    // Ends at its first zero byte, because the test builds a QByteArray from the bare pointer.
    const char *body;
    bool streamed; // whether the lists are read as the body streams by
};

class StreamedBody : public ::testing::TestWithParam<BodyCase>
{
};

// The expected result is never written down: QJsonDocument's reading of the same bytes serves as
// the answer, so a new row needs only a body and its streamed flag.
TEST_P(StreamedBody, ReadsAsTheDocumentDoes)
{
    Request request;
    request.method = "POST";
    request.headers.insert("content-type", "application/json");
    request.body = QByteArray(GetParam().body);
    // Checks the path itself. Without this, a body that quietly fell back to QJsonDocument would
    // pass all the comparisons below.
    EXPECT_EQ(readStreamedBody(request.body, QLatin1String("learning_unit_logs")).has_value(), GetParam().streamed);

    QString streamedError, documentError;
    const std::optional<AccountBody> read = readAccountBody(request, &streamedError);
    const std::optional<QJsonObject> document = request.jsonBody(&documentError);
    // Stops the test on a mismatch, because both values are dereferenced further down.
    ASSERT_EQ(read.has_value(), document.has_value());
    EXPECT_EQ(streamedError, documentError);
    // A body that neither reading accepts, such as the one cut short, is done once its error texts
    // have matched.
    if (!read)
        return;
    // Kept apart so that problems found by one reading can't turn up in the other's summary.
    BodyProblems streamedProblems, documentProblems;
    // Only the streamed side passes lists along with its object; the document side has everything
    // in the object.
    EXPECT_EQ(readOut(Fields(read->object, QString(), streamedProblems, &read->lists)),
              readOut(Fields(*document, QString(), documentProblems)));
}

// The rows marked true come first, then those left to QJsonDocument. Some numbers sit on limits:
// 9223372036854775807 is the largest qint64 and the rating beside it is one more, while
// -9007199254740993 is one past the range where a double holds every integer, so a detour through
// double would change it. 1e400 is above the largest double, about 1.8e308, and -1e-400 is nearer
// zero than the smallest, about 4.9e-324. The lambda at the end names each test after its row.
INSTANTIATE_TEST_SUITE_P(
    Bodies, StreamedBody,
    ::testing::Values(
        BodyCase{"PlainLogs",
                 R"({"profiles":[{"target_language_id":2,"progress":{"learning_unit_logs":[
                     {"unit_type":0,"unit_id":"17","created_at":1765812345.678,"updated_at":1765812399.5,"stars":3,"rating":0.3333333333333333,"done":1,"quiz_index":null},
                     {"unit_type":1,"unit_id":"2026-03-02","created_at":1765812345,"stars":0,"done":false,"note":"x"}]}}],"user":{"auth_key":"k"}})",
                 true},
        BodyCase{"WrongTypesAndMissingMembers",
                 R"({"profiles":[{"target_language_id":2,"progress":{"learning_unit_logs":[
                     {"unit_type":"abc","unit_id":12,"created_at":true,"stars":"7","rating":"2.5","done":"yes","note":5},
                     {"unit_id":"","stars":1e2},{}]}}]})",
                 true},
        BodyCase{"NullEntriesAndEmptyLists",
                 R"({"profiles":[{"target_language_id":2,"progress":{"learning_unit_logs":[null,{"unit_type":4,"unit_id":"9","created_at":1}, null]}},
                     {"target_language_id":3,"progress":{"learning_unit_logs":[]}},{"target_language_id":4,"progress":{"learning_unit_logs":null}}]})",
                 true},
        BodyCase{"EscapesAndUnicodeText",
                 R"({"profiles":[{"target_language_id":2,"progress":{"learning_unit_logs":[
                     {"unit_type":3,"unit_id":"say \"hi\" \\ C:\/x\n\t\u00e9\u4e2d","created_at":2,"note":"Grüße 🙂 한국어"}]}}]})",
                 true},
        BodyCase{"NumbersOfEveryForm",
                 R"({"profiles":[{"target_language_id":2,"progress":{"learning_unit_logs":[
                     {"unit_type":-0,"unit_id":"1","created_at":1.0,"updated_at":1E-2,"stars":9223372036854775807,"rating":9223372036854775808,"done":-1.5e+3},
                     {"unit_type":2.9,"unit_id":"2","created_at":1e15,"updated_at":12345678901234567890,"stars":-9007199254740993}]}}]})",
                 true},
        BodyCase{"ListsOutsideAProgress",
                 R"({"learning_unit_logs":[{"unit_id":"top"}],"profiles":[{"target_language_id":2,"learning_unit_logs":[{"unit_id":"nowhere"}],
                     "progress":{"learning_unit_logs":[{"unit_type":0,"unit_id":"1","created_at":1}]}}]})",
                 true},
        BodyCase{"SurrogateEscapeLeftToTheDocument",
                 R"({"profiles":[{"target_language_id":2,"progress":{"learning_unit_logs":[{"unit_type":0,"unit_id":"\ud83d\ude00","created_at":1}]}}]})",
                 false},
        BodyCase{"AnEntryOfAnotherTypeLeftToTheDocument",
                 R"({"profiles":[{"target_language_id":2,"progress":{"learning_unit_logs":[1,"x",{"unit_type":0,"unit_id":"1","created_at":1}]}}]})",
                 false},
        BodyCase{"ADuplicateMemberLeftToTheDocument",
                 R"({"profiles":[{"target_language_id":2,"progress":{"learning_unit_logs":[{"unit_type":0,"unit_id":"1","stars":1,"stars":2,"created_at":1}]}}]})",
                 false},
        BodyCase{"ANestedValueLeftToTheDocument",
                 R"({"profiles":[{"target_language_id":2,"progress":{"learning_unit_logs":[{"unit_type":0,"unit_id":"1","created_at":1,"extra":{"a":[1]}}]}}]})",
                 false},
        BodyCase{"ANumberOutOfRangeIsTheDocumentsError",
                 R"({"profiles":[{"target_language_id":2,"progress":{"learning_unit_logs":[{"unit_type":0,"unit_id":"1","created_at":1e400}]}}]})",
                 false},
        BodyCase{"ANumberTooSmallIsTheDocumentsError",
                 R"({"profiles":[{"target_language_id":2,"progress":{"learning_unit_logs":[{"unit_type":0,"unit_id":"1","created_at":-1e-400}]}}]})",
                 false},
        BodyCase{"BrokenInsideAListIsTheDocumentsError",
                 R"({"profiles":[{"target_language_id":2,"progress":{"learning_unit_logs":[{"unit_type":0,"unit_id":"1",}]}}]})",
                 false},
        BodyCase{"BrokenElsewhereIsTheDocumentsError",
                 R"({"user":tru,"profiles":[{"target_language_id":2,"progress":{"learning_unit_logs":[{"unit_type":0,"unit_id":"1","created_at":1}]}}]})",
                 false},
        BodyCase{"CutShortIsTheDocumentsError",
                 R"({"profiles":[{"target_language_id":2,"progress":{"learning_unit_logs":[{"unit_type":0,"unit_id":"1","created_at":1})",
                 false},
        BodyCase{"TwoListsOfOnePathLeftToTheDocument",
                 R"({"profiles":[{"target_language_id":2,"progress":{"learning_unit_logs":[{"unit_id":"a"}],"learning_unit_logs":[{"unit_id":"b"}]}}]})",
                 false},
        BodyCase{"AListThatIsNoArray",
                 R"({"profiles":[{"target_language_id":2,"progress":{"learning_unit_logs":{"unit_id":"a"}}}]})", false},
        BodyCase{"NoListAtAll", R"({"profiles":[{"target_language_id":2,"progress":{"lessons_completed":[]}}]})", false},
        BodyCase{"AnArrayBody", R"([{"learning_unit_logs":[]}])", false}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
