// A line of the conversation recorded by holding the record button: the MP3 it leaves, the record
// and the log, the replay, short presses, the time limit, failures, and the hints that teach it.
#include "ConversationScreenTestSupport.h"
#include "support/MediaFixtures.h"

#include "shell/AppDelegate.h"
#include "shell/CoachMarkView.h"

#include "kit/layers/ShapeLayer.h"
#include "kit/media/AudioDecoder.h"
#include "kit/screens/Application.h"

#include <QDir>

#include <optional>

using namespace screentest;

namespace {

class Recording : public ScreenTest
{
protected:
    static double seconds(const kit::PcmBuffer &pcm) { return pcm.channels ? double(pcm.samples.size()) / pcm.channels / pcm.sampleRate : 0; }
};

} // namespace

TEST_F(Recording, AHoldOfThreeSecondsKeepsTwoAndAHalfSecondsAsMp3SendsTheLineAndPlaysItBack)
{
    open();
    const QString mp3 = card(0)->getRecordedFilePath();
    const QString caf = card(0)->getRecordingFilePath();
    EXPECT_TRUE(mp3.endsWith(QStringLiteral(".mp3")));
    hold(3.0, spokenLine());

    ASSERT_TRUE(QFile::exists(mp3));
    EXPECT_FALSE(QFile::exists(caf)) << "the recording goes once converted";
    const std::optional<kit::PcmBuffer> pcm = kit::AudioDecoder::decodeFile(mp3);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->channels, 1);
    EXPECT_EQ(pcm->sampleRate, 22050);
    EXPECT_NEAR(seconds(*pcm), 2.5, 0.1);
    EXPECT_EQ(storedRows(), 1);
    EXPECT_TRUE(card(0)->recordingExists());
    // The drawn shape of the line takes in its new human icon.
    clock_.advance(0.1);
    EXPECT_TRUE(card(0)->maskLayer()->presentation().path.contains(card(0)->imageViewHumanIcon()->frame().center()));
    EXPECT_FALSE(card(0)->current());
    EXPECT_TRUE(card(1)->enabled());
    EXPECT_TRUE(card(1)->current());

    // The learner hears themselves at once.
    EXPECT_EQ(playing(), QFileInfo(mp3).fileName());
    EXPECT_EQ(controls()->buttonNext()->alpha(), 0);
    clock_.advance(seconds(*pcm) + 0.3);
    EXPECT_EQ(controls()->buttonNext()->alpha(), 0);
    clock_.advance(0.5);
    EXPECT_EQ(controls()->buttonNext()->alpha(), 1) << "the next line is enabled";

    ASSERT_TRUE(settleOn(clock_, [&] { return sentLogs().contains(QStringLiteral("3 5-8103 1")); })) << sentLogs().join(", ").toStdString();

    // The next button selects the next line, which plays by itself.
    driver_->tap(centerOf(controls()->buttonNext()));
    clock_.advance(1);
    EXPECT_EQ(screen_->selectedConversationCardViewController(), card(1));
}

namespace {

struct PressCase
{
    const char *name;
    double seconds;
};

class ShortPress : public Recording, public ::testing::WithParamInterface<PressCase> {};

} // namespace

