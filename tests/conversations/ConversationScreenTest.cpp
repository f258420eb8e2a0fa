// The conversation screen: which lines can be chosen when it opens, where the cards stand, how a
// selection plays, play-all and the side controls, the background music, the activity it offers
// and how it closes.
#include "ConversationScreenTestSupport.h"
#include "support/Devices.h"

#include "store/CacheManager.h"
#include "toolkit/bars/AudioProgressView.h"

#include "kit/layers/Layer.h"
#include "kit/layers/PulsingHaloLayer.h"
#include "kit/services/UserActivity.h"

using namespace screentest;

namespace {

class Screen : public ScreenTest {};

// recordedFiles and storedRows are set apart so a row can describe a line whose database row
// exists while its MP3 does not. current and enabled hold zero-based card indexes.
struct OpenCase
{
    const char *name;
    int recordedFiles;
    int storedRows;
    int current;
    QList<int> enabled;
    bool playAllShown;
};

class Opening : public Screen, public ::testing::WithParamInterface<OpenCase> {};

} // namespace

TEST_P(Opening, TheFirstLineWithoutAnMp3IsCurrentAndOnlyTheLinesReachedCanBeChosen)
{
    // With two recorded lines, cards 0 and 1 have their MP3 and card 2 is the first without one,
    // so card 2 is current and 0 to 2 can be chosen. With all six recorded no line is missing, and
    // the current card falls back to 0.
    const OpenCase &row = GetParam();
    open(row.recordedFiles, row.storedRows);
    ASSERT_EQ(screen_->getConversationItemsCount(), kLines);
    EXPECT_EQ(screen_->currentConversationCardViewController(), card(row.current));
    EXPECT_EQ(screen_->selectedConversationCardViewController(), card(row.current));
    EXPECT_TRUE(card(row.current)->expanded());
    // The enabled indexes are gathered into one list so that a mismatch prints the whole set, and
    // a card enabled too many fails just as a missing one does.
    QList<int> enabled;
    for (int i = 0; i < kLines; ++i)
        if (card(i)->enabled())
            enabled << i;
    EXPECT_EQ(enabled, row.enabled);
    EXPECT_EQ(controls()->buttonPlayAll()->alpha() > 0.5, row.playAllShown);
    // The selected line played by itself as it grew, at normal speed; the next play is slow.
    EXPECT_EQ(screen_->currentSoundPlaySpeed(), 1);
}

