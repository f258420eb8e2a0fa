// The conversation as the first-run tutorial embeds it: six fixed lines in the course's voices,
// played one after another, then the continue button; no controls, hints or recordings; with a
// target in a script of its own, each line's three phrases stacked inside its bubble.
#include "ConversationScreenTestSupport.h"
#include "support/Devices.h"

#include "conversations/TutorialIntroDescriptionView.h"
#include "shell/CoachMarkView.h"

using namespace screentest;

namespace {

// Embeds the screen as a child of the root controller, where the base fixture's open() presents
// it. The virtual clock, the player helpers and the clean-up come from ScreenTest, whose TearDown
// clears both tutorial flags, so a test here need not put them back.
class Tutorial : public ScreenTest
{
protected:
    // As the tutorial's first page embeds it.
    void embed(bool skipped = false, Device device = Device::Phone)
    {
        kit::Device::setCurrent(device);
        // Both flags are set before the screen is created, so they already hold whenever it first
        // asks for them.
        ControllerManager::sharedManager().setIsTutorialIntro(true);
        ControllerManager::sharedManager().setIsTutorialIntroSkipped(skipped);
        window_ = std::make_unique<kit::Window>(device);
        root_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        screen_ = std::make_shared<ConversationViewController>();
        // The block captures the fixture and counts in lastSteps_. The base TearDown releases the
        // screen before the fixture goes.
        screen_->setLastStepBlock([this] { ++lastSteps_; });
        screen_->setLessonId(ConversationViewController::kTutorialConversationId);
        // The usual order for a child controller: add the controller, size its view, add the view,
        // then report the move. The frame is set before the view joins the window, so its first
        // layout there has the real size.
        root_->addChildViewController(screen_);
        screen_->view()->setFrame(root_->view()->bounds());
        root_->view()->addSubview(screen_->view());
        screen_->didMoveToParentViewController(root_.get());
        screen_->setTitleText(MultiLang::localizedStringForKey(QStringLiteral("INTRO_RESTAURANT")));
        driver_ = std::make_unique<kit::testing::Driver>(*window_);
        clock_.advance(0.1);
    }

    // The lines in the order they played, until play-all stops or time runs out.
    QList<int> playThrough()
    {
        // Samples the player every tenth of a second, for at most 600 steps or 60 virtual seconds.
        // A line that sounds for two seconds is met about twenty times but noted once, since an
        // index is added only when it differs from the last one. A line started twice in a row
        // would therefore show once, while 0, 1, 0 would show in full.
        QList<int> played;
        for (int step = 0; step < 600; ++step) {
            clock_.advance(0.1);
            ConversationCardViewController *selected = screen_->selectedConversationCardViewController();
            if (selected && !playing().isEmpty() && (played.isEmpty() || played.last() != selected->cardIndex()))
                played << selected->cardIndex();
            // Checked after the line is noted, so a line still sounding when the button appears is
            // not lost.
            if (screen_->continueButton())
                break;
        }
        return played;
    }

    int lastSteps_ = 0;
};

} // namespace

TEST_F(Tutorial, SixFixedLinesInTheCoursesVoicesWithoutControlsOrHints)
{
    embed();
    // Stops the test here if the count is wrong, because the loop below dereferences a card for
    // each index.
    ASSERT_EQ(screen_->getConversationItemsCount(), kLines);
    EXPECT_EQ(ControllerManager::sharedManager().tutorialIntroConversationItems().size(), kLines);
    for (int i = 0; i < kLines; ++i) {
        EXPECT_EQ(card(i)->conversationItemRecorded().wordId(), kSentences[i]) << i;
        EXPECT_TRUE(card(i)->enabled()) << i;
        EXPECT_TRUE(card(i)->expanded()) << i;
        EXPECT_FALSE(card(i)->recordingExists()) << i;
        // The cards are stacked without gaps, 90 points each: card 0 at 0, card 1 at 90 and card 5
        // at 450. Its lower edge at 540 is the content height checked below.
        EXPECT_EQ(card(i)->view()->frame().y(), 90 * i) << i;
    }
    EXPECT_EQ(card(0)->tutorialIntroEmoji(), QStringLiteral("1F603"));
    EXPECT_EQ(screen_->playAllScrollViewContentHeight(), 6 * 90);
    EXPECT_EQ(controls()->controlState(), 1);
    EXPECT_EQ(controls()->leftPlayControlStatus(), 0);
    EXPECT_EQ(controls()->rightPlayControlStatus(), 0);
    EXPECT_EQ(controls()->view()->superview(), nullptr) << "the controls are not shown";
    EXPECT_EQ(screen_->coachMarkView(), nullptr);
    EXPECT_TRUE(screen_->buttonClose()->isHidden());
    EXPECT_TRUE(screen_->buttonBackgroundMusic()->isHidden());
    EXPECT_FALSE(screen_->scrollViewContent()->isUserInteractionEnabled());
    EXPECT_EQ(screen_->labelTitle()->text(), MultiLang::localizedStringForKey(QStringLiteral("INTRO_RESTAURANT")));
    EXPECT_FALSE(AudioMng::sharedInstance().isPlayingBackgroundAudio());
}

