// The chatbot screen's views on each device, the blurred background kept on disk, the record
// button's reminder and the hints.

#include "ChatBotScreenTestSupport.h"
#include "support/Devices.h"

#include "kit/animation/Animation.h"
#include "kit/layers/PulsingHaloLayer.h"
#include "kit/media/StreamPlayer.h"
#include "kit/text/Keyboard.h"
#include "toolkit/graphics/ColorKVXUtilities.h"

#include <QFile>
#include <QImage>

namespace chatbottest {
namespace {

// Fixture for the tests below: it adds readers for what is streaming, which hint is up and whether
// the reminder beats. These read shared or live state at the moment of the call, so a test must
// move `clock_` first and then ask.
class ChatBotViews : public ChatBotScreenTest
{
protected:
    // The tests delete, overwrite and reload the file at this path to control what the next
    // opening of the screen finds.
    static QString blurredPath(int bot) { return Util::getBlurredImagePathForChatBotWithId(bot, true); }

    // The address of the line the bot's player streams now; empty when none.
    static QString streaming()
    {
        // The player may be null, so both readers check the pointer before using it.
        kit::StreamPlayer *player = AudioMng::sharedInstance().audioPlayer();
        return player ? player->url().toString() : QString();
    }
    static double streamingRate()
    {
        // A rate of 0 can also mean that there is no player, so a check for playback should
        // compare with the expected rate.
        kit::StreamPlayer *player = AudioMng::sharedInstance().audioPlayer();
        return player ? player->rate() : 0;
    }
    static bool isDone(int coachMark) { return CoachMark::getCoachMarkById(coachMark).done(); }
    bool hintShownOn(kit::View *target) const
    {
        // Both conditions count: a hint view that is hidden but still has its target does not pass
        // as shown.
        return screen_->coachMarkView()->isVisible() && screen_->coachMarkView()->targetView() == target;
    }
    // Null while no animation runs under the key "notify". The raw pointer does not own the
    // animation; use it to compare identity and don't keep it past the animation's removal.
    kit::Animation *reminder() const { return screen_->buttonRecord()->layer()->animationForKey(QStringLiteral("notify")).get(); }
    // At the first turn once its line has been said and the controls have come back (their
    // enabling animations over, so they take taps).
    void openSettled(int bot = kWaiter, Device device = Device::Phone)
    {
        // The order matters: the line has to be playing before its end can be waited for, and the
        // extra second comes after the audio has stopped.
        openAtFirstTurn(bot, device);
        advanceUntil(clock_, [] { return !AudioMng::sharedInstance().isPlayingAudio(); }, 20);
        clock_.advance(1);
    }
};

// ---- Per device ----

struct DeviceCase
{
    // Becomes the suffix of the test's name, so it must be unique among the rows and hold just
    // letters, digits and underscores.
    const char *name;
    Device device;
    double hintWidth;
    double hintHeight;
    // In points, like the hint's size. The pad's row has twice the phone's radius and hint width
    // (230 and 400), but 1.5 times its hint height (60).
    double haloRadius;
    // The input label's top in the conversation area: on the small phone 28 points above the
    // place the layout gives it (148).
    double inputLabelTop;
};

// Each test of this class runs once per row, so the three rows and two tests make six runs.
class ChatBotViewsPerDevice : public ChatBotViews, public ::testing::WithParamInterface<DeviceCase>
{
};

TEST_P(ChatBotViewsPerDevice, HintAndHaloTakeTheDeviceValuesAroundTheRecordButton)
{
    // Opens the screen without waiting for the first turn, so the measures are those of the
    // initial layout.
    open(kWaiter, GetParam().device);
    kit::Button *record = screen_->buttonRecord();
    kit::View *hint = screen_->recordTapErrorView();
    EXPECT_DOUBLE_EQ(hint->frame().width(), GetParam().hintWidth);
    EXPECT_DOUBLE_EQ(hint->frame().height(), GetParam().hintHeight);
    // The hint ends 4 points above the button: on the phone, with a height of 40, its top is 44
    // points above the button's top.
    EXPECT_DOUBLE_EQ(hint->frame().bottom(), record->frame().top() - 4);
    EXPECT_DOUBLE_EQ(hint->frame().center().x(), screen_->viewContent()->bounds().center().x());
    EXPECT_EQ(hint->superview(), screen_->viewContent());

    kit::PulsingHaloLayer *halo = screen_->recordFeedbackAnimationLayer();
    EXPECT_DOUBLE_EQ(halo->radius(), GetParam().haloRadius);
    EXPECT_EQ(halo->haloCount(), 3);
    // Halo and centre are in the coordinates of the button's parent, whose layer holds the halo,
    // so they can be compared without converting.
    EXPECT_EQ(halo->position(), record->center());
    // Invisible until a recording starts; the test of the recording look sees it rise to 1.
    EXPECT_EQ(halo->opacity(), 0);
    // Behind everything in the record button's parent.
    EXPECT_EQ(record->superview()->layer()->sublayers().front(), halo);
}

// Goes down the screen from avatar to record button, comparing each part's bottom with the next
// one's top. Touching edges pass, overlapping ones fail.
TEST_P(ChatBotViewsPerDevice, TheConversationAreaStacksItsPartsWithoutOverlap)
{
    open(kWaiter, GetParam().device);
    const QRectF output = screen_->labelOutput()->frame();
    const QRectF input = screen_->labelInput()->frame();
    const QRectF suggestions = screen_->viewSuggestions()->frame();
    const QRectF content = screen_->viewContent()->bounds();
    EXPECT_DOUBLE_EQ(input.top(), GetParam().inputLabelTop);
    // The dots start at the input label's top, so moving the label for one device has to move the
    // dots too.
    EXPECT_EQ(screen_->loadingDotsView()->frame().top(), input.top());
    // (The avatar is still shrunk before the bot's first turn: its untransformed place.)
    const kit::View *avatar = screen_->viewWaiterWrapper();
    // Centre and bounds ignore the shrinking, the frame does not. An avatar 100 high, centred at
    // 80 and shrunk to half, has its frame end at 105, but its full size ends at 130, and that is
    // what must clear the output label.
    EXPECT_LE(avatar->center().y() + avatar->bounds().height() / 2, output.top() + 0.5);
    EXPECT_LE(output.bottom(), input.top());
    EXPECT_LE(input.bottom(), suggestions.top());
    EXPECT_LE(suggestions.bottom(), screen_->buttonRecord()->frame().top());
    EXPECT_LE(screen_->buttonRecord()->frame().bottom(), content.bottom());
    // The emoji bubble (the input label's height) holds the emoji label.
    EXPECT_GE(screen_->emojiInset(), 0);
    // The typing field's wrapper, the info and the input-mode buttons share one centre line.
    const double centre = screen_->buttonRecord()->frame().center().y();
    EXPECT_DOUBLE_EQ(screen_->viewInputFieldWrapper()->frame().center().y(), centre);
    EXPECT_DOUBLE_EQ(screen_->buttonInfo()->frame().center().y(), centre);
    EXPECT_DOUBLE_EQ(screen_->buttonToggleInputMode()->frame().center().y(), centre);
    // From left to right: info button, typing field, input-mode button. Sharing a centre line,
    // they would collide if their widths grew too far.
    EXPECT_LE(screen_->buttonInfo()->frame().right(), screen_->viewInputFieldWrapper()->frame().left());
    EXPECT_LE(screen_->viewInputFieldWrapper()->frame().right(), screen_->buttonToggleInputMode()->frame().left());
}

INSTANTIATE_TEST_SUITE_P(Devices, ChatBotViewsPerDevice,
                         ::testing::Values(DeviceCase{"phone", Device::Phone, 200, 40, 115, 154},
                                           DeviceCase{"phone4", Device::Phone4, 200, 40, 115, 120},
                                           DeviceCase{"pad", Device::Pad, 400, 60, 230, 236}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Background ----

TEST_F(ChatBotViews, TheBlurredBackgroundIsMadeOnceAndReadFromItsFileLater)
{
    // Removes what an earlier run may have left, so that the file found after opening must come
    // from this opening. A missing file is fine here: the result is not looked at.
    QFile::remove(blurredPath(kWaiter));
    open(kWaiter);
    ASSERT_FALSE(screen_->imageViewBackground()->image().isNull());
    // Loading the file back proves more than its existence: an image that can't be decoded is
    // null.
    ASSERT_FALSE(QImage(blurredPath(kWaiter)).isNull()) << "the blurred background was not kept";
    screen_->dismissViewController(false);
    clock_.advance(1);

    // A picture no blur makes: the next opening shows it as it lies in the file.
    QImage marker(8, 8, QImage::Format_RGB32);
    // One flat colour survives JPEG almost unchanged, which is why a tolerance of 3 around 200 is
    // enough below.
    marker.fill(QColor(0, 200, 0));
    ASSERT_TRUE(marker.save(blurredPath(kWaiter), "jpg", 100));
    open(kWaiter);
    const QImage shown = screen_->imageViewBackground()->image().pixels();
    // The tiny size is the proof that the file was shown as it is: a background made anew is over
    // 100 pixels wide, as the next test checks.
    EXPECT_EQ(shown.size(), QSize(8, 8));
    EXPECT_NEAR(QColor(shown.pixel(4, 4)).green(), 200, 3);
}

// The file exists but can't be decoded, so a check for its existence alone would leave the screen
// without a background.
TEST_F(ChatBotViews, ADamagedBlurredBackgroundIsMadeAgainAndWrittenOver)
{
    QFile file(blurredPath(kFriend));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a picture");
    // Closing flushes the buffered bytes to disk; without it the screen could find an empty file
    // instead of a damaged one.
    file.close();
    open(kFriend);
    EXPECT_FALSE(screen_->imageViewBackground()->image().isNull());
    const QImage rewritten(blurredPath(kFriend));
    EXPECT_FALSE(rewritten.isNull());
    EXPECT_GT(rewritten.width(), 100);
}

// ---- Record button reminder ----

TEST_F(ChatBotViews, TheReminderArmedTwiceWithinThreeSecondsBeatsOnce)
{
    openSettled();
    // Starts from a hidden reminder, so that the three seconds are counted from the next line.
    screen_->setRecordNotifyHidden(true);
    screen_->setRecordNotifyHidden(false);
    clock_.advance(1);
    screen_->setRecordNotifyHidden(false);
    // Armed at 0 s and again at 1 s: nothing may beat at 2.99 s, and the first arming must have
    // taken effect at 3.01 s. The second falls due at 4 s.
    clock_.advance(1.99);
    EXPECT_EQ(reminder(), nullptr) << "the reminder starts 3 s after it was armed";
    clock_.advance(0.02);
    kit::Animation *first = reminder();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->duration(), 2);
    // The second arming finds the beat running and leaves it alone.
    clock_.advance(1.5);
    // Now at 4.51 s, after the second arming fell due and still within the first beat of 2 s. The
    // same pointer shows that the animation was not replaced by a restarted one.
    EXPECT_EQ(reminder(), first);
    EXPECT_EQ(screen_->buttonRecord()->layer()->animationKeys(), QStringList{QStringLiteral("notify")});

    // Hiding takes effect at once: the clock is not moved before the check.
    screen_->setRecordNotifyHidden(true);
    EXPECT_EQ(reminder(), nullptr);
}

TEST_F(ChatBotViews, AReminderHiddenBeforeItsThreeSecondsNeverBeats)
{
    openSettled();
    screen_->setRecordNotifyHidden(true);
    screen_->setRecordNotifyHidden(false);
    clock_.advance(1);
    // The learner presses the record button meanwhile.
    screen_->setRecordNotifyHidden(true);
    // Ends at 6 s, well past the 3 s at which the reminder armed at 0 s would have started.
    clock_.advance(5);
    EXPECT_EQ(reminder(), nullptr);
}

// ---- Looks ----

TEST_F(ChatBotViews, TheRecordingLookShowsTheRedButtonAndTheHaloOnlyInVoiceMode)
{
    openSettled();
    // Sets the look directly, without a press on the button, so this covers the appearance apart
    // from speech recognition.
    screen_->setRecordButtonRecording(true);
    clock_.advance(1);
    EXPECT_TRUE(screen_->isRecording());
    EXPECT_EQ(screen_->buttonRecord()->backgroundColor(), KVXUtilities::getRedColor());
    // The presentation gives the value on screen during an animation, so the second before it has
    // to be long enough for the halo to fade in.
    EXPECT_EQ(screen_->recordFeedbackAnimationLayer()->presentation().opacity, 1);
    screen_->setRecordButtonRecording(false);
    clock_.advance(0.5);
    EXPECT_FALSE(screen_->isRecording());
    EXPECT_EQ(screen_->recordFeedbackAnimationLayer()->presentation().opacity, 0);

    tap(screen_->buttonToggleInputMode());
    clock_.advance(0.5);
    // Makes sure the mode really changed; otherwise the last check would be about voice mode.
    ASSERT_TRUE(screen_->currentChatBot().isTypeActive());
    screen_->setRecordButtonRecording(true);
    EXPECT_FALSE(screen_->isRecording()) << "typed mode has no recording look";
}

// Settled first, so that the bot's own line is over and the pulse comes from the calls made here.
// The clock stays still between call and check: both changes must be immediate.
TEST_F(ChatBotViews, ThePlayButtonPulsesWhilePlayingAndStopsAtOnce)
{
    openSettled();
    screen_->setSoundPlayButtonPlaying(true);
    kit::Layer *pulse = screen_->soundPlayButtonPulseLayer();
    EXPECT_EQ(pulse->opacity(), 1);
    EXPECT_TRUE(pulse->hasAnimations());
    screen_->setSoundPlayButtonPlaying(false);
    EXPECT_EQ(pulse->opacity(), 0);
    EXPECT_FALSE(pulse->hasAnimations());
}

// ---- Keyboard ----

TEST_F(ChatBotViews, TheTypingFieldRidesAboveTheKeyboardAndReturns)
{
    openSettled();
    tap(screen_->buttonToggleInputMode());
    clock_.advance(0.5);
    // Taken after the change to typed mode, since this is the place the field has to return to
    // exactly.
    const QRectF before = screen_->viewInputFieldWrapper()->frame();
    tap(screen_->inputTextField());
    clock_.advance(1);
    ASSERT_TRUE(kit::Keyboard::shared().isVisible());
    const QRectF keyboard = kit::Keyboard::shared().frame();
    // The wrapper's frame is in its parent's coordinates, so it is converted to those of the
    // screen's view before it is compared with the keyboard. With the keyboard's top at 400 and a
    // margin of 10, the field must end at 390.
    const QRectF field = screen_->viewInputFieldWrapper()->convertRect(screen_->viewInputFieldWrapper()->bounds(), screen_->view());
    EXPECT_NEAR(field.bottom(), keyboard.top() - screen_->margin(), 0.5);
    // The info button has to rise with the field to stay on its centre line.
    EXPECT_DOUBLE_EQ(screen_->buttonInfo()->frame().center().y(), screen_->viewInputFieldWrapper()->frame().center().y());
    EXPECT_EQ(screen_->viewSuggestions()->alpha(), 0);

    // A tap on the screen closes the keyboard; everything returns.
    driver_->tap(screen_->labelTitle()->convertPoint(QPointF(1, 1), nullptr));
    clock_.advance(1);
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
    EXPECT_EQ(screen_->viewInputFieldWrapper()->frame(), before);
    EXPECT_EQ(screen_->viewSuggestions()->alpha(), 1);
}

// ---- Hints ----

TEST_F(ChatBotViews, ASuggestionTappedThroughTheHintIsPlayedThenTheRecordHintFollows)
{
    open(kWaiter, Device::Phone, true, {ChatBotViewController::kSuggestionsCoachMark, ChatBotViewController::kRecordCoachMark});
    ASSERT_TRUE(advanceUntil(clock_, [this] { return hintShownOn(screen_->viewSuggestions()); }, kTurnTime));
    const QList<ChatBotSuggestion> shown = screen_->currentChatBot().shownSuggestions();
    // The test goes on to use the second suggestion, so it has to stop here if there are fewer
    // than two.
    ASSERT_GE(shown.size(), 2);
    clock_.advance(0.5);

    driver_->tap(centerOf(screen_->labelsSuggestions().at(1)));
    advance(clock_, 0.1);
    EXPECT_TRUE(isDone(ChatBotViewController::kSuggestionsCoachMark));
    // Label and suggestion share their index: tapping label 1 must stream the first entry of
    // suggestion 1, not that of its neighbour.
    EXPECT_EQ(streaming(), ChatBotViewController::audioURLForOutput(shown.at(1).first()));
    EXPECT_EQ(streamingRate(), 1) << "a suggestion tapped through the hint plays at normal speed";
    EXPECT_FALSE(hintShownOn(screen_->buttonRecord())) << "the record hint waits for the end of the suggestion";

    EXPECT_TRUE(advanceUntil(clock_, [this] { return hintShownOn(screen_->buttonRecord()); }, kTurnTime));
    // Being shown does not make a hint done; the learner has to carry it out.
    EXPECT_FALSE(isDone(ChatBotViewController::kRecordCoachMark));
}

TEST_F(ChatBotViews, AHintTapBesideTheSuggestionsPlaysNothingAndShowsTheRecordHintAtOnce)
{
    open(kWaiter, Device::Phone, true, {ChatBotViewController::kSuggestionsCoachMark, ChatBotViewController::kRecordCoachMark});
    ASSERT_TRUE(advanceUntil(clock_, [this] { return hintShownOn(screen_->viewSuggestions()); }, kTurnTime));
    clock_.advance(0.5);
    // Silences the bot's line, so that audio playing after the tap could come from the tap alone.
    AudioMng::sharedInstance().stopAudio();
    // On the panel's title: inside the hole, on no suggestion.
    driver_->tap(centerOf(screen_->defaultLabelSuggestionsTitle()));
    // Runs what is due now without letting time pass, so the record hint has to follow at once and
    // not after a delay.
    clock_.advance(0);
    EXPECT_TRUE(isDone(ChatBotViewController::kSuggestionsCoachMark));
    EXPECT_FALSE(AudioMng::sharedInstance().isPlayingAudio());
    EXPECT_TRUE(hintShownOn(screen_->buttonRecord()));
}

TEST_F(ChatBotViews, TheInfoButtonRunsTheHintsAgainAndThePeekHintComesOnTheNextTurn)
{
    openSettled();
    ASSERT_FALSE(screen_->coachMarkView()->isVisible());
    tap(screen_->buttonInfo());
    // All three hints are open again after the tap, though the peek hint waits for the next turn.
    for (int id : {ChatBotViewController::kSuggestionsCoachMark, ChatBotViewController::kRecordCoachMark,
                   ChatBotViewController::kTranslationsPeekCoachMark})
        EXPECT_FALSE(isDone(id)) << id;
    ASSERT_TRUE(advanceUntil(clock_, [this] { return hintShownOn(screen_->viewSuggestions()); }, 2));

    clock_.advance(0.5);
    // Ends the first hint without playing a suggestion, so the record hint follows with no audio
    // to wait for.
    driver_->tap(centerOf(screen_->defaultLabelSuggestionsTitle()));
    clock_.advance(0);
    ASSERT_TRUE(hintShownOn(screen_->buttonRecord()));
    // The hint's hold is a real answer: pressed for 2 s inside the hole, then let go.
    clock_.advance(0.5);
    const QPointF record = centerOf(screen_->buttonRecord());
    driver_->touchDown(record);
    advance(clock_, 2);
    EXPECT_NE(screen_->speechRecognizer(), nullptr) << "the hold pressed the record button";
    // The hint stays up for the whole hold and counts as done on release, checked below.
    EXPECT_TRUE(hintShownOn(screen_->buttonRecord()));
    driver_->touchUp(record);
    clock_.advance(0);
    EXPECT_TRUE(isDone(ChatBotViewController::kRecordCoachMark));
    EXPECT_FALSE(isDone(ChatBotViewController::kTranslationsPeekCoachMark));

    // The next turn shows the last hint.
    answer(rightAnswers(kWaiter).first());
    EXPECT_TRUE(advanceUntil(clock_, [this] { return hintShownOn(screen_->buttonTranslationsPeek()); }, 2));
    // Target and highlight differ here: the peek button is the one to hold, while the suggestions
    // panel is highlighted.
    EXPECT_EQ(screen_->coachMarkView()->highlightView(), screen_->viewSuggestions());
}

TEST_F(ChatBotViews, HoldingThePeekHintShowsTheTranslationsUntilLetGo)
{
    open(kWaiter, Device::Phone, true, {ChatBotViewController::kTranslationsPeekCoachMark});
    ASSERT_TRUE(advanceUntil(clock_, [this] { return hintShownOn(screen_->buttonTranslationsPeek()); }, kTurnTime));
    clock_.advance(0.5);
    const QPointF peek = centerOf(screen_->buttonTranslationsPeek());
    driver_->touchDown(peek);
    clock_.advance(0.3);
    // The flag works in reverse of the hold: false while the button is held and translations show,
    // true again on release. The release also completes the hint.
    EXPECT_FALSE(screen_->shouldShowTargetLanguage());
    driver_->touchUp(peek);
    clock_.advance(0);
    EXPECT_TRUE(screen_->shouldShowTargetLanguage());
    EXPECT_TRUE(isDone(ChatBotViewController::kTranslationsPeekCoachMark));
}

TEST_F(ChatBotViews, InTypedModeTheRecordHintTapsTheTypingFieldOpen)
{
    openSettled();
    tap(screen_->buttonToggleInputMode());
    clock_.advance(0.5);
    ASSERT_TRUE(screen_->currentChatBot().isTypeActive());
    tap(screen_->buttonInfo());
    ASSERT_TRUE(advanceUntil(clock_, [this] { return hintShownOn(screen_->viewSuggestions()); }, 2));
    clock_.advance(0.5);
    driver_->tap(centerOf(screen_->defaultLabelSuggestionsTitle()));
    clock_.advance(0);
    // The hint keeps its id in both modes and changes its target: the record button for voice, the
    // typing field here. That is why the record hint's id is checked as done below.
    ASSERT_TRUE(hintShownOn(screen_->inputTextField())) << "typed mode explains the typing field";
    clock_.advance(0.5);
    tap(screen_->inputTextField());
    EXPECT_TRUE(isDone(ChatBotViewController::kRecordCoachMark));
    EXPECT_TRUE(screen_->inputTextField()->isFirstResponder());
}

// ---- The typing field ----

TEST_F(ChatBotViews, TheTypingFieldKeepsItsTextClearOfTheSendButton)
{
    open(kWaiter);
    InputTextField *field = screen_->inputTextField();
    const QRectF bounds = field->bounds();
    const double margin = screen_->margin();
    EXPECT_DOUBLE_EQ(InputTextField::typingFieldHeight(), bounds.height());
    const QRectF text = field->textRectForBounds(bounds);
    EXPECT_DOUBLE_EQ(text.left(), bounds.left() + margin);
    // A square as wide as the field is high stays free on the right. In a field of 300 by 40 with
    // a margin of 10, the text runs from 10 to 260.
    EXPECT_DOUBLE_EQ(text.right(), bounds.right() - bounds.height());
    // Shown and edited text start at the same place, so the text does not jump when editing
    // begins.
    EXPECT_DOUBLE_EQ(field->editingRectForBounds(bounds).left(), text.left());
    EXPECT_LE(field->rightViewRectForBounds(bounds).right(), screen_->buttonSend()->frame().left());

    field->setText(QStringLiteral("Ein Tee"));
    // The right view is a button that empties the field. Its action is sent directly, so this
    // checks the clearing and not whether a touch reaches the button.
    static_cast<kit::Button *>(field->rightView())->sendActionsForControlEvents(kit::Control::TouchUpInside);
    EXPECT_EQ(field->text(), QString());
}

// ---- Looks ----

class ChatBotViewsLooks : public ChatBotViews, public ::testing::WithParamInterface<Device>
{
protected:
    // Joins picture and device, so that runs on different devices don't overwrite each other:
    // "hint-peek" gives "chatbot-hint-peek-" and the device's name.
    QString shot(const char *what) const { return QStringLiteral("chatbot-%1-%2").arg(QLatin1String(what), kit::Device::name(GetParam())); }
};

TEST_P(ChatBotViewsLooks, AVoiceTurnATypedTurnAndThePeek)
{
    openAtFirstTurn(kWaiter, GetParam());
    advance(clock_, 1);
    EXPECT_GT(screen_->currentSuggestionsCount(), 0);
    saveScreenshot(shot("turn-voice"));

    const QPointF peek = centerOf(screen_->buttonTranslationsPeek());
    driver_->touchDown(peek);
    // The finger stays down until the picture is taken, because letting go ends the peek.
    advance(clock_, 1);
    saveScreenshot(shot("peek"));
    driver_->touchUp(peek);
    clock_.advance(1);

    tap(screen_->buttonToggleInputMode());
    clock_.advance(0.5);
    tap(screen_->inputTextField());
    clock_.advance(0.5);
    driver_->typeText(QStringLiteral("Einen Tee"));
    clock_.advance(0.5);
    saveScreenshot(shot("turn-typed"));
}

// Opens the screen anew for each hint with that hint alone, so none depends on another being
// completed first. Three hints on three devices give nine pictures.
TEST_P(ChatBotViewsLooks, EachHint)
{
    const struct
    {
        const char *name;
        int coachMark;
    } hints[] = {{"hint-suggestions", ChatBotViewController::kSuggestionsCoachMark},
                 {"hint-record", ChatBotViewController::kRecordCoachMark},
                 {"hint-peek", ChatBotViewController::kTranslationsPeekCoachMark}};
    for (const auto &hint : hints) {
        open(kFriend, GetParam(), true, {hint.coachMark});
        ASSERT_TRUE(advanceUntil(clock_, [this] { return screen_->coachMarkView()->isVisible(); }, kTurnTime)) << hint.name;
        advance(clock_, 1.5);
        saveScreenshot(shot(hint.name));
        // Closes this screen and gives it a second to go before the next round opens another.
        screen_->dismissViewController(false);
        clock_.advance(1);
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, ChatBotViewsLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad), deviceName);

} // namespace
} // namespace chatbottest
