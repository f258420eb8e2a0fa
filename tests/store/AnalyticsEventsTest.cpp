// The analytics "Bug" events that guards against unexpected states report.

#include "store/Util.h"

#include "kit/services/Analytics.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>
#include <gtest/gtest.h>

// Reporters at namespace scope, so their class names read as they are written.
class GuardingScreen : public QObject
{
public:
    // Here this has the static type GuardingScreen, yet a derived object must report its own
    // class. Qt's meta-object cannot supply that name, because a class without Q_OBJECT inherits
    // the one of its base.
    void guard() { Util::logFlurryEventFromMethod(QStringLiteral("guard"), this); }
};

// Declares nothing of its own, not even Q_OBJECT, and still reports under its own name.
class PagedGuardingScreen : public GuardingScreen
{
};

class GuardingHelper
{
public:
    // Makes the class polymorphic, so the object's real type can be found through a base pointer.
    // Without a virtual function CardGuardingHelper would look like GuardingHelper.
    virtual ~GuardingHelper() = default;
    void guard() const { Util::logFlurryEventFromMethod(QStringLiteral("guard"), this); }
};

class CardGuardingHelper : public GuardingHelper
{
};

namespace {

struct Event
{
    QString name;
    QVariantMap parameters;
};

// Argument 0 of the recorded call is the event name and argument 1 its parameters. With no call
// recorded the result is an empty Event, so a comparison fails instead of reading past the list.
Event lastEvent()
{
    const auto calls = kit::Analytics::shared().callsNamed(QStringLiteral("logEvent"));
    if (calls.isEmpty())
        return {};
    return {calls.last().arguments.value(0).toString(), calls.last().arguments.value(1).toMap()};
}

TEST(BugEvents, NameTheReportersOwnClassAndTheOperation)
{
    PagedGuardingScreen screen;
    screen.guard();
    EXPECT_EQ(lastEvent().name, "Bug: PagedGuardingScreen: guard");
    GuardingScreen plain;
    plain.guard();
    EXPECT_EQ(lastEvent().name, "Bug: GuardingScreen: guard");
    CardGuardingHelper helper;
    helper.guard();
    EXPECT_EQ(lastEvent().name, "Bug: CardGuardingHelper: guard");
    EXPECT_TRUE(lastEvent().parameters.isEmpty());

    // The reporter can also be given as text, and the operation is kept as written, including its
    // trailing colon.
    EXPECT_EQ(Util::getFlurryEventNameFromMethod(QStringLiteral("downloadableContentPathFor:"), "Util"),
              "Bug: Util: downloadableContentPathFor:");
    EXPECT_EQ(Util::getFlurryEventNameFromMethod(QStringLiteral("viewDidLoad"), QLatin1String("HomeViewController")),
              "Bug: HomeViewController: viewDidLoad");
}

struct ParameterCase
{
    const char *name;
    std::function<void()> report;
    QVariantMap parameters;
};

class BugEventParameters : public ::testing::TestWithParam<ParameterCase>
{
};

TEST_P(BugEventParameters, CarryTheGuardsDetails)
{
    // Without clearing, a report that logged nothing could pass or fail on the event of an earlier
    // row.
    kit::Analytics::shared().clearRecord();
    GetParam().report();
    const Event event = lastEvent();
    EXPECT_EQ(event.name, "Bug: Util: op");
    EXPECT_EQ(event.parameters, GetParam().parameters);
}

// A variant holding a null pointer, so the key is present with a null value and not left out.
const QVariant kNull = QVariant::fromValue(nullptr);

// A lone number is a position, but a number followed by an array is an index. The nested list
// counts as one element, so "a,2,2.5,[1,2]" has a count of 4. The index is reported as given, even
// 5 or -1, and the position is 1 when it is left out.
INSTANTIATE_TEST_SUITE_P(
    Parameters, BugEventParameters,
    ::testing::Values(
        ParameterCase{"Given", [] { Util::logFlurryEventFromMethod("op", "Util", QVariantMap{{"category", 4}}); }, {{"category", 4}}},
        ParameterCase{"Position", [] { Util::logFlurryEventFromMethod("op", "Util", 3); }, {{"position", 3}}},
        ParameterCase{"IndexInArray",
                      [] { Util::logFlurryEventFromMethod("op", "Util", 5, QVariantList{"a", 2, 2.5, QVariantList{1, 2}}, 2); },
                      {{"index", qint64(5)}, {"array", "a,2,2.5,[1,2]"}, {"count", qint64(4)}, {"position", 2}}},
        ParameterCase{"IndexWithoutPositionIsPositionOne", [] { Util::logFlurryEventFromMethod("op", "Util", 0, QVariantList{"x"}); },
                      {{"index", qint64(0)}, {"array", "x"}, {"count", qint64(1)}, {"position", 1}}},
        ParameterCase{"EmptyArray", [] { Util::logFlurryEventFromMethod("op", "Util", -1, QVariantList{}); },
                      {{"index", qint64(-1)}, {"array", ""}, {"count", qint64(0)}, {"position", 1}}},
        ParameterCase{"NoArray", [] { Util::logFlurryEventFromMethod("op", "Util", 2, std::nullopt, 4); },
                      {{"index", qint64(2)}, {"array", kNull}, {"count", qint64(0)}, {"position", 4}}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(BugEvents, AMissingArrayIsWrittenAsJSONNull)
{
    Util::logFlurryEventFromMethod("op", "Util", 2, std::nullopt);
    QFile log(kit::Analytics::eventLogPath());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The log holds one JSON object per line. Trimming drops the final newline, which would
    // otherwise make the last piece of the split empty.
    const QList<QByteArray> lines = log.readAll().trimmed().split('\n');
    const QJsonObject parameters = QJsonDocument::fromJson(lines.last()).object().value("parameters").toObject();
    EXPECT_TRUE(parameters.contains("array"));
    // A null array differs from the empty one in the table above, which is reported as empty text.
    EXPECT_TRUE(parameters.value("array").isNull());
    EXPECT_EQ(parameters.value("count"), 0);
}

} // namespace
