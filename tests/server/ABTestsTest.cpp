// The fetch of the A/B tests and the first-run counter, against the local server and a real user
// database.
#include "ABTestSupport.h"
#include "LocalServerTest.h"

#include "kit/foundation/UserDefaults.h"
#include "server/ABTestingManager.h"
#include "server/ServerAddresses.h"
#include "shell/ControllerManager.h"
#include "store/StoreTestSupport.h"
#include "store/UserDefaultsManager.h"
#include "store/Util.h"
#include "support/Deadline.h"
#include "support/DevServerFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QUrlQuery>
#include <algorithm>
#include <gtest/gtest.h>

using servertest::LocalServerTest;

namespace {

// The current target language of every test (ServerTest sets it). The values the local server
// sends unless a test sets others come from tools/devserver/ab-tests.json.
constexpr int kLanguage = 2;

class ABTests : public LocalServerTest
{
protected:
    void SetUp() override
    {
        LocalServerTest::SetUp();
        ControllerManager::sharedManager().resetForTesting();
        manager().setControllerManager(&ControllerManager::sharedManager());
    }
    void TearDown() override
    {
        ControllerManager::sharedManager().resetForTesting();
        LocalServerTest::TearDown();
    }

    static ControllerManager &controller() { return ControllerManager::sharedManager(); }

    // Values the server sends for one language from now on ({"unlimitedHearts": ..., ...}).
    void setServerValues(const QJsonObject &values, int language = kLanguage)
    {
        const devserver::Reply reply =
            server().control(QStringLiteral("ab-values"), {{QStringLiteral("language_id"), language}, {QStringLiteral("values"), values}});
        ASSERT_EQ(reply.status, 200) << reply.body.constData();
    }

    // One fetch, to its end.
    void fetch()
    {
        manager().setLastABTestsUpdateTimestamp(0);
        manager().updateABTestsFromFreshStart(false);
        ASSERT_TRUE(waitForPendingWork(clock_));
        ASSERT_FALSE(manager().abTestsUpdateRequestStarted());
    }

    // The step texts of the counter requests the server received, sorted: requests sent one after
    // the other may travel on parallel connections, so the order of arrival says nothing.
    QStringList counterTypes()
    {
        QStringList types;
        for (const QJsonObject &entry : requestsTo(QStringLiteral("user/ab-counter")))
            types << entry.value(QStringLiteral("body")).toObject().value(QStringLiteral("type")).toString();
        types.sort();
        return types;
    }
    QJsonObject lastCounterBody() { return lastBody(QStringLiteral("user/ab-counter")); }

    // The stored rows as "language/number" -> "active|data" ("<null>" for no value).
    static QMap<QString, QString> storedRows()
    {
        QMap<QString, QString> rows;
        for (const SQLRow &row : user(QStringLiteral("SELECT target_language_id, ab_test_id, active, data FROM ab_test")))
            rows.insert(row.value(QStringLiteral("target_language_id")) + QLatin1Char('/') + row.value(QStringLiteral("ab_test_id")),
                        row.value(QStringLiteral("active")) + QLatin1Char('|') + row.value(QStringLiteral("data")));
        return rows;
    }

};

// ---- Reading the values -------------------------------------------------------------------------

struct ReadingCase
{
    const char *name;
    QJsonValue value;
    bool active;
    const char *data; // null: no value stored
};
class ABTestReadings : public ABTests, public ::testing::WithParamInterface<ReadingCase> {};

} // namespace

TEST_P(ABTestReadings, ValueGivesStateAndData)
{
    const ReadingCase &row = GetParam();
    setServerValues({{QStringLiteral("unlimitedHearts"), row.value}});
    fetch();
    const std::optional<ABTest> stored = ABTest::getAbTestByLanguage(kLanguage, 7);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->active(), row.active);
    EXPECT_EQ(stored->data(), row.data ? QString::fromUtf8(row.data) : QString());
    EXPECT_EQ(stored->data().isNull(), row.data == nullptr);
    EXPECT_EQ(ABTestingManager::sharedManager().isActiveABTestWithId(7), row.active);
}

