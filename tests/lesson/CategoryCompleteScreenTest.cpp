// The category-complete screen: what it shows, its Twitter share against the local server, its
// Facebook button and Continue.

#include "CategoryCompleteTestSupport.h"
#include "support/Alerts.h"
#include "support/Devices.h"

#include "lesson/CategoryCompleteViewController.h"
#include "toolkit/text/StringKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/services/SocialLogin.h"
#include "kit/testing/Driver.h"
#include "kit/text/Label.h"

namespace {

using namespace celebrationtest;

class CategoryComplete : public CelebrationTest
{
protected:
    CategoryCompleteViewController *open(int category = kCategory, Device device = Device::Phone)
    {
        // Comes first because it creates result_, the controller on which present() then puts the
        // screen.
        openWindow(device);
        auto screen = std::make_shared<CategoryCompleteViewController>();
        screen->setCategoryId(category);
        screen->setDelegate(&probe_);
        // The animated form advances the clock 0.6 s, so tests start after the presentation has
        // had that time.
        present(screen, true);
        return screen.get();
    }
    // The cast is unchecked; it holds because open() is the one place in these tests that sets
    // screen_.
    CategoryCompleteViewController *screen() const { return static_cast<CategoryCompleteViewController *>(screen_.get()); }
    void tap(kit::Button *button) { kit::testing::Driver(*window_).tap(button); }
};

TEST_F(CategoryComplete, ShowsTheCategoryRoundWithItsNameAndPlaysTheWinSound)
{
    open();
    EXPECT_EQ(screen()->lblTitle()->text(), text("CATEGORY_COMPLETED"));
    EXPECT_EQ(screen()->lblShare()->text(), text("SHARE"));
    EXPECT_EQ(screen()->lblCategoryName()->text(), MultiLang::localizedCategoryItem(kCategory)->value(QStringLiteral("name")));
    EXPECT_FALSE(screen()->imgCategory()->image().isNull());
    // A radius of half the width makes a square picture a circle: 50 for a width of 100.
    EXPECT_DOUBLE_EQ(screen()->imgCategory()->layer()->cornerRadius(), screen()->imgCategory()->frame().width() / 2);
    // playing() is empty when nothing sounds, so silence fails this check as well as a wrong file
    // does.
    EXPECT_TRUE(playing().endsWith(QStringLiteral("end_lesson_win.mp3"))) << playing().toStdString();
}

TEST_F(CategoryComplete, ACategoryWithoutARowLeavesNameAndPictureEmptyButStillRound)
{
    // No row has this id, so there is neither a name nor a picture; the rounding must not depend
    // on either.
    open(9999);
    EXPECT_TRUE(screen()->lblCategoryName()->text().isEmpty());
    EXPECT_TRUE(screen()->imgCategory()->image().isNull());
    EXPECT_DOUBLE_EQ(screen()->imgCategory()->layer()->cornerRadius(), screen()->imgCategory()->frame().width() / 2);
}

TEST_F(CategoryComplete, ContinueSendsStateTwoAndUnwindsTheLessonFlow)
{
    open();
    tap(screen()->buttonContinue());
    clock_.advance(1);
    // Comparing the whole list also proves that the delegate was told just once.
    EXPECT_EQ(probe_.states, QList<qint32>{2});
    EXPECT_EQ(root_->presentedViewController(), nullptr);
}

// The Twitter share's outcomes, with the local server as Twitter.
struct TwitterCase
{
    const char *name;
    bool account;
    const char *fault; // "" for none
    // The outcome the learner is told, which can differ from whether the server kept the status.
    bool success;
};

class CategoryCompleteTwitter : public CategoryComplete, public ::testing::WithParamInterface<TwitterCase>
{
};

TEST_P(CategoryCompleteTwitter, PostsTheStatusAndShowsTheOutcomeWithoutBlocking)
{
    const TwitterCase &c = GetParam();
    if (c.account)
        addTwitterAccount();
    // Tests the first character: for "" that is the terminating zero, so no fault is set.
    if (*c.fault)
        server().setFault(QStringLiteral("/1.1/statuses/update.json"), QString::fromLatin1(c.fault), 1);
    open();
    tap(screen()->btnTwitter());
    // Nothing waits for the answers: the clock runs and the screen answers taps meanwhile.
    clock_.advance(0.5);
    EXPECT_TRUE(screen()->buttonContinue()->isEnabled());
    // Stops the test when no alert comes, since front() below needs one.
    ASSERT_TRUE(settleOn(clock_, [&] { return !kit::AlertView::visibleAlerts().empty(); }));

    EXPECT_EQ(alertMessages(), QStringList{text(c.success ? "IAP_PURCHASE_SUCCESS" : "FEEDBACK_ERROR")});
    EXPECT_EQ(kit::AlertView::visibleAlerts().front()->title(), QString());
    // The order counts too: the click is logged before the outcome, and nothing else is logged.
    EXPECT_EQ(events(), (QStringList{QStringLiteral("Category_complete: Twitter - click"),
                                     c.success ? QStringLiteral("Category_complete: Twitter - Success")
                                               : QStringLiteral("Category_complete: Twitter - Error")}));
    EXPECT_EQ(kit::AccountStore::shared().callNames().first(), QStringLiteral("requestAccessToAccountsWithType"));
    // The status is expected even for "empty-body", where the learner sees an error: the server
    // stored the post and only its answer was lost. Without an account, or when forbidden, nothing
    // may be stored.
    if (c.account && !QByteArray(c.fault).startsWith("forbidden")) {
        // "%@ %@": the message, one space, the store address; every "Zentra" the handle.
        QString message = text("SHARE_CATEGORY_COMPLETE %@").replace(QStringLiteral("%@"), languageName());
        // The two-argument arg() fills both places in one pass, so a percent sign in the message
        // is not taken for a place. The handle is put in last, over the joined text.
        const QString expected = QStringLiteral("%1 %2").arg(message, KVXUtilities::stringForAppStoreUrl()).replace(QStringLiteral("Zentra"), QStringLiteral("@ZentraApp"));
        EXPECT_EQ(statuses(), QStringList{expected});
    } else {
        EXPECT_TRUE(statuses().isEmpty());
    }
}

// The names become part of the test names, so they may hold only letters, digits and underscores.
// The last two rows differ in the answer alone: an empty body counts as a failure, an unreadable
// one as a success.
INSTANTIATE_TEST_SUITE_P(Outcomes, CategoryCompleteTwitter,
                         ::testing::Values(TwitterCase{"no_account", false, "", false}, TwitterCase{"created", true, "", true},
                                           TwitterCase{"forbidden", true, "forbidden", false},
                                           TwitterCase{"no_data", true, "empty-body", false},
                                           TwitterCase{"created_unreadable_answer", true, "invalid-json", true}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(CategoryComplete, TheFacebookButtonIsDisabledOnlyAfterASuccessfulPost)
{
    // The token and identity must match those given to FacebookAccount below, so that the local
    // server can tell who posts.
    server().store().run(QStringLiteral("INSERT INTO identity_token (provider, token, identity_id, email, name, expires_at) "
                                        "VALUES ('facebook', 'tok-cc', '777', '', 'Ada', 4000000000)"));
    kit::FacebookAccount::setCurrentAccessToken(kit::FacebookAccount::AccessToken{"tok-cc", {"publish_actions"}, "777"});
    kit::FacebookAccount::setCurrentProfile(kit::FacebookAccount::Profile{"777", "Ada"});
    open();
    // The fault covers one request: the first tap fails and the second goes through without
    // clearing it.
    server().setFault(QStringLiteral("/me/feed"), QStringLiteral("status-500"), 1);
    tap(screen()->btnFB());
    ASSERT_TRUE(settleOn(clock_, [&] { return !kit::AlertView::visibleAlerts().empty(); }));
    EXPECT_TRUE(screen()->btnFB()->isEnabled()) << "a failed post leaves the button for another try";
    // Without this the second wait would end at once on the old alert, and alertMessages() would
    // hold its text too.
    kit::AlertView::visibleAlerts().front()->dismissWithClickedButtonIndex(0, false);

    tap(screen()->btnFB());
    ASSERT_TRUE(settleOn(clock_, [&] { return !kit::AlertView::visibleAlerts().empty(); }));
    EXPECT_EQ(alertMessages(), QStringList{text("IAP_PURCHASE_SUCCESS")});
    EXPECT_FALSE(screen()->btnFB()->isEnabled());
}

// ---- Looks -------------------------------------------------------------------------------------

class CategoryCompleteLooks : public CategoryComplete, public ::testing::WithParamInterface<Device>
{
};

TEST_P(CategoryCompleteLooks, TheCategoryItsNameAndTheShareButtons)
{
    open(kCategory, GetParam());
    clock_.advance(1);
    // The device name in the file name keeps the pictures of the devices from overwriting each
    // other.
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("category-complete-") + kit::Device::name(GetParam()))));
}

INSTANTIATE_TEST_SUITE_P(Devices, CategoryCompleteLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