INSTANTIATE_TEST_SUITE_P(Lines, Opening, ::testing::Values(
    OpenCase{"nothing_recorded", 0, 0, 0, {0}, false},
    OpenCase{"two_lines_recorded", 2, 2, 2, {0, 1, 2}, false},
    // Recorded on another device: the row came with the sync, the MP3 did not.
    OpenCase{"row_without_mp3", 0, 1, 0, {0}, false},
    OpenCase{"every_line_recorded", 6, 6, 0, {0, 1, 2, 3, 4, 5}, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Screen, AConversationWithoutLinesHasNoCardAndShowsPlayAll)
{
    // The last argument replaces the usual conversation with an id that yields no lines. Index 0
    // is then already out of range, and the lookup has to answer with null.
    open(0, 0, Device::Phone, 1, {}, 9999);
    EXPECT_EQ(screen_->getConversationItemsCount(), 0);
    EXPECT_EQ(screen_->getConversationCardViewControllerAtIndex(0), nullptr);
    EXPECT_EQ(screen_->selectedConversationCardViewController(), nullptr);
    EXPECT_GT(controls()->buttonPlayAll()->alpha(), 0.5);
}

TEST_F(Screen, CardsStandWhereTheModeSaysAndTheContentGrowsForPlayMode)
{
    open();
    // A phone and a target language without a phonetic form.
    EXPECT_EQ(screen_->recordScrollViewContentHeight(), 77 + 83 * 7);
    // Each of the six cards takes 160 in play mode, plus 77: 960 + 77 = 1037, the content height
    // expected again after the switch below.
    EXPECT_EQ(screen_->playAllScrollViewContentHeight(), 6 * 160 + 77);
    // Record positions start at 20 and step by 83, giving 20, 103 and 186. Play positions start at
    // the same 20 but step by 160, giving 180 and 340 for cards 1 and 2.
    EXPECT_EQ(screen_->recordPosition(0), 20);
    EXPECT_EQ(screen_->recordPosition(1), 103);
    EXPECT_EQ(screen_->recordPosition(2), 186);
    EXPECT_EQ(screen_->playPosition(1), 180);
    EXPECT_EQ(screen_->playPosition(2), 340);
    // Record mode: the lines below the selected first one make room for it.
    EXPECT_EQ(card(0)->view()->frame().y(), 20);
    // The expanded first card pushes the cards below it down by 57 from their record position, so
    // card 1 stands at 160 and, further down, card 2 at 186 + 57 = 243.
    EXPECT_EQ(card(1)->view()->frame().y(), 103 + 57);
    EXPECT_EQ(screen_->scrollViewContent()->contentOffset(), QPointF(0, 0)) << "the first line is not centred";

    // State 1 is play mode and state 0 is record mode. The two seconds after each switch let the
    // cards finish moving before their frames are compared.
    screen_->didChangeControlState(1);
    clock_.advance(2);
    for (int i = 0; i < kLines; ++i) {
        EXPECT_TRUE(card(i)->expanded()) << i;
        EXPECT_EQ(card(i)->view()->frame().y(), screen_->playPosition(i)) << i;
    }
    EXPECT_EQ(screen_->scrollViewContent()->contentSize().height(), 1037);

    screen_->didChangeControlState(0);
    clock_.advance(2);
    // Back in record mode the content shrinks to 77 + 83 * 7 = 658. The first line alone stays
    // expanded, because it is still the selected one.
    EXPECT_EQ(screen_->scrollViewContent()->contentSize().height(), 658);
    EXPECT_TRUE(card(0)->expanded());
    EXPECT_FALSE(card(1)->expanded());
    EXPECT_EQ(card(2)->view()->frame().y(), 186 + 57);
}

// The same switch to play mode is made twice, from card 5 and from card 0, and looked at after the
// same 0.9 s. A layer has a presentation while an animation is running on it, so card 4 tells
// whether the move is over.
TEST_F(Screen, ExpandingFromALineFarDownTakesLongerThanFromTheFirst)
{
    open(6, 6);
    screen_->selectConversationCardViewController(card(5), false);
    clock_.advance(1);
    screen_->didChangeControlState(1);
    clock_.advance(0.9);
    EXPECT_TRUE(card(4)->view()->layer()->hasPresentation()) << "still moving after 0.9 s";
    // The slow expansion has to end before the mode is switched back, or its remaining motion
    // would run into the second measurement.
    clock_.advance(1);

    screen_->didChangeControlState(0);
    clock_.advance(2);
    screen_->selectConversationCardViewController(card(0), false);
    clock_.advance(1);
    screen_->didChangeControlState(1);
    clock_.advance(0.9);
    EXPECT_FALSE(card(4)->view()->layer()->hasPresentation()) << "done after 0.6 s";
}

TEST_F(Screen, ALineFarDownIsCentredInTheVisibleArea)
{
    open(6, 6);
    screen_->selectConversationCardViewController(card(3), false);
    kit::ScrollView *scroll = screen_->scrollViewContent();
    // The free height is split evenly above and below the expanded card. For instance, a visible
    // height of 400 and a card of 140 would leave 130 on each side.
    const double margin = (scroll->bounds().height() - ConversationCardViewController::conversationCardExpandedHeight()) / 2;
    // Frame and offset are read straight after the selection, with no clock step between, so both
    // must already hold their final values. Subtracting the offset turns the content position into
    // one within the visible area.
    EXPECT_DOUBLE_EQ(card(3)->view()->frame().y() - scroll->contentOffset().y(), margin);
}

TEST_F(Screen, TappingTheSelectedLinePlaysItSlowThenNormalAndANewSelectionStartsNormal)
{
    // With two lines recorded, card 2 opens as the selected line, so a tap on it replays it rather
    // than selecting it.
    open(2, 2);
    // The current line played at normal speed as it grew.
    EXPECT_EQ(screen_->currentSoundPlaySpeed(), 1);
    const QPointF at = centerOf(card(2)->getContentView());
    driver_->tap(at);
    // The rate is read from the live player, so the clock moves a little first to let the tap
    // start the sound.
    clock_.advance(0.1);
    EXPECT_FLOAT_EQ(AudioMng::sharedInstance().getAudioPlayer()->rate(), SuperViewController::kSlowRate);
    // Three seconds pass before the second tap, which then asks for a fresh play at the other
    // speed.
    clock_.advance(3);
    driver_->tap(at);
    clock_.advance(0.1);
    EXPECT_FLOAT_EQ(AudioMng::sharedInstance().getAudioPlayer()->rate(), 1.0f);
    EXPECT_EQ(screen_->currentSoundPlaySpeed(), 1);

    screen_->selectConversationCardViewController(card(1), true);
    // The stored speed is the one the next play will use: 0 for normal, 1 for slow. It is checked
    // before the clock moves, because the new line then plays by itself and turns it to 1 again.
    EXPECT_EQ(screen_->currentSoundPlaySpeed(), 0);
    clock_.advance(1);
    EXPECT_FLOAT_EQ(AudioMng::sharedInstance().getAudioPlayer()->rate(), 1.0f);
}

TEST_F(Screen, PlayAllFromTheThirdLinePlaysToTheEndThenShowsThePlayImage)
{
    open(6, 6);
    // In record mode this tap switches to play mode. The same call further down, made once play
    // mode is on, starts the playback instead.
    controls()->onPlayAllTap(controls()->buttonPlayAll());
    clock_.advance(2);
    ASSERT_EQ(controls()->controlState(), 1);
    screen_->selectConversationCardViewController(card(2), false);
    controls()->onPlayAllTap(controls()->buttonPlayAll());
    // playAllState is 0 while play-all runs and 1 when it has stopped.
    ASSERT_EQ(controls()->playAllState(), 0);

    QList<int> played;
    // The loop ends with play-all, or after 400 steps of 0.1 s, so a playback that never ends
    // fails the checks after 40 s of test time instead of hanging.
    for (int step = 0; step < 400 && controls()->playAllState() == 0; ++step) {
        const int selected = screen_->selectedConversationCardViewController()->cardIndex();
        // A line is noted when a sound is playing and the selection differs from the last one
        // noted. Samples of 2, 2, 3, 3 therefore become 2, 3, and silent gaps add nothing.
        if (!playing().isEmpty() && (played.isEmpty() || played.last() != selected))
            played << selected;
        clock_.advance(0.1);
    }
    EXPECT_EQ(played, (QList<int>{2, 3, 4, 5}));
    EXPECT_EQ(controls()->playAllState(), 1);
}

TEST_F(Screen, SwitchingASideInPlayModeRerendersOnlyThatSidesLines)
{
    open(6, 6);
    controls()->onPlayAllTap(controls()->buttonPlayAll());
    clock_.advance(2);
    // The counts are taken after the switch to play mode has settled, so updates caused by the
    // switch itself are not mistaken for those of the side control.
    QList<int> before;
    for (int i = 0; i < kLines; ++i)
        before << card(i)->updateCount();
    controls()->onPlayRightTap(controls()->buttonPlayRight());
    // The right side owns the odd indexes: cards 1, 3 and 5 must have a higher count and cards 0,
    // 2 and 4 an unchanged one. No clock step comes first, so the update has to happen within the
    // tap.
    for (int i = 0; i < kLines; ++i)
        EXPECT_EQ(card(i)->updateCount() > before[i], i % 2 == 1) << i;
}

TEST_F(Screen, TheRightControlInRecordModePlaysTheLearnersRecording)
{
    open(1, 1);
    // One recorded line makes card 1 current, and that one has no MP3. Card 0 is selected because
    // the right control plays the selected line's recording.
    screen_->selectConversationCardViewController(card(0), false);
    clock_.advance(3);
    controls()->onPlayRightTap(controls()->buttonPlayRight());
    clock_.advance(0.05);
    EXPECT_EQ(playing(), QFileInfo(card(0)->getRecordedFilePath()).fileName());
    EXPECT_FALSE(controls()->whitePulsingHaloLayer(1)->isHidden());
    // The stored recording is a one-second tone. At 0.05 s the halo is showing, and at 1.15 s the
    // tone has ended and the halo must be hidden again.
    clock_.advance(1.1);
    EXPECT_TRUE(controls()->whitePulsingHaloLayer(1)->isHidden());
}

namespace {

struct ActivityCase
{
    const char *name;
    int conversationIndex;
    const char *path;
};

class Activity : public Screen, public ::testing::WithParamInterface<ActivityCase> {};

} // namespace

TEST_P(Activity, TheWebAddressNamesTheCategoryAndTheConversationsPlace)
{
    open(0, 0, Device::Phone, GetParam().conversationIndex);
    const std::optional<kit::UserActivity> activity = kit::UserActivity::current();
    // The activity is optional, so the test stops here when none is published rather than reading
    // through an empty value.
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->activityType, QStringLiteral("com.kvxlabs.activity.category.conversation"));
    // Only the end of the path is compared. Index 2 gives 502 and index 0 gives 500, while the
    // conversation id in userInfo is the same in both rows.
    EXPECT_TRUE(activity->webpageURL.path().endsWith(QString::fromLatin1(GetParam().path))) << activity->webpageURL.toString().toStdString();
    EXPECT_EQ(activity->userInfo.value(QStringLiteral("conversationId")).toInt(), kConversation);
    EXPECT_EQ(activity->userInfo.value(QStringLiteral("categoryId")).toInt(), kCafe);
    EXPECT_TRUE(activity->title.endsWith(MultiLang::localizedStringForKey(QStringLiteral("CATEGORY_DIALOGUE"))));
}

INSTANTIATE_TEST_SUITE_P(Openers, Activity, ::testing::Values(
    ActivityCase{"category_page", 2, "/home/5/dialogues/502"},
    ActivityCase{"lessons_tab", 0, "/home/5/dialogues/500"}),
    [](const auto &row) { return std::string(row.param.name); });

namespace {

struct ScreenMusicCase
{
    const char *name;
    bool soundEffects;
    const char *stored; // null: nothing stored
    bool musicOn;
};

class Music : public Screen, public ::testing::WithParamInterface<ScreenMusicCase> {};

} // namespace

TEST_P(Music, TheBackgroundMusicFollowsTheSettingAndTheSoundEffects)
{
    const ScreenMusicCase &row = GetParam();
    // The setting and the stored value must be in place before open(), since the music's state is
    // checked as soon as the screen is up.
    PreferencesManager::sharedManager().setPreferenceWithId(PreferencesManager::SoundEffects, row.soundEffects);
    // A null pointer leaves the key unset, which is the first-time case: the music then starts on.
    if (row.stored)
        kit::UserDefaults::standard().setString(QString::fromLatin1(row.stored), QStringLiteral("isBackgroundMusicOn"));
    open();
    EXPECT_EQ(screen_->buttonBackgroundMusic()->isSelected(), row.musicOn);
    EXPECT_EQ(AudioMng::sharedInstance().isPlayingBackgroundAudio(), row.musicOn);
    // The preferences manager is shared between tests, so sound effects are turned on again. The
    // checks above are EXPECTs, which do not leave the function on failure, so this line is still
    // reached.
    PreferencesManager::sharedManager().setPreferenceWithId(PreferencesManager::SoundEffects, true);
}

INSTANTIATE_TEST_SUITE_P(Settings, Music, ::testing::Values(
    ScreenMusicCase{"first_time", true, nullptr, true},
    ScreenMusicCase{"turned_off", true, "NO", false},
    ScreenMusicCase{"turned_on", true, "YES", true},
    ScreenMusicCase{"sound_effects_off", false, "YES", false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Screen, TheMusicButtonTogglesTheMusicAndRemembersIt)
{
    open();
    // The button toggles, so the music must be known to play first; otherwise the first tap would
    // turn it on and the expectations would be reversed.
    ASSERT_TRUE(AudioMng::sharedInstance().isPlayingBackgroundAudio());
    driver_->tap(centerOf(screen_->buttonBackgroundMusic()));
    EXPECT_FALSE(AudioMng::sharedInstance().isPlayingBackgroundAudio());
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey(QStringLiteral("isBackgroundMusicOn")), QStringLiteral("NO"));
    driver_->tap(centerOf(screen_->buttonBackgroundMusic()));
    EXPECT_TRUE(AudioMng::sharedInstance().isPlayingBackgroundAudio());
    EXPECT_EQ(kit::UserDefaults::standard().stringForKey(QStringLiteral("isBackgroundMusicOn")), QStringLiteral("YES"));
}

TEST_F(Screen, ClosingFinishesTheAttemptEvenWithoutARecordingAndReleasesTheAudio)
{
    open();
    // Some time has to pass on the screen, or the time spent checked below would be zero.
    clock_.advance(5);
    driver_->tap(centerOf(screen_->buttonClose()));
    // Closing detaches the attempt from the manager, but the fixture's own log_ still reaches it,
    // so its final state can be read.
    EXPECT_EQ(ControllerManager::sharedManager().currentLearningUnitLog(), nullptr);
    EXPECT_TRUE(log_->done());
    EXPECT_TRUE(log_->finished());
    EXPECT_GT(log_->timeSpent(), 0);
    EXPECT_FALSE(AudioMng::sharedInstance().isPlayingBackgroundAudio());
    EXPECT_EQ(AudioMng::sharedInstance().delegate(), nullptr);
    // The log goes out after the close, so the clock is run until it arrives. The dismissal is
    // checked last, after a further second for it to finish.
    ASSERT_TRUE(settleOn(clock_, [&] { return sentLogs().contains(QStringLiteral("5 5 1")); })) << sentLogs().join(", ").toStdString();
    clock_.advance(1);
    EXPECT_EQ(root_->presentedViewController(), nullptr);
}

// ---- Looks -------------------------------------------------------------------------------------

namespace {

class ScreenLooks : public Screen, public ::testing::WithParamInterface<Device> {};

} // namespace

// The images are saved for each device but not compared with anything; a step fails when a state
// is not reached or a file cannot be written.
TEST_P(ScreenLooks, RecordModeRecordingThePlayAllModeAndTheRecordHint)
{
    open(2, 2, GetParam(), 1, {ConversationViewController::kRecordCoachMark});
    const QString name = kit::Device::name(GetParam());
    clock_.advance(1);
    ASSERT_TRUE(screen_->coachMarkView()->isVisible());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("conversation-hint-") + name)));
    // The hint is hidden before the hold so that it neither covers the next images nor stands
    // between the touch and the record button.
    screen_->coachMarkView()->hide();
    clock_.advance(1);

    // A recording running on the current line.
    kit::MicrophoneInput::setTestInputFile(spokenLine());
    const QPointF at = centerOf(controls()->buttonRecord());
    driver_->touchDown(at);
    // Recording starts 0.5 s into the hold, so about one second is recorded when the image is
    // taken, enough for the line to be kept on release.
    clock_.advance(1.5);
    ASSERT_TRUE(controls()->isRecording());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("conversation-recording-") + name)));
    driver_->touchUp(at);
    // The converted line is what the next image shows, so the conversion has to end first.
    ASSERT_TRUE(settleOn(clock_, [this] { return !screen_->isConverting(); }));
    clock_.advance(3);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("conversation-record-") + name)));

    controls()->onPlayAllTap(controls()->buttonPlayAll());
    clock_.advance(3);
    ASSERT_EQ(controls()->controlState(), 1);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("conversation-play-") + name)));
}

INSTANTIATE_TEST_SUITE_P(Devices, ScreenLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);
