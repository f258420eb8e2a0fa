// The conversation with a chatbot: opening counts, the start and its failure, the second the answer
// stays on screen, fallbacks, failures of the analyse request and quitting.

#include "ChatBotScreenTestSupport.h"

#include "support/Alerts.h"
#include "support/LogCapture.h"

#include "server/ABTest.h"
#include "store/schema/LanguageTable.h"

using namespace chatbottest;

namespace {

// Faults are set on the full path, while requestsTo and lastBody take the part after "/v1/ios/".
const QString kAnalyze = QStringLiteral("/v1/ios/chatbot/analyze");
const QString kStart = QStringLiteral("/v1/ios/chatbot/start");

} // namespace

// Adds to the screen fixture what the flow tests compare: which spoken lines were fetched, by file
// name, and what the opener presents.
class ChatBotFlow : public ChatBotScreenTest
{
protected:
    // The spoken lines fetched since the last call, by file name.
    QStringList linesFetched()
    {
        // Requests still under way would otherwise be missed here and turn up in the next call.
        EXPECT_TRUE(waitForPendingWork(clock_));
        QStringList names;
        for (const QJsonValue &entry : server().receivedRequests()) {
            const QString path = entry.toObject().value(QStringLiteral("path")).toString();
            if (path.startsWith(QLatin1String("/speech/")))
                names << path.section(QLatin1Char('/'), -1);
        }
        // Clears the whole record, not just the speech requests, so a test that needs the body of
        // an earlier request must read it before calling this.
        server().clearReceivedRequests();
        return names;
    }
    static QString fileOf(const ChatBotOutput &output) { return output.audioKey().section(QLatin1Char('/'), -1); }
    // Dereferences the default fallback, so it needs an open screen whose bot has one.
    QString fallbackFile() const { return fileOf(*screen_->currentChatBot().defaultFallback()); }
    kit::ViewController *presented() const { return opener_->presentedViewController(); }
};

// ---- Opening and the start ----

TEST_F(ChatBotFlow, EveryOpeningCountsAsAStartAlsoOneClosedAtTheIntroduction)
{
    // With false the screen stops at its introduction: the opening is counted at once, yet no
    // start request goes out.
    open(kWaiter, Device::Phone, false);
    clock_.advance(1);
    EXPECT_EQ(startedCount(kWaiter), 1);
    EXPECT_TRUE(requestsTo(QStringLiteral("chatbot/start")).isEmpty()) << "the introduction comes before the start";
    screen_->onCloseTap(screen_->buttonClose());
    ASSERT_EQ(kit::AlertView::visibleAlerts().size(), 1u);
    // Button 1 confirms quitting; button 0 would keep the conversation open, as the quit cases
    // further down show.
    tap(kit::AlertView::visibleAlerts().front()->buttonView(1));
    clock_.advance(1);
    EXPECT_EQ(presented(), nullptr);

    openAtFirstTurn(kWaiter);
    // The opening closed at the introduction and this one make 2. Neither was played to its end,
    // so the finished count stays 0.
    EXPECT_EQ(startedCount(kWaiter), 2);
    EXPECT_EQ(finishedCount(kWaiter), 0);
    EXPECT_EQ(startedCount(kFriend), 0);

    // Another target language keeps its own row.
    MultiLang::setTargetLanguage(3);
    open(kWaiter);
    EXPECT_EQ(startedCount(kWaiter, 3), 1);
    EXPECT_EQ(startedCount(kWaiter, LanguageTable::kGerman), 2);
}

TEST_F(ChatBotFlow, TheFirstTurnIsAskedForWithTheLearnersLanguagesAndShown)
{
    openAtFirstTurn(kWaiter);
    const QJsonObject body = lastBody(QStringLiteral("chatbot/start"));
    EXPECT_EQ(body.value(QStringLiteral("bot_id")).toInt(), kWaiter);
    EXPECT_EQ(body.value(QStringLiteral("mother_lang")).toInt(), LanguageTable::kEnglish);
    EXPECT_EQ(body.value(QStringLiteral("target_lang")).toInt(), LanguageTable::kGerman);
    EXPECT_EQ(screen_->currentOutputText(), QStringLiteral("Hallo! Was darf es sein?"));
    EXPECT_EQ(screen_->labelOutput()->text(), screen_->currentOutputText());
    EXPECT_FALSE(screen_->activityIndicatorLoading()->isAnimating());
    EXPECT_DOUBLE_EQ(screen_->viewContent()->alpha(), 1);
    EXPECT_DOUBLE_EQ(screen_->viewWaiterWrapper()->alpha(), 1);
    // A default QTransform is the identity, so together with the full alphas this says that the
    // entrance has come to rest.
    EXPECT_EQ(screen_->viewWaiterWrapper()->transform(), QTransform());
}

