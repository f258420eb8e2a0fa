/*
 * Builds a live screen of line cards and a controls bar in a test window and records what they
 * tell their delegate. A test calls CardTest::open(), which makes the window, lets Host build and
 * wire the cards and the controls, and attaches a driver. The driver's touches come back as Host's
 * callbacks, which append to the Heard log that the test reads through heard(). Delayed effects
 * show only once the test advances clock_. The languages and the tutorial flag must be set before
 * open(), because build() computes the shared layout values from them.
 */
#pragma once

// The conversation line cards and the controls bar on the built sample course (conversation 5 of
// the café, six lines), held by a small host screen that does what the conversation screen does
// with them: one card per line stacked in record-mode positions, the controls at the bottom, and
// every call of the cards and the controls written down. A guest on the local server receives
// the logs.

#include "server/LocalServerTest.h"
#include "support/Alerts.h"
#include "support/CourseIds.h"
#include "support/Screenshots.h"

#include "AppServices.h"
#include "conversations/ConversationCardViewController.h"
#include "conversations/ConversationCardViewControllerDelegate.h"
#include "conversations/ConversationControlsBarView.h"
#include "conversations/ConversationControlsViewController.h"
#include "conversations/ConversationControlsViewControllerDelegate.h"
#include "conversations/records/ConversationItemRecorded.h"
#include "shell/ControllerManager.h"
#include "store/MultiLang.h"
#include "store/schema/LanguageTable.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/media/AudioSession.h"
#include "kit/screens/AlertView.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

#include <QFile>
#include <gtest/gtest.h>