INSTANTIATE_TEST_SUITE_P(Values, ABTestReadings, ::testing::Values(
    ReadingCase{"number_one", QJsonValue(1), true, nullptr},
    ReadingCase{"number_zero", QJsonValue(0), false, nullptr},
    ReadingCase{"fraction", QJsonValue(0.5), true, nullptr},
    ReadingCase{"json_true", QJsonValue(true), true, nullptr},
    ReadingCase{"json_false", QJsonValue(false), false, nullptr},
    ReadingCase{"text_YES", QJsonValue(QStringLiteral("YES")), true, "YES"},
    ReadingCase{"text_no", QJsonValue(QStringLiteral("no")), false, "no"},
    ReadingCase{"blanks_sign_zeros_then_seven", QJsonValue(QStringLiteral("  +007")), true, "  +007"},
    ReadingCase{"minus_zero", QJsonValue(QStringLiteral("-0")), false, "-0"},
    ReadingCase{"text_t", QJsonValue(QStringLiteral("t")), true, "t"},
    ReadingCase{"text_F", QJsonValue(QStringLiteral("F")), false, "F"},
    ReadingCase{"empty_text", QJsonValue(QStringLiteral("")), false, ""},
    ReadingCase{"json_null", QJsonValue(QJsonValue::Null), false, nullptr},
    ReadingCase{"list", QJsonValue(QJsonArray{1, 2}), false, "1,2"},
    ReadingCase{"list_of_texts", QJsonValue(QJsonArray{QStringLiteral("a"), QStringLiteral("b c")}), false, "a,b c"},
    ReadingCase{"object", QJsonValue(QJsonObject{}), false, nullptr}),
    [](const auto &row) { return std::string(row.param.name); });

// Every language of the reply gets every test; one the reply leaves out is stored as inactive
// without a value, in the row it had.
TEST_F(ABTests, KeyMissingFromTheReplyResetsItsTest)
{
    // The server sends no "nuanceURL" (14) and no "nuanceKey" (15).
    abtests::storeTest(14, true, QStringLiteral("http://127.0.0.1:9/speech"));
    abtests::storeTest(15, true, QStringLiteral("key"));
    const int rowOf14 = ABTest::getAbTestByLanguage(kLanguage, 14)->objectId();
    // A language the server does not offer keeps what it had.
    abtests::storeTest(20, true, QString(), 6);

    fetch();
    const QMap<QString, QString> rows = storedRows();
    EXPECT_EQ(rows.value(QStringLiteral("2/14")), QStringLiteral("0|<null>"));
    EXPECT_EQ(rows.value(QStringLiteral("2/15")), QStringLiteral("0|<null>"));
    EXPECT_EQ(ABTest::getAbTestByLanguage(kLanguage, 14)->objectId(), rowOf14);
    EXPECT_EQ(rows.value(QStringLiteral("6/20")), QStringLiteral("1|<null>"));
    // 32 offered languages with 17 tests each, plus the one kept.
    EXPECT_EQ(rows.size(), 32 * 17 + 1);
    EXPECT_EQ(rows.value(QStringLiteral("2/17")), QStringLiteral("0|1,2,4,5,14,17,19,22")) << "a list is no boolean";

    // The defaults give way to what was stored: 23 is off now, and the languages differ.
    const ABTestingManager &tests = ABTestingManager::sharedManager();
    EXPECT_FALSE(tests.isActiveABTestWithId(23));
    EXPECT_TRUE(tests.isActiveABTestWithId(18));
    EXPECT_EQ(tests.getArrayForABTestWithId(19), (QStringList{"1", "2", "4", "5", "19"}));
    MultiLang::setTargetLanguage(22);
    EXPECT_FALSE(tests.isActiveABTestWithId(18));

    // A later reply without a value the earlier one carried resets it as well.
    setServerValues({{QStringLiteral("botMotherLangs"), QJsonValue(QJsonValue::Null)}});
    fetch();
    EXPECT_EQ(storedRows().value(QStringLiteral("2/17")), QStringLiteral("0|<null>"));
    EXPECT_EQ(storedRows().size(), 32 * 17 + 1);
}

// ---- The request and its gates ------------------------------------------------------------------

