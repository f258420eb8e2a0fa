// The level-up screen: Continue by source and category completion, the notification request, the
// win sound, its texts and its shares.

#include "CategoryCompleteTestSupport.h"

#include "lesson/CategoryCompleteViewController.h"
#include "lesson/LevelUpViewController.h"
#include "toolkit/text/StringKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/testing/Driver.h"
#include "kit/text/Label.h"

#include "support/Alerts.h"
#include "support/Devices.h"
#include "support/LogCapture.h"

namespace {

using namespace celebrationtest;

// Presents a level-up controller over a root controller, taps its buttons through the test driver
// and moves a virtual clock, so animations and delayed steps finish without real waiting. A test
// calls open() first, since screen() and the taps rely on the window and controller it sets up.
// Results are then read from what was recorded: the states told to probe_, the titles in
// notificationAlerts_, the current sound, the posted statuses and the counted events. The
// parameterised suites further down derive from this fixture and add their table row.
class LevelUp : public CelebrationTest
{
protected:
    void SetUp() override
    {
        CelebrationTest::SetUp();
        // The stub keeps the alert's title and drops the callback, so a request is counted but
        // stays unanswered.
        Util::setNotificationsServices({[this](const Util::NotificationsAlert &alert, std::function<void(bool)>) { notificationAlerts_ << alert.title; },
                                        [] { return 0; },
                                        {},
                                        {}});
    }
    void TearDown() override
    {
        // The installed stub captures this fixture; left in place, it would write into a destroyed
        // list when a later test triggered it.
        Util::setNotificationsServices({});
        CelebrationTest::TearDown();
    }
    // Source, level and delegate are set before presenting, because the screen may use them as
    // soon as it loads. The returned pointer is borrowed: it stays valid only while the fixture or
    // the controllers hold the screen.
    LevelUpViewController *open(int level, int source = 0, bool animated = true, Device device = Device::Phone)
    {
        openWindow(device);
        auto screen = std::make_shared<LevelUpViewController>();
        screen->setCategoryLessonId(kCategory, 11, true);
        screen->setPresentedViewControllerDelegate(&probe_);
        screen->setScreenSource(source);
        screen->setLevel(level);
        present(screen, animated);
        return screen.get();
    }
    // The cast is unchecked and relies on open() having presented the current screen.
    LevelUpViewController *screen() const { return static_cast<LevelUpViewController *>(screen_.get()); }
    void tap(kit::Button *button) { kit::testing::Driver(*window_).tap(button); }