TEST_F(Tutorial, TheLinesPlayInTurnThenTheContinueButtonLeadsOnOnceAndThenLetsTheAudioGo)
{
    embed();
    // Exact equality also rules out a skipped line or a return to an earlier one.
    EXPECT_EQ(playThrough(), (QList<int>{0, 1, 2, 3, 4, 5}));
    ASSERT_NE(screen_->continueButton(), nullptr);
    EXPECT_EQ(controls()->playAllState(), 1);
    // The sum is checked, so learned words or learned phrases alone are enough.
    EXPECT_GT(ControllerManager::sharedManager().addedLearnedPhrasesCount() + ControllerManager::sharedManager().addedLearnedWordsCount(), 0);
    // The button is first noticed within a tenth of a second of appearing; half a second more is
    // allowed for it to become fully opaque.
    clock_.advance(0.5);
    EXPECT_EQ(screen_->continueButton()->alpha(), 1);
    EXPECT_TRUE(screen_->view()->bounds().contains(screen_->continueButton()->frame()));

    // The first tap runs the last-step block and moves the description to page 2, while the screen
    // stays the audio delegate. The second tap must leave the count at 1 and clear the delegate.
    driver_->tap(centerOf(screen_->continueButton()));
    EXPECT_EQ(lastSteps_, 1);
    EXPECT_EQ(screen_->tutorialIntroDescriptionView()->descriptionPage(), 2);
    EXPECT_EQ(AudioMng::sharedInstance().delegate(), screen_.get());

    driver_->tap(centerOf(screen_->continueButton()));
    EXPECT_EQ(lastSteps_, 1);
    EXPECT_EQ(AudioMng::sharedInstance().delegate(), nullptr) << "the audio is released";
}

TEST_F(Tutorial, ASkippedTutorialPlaysNothingAndNeverShowsTheContinueButton)
{
    embed(true);
    // With no continue button to end it, the loop runs its full 60 virtual seconds, so an empty
    // list means silence for that whole time.
    EXPECT_TRUE(playThrough().isEmpty());
    EXPECT_EQ(screen_->continueButton(), nullptr);
    EXPECT_EQ(screen_->tutorialIntroDescriptionView()->descriptionPage(), 0);
}

TEST_F(Tutorial, AWordOfALineCanBeLiftedOutOfItsPhrase)
{
    // A skipped tutorial plays nothing, so no playback changes the cards while their labels are
    // looked at.
    embed(true);
    EXPECT_EQ(screen_->createLabelForWord(QStringLiteral("zzzz"), card(0)), nullptr);
    kit::Label *phrase = card(0)->getTargetLanguagePhraseLabel();
    // Takes the text up to the first blank, with any punctuation attached: "Ein Kaffee, bitte."
    // would give "Ein".
    const QString first = phrase->text().section(QLatin1Char(' '), 0, 0);
    kit::Label *label = screen_->createLabelForWord(first, card(0));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), first);
    // Sharing the phrase's parent puts both labels in one coordinate system, so their frames can
    // be compared directly.
    EXPECT_EQ(label->superview(), phrase->superview());
}

