#pragma once

// One exercise page of the sample course, run as a lesson runs it: a real lesson container on a
// window of the chosen device, whose factory makes the screen under test with the test's quiz item,
// at virtual time with silent audio of true durations. Every random draw answers 0 unless a test
// scripts it, so shuffles keep their order and the distractor is the next word.

#include "store/StoreTestSupport.h"

#include "exercises/ExerciseScreens.h"
#include "lesson/MainLessonViewController.h"
#include "lesson/TokenButton.h"
#include "progress/LearningUnitLog.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "speech/AudioMng.h"
#include "store/CoachMark.h"
#include "store/MultiLang.h"
#include "store/PreferencesManager.h"
#include "store/schema/LanguageTable.h"
#include "store/schema/SQLite.h"
#include "toolkit/foundation/ArrayIOUtilities.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Device.h"
#include "kit/media/AudioDevices.h"
#include "kit/media/AudioPlayer.h"
#include "kit/testing/VirtualClock.h"
#include "kit/views/Window.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <QVariantMap>
#include <memory>

namespace exercisetest {

// The learner's preferences the exercises read: sound effects, auto-play of audio, auto-continue.
inline constexpr int kSoundEffects = 0;
inline constexpr int kAutoPlay = 1;
inline constexpr int kAutoContinue = 2;

// The titles of tokens, in order.
inline QStringList texts(const QList<TokenButton *> &tokens)
{
    QStringList list;
    for (TokenButton *token : tokens)
        list << token->getText();
    return list;
}

// The file the sound player plays now; empty when it is silent.
inline QString playing()
{
    kit::AudioPlayer *player = AudioMng::sharedInstance().getAudioPlayer();
    return player && player->isPlaying() ? player->path() : QString();
}

// The file the sound player played last, playing or not (a short word may be over already).
inline QString lastPlayed()
{
    kit::AudioPlayer *player = AudioMng::sharedInstance().getAudioPlayer();
    return player ? player->path() : QString();
}

// A quiz item as the factory hands it on.
inline QVariantMap quizItem(int wordId, bool reversed, int quizType = 1)
{
    return QVariantMap{{QStringLiteral("id"), 1},
                       {QStringLiteral("word_id"), wordId},
                       {QStringLiteral("quiz_type"), quizType},
                       {QStringLiteral("other_word_list"), QString()},
                       {QStringLiteral("b"), reversed}};
}

class ExercisePage : public storetest::MigratedStoreTest
{
protected:
    // Declared first, so it is gone last.
    kit::testing::VirtualClock clock_{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};

    bool onSampleCourse() const override { return true; }

    // Rows a test adds to a copy of the course's content database (SQL statements); none keeps the
    // course's own file.
    virtual QString extraContent() const { return QString(); }

    void SetUp() override
    {
        appResources_ = kit::AppPaths::resourceDirectories();
        if (!extraContent().isEmpty()) {
            ASSERT_NO_FATAL_FAILURE(useContentCopy());
        }
        storetest::MigratedStoreTest::SetUp();
        // The lesson's pictures and audio ship with the app.
        MultiLang::setDefaultResourcesProvider([](qint64) { return true; });
        kit::AudioDevices::setEnabled(false);
        manager().resetForTesting();
        UserManager::sharedManager().reset();
        setLanguages(LanguageTable::kEnglish, LanguageTable::kSpanish);
        // The one-time hints (the alphabet button, the first verb) were seen: they would lie over the page.
        for (int hint : {1, 5}) {
            CoachMark seen = CoachMark::getCoachMarkById(hint);
            seen.setDone(true);
            seen.saveObject();
        }
        draws_.clear();
        IOUtilities::setRandomSource([this](qsizetype) { return draws_.isEmpty() ? 0 : draws_.takeFirst(); });
        ExerciseScreens::registerMakers();
    }

    void TearDown() override
    {
        clock_.advance(30);
        container_.reset();
        manager().resetForTesting();
        root_.reset();
        window_.reset();
        clock_.advance(1);
        ExerciseScreens::unregisterMakers();
        IOUtilities::setRandomSource({});
        UserManager::sharedManager().reset();
        AudioMng::sharedInstance().stopAudio();
        kit::AudioDevices::setEnabled(true);
        kit::Device::setCurrent(kit::Device::Class::Phone);
        MultiLang::setDefaultResourcesProvider(nullptr);
        storetest::MigratedStoreTest::TearDown();
        kit::AppPaths::setResourceDirectories(appResources_);
    }