    QStringList notificationAlerts_;
};

TEST_F(LevelUp, ShowsTheLevelAndPlaysTheWinSoundOnlyWhenItAppearsAnimated)
{
    open(4, 0, false);
    EXPECT_EQ(screen()->lblLevel()->text(), text("LARGE_LEVEL") + QStringLiteral(" 4"));
    EXPECT_EQ(screen()->levelLabel()->text(), QStringLiteral("4"));
    EXPECT_EQ(screen()->lblShare()->text(), text("SHARE"));
    EXPECT_TRUE(playing().isEmpty()) << "silent without animation";

    // Takes the silent screen down first, so the second half differs from the first in the
    // animated flag alone.
    ControllerManager::sharedManager().resetControllers();
    open(4, 0, true);
    // Compares the end of the string, which leaves the folder of the sound file out of the
    // expectation.
    EXPECT_TRUE(playing().endsWith(QStringLiteral("end_lesson_win.mp3"))) << playing().toStdString();
}

TEST_F(LevelUp, OnlyLevelTwoOffersTheNotificationRequest)
{
    for (int level : {1, 2, 3}) {
        // Clearing per round makes the count belong to this level alone: 0 for level 1, 1 for
        // level 2, 0 for level 3.
        notificationAlerts_.clear();
        open(level);
        // Half a second lets a delayed request arrive, and gives an unwanted one at level 1 or 3
        // the chance to show itself.
        clock_.advance(0.5);
        EXPECT_EQ(notificationAlerts_.size(), level == 2 ? 1 : 0) << level;
        ControllerManager::sharedManager().resetControllers();
    }
}

// Continue: sources 0, 2, 3, 5 × the category completed and its screen shown or not.
struct ContinueCase
{
    const char *name;
    int source;
    bool completed;
    bool shownBefore;
    bool categoryScreen; // the category-complete screen is presented
    // The single state the delegate is told, or nullopt for none. Rows that expect the category
    // screen don't read it, because there the state comes from that screen.
    std::optional<int> state;
};

class LevelUpContinue : public LevelUp, public ::testing::WithParamInterface<ContinueCase>
{
};

// The stored progress and the periodic flag are set before the screen opens, then one tap on
// Continue is followed to its end. Both branches must finish with the root presenting nothing.
TEST_P(LevelUpContinue, OpensTheCategoryScreenOnceElseTellsTheDelegateAndUnwinds)
{
    const ContinueCase &c = GetParam();
    if (c.completed)
        completeCategory(kCategory);
    if (c.shownBefore)
        GameScore::setShownCategoryCompleted(kCategory);
    // A daily or weekly lesson is running for its sources: it never completes a category.
    ControllerManager::sharedManager().setIsPeriodicLesson(c.source == 2 || c.source == 3);
    // Level 3 keeps the notification request of level 2 out of the way of the tap.
    open(3, c.source);
    // Capturing starts after the screen has opened, so the lines searched below stem from
    // Continue.
    LogCapture log;
    tap(screen()->buttonContinue());
    clock_.advance(1);

    // Null covers both nothing presented and a screen of another kind.
    auto *category = dynamic_cast<CategoryCompleteViewController *>(screen()->presentedViewController());
    EXPECT_EQ(category != nullptr, c.categoryScreen);
    if (category) {
        EXPECT_EQ(category->getCategoryId(), kCategory);
        EXPECT_EQ(category->delegate(), &probe_);
        // The mark is already stored while the category screen is up, which is what makes the next
        // completion skip it.
        EXPECT_TRUE(GameScore::isShownCategoryCompleted(kCategory));
        EXPECT_TRUE(probe_.states.isEmpty());
        // That screen closes the flow, and with it this one.
        tap(category->buttonContinue());
        clock_.advance(1);
        EXPECT_EQ(probe_.states, QList<qint32>{2});
    } else {
        EXPECT_EQ(probe_.states, c.state ? QList<qint32>{*c.state} : QList<qint32>{});
        const QStringList lines = log.lines();
        const bool logged = std::any_of(lines.begin(), lines.end(), [](const QString &line) { return line.startsWith(QStringLiteral("PERIODIC LESSON: self.delegate: ")); });
        // The line is missing just when a completed category was seen before: lesson_shown_before
        // logs nothing although the delegate gets 1, while daily_lesson, completed too, logs
        // because its source skips the category check.
        EXPECT_EQ(logged, !c.completed || c.source == 2 || c.source == 3);
    }
    EXPECT_EQ(root_->presentedViewController(), nullptr) << "the lesson flow is unwound";
}

INSTANTIATE_TEST_SUITE_P(
    Sources, LevelUpContinue,
    ::testing::Values(ContinueCase{"lesson_first_time", 0, true, false, true, std::nullopt},
                      ContinueCase{"lesson_shown_before", 0, true, true, false, 1},
                      ContinueCase{"lesson_not_completed", 0, false, false, false, 1},
                      ContinueCase{"daily_lesson", 2, true, false, false, 1},
                      ContinueCase{"weekly_lesson", 3, true, false, false, 1},
                      ContinueCase{"vocabulary_first_time", 5, true, false, true, std::nullopt},
                      ContinueCase{"vocabulary_shown_before", 5, true, true, false, 3},
                      ContinueCase{"vocabulary_not_completed", 5, false, false, false, 3},
                      ContinueCase{"other_source", 4, false, false, false, std::nullopt}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(LevelUp, ContinueWithoutADelegateStillUnwinds)
{
    open(3, 0);
    // Cleared after open(), which sets the probe as delegate.
    screen()->setPresentedViewControllerDelegate(nullptr);
    tap(screen()->buttonContinue());
    clock_.advance(1);
    EXPECT_EQ(root_->presentedViewController(), nullptr);
}

TEST_F(LevelUp, TwitterPostsMessageLevelAndStoreAddressAndCountsItsEvents)
{
    addTwitterAccount();
    open(5);
    tap(screen()->btnTwitter());
    // Posting ends with an alert, so its appearance marks the moment from which statuses and
    // events can be read.
    ASSERT_TRUE(settleOn(clock_, [&] { return !kit::AlertView::visibleAlerts().empty(); }));
    // Rebuilds the expected text in two steps: the language name replaces the placeholder, then
    // the app's name becomes its account handle.
    const QString message = text("SHARE_CATEGORY_COMPLETE %@").replace(QStringLiteral("%@"), languageName()).replace(QStringLiteral("Zentra"), QStringLiteral("@ZentraApp"));
    // The three-argument form of arg() fills the places in one pass, so a percent sign inside the
    // message isn't taken for a placeholder.
    EXPECT_EQ(statuses(), QStringList{QStringLiteral("%1 %2 5 %3").arg(message, text("LARGE_LEVEL"), KVXUtilities::stringForAppStoreUrl())});
    EXPECT_EQ(alertMessages(), QStringList{text("IAP_PURCHASE_SUCCESS")});
    EXPECT_EQ(events(), (QStringList{QStringLiteral("LevelUP: Twitter - click"), QStringLiteral("LevelUP: Twitter - Success")}));
}

TEST_F(LevelUp, TwitterWithoutAnAccountFailsWithItsEvent)
{
    open(5);
    tap(screen()->btnTwitter());
    ASSERT_TRUE(settleOn(clock_, [&] { return !kit::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(alertMessages(), QStringList{text("FEEDBACK_ERROR")});
    // The click is counted before the outcome is known, so it comes first even when posting fails.
    EXPECT_EQ(events(), (QStringList{QStringLiteral("LevelUP: Twitter - click"), QStringLiteral("LevelUP: Twitter - Error")}));
}

TEST_F(LevelUp, FacebookCountsTheClickAndAFailedLogInLeavesTheButton)
{
    open(5);
    tap(screen()->btnFB());
    ASSERT_TRUE(settleOn(clock_, [&] { return !kit::AlertView::visibleAlerts().empty(); }));
    // Unlike the other network, a failed log-in adds no error event here.
    EXPECT_EQ(events(), QStringList{QStringLiteral("LevelUP: Share FB - click")});
    EXPECT_TRUE(screen()->btnFB()->isEnabled());
}

// ---- Looks -------------------------------------------------------------------------------------

class LevelUpLooks : public LevelUp, public ::testing::WithParamInterface<Device>
{
};

TEST_P(LevelUpLooks, TheLevelInItsBadgeAndTheShareButtons)
{
    open(7, 0, true, GetParam());
    clock_.advance(1);
    // The picture is written for viewing and no pixel is compared; the device name in the file
    // name keeps the pictures apart.
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("level-up-") + kit::Device::name(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Devices, LevelUpLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