TEST_F(ABTests, RequestIsAGetOfTypeNaioWithoutCredential)
{
    LogCapture log;
    manager().updateABTestsFromFreshStart(true);
    EXPECT_TRUE(manager().abTestsUpdateRequestStarted());
    ASSERT_TRUE(waitForPendingWork(clock_));
    const QList<QJsonObject> sent = requestsTo(QStringLiteral("data/ab-tests"));
    ASSERT_EQ(sent.size(), 1);
    const QJsonObject request = sent.first();
    EXPECT_EQ(request.value(QStringLiteral("method")).toString(), QStringLiteral("GET"));
    const QUrlQuery query(request.value(QStringLiteral("query")).toString());
    EXPECT_EQ(query.queryItemValue(QStringLiteral("type")), QStringLiteral("naio"));
    EXPECT_DOUBLE_EQ(query.queryItemValue(QStringLiteral("_")).toDouble(), UserManager::getCurrentTimestamp());
    const QStringList headers = request.value(QStringLiteral("headers")).toObject().keys();
    EXPECT_FALSE(headers.contains(QStringLiteral("authorization"), Qt::CaseInsensitive));
    EXPECT_EQ(request.value(QStringLiteral("status")).toInt(), 200);
    EXPECT_FALSE(manager().abTestsUpdateRequestStarted());

    int loaded = 0;
    for (const QString &line : log.lines())
        if (line.contains(QRegularExpression(QStringLiteral("^AWS: UserManager:\\d+ updateABTestsFromFreshStart loaded$"))))
            ++loaded;
    EXPECT_EQ(loaded, 1);
    // The reply itself is never written to the log.
    EXPECT_FALSE(log.contains(QStringLiteral("lessonsUnlocked")));
}

// Which starts reach the server: one fetch at a time, and a minute between starts counted from the
// previous start; the first of all is never held back.
TEST_F(ABTests, FetchGates)
{
    const struct
    {
        const char *name;
        double previousStartAgo; // seconds; < 0: none before
        bool running;
        bool sends;
    } cases[] = {
        {"first fetch of the run", -1, false, true},
        {"59 s after the last start", 59, false, false},
        {"60 s after the last start", 60, false, true},
        {"while one runs", 120, true, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        manager().reset();
        const double before = c.previousStartAgo < 0 ? 0 : UserManager::getCurrentTimestamp() - c.previousStartAgo;
        manager().setLastABTestsUpdateTimestamp(before);
        manager().setAbTestsUpdateRequestStarted(c.running);
        server().clearReceivedRequests();

        manager().updateABTestsFromFreshStart(false);
        ASSERT_TRUE(waitForPendingWork(clock_));
        EXPECT_EQ(requestsTo(QStringLiteral("data/ab-tests")).size(), c.sends ? 1 : 0);
        EXPECT_DOUBLE_EQ(manager().lastABTestsUpdateTimestamp(), c.sends ? UserManager::getCurrentTimestamp() : before);
        EXPECT_EQ(manager().abTestsUpdateRequestStarted(), c.running);
    }
}

TEST_F(ABTests, ThrottleCountsFromEachStart)
{
    manager().updateABTestsFromFreshStart(false);
    ASSERT_TRUE(waitForPendingWork(clock_));
    clock_.advance(59);
    manager().updateABTestsFromFreshStart(false);
    ASSERT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(requestsTo(QStringLiteral("data/ab-tests")).size(), 1);
    clock_.advance(1);
    manager().updateABTestsFromFreshStart(false);
    ASSERT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(requestsTo(QStringLiteral("data/ab-tests")).size(), 2);
}

// A failed fetch, or a reply without a list of tests, clears the flag and changes nothing else: the
// stored tests, the intro variant and the queued steps stay, and the throttle still counts.
TEST_F(ABTests, FailureOrAReplyWithoutTestsClearsTheFlagOnly)
{
    const struct
    {
        const char *name;
        const char *fault;
    } cases[] = {
        {"server error", "status-500"},
        {"not JSON", "invalid-json"},
        {"no \"tests\" in the reply", "application-error"},
        {"no connection", "timeout"},
    };
    manager().setRequestTimeout(std::chrono::milliseconds(300));
    abtests::storeTest(26, true);
    abtests::storeTest(8, true);
    // A stored reply would turn the intro variant off (outside the first run) or send the queue
    // (during the tutorial).
    setServerValues({{QStringLiteral("abCounter"), true}, {QStringLiteral("tutorialSubscription"), false}});
    for (const auto &c : cases) {
        for (const bool tutorialRunning : {false, true}) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(tutorialRunning ? "during the tutorial" : "outside the first run");
            LogCapture log;
            manager().reset();
            controller().setIsTutorialIntro(tutorialRunning);
            controller().setIsIntroABTestActive(true);
            manager().setAbCounterStepsQueue({16});
            const QMap<QString, QString> before = storedRows();
            ASSERT_TRUE(server().setFault(QStringLiteral("/v1/ios/data/ab-tests"), QString::fromLatin1(c.fault), 1));
            server().clearReceivedRequests();

            manager().updateABTestsFromFreshStart(false);
            const double started = manager().lastABTestsUpdateTimestamp();
            ASSERT_TRUE(waitForPendingWork(clock_));
            EXPECT_FALSE(manager().abTestsUpdateRequestStarted());
            EXPECT_EQ(requestsTo(QStringLiteral("data/ab-tests")).size(), 1);
            EXPECT_EQ(storedRows(), before);
            EXPECT_TRUE(controller().isIntroABTestActive());
            EXPECT_EQ(manager().abCounterStepsQueue(), QList<int>{16});
            EXPECT_TRUE(requestsTo(QStringLiteral("user/ab-counter")).isEmpty());
            EXPECT_FALSE(log.contains(QStringLiteral("loaded")));
            EXPECT_DOUBLE_EQ(manager().lastABTestsUpdateTimestamp(), started);
        }
    }
}

