#pragma once

// The chatbot screen on the built sample course, opened as the category's chatbot page opens it: a
// guest on the local server, which plays the course's bots (tools/devserver/Chatbot.cpp) and serves
// their spoken lines from the built media; the screen presented animated over an opener that hears
// how it closes. English learning German unless a test says otherwise; time runs on the virtual
// clock, while replies and streamed lines arrive through the event loop (the waits of
// support/Deadline.h wait for them without letting virtual time pass).

#include "server/LocalServerTest.h"
#include "support/Alerts.h"
#include "support/Screenshots.h"

#include "AppServices.h"
#include "chatbot/ChatBotViewController.h"
#include "chatbot/InputTextField.h"
#include "chatbot/records/ChatBotCompleted.h"
#include "shell/ControllerManager.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "speech/AudioMng.h"
#include "store/CoachMark.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/schema/LanguageTable.h"

#include "kit/BuildConfig.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/media/StreamPlayer.h"
#include "kit/screens/AlertView.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

namespace chatbottest {

using Device = kit::Device::Class;
// The course's bots: meeting a friend (4 turns, 2 suggestions each), ordering from the waiter (3
// turns; 4 suggestions, then 2), the neighbour's pet (3 turns; 2 suggestions, then 1).
constexpr int kFriend = 1;
constexpr int kWaiter = 2;
constexpr int kNeighbour = 3;

// The category screen as the screen's opener: it hears the state the screen closes with.
class Opener : public kit::ViewController, public PresentedViewControllerDelegate
{
public:
    void viewWillDismissWithState(qint32 state) override { states.append(state); }
    QList<qint32> states;
};

inline devserver::Options serverWithSpokenLines()
{
    devserver::Options options{.memory = true};
    options.mediaDir = QStringLiteral(ZENTRA_MEDIA_FILES);
    return options;
}

class ChatBotScreenTest : public servertest::LocalServerTest
{
protected:
    ChatBotScreenTest()
        : servertest::LocalServerTest(serverWithSpokenLines())
    {
    }
    bool onSampleCourse() const override { return true; }

    void SetUp() override
    {
        servertest::LocalServerTest::SetUp();
        AppServices::install();
        savedDevice_ = kit::Device::current();
        MultiLang::setMotherLanguage(LanguageTable::kEnglish);
        MultiLang::setTargetLanguage(LanguageTable::kGerman);
        registerGuest(LanguageTable::kEnglish, LanguageTable::kGerman);
    }
    void TearDown() override
    {
        dismissAlerts();
        AudioMng::sharedInstance().setAudioAtURLCompletionBlock({});
        AudioMng::sharedInstance().stopAudio();
        screen_.reset();
        opener_.reset();
        driver_.reset();
        window_.reset();
        clock_.advance(1);
        kit::Device::setCurrent(savedDevice_);
        servertest::LocalServerTest::TearDown();
    }

    // The three hints done, but those still to show.
    static void setHintsDone(const QList<int> &pending = {})
    {
        for (int id = ChatBotViewController::kSuggestionsCoachMark; id <= ChatBotViewController::kTranslationsPeekCoachMark; ++id) {
            CoachMark mark = CoachMark::getCoachMarkById(id);
            mark.setDone(!pending.contains(id));
            mark.saveObject();
        }
    }
    // Whether the introduction has been left with continue before.
    static void setIntroSeen(bool seen)
    {
        if (seen)
            Util::updateFirstTime(ChatBotViewController::kIntroFirstTimeFlag);
        else
            Util::setUserDefault(Util::getKeyNameFor(ChatBotViewController::kIntroFirstTimeFlag), false);
    }

    // As the chatbot page opens it: presented animated over the opener; the presentation has ended
    // when this returns (the start request may still be running).
    void open(int bot = kWaiter, Device device = Device::Phone, bool introSeen = true, const QList<int> &pendingHints = {})
    {
        kit::Device::setCurrent(device);
        setHintsDone(pendingHints);
        setIntroSeen(introSeen);
        window_ = std::make_unique<kit::Window>(device);
        opener_ = std::make_shared<Opener>();
        window_->setRootViewController(opener_);
        window_->makeKeyAndVisible();
        screen_ = std::make_shared<ChatBotViewController>();
        screen_->setPresentedViewControllerDelegate(opener_.get());
        screen_->setChatBotId(bot);
        opener_->presentViewController(screen_, true);
        driver_ = std::make_unique<kit::testing::Driver>(*window_);
        clock_.advance(0.5);
    }

    // Opens the bot and waits until its first turn has been presented and the controls are back.
    void openAtFirstTurn(int bot = kWaiter, Device device = Device::Phone)
    {
        open(bot, device);
        ASSERT_TRUE(advanceUntil(clock_, [this] { return handedOver(); }, kTurnTime)) << "the first turn was not presented";
    }

    // Virtual time enough for anything a turn waits for: its request, its spoken lines, their
    // animations. The waits stop the clock while a reply or a streamed line is on its way.
    static constexpr double kTurnTime = 60;

    // The turn has been presented and the learner may answer.
    bool handedOver() const
    {
        return screen_ && !screen_->isUserInputSending() && screen_->buttonRecord() && screen_->buttonRecord()->isEnabled();
    }

    // Sends an answer as the record button or the send button would, then waits until the next
    // turn (or the fallback) has been presented.
    void answer(const QString &text)
    {
        ASSERT_TRUE(screen_->analyzeUserInput(text));
        ASSERT_TRUE(advanceUntil(clock_, [this] { return handedOver(); }, kTurnTime)) << "no hand-over after " << qPrintable(text);
    }

    // The learner's answers that lead through the bots' turns, in order.
    static QStringList rightAnswers(int bot)
    {
        switch (bot) {
        case kFriend:
            return {QStringLiteral("Hallo!"), QStringLiteral("Gut, danke. Und dir?"), QStringLiteral("Bis morgen!")};
        case kWaiter:
            return {QStringLiteral("Einen Tee, bitte."), QStringLiteral("Was macht das?")};
        case kNeighbour:
            return {QStringLiteral("Ich habe einen Hund."), QStringLiteral("Sie heißt Mimi.")};
        }
        return {};
    }

    static int startedCount(int bot, int target = LanguageTable::kGerman) { return completedRow(bot, target).startedCount(); }
    static int finishedCount(int bot, int target = LanguageTable::kGerman) { return completedRow(bot, target).finishedCount(); }
    static ChatBotCompleted completedRow(int bot, int target)
    {
        ChatBotCompleted row;
        row.setTargetLanguage(target);
        row.setUnitId(bot);
        return ChatBotCompleted::getDatabaseObjectForUniqueObject(&row);
    }

    QPointF centerOf(kit::View *view) const { return driver_->centerOf(view); }
    void tap(kit::View *view)
    {
        driver_->tap(centerOf(view));
        clock_.advance(0);
    }
    void saveScreenshot(const QString &name) { ASSERT_TRUE(window_->renderImage().save(screenshotPath(name))); }

    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<Opener> opener_;
    std::shared_ptr<ChatBotViewController> screen_;
    std::unique_ptr<kit::testing::Driver> driver_;
    Device savedDevice_ = Device::Phone;
};

} // namespace chatbottest