// The local server puts the waiter on typed answers for learners of Japanese ("bot_type").
TEST_F(ChatBotFlow, AStartThatSwitchesThePairToTypingHidesTheInputModeToggle)
{
    MultiLang::setTargetLanguage(LanguageTable::kJapanese);
    // Both rows are saved before the screen opens, so they already hold when the conversation
    // starts.
    for (int test : {18, 19}) {
        ABTest row;
        row.setTargetLanguage(LanguageTable::kJapanese);
        row.setAbTestId(test);
        row.setActive(false);
        ASSERT_TRUE(row.saveObject());
    }
    open(kWaiter);
    // Checked before the reply is handled, so that the change to typing seen below can be put down
    // to the start's reply.
    EXPECT_FALSE(screen_->currentChatBot().isTypeActive());
    ASSERT_TRUE(advanceUntil(clock_, [this] { return handedOver(); }, kTurnTime));

    EXPECT_TRUE(screen_->currentChatBot().isTypeActive());
    EXPECT_TRUE(screen_->buttonToggleInputMode()->isHidden());
    const QRectF wrapper = screen_->viewInputFieldWrapper()->frame();
    // With the toggle hidden the field reaches to the right margin. For a content width of 320, a
    // left edge of 10 and a margin of 10 it would be 300 wide.
    EXPECT_DOUBLE_EQ(wrapper.width(), screen_->viewContent()->frame().width() - wrapper.left() - screen_->margin());
    EXPECT_DOUBLE_EQ(screen_->viewInputFieldWrapper()->alpha(), 1);
    EXPECT_TRUE(screen_->inputTextField()->isEnabled());

    // The next opening of any bot in this pair starts typed.
    open(kFriend);
    EXPECT_TRUE(screen_->currentChatBot().isTypeActive());
}

// One row for each side of the race between the start's failure and the screen's appearance.
struct StartFailureCase
{
    // Becomes the suffix of the test's name, where GoogleTest takes letters, digits and
    // underscores.
    const char *name;
    bool failsBeforeAppearing;
};

class ChatBotStartFailure : public ChatBotFlow, public ::testing::WithParamInterface<StartFailureCase>
{
};

// Either way the screen goes, the error alert follows its dismissal and the opener hears nothing.
TEST_P(ChatBotStartFailure, ClosesTheScreenWithTheErrorAlert)
{
    ASSERT_TRUE(server().setFault(kStart, QStringLiteral("status-500"), 1));
    setHintsDone();
    setIntroSeen(true);
    // Window, opener and screen are put together by hand, because the test itself decides whether
    // the view loads before or after it is presented.
    window_ = std::make_unique<kit::Window>(Device::Phone);
    opener_ = std::make_shared<Opener>();
    window_->setRootViewController(opener_);
    window_->makeKeyAndVisible();
    screen_ = std::make_shared<ChatBotViewController>();
    screen_->setPresentedViewControllerDelegate(opener_.get());
    screen_->setChatBotId(kWaiter);
    if (GetParam().failsBeforeAppearing) {
        // The view loads (and the start goes out) while the screen is not yet on its way in.
        screen_->view();
        ASSERT_TRUE(waitForPendingWork(clock_));
        clock_.advance(0);
        // The failure has arrived by now, but the screen is not presented and so has nothing to
        // dismiss; the alert has to wait until it has been shown.
        EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
        opener_->presentViewController(screen_, true);
    } else {
        opener_->presentViewController(screen_, true);
        // Half a second into the presentation the failure is let in, so it meets a screen that is
        // already on its way in or there.
        clock_.advance(0.5);
        ASSERT_TRUE(waitForPendingWork(clock_));
    }
    // The test gives up its own reference and keeps a weak one. If that has expired at the end,
    // neither the opener nor a pending callback still holds the closed screen. From here on
    // screen_ is null and must not be used.
    std::weak_ptr<ChatBotViewController> closed = screen_;
    screen_.reset();
    ASSERT_TRUE(advanceUntil(clock_, [&] { return !alertMessages().isEmpty(); }, 5));
    EXPECT_EQ(alertMessages(), QStringList{text("DIALOGUE_MESSAGE_ERROR")});
    EXPECT_EQ(presented(), nullptr);
    EXPECT_TRUE(closed.expired());
    EXPECT_TRUE(opener_->states.isEmpty());
    // An opening counts even when its start fails, just as one closed at the introduction does.
    EXPECT_EQ(startedCount(kWaiter), 1);
}