TEST_P(ShortPress, KeepsNothingAndShowsTheHint)
{
    open();
    hold(GetParam().seconds, spokenLine());
    clock_.advance(1);
    EXPECT_FALSE(QFile::exists(card(0)->getRecordedFilePath()));
    EXPECT_FALSE(QFile::exists(card(0)->getRecordingFilePath())) << "nothing converts a cancelled recording: it goes at once";
    EXPECT_EQ(storedRows(), 0);
    EXPECT_EQ(controls()->recordTapErrorView()->alpha(), 1);
    EXPECT_TRUE(card(0)->current());
    EXPECT_TRUE(requestsTo(QStringLiteral("user/progress/add-log")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Presses, ShortPress, ::testing::Values(PressCase{"under_half_a_second", 0.4}, PressCase{"half_a_second", 0.5}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(Recording, AfterAShortPressARecordingEndedByTheTimeLimitIsStillKept)
{
    open();
    hold(0.3, spokenLine());
    ASSERT_TRUE(screen_->isRecordingCancelled());
    // The recorder stops by itself after 20 s; the release comes later.
    hold(21.0);
    const QString mp3 = card(0)->getRecordedFilePath();
    ASSERT_TRUE(QFile::exists(mp3));
    const std::optional<kit::PcmBuffer> pcm = kit::AudioDecoder::decodeFile(mp3);
    ASSERT_TRUE(pcm);
    EXPECT_NEAR(seconds(*pcm), 20.0, 0.1);
    EXPECT_EQ(storedRows(), 1);
}

TEST_F(Recording, RecordingALineAgainReplacesItsMp3AndKeepsOneRow)
{
    open(1, 1);
    const QString mp3 = card(0)->getRecordedFilePath();
    screen_->selectConversationCardViewController(card(0), false);
    clock_.advance(2);
    hold(2.0, spokenLine());
    const std::optional<kit::PcmBuffer> pcm = kit::AudioDecoder::decodeFile(mp3);
    ASSERT_TRUE(pcm);
    EXPECT_NEAR(seconds(*pcm), 1.5, 0.1) << "the one-second tone was replaced";
    EXPECT_EQ(storedRows(), 1);
}

TEST_F(Recording, TheLastLineShowsPlayAllAndItsHintTheFirstTime)
{
    open(5, 5, Device::Phone, 1, {ConversationViewController::kPlayAllCoachMark});
    ASSERT_EQ(screen_->selectedConversationCardViewController(), card(5));
    EXPECT_EQ(controls()->buttonPlayAll()->alpha(), 0);
    ASSERT_FALSE(screen_->coachMarkView()->isVisible()) << "no play-all hint while a line lacks its recording";
    hold(2.0, spokenLine());
    clock_.advance(1.5);
    EXPECT_EQ(controls()->buttonPlayAll()->alpha(), 1);
    EXPECT_EQ(controls()->buttonNext()->alpha(), 0);
    EXPECT_TRUE(screen_->coachMarkView()->isVisible());
    EXPECT_EQ(screen_->coachMarkView()->targetView(), controls()->buttonPlayAll());

    // Tapping into the hint switches to play mode and the hint is done for good.
    driver_->tap(centerOf(controls()->buttonPlayAll()));
    clock_.advance(2);
    EXPECT_EQ(controls()->controlState(), 1);
    EXPECT_TRUE(CoachMark::getCoachMarkById(ConversationViewController::kPlayAllCoachMark).done());
}

namespace {

struct MusicCase
{
    const char *name;
    int stop; // the record state that ends the recording
};

class MusicWhileRecording : public Recording, public ::testing::WithParamInterface<MusicCase> {};

} // namespace

TEST_P(MusicWhileRecording, PausesAndComesBackWhetherTheRecordingIsKeptOrNot)
{
    open();
    AudioMng &audio = AudioMng::sharedInstance();
    ASSERT_TRUE(audio.isPlayingBackgroundAudio());
    kit::MicrophoneInput::setTestInputFile(spokenLine());
    screen_->didChangeRecordState(0);
    clock_.advance(1);
    EXPECT_FALSE(audio.isPlayingBackgroundAudio());
    EXPECT_FALSE(card(0)->viewRecordingDot()->isHidden());
    screen_->didChangeRecordState(GetParam().stop);
    ASSERT_TRUE(settleOn(clock_, [&] { return !screen_->isConverting(); }));
    EXPECT_TRUE(audio.isPlayingBackgroundAudio());
    EXPECT_TRUE(card(0)->viewRecordingDot()->isHidden());
    EXPECT_EQ(QFile::exists(card(0)->getRecordedFilePath()), GetParam().stop == 1);
    EXPECT_FALSE(QFile::exists(card(0)->getRecordingFilePath()));
}

INSTANTIATE_TEST_SUITE_P(Stops, MusicWhileRecording, ::testing::Values(MusicCase{"kept", 1}, MusicCase{"cancelled", 2}),
                         [](const auto &row) { return std::string(row.param.name); });

namespace {

// The microphone taken away in the middle of a hold: the screen closes, or the app leaves the
// foreground (its delegate hears that it resigns). The finger comes off only afterwards.
struct TakenAwayCase
{
    const char *name;
    double held; // seconds into the hold; the recording starts at 0.5
    bool closes; // the screen closes; else the app leaves the foreground
};

class MicrophoneTakenAway : public Recording, public ::testing::WithParamInterface<TakenAwayCase> {};

} // namespace

TEST_P(MicrophoneTakenAway, StopsTheRecorderAtOnceAndKeepsNothing)
{
    const TakenAwayCase &row = GetParam();
    open();
    kit::MicrophoneInput::setTestInputFile(spokenLine());
    const QPointF at = centerOf(controls()->buttonRecord());
    driver_->touchDown(at);
    advance(clock_, row.held, 0.1);
    AudioMng &audio = AudioMng::sharedInstance();
    ASSERT_EQ(audio.recorder() && audio.recorder()->isRecording(), row.held > ConversationControlsViewController::kHoldDelay);

    if (row.closes) {
        screen_->buttonClose()->sendActionsForControlEvents(kit::Control::TouchUpInside);
    } else {
        AppDelegate app;
        app.willResignActive(kit::Application::shared());
    }
    EXPECT_FALSE(audio.recorder() && audio.recorder()->isRecording()) << "the microphone is let go at once";
    EXPECT_FALSE(controls()->isRecording());
    EXPECT_TRUE(card(0)->viewRecordingDot()->isHidden());
    // Past the hold delay and the recorder's own limit, then the finger comes off.
    advance(clock_, 21.0, 0.5);
    driver_->touchUp(at);
    EXPECT_TRUE(waitForPendingWork(clock_));
    clock_.advance(1);

    EXPECT_FALSE(audio.recorder() && audio.recorder()->isRecording()) << "no recording started late";
    EXPECT_FALSE(QFile::exists(card(0)->getRecordingFilePath())) << "the partial recording is gone";
    EXPECT_FALSE(QFile::exists(card(0)->getRecordedFilePath()));
    EXPECT_EQ(storedRows(), 0);
    EXPECT_FALSE(sentLogs().contains(QStringLiteral("3 5-8103 1")));
    if (row.closes)
        return;
    // Back in front, the screen records as ever.
    EXPECT_LT(controls()->recordTapErrorView()->alpha(), 1) << "the late release is no short press";
    EXPECT_TRUE(card(0)->current());
    hold(2.0, spokenLine());
    EXPECT_TRUE(QFile::exists(card(0)->getRecordedFilePath()));
    EXPECT_EQ(storedRows(), 1);
}

INSTANTIATE_TEST_SUITE_P(Holds, MicrophoneTakenAway,
                         ::testing::Values(TakenAwayCase{"screen_closes_while_recording", 2.0, true},
                                           TakenAwayCase{"screen_closes_before_the_recording_starts", 0.3, true},
                                           TakenAwayCase{"app_leaves_while_recording", 2.0, false},
                                           TakenAwayCase{"app_leaves_before_the_recording_starts", 0.3, false}),
                         [](const auto &row) { return std::string(row.param.name); });

// A recording that cannot become an MP3 (it is no audio): the line stays unrecorded, the learner
// is told, and the recording goes as it does after a good conversion (the learner records the line
// again). The encoder's own tests cover a full disk.
TEST_F(Recording, AnUnreadableRecordingLeavesTheLineUnrecordedAndSaysSo)
{
    open();
    const QString caf = card(0)->getRecordingFilePath();
    {
        QFile file(caf);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(9000, 'x'));
    }
    screen_->convertFileToMP3(caf);
    EXPECT_TRUE(screen_->isConverting());
    EXPECT_FALSE(controls()->buttonRecord()->isUserInteractionEnabled()) << "no new press while converting";
    ASSERT_TRUE(settleOn(clock_, [&] { return !screen_->isConverting(); }));

    EXPECT_TRUE(controls()->buttonRecord()->isUserInteractionEnabled());
    EXPECT_FALSE(QFile::exists(caf));
    EXPECT_FALSE(QFile::exists(card(0)->getRecordedFilePath()));
    EXPECT_EQ(QDir(QFileInfo(caf).path()).entryList({QFileInfo(card(0)->getRecordedFilePath()).fileName() + QLatin1Char('*')},
                                                    QDir::Files | QDir::Hidden),
              QStringList()) << "no part of the MP3 is left";
    EXPECT_EQ(storedRows(), 0);
    EXPECT_FALSE(card(0)->recordingExists());
    EXPECT_TRUE(card(0)->current());
    const auto alerts = kit::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.front()->message(), MultiLang::localizedStringForKey(QStringLiteral("DIALOGUE_MESSAGE_ERROR")));
    EXPECT_TRUE(waitForPendingWork(clock_));
    EXPECT_TRUE(requestsTo(QStringLiteral("user/progress/add-log")).isEmpty());
}

TEST_F(Recording, ARefusedMicrophoneRecordsNothing)
{
    open();
    kit::AudioSession::shared().setRecordPermission(kit::AudioSession::RecordPermission::Denied);
    hold(3.0, spokenLine());
    EXPECT_FALSE(QFile::exists(card(0)->getRecordedFilePath()));
    EXPECT_EQ(storedRows(), 0);
    const auto alerts = kit::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1);
    EXPECT_EQ(alerts.front()->title(), MultiLang::localizedStringForKey(QStringLiteral("MICROPHONE_ACCESS_DENIED_TITLE")));
}

TEST_F(Recording, HoldingTheRecordHintRecordsTheLineAndLeadsOn)
{
    open(0, 0, Device::Phone, 1, {ConversationViewController::kRecordCoachMark, ConversationViewController::kPlayAllCoachMark});
    CoachMarkView *hint = screen_->coachMarkView();
    clock_.advance(1);
    ASSERT_TRUE(hint->isVisible());
    ASSERT_EQ(hint->targetView(), controls()->buttonRecord());
    EXPECT_FALSE(hint->highlightFrame().isEmpty()) << "the line to say is lit too";

    // A hold outside the hole leaves the hint where it is.
    kit::MicrophoneInput::setTestInputFile(spokenLine());
    driver_->touchDown(QPointF(20, 200));
    clock_.advance(2);
    driver_->touchUp(QPointF(20, 200));
    clock_.advance(0.5);
    EXPECT_TRUE(hint->isVisible());
    EXPECT_FALSE(CoachMark::getCoachMarkById(ConversationViewController::kRecordCoachMark).done());

    // A hold in the hole is a real recording.
    hold(3.0);
    clock_.advance(1);
    EXPECT_TRUE(QFile::exists(card(0)->getRecordedFilePath()));
    EXPECT_TRUE(CoachMark::getCoachMarkById(ConversationViewController::kRecordCoachMark).done());
    // The play-all hint waits: a line still lacks its recording.
    EXPECT_FALSE(hint->isVisible());
}

namespace {

// The data folder's name has letters beyond ASCII.
class RecordingInAWideFolder : public Recording
{
protected:
    void SetUp() override
    {
        const QString folder = kit::AppPaths::dataDirectory() + QStringLiteral("/Zentra-Übung-학습");
        QDir().mkpath(folder);
        kit::AppPaths::setDataDirectory(folder);
        Recording::SetUp();
    }
};

} // namespace

TEST_F(RecordingInAWideFolder, KeepsTheLine)
{
    open();
    ASSERT_TRUE(card(0)->getRecordingFilePath().contains(QStringLiteral("Übung-학습")));
    hold(2.0, spokenLine());
    EXPECT_TRUE(QFile::exists(card(0)->getRecordedFilePath()));
    EXPECT_EQ(storedRows(), 1);
}

TEST_F(Recording, PlayModeTeachesTheRightSideThenPlayAll)
{
    open(6, 6, Device::Phone, 1,
         {ConversationViewController::kPlayAllRightPlayControlCoachMark, ConversationViewController::kPlayAllControlCoachMark});
    CoachMarkView *hint = screen_->coachMarkView();
    driver_->tap(centerOf(controls()->buttonPlayAll()));
    clock_.advance(3);
    ASSERT_EQ(controls()->controlState(), 1);
    ASSERT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->targetView(), controls()->getButtonForPlayControlType(1));
    EXPECT_EQ(hint->targetDescription(), MultiLang::localizedStringForKey(QStringLiteral("TOOGLE_BAR")));

    // The tap goes on to the control: the right side now plays the course's voice.
    driver_->tap(centerOf(controls()->getButtonForPlayControlType(1)));
    clock_.advance(1.5);
    EXPECT_EQ(controls()->rightPlayControlStatus(), 0);
    EXPECT_TRUE(CoachMark::getCoachMarkById(ConversationViewController::kPlayAllRightPlayControlCoachMark).done());
    ASSERT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->targetView(), controls()->buttonPlayAll());
    EXPECT_DOUBLE_EQ(hint->targetCornerRadius(), controls()->buttonPlayAll()->bounds().width() / 2);

    driver_->tap(centerOf(controls()->buttonPlayAll()));
    clock_.advance(0.1);
    EXPECT_EQ(controls()->playAllState(), 0) << "play-all started";
    EXPECT_TRUE(CoachMark::getCoachMarkById(ConversationViewController::kPlayAllControlCoachMark).done());
    clock_.advance(1);
    EXPECT_FALSE(hint->isVisible());
}
