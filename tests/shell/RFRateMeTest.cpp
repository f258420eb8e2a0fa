/*
 * Checks when the rating prompt comes up, how long it keeps quiet after each of its three answers,
 * and what those answers store, report and open. A virtual clock with a fixed start stands in for
 * real days, and a handler records the addresses instead of opening them. asks() looks whether the
 * prompt is due and closes it without answering, while answer() taps a button and so starts a new
 * wait. What the prompt remembers lives in the shared user defaults, where the tests read it or
 * plant it.
 */
#include "store/StoreTestSupport.h"
#include "support/Alerts.h"

#include "shell/RFRateMe.h"
#include "store/MultiLang.h"

#include "kit/screens/AlertView.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/views/Window.h"
#include "kit/services/Analytics.h"
#include "kit/services/URLOpener.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"

#include <QUrlQuery>

namespace {

// In seconds, the unit the clock advances by.
constexpr double kDay = 24 * 60 * 60;

class RatingPrompt : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MultiLang::setMotherLanguage(1);
        MultiLang::setTargetLanguage(2);
        window.makeKeyAndVisible();
        clock.advance(0);
        // Returning true reports the address as opened. The handler captures this fixture, so
        // TearDown() has to remove it.
        kit::URLOpener::shared().setHandler([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        kit::URLOpener::shared().setHandler(nullptr);
        dismissAll();
    }
    static std::shared_ptr<kit::AlertView> shownAlert()
    {
        const auto alerts = kit::AlertView::visibleAlerts();
        return alerts.empty() ? nullptr : alerts.front();
    }
    // The second lets the closing finish, so the alert is no longer found by the next look. It
    // also moves the time on a little, far too little to reach midnight from 21:00.
    void dismissAll()
    {
        dismissAlerts();
        clock.advance(1);
    }
    // Asks; true when the prompt appeared (it is closed again without an answer).
    bool asks()
    {
        RFRateMe::showRateAlert();
        // Runs what is due at once, so that an alert queued by the call is visible before the
        // look.
        clock.advance(0);
        const bool shown = shownAlert() != nullptr;
        dismissAll();
        return shown;
    }
    void answer(int button)
    {
        RFRateMe::showRateAlert();
        clock.advance(0);
        auto alert = shownAlert();
        ASSERT_TRUE(alert);
        // Goes through the button on screen, so the alert's own handling of the answer is tested
        // too.
        driver.tap(alert->buttonView(button));
        clock.advance(1);
    }

    // Declared before window and driver, so it is built first and destroyed last. The late hour
    // lets a test cross two midnights in little more than a day.
    kit::testing::VirtualClock clock{QDateTime(QDate(2026, 3, 2), QTime(21, 0))};
    kit::Window window{kit::Device::Class::Phone};
    kit::testing::Driver driver{window};
    QList<QUrl> opened;
};

} // namespace

struct WaitCase
{
    const char *name;
    int button;
    int firstDayAsked; // days after the answer; -1: never again
};

class RatingWaits : public RatingPrompt, public ::testing::WithParamInterface<WaitCase> {};

