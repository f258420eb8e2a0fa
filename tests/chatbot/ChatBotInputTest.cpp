// The learner's side of a chatbot turn: holding the record button while the cloud recogniser (a
// speech service on 127.0.0.1) or the device recogniser listens, the switch to typing after
// repeated cloud errors, the suggestions, typed answers, the translation peek and the phonetic
// toggle. The microphone plays espeak-ng's voice in.

#include "ChatBotScreenTestSupport.h"
#include "server/ABTestSupport.h"
#include "support/Alerts.h"
#include "support/Devices.h"
#include "support/KeyboardPicture.h"
#include "support/LoopbackSpeechService.h"
#include "support/SpokenAudio.h"

#include "speech/Authorization.h"
#include "speech/SpeechRecognizer.h"
#include "speech/SpeechTargetLanguage.h"
#include "store/schema/LanguageTable.h"

#include "kit/screens/AlertView.h"
#include "kit/text/Keyboard.h"
#include "kit/text/KeyboardView.h"
#include "kit/speech/MicrophoneInput.h"
#include "kit/speech/SpeechAuthorization.h"

namespace chatbottest {
namespace {

// The speech service's address and key, and the device recogniser's offer.
constexpr int kCloudAddressTest = 14;
constexpr int kCloudKeyTest = 15;
constexpr int kDeviceRecognizerTest = 20;

// Joins with one space, as the tests expect the screen to show a turn or suggestion made of
// several outputs: two outputs "A" and "B" give "A B". An empty list gives an empty string.
QString targetTextOf(const ChatBotSuggestion &outputs)
{
    QStringList texts;
    for (const ChatBotOutput &output : outputs)
        texts << output.targetText();
    return texts.join(QLatin1Char(' '));
}

// The mother-language counterpart of targetTextOf, joined the same way, so the peek test can
// compare a label before and after with the same rule.
QString motherTextOf(const ChatBotSuggestion &outputs)
{
    QStringList texts;
    for (const ChatBotOutput &output : outputs)
        texts << output.motherText();
    return texts.join(QLatin1Char(' '));
}

// Fixture shared by the tests below. A test chooses its recogniser and languages first, then calls
// openForAnswer, and only then touches the screen. The helpers that contain ASSERT macros return
// void, and a failure in them ends the helper but not the test that called it.
class ChatBotInput : public ChatBotScreenTest
{
protected:
    // The base fixture is set up first, then the process-wide speech state is put into a known
    // condition, because authorization, language provider and alert presenter are static and would
    // otherwise carry over between tests.
    void SetUp() override
    {
        ChatBotScreenTest::SetUp();
        kit::SpeechAuthorization::reset();
        SpeechTargetLanguage::setProvider(&SpeechTargetLanguage::ofCurrentTarget);
        // An empty presenter swallows authorization alerts, so none of them reaches the screen
        // under test.
        Authorization::setAlertPresenter([](const Authorization::Alert &) {});
    }
    // Undoes SetUp in reverse order, with the base fixture last. An empty file name takes the
    // spoken recording away from the microphone, so the next test doesn't start with this one's
    // voice.
    void TearDown() override
    {
        kit::MicrophoneInput::setTestInputFile(QString());
        Authorization::setAlertPresenter(nullptr);
        SpeechTargetLanguage::setProvider(nullptr);
        kit::SpeechAuthorization::reset();
        ChatBotScreenTest::TearDown();
    }

    // The first turn presented and its controls' looks settled: a control in the middle of an
    // animation takes no touch.
    void openForAnswer(int bot = kWaiter, Device device = Device::Phone)
    {
        openAtFirstTurn(bot, device);
        // Half a virtual second lets the controls' animations finish, since a touch sent earlier
        // would be ignored and the test would fail for the wrong reason.
        clock_.advance(0.5);
    }

    // The cloud recogniser hears the learner, at the loopback service.
    void useCloud()
    {
        // The address comes from this fixture's own service, so useCloud has to run while that
        // service exists, and the tests call it before they open the screen.
        abtests::storeTest(kCloudAddressTest, true, service.url());
        abtests::storeTest(kCloudKeyTest, true, QString(128, QLatin1Char('k')));
        // The device recogniser's offer is switched off explicitly, so that the cloud recogniser
        // is the one chosen.
        abtests::storeTest(kDeviceRecognizerTest, false);
    }

    // Uses EXPECT because ASSERT can't be used in a function that returns a value. After a failure
    // the null path is still returned and the test goes on, already marked as failed.
    QString spoken(const QString &text, const QString &name)
    {
        const QString wav = testsupport::speakToWav(text, name);
        EXPECT_FALSE(wav.isNull()) << "espeak-ng";
        return wav;
    }
    // A short answer (about a second), whose end makes the cloud recogniser send it.
    QString shortAnswer() { return spoken(QStringLiteral("Einen Tee, bitte."), QStringLiteral("short.wav")); }
    // An answer longer than a 2 s press.
    QString longAnswer()
    {
        // The sentence is said three times so that speech is still running when the finger lifts
        // after 2 s; a single one lasts about a second and would end by itself.
        return spoken(QStringLiteral("Einen Tee, bitte. Einen Tee, bitte. Einen Tee, bitte."), QStringLiteral("long.wav"));
    }