namespace {

// The parameter comes through WithParamInterface because Tutorial already descends from the test
// base class; TestWithParam would bring in a second one.
class TutorialLooks : public Tutorial, public ::testing::WithParamInterface<Device> {};

} // namespace

TEST_P(TutorialLooks, TheLinesAndTheContinueButton)
{
    embed(false, GetParam());
    const QString name = kit::Device::name(GetParam());
    clock_.advance(3);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("conversation-tutorial-") + name)));
    // The list of lines is not needed here; the call just runs the clock until the continue button
    // is there.
    playThrough();
    clock_.advance(1);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("conversation-tutorial-continue-") + name)));
}

INSTANTIATE_TEST_SUITE_P(Devices, TutorialLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

namespace {

// With a target written in a script of its own, each line shows three phrases: the target phrase,
// its romanised spelling and the mother phrase.
class TutorialLinesWithRomanisation : public Tutorial, public ::testing::WithParamInterface<Device> {};

} // namespace

TEST_P(TutorialLinesWithRomanisation, StackTheirPhrasesInsideTheirSeeThroughBubbles)
{
    // Replaces the German chosen in SetUp, and does so before embed() creates the screen. The next
    // test's SetUp chooses German again.
    MultiLang::setTargetLanguage(LanguageTable::kKorean);
    embed(false, GetParam());
    // Without a romanised spelling the second label would have nothing to show, and the checks
    // below would fail for the wrong reason.
    ASSERT_TRUE(ControllerManager::targetHasPhonetic());
    playThrough();
    clock_.advance(1);
    const QImage shown = window_->renderImage().copy();
    ASSERT_TRUE(shown.save(screenshotPath(QStringLiteral("conversation-tutorial-romanised-") + kit::Device::name(GetParam()))));
    // Pixels per point. An image 640 pixels wide of a window 320 points wide gives 2, so the point
    // (100, 50) is read at pixel (200, 100).
    const double scale = shown.width() / window_->bounds().width();
    for (int i = 0; i < kLines; ++i) {
        ConversationCardViewController *line = card(i);
        const QRectF bubble = line->getContentView()->bounds();
        const kit::Label *phrases[] = {line->defaultLabelTopTextPhrase(), line->labelTargetLanguagePhoneticPhrase(),
                                       line->defaultLabelMotherLanguagePhrase()};
        // Each pair is compared once, as b starts after a: 0 with 1, 0 with 2, then 1 with 2.
        for (int a = 0; a < 3; ++a) {
            const kit::Label *phrase = phrases[a];
            EXPECT_FALSE(phrase->isHidden()) << i << "/" << a;
            EXPECT_FALSE(phrase->text().isEmpty()) << i << "/" << a;
            EXPECT_TRUE(bubble.contains(phrase->frame())) << i << "/" << a << ": " << phrase->text().toStdString();
            // A frame inside the bubble is not enough, since a label can fit and still cut its
            // text short.
            EXPECT_FALSE(phrase->textFrame().isTruncated()) << i << "/" << a << ": " << phrase->text().toStdString();
            for (int b = a + 1; b < 3; ++b)
                EXPECT_FALSE(phrase->frame().intersects(phrases[b]->frame())) << i << ": phrases " << a << " and " << b << " overlap";
        }
        // One after the other from the top: the target phrase, its romanised spelling, the mother phrase.
        EXPECT_LT(phrases[0]->frame().top(), phrases[1]->frame().top()) << i;
        EXPECT_LT(phrases[1]->frame().top(), phrases[2]->frame().top()) << i;
        // The page shows through the bubble below its last phrase: no solid block of the card's colour.
        const QRectF inWindow = line->getContentView()->convertRect(bubble, nullptr);
        // Six points in from the corner, clear of the edge. A bubble whose lower right corner is
        // at (210, 100) is sampled at (204, 94).
        const QPointF corner = inWindow.bottomRight() - QPointF(6, 6);
        const QColor solid = line->cardStyle() == 0 ? QColor(Qt::black) : QColor(Qt::white);
        // On a short screen the later lines can lie below the window, where the image has no pixel
        // to read.
        if (window_->bounds().contains(corner)) {
            EXPECT_NE(shown.pixelColor((corner * scale).toPoint()), solid) << i;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, TutorialLinesWithRomanisation, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);
