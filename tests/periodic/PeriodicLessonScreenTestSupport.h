#pragma once

// The periodic-lesson popup on the built sample course, against the local server (which holds the
// daily lessons of December 2026 and January 2027 and the weekly lessons of their weeks), for a
// guest learning English from German. The popup is a child of a bare host screen, as the home
// screen holds it, and enters when its view is laid over the host's. Days are marked done through
// real completion rows; time is the virtual clock, set to the day each test needs.

#include "server/ContentServerTest.h"
#include "support/Alerts.h"
#include "support/LogCapture.h"
#include "support/Screenshots.h"

#include "AppServices.h"
#include "lesson/MainLessonViewController.h"
#include "periodic/PeriodicLessonController.h"
#include "periodic/PeriodicLessonViewController.h"
#include "periodic/records/DailyLessonCompleted.h"
#include "periodic/records/WeeklyLessonCompleted.h"
#include "shell/ControllerManager.h"
#include "store/CacheManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/foundation/DateKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/screens/AlertView.h"
#include "kit/screens/ViewController.h"
#include "kit/services/Reachability.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

namespace periodicscreen {

using Device = kit::Device::Class;

inline QDateTime at(int year, int month, int day, int hour = 10, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second));
}

class PeriodicScreenTest : public servertest::ContentServerTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        ContentServerTest::SetUp();
        AppServices::install();
        savedDevice_ = kit::Device::current();
        PeriodicLessonController::checkForTableUpdates();
        kit::Reachability::setSimulatedStatus(kit::Reachability::Status::ReachableViaWiFi);
        registerGuest(LanguageTable::kGerman, LanguageTable::kEnglish);
        MultiLang::setMotherLanguage(LanguageTable::kGerman);
        MultiLang::setTargetLanguage(LanguageTable::kEnglish);
        CacheManager::sharedManager().invalidateCompletedDailyLessonsCache();
        // The weekly tab's hint stays away unless a test asks for it.
        setWeeklyHintDone(true);
    }
    void TearDown() override
    {
        dismissAlerts();
        if (popup_)
            popup_->periodicLessonController()->cancel();
        EXPECT_TRUE(waitForPendingWork(clock_));
        clock_.advance(2);
        window_.reset();
        popup_.reset();
        host_.reset();
        clock_.advance(1);
        ControllerManager::sharedManager().setCurrentLearningUnitLog(nullptr);
        ControllerManager::sharedManager().resetControllers();
        kit::Reachability::setSimulatedStatus(std::nullopt);
        kit::Device::setCurrent(savedDevice_);
        ContentServerTest::TearDown();
    }

    static void setNow(const QDateTime &now) { kit::Clock::shared().setVirtual(true, now); }
    static void setWeeklyHintDone(bool done)
    {
        CoachMark mark = CoachMark::getCoachMarkById(PeriodicLessonViewController::kWeeklyLessonTabCoachMarkId);
        mark.setDone(done);
        mark.saveObject();
    }
    static void completeDay(const QDate &day)
    {
        DailyLessonCompleted row;
        row.setTargetLanguage(LanguageTable::kEnglish);
        row.setDate(KVXUtilities::getDailyLessonDateString(QDateTime(day, QTime(0, 0))));
        row.setFinishedCount(1);
        ASSERT_TRUE(row.saveObject());
        CacheManager::sharedManager().invalidateCompletedDailyLessonsCache();
    }
    // The days from `first` on, `count` of them, less those in `missing`.
    static void completeDays(const QDate &first, int count, const QList<int> &missing = {})
    {
        for (int i = 0; i < count; ++i)
            if (!missing.contains(i))
                completeDay(first.addDays(i));
    }
    static void completeWeek(const QDate &monday)
    {
        WeeklyLessonCompleted row;
        row.setTargetLanguage(LanguageTable::kEnglish);
        row.setDate(KVXUtilities::getWeeklyLessonDateString(QDateTime(monday, QTime(0, 0))));
        row.setFinishedCount(1);
        ASSERT_TRUE(row.saveObject());
    }

    // The popup laid over its host in a window, its entrance ended.
    void open(Device device = Device::Phone)
    {
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        host_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(host_);
        window_->makeKeyAndVisible();
        clock_.advance(0);
        popup_ = std::make_shared<PeriodicLessonViewController>();
        host_->addChildViewController(popup_);
        kit::View *view = popup_->view();
        view->setFrame(host_->view()->bounds());
        host_->view()->addSubview(view);
        clock_.advance(PeriodicLessonViewController::kAnimationDuration + 0.01);
        ASSERT_TRUE(popup_->isPeriodicLessonPopupOpened());
    }
    void tap(kit::View *view)
    {
        ASSERT_TRUE(view);
        ASSERT_FALSE(view->isHidden());
        kit::testing::Driver(*window_).tap(view);
    }
    // Shows the weekly tab and waits until it is built.
    void showWeeklyTab()
    {
        tap(popup_->buttonTab(1));
        ASSERT_TRUE(settleOn(clock_, [&] { return popup_->selectedTab() == 1; }));
        // The containers' cross dissolve takes touches again when it ends.
        clock_.advance(0.5);
    }
    MainLessonViewController *presentedLesson() const
    {
        return qobject_cast<MainLessonViewController *>(host_->presentedViewController());
    }
    static QString lessonRequest(const QString &key) { return QStringLiteral("/v1/ios/resources/periodic-lesson/daily/") + key; }

    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<kit::ViewController> host_;
    std::shared_ptr<PeriodicLessonViewController> popup_;
    Device savedDevice_ = Device::Phone;
};

} // namespace periodicscreen
