#pragma once

// The result screen on the built sample course (lesson 11 of category 1, the vocabulary of
// category 2), a migrated user database with a guest account on the local server, in a window of
// the device asked for. The screen is made as the lesson container makes it: ids, source, points,
// delegate, stars and score, after the unit's completion was stored; then the running attempt is
// stored through it (the vocabulary quiz stores and sends its own).

#include "server/LocalServerTest.h"
#include "support/Alerts.h"
#include "support/Screenshots.h"

#include "AppServices.h"
#include "lesson/MainLessonCompleteViewController.h"
#include "progress/GameScore.h"
#include "progress/LearningUnitLog.h"
#include "progress/views/BrainMapView.h"
#include "progress/views/WordCloudBackgroundView.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "speech/AudioMng.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/images/ImageView.h"
#include "kit/media/AudioDevices.h"
#include "kit/screens/AlertView.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

namespace resulttest {

using Device = kit::Device::Class;
constexpr int kLessonCategory = 1;
constexpr int kLesson = 11;
constexpr int kVocabularyCategory = 2;
constexpr int kSourceLesson = 0;
constexpr int kSourceTutorial = 1;
constexpr int kSourceVocabulary = 5;

struct DelegateProbe : PresentedViewControllerDelegate
{
    void viewWillDismissWithState(qint32 state) override { states << state; }
    QList<qint32> states;
};

// What every result-screen test stands on: the sample course, a guest at the local server, a
// window of the device asked for with a root screen, the lesson flow's last page, and the screen
// under test (`Screen`) presented over it.
template <typename Screen>
class ResultScreenFixture : public servertest::LocalServerTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        servertest::LocalServerTest::SetUp();
        AppServices::install();
        kit::AudioDevices::setEnabled(false);
        savedDevice_ = kit::Device::current();
        ControllerManager::sharedManager().resetForTesting();
        registerGuest();
    }
    void TearDown() override
    {
        dismissAlerts();
        // Dismissals under way end before their views go; the lesson flow's list lets its pages go.
        clock_.advance(5);
        controllers().resetForTesting();
        screen_.reset();
        page_.reset();
        root_.reset();
        window_.reset();
        clock_.advance(30);
        ControllerManager::sharedManager().resetForTesting();
        AudioMng::sharedInstance().stopAudio();
        Util::setInternetConnectionActive(false);
        kit::AudioDevices::setEnabled(true);
        kit::Device::setCurrent(savedDevice_);
        servertest::LocalServerTest::TearDown();
    }

    static ControllerManager &controllers() { return ControllerManager::sharedManager(); }

    void openWindow(Device device = Device::Phone)
    {
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        root_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        controllers().setRootViewController(root_);
    }

    // The running attempt, saved and current, as the starters leave it.
    void saveAttempt(int unitType, const QString &unitId)
    {
        attempt_ = std::make_shared<LearningUnitLog>();
        attempt_->setTargetLanguage(int(MultiLang::getTargetLanguage()));
        attempt_->setUnitType(unitType);
        attempt_->setUnitId(unitId);
        attempt_->setDifficultyLevel(1);
        ASSERT_TRUE(attempt_->saveObject());
        controllers().setCurrentLearningUnitLog(attempt_);
    }

    // The screen shown over the unit's last page, registered as the lesson flow's pages are.
    Screen *presentOverLastPage(std::shared_ptr<Screen> screen)
    {
        screen_ = std::move(screen);
        page_ = std::make_shared<kit::ViewController>();
        root_->presentViewController(page_, false);
        controllers().addController(page_);
        page_->presentViewController(screen_, false);
        clock_.advance(0);
        return screen_.get();
    }

    BrainMapView *map() const { return screen_->wordsBrainMapView(); }

    Device savedDevice_ = Device::Phone;
    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<kit::ViewController> root_;
    std::shared_ptr<kit::ViewController> page_;
    std::shared_ptr<Screen> screen_;
    std::shared_ptr<LearningUnitLog> attempt_;
    DelegateProbe probe_;
};

class ResultScreenTest : public ResultScreenFixture<MainLessonCompleteViewController>
{
protected:
    void startAttempt(int unitType = 0, int unitId = kLesson) { saveAttempt(unitType, QString::number(unitId)); }

    // Made as the container (source 0 or 1) or the vocabulary quiz (source 5) makes it; not shown.
    std::shared_ptr<MainLessonCompleteViewController> make(int source, int stars = 3, int points = 11, int vocabulary = kVocabularyCategory)
    {
        auto screen = std::make_shared<MainLessonCompleteViewController>();
        if (source == kSourceVocabulary) {
            screen->setCategoryId(vocabulary);
        } else {
            screen->setCategoryLessonId(kLessonCategory, kLesson, true);
        }
        screen->setScreenSource(source);
        screen->setPlusScore(points);
        screen->setPresentedViewControllerDelegate(&probe_);
        screen->setStars(stars);
        screen->setScore(points);
        if (source != kSourceVocabulary)
            screen->storeAttempt();
        return screen;
    }

    // A lesson (or vocabulary) finished with these stars, shown over the root.
    MainLessonCompleteViewController *show(int source = kSourceLesson, int stars = 3, int points = 11, Device device = Device::Phone,
                                           int vocabulary = kVocabularyCategory)
    {
        if (!window_)
            openWindow(device);
        if (source == kSourceVocabulary)
            GameScore::setVocabularyComplete(vocabulary, stars);
        else if (source == kSourceLesson)
            GameScore::setLessonComplete(kLesson, stars);
        return presentOverLastPage(make(source, stars, points, vocabulary));
    }

    // Taps the word cloud's own Continue.
    void leaveWordCloud()
    {
        WordCloudBackgroundView *chrome = map()->wordCloudBackgroundViewObject();
        ASSERT_TRUE(chrome && chrome->buttonContinue());
        kit::testing::Driver(*window_).tap(chrome->buttonContinue());
    }
    // Steps the clock until the result sequence starts; the time it took.
    double untilSequence(double limit = 5)
    {
        double waited = 0;
        while (!screen_->resultSequenceStarted() && waited < limit) {
            clock_.advance(0.001);
            waited += 0.001;
        }
        return waited;
    }
    // The whole way to the end of the sequence from leaving the cloud.
    void runSequence()
    {
        clock_.advance(MainLessonCompleteViewController::kStepDelay + 8);
        leaveWordCloud();
        ASSERT_LT(untilSequence(), 5);
        clock_.advance(12);
    }

    static bool shows(const kit::ImageView *star, const QString &name)
    {
        return star->image().pixels() == kit::Image::named(Util::getImageByDevice(name)).pixels();
    }
    bool registered(const kit::ViewController *screen) const
    {
        for (const auto &each : controllers().controllers())
            if (each.get() == screen)
                return true;
        return false;
    }
    // Which of the three stars show their filled picture.
    QList<bool> filledStars() const
    {
        const QList<kit::ImageView *> stars = screen_->starImageViews();
        return {shows(stars[0], QStringLiteral("star_fill")), shows(stars[1], QStringLiteral("star_fill_big")),
                shows(stars[2], QStringLiteral("star_fill"))};
    }

    bool attemptStored() const { return LearningUnitLog::getObjectById(attempt_->objectId()).has_value(); }
};

} // namespace resulttest
