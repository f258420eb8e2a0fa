#pragma once

// The first-run screen as a first start shows it: the window's root on a device, on the built
// sample course (English learning German), with the real user database, a fresh installation and
// the local server for the guest user, the A/B tests and the counters. Time is the virtual clock.

#include "server/LocalServerTest.h"
#include "support/Alerts.h"
#include "support/Screenshots.h"
#include "toolkit/DropdownListTestSupport.h"

#include "AppServices.h"
#include "server/ABTestingManager.h"
#include "server/Installation.h"
#include "server/InstallationAnalytics.h"
#include "settings/LanguageSettingsViewController.h"
#include "shell/ControllerManager.h"
#include "shell/onboarding/StartChooseLangViewController.h"
#include "store/MultiLang.h"
#include "store/UserDefaultsManager.h"
#include "store/Util.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/controls/AKLookups.h"
#include "toolkit/controls/AKLookupsListViewController.h"

#include "kit/foundation/Bundle.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/screens/AlertView.h"
#include "kit/scrolling/IndexPath.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

#include <QJsonObject>
#include <gtest/gtest.h>
#include <memory>

namespace firstrun {

using Device = kit::Device::Class;

class FirstRunTest : public servertest::LocalServerTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        kit::Bundle::main();
        servertest::LocalServerTest::SetUp();
        useAppResources();
        AppServices::install();
        MultiLang::loadActiveMotherLanguages();
        MultiLang::loadActiveTargetLanguages();
        MultiLang::setMotherLanguage(LanguageTable::kEnglish);
        MultiLang::setTargetLanguage(LanguageTable::kGerman);
        savedDevice_ = kit::Device::current();
        ControllerManager::sharedManager().resetForTesting();
        manager().setControllerManager(&ControllerManager::sharedManager());
        Installation::createInstallation();
        manager().loadManager();
        Util::setTutorialCompleted(false);
    }
    void TearDown() override
    {
        dismissAlerts();
        Util::setRandomSource(nullptr);
        if (server_.started()) {
            EXPECT_TRUE(waitForPendingWork(clock_));
        }
        closeScreen();
        kit::Device::setCurrent(savedDevice_);
        servertest::LocalServerTest::TearDown();
    }

    // The first-run screen as the root of a new window of the device, appeared and settled.
    void open(Device device = Device::Phone)
    {
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        screen_ = std::make_shared<StartChooseLangViewController>();
        window_->setRootViewController(screen_);
        window_->makeKeyAndVisible();
        driver_ = std::make_unique<kit::testing::Driver>(*window_);
        clock_.advance(1);
        ASSERT_TRUE(screen_->isVisible());
    }

    // The screens the first-run screen presented go first (the controller manager lets go of the
    // lesson flow's), then the screen and its window.
    void closeScreen()
    {
        // Running transitions end before their views go.
        clock_.advance(2);
        if (screen_ && screen_->presentedViewController())
            screen_->dismissViewController(false);
        ControllerManager::sharedManager().resetForTesting();
        clock_.advance(1);
        driver_.reset();
        screen_.reset();
        window_.reset();
        clock_.advance(1);
    }

    LanguageSettingsViewController *languages() const { return screen_->languageSettingsViewController(); }

    // The server's A/B values for German: the intro test and the test that turns it off; then one
    // fetch to its end.
    void fetchABTests(bool intro, bool gift)
    {
        const devserver::Reply reply = server().control(
            QStringLiteral("ab-values"),
            {{QStringLiteral("language_id"), LanguageTable::kGerman},
             {QStringLiteral("values"), QJsonObject{{QStringLiteral("tutorialSubscription"), intro}, {QStringLiteral("tutorialSubscriptionGift"), gift}}}});
        ASSERT_EQ(reply.status, 200) << reply.body.constData();
        manager().setLastABTestsUpdateTimestamp(0);
        manager().updateABTestsFromFreshStart(false);
        ASSERT_TRUE(waitForPendingWork(clock_));
    }

    // The learner taps a language's row in the open list.
    static void choose(AKLookupsListViewController *list, qint64 language) { chooseDropdownItem(list, language); }
    static bool isShown(AKLookupsListViewController *list) { return isDropdownListShown(list); }

    void openMotherList()
    {
        driver_->tap(languages()->motherLanguageDropdownButton());
        clock_.advance(0.5);
        ASSERT_TRUE(isShown(languages()->motherLanguageDropdownList()));
    }

    // The start button, tapped; the tutorial (or the intro) has come by the end.
    void start()
    {
        driver_->tap(screen_->buttonChooseLanguageComplete());
        clock_.advance(1);
    }

    // The lesson flow unwinds after the tutorial, as its lesson-complete screen does: the screens
    // it registered are dismissed and the root hears onChangeScreen.
    void unwindTutorial()
    {
        kit::ViewController *tutorial = screen_->presentedViewController();
        ASSERT_NE(tutorial, nullptr);
        ControllerManager &controllers = ControllerManager::sharedManager();
        controllers.addController(tutorial->shared_from_this());
        controllers.removeControllers();
        clock_.advance(1);
    }

    // The installation analytics' tutorial step as stored.
    static QString storedTutorialStep() { return InstallationAnalytics::getCurrentInstallationAnalytics().tutorialStep(); }

    Device savedDevice_ = Device::Phone;
    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<StartChooseLangViewController> screen_;
    std::unique_ptr<kit::testing::Driver> driver_;
};

} // namespace firstrun