    // Presses the record button for `seconds` of virtual time, the recogniser hearing the
    // microphone meanwhile, and lets go unless `letGo` is false.
    void press(double seconds, bool letGo = true)
    {
        // The point is taken once, before the touch, so that finger down and finger up land on the
        // same spot even if the button changes during the press.
        const QPointF at = centerOf(screen_->buttonRecord());
        driver_->touchDown(at);
        // Time moves in steps of 0.1 s instead of one jump, so a press of 1.5 s gives the
        // recogniser about fifteen chances to take in audio while the finger is down.
        advance(clock_, seconds, 0.1);
        // What the recogniser heard in the last step is decoded before the finger lifts.
        ASSERT_TRUE(waitForPendingWork(clock_));
        if (letGo) {
            driver_->touchUp(at);
            clock_.advance(0);
        }
    }

    // Holds the record button for 1.5 s while the service answers with `status` and `json`, and
    // waits until the screen has heard the recogniser's answer.
    void speak(int status, const QByteArray &json)
    {
        // The reply is set before the press because the service may be asked as soon as the
        // recording ends.
        service.setReply(status, json);
        kit::MicrophoneInput::setTestInputFile(shortAnswer());
        // Remembers how many requests came before, so that a test calling speak repeatedly waits
        // for the new one: with 2 earlier requests, the wait needs a third.
        const qsizetype heard = service.requests.size();
        press(1.5);
        ASSERT_FALSE(screen_->buttonRecord()->isEnabled()) << "a long press waits for the recogniser";
        // The answer is sent, or the button is given back (an error, or nothing heard).
        ASSERT_TRUE(settleOn(clock_, [&] {
            // Both parts are needed. The request count grows when the service is asked, which can
            // be before the screen has dealt with the reply; the button or the sending flag then
            // shows that it has. A recognised answer leaves the button disabled but sets the
            // sending flag, while an error or an empty result enables the button.
            return service.requests.size() > heard && (screen_->buttonRecord()->isEnabled() || screen_->isUserInputSending());
        })) << "the service answered and the screen heard it";
    }

    // The bot has said its fallback line and its question again: the controls are all back.
    void waitForFallbackEnd()
    {
        // The hand-over to the learner alone isn't enough, as the peek button may still be
        // disabled then; waiting for both keeps the next press from coming too early.
        ASSERT_TRUE(advanceUntil(clock_, [this] { return handedOver() && screen_->buttonTranslationsPeek()->isEnabled(); }, kTurnTime))
            << "the fallback did not end";
        clock_.advance(0.5);
    }

    // An English learner's screen on the device recogniser, which a first tap makes; then it may
    // no longer recognise, so every start fails.
    void openWithAFailingDeviceRecognizer()
    {
        // The languages are set before the screen opens, so that the first turn and the recogniser
        // are made for them.
        MultiLang::setMotherLanguage(LanguageTable::kGerman);
        MultiLang::setTargetLanguage(LanguageTable::kEnglish);
        abtests::storeTest(kDeviceRecognizerTest, true);
        openForAnswer();
        // A press of 0.2 s counts as a tap: it makes the recogniser without starting to listen,
        // which leaves later presses to meet the denied permission.
        press(0.2);
        ASSERT_TRUE(screen_->speechRecognizer());
        ASSERT_EQ(screen_->speechRecognizer()->type(), SpeechRecognizer::kTypeDevice);
        // Denied only now, after the recogniser exists and its type has been checked. From here on
        // a long press gets as far as starting it and then fails.
        kit::SpeechAuthorization::setSpeechRecognitionStatus(kit::SpeechAuthorization::Status::Denied);
    }

    // Asks the audio manager at each call instead of keeping a pointer, as the player may be
    // another one after the next tap. The result may be null, so tests check it before use.
    kit::StreamPlayer *player() const { return AudioMng::sharedInstance().audioPlayer(); }

