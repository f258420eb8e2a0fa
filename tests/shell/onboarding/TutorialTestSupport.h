#pragma once

// The first-run tutorial on the built sample course (English learning German), presented as the
// first-run screen presents it: the four scripted quiz items handed to the controller manager, its
// tutorial flag set, the "tutorial" log current, over a root screen on a window of the chosen
// device. A guest at the local server receives the analytics; time runs on the virtual clock,
// audio is silent with true durations and random draws are fixed.

#include "server/LocalServerTest.h"
#include "support/Alerts.h"
#include "support/Screenshots.h"

#include "AppServices.h"
#include "conversations/ConversationViewController.h"
#include "exercises/LessonDViewController.h"
#include "exercises/LessonFViewController.h"
#include "exercises/LessonQViewController.h"
#include "exercises/LessonT1ViewController.h"
#include "home/records/LearningUnit.h"
#include "lesson/MainLessonCompleteViewController.h"
#include "lesson/TokenButton.h"
#include "progress/LearningUnitLog.h"
#include "progress/views/BrainMapView.h"
#include "progress/views/WordCloudBackgroundView.h"
#include "shell/ControllerManager.h"
#include "shell/onboarding/CategoriesTableView.h"
#include "shell/onboarding/IntroViewController.h"
#include "shell/onboarding/StartChooseLangViewController.h"
#include "shell/onboarding/TutorialIntroViewController.h"
#include "speech/AudioMng.h"
#include "store/CoachMark.h"
#include "store/MultiLang.h"
#include "store/PreferencesManager.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/SQLite.h"
#include "toolkit/foundation/ArrayIOUtilities.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Device.h"
#include "kit/media/AudioDevices.h"
#include "kit/screens/AlertView.h"
#include "kit/scrolling/IndexPath.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace tutorialtest {

using Device = kit::Device::Class;
constexpr int kSoundEffects = 0;

// The tutorial's quiz items, as the first-run screen hands them over.
inline QList<QVariantMap> tutorialItems() { return StartChooseLangViewController::tutorialIntroItems(); }

// ---- The learner's hand on the tutorial's pages (the real course) ----

inline QString motherText(qint64 wordId)
{
    const std::optional<SQLRow> row = MultiLang::localizedMotherWSItem(wordId);
    return row ? row->value(QStringLiteral("text")) : QString();
}

// The page's hand ends at the learner's touch once it has shown the move (the hand lifts the
// page's views out while it shows).
inline void endHand(kit::testing::Driver &driver, kit::testing::VirtualClock &clock, TutorialView *hand)
{
    clock.advance(1.1);
    if (hand && hand->superview())
        driver.tap(hand);
    clock.advance(1);
}

// The conversation plays its lines; its own button after the last one starts the first slide.
inline void finishConversation(ConversationViewController *conversation, kit::testing::Driver &driver, kit::testing::VirtualClock &clock)
{
    ASSERT_NE(conversation, nullptr);
    ASSERT_TRUE(advanceUntil(clock, [&] { return conversation->continueButton() != nullptr; }, 60, 0.1));
    clock.advance(0.5);
    driver.tap(conversation->continueButton());
}

// Drags every tile onto the card of its word.
inline void dragTilesOntoTheirCards(LessonDViewController *drag, kit::testing::Driver &driver, kit::testing::VirtualClock &clock)
{
    ASSERT_NE(drag, nullptr);
    for (int tile = 0; tile < 8 && drag->tileLabel() && !drag->tileStack().isEmpty(); ++tile) {
        int slot = -1;
        for (int i = 0; i < drag->wordList().size(); ++i)
            if (motherText(drag->wordList().at(i).value(QStringLiteral("id")).toLongLong()) == drag->tileLabel()->text())
                slot = i;
        ASSERT_GE(slot, 0) << qPrintable(drag->tileLabel()->text());
        driver.drag(driver.centerOf(drag->tileLabel()), driver.centerOf(drag->wrapperView(slot)));
        clock.advance(1.5);
    }
}