TEST_P(RatingWaits, AfterAnAnswerThePromptWaitsWholeCalendarDays)
{
    answer(GetParam().button);
    // Asking daily does not restart the wait, since asks() gives no answer. After "remind me
    // later" days 0 and 1 stay quiet and 2 to 6 ask; after "no thanks" the first is day 4.
    for (int day = 0; day <= 6; ++day) {
        const bool expected = GetParam().firstDayAsked >= 0 && day >= GetParam().firstDayAsked;
        EXPECT_EQ(asks(), expected) << "day " << day;
        clock.advance(kDay);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, RatingWaits, ::testing::Values(
    WaitCase{"remind_me_later", RFRateMe::RemindMeLater, 2}, WaitCase{"no_thanks", RFRateMe::NoThanks, 4},
    WaitCase{"rate", RFRateMe::Rate, -1}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(RatingPrompt, DaysAreCalendarDaysNotTwentyFourHourSpans)
{
    answer(RFRateMe::RemindMeLater); // 21:00
    // From 21:00 on 2 March, 28 hours lead to 01:00 on 4 March. Whole spans of 24 hours would
    // count 1 day, the dates differ by 2, and 2 is what the wait needs.
    clock.advance(kDay + 4 * 3600);  // 01:00 two calendar days later, only 28 hours on
    EXPECT_TRUE(asks());
}

TEST_F(RatingPrompt, TheThreeAnswersAreStoredAndReported)
{
    auto &defaults = kit::UserDefaults::standard();
    // The record is shared, so earlier events are dropped before the list is compared as a whole.
    kit::Analytics::shared().clearRecord();

    answer(RFRateMe::RemindMeLater);
    EXPECT_TRUE(defaults.boolForKey("RFRemindMeLater"));
    EXPECT_FALSE(defaults.boolForKey("RFNoThanks"));
    EXPECT_EQ(defaults.stringForKey("RFStartDate"), QStringLiteral("2026-03-02"));

    // Moves on to 6 March, which is past the two days a postponed prompt waits; the new answer
    // then replaces the start date.
    clock.advance(4 * kDay);
    answer(RFRateMe::NoThanks);
    EXPECT_TRUE(defaults.boolForKey("RFNoThanks"));
    EXPECT_EQ(defaults.stringForKey("RFStartDate"), QStringLiteral("2026-03-06"));

    clock.advance(4 * kDay);
    answer(RFRateMe::RemindMeLater);
    EXPECT_TRUE(defaults.boolForKey("RFNoThanks")) << "a decline is never forgotten";
    // Now 12 March, two days after the answer of 10 March. That would do for a postponed prompt,
    // but the stored decline stretches the wait to 14 March.
    clock.advance(2 * kDay);
    EXPECT_FALSE(asks()) << "so a later postponing waits four days too";
    clock.advance(2 * kDay);
    answer(RFRateMe::Rate);
    EXPECT_TRUE(defaults.boolForKey("RFRateCompleted"));

    QStringList events;
    for (const auto &call : kit::Analytics::shared().callsNamed("logEvent"))
        events << call.arguments.value(0).toString();
    EXPECT_EQ(events, (QStringList{"Rate: Remind me later", "Rate: No thanks", "Rate: Remind me later", "Rate: Rate"}));

    // Four answers were given, and only the last, "Rate", may open a page.
    ASSERT_EQ(opened.size(), 1);
    const QUrl page = opened.first();
    EXPECT_EQ(page.scheme(), QStringLiteral("https"));
    EXPECT_EQ(page.path(), QStringLiteral("/WebObjects/MZStore.woa/wa/viewContentsUserReviews"));
    const QUrlQuery query(page);
    EXPECT_EQ(query.queryItemValue("id"), QStringLiteral("0000000000"));
    EXPECT_EQ(query.queryItemValue("pageNumber"), QStringLiteral("0"));
    EXPECT_EQ(query.queryItemValue("sortOrdering"), QStringLiteral("2"));
    // QUrlQuery leaves a plus sign as it is and does not turn it into a space.
    EXPECT_EQ(query.queryItemValue("type"), QStringLiteral("Purple+Software"));
    EXPECT_EQ(query.queryItemValue("mt"), QStringLiteral("8"));
}

TEST_F(RatingPrompt, TheAlertNamesTheAppAndShowsNoRawPlaceholder)
{
    // The alert stays open for the checks below; TearDown() closes it.
    RFRateMe::showRateAlert();
    clock.advance(0);
    auto alert = shownAlert();
    ASSERT_TRUE(alert);
    const QString name = MultiLang::appNameLocalized();
    EXPECT_EQ(alert->title(), name);
    EXPECT_TRUE(alert->message().contains(name)) << alert->message().toStdString();
    ASSERT_EQ(alert->numberOfButtons(), 3);
    EXPECT_EQ(alert->buttonTitleAtIndex(0), MultiLang::localizedStringForKey("No, Thanks_NEW"));
    EXPECT_EQ(alert->buttonTitleAtIndex(2), MultiLang::localizedStringForKey("Remind me later"));
    // The title of button 1 is not compared with a fixed text above, so at least it must not show
    // an unfilled placeholder.
    for (const QString &text : {alert->message(), alert->buttonTitleAtIndex(1)})
        EXPECT_FALSE(text.contains(QLatin1String("%@"))) << text.toStdString();
}

TEST_F(RatingPrompt, AnUnreadableStartDayDoesNotSilenceThePromptForGood)
{
    kit::UserDefaults::standard().setBool(true, "RFRemindMeLater");
    // The day is written as day/month/year, while the prompt itself stores year-month-day. As no
    // wait can be counted from it, the prompt has to come rather than stay away forever.
    kit::UserDefaults::standard().setString("02/03/2026", "RFStartDate");
    EXPECT_TRUE(asks());
}

TEST_F(RatingPrompt, CountingOpeningsAsksFromTheNthOpening)
{
    LogCapture log;
    QList<bool> shown;
    // The prompt is closed unanswered, so it comes at the third opening and again at the fourth.
    for (int i = 0; i < 4; ++i) {
        RFRateMe::showRateAlertAfterTimesOpened(3);
        clock.advance(0);
        shown << (shownAlert() != nullptr);
        dismissAll();
    }
    EXPECT_EQ(shown, (QList<bool>{false, false, true, true}));
    EXPECT_TRUE(log.contains("App has been opened 3 times"));

    answer(RFRateMe::Rate);
    RFRateMe::showRateAlertAfterTimesOpened(3);
    // The four calls of the loop are counted; the fifth, made after rating, would have raised this
    // to 5.
    EXPECT_EQ(kit::UserDefaults::standard().integerForKey("timesOpened"), 4) << "no counting once rated";
}

TEST_F(RatingPrompt, CountingDaysAsksOnceEnoughDaysPassedSinceTheFirstCall)
{
    QList<bool> shown;
    for (int day = 0; day < 4; ++day) {
        // The first call only notes its day, 2 March. Days 1 and 2 are too early, and on 5 March
        // three days have passed.
        RFRateMe::showRateAlertAfterDays(3);
        clock.advance(0);
        shown << (shownAlert() != nullptr);
        dismissAll();
        clock.advance(kDay);
    }
    EXPECT_EQ(shown, (QList<bool>{false, false, false, true}));
    // Later calls must not move the noted day, or the three days would never be reached.
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey("RFGeneralStartDate"), QStringLiteral("2026-03-02"));
}
