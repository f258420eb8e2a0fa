/*
 * Ties rows of the "ab_test" table to records in memory and pairs the server's test numbers with
 * its reply keys. staticClass() describes the columns for the record store, and the query builders
 * bind those columns by position. A stored test is looked up by language and number together, the
 * pair getUniqueQuery() selects on, while the number table answers by itself without touching the
 * store.
 */
#include "server/ABTest.h"

#include "store/RecordTables.h"

#include <array>
#include <utility>

namespace {

// Test numbers and the keys of the server's reply, ascending by number.
constexpr std::array<std::pair<int, const char *>, 17> kTests{{
    {6, "lessonsUnlocked"},
    {7, "unlimitedHearts"},
    {8, "tutorialSubscription"},
    {9, "webTranslate"},
    {10, "nuanceFreeCategories"},
    {11, "nuancePaidCategories"},
    {14, "nuanceURL"},
    {15, "nuanceKey"},
    {16, "botActive"},
    {17, "botMotherLangs"},
    {18, "botTypeActive"},
    {19, "botTypeMotherLangs"},
    {20, "siriActive"},
    {23, "tutorialSubscriptionGift"},
    {24, "audioSegmentPlayLive"},
    {25, "audioSegmentPlayDatabase"},
    {26, "abCounter"},
}};

} // namespace

const RecordClass &ABTest::staticClass()
{
    static const RecordClass cls(
        QStringLiteral("ABTest"),
        {objectIdField(),
         fields::make(QStringLiteral("targetLanguage"), QStringLiteral("target_language_id"), &ABTest::targetLanguage_),
         fields::make(QStringLiteral("abTestId"), QStringLiteral("ab_test_id"), &ABTest::abTestId_),
         fields::make(QStringLiteral("active"), QStringLiteral("active"), &ABTest::active_, FieldTransformer::Boolean),
         fields::make(QStringLiteral("data"), QStringLiteral("data"), &ABTest::data_), createdAtField(), updatedAtField()},
        RecordTables::createStatement(QStringLiteral("ABTest")), QStringLiteral("ab_test"), QStringList(),
        [] { return std::make_unique<ABTest>(); });
    return cls;
}

std::optional<ABTest> ABTest::getAbTestByLanguage(int language, int testId)
{
    // Only the two fields that getUniqueQuery() binds are set; the others keep their defaults and
    // take no part in the search.
    ABTest probe;
    probe.targetLanguage_ = language;
    probe.abTestId_ = testId;
    return probe.getUniqueObject();
}

const QList<int> &ABTest::testIds()
{
    // The lambda runs once, on the first call; later callers share the same list, in the order of
    // the table.
    static const QList<int> ids = [] {
        QList<int> numbers;
        for (const auto &[number, name] : kTests)
            numbers << number;
        return numbers;
    }();
    return ids;
}

QString ABTest::getTestNameForId(int testId)
{
    // Number 26 gives "abCounter", while 12 has no entry and falls through to the null string.
    for (const auto &[number, name] : kTests)
        if (number == testId)
            return QString::fromLatin1(name);
    return QString();
}

SQLStatement ABTest::getInsertQuery() const
{
    // Each ? is filled by position, so the values must keep the order of the column names.
    return statement(QStringLiteral("INSERT INTO %1 ( target_language_id, ab_test_id, active, data, created_at, updated_at ) "
                                    "VALUES (?, ?, ?, ?, ?, ?)"),
                     {targetLanguage_, abTestId_, int(active_), nullableText(data_), saveTimestamp(), saveTimestamp()});
}

SQLStatement ABTest::getUpdateQuery() const
{
    // created_at is left out, so an update keeps the stored creation time; objectId() comes last
    // to match the WHERE clause.
    return statement(QStringLiteral("UPDATE %1 SET target_language_id = ?, ab_test_id = ?, active = ?, data = ?, updated_at = ? "
                                    "WHERE id = ?"),
                     {targetLanguage_, abTestId_, int(active_), nullableText(data_), saveTimestamp(), objectId()});
}

SQLStatement ABTest::getUniqueQuery() const
{
    return statement(QStringLiteral("SELECT * FROM %1 WHERE target_language_id = ? AND ab_test_id = ?"), {targetLanguage_, abTestId_});
}

void ABTest::mergeObject(const BaseModel &other)
{
    // The cast is unchecked, so the other record must be an ABTest. Its id and timestamps are not
    // copied here.
    const auto &test = static_cast<const ABTest &>(other);
    targetLanguage_ = test.targetLanguage_;
    abTestId_ = test.abTestId_;
    active_ = test.active_;
    data_ = test.data_;
}