// Taps the half of each card that shows its word, while the cards are the current page.
inline void answerCards(LessonFViewController *cards, kit::testing::Driver &driver, kit::testing::VirtualClock &clock,
                        const std::function<bool()> &stillOnPage)
{
    ASSERT_NE(cards, nullptr);
    for (int card = 0; card < 4 && cards->currentCardView() && stillOnPage(); ++card) {
        const qint32 word = cards->allAnswers().value(int(cards->currentCount())).value(QStringLiteral("targetWordId")).toInt();
        const bool top = cards->getPositionOfViewWithWord(word) == 0;
        KSCardView *shown = cards->currentCardView();
        const QRectF frame = shown->frame();
        const QPointF at = shown->superview()->convertPoint(QPointF(frame.center().x(), top ? frame.top() + 10 : frame.bottom() - 10), nullptr);
        driver.touchDown(at);
        driver.touchUp(at);
        clock.advance(2);
    }
}

// The token page answered wrongly (the tokens in reverse order), checked, and continued.
inline void answerTokensWrongly(TutorialIntroViewController &tutorial, LessonT1ViewController *tokens, kit::testing::Driver &driver,
                                kit::testing::VirtualClock &clock)
{
    ASSERT_NE(tokens, nullptr);
    const QList<TokenButton *> words = tokens->getTokenButtons();
    ASSERT_GE(words.size(), 2);
    for (qsizetype i = words.size() - 1; i >= 0; --i) {
        driver.tap(words.at(i));
        clock.advance(0.5);
    }
    ASSERT_TRUE(tutorial.buttonContinue()->isEnabled());
    driver.tap(tutorial.buttonContinue());
    clock.advance(4);
}

// The right option, Check.
inline void answerChoiceRightly(TutorialIntroViewController &tutorial, LessonQViewController *choice, kit::testing::Driver &driver,
                                kit::testing::VirtualClock &clock)
{
    ASSERT_NE(choice, nullptr);
    driver.tap(choice->getOptionButtonForId(10224));
    clock.advance(1);
    ASSERT_TRUE(tutorial.buttonContinue()->isEnabled());
    driver.tap(tutorial.buttonContinue());
    clock.advance(3);
}

// The whole tutorial by the learner's hand, with the token page answered wrongly, to its result
// screen.
inline void playTutorial(TutorialIntroViewController &tutorial, kit::testing::Driver &driver, kit::testing::VirtualClock &clock)
{
    const auto page = [&tutorial](int index) { return tutorial.pageScreen(index); };
    const auto current = [] { return ControllerManager::sharedManager().getCurrentPage(); };
    const double slide = TutorialIntroViewController::kSlideSeconds + 0.1;
    ASSERT_NO_FATAL_FAILURE(finishConversation(qobject_cast<ConversationViewController *>(page(0)), driver, clock));
    clock.advance(slide);
    auto *drag = qobject_cast<LessonDViewController *>(page(1));
    ASSERT_NE(drag, nullptr);
    endHand(driver, clock, drag->tutorialView());
    ASSERT_NO_FATAL_FAILURE(dragTilesOntoTheirCards(drag, driver, clock));
    driver.tap(tutorial.buttonContinue());
    clock.advance(slide);
    auto *cards = qobject_cast<LessonFViewController *>(page(2));
    ASSERT_NE(cards, nullptr);
    clock.advance(0.5);
    endHand(driver, clock, cards->tutorialView());
    ASSERT_NO_FATAL_FAILURE(answerCards(cards, driver, clock, [&] { return current() == 2; }));
    clock.advance(slide);
    ASSERT_EQ(current(), 3);
    ASSERT_NO_FATAL_FAILURE(answerTokensWrongly(tutorial, qobject_cast<LessonT1ViewController *>(page(3)), driver, clock));
    driver.tap(tutorial.buttonContinue());
    clock.advance(slide);
    ASSERT_EQ(current(), 4);
    ASSERT_NO_FATAL_FAILURE(answerChoiceRightly(tutorial, qobject_cast<LessonQViewController *>(page(4)), driver, clock));
    driver.tap(tutorial.buttonContinue());
    clock.advance(2);
}

// ---- The intro before the tutorial and the result screen after it ----

// The view and every view above it take touches and are shown.
inline bool isTouchable(const kit::View *view)
{
    if (!view)
        return false;
    for (; view; view = view->superview())
        if (!view->isUserInteractionEnabled() || view->isHidden() || view->alpha() < 0.01)
            return false;
    return true;
}

