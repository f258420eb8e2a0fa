// The conversation controls bar: the two modes and the move between them, hold to record, the
// side controls, the record invitation and the touches that fall through to the cards.

#include "conversations/CardTestSupport.h"

#include "kit/controls/Button.h"
#include "kit/layers/PulsingHaloLayer.h"

using namespace cardtest;

namespace {

class Controls : public CardTest {};

TEST_F(Controls, PlayModeStartsWhenTheBigButtonsHaveMovedAndRecordModeComesBackTheSameWay)
{
    // Six recordings and six stored rows leave the host no unrecorded line to make current.
    open(6, 6);
    ConversationControlsViewController *bar = controls();
    const double width = bar->view()->bounds().width();
    // The left place is the play-all place mirrored.
    EXPECT_DOUBLE_EQ(bar->leftButtonFrame().x(), width - bar->rightButtonFrame().right());
    EXPECT_EQ(bar->leftButtonFrame().size(), bar->rightButtonFrame().size());
    EXPECT_EQ(bar->buttonRecord()->frame(), bar->centerButtonFrame());

    bar->setPlayAllHidden(false);
    clock_.advance(0.3);
    heard() = {};
    driver_->tap(bar->buttonPlayAll());
    // Both the callback and controlState() wait for the buttons to arrive: 0.5 s after the tap
    // nothing has changed, at 0.6 s the state is 1.
    clock_.advance(0.5);
    EXPECT_TRUE(heard().controlStates.isEmpty());
    EXPECT_EQ(bar->controlState(), 0);
    clock_.advance(0.1);
    EXPECT_EQ(heard().controlStates, QList<int>{1});
    EXPECT_EQ(bar->buttonRecord()->frame(), bar->leftButtonFrame());
    EXPECT_EQ(bar->buttonPlayAll()->frame(), bar->centerButtonFrame());
    EXPECT_DOUBLE_EQ(bar->buttonRecord()->layer()->cornerRadius(), bar->leftButtonFrame().width() / 2);

    // In play mode the play-all button toggles playing (each change of its image takes its time).
    driver_->tap(bar->buttonPlayAll());
    clock_.advance(0.5);
    driver_->tap(bar->buttonPlayAll());
    clock_.advance(0.5);
    // The first tap tells 0 and the second 1; the last value must still stand after the return to
    // record mode below.
    EXPECT_EQ(heard().playAllStates, QList<int>({0, 1}));

    // The record button does nothing on touch-down and goes back to record mode on release.
    driver_->touchDown(driver_->centerOf(bar->buttonRecord()));
    clock_.advance(0.2);
    driver_->touchUp(driver_->centerOf(bar->buttonRecord()));
    // Counted from the release, the change falls between 0.59 s and 0.61 s, so the 0.2 s of
    // holding is no part of the wait.
    clock_.advance(0.59);
    EXPECT_EQ(bar->controlState(), 1);
    clock_.advance(0.02);
    EXPECT_EQ(heard().controlStates, QList<int>({1, 0}));
    // In record mode a press this short would tell 2; here it must not count as a recording
    // attempt at all.
    EXPECT_TRUE(heard().recordStates.isEmpty());
    EXPECT_EQ(bar->buttonRecord()->frame(), bar->centerButtonFrame());
    EXPECT_EQ(bar->buttonPlayAll()->frame(), bar->rightButtonFrame());
    EXPECT_EQ(bar->playAllState(), 1);
}

// One press and its expected outcome. In `states` 0 is a recording started, 1 one finished and
// kept, 2 a press thrown away; `hint` says whether recordTapErrorView is showing afterwards.
struct HoldCase
{
    const char *name;
    double seconds;
    QList<int> states;
    bool hint;
};

class Hold : public CardTest, public ::testing::WithParamInterface<HoldCase> {};

// A press records only when it lasts longer than 0.5 s; the recording starts 0.5 s after it began.
TEST_P(Hold, OnlyAPressLongerThanHalfASecondKeepsItsRecording)
{
    open();
    kit::Button *record = controls()->buttonRecord();
    driver_->touchDown(driver_->centerOf(record));
    clock_.advance(GetParam().seconds);
    driver_->touchUp(driver_->centerOf(record));
    // The wait lets the hint reach full alpha and would also expose a start that the release
    // failed to cancel: after a press of 0.1 s the clock stands at 0.6 s, past the 0.5 s mark, and
    // the list must still hold only 2.
    clock_.advance(0.5);
    EXPECT_EQ(heard().recordStates, GetParam().states);
    EXPECT_EQ(controls()->recordTapErrorView()->alpha(), GetParam().hint ? 1.0 : 0.0);
    EXPECT_FALSE(controls()->isRecording());
}

INSTANTIATE_TEST_SUITE_P(Presses, Hold, ::testing::Values(
    HoldCase{"tap", 0.1, {2}, true},
    HoldCase{"four_tenths", 0.4, {2}, true},
    // The start is due at the same moment: it runs, and the release throws it away.
    HoldCase{"exactly_half_a_second", 0.5, {0, 2}, true},
    HoldCase{"six_tenths", 0.6, {0, 1}, false},
    HoldCase{"three_seconds", 3.0, {0, 1}, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Controls, TheHintGoesAtTheNextPressAndTheRingsShowOnlyWhileRecording)
{
    open();
    ConversationControlsViewController *bar = controls();
    kit::Button *record = bar->buttonRecord();
    EXPECT_EQ(bar->recordFeedbackPulsingLayer()->haloCount(), 3);
    EXPECT_DOUBLE_EQ(bar->recordFeedbackPulsingLayer()->instanceDelay(), 1.0);
    EXPECT_DOUBLE_EQ(bar->recordFeedbackPulsingLayer()->radius(), 115);

    // A tap is too short to record, so it tells 2 and brings up the hint the next press has to
    // remove.
    driver_->tap(record);
    clock_.advance(0.4);
    ASSERT_EQ(bar->recordTapErrorView()->alpha(), 1.0);
    driver_->touchDown(driver_->centerOf(record));
    clock_.advance(0.2);
    EXPECT_EQ(bar->recordTapErrorView()->alpha(), 0.0);
    clock_.advance(0.4);
    EXPECT_TRUE(bar->isRecording());
    EXPECT_EQ(bar->recordFeedbackPulsingLayer()->opacity(), 1.0);
    EXPECT_EQ(record->backgroundColor(), QColor(245, 76, 64));
    driver_->touchUp(driver_->centerOf(record));
    // The clock does not move between the release and these checks: rings and colour must change
    // back at once, without a fade.
    EXPECT_EQ(bar->recordFeedbackPulsingLayer()->opacity(), 0.0);
    EXPECT_EQ(record->backgroundColor(), QColor(115, 170, 239));
    EXPECT_EQ(heard().recordStates, QList<int>({2, 0, 1}));
}

TEST_F(Controls, ARefusedMicrophoneShowsTheAlertAndTellsNothing)
{
    kit::AudioSession::shared().setRecordPermission(kit::AudioSession::RecordPermission::Denied);
    open();
    kit::Button *record = controls()->buttonRecord();
    driver_->touchDown(driver_->centerOf(record));
    // A second is twice what a recording needs to start, so the silence checked below comes from
    // the refusal and not from a short press.
    clock_.advance(1.0);
    driver_->touchUp(driver_->centerOf(record));
    clock_.advance(0.6);
    const auto alerts = kit::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front()->title(), MultiLang::localizedStringForKey(QStringLiteral("MICROPHONE_ACCESS_DENIED_TITLE")));
    EXPECT_TRUE(heard().recordStates.isEmpty());
    EXPECT_FALSE(controls()->isRecording());
}

// The pulse inviting to record: 2 s, scale 1 until 0.8 of the way, 1.2 at 0.9, back to 1.
TEST_F(Controls, TheRecordInvitationPulsesUnlessRecording)
{
    open();
    ConversationControlsViewController *bar = controls();
    kit::Layer *layer = bar->buttonRecord()->layer();
    bar->setRecordNotifyHidden(false);
    ASSERT_TRUE(layer->animationForKey(QStringLiteral("notify")));
    // One second is 0.5 of the 2 s pulse, still on the flat stretch; another 0.8 s makes 1.8 s,
    // which is 0.9 of the way and the peak.
    clock_.advance(1.0);
    EXPECT_NEAR(layer->presentation().transform.m11(), 1.0, 1e-6);
    clock_.advance(0.8);
    EXPECT_NEAR(layer->presentation().transform.m11(), 1.2, 1e-6);
    EXPECT_NEAR(layer->presentation().transform.m22(), 1.2, 1e-6);
    bar->setRecordNotifyHidden(true);
    EXPECT_FALSE(layer->animationForKey(QStringLiteral("notify")));

    driver_->touchDown(driver_->centerOf(bar->buttonRecord()));
    // The hold has to pass 0.5 s first, because the invitation is held back only while a recording
    // runs.
    clock_.advance(0.6);
    ASSERT_TRUE(bar->isRecording());
    bar->setRecordNotifyHidden(false);
    EXPECT_FALSE(layer->animationForKey(QStringLiteral("notify")));
    driver_->touchUp(driver_->centerOf(bar->buttonRecord()));
}

TEST_F(Controls, TheSideControlsPlayInRecordModeAndSwitchTheirSourceInPlayMode)
{
    open(6, 6);
    ConversationControlsViewController *bar = controls();
    EXPECT_EQ(bar->buttonPlayLeft()->imageForState(kit::Control::Normal).pixels(),
              kit::Image::named(Util::getImageByDevice(QStringLiteral("computer_empty"))).pixels());
    driver_->tap(bar->buttonPlayLeft());
    driver_->tap(bar->buttonPlayRight());
    EXPECT_EQ(heard().playControls, (QList<QPair<int, int>>{{0, 0}, {1, 1}}));

    heard() = {};
    bar->setPlayAllControlState();
    clock_.advance(0.3);
    ASSERT_EQ(bar->controlState(), 1);
    EXPECT_EQ(bar->playAllState(), 0);
    EXPECT_EQ(bar->imageNameForStyle(2), Util::getImageByDevice(QStringLiteral("woman_fill")));
    const auto image = [](kit::Button *button) { return button->imageForState(kit::Control::Normal).pixels(); };
    const auto named = [](const char *name) { return kit::Image::named(Util::getImageByDevice(QString::fromLatin1(name))).pixels(); };
    EXPECT_EQ(image(bar->buttonPlayLeft()), named("man_fill"));
    EXPECT_EQ(image(bar->buttonPlayRight()), named("woman_fill"));
    driver_->tap(bar->buttonPlayRight());
    EXPECT_EQ(bar->rightPlayControlStatus(), 0);
    // The sides switch independently: a tap on the right leaves the left on the learner's
    // recordings.
    EXPECT_EQ(bar->leftPlayControlStatus(), 1);
    EXPECT_EQ(image(bar->buttonPlayRight()), named("computer_fill"));
    driver_->tap(bar->buttonPlayLeft());
    driver_->tap(bar->buttonPlayLeft());
    EXPECT_EQ(image(bar->buttonPlayLeft()), named("man_fill"));
    // The first number is the side tapped, the second the status it has just taken: right goes
    // from 1 to 0, left from 1 to 0 and back to 1.
    EXPECT_EQ(heard().playControls, (QList<QPair<int, int>>{{1, 0}, {0, 0}, {0, 1}}));
}

TEST_F(Controls, TheTutorialPlaysTheCoursesAudioOnBothSides)
{
    // The flag is read while the controller is constructed and the result is kept: `tutorial`
    // still reports 0 after the flag is off, and `usual`, built afterwards, gets 1.
    ControllerManager::sharedManager().setIsTutorialIntro(true);
    ConversationControlsViewController tutorial;
    ControllerManager::sharedManager().setIsTutorialIntro(false);
    EXPECT_EQ(tutorial.leftPlayControlStatus(), 0);
    EXPECT_EQ(tutorial.rightPlayControlStatus(), 0);
    ConversationControlsViewController usual;
    EXPECT_EQ(usual.leftPlayControlStatus(), 1);
    EXPECT_EQ(usual.rightPlayControlStatus(), 1);
}

struct ThroughCase
{
    const char *name;
    // Where in the controls: a share of the width, and a height measured from the bar's top.
    double x;
    // In bump diameters, not points: with a bump of 100 points 0.05 would lie 5 points below the
    // bar's top, and -0.3 would lie 30 points above it.
    double fromBarTop;
    bool reachesTheCard;
};

class Through : public CardTest, public ::testing::WithParamInterface<ThroughCase> {};

// A tap on the transparent part of the controls reaches the card behind it; the bar's shape and
// the two big buttons keep theirs.
TEST_P(Through, OnlyTheBarsShapeAndTheBigButtonsTakeTouches)
{
    open();
    ConversationControlsViewController *bar = controls();
    // A card stands behind the whole bar.
    ConversationCardViewController *behind = card(0);
    // moveBottom shifts the card without changing its height, so it ends 20 points above the lower
    // edge of the controls' view.
    QRectF frame = behind->view()->frame();
    frame.moveBottom(bar->view()->frame().bottom() - 20);
    behind->view()->setFrame(frame);
    host_->view()->sendSubviewToBack(behind->view());
    // The other cards are hidden so that none of them can take the touch in place of card 0.
    for (int i = 1; i < int(host_->cards.size()); ++i)
        card(i)->view()->setHidden(true);
    host_->view()->bringSubviewToFront(bar->view());

    const QRectF barFrame = bar->getConversationControlsBarView()->frame();
    const double bump = ConversationControlsBarView::bumpDiameter();
    const double y = barFrame.top() + GetParam().fromBarTop * bump;
    const QPointF point = inControls(QPointF(GetParam().x * barFrame.width(), y));
    // The search starts at the window's root view, because the bar and the card are siblings and
    // only from above can a touch pass from one to the other.
    kit::View *hit = window_->rootViewController()->view()->hitTest(point);
    ASSERT_NE(hit, nullptr);
    EXPECT_EQ(hit->isDescendantOf(behind->view()), GetParam().reachesTheCard) << hit->metaObject()->className();
    // Checked as well as the line above, since a hit on the bare background belongs to neither
    // view and would otherwise pass as not reaching the card.
    EXPECT_EQ(hit->isDescendantOf(bar->view()), !GetParam().reachesTheCard);
}

INSTANTIATE_TEST_SUITE_P(Points, Through, ::testing::Values(
    // Beside the bump, above the strip.
    ThroughCase{"above_the_strip_left", 0.1, 0.05, true},
    ThroughCase{"above_the_strip_right", 0.9, 0.05, true},
    // Above the bar altogether.
    ThroughCase{"above_the_bar", 0.5, -0.3, true},
    // The top of the bump, beside the record button.
    ThroughCase{"on_the_bump", 0.5, 0.04, false},
    ThroughCase{"on_the_strip", 0.05, 0.95, false}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
