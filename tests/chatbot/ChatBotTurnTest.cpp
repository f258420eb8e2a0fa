// The presentation of a turn: the server's reading of the answer, the emoji row, the suggestion
// panel, the hand-over and the end of a conversation; and how the screen looks on each device.

#include "ChatBotScreenTestSupport.h"
#include "support/Devices.h"

#include "toolkit/text/StringIOUtilities.h"

using namespace chatbottest;

class ChatBotTurn : public ChatBotScreenTest
{
protected:
    // Sends the answer and stops as soon as its turn starts being presented, a second after
    // sending.
    void sendAndWaitForPresentation(const QString &answer)
    {
        const double sentAt = clock_.now();
        const int turn = screen_->currentChatBot().itemIndex();
        ASSERT_TRUE(screen_->analyzeUserInput(answer));
        ASSERT_TRUE(settleOn(clock_, [&] { return screen_->currentChatBot().itemIndex() != turn; })) << qPrintable(answer);
        clock_.advance(sentAt + 1 - clock_.now());
    }
    // Plays through all the bot's answers.
    void answerAll(int bot)
    {
        for (const QString &text : rightAnswers(bot)) {
            ASSERT_TRUE(screen_->analyzeUserInput(text));
            ASSERT_TRUE(advanceUntil(clock_, [this] { return !screen_->isUserInputSending(); }, kTurnTime)) << qPrintable(text);
        }
    }
};

// ---- The reading of the answer ----

struct MatchCase
{
    const char *name;
    int bot;
    QStringList answers;
    QString shown;
};

class ChatBotMatch : public ChatBotTurn, public ::testing::WithParamInterface<MatchCase>
{
};

TEST_P(ChatBotMatch, IsShownWithoutItsClosingFullStopOrExclamationMark)
{
    openAtFirstTurn(GetParam().bot);
    for (int i = 0; i + 1 < GetParam().answers.size(); ++i)
        answer(GetParam().answers.at(i));
    sendAndWaitForPresentation(GetParam().answers.last());
    EXPECT_EQ(screen_->labelInput()->text(), GetParam().shown);
}