// The intro, scrolled to its end by swipes and its buttons; categories 8 then 2 ticked; the
// notification request allowed; the last page's Continue tapped. `shot` (when given) is called on
// the pages worth a look, with a name for each.
inline void walkThroughIntro(IntroViewController *intro, kit::testing::Driver &driver, kit::testing::VirtualClock &clock,
                             const std::function<void(const QString &)> &shot = {})
{
    ASSERT_NE(intro, nullptr);
    const auto look = [&shot](const QString &name) {
        if (shot)
            shot(name);
    };
    const auto resting = [intro] {
        const double pages = intro->scrollViewContent()->contentOffset().x() / intro->view()->frame().width();
        return pages == std::floor(pages) ? int(pages) : -1;
    };
    const auto swipeOn = [&](int to) {
        driver.swipe(intro->scrollViewContent(), kit::testing::Driver::Direction::Left);
        ASSERT_TRUE(advanceUntil(clock, [&] { return resting() == to; }, 3)) << "page " << to;
    };
    look(QStringLiteral("intro-words"));
    for (int page = 1; page <= 6; ++page) {
        ASSERT_NO_FATAL_FAILURE(swipeOn(page));
        if (page == 2 || page == 5)
            look(QStringLiteral("intro-page%1").arg(page));
    }
    const auto tick = [&](int number) {
        CategoriesTableView *table = intro->tableViewCategories((number - 1) / 5);
        driver.tap(table->cellForRowAtIndexPath(kit::IndexPath::forRow((number - 1) % 5, 0)));
        clock.advance(0.3);
    };
    tick(8);
    look(QStringLiteral("intro-categories-ticked"));
    driver.tap(intro->buttonBackPage());
    ASSERT_TRUE(advanceUntil(clock, [&] { return resting() == 5; }, 3));
    tick(2);
    for (int page = 6; page <= 8; ++page) {
        driver.tap(intro->buttonNextPage());
        ASSERT_TRUE(advanceUntil(clock, [&] { return resting() == page; }, 3)) << "page " << page;
    }
    // The notification request comes after 5 s (the learner allows it); the intro then moves on
    // to its last page.
    ASSERT_TRUE(advanceUntil(clock, [] { return kit::AlertView::visibleAlerts().size() == 1; }, 6));
    const std::shared_ptr<kit::AlertView> ask = kit::AlertView::visibleAlerts().front();
    clock.advance(0.5);
    look(QStringLiteral("intro-notifications"));
    driver.tap(ask->buttonView(ask->cancelButtonIndex()));
    ASSERT_TRUE(advanceUntil(clock, [&] { return resting() == 9 && kit::AlertView::visibleAlerts().empty(); }, 8));
    ASSERT_TRUE(advanceUntil(clock, [&] { return intro->isLastScreenAnimated(); }, 8));
    look(QStringLiteral("intro-last"));
    driver.tap(intro->lastScreenContinueButton());
}

// The tutorial's result screen left as a learner does: the learned words' cloud it opens on, its
// Continue, the result's animations to their end, and the result's Continue. `shot` (when given)
// is called on the cloud and on the result before its Continue.
inline void leaveTutorialResult(MainLessonCompleteViewController *complete, kit::testing::Driver &driver, kit::testing::VirtualClock &clock,
                                const std::function<void(const QString &)> &shot = {})
{
    ASSERT_NE(complete, nullptr) << "the result screen";
    const auto cloudButton = [complete]() -> kit::Button * {
        BrainMapView *map = complete->wordsBrainMapView();
        WordCloudBackgroundView *chrome = map ? map->wordCloudBackgroundViewObject() : nullptr;
        return chrome ? chrome->buttonContinue() : nullptr;
    };
    ASSERT_TRUE(advanceUntil(clock, [&] { return isTouchable(cloudButton()); }, 15));
    if (shot)
        shot(QStringLiteral("tutorial-word-cloud"));
    driver.tap(cloudButton());
    ASSERT_TRUE(advanceUntil(clock, [&] { return complete->resultSequenceStarted(); }, 5));
    clock.advance(12);
    if (shot)
        shot(QStringLiteral("tutorial-result"));
    ASSERT_TRUE(complete->buttonContinue()->isEnabled() && isTouchable(complete->buttonContinue()));
    driver.tap(complete->buttonContinue());
}

