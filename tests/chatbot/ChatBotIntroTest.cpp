// The introduction before the learner's very first chatbot conversation, and the completion at the
// end of each conversation.

#include "ChatBotScreenTestSupport.h"
#include "support/Devices.h"

#include "store/UserDefaultsManager.h"

namespace chatbottest {
namespace {

// Adds the introduction's probes to the screen fixture. The completion tests and the screenshot
// tests derive from it too, so a change to these helpers reaches all three groups.
class ChatBotIntro : public ChatBotScreenTest
{
protected:
    // Looks at what the local server has received so far. The list keeps growing until it is
    // cleared, so a test that opens a second bot has to clear it first.
    bool startRequested() { return !requestsTo(QStringLiteral("chatbot/start")).isEmpty(); }
    static int ratingCounter()
    {
        return UserDefaultsManager::sharedManager().getIntegerForUserDefault(UserDefaultsManager::RatingCompletedUnits);
    }
    // The introduction has played up to its continue button, which has come to rest.
    bool introPlayed() const
    {
        // Both conditions are needed: the presented opacity rules out the time before the button
        // has faded in, and the missing animations rule out a fade or move still under way.
        kit::Button *button = screen_->buttonIntroContinue();
        return button->layer()->presentation().opacity == 1 && !button->layer()->hasAnimations();
    }
    // Confirms the alert raised by the close button with its button at index 1, then gives the
    // dismissal a second. A failed ASSERT leaves only this helper, so the calling test runs on.
    void closeWithQuit()
    {
        tap(screen_->buttonClose());
        ASSERT_EQ(kit::AlertView::visibleAlerts().size(), 1u);
        kit::AlertView::visibleAlerts().front()->dismissWithClickedButtonIndex(1, false);
        clock_.advance(1);
    }
};

TEST_F(ChatBotIntro, TheFirstConversationBeginsWithTheIntroductionAndContinueStartsIt)
{
    open(kWaiter, Device::Phone, false);
    ASSERT_TRUE(advanceUntil(clock_, [this] { return introPlayed(); }, 6));
    EXPECT_FALSE(startRequested()) << "the bot starts after the introduction";
    EXPECT_EQ(screen_->viewIntro()->alpha(), 1);
    EXPECT_FALSE(screen_->labelIntroTitle()->text().isEmpty());
    EXPECT_EQ(screen_->labelIntroTitle()->text(), MultiLang::getMotherTextForWordId(7817));
    EXPECT_EQ(screen_->labelIntroSubtitle3()->text(), MultiLang::localizedStringForKey(QStringLiteral("BOT_INTRO_SUBTITLE_3")));
    // The title has moved up to the emoji, which is back at its own size.
    EXPECT_NEAR(screen_->labelIntroTitle()->frame().right(), screen_->labelIntroTitleEmoji()->frame().left(), 0.5);
    EXPECT_EQ(screen_->labelIntroTitleEmoji()->transform(), QTransform());

    tap(screen_->buttonIntroContinue());
    EXPECT_FALSE(Util::isFirstTime(ChatBotViewController::kIntroFirstTimeFlag));
    // Reads the same flag by its literal stored key. A renamed key would lose the flags already
    // saved on devices, and this line would catch it.
    EXPECT_EQ(kit::UserDefaults::standard().boolForKey(QStringLiteral("ftCBI")), true);
    ASSERT_TRUE(advanceUntil(clock_, [this] { return handedOver(); }, kTurnTime));
    EXPECT_TRUE(startRequested());
    EXPECT_EQ(screen_->viewIntro()->alpha(), 0);
    // The first screen has to be gone before open() replaces the window, opener and screen that
    // the fixture holds.
    screen_->dismissViewController(false);
    clock_.advance(1);

    // Any later bot starts at once, without the introduction.
    server().clearReceivedRequests();
    // The start request of the waiter's conversation was cleared just above; otherwise
    // startRequested() would be true here whatever this bot does.
    open(kFriend, Device::Phone, true);
    advance(clock_, 3);
    EXPECT_TRUE(startRequested());
    EXPECT_EQ(screen_->viewIntro()->alpha(), 0);
}

// Leaving through the close button must not use up the introduction, unlike its continue button.
TEST_F(ChatBotIntro, ClosingAtTheIntroductionShowsItAgainNextTime)
{
    open(kWaiter, Device::Phone, false);
    ASSERT_TRUE(advanceUntil(clock_, [this] { return introPlayed(); }, 6));
    closeWithQuit();
    EXPECT_TRUE(Util::isFirstTime(ChatBotViewController::kIntroFirstTimeFlag));

    // (open() would mark the introduction seen or not: the flag is left as the close left it.)
    kit::Device::setCurrent(Device::Phone);
    // Repeats the steps of open() without its calls that set the hints and the introduction flag.
    window_ = std::make_unique<kit::Window>(Device::Phone);
    opener_ = std::make_shared<Opener>();
    window_->setRootViewController(opener_);
    window_->makeKeyAndVisible();
    screen_ = std::make_shared<ChatBotViewController>();
    screen_->setPresentedViewControllerDelegate(opener_.get());
    screen_->setChatBotId(kWaiter);
    opener_->presentViewController(screen_, true);
    driver_ = std::make_unique<kit::testing::Driver>(*window_);
    EXPECT_TRUE(advanceUntil(clock_, [this] { return introPlayed(); }, 6));
    // No request was cleared in this test, so this covers both openings. The started count below
    // still reaches 2, which shows that it does not depend on the server's start request.
    EXPECT_FALSE(startRequested());
    EXPECT_EQ(startedCount(kWaiter), 2) << "each opening counts as a start";
}

// Each round shows the completion right after the first turn, so a finish is counted without
// answering the remaining turns. The rating counter is compared with its value beforehand, not
// with zero.
TEST_F(ChatBotIntro, FinishingABotTwiceCountsTwoFinishesAndTwoUnitsForTheRatingPrompt)
{
    const int counter = ratingCounter();
    for (int time = 0; time < 2; ++time) {
        openAtFirstTurn(kNeighbour);
        screen_->showCompleteScreen();
        advance(clock_, 2);
        screen_->dismissViewController(false);
        clock_.advance(1);
    }
    EXPECT_EQ(finishedCount(kNeighbour), 2);
    EXPECT_EQ(startedCount(kNeighbour), 2);
    EXPECT_EQ(ratingCounter(), counter + 2);
}

struct CompletionCase
{
    // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char *name;
    int bot;
};

// Uses WithParamInterface because ChatBotIntro already brings in the test base class;
// TestWithParam would add a second one.
class ChatBotCompletion : public ChatBotIntro, public ::testing::WithParamInterface<CompletionCase>
{
};

TEST_P(ChatBotCompletion, ShowsTheBotsPhotoAndItsOwnLineThenContinueTellsTheOpener)
{
    const int bot = GetParam().bot;
    openAtFirstTurn(bot);
    EXPECT_EQ(screen_->viewComplete()->alpha(), 0);
    EXPECT_EQ(screen_->labelCompleteTitle()->text(), MultiLang::localizedStringForKey(QStringLiteral("WEEKLY_READY_TITLE")));
    const QString subtitle = MultiLang::localizedStringForKey(QStringLiteral("BOT_COMPLETE_ACTION_%1").arg(bot));
    // A missing translation would show up as the key itself. Without this check the next line
    // would compare that key with itself and pass.
    EXPECT_FALSE(subtitle.startsWith(QLatin1String("BOT_COMPLETE_ACTION"))) << "no text for bot " << bot;
    EXPECT_EQ(screen_->labelCompleteSubtitle()->text(), subtitle);
    const QImage photo = kit::Image::named(QStringLiteral("chat_bot_%1.jpg").arg(bot)).pixels();
    // Two null images compare equal, so a photo that failed to load has to stop the test here.
    ASSERT_FALSE(photo.isNull());
    EXPECT_EQ(screen_->imageViewCompletePhoto()->image().pixels(), photo);

    screen_->showCompleteScreen();
    // Out go the conversation's parts, in comes the completion, then its continue button.
    auto shown = [](kit::View *view) { return view->layer()->presentation().opacity; };
    // The steps add up to 0.3, 0.61, 1.19 and 1.89 seconds after the call: content half gone,
    // content and header gone, completion nearly in with its button still hidden, and both fully
    // shown.
    clock_.advance(0.3);
    EXPECT_GT(shown(screen_->viewContent()), 0);
    EXPECT_LT(shown(screen_->viewContent()), 1);
    EXPECT_EQ(shown(screen_->viewComplete()), 0);
    clock_.advance(0.31);
    EXPECT_EQ(shown(screen_->viewContent()), 0);
    EXPECT_EQ(shown(screen_->viewHeader()), 0);
    clock_.advance(0.58);
    EXPECT_GT(shown(screen_->viewComplete()), 0.9);
    EXPECT_EQ(shown(screen_->buttonCompleteContinue()), 0);
    clock_.advance(0.7);
    EXPECT_EQ(shown(screen_->viewComplete()), 1);
    EXPECT_EQ(shown(screen_->buttonCompleteContinue()), 1);
    EXPECT_TRUE(opener_->states.isEmpty());

    tap(screen_->buttonCompleteContinue());
    // The opener hears the state with the tap itself, while the screen leaves during the second
    // that follows.
    EXPECT_EQ(opener_->states, QList<qint32>{ChatBotViewController::kCompletedState});
    clock_.advance(1);
    EXPECT_EQ(opener_->presentedViewController(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(Bots, ChatBotCompletion, ::testing::Values(CompletionCase{"friend", kFriend}, CompletionCase{"neighbour", kNeighbour}),
                         [](const auto &row) { return std::string(row.param.name); });

class ChatBotIntroLooks : public ChatBotIntro, public ::testing::WithParamInterface<Device>
{
};

// Takes one picture of each state per device for looking at. The extra second after the
// introduction and the two after the completion let the animations end first.
TEST_P(ChatBotIntroLooks, IntroductionAndCompletion)
{
    open(kWaiter, GetParam(), false);
    ASSERT_TRUE(advanceUntil(clock_, [this] { return introPlayed(); }, 6));
    clock_.advance(1);
    saveScreenshot(QStringLiteral("chatbot-intro-%1").arg(kit::Device::name(GetParam())));
    tap(screen_->buttonIntroContinue());
    ASSERT_TRUE(advanceUntil(clock_, [this] { return handedOver(); }, kTurnTime));
    screen_->showCompleteScreen();
    clock_.advance(2);
    saveScreenshot(QStringLiteral("chatbot-complete-%1").arg(kit::Device::name(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Devices, ChatBotIntroLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad), deviceName);

} // namespace
} // namespace chatbottest