    static ControllerManager &manager() { return ControllerManager::sharedManager(); }
    // One of the learner's preferences: kSoundEffects, kAutoPlay or kAutoContinue.
    static void setPreference(int id, bool on) { PreferencesManager::sharedManager().setPreferenceWithId(id, on); }

    void setLanguages(qint64 mother, qint64 target)
    {
        MultiLang::setMotherLanguage(mother);
        MultiLang::setTargetLanguage(target);
        ControllerManager::updatePhonetic();
    }

    // The next random draws, in order; every draw after them answers 0.
    void scriptDraws(const QList<qsizetype> &draws) { draws_ = draws; }

    // Shows the exercise of `code` with `item` on the first page of the lesson (the sample course's
    // lesson 11 unless the test chose another) and lets its entrance finish. Null when the factory
    // made no screen of that class.
    template <class Screen>
    Screen *show(int code, const QVariantMap &item, kit::Device::Class device = kit::Device::Class::Phone)
    {
        // Whatever type the lesson's first quiz has, the page shows the screen under test.
        const ControllerManager::ExerciseMaker made = makerFor(code);
        for (int other : {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11})
            ControllerManager::registerExerciseMaker(other, [made, code, item](int, const QVariantMap &) { return made(code, item); });
        present(0, device);
        return qobject_cast<Screen *>(container_->lessonViewController());
    }

    // Shows page `page` of the lesson as the app's own factory makes it.
    kit::ViewController *showPage(int page, kit::Device::Class device = kit::Device::Class::Phone)
    {
        present(page, device);
        return container_->lessonViewController();
    }

    // The lesson the pages belong to.
    void setLesson(int category, int lesson)
    {
        category_ = category;
        lesson_ = lesson;
    }

    MainLessonViewController *container() const { return container_.get(); }
    // The page on screen: the first page's container or the last one presented over it.
    MainLessonViewController *currentContainer() const
    {
        kit::ViewController *page = container_.get();
        while (page && page->presentedViewController())
            page = page->presentedViewController();
        return qobject_cast<MainLessonViewController *>(page);
    }
    template <class Screen>
    Screen *currentScreen() const
    {
        MainLessonViewController *page = currentContainer();
        return page ? qobject_cast<Screen *>(page->lessonViewController()) : nullptr;
    }
    kit::Window *window() const { return window_.get(); }

    // Taps the container's button: Check, or Continue after a check.
    void tapButton()
    {
        ASSERT_TRUE(container_);
        container_->onContinueTap(container_->buttonContinue());
    }

private:
    static ControllerManager::ExerciseMaker makerFor(int code) { return ExerciseScreens::makerFor(code); }

    void present(int page, kit::Device::Class device)
    {
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        root_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        manager().setRootViewController(root_);
        attempt_ = std::make_shared<LearningUnitLog>();
        attempt_->setTargetLanguage(MultiLang::getTargetLanguage());
        attempt_->setUnitId(QString::number(lesson_));
        manager().setCurrentLearningUnitLog(attempt_);
        container_ = std::make_shared<MainLessonViewController>();
        container_->setCategoryLessonId(category_, lesson_, true);
        container_->setLessonIndex(1);
        manager().setCurrentPage(page);
        root_->presentViewController(container_, true);
        clock_.advance(2);
    }

    // A copy of the course's content database with the test's rows, found before the app's own.
    void useContentCopy() { storetest::useContentCopy(extraContent(), appResources_); }

    QStringList appResources_;

    int category_ = 1;
    int lesson_ = 11;
    QList<qsizetype> draws_;
    std::unique_ptr<kit::Window> window_;
    kit::ViewController::Ptr root_;
    std::shared_ptr<MainLessonViewController> container_;
    std::shared_ptr<LearningUnitLog> attempt_;
};

// A picture-choice page with sound effects and auto-play off, none left over from a test before.
class PicturePage : public ExercisePage
{
protected:
    void SetUp() override
    {
        ExercisePage::SetUp();
        setPreference(1, false);
        setPreference(2, false);
        manager().removeAllObjectsFromStack(QStringLiteral("P"));
    }
    void TearDown() override
    {
        manager().removeAllObjectsFromStack(QStringLiteral("P"));
        ExercisePage::TearDown();
    }
};

} // namespace exercisetest