// ---- After a stored reply -----------------------------------------------------------------------

// Outside the first run the intro variant is test 8 on and test 23 off; while the intro or the
// tutorial runs it is left as it is.
TEST_F(ABTests, StoredReplySetsTheIntroVariantOutsideTheFirstRun)
{
    const struct
    {
        const char *name;
        bool intro8;
        bool gift23;
        bool introRunning;
        bool tutorialRunning;
        bool variantBefore;
        bool variantAfter;
    } cases[] = {
        {"8 on, 23 off", true, false, false, false, false, true},
        {"8 on, 23 on", true, true, false, false, true, false},
        {"8 off, 23 off", false, false, false, false, true, false},
        {"intro running", true, false, true, false, false, false},
        {"tutorial running", false, false, false, true, true, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        manager().reset();
        controller().setIsIntro(c.introRunning);
        controller().setIsTutorialIntro(c.tutorialRunning);
        controller().setIsIntroABTestActive(c.variantBefore);
        setServerValues({{QStringLiteral("tutorialSubscription"), c.intro8}, {QStringLiteral("tutorialSubscriptionGift"), c.gift23}});
        fetch();
        EXPECT_EQ(controller().isIntroABTestActive(), c.variantAfter);
    }
}

// Steps reported before the tests were known go once the stored reply turns the counter on.
TEST_F(ABTests, StoredReplySendsTheQueuedStepsDuringTheFirstRun)
{
    controller().setIsTutorialIntro(true);
    manager().sendABCounterForStep(15);
    manager().sendABCounterForStep(16);
    ASSERT_TRUE(waitForPendingWork(clock_));
    EXPECT_TRUE(counterTypes().isEmpty()) << "the counter's test is off until the server says otherwise";
    EXPECT_EQ(manager().abCounterStepsQueue(), (QList<int>{15, 16}));

    fetch(); // the local server has "abCounter" on
    ASSERT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(counterTypes(), (QStringList{"tutorialConversationFirst_17", "tutorialConversationView_16"}));
    EXPECT_TRUE(manager().abCounterStepsQueue().isEmpty());
    // Each was recorded as the current step in its turn, in the order they were queued.
    EXPECT_EQ(controller().currentABCounterStep(), 16);
}

// ---- The counter ----------------------------------------------------------------------------------

// Which steps go and which wait, by the counter's test and the first run.
TEST_F(ABTests, CounterSendingRules)
{
    QList<int> tutorialSteps;
    for (int step = 2; step <= 24; ++step)
        tutorialSteps << step;
    const struct
    {
        const char *name;
        bool counterTest;
        bool tutorialRunning;
        QList<int> steps;
        QStringList sent;
        QList<int> queued;
    } cases[] = {
        {"counter off: everything waits", false, true, {1, 16, 25, 27}, {}, {1, 16, 25, 27}},
        {"counter on outside the first run: 2 to 24 wait, 25 goes", true, false, tutorialSteps + QList<int>{25}, {"_26"}, tutorialSteps},
        {"counter on during the tutorial: each goes", true, true, {15, 24}, {"tutorialComplete_25", "tutorialConversationView_16"}, {}},
        {"after the log-in step nothing goes or waits", true, true, {1, 16, 27}, {"login_2"}, {}},
        {"the home screen empties the queue", true, false, {5, 6, 27}, {"mainScreen_28"}, {}},
        {"the log-in step goes outside the first run", true, false, {0, 1}, {"login_2"}, {0}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        manager().reset();
        abtests::storeTest(26, c.counterTest);
        controller().setIsTutorialIntro(c.tutorialRunning);
        server().clearReceivedRequests();
        for (int step : c.steps)
            manager().sendABCounterForStep(step);
        ASSERT_TRUE(waitForPendingWork(clock_));
        EXPECT_EQ(counterTypes(), c.sent);
        EXPECT_EQ(manager().abCounterStepsQueue(), c.queued);
        EXPECT_EQ(controller().currentABCounterStep(), c.steps.last());
    }
}

// The step text: name, "_skip" for a skipped tutorial's steps 15 to 27, the next step number, the
// first-screen count; the version: the group when drawn, then the variant.
TEST_F(ABTests, CounterTexts)
{
    const struct
    {
        const char *name;
        int step;
        bool skipped;
        std::optional<int> firstScreenLoads;
        std::optional<bool> groupB;
        bool introVariant;
        int difficulty;
        const char *type;
        const char *version;
        int sentDifficulty;
    } cases[] = {
        {"skipped step 17 with three loads", 17, true, 3, std::nullopt, false, 0, "tutorialConversationPlay_skip_18_3", "v6.tutorial", 1},
        {"log-in step", 1, true, std::nullopt, true, true, 2, "login_2", "v6.groupB.global", 2},
        {"intro page in group A", 3, false, 1, false, true, 3, "introWordsFirst_4_1", "v6.groupA.intro+tutorial", 3},
        {"below the tutorial no skip mark", 14, true, std::nullopt, std::nullopt, false, 1, "introComplete_15", "v6.tutorial", 1},
        {"home screen after a skip", 27, true, std::nullopt, std::nullopt, true, 0, "mainScreen_skip_28", "v6.intro+tutorial", 1},
        {"skip variants carry no second mark", 30, true, std::nullopt, std::nullopt, false, 0,
         "tutorialConversationPlay_skip_origin_31", "v6.tutorial", 1},
    };
    abtests::storeTest(26, true);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        manager().reset();
        kit::UserDefaults::standard().removeObjectForKey(QStringLiteral("udTSC"));
        kit::UserDefaults::standard().removeObjectForKey(QStringLiteral("udIIHABG"));
        if (c.firstScreenLoads)
            UserDefaultsManager::sharedManager().setInteger(*c.firstScreenLoads, UserDefaultsManager::FirstScreenLoads);
        if (c.groupB)
            UserDefaultsManager::sharedManager().setBool(*c.groupB, UserDefaultsManager::ABGroup);
        Profile profile = Profile::profileWithLanguage(kLanguage);
        profile.setDifficultyLevel(c.difficulty);
        manager().setCurrentProfile(profile);
        controller().setIsTutorialIntro(true);
        controller().setIsTutorialIntroSkipped(c.skipped);
        controller().setIsIntroABTestActive(c.introVariant);
        server().clearReceivedRequests();

        manager().sendABCounterForStep(c.step);
        ASSERT_TRUE(waitForPendingWork(clock_));
        const QJsonObject body = lastCounterBody();
        EXPECT_EQ(body.value(QStringLiteral("category")).toString(), QStringLiteral("tutorialAnalytics"));
        EXPECT_EQ(body.value(QStringLiteral("type")).toString(), QString::fromLatin1(c.type));
        EXPECT_EQ(body.value(QStringLiteral("version")).toString(), QString::fromLatin1(c.version));
        EXPECT_EQ(body.value(QStringLiteral("difficulty")).toInt(), c.sentDifficulty);
    }
}