class TutorialTest : public servertest::LocalServerTest
{
protected:
    bool onSampleCourse() const override { return true; }
    // Statements run on a copy of the course's content database; none keeps the course's file.
    virtual QString extraContent() const { return QString(); }

    void SetUp() override
    {
        appResources_ = kit::AppPaths::resourceDirectories();
        if (!extraContent().isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(useContentCopy());
        }
        servertest::LocalServerTest::SetUp();
        AppServices::install();
        MultiLang::setDefaultResourcesProvider([](qint64) { return true; });
        kit::AudioDevices::setEnabled(false);
        ControllerManager::sharedManager().resetForTesting();
        MultiLang::setMotherLanguage(1);
        MultiLang::setTargetLanguage(2);
        ControllerManager::updatePhonetic();
        for (int hint : {1, 5}) {
            CoachMark seen = CoachMark::getCoachMarkById(hint);
            seen.setDone(true);
            seen.saveObject();
        }
        // Draws count up, so that a card's wrong word is another word of its quiz.
        IOUtilities::setRandomSource([draws = qsizetype(0)](qsizetype below) mutable { return below > 0 ? draws++ % below : 0; });
        registerGuest();
    }

    void TearDown() override
    {
        dismissAlerts();
        clock_.advance(30);
        driver_.reset();
        tutorial_.reset();
        manager().resetForTesting();
        root_.reset();
        window_.reset();
        clock_.advance(1);
        IOUtilities::setRandomSource({});
        AudioMng::sharedInstance().stopAudio();
        AudioMng::sharedInstance().stopBackgroundAudio();
        PreferencesManager::sharedManager().setPreferenceWithId(kSoundEffects, true);
        kit::AudioDevices::setEnabled(true);
        kit::Device::setCurrent(Device::Phone);
        MultiLang::setMotherLanguage(1);
        MultiLang::setDefaultResourcesProvider(nullptr);
        servertest::LocalServerTest::TearDown();
        kit::AppPaths::setResourceDirectories(appResources_);
    }

    static ControllerManager &manager() { return ControllerManager::sharedManager(); }

    // The first-run screen's hand-over, then the tutorial presented over the root.
    void start(Device device = Device::Phone, QList<QVariantMap> items = tutorialItems())
    {
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        root_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        manager().setTutorialIntroItems(items);
        manager().setIsTutorialIntro(true);
        LearningUnit unit;
        unit.setType(0);
        unit.setUnitText(QStringLiteral("tutorial"));
        log_ = UserManager::sharedManager().createLogWithLearningUnit(&unit);
        ASSERT_TRUE(log_);
        log_->saveObject();
        manager().setCurrentLearningUnitLog(log_);
        manager().setRootViewController(root_);
        tutorial_ = std::make_shared<TutorialIntroViewController>();
        root_->presentViewController(tutorial_, true);
        driver_ = std::make_unique<kit::testing::Driver>(*window_);
        clock_.advance(1);
    }

    // Starts the slide to the next page and lets it arrive.
    void slide()
    {
        tutorial_->moveToNextPage();
        clock_.advance(TutorialIntroViewController::kSlideSeconds + 0.1);
    }

    void endHand(TutorialView *hand) { tutorialtest::endHand(*driver_, clock_, hand); }

    template <class Screen>
    Screen *page(int index) const
    {
        return qobject_cast<Screen *>(tutorial_->pageScreen(index));
    }

    // The result screen presented over the tutorial, if any.
    MainLessonCompleteViewController *completeScreen() const
    {
        return tutorial_ ? qobject_cast<MainLessonCompleteViewController *>(tutorial_->presentedViewController()) : nullptr;
    }

    int currentPage() const { return manager().getCurrentPage(); }

    std::unique_ptr<kit::Window> window_;
    kit::ViewController::Ptr root_;
    std::shared_ptr<TutorialIntroViewController> tutorial_;
    std::unique_ptr<kit::testing::Driver> driver_;
    std::shared_ptr<LearningUnitLog> log_;

private:
    void useContentCopy() { storetest::useContentCopy(extraContent(), appResources_); }

    QStringList appResources_;
};

} // namespace tutorialtest