INSTANTIATE_TEST_SUITE_P(Reading, ChatBotMatch,
                         ::testing::Values(MatchCase{"full_stop", kWaiter, {QStringLiteral("Einen Tee, bitte.")}, QStringLiteral("Einen Tee, bitte")},
                                           MatchCase{"exclamation_mark", kFriend, {QStringLiteral("Hallo!")}, QStringLiteral("Hallo")},
                                           MatchCase{"question_mark_kept", kWaiter,
                                                     {QStringLiteral("Einen Tee, bitte."), QStringLiteral("Was macht das?")},
                                                     QStringLiteral("Was macht das?")}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(ChatBotTurn, TheOldTextsSlideAwayAndTheNewLineFollows)
{
    openAtFirstTurn(kWaiter);
    const double outputTop = screen_->labelOutput()->frame().top();
    const double inputTop = screen_->labelInput()->frame().top();
    sendAndWaitForPresentation(QStringLiteral("Einen Tee, bitte."));
    // The reading (0.3 s) and the emoji coming in (0.4 + 0.2 s), then both labels slide up to the
    // top of the screen (0.8 s).
    clock_.advance(0.95);
    EXPECT_DOUBLE_EQ(screen_->labelOutput()->frame().top(), -screen_->viewContent()->frame().top());
    EXPECT_DOUBLE_EQ(screen_->labelInput()->frame().top(), -screen_->viewContent()->frame().top());
    EXPECT_EQ(screen_->labelOutput()->text(), QStringLiteral("Hallo! Was darf es sein?"));
    clock_.advance(0.8);
    EXPECT_DOUBLE_EQ(screen_->labelOutput()->frame().top(), outputTop) << "back at its place";
    EXPECT_DOUBLE_EQ(screen_->labelInput()->frame().top(), inputTop);
    EXPECT_TRUE(screen_->labelInput()->text().isEmpty());
    ASSERT_TRUE(advanceUntil(clock_, [this] { return screen_->labelOutput()->text() == QStringLiteral("Gern, kommt sofort!"); }, 2));
}

// ---- The emoji row ----

struct EmojiRowCase
{
    const char *name;
    // The bubble of a new emoji starts where a row of this many emojis ends, give or take
    // `beyond` points (none: where the screen puts it).
    std::optional<int> bubbleAtRowOf;
    double beyond;
    int extraEmojisCount;
    // The slots the four emojis of the conversation end in, oldest first.
    QList<int> places;
};

class ChatBotEmojiRow : public ChatBotTurn, public ::testing::WithParamInterface<EmojiRowCase>
{
};

// Each turn's emoji flies into the row; a full row moves one slot to the left for the new one.
TEST_P(ChatBotEmojiRow, CollectsEveryTurnsEmoji)
{
    open(kFriend);
    const double size = screen_->emojiSize();
    const double spacing = screen_->emojiSpacing();
    if (GetParam().bubbleAtRowOf) {
        // The bubble starts at the input label's right edge less its height: a narrower label
        // leaves the row less room.
        kit::Label *input = screen_->labelInput();
        const int count = *GetParam().bubbleAtRowOf;
        const double bubbleLeft = count * size + (count + 1) * spacing + GetParam().beyond;
        QRectF frame = input->frame();
        frame.setWidth(bubbleLeft + screen_->inputLabelHeight() - frame.left());
        input->setFrame(frame);
    }
    ASSERT_TRUE(advanceUntil(clock_, [this] { return handedOver(); }, kTurnTime));
    for (const QString &text : rightAnswers(kFriend)) {
        ASSERT_TRUE(screen_->analyzeUserInput(text));
        ASSERT_TRUE(advanceUntil(clock_, [this] { return !screen_->isUserInputSending(); }, kTurnTime)) << qPrintable(text);
    }
    clock_.advance(1);

    EXPECT_EQ(screen_->extraEmojisCount(), GetParam().extraEmojisCount);
    const QList<QPointer<kit::Label>> &row = screen_->emojiLabels();
    ASSERT_EQ(row.size(), GetParam().places.size());
    for (int i = 0; i < row.size(); ++i) {
        ASSERT_TRUE(row[i]);
        EXPECT_EQ(row[i]->superview(), screen_->viewEmojisWrapper());
        EXPECT_NEAR(row[i]->center().x(), ChatBotViewController::emojiSlotLeft(GetParam().places[i], size, spacing) + size / 2, 0.01)
            << "emoji " << i;
        EXPECT_NEAR(row[i]->center().y(), spacing + size / 2, 0.01) << "emoji " << i;
    }
    EXPECT_EQ(row.first()->text(), IOUtilities::getEmoji(QStringLiteral("1F44B")));
}

INSTANTIATE_TEST_SUITE_P(Emojis, ChatBotEmojiRow,
                         ::testing::Values(EmojiRowCase{"room_for_all", std::nullopt, 0, 0, {0, 1, 2, 3}},
                                           EmojiRowCase{"two_reach_the_bubble", 2, -0.25, 2, {-2, -1, 0, 1}},
                                           EmojiRowCase{"two_stop_short_of_the_bubble", 2, 0.25, 1, {-1, 0, 1, 2}}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- The suggestion panel ----

struct PanelCase
{
    const char *name;
    int bot;
    QStringList answers;
    int shown;
};

class ChatBotSuggestionPanel : public ChatBotTurn, public ::testing::WithParamInterface<PanelCase>
{
};

// The panel keeps its bottom and gives up one slot (spacing and label) per empty label.
TEST_P(ChatBotSuggestionPanel, ShrinksToTheSuggestionsShown)
{
    open(GetParam().bot);
    const QRectF initial = screen_->viewSuggestions()->frame();
    ASSERT_TRUE(advanceUntil(clock_, [this] { return handedOver(); }, kTurnTime));
    for (const QString &text : GetParam().answers)
        answer(text);

    const int labels = int(screen_->labelsSuggestions().size());
    const int shown = std::min(GetParam().shown, labels);
    EXPECT_EQ(screen_->currentSuggestionsCount(), shown);
    const double d = (screen_->suggestionSpacing() + screen_->suggestionLabelHeight()) * (labels - shown);
    const QRectF panel = screen_->viewSuggestions()->frame();
    EXPECT_NEAR(panel.top(), initial.top() + d, 0.01);
    EXPECT_NEAR(panel.height(), initial.height() - d, 0.01);
    EXPECT_DOUBLE_EQ(screen_->viewSuggestions()->alpha(), 1);
    for (int i = 0; i < labels; ++i)
        EXPECT_EQ(screen_->labelsSuggestions()[i]->text().isEmpty(), i >= shown) << "label " << i;
    EXPECT_EQ(screen_->buttonSuggestionsReload()->isEnabled(), GetParam().shown > labels);
}

INSTANTIATE_TEST_SUITE_P(Suggestions, ChatBotSuggestionPanel,
                         ::testing::Values(PanelCase{"four", kWaiter, {}, 4}, PanelCase{"two", kFriend, {}, 2},
                                           PanelCase{"one", kNeighbour, {QStringLiteral("Ich habe einen Hund.")}, 1}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- The end ----

TEST_F(ChatBotTurn, TheLastTurnHidesTheControlsAndLeadsToTheCompletionTwoSecondsAfterItsAudio)
{
    openAtFirstTurn(kWaiter);
    const QStringList answers = rightAnswers(kWaiter);
    answer(answers.first());
    ASSERT_TRUE(screen_->analyzeUserInput(answers.last()));
    // The last line plays, then its end-of-playback block goes.
    ASSERT_TRUE(advanceUntil(clock_, [] { return AudioMng::sharedInstance().audioAtURLCompletionBlock() != nullptr; }, 10));
    ASSERT_TRUE(advanceUntil(clock_, [] { return !AudioMng::sharedInstance().audioAtURLCompletionBlock(); }, 10, 0.01));
    EXPECT_TRUE(screen_->currentChatBot().isEnd());
    EXPECT_EQ(screen_->labelOutput()->text(), QStringLiteral("Bitte schön."));
    const double audioEnded = clock_.now();

    ASSERT_TRUE(advanceUntil(clock_, [this] { return !screen_->isUserInputSending(); }, 1.9));
    clock_.advance(0.35);
    for (kit::View *control : {static_cast<kit::View *>(screen_->buttonRecord()), static_cast<kit::View *>(screen_->buttonInfo()),
                               screen_->viewInputFieldWrapper(), static_cast<kit::View *>(screen_->buttonToggleInputMode())}) {
        EXPECT_TRUE(control->isHidden());
        EXPECT_DOUBLE_EQ(control->alpha(), 0);
    }
    EXPECT_FALSE(screen_->inputTextField()->isEnabled());

    clock_.advance(audioEnded + 1.99 - clock_.now());
    EXPECT_EQ(finishedCount(kWaiter), 0);
    clock_.advance(0.02);
    EXPECT_EQ(finishedCount(kWaiter), 1);
    clock_.advance(2);
    EXPECT_DOUBLE_EQ(screen_->viewComplete()->alpha(), 1);
}

// ---- Looks ----

class ChatBotTurnLooks : public ChatBotTurn, public ::testing::WithParamInterface<Device>
{
};

TEST_P(ChatBotTurnLooks, MidConversationAndAtTheEnd)
{
    openAtFirstTurn(kFriend, GetParam());
    answer(QStringLiteral("Hallo!"));
    clock_.advance(1);
    saveScreenshot(QStringLiteral("chatbot-turn-%1").arg(kit::Device::name(GetParam())));
    answer(QStringLiteral("Gut, danke. Und dir?"));
    ASSERT_TRUE(screen_->analyzeUserInput(QStringLiteral("Bis morgen!")));
    ASSERT_TRUE(advanceUntil(clock_, [this] { return screen_->buttonRecord()->isHidden(); }, 20));
    clock_.advance(0.5);
    saveScreenshot(QStringLiteral("chatbot-end-%1").arg(kit::Device::name(GetParam())));
    EXPECT_EQ(screen_->emojiLabels().size(), 4);
}

INSTANTIATE_TEST_SUITE_P(Devices, ChatBotTurnLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad), deviceName);
