#pragma once

// The home screen as the window's root on a user database brought to the current schema: by
// default on the store's small fixture course widened to twelve categories, or on the built sample
// course (fifteen categories) for tests that answer onSampleCourse() with true. And the category
// screen on the sample course.

#include "server/ABTestSupport.h"
#include "server/ServerTestSupport.h"
#include "support/Alerts.h"
#include "support/CourseIds.h"

#include "AppServices.h"
#include "home/CategoryLessonViewController.h"
#include "home/MainViewController.h"
#include "progress/GameScore.h"
#include "store/CacheManager.h"
#include "server/Profile.h"
#include "server/UserManager.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/LanguageTable.h"
#include "store/schema/SQLite.h"

#include "kit/foundation/Device.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

#include <memory>

namespace hometest {

using Device = kit::Device::Class;

// The completion caches forget what they read, so the next test reads its own rows.
inline void emptyCompletionCaches()
{
    CacheManager &cache = CacheManager::sharedManager();
    cache.invalidateCategoryCompletionCache();
    cache.invalidateCompletedLessonsCache();
    cache.invalidateCompletedDailyLessonsCache();
}

// The learner studies `targetLanguage` at `difficulty`.
inline void setProfileDifficulty(int targetLanguage, int difficulty)
{
    Profile profile;
    profile.setTargetLanguage(targetLanguage);
    profile.setDifficultyLevel(difficulty);
    UserManager::sharedManager().setCurrentProfile(profile);
}

inline constexpr int kBeginner = 1;
// The category the home screen tests open: the course's first.
inline constexpr int kCategory = courseids::kFirstWords;

// A learner of German at beginner level on the built sample course, the completion store reached
// through the caches, which start and end empty.
class GermanLearnerTest : public servertest::ServerTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        servertest::ServerTest::SetUp();
        AppServices::install();
        emptyCompletionCaches();
        savedDevice_ = kit::Device::current();
        setDifficulty(kBeginner);
    }
    void TearDown() override
    {
        GameScore::setServices({});
        CacheManager::sharedManager().setSources({});
        emptyCompletionCaches();
        kit::Device::setCurrent(savedDevice_);
        servertest::ServerTest::TearDown();
    }

    static void setDifficulty(int difficulty) { setProfileDifficulty(LanguageTable::kGerman, difficulty); }

    Device savedDevice_ = Device::Phone;
};

// The category screen presented without animation over a plain root.
class CategoryScreenTest : public GermanLearnerTest
{
protected:
    void TearDown() override
    {
        dismissAlerts();
        close();
        GermanLearnerTest::TearDown();
    }

    // The screen after its first appearance has run its course; `delegate` hears what the screens
    // its pages open end with.
    void open(int category, bool chatBots = false, Device device = Device::Phone, PresentedViewControllerDelegate *delegate = nullptr)
    {
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        root_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        screen_ = std::make_shared<CategoryLessonViewController>();
        screen_->setCategoryLessonId(category, 0, false);
        screen_->setShouldShowChatBots(chatBots);
        screen_->setDelegate(delegate);
        root_->presentViewController(screen_, false);
        clock_.advance(1);
    }
    void close()
    {
        screen_.reset();
        root_.reset();
        window_.reset();
        clock_.advance(1);
    }

    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<kit::ViewController> root_;
    std::shared_ptr<CategoryLessonViewController> screen_;
};

class HomeScreenTest : public servertest::ServerTest
{
protected:
    void SetUp() override
    {
        servertest::ServerTest::SetUp();
        // The completion labels read the completion store through the caches' sources.
        AppServices::install();
        CacheManager::sharedManager().invalidateCategoryCompletionCache();
        MultiLang::setMotherLanguage(1);
        MultiLang::setTargetLanguage(2);
        savedDevice_ = kit::Device::current();
        kit::Device::setCurrent(Device::Phone);
        Util::setTutorialCompleted(true);
        // A returning learner: no tutorial hand unless a test asks for it.
        Util::updateFirstTime(0);
        if (!onSampleCourse())
            addFixtureCategories(12);
    }
    void TearDown() override
    {
        if (screen_)
            clock_.advance(1);
        screen_.reset();
        window_.reset();
        clock_.advance(1);
        kit::Device::setCurrent(savedDevice_);
        GameScore::setServices({});
        CacheManager::sharedManager().setSources({});
        CacheManager::sharedManager().invalidateCategoryCompletionCache();
        servertest::ServerTest::TearDown();
    }

    // The fixture course has two categories per language; this gives each language `count`.
    void addFixtureCategories(int count)
    {
        QList<SQLStatement> statements;
        for (const QString &tag : {QStringLiteral("en"), QStringLiteral("de"), QStringLiteral("es")})
            for (int id = 3; id <= count; ++id)
                statements << SQLStatement{QStringLiteral("INSERT INTO category_%1 (id, name) VALUES (?, ?)").arg(tag),
                                           {id, QStringLiteral("%1 category %2").arg(tag).arg(id)}};
        storetest::changeContent(statements);
    }

    static void setTotalScore(int score)
    {
        Profile profile;
        profile.setTargetLanguage(2);
        profile.setDifficultyLevel(1);
        profile.setScore(score);
        ASSERT_TRUE(profile.saveObject());
    }

    // The screen as the window's root, on screen, after its first update.
    void open(Device device = Device::Phone)
    {
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        screen_ = std::make_shared<MainViewController>();
        window_->setRootViewController(screen_);
        window_->makeKeyAndVisible();
        clock_.advance(0);
    }

    kit::View *tagged(int tag) const { return screen_->view()->viewWithTag(tag); }
    // The container on the canvas that holds a pin.
    static kit::View *containerOf(kit::View *pin) { return pin->superview()->superview(); }

    Device savedDevice_ = Device::Phone;
    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<MainViewController> screen_;
};

} // namespace hometest