// Both orders run through the same expectations, so the learner sees the same ending whenever the
// failure comes in.
INSTANTIATE_TEST_SUITE_P(Start, ChatBotStartFailure,
                         ::testing::Values(StartFailureCase{"before_the_screen_appeared", true},
                                           StartFailureCase{"after_the_screen_appeared", false}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- The second an answer stays on screen ----

struct ReplyDelayCase
{
    const char *name;
    // Virtual seconds from sending until the reply is handled.
    double replyAfter;
    // Virtual seconds from sending until the turn is shown: the larger of 1 and replyAfter, so 0.3
    // gives 1.0 and 1.5 gives 1.5.
    double shownAfter;
};

class ChatBotReplyDelay : public ChatBotFlow, public ::testing::WithParamInterface<ReplyDelayCase>
{
};

// The two texts differ by the full stop: the learner's answer has it, the server's reading does
// not. The label's change from one to the other marks the moment the turn is shown.
TEST_P(ChatBotReplyDelay, TheTurnFollowsOneSecondAfterSendingAtTheEarliest)
{
    openAtFirstTurn(kWaiter);
    const double sentAt = clock_.now();
    ASSERT_TRUE(screen_->analyzeUserInput(QStringLiteral("Einen Tee, bitte.")));
    // Nothing arrives while virtual time passes: the reply is handled at this moment.
    clock_.advance(GetParam().replyAfter);
    // Waits in real time for the server; a match on the chatbot is the sign that the reply has
    // been taken in, although the screen still counts as sending.
    ASSERT_TRUE(settleOn(clock_, [this] { return !screen_->currentChatBot().match().isNull(); }));
    EXPECT_TRUE(screen_->isUserInputSending());

    const double shownAt = sentAt + GetParam().shownAfter;
    // For a reply after 0.3 s, 0.7 s remain: the clock goes 0.69 s on, the old text must still
    // stand, and the last 0.01 s brings the new one. For 1.5 s nothing remains and the block is
    // skipped.
    if (shownAt - clock_.now() > 0.01) {
        clock_.advance(shownAt - clock_.now() - 0.01);
        EXPECT_EQ(screen_->labelInput()->text(), QStringLiteral("Einen Tee, bitte.")) << "the answer as sent, still";
        clock_.advance(0.01);
    }
    EXPECT_EQ(screen_->labelInput()->text(), QStringLiteral("Einen Tee, bitte")) << "the server's reading";
    // Also makes sure that waiting for the server moved no virtual time: the clock must read
    // exactly 1.0 or 1.5 s after sending.
    EXPECT_DOUBLE_EQ(clock_.now(), std::max(shownAt, sentAt + GetParam().replyAfter));
}

// One reply on each side of the one-second mark: the early one is held back, the late one is shown
// without a further wait.
INSTANTIATE_TEST_SUITE_P(Sending, ChatBotReplyDelay,
                         ::testing::Values(ReplyDelayCase{"reply_after_0_3_s_shown_0_7_s_later", 0.3, 1.0},
                                           ReplyDelayCase{"reply_after_1_5_s_shown_at_once", 1.5, 1.5}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChatBotFlow, SendingDisablesTheControlsAndSendsTheTurnsContext)
{
    openAtFirstTurn(kWaiter);
    // A refused input returns false and must not leave the screen in its sending state, or the
    // real answer below could not be sent.
    ASSERT_FALSE(screen_->analyzeUserInput(QString()));
    ASSERT_FALSE(screen_->analyzeUserInput(QStringLiteral("")));
    EXPECT_FALSE(screen_->isUserInputSending());

    // Read before sending, because the request has to name the suggestions shown at that moment
    // and the next turn may bring another number.
    const int shown = screen_->currentSuggestionsCount();
    ASSERT_TRUE(screen_->analyzeUserInput(QStringLiteral("Einen Tee, bitte.")));
    EXPECT_TRUE(screen_->isUserInputSending());
    for (kit::Button *button : {screen_->buttonSuggestionsReload(), screen_->buttonTranslationsPeek(), screen_->buttonInfo(),
                                screen_->buttonToggleInputMode()})
        EXPECT_FALSE(button->isEnabled());
    ASSERT_TRUE(waitForPendingWork(clock_));
    const QJsonObject body = lastBody(QStringLiteral("chatbot/analyze"));
    EXPECT_EQ(body.value(QStringLiteral("user_input")).toString(), QStringLiteral("Einen Tee, bitte."));
    EXPECT_EQ(body.value(QStringLiteral("bot_id")).toInt(), kWaiter);
    // Exactly one id is expected, as the waiter's opening turn consists of a single output.
    EXPECT_EQ(body.value(QStringLiteral("output_ids")).toArray(), QJsonArray{10044});
    EXPECT_EQ(body.value(QStringLiteral("suggestion_ids")).toArray().size(), shown);

    ASSERT_TRUE(advanceUntil(clock_, [this] { return handedOver(); }, kTurnTime));
    EXPECT_EQ(screen_->currentOutputText(), QStringLiteral("Gern, kommt sofort!"));
    // The index starts at 0 and moves on by one with an accepted answer; the fallback tests use it
    // to show that a turn was not left.
    EXPECT_EQ(screen_->currentChatBot().itemIndex(), 1);
}

// ---- Fallbacks ----

TEST_F(ChatBotFlow, AFallbackSaysItsLineThenTheBotsLastQuestionAgain)
{
    openAtFirstTurn(kFriend);
    answer(QStringLiteral("Hallo!"));
    // Two outputs are needed here: with just one, repeating the last question could not be told
    // from repeating the whole turn.
    ASSERT_EQ(screen_->currentChatBot().outputs().size(), 2) << "Freut mich! Wie geht es dir?";
    // Called for its clearing: the lines fetched so far must not count in the comparison below.
    linesFetched();

    // Taken before the fallback, which replaces the turn's outputs.
    const QString question = fileOf(screen_->currentChatBot().outputs().last());
    answer(QStringLiteral("Banane"));
    // The order matters: first the fallback's own line, then the question, so the bot ends on what
    // the learner has to answer.
    EXPECT_EQ(linesFetched(), (QStringList{fallbackFile(), question}));
    // The turn shrinks from two outputs to the question alone, so "Freut mich!" is not said a
    // second time.
    ASSERT_EQ(screen_->currentChatBot().outputs().size(), 1);
    EXPECT_EQ(screen_->currentChatBot().outputs().first().outputId(), 5152);
    EXPECT_EQ(screen_->currentOutputText(), QStringLiteral("Wie geht es dir?"));
    EXPECT_EQ(screen_->labelOutput()->text(), QStringLiteral("Wie geht es dir?"));
    EXPECT_TRUE(screen_->labelInput()->text().isEmpty());
    // This flag separates an answer that fits nothing from one that repeats the bot's words, which
    // the next test covers.
    EXPECT_FALSE(screen_->fallbackChatBot().isOutputMatched());
    EXPECT_EQ(screen_->currentChatBot().itemIndex(), 1) << "the turn stays";
    for (kit::Button *button : {screen_->buttonTranslationsPeek(), screen_->buttonInfo(), screen_->buttonToggleInputMode()})
        EXPECT_TRUE(button->isEnabled());

    // The learner answers again and the conversation goes on.
    answer(QStringLiteral("Gut, danke. Und dir?"));
    EXPECT_EQ(screen_->currentChatBot().itemIndex(), 2);
}

TEST_F(ChatBotFlow, AFallbackForWhatTheBotSaidKeepsTheBotSilentAndShowsTheSuggestionsHintAgain)
{
    openAtFirstTurn(kFriend);
    answer(QStringLiteral("Hallo!"));
    linesFetched();

    // These are the bot's own words from the turn on screen, which makes the fallback one with a
    // matched output.
    answer(QStringLiteral("Freut mich!"));
    EXPECT_TRUE(screen_->fallbackChatBot().isOutputMatched());
    EXPECT_TRUE(linesFetched().isEmpty()) << "the bot says nothing";
    EXPECT_TRUE(screen_->labelInput()->text().isEmpty());
    EXPECT_EQ(screen_->currentChatBot().outputs().size(), 2) << "the turn is as it was";
    // The mark is back to not done, which lets the hint for the suggestions come up once more.
    EXPECT_FALSE(CoachMark::getCoachMarkById(ChatBotViewController::kSuggestionsCoachMark).done());
    for (kit::Button *button : {screen_->buttonTranslationsPeek(), screen_->buttonInfo(), screen_->buttonToggleInputMode()})
        EXPECT_TRUE(button->isEnabled());
}

// ---- Failures of the analyse request ----

TEST_F(ChatBotFlow, AFailureOnlineSaysTheDefaultFallbackAndTakesTheAnswerBack)
{
    openAtFirstTurn(kWaiter);
    linesFetched();
    ASSERT_TRUE(server().setFault(kAnalyze, QStringLiteral("status-500"), 1));
    ASSERT_TRUE(screen_->analyzeUserInput(QStringLiteral("Einen Tee, bitte.")));
    ASSERT_TRUE(advanceUntil(clock_, [this] { return handedOver(); }, kTurnTime));
    // A failed request is treated like an answer not understood: default fallback first, then the
    // turn's question. With the connection up there is no alert.
    EXPECT_EQ(linesFetched(), (QStringList{fallbackFile(), fileOf(screen_->currentChatBot().outputs().first())}));
    EXPECT_TRUE(screen_->labelInput()->text().isEmpty());
    EXPECT_EQ(screen_->labelOutput()->text(), QStringLiteral("Hallo! Was darf es sein?"));
    EXPECT_TRUE(alertMessages().isEmpty());
    // The conversation is still at its first turn, so the same answer can be given again.
    EXPECT_EQ(screen_->currentChatBot().itemIndex(), 0);
}

TEST_F(ChatBotFlow, AFailureOfflineShowsTheNoConnectionAlertAndLetsTheLearnerAnswerAgain)
{
    openAtFirstTurn(kWaiter);
    linesFetched();
    ASSERT_TRUE(server().setFault(kAnalyze, QStringLiteral("status-500"), 1));
    ASSERT_TRUE(screen_->analyzeUserInput(QStringLiteral("Einen Tee, bitte.")));
    // Switched off after the request has left. The server fails just as in the online test, so the
    // connection state alone decides between the alert and the spoken fallback.
    Util::setInternetConnectionActive(false);
    // No virtual time has passed since sending, so this still is the moment of sending.
    const double sentAt = clock_.now();
    ASSERT_TRUE(settleOn(clock_, [] { return !alertMessages().isEmpty(); }));
    EXPECT_EQ(alertMessages(), QStringList{text("MESSAGE_NO_INTERNET_CONNECTION")});
    EXPECT_FALSE(screen_->isUserInputSending());
    // The alert comes at once, but the answer keeps its full second on screen even though sending
    // is already over.
    EXPECT_EQ(screen_->labelInput()->text(), QStringLiteral("Einen Tee, bitte.")) << "taken back at the one-second mark";

    // Goes to the one-second mark exactly, whatever the wait above used up; the 0.35 s after it
    // cover the answer being taken back.
    clock_.advance(sentAt + 1 - clock_.now());
    clock_.advance(0.35);
    EXPECT_TRUE(screen_->labelInput()->text().isEmpty());
    EXPECT_TRUE(screen_->buttonRecord()->isEnabled());
    EXPECT_TRUE(screen_->inputTextField()->isEnabled());
    EXPECT_TRUE(linesFetched().isEmpty()) << "the bot says nothing";
    // The other controls wait for the next turn.
    for (kit::Button *button : {screen_->buttonTranslationsPeek(), screen_->buttonInfo(), screen_->buttonToggleInputMode()})
        EXPECT_FALSE(button->isEnabled());

    Util::setInternetConnectionActive(true);
    // The alert has to go and the connection to be back before the second try, which succeeds
    // because the fault was set for one request.
    dismissAlerts();
    answer(QStringLiteral("Einen Tee, bitte."));
    EXPECT_EQ(screen_->currentChatBot().itemIndex(), 1);
}

// Without a line to say (no default fallback, an empty fallback reply) the learner would wait for
// a bot that never speaks: the answer is taken back and the controls return.
TEST_F(ChatBotFlow, WithoutAFallbackLineTheAnswerIsTakenBackAndTheLearnerAnswersAgain)
{
    openAtFirstTurn(kWaiter);
    ASSERT_TRUE(screen_->analyzeUserInput(QStringLiteral("Einen Tee, bitte.")));
    ASSERT_TRUE(screen_->isUserInputSending());
    // Has to exist before the call below, or the logged line would be missed.
    LogCapture log;
    bool completed = false;
    // Called directly with an empty list, while an answer is being sent, to reach the case without
    // a line. The completion must still run, since a caller waiting for it would otherwise hang.
    screen_->showFallbackForOutputs({}, [&] { completed = true; });
    clock_.advance(0.35);
    EXPECT_TRUE(completed);
    EXPECT_FALSE(screen_->isUserInputSending());
    EXPECT_TRUE(screen_->labelInput()->text().isEmpty());
    EXPECT_TRUE(screen_->buttonRecord()->isEnabled());
    EXPECT_TRUE(screen_->inputTextField()->isEnabled());
    for (kit::Button *button : {screen_->buttonTranslationsPeek(), screen_->buttonInfo(), screen_->buttonToggleInputMode()})
        EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Chatbot 2: no fallback line to say; the answer is taken back"))) << qPrintable(log.lines().join('\n'));
}

// ---- Quitting ----

struct QuitCase
{
    const char *name;
    // Index of the alert's button to tap.
    int button;
    // Whether the tap ends the conversation; the expectations on the screen and on its audio both
    // turn on it.
    bool closes;
};

class ChatBotQuit : public ChatBotFlow, public ::testing::WithParamInterface<QuitCase>
{
};

TEST_P(ChatBotQuit, TheCloseButtonAsksFirst)
{
    openAtFirstTurn(kWaiter);
    // Starts the bot's line again so that audio is under way when the alert comes up; without it
    // the check on the completion block would have nothing to tell apart.
    screen_->playChatBotOutputs(screen_->currentChatBot().outputs(), 0, {});
    tap(screen_->buttonClose());
    ASSERT_EQ(kit::AlertView::visibleAlerts().size(), 1u);
    const auto alert = kit::AlertView::visibleAlerts().front();
    EXPECT_EQ(alert->message(), text("MAINLESSON_MESSAGE_QUIT_CONTENT"));
    tap(alert->buttonView(GetParam().button));
    clock_.advance(1);
    // Equal when the screen is still presented and the case does not close, or gone and the case
    // closes.
    EXPECT_EQ(presented() == screen_.get(), !GetParam().closes);
    // A completion block still set means the line plays on: cancelling must leave it alone,
    // quitting must drop it.
    EXPECT_EQ(bool(AudioMng::sharedInstance().audioAtURLCompletionBlock()), !GetParam().closes) << "the bot's audio";
    EXPECT_TRUE(opener_->states.isEmpty());
    // Leaving by the close button does not finish a conversation, whichever button is tapped.
    EXPECT_EQ(finishedCount(kWaiter), 0);
}

INSTANTIATE_TEST_SUITE_P(Closing, ChatBotQuit,
                         ::testing::Values(QuitCase{"quit", 1, true}, QuitCase{"cancel", 0, false}),
                         [](const auto &row) { return std::string(row.param.name); });
