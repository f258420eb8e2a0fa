// The streaming JSON writer against QJsonDocument's compact text of the same values: every escape
// and every number form the requests can hold.
#include "store/JSONWriter.h"

#include <QCborValue>
#include <QJsonDocument>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Lets rows be given as UTF-16 code units, which is how the surrogate rows put together halves
// that have no partner.
QString fromUtf16(std::u16string_view units) { return QString::fromUtf16(units.data(), qsizetype(units.size())); }

struct WrittenValueCase
{
    const char *name;
    QJsonValue value;
};

class WrittenValue : public ::testing::TestWithParam<WrittenValueCase>
{
};

// Inside an array and as an object's member, as QJsonDocument writes them there.
TEST_P(WrittenValue, IsWhatQJsonDocumentWrites)
{
    const QJsonValue &value = GetParam().value;
    JSONWriter inArray;
    inArray.beginArray();
    inArray.value(value);
    // Written a second time so that the comma between two elements is covered along with the
    // value.
    inArray.value(value);
    inArray.endArray();
    EXPECT_EQ(inArray.bytes(), QJsonDocument(QJsonArray{value, value}).toJson(QJsonDocument::Compact));

    JSONWriter asMember;
    asMember.beginObject();
    // The quote in the key checks that keys are escaped too, not only values.
    asMember.key(u"k\"ey");
    asMember.value(value);
    asMember.endObject();
    EXPECT_EQ(asMember.bytes(), QJsonDocument(QJsonObject{{QStringLiteral("k\"ey"), value}}).toJson(QJsonDocument::Compact));

    // Text and numbers also come in as they are, not as a QJsonValue.
    JSONWriter direct;
    direct.beginArray();
    // isDouble() is also true for a QJsonValue that holds an integer, so LargeInteger goes through
    // a double here: 9007199254740995 lies between two doubles and becomes 9007199254740996. Its
    // text then differs from QJsonDocument's, which is why the comparison below leaves such
    // integers out.
    if (value.isString())
        direct.string(value.toString());
    else if (value.isDouble())
        direct.number(value.toDouble());
    else
        direct.value(value);
    direct.endArray();
    // (An integer beyond 2^53 has no double that holds it.)
    if (!QCborValue::fromJsonValue(value).isInteger() || std::fabs(value.toDouble()) <= 9007199254740992.0) {
        EXPECT_EQ(direct.bytes(), QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact));
    }
}

// No expected texts are kept here, since QJsonDocument supplies them for each row. The whole
// numbers sit around 2^53 = 9007199254740992, up to which a double holds every integer exactly.
// Infinity and NaN are included because JSON has no number form for them, so the writer has to put
// the same substitute as Qt.
const WrittenValueCase kWrittenValues[] = {
    {"EmptyText", QJsonValue(QStringLiteral(""))},
    {"NullTextIsEmpty", QJsonValue(QString())},
    {"QuotesAndBackslashes", QJsonValue(QStringLiteral("say \"hi\" \\ C:\\path\\ \\\""))},
    {"NamedControlCharacters", QJsonValue(QStringLiteral("a\bb\fc\nd\re\tf"))},
    {"OtherControlCharacters", QJsonValue(fromUtf16(u"\u0000\u0001\u0007\u000b\u000e\u001b\u001f end"))},
    {"DeleteAndSlashStayAsTheyAre", QJsonValue(fromUtf16(u"\u007f / </script>"))},
    {"TwoAndThreeByteText", QJsonValue(QStringLiteral("Grüße · Привет · こんにちは · مرحبا · \u2028\u2029 · \uffff"))},
    {"TextBeyondTheBasicPlane", QJsonValue(fromUtf16(u"🙂 𝄞 \U0010FFFF"))},
    {"LoneSurrogates", QJsonValue(fromUtf16(std::u16string{u'a', char16_t(0xd800), u'b', char16_t(0xdc00), char16_t(0xdbff)}))},
    {"SurrogatesOutOfOrder", QJsonValue(fromUtf16(std::u16string{char16_t(0xdc00), char16_t(0xd800)}))},
    {"Zero", QJsonValue(0)},
    {"NegativeZero", QJsonValue(-0.0)},
    {"WholeDouble", QJsonValue(61.0)},
    {"Fraction", QJsonValue(61.5)},
    {"Third", QJsonValue(1.0 / 3)},
    {"PointOneFromAFloat", QJsonValue(double(0.1f))},
    {"Timestamp", QJsonValue(1765812345.678)},
    {"Tiny", QJsonValue(1e-7)},
    {"LargestExactWhole", QJsonValue(9007199254740992.0)},
    {"BeyondExactWholes", QJsonValue(9007199254740994.0)},
    {"WholeWithExponent", QJsonValue(1e21)},
    {"LongWhole", QJsonValue(123456789012345678.0)},
    {"Huge", QJsonValue(1.7976931348623157e308)},
    {"Infinity", QJsonValue(std::numeric_limits<double>::infinity())},
    {"NotANumber", QJsonValue(std::nan(""))},
    {"LargeInteger", QJsonValue(qint64(9007199254740995LL))},
    {"SmallestInteger", QJsonValue(std::numeric_limits<qint64>::min())},
    {"True", QJsonValue(true)},
    {"False", QJsonValue(false)},
    {"Null", QJsonValue(QJsonValue::Null)},
    {"NestedObject", QJsonValue(QJsonObject{{QStringLiteral("b"), 1}, {QStringLiteral("a"), QJsonArray{1.5, QStringLiteral("x"), QJsonValue()}},
                                            {QStringLiteral("é"), QJsonObject{}}})},
    {"EmptyArray", QJsonValue(QJsonArray{})},
};

// The row's name becomes the end of the test's name, so names must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Values, WrittenValue, ::testing::ValuesIn(kWrittenValues),
                         [](const auto &row) { return std::string(row.param.name); });

// A value taken back half-way leaves the text as if it had never been begun: another one takes
// its place with the right commas, inside an object or an array.
TEST(JSONWriterRewind, TakesBackAHalfWrittenValue)
{
    JSONWriter writer;
    writer.beginObject();
    writer.key(u"a");
    writer.integer(1);
    writer.key(u"logs");
    // Taken after the key, so the state to return to is a member still waiting for its value.
    const JSONWriter::Mark start = writer.mark();
    writer.beginArray();
    writer.beginObject();
    writer.key(u"unit");
    writer.string(u"half");
    // An array and an object are open at this point. The rewind has to forget both levels as well
    // as their text, or the null would land in the inner object and the later endObject() would
    // close the wrong one.
    writer.rewind(start);
    writer.null();
    writer.key(u"z");
    writer.beginArray();
    writer.integer(1);
    // Taken after an element, so the state to return to is one where a comma is due: the 3 written
    // after the rewind must give [1,3] and not [13].
    const JSONWriter::Mark second = writer.mark();
    writer.beginArray();
    writer.integer(2);
    writer.rewind(second);
    writer.integer(3);
    writer.endArray();
    writer.endObject();
    EXPECT_EQ(writer.bytes(), QByteArray(R"({"a":1,"logs":null,"z":[1,3]})"));
    const QJsonDocument parsed = QJsonDocument::fromJson(writer.bytes());
    EXPECT_TRUE(parsed.isObject());
}

} // namespace
