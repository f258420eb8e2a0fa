#pragma once

// The category-complete and level-up screens on the sample course, with the local server standing
// in for the Facebook graph and Twitter, in a window of the device asked for. A placeholder screen
// stands for the result screen: registered with the controller manager and presenting the screen
// under test, as the result screen does.

#include "server/LocalServerTest.h"
#include "support/Alerts.h"
#include "support/Screenshots.h"

#include "progress/GameScore.h"
#include "shell/ControllerManager.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "speech/AudioMng.h"
#include "store/CacheManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"

#include "kit/foundation/Device.h"
#include "kit/media/AudioPlayer.h"
#include "kit/screens/AlertView.h"
#include "kit/services/AccountStore.h"
#include "kit/services/Analytics.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

namespace celebrationtest {

using Device = kit::Device::Class;
// Category 1 of the sample course and its pictures.
constexpr int kCategory = 1;

struct DelegateProbe : PresentedViewControllerDelegate
{
    void viewWillDismissWithState(qint32 state) override { states << state; }
    QList<qint32> states;
};

class CelebrationTest : public servertest::LocalServerTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        servertest::LocalServerTest::SetUp();
        // The completion store asks the lesson flow whether a periodic lesson runs, as the app's
        // start-up connects it.
        GameScore::setServices({[] { return 1; }, [] { return ControllerManager::sharedManager().isPeriodicLesson(); }});
        CacheManager::sharedManager().invalidateCompletedLessonsCache();
        CacheManager::sharedManager().invalidateCategoryCompletionCache();
        AudioMng::sharedInstance().stopAudio();
        savedDevice_ = kit::Device::current();
        kit::Analytics::shared().clearRecord();
        kit::AccountStore::shared().clearRecord();
    }
    void TearDown() override
    {
        dismissAlerts();
        ControllerManager::sharedManager().resetControllers();
        ControllerManager::sharedManager().setIsPeriodicLesson(false);
        screen_.reset();
        result_.reset();
        root_.reset();
        window_.reset();
        clock_.advance(1);
        AudioMng::sharedInstance().stopAudio();
        GameScore::setServices({});
        CacheManager::sharedManager().invalidateCompletedLessonsCache();
        CacheManager::sharedManager().invalidateCategoryCompletionCache();
        kit::Device::setCurrent(savedDevice_);
        servertest::LocalServerTest::TearDown();
    }

    // The window with its root, and the result screen's stand-in presented and registered.
    void openWindow(Device device)
    {
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        root_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        result_ = std::make_shared<kit::ViewController>();
        root_->presentViewController(result_, false);
        ControllerManager::sharedManager().addController(result_);
    }
    // Presents the screen over the result screen's stand-in.
    void present(const std::shared_ptr<kit::ViewController> &screen, bool animated)
    {
        screen_ = screen;
        result_->presentViewController(screen, animated);
        clock_.advance(animated ? 0.6 : 0.05);
    }

    // Every lesson of the category completed at the current difficulty.
    static void completeCategory(int category)
    {
        for (const SQLRow &row : ZivSQLiteHelper::readFromDBForUser(false, {QStringLiteral("SELECT id FROM lesson WHERE category_id = ?"), {category}}))
            ASSERT_TRUE(GameScore::setLessonComplete(row.value(QStringLiteral("id")).toInt(), 3));
        ASSERT_TRUE(GameScore::isCategoryCompleted(category));
    }

    // A Twitter account of the device whose posts go to the local server.
    void addTwitterAccount()
    {
        kit::AccountStore::shared().addAccount({kit::AccountStore::twitterAccountType, QStringLiteral("ada"), QUrl(server_.baseUrl())});
    }

    static QStringList events()
    {
        QStringList names;
        for (const auto &call : kit::Analytics::shared().callsNamed(QStringLiteral("logEvent")))
            names << call.arguments.value(0).toString();
        return names;
    }
    // The statuses the local Twitter kept, oldest first.
    QStringList statuses()
    {
        QStringList found;
        for (const auto &row : server().store().query(QStringLiteral("SELECT status FROM twitter_status ORDER BY id")))
            found << row.value(QStringLiteral("status"));
        return found;
    }
    static QString languageName() { return MultiLang::localizedStringForKey(MultiLang::getTargetLanguageString()); }
    // The file the sound player plays now; empty when it is silent.
    static QString playing()
    {
        kit::AudioPlayer *player = AudioMng::sharedInstance().getAudioPlayer();
        return player && player->isPlaying() ? player->path() : QString();
    }

    Device savedDevice_ = Device::Phone;
    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<kit::ViewController> root_;
    std::shared_ptr<kit::ViewController> result_;
    std::shared_ptr<kit::ViewController> screen_;
    DelegateProbe probe_;
};

} // namespace celebrationtest