namespace cardtest {

using Device = kit::Device::Class;
using courseids::kCafe;

// What the conversation screen would have heard, in order.
struct Heard
{
    // 1 when play mode begins, 0 when record mode is back.
    QList<int> controlStates;
    // 0 for a recording started, 1 for one finished and kept, 2 for a press thrown away.
    QList<int> recordStates;
    QList<int> playAllStates;
    // (type, style) as told: type is the side tapped, 0 left and 1 right; in play mode style is
    // the source that side now plays.
    QList<QPair<int, int>> playControls;
    int nextTaps = 0;
    QList<int> tappedCards;
    QList<QPair<int, int>> sounds; // (card index, type)
};

class Host : public kit::ViewController,
             public ConversationCardViewControllerDelegate,
             public ConversationControlsViewControllerDelegate
{
public:
    void loadView() override
    {
        setView(new kit::View(QRectF(QPointF(), kit::Device::screenSize())));
        view()->setBackgroundColor(QColor(60, 70, 80));
    }

    // One card per line; the first `recordedFiles` lines have an MP3, the first `storedRows` a row.
    void build(int recordedFiles, int storedRows)
    {
        // Must come first: the heights read below are shared by all cards and depend on the
        // device, the target language and the tutorial flag.
        ConversationCardViewController::computeLayoutValues();
        controls = std::make_shared<ConversationControlsViewController>();
        controls->setDelegate(this);
        const SQLRows lines = MultiLang::getItemsOfConversation(kCafe);
        const double collapsed = ConversationCardViewController::conversationCardCollapsedHeight();
        const double spacing = ConversationCardViewController::conversationCardSpacing();
        bool chosen = false;
        for (int i = 0; i < lines.size(); ++i) {
            ConversationItemRecorded record;
            record.setTargetLanguage(int(MultiLang::getTargetLanguage()));
            record.setConversationId(kCafe);
            record.setConversationItemId(lines[i].value(QStringLiteral("id")).toInt());
            record.setWordId(lines[i].value(QStringLiteral("sentence_id")).toInt());
            if (i < storedRows) {
                EXPECT_TRUE(record.saveObject());
            }
            // The file has to be there before the card is asked for recordingExists() below, since
            // that answer picks the current line.
            if (i < recordedFiles)
                writeMp3(record.getFilePath());
            auto card = std::make_shared<ConversationCardViewController>();
            card->setDelegate(this);
            card->setCardIndex(i);
            card->setConversationItemRecorded(record);
            card->setConversationControlsViewController(controls.get());
            card->setCategoryId(kCafe);
            if (!chosen && !card->recordingExists()) {
                card->setEnabled(true);
                card->setCurrent(true);
                chosen = true;
            }
            // With two recorded files card 1 is enabled here because card 0 has its recording,
            // card 2 was made enabled and current above, and card 3 gets neither.
            if (i > 0 && cards.last()->recordingExists())
                card->setEnabled(true);
            addChildViewController(card);
            QRectF frame = card->view()->frame();
            // On a phone with a collapsed height of 63 and gaps of 20 the tops are 20, 103, 186
            // and so on.
            frame.moveTop(spacing * (i + 1) + i * collapsed);
            card->view()->setFrame(frame);
            view()->addSubview(card->view());
            card->didMoveToParentViewController(this);
            cards << card;
        }
        addChildViewController(controls);
        QRectF frame = controls->view()->frame();
        // The extra point puts the lower edge of the controls 1 point below the screen's.
        frame.moveTop(view()->bounds().height() - frame.height() + 1);
        controls->view()->setFrame(frame);
        view()->addSubview(controls->view());
        controls->didMoveToParentViewController(this);
    }

    // The screen's record-mode positions: the cards after an expanded one move down by its growth.
    void relayout()
    {
        const double collapsed = ConversationCardViewController::conversationCardCollapsedHeight();
        const double spacing = ConversationCardViewController::conversationCardSpacing();
        const double delta = ConversationCardViewController::conversationCardHeightDelta();
        double extra = 0;
        for (int i = 0; i < int(cards.size()); ++i) {
            QRectF frame = cards[i]->view()->frame();
            frame.moveTop(spacing * (i + 1) + i * collapsed + extra);
            cards[i]->view()->setFrame(frame);
            // Added only after the card itself is placed, so an expanded card keeps its top and
            // pushes the later ones. With a growth of 77, card 2 expanded stays at 186 and card 3
            // goes from 269 to 346.
            if (cards[i]->expanded())
                extra += delta;
        }
    }

    static void writeMp3(const QString &path)
    {
        QFile file(path);
        // A failed assertion leaves only this function; the caller carries on with the test marked
        // as failed.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(64, '\xff'));
    }

    // As the screen selects: the old card loses the selection, the new one takes it.
    void select(ConversationCardViewController *card)
    {
        // Selecting the selected card again skips the deselection, so it does not collapse in
        // between.
        if (selected && selected != card)
            selected->setSelected(false);
        selected = card;
        card->setSelected(true);
    }

    void didTapConversationCardViewController(ConversationCardViewController *card) override
    {
        heard.tappedCards << card->cardIndex();
        select(card);
    }
    void didTriggerSoundPlayWithType(int type, ConversationCardViewController *card) override { heard.sounds << qMakePair(card->cardIndex(), type); }
    void didChangeControlState(int state) override { heard.controlStates << state; }
    void didChangeRecordState(int state) override { heard.recordStates << state; }
    void didChangePlayAllState(int state) override { heard.playAllStates << state; }
    void didTapPlayControlWithType(int type, int style) override { heard.playControls << qMakePair(type, style); }
    void didTapNextButton() override { ++heard.nextTaps; }

    std::shared_ptr<ConversationControlsViewController> controls;
    QList<std::shared_ptr<ConversationCardViewController>> cards;
    ConversationCardViewController *selected = nullptr;
    Heard heard;
};

class CardTest : public servertest::LocalServerTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        servertest::LocalServerTest::SetUp();
        AppServices::install();
        // open() changes the current device for everything that asks for it, so the old one is
        // kept for TearDown.
        savedDevice_ = kit::Device::current();
        MultiLang::setMotherLanguage(LanguageTable::kEnglish);
        MultiLang::setTargetLanguage(LanguageTable::kGerman);
    }
    void TearDown() override
    {
        dismissAlerts();
        kit::AudioSession::shared().setRecordPermission(kit::AudioSession::RecordPermission::Granted);
        // The window still holds the host as its root, so this only gives up the fixture's share.
        // The driver refers to the window and has to go before it.
        host_.reset();
        root_.reset();
        driver_.reset();
        window_.reset();
        // Work still due within a second runs here, before the shared controllers are reset.
        clock_.advance(1);
        ControllerManager::sharedManager().resetControllers();
        kit::Device::setCurrent(savedDevice_);
        servertest::LocalServerTest::TearDown();
    }


    void open(int recordedFiles = 0, int storedRows = 0, Device device = Device::Phone)
    {
        // The device comes first, since the host's view takes its size from it and build() the
        // card heights.
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        host_ = std::make_shared<Host>();
        window_->setRootViewController(host_);
        window_->makeKeyAndVisible();
        host_->build(recordedFiles, storedRows);
        driver_ = std::make_unique<kit::testing::Driver>(*window_);
        // Gives what building set in motion 0.7 s to finish, so a test's own waits start from a
        // settled screen.
        clock_.advance(0.7);
    }

    ConversationCardViewController *card(int index) const { return host_->cards.at(index).get(); }
    ConversationControlsViewController *controls() const { return host_->controls.get(); }
    // Returned by reference, so `heard() = {}` empties the host's own log.
    Heard &heard() { return host_->heard; }
    // A point of a card's container, in the window.
    QPointF inCard(int index, const QPointF &point) const
    {
        return card(index)->viewContainer()->convertPoint(point, window_->rootViewController()->view());
    }
    // A point of the controls' root view, in the window.
    QPointF inControls(const QPointF &point) const { return controls()->view()->convertPoint(point, host_->view()); }

    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<kit::ViewController> root_;
    std::shared_ptr<Host> host_;
    std::unique_ptr<kit::testing::Driver> driver_;
    Device savedDevice_ = Device::Phone;
};

} // namespace cardtest