    // GoogleTest makes a new fixture object for each test, so the requests counted here belong to
    // the running test alone.
    LoopbackSpeechService service;
};

// ---- Holding the record button ----

struct TapCase
{
    const char *name;
    // Denied means that no recogniser can be made, so even a press long enough to record ends like
    // a tap.
    kit::SpeechAuthorization::RecordPermission permission;
    double seconds;
};

class RecordTaps : public ChatBotInput, public ::testing::WithParamInterface<TapCase> {};

// Both ways of not recording must end alike: the hint is shown, the button is usable at once, and
// nothing is written or sent.
TEST_P(RecordTaps, NeverListenAndShowTheHoldHint)
{
    useCloud();
    kit::SpeechAuthorization::setRecordPermission(GetParam().permission);
    openForAnswer();
    kit::MicrophoneInput::setTestInputFile(shortAnswer());
    // A proper answer is ready at the service, so a recording started by mistake would show up as
    // text in the label or as an answer being sent.
    service.setReply(200, R"({"transcription": "Einen Tee, bitte.", "alternatives": []})");
    ASSERT_DOUBLE_EQ(screen_->recordTapErrorView()->alpha(), 0.0);

    press(GetParam().seconds);
    // Two more seconds give such a mistaken recording time to come through before the checks, and
    // they show that the hint stays visible meanwhile.
    clock_.advance(2);
    EXPECT_DOUBLE_EQ(screen_->recordTapErrorView()->alpha(), 1.0) << "the hold hint";
    EXPECT_FALSE(screen_->isRecording());
    EXPECT_TRUE(screen_->buttonRecord()->isEnabled());
    EXPECT_DOUBLE_EQ(screen_->buttonRecord()->alpha(), 1.0);
    EXPECT_TRUE(screen_->labelInput()->text().isEmpty());
    EXPECT_FALSE(screen_->isUserInputSending());

    // The denied row ends here, because without a recogniser there is no real answer to follow up
    // with.
    if (GetParam().permission == kit::SpeechAuthorization::RecordPermission::Denied) {
        EXPECT_EQ(screen_->speechRecognizer(), nullptr);
        return;
    }
    // A real answer now reaches the service as its only recording: the tap never started one.
    press(2);
    EXPECT_DOUBLE_EQ(screen_->recordTapErrorView()->alpha(), 0.0) << "a press hides the hint";
    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(QStringLiteral("chatbot/analyze")).isEmpty(); }));
    // Counts over the whole test, so a request caused by the earlier tap would make this 2.
    EXPECT_EQ(service.requests.size(), 1);
}

// The last argument turns the row's name into the test's name, so it must be unique within the
// suite and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Presses, RecordTaps, ::testing::Values(
    TapCase{"released_after_0_3_s", kit::SpeechAuthorization::RecordPermission::Granted, 0.3},
    TapCase{"held_without_a_recogniser", kit::SpeechAuthorization::RecordPermission::Denied, 1.5}),
    [](const auto &row) { return std::string(row.param.name); });

struct HoldCase
{
    const char *name;
    // Chooses two things together: the recording that is played and whether press lifts the
    // finger.
    bool letGoBeforeTheAnswer;
};

class RecordHolds : public ChatBotInput, public ::testing::WithParamInterface<HoldCase> {};

TEST_P(RecordHolds, AHeldAnswerIsSentWhenTheFinalResultArrives)
{
    useCloud();
    openForAnswer();
    service.setReply(200, R"({"transcription": "Einen Tee, bitte.", "alternatives": []})");
    // Let go: the recording outlasts the press and ends with it. Held: the recording ends by
    // itself while the finger is still down.
    kit::MicrophoneInput::setTestInputFile(GetParam().letGoBeforeTheAnswer ? longAnswer() : shortAnswer());
    // With true, the long recording is cut off by the finger lifting at 2 s. With false, the
    // recording of about a second ends inside the 2 s while the finger stays down, and the test
    // must lift it later itself.
    press(2, GetParam().letGoBeforeTheAnswer);
    if (GetParam().letGoBeforeTheAnswer) {
        EXPECT_FALSE(screen_->buttonRecord()->isEnabled()) << "waiting for the recogniser";
    }

    ASSERT_TRUE(settleOn(clock_, [&] { return !requestsTo(QStringLiteral("chatbot/analyze")).isEmpty(); }));
    EXPECT_EQ(lastBody(QStringLiteral("chatbot/analyze")).value(QStringLiteral("user_input")).toString(), QStringLiteral("Einen Tee, bitte."));
    EXPECT_TRUE(screen_->isUserInputSending());
    EXPECT_EQ(screen_->labelInput()->text(), QStringLiteral("Einen Tee, bitte."));
    EXPECT_FALSE(screen_->isRecording());
    if (!GetParam().letGoBeforeTheAnswer) {
        // The touch left open by press is ended here. By now the answer is on its way, so this
        // late release must not be taken for a short tap that brings up the hint.
        driver_->touchUp(centerOf(screen_->buttonRecord()));
        clock_.advance(0.5);
        EXPECT_DOUBLE_EQ(screen_->recordTapErrorView()->alpha(), 0.0) << "letting go after the answer is no tap";
    }

    ASSERT_TRUE(advanceUntil(clock_, [this] { return handedOver(); }, kTurnTime));
    EXPECT_EQ(screen_->currentChatBot().itemIndex(), 1) << "the waiter's next turn";
    // Checked after the next turn has begun, so that a second sending of the same answer, for
    // instance on letting go, would still be counted.
    EXPECT_EQ(requestsTo(QStringLiteral("chatbot/analyze")).size(), 1);
    EXPECT_EQ(service.requests.size(), 1);
}

INSTANTIATE_TEST_SUITE_P(Holds, RecordHolds, ::testing::Values(
    HoldCase{"let_go_after_2_s", true},
    HoldCase{"still_held", false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChatBotInput, AnEmptyFinalResultGivesTheRecordButtonBack)
{
    useCloud();
    openForAnswer();
    speak(200, R"({"transcription": "", "alternatives": []})");
    EXPECT_FALSE(screen_->isUserInputSending()) << "nothing to send";
    EXPECT_TRUE(screen_->buttonRecord()->isEnabled()) << "the learner may answer again";
    EXPECT_FALSE(screen_->isRecording());
    // Gives the button's fade time to end; the enabled state was already checked without waiting,
    // but the alpha changes over time.
    clock_.advance(0.3);
    EXPECT_DOUBLE_EQ(screen_->buttonRecord()->alpha(), 1.0);

    // A second, proper answer proves that the empty result left the recogniser and the screen
    // ready for another recording.
    speak(200, R"({"transcription": "Einen Tee, bitte.", "alternatives": []})");
    ASSERT_TRUE(advanceUntil(clock_, [this] { return handedOver(); }, kTurnTime));
    EXPECT_EQ(screen_->currentChatBot().itemIndex(), 1);
}

// ---- Recognition errors ----

TEST_F(ChatBotInput, TheThirdCloudErrorInARowSwitchesToTyping)
{
    useCloud();
    openForAnswer();
    // The limit belongs to the bot. The loops below are written for 3, so another value has to
    // stop the test here.
    ASSERT_EQ(screen_->currentChatBot().botErrorCount(), 3);

    // Two errors stay one below the limit, so the button must come back after both.
    for (int error = 1; error <= 2; ++error) {
        speak(500, "{}");
        EXPECT_EQ(screen_->currentConsecutiveNuanceErrorsCount(), error);
        EXPECT_TRUE(screen_->buttonRecord()->isEnabled());
        waitForFallbackEnd();
    }
    // A final result of the cloud recogniser starts the count again (the answer is wrong: the
    // bot says its fallback line).
    speak(200, R"({"transcription": "Guten Abend", "alternatives": []})");
    EXPECT_EQ(screen_->currentConsecutiveNuanceErrorsCount(), 0);
    waitForFallbackEnd();

    // Counting starts again from 0, giving 1, 2, 3. Had the two earlier errors been kept, the
    // first one here would already be the third and would switch to typing too soon. The check at
    // the top of the loop catches that before the next press.
    for (int error = 1; error <= 3; ++error) {
        EXPECT_FALSE(screen_->currentChatBot().isTypeActive()) << error;
        speak(500, "{}");
        EXPECT_EQ(screen_->currentConsecutiveNuanceErrorsCount(), error);
        waitForFallbackEnd();
    }
    // Checked after the third fallback has ended. The record button gives way to the input field,
    // which must also be ready to take text.
    EXPECT_TRUE(screen_->currentChatBot().isTypeActive());
    EXPECT_DOUBLE_EQ(screen_->buttonRecord()->alpha(), 0.0);
    EXPECT_DOUBLE_EQ(screen_->viewInputFieldWrapper()->alpha(), 1.0);
    EXPECT_TRUE(screen_->inputTextField()->isEnabled());
}

TEST_F(ChatBotInput, DeviceRecogniserErrorsNeitherCountNorSwitch)
{
    // A failed ASSERT inside the helper leaves only the helper; this macro stops the test too, so
    // that it doesn't go on without a recogniser.
    ASSERT_NO_FATAL_FAILURE(openWithAFailingDeviceRecognizer());
    // Four errors, one more than the three that make the same bot switch to typing after cloud
    // errors.
    for (int error = 1; error <= 4; ++error) {
        // Read before the press, while the bot is still at its question, and wrapped in a list of
        // one so that targetTextOf can take it.
        const QString fallbackLine = targetTextOf({*screen_->currentChatBot().defaultFallback()});
        press(1);
        EXPECT_EQ(screen_->labelOutput()->text(), fallbackLine) << "the bot says its fallback line";
        waitForFallbackEnd();
        EXPECT_EQ(screen_->currentConsecutiveNuanceErrorsCount(), 0) << error;
        EXPECT_FALSE(screen_->currentChatBot().isTypeActive()) << error;
    }
    EXPECT_DOUBLE_EQ(screen_->buttonRecord()->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(screen_->viewInputFieldWrapper()->alpha(), 0.0);
}

TEST_F(ChatBotInput, AnOfflineErrorWhileHeldLeavesTheRecordButtonUsableAfterLettingGo)
{
    ASSERT_NO_FATAL_FAILURE(openWithAFailingDeviceRecognizer());
    // Set after the screen has opened, so only the recogniser's failure meets the missing
    // connection. It is a static setting and has to be restored at the end of the test.
    Util::setInternetConnectionActive(false);

    // The recogniser fails while the finger is still down; the learner lets go afterwards.
    press(1);
    EXPECT_FALSE(kit::AlertView::visibleAlerts().empty()) << "the no-connection alert";
    EXPECT_TRUE(screen_->buttonRecord()->isEnabled()) << "the learner may try again";
    EXPECT_FALSE(screen_->isRecording());
    dismissAlerts();
    Util::setInternetConnectionActive(true);
}

// ---- Suggestions ----

TEST_F(ChatBotInput, TapsOnOneSuggestionAlternateNormalAndSlowAnotherStartsNormal)
{
    openForAnswer();
    const QList<ChatBotSuggestion> shown = screen_->currentChatBot().shownSuggestions();
    ASSERT_GE(shown.size(), 2);
    struct Tap
    {
        int slot;
        float rate;
    };
    // Slot 0 plays at 1.0, 0.7 and 1.0 again, so a fourth tap on it would be slow. The tap on slot
    // 1 must be normal all the same, which shows that the rate goes by whether the same suggestion
    // is tapped again and not by a count of taps.
    const Tap taps[] = {{0, 1.0f}, {0, 0.7f}, {0, 1.0f}, {1, 1.0f}, {1, 0.7f}};
    for (const Tap &tap : taps) {
        driver_->tap(screen_->labelsSuggestions().at(tap.slot));
        clock_.advance(0);
        ASSERT_TRUE(player()) << tap.slot;
        // The audio is compared with the suggestion's first output, whereas the input field below
        // must hold the text of all its outputs.
        EXPECT_TRUE(player()->url().toString().endsWith(QLatin1Char('/') + shown[tap.slot].first().audioKey()))
            << qPrintable(player()->url().toString());
        EXPECT_FLOAT_EQ(player()->rate(), tap.rate) << tap.slot;
        EXPECT_EQ(screen_->inputTextField()->text(), targetTextOf(shown[tap.slot]));
        EXPECT_TRUE(screen_->buttonSend()->isEnabled());
        // The sound has to end and pending work has to finish before the next tap, so that no tap
        // in the table falls into a running playback.
        ASSERT_TRUE(advanceUntil(clock_, [] { return kit::PendingWork::isIdle() && !AudioMng::sharedInstance().isPlayingAudio(); }, kTurnTime));
        clock_.advance(1);
    }
}

TEST_F(ChatBotInput, ASuggestionTapWhileTheAnswerIsSentDoesNothing)
{
    openForAnswer();
    ASSERT_TRUE(screen_->analyzeUserInput(QStringLiteral("Einen Tee, bitte.")));
    // Taken after the sending began, so a change made by the sending itself isn't blamed on the
    // tap.
    const QString field = screen_->inputTextField()->text();
    driver_->tap(screen_->labelsSuggestions().at(0));
    clock_.advance(0);
    EXPECT_EQ(screen_->inputTextField()->text(), field);
    // -1 stands for no suggestion, so the tap has neither filled the field nor chosen something to
    // play.
    EXPECT_EQ(screen_->currentPlayedSuggestionIndex(), -1);
}

struct SuggestionsCase
{
    const char *name;
    int bot;
    // Must be at least 2 and below the 5 labels: the test compares the first slot with the last
    // filled one, which need to be different labels.
    int suggestions;
};

class SuggestionSlots : public ChatBotInput, public ::testing::WithParamInterface<SuggestionsCase> {};

TEST_P(SuggestionSlots, FewerSuggestionsThanLabelsFillOnlyTheirSlots)
{
    openForAnswer(GetParam().bot);
    const QList<QPointer<kit::Label>> &labels = screen_->labelsSuggestions();
    ASSERT_EQ(labels.size(), 5);
    const QList<ChatBotSuggestion> shown = screen_->currentChatBot().shownSuggestions();
    ASSERT_EQ(shown.size(), GetParam().suggestions);
    EXPECT_EQ(screen_->currentSuggestionsCount(), GetParam().suggestions);
    for (int slot = 0; slot < labels.size(); ++slot) {
        // Slots past the last suggestion must be empty: with four suggestions that is slot 4, with
        // two it is slots 2 to 4.
        EXPECT_EQ(labels[slot]->text(), slot < shown.size() ? targetTextOf(shown[slot]) : QString()) << slot;
    }
    EXPECT_FALSE(screen_->buttonSuggestionsReload()->isEnabled()) << "no more suggestions than labels";
    // The last filled slot leaves room for the peek button beside it; the others span the panel.
    const QRectF last = labels[shown.size() - 1]->frame();
    const QRectF peek = screen_->buttonTranslationsPeek()->frame();
    EXPECT_FALSE(last.intersects(peek));
    EXPECT_DOUBLE_EQ(peek.center().y(), last.center().y()) << "beside the last filled slot";
    EXPECT_LE(peek.bottom(), screen_->viewSuggestions()->bounds().height()) << "inside the shrunk panel";
    // Margin, peek button, margin, then the label: with a margin of 10 and a button 40 wide, the
    // label would start at 60.
    EXPECT_DOUBLE_EQ(last.left(), 2 * screen_->margin() + screen_->buttonTranslationsPeek()->frame().width());
    EXPECT_DOUBLE_EQ(labels[0]->frame().left(), screen_->margin());
    EXPECT_GT(labels[0]->frame().width(), last.width());
}

INSTANTIATE_TEST_SUITE_P(Bots, SuggestionSlots, ::testing::Values(
    SuggestionsCase{"waiter_four", kWaiter, 4},
    SuggestionsCase{"friend_two", kFriend, 2}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChatBotInput, AReloadClearsTheLabelsThenRevealsANewDraw)
{
    openForAnswer();
    // The handler is called directly because the waiter's four suggestions fit the five labels,
    // which leaves the reload button disabled and deaf to a tap.
    screen_->onSuggestionsReloadTap(screen_->buttonSuggestionsReload());
    EXPECT_FALSE(screen_->buttonTranslationsPeek()->isEnabled());
    // A moment between the two halves of the reload: the old texts are gone and the new ones
    // haven't appeared yet.
    clock_.advance(0.65);
    for (const QPointer<kit::Label> &label : screen_->labelsSuggestions())
        EXPECT_TRUE(label->text().isEmpty());
    ASSERT_TRUE(advanceUntil(clock_, [this] { return screen_->buttonTranslationsPeek()->isEnabled(); }, 5));
    // Read after the reload, since the draw may have put other suggestions, or the same ones in
    // another order, into the slots.
    const QList<ChatBotSuggestion> shown = screen_->currentChatBot().shownSuggestions();
    ASSERT_EQ(shown.size(), 4);
    for (int slot = 0; slot < shown.size(); ++slot)
        EXPECT_EQ(screen_->labelsSuggestions().at(slot)->text(), targetTextOf(shown[slot])) << slot;
}

// ---- Typing ----

struct SendCase
{
    const char *name;
    QString text;
    // Whether another answer is already on its way when the return key is pressed.
    bool sending;
    bool sendable;
};

class SendRule : public ChatBotInput, public ::testing::WithParamInterface<SendCase> {};

TEST_P(SendRule, TheSendButtonAndTheReturnKeyActOnlyOnTextWhileNothingIsSent)
{
    openForAnswer();
    driver_->tap(screen_->buttonToggleInputMode());
    clock_.advance(0.4);
    ASSERT_TRUE(screen_->currentChatBot().isTypeActive());
    driver_->tap(screen_->inputTextField());
    if (!GetParam().text.isEmpty()) {
        ASSERT_TRUE(driver_->typeText(GetParam().text));
    }
    clock_.advance(0.4);
    if (GetParam().sending) {
        ASSERT_TRUE(screen_->analyzeUserInput(QStringLiteral("Einen Tee, bitte.")));
        ASSERT_TRUE(waitForPendingWork(clock_));
        // The text is put back after the sending began, so the field isn't empty and the running
        // answer is the one reason left for refusing.
        screen_->inputTextField()->setText(GetParam().text);
    }
    EXPECT_EQ(screen_->shouldInputSendBeEnabled(), GetParam().sendable);
    EXPECT_EQ(screen_->buttonSend()->isEnabled(), GetParam().sendable);

    // The sending row has already made a request of its own, so the test compares the growth of
    // the log instead of its size.
    const qsizetype before = requestsTo(QStringLiteral("chatbot/analyze")).size();
    // The return key's handler reports whether it sent, and must follow the same rule as the send
    // button.
    EXPECT_EQ(screen_->textFieldShouldReturn(*screen_->inputTextField()), GetParam().sendable);
    ASSERT_TRUE(waitForPendingWork(clock_));
    const QList<QJsonObject> sent = requestsTo(QStringLiteral("chatbot/analyze"));
    EXPECT_EQ(sent.size() - before, GetParam().sendable ? 1 : 0);
    if (GetParam().sendable) {
        const QJsonObject body = sent.last().value(QStringLiteral("body")).toObject();
        EXPECT_EQ(body.value(QStringLiteral("user_input")).toString(), GetParam().text);
        EXPECT_TRUE(body.value(QStringLiteral("typed")).toVariant().toBool());
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, SendRule, ::testing::Values(
    SendCase{"empty", QString(), false, false},
    SendCase{"an_answer", QStringLiteral("Einen Tee, bitte."), false, true},
    SendCase{"an_answer_while_one_is_sent", QStringLiteral("Einen Tee, bitte."), true, false}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChatBotInput, TheSendButtonSendsTheTypedAnswerAndTheToggleGoesBackToVoice)
{
    openForAnswer();
    driver_->tap(screen_->buttonToggleInputMode());
    clock_.advance(0.4);
    EXPECT_DOUBLE_EQ(screen_->buttonRecord()->alpha(), 0.0);
    EXPECT_DOUBLE_EQ(screen_->viewInputFieldWrapper()->alpha(), 1.0);
    driver_->tap(screen_->inputTextField());
    ASSERT_TRUE(driver_->typeText(QStringLiteral("Einen Tee, bitte.")));
    clock_.advance(0.4);
    driver_->tap(screen_->buttonSend());
    clock_.advance(0);
    // The field is locked as soon as the answer is sent, so the text can't change under way; by
    // the next turn it must be empty again.
    EXPECT_FALSE(screen_->inputTextField()->isEnabled());
    ASSERT_TRUE(advanceUntil(clock_, [this] { return handedOver(); }, kTurnTime));
    EXPECT_EQ(lastBody(QStringLiteral("chatbot/analyze")).value(QStringLiteral("user_input")).toString(), QStringLiteral("Einen Tee, bitte."));
    EXPECT_EQ(screen_->currentChatBot().itemIndex(), 1);
    EXPECT_TRUE(screen_->inputTextField()->text().isEmpty());
    clock_.advance(0.5);

    driver_->tap(screen_->buttonToggleInputMode());
    clock_.advance(0.4);
    EXPECT_FALSE(screen_->currentChatBot().isTypeActive());
    EXPECT_DOUBLE_EQ(screen_->buttonRecord()->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(screen_->viewInputFieldWrapper()->alpha(), 0.0);
}

// ---- Translations ----

TEST_F(ChatBotInput, HoldingThePeekShowsTheMotherLanguageUntilLetGo)
{
    openForAnswer();
    const QList<ChatBotOutput> outputs = screen_->currentChatBot().outputs();
    const QList<ChatBotSuggestion> shown = screen_->currentChatBot().shownSuggestions();
    // Without this, an empty translation would match an empty label and the test would prove
    // nothing.
    ASSERT_FALSE(motherTextOf(outputs).isEmpty());
    const QPointF peek = centerOf(screen_->buttonTranslationsPeek());

    driver_->touchDown(peek);
    clock_.advance(0.4);
    EXPECT_FALSE(screen_->shouldShowTargetLanguage());
    EXPECT_EQ(screen_->labelOutput()->text(), motherTextOf(outputs));
    for (int slot = 0; slot < shown.size(); ++slot)
        EXPECT_EQ(screen_->labelsSuggestions().at(slot)->text(), motherTextOf(shown[slot])) << slot;
    EXPECT_DOUBLE_EQ(screen_->defaultLabelSuggestionsTitle()->alpha(), 0.0);

    driver_->touchUp(peek);
    clock_.advance(0.4);
    EXPECT_TRUE(screen_->shouldShowTargetLanguage());
    EXPECT_EQ(screen_->labelOutput()->text(), targetTextOf(outputs));
    for (int slot = 0; slot < shown.size(); ++slot)
        EXPECT_EQ(screen_->labelsSuggestions().at(slot)->text(), targetTextOf(shown[slot])) << slot;
    EXPECT_DOUBLE_EQ(screen_->defaultLabelSuggestionsTitle()->alpha(), 1.0);
}

struct PhoneticCase
{
    const char *name;
    int target;
    // The alignment expected with romanised text turned off. With it on, both rows expect Left,
    // since Latin letters read from left to right even for Arabic.
    kit::TextAlignment alignmentWithoutPhonetic;
};

class PhoneticToggle : public ChatBotInput, public ::testing::WithParamInterface<PhoneticCase> {};

TEST_P(PhoneticToggle, SwitchesTheTextsAndTheTypingFieldsAlignment)
{
    MultiLang::setTargetLanguage(GetParam().target);
    // Brings the phonetic setting in line with the language just chosen, before the screen opens
    // and reads it.
    ControllerManager::updatePhonetic();
    openForAnswer();
    ASSERT_TRUE(screen_->phoneticToggleButton());
    ASSERT_TRUE(ControllerManager::isPhonetic()) << "romanised unless the learner turned it off";
    const QList<ChatBotOutput> outputs = screen_->currentChatBot().outputs();
    // Guards the call to first() further down, which needs a list with at least one output.
    ASSERT_FALSE(outputs.isEmpty());

    driver_->tap(screen_->phoneticToggleButton());
    clock_.advance(0.4);
    EXPECT_FALSE(ControllerManager::isPhonetic());
    EXPECT_FALSE(screen_->phoneticToggleButton()->isSelected());
    EXPECT_EQ(screen_->labelOutput()->text(), targetTextOf(outputs));
    EXPECT_EQ(screen_->inputTextField()->textAlignment(), GetParam().alignmentWithoutPhonetic);

    driver_->tap(screen_->phoneticToggleButton());
    clock_.advance(0.4);
    EXPECT_TRUE(ControllerManager::isPhonetic());
    EXPECT_EQ(screen_->labelOutput()->text(), outputs.first().targetPhonetic());
    EXPECT_EQ(screen_->inputTextField()->textAlignment(), kit::TextAlignment::Left);
}

INSTANTIATE_TEST_SUITE_P(Targets, PhoneticToggle, ::testing::Values(
    PhoneticCase{"arabic_right_to_left", LanguageTable::kArabic, kit::TextAlignment::Right},
    PhoneticCase{"korean_left_to_right", LanguageTable::kKorean, kit::TextAlignment::Left}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- Looks ----

// A device, the language learnt, the keyboard the answer is typed on, and the answer.
struct InputLooksCase
{
    // Serves as the test's name and as the ending of both screenshots' names, so two equal names
    // would overwrite each other's pictures.
    const char *name;
    Device device;
    int target;
    // The expected layout language, which need not be the language learnt: the German rows are
    // typed on the "en" keyboard.
    const char *keyboard;
    const char16_t *answer;
};

class InputLooks : public ChatBotInput, public ::testing::WithParamInterface<InputLooksCase> {};

TEST_P(InputLooks, TypedAnswerAndHeldPeek)
{
    const InputLooksCase &row = GetParam();
    const QString device = QString::fromLatin1(row.name);
    MultiLang::setTargetLanguage(row.target);
    openForAnswer(kWaiter, row.device);
    driver_->tap(screen_->buttonToggleInputMode());
    clock_.advance(0.4);
    driver_->tap(screen_->inputTextField());
    // The keyboard's view exists once the field has focus; it is checked first because the next
    // line dereferences it.
    ASSERT_TRUE(kit::Keyboard::shared().view());
    EXPECT_EQ(kit::Keyboard::shared().view()->layout().language, QString::fromLatin1(row.keyboard));
    ASSERT_TRUE(driver_->typeText(QString::fromUtf16(row.answer)));
    clock_.advance(0.5);
    EXPECT_TRUE(screen_->buttonSend()->isEnabled());
    ASSERT_NO_FATAL_FAILURE(keyboardpicture::expectKeysDrawnWell(window_->renderImage()));
    saveScreenshot(QStringLiteral("chatbot_input_typed_%1").arg(device));

    // Gives up the field's focus and waits for the keyboard to go, so that the second picture
    // shows the peek without it.
    screen_->inputTextField()->resignFirstResponder();
    clock_.advance(0.5);
    const QPointF peek = centerOf(screen_->buttonTranslationsPeek());
    driver_->touchDown(peek);
    clock_.advance(0.5);
    saveScreenshot(QStringLiteral("chatbot_input_peek_%1").arg(device));
    driver_->touchUp(peek);
    clock_.advance(0.5);
}

// Three devices with three languages each: German in Latin letters, Korean, whose syllables are
// composed while typing, and Arabic, which runs from right to left.
INSTANTIATE_TEST_SUITE_P(Devices, InputLooks, ::testing::Values(
    InputLooksCase{"phone", Device::Phone, LanguageTable::kGerman, "en", u"Einen Tee, bitte."},
    InputLooksCase{"phone4", Device::Phone4, LanguageTable::kGerman, "en", u"Einen Tee, bitte."},
    InputLooksCase{"pad", Device::Pad, LanguageTable::kGerman, "en", u"Einen Tee, bitte."},
    InputLooksCase{"phone_ko", Device::Phone, LanguageTable::kKorean, "ko", u"차 한 잔 주세요."},
    InputLooksCase{"phone4_ko", Device::Phone4, LanguageTable::kKorean, "ko", u"차 한 잔 주세요."},
    InputLooksCase{"pad_ko", Device::Pad, LanguageTable::kKorean, "ko", u"차 한 잔 주세요."},
    InputLooksCase{"phone_ar", Device::Phone, LanguageTable::kArabic, "ar", u"شاي من فضلك."},
    InputLooksCase{"phone4_ar", Device::Phone4, LanguageTable::kArabic, "ar", u"شاي من فضلك."},
    InputLooksCase{"pad_ar", Device::Pad, LanguageTable::kArabic, "ar", u"شاي من فضلك."}),
    [](const auto &row) { return std::string(row.param.name); });

} // namespace
} // namespace chatbottest
