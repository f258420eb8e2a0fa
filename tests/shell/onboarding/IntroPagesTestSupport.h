#pragma once

// The intro as the first-run screen shows it: presented without animation over a bare host in a
// device's window, on the sample course (or on the small fixture course, which has no pictures),
// with an installation whose analytics record the pages reached.

#include "server/ServerTestSupport.h"

#include "AppServices.h"
#include "kit/foundation/Device.h"
#include "kit/screens/ViewController.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"
#include "server/Installation.h"
#include "shell/ControllerManager.h"
#include "shell/onboarding/IntroViewController.h"
#include "toolkit/foundation/ArrayIOUtilities.h"

#include <gtest/gtest.h>
#include <deque>
#include <memory>

namespace introtest {

using Device = kit::Device::Class;

inline constexpr qint64 kEnglish = 1;
inline constexpr qint64 kGerman = 2;
inline constexpr qint64 kArabic = 22;

class IntroTest : public servertest::ServerTest
{
protected:
    bool onSampleCourse() const override { return sampleCourse_; }
    void SetUp() override
    {
        servertest::ServerTest::SetUp();
        AppServices::install();
        savedDevice_ = kit::Device::current();
        MultiLang::setMotherLanguage(kEnglish);
        MultiLang::setTargetLanguage(kGerman);
        ControllerManager::sharedManager().resetForTesting();
        UserManager::sharedManager().setControllerManager(&ControllerManager::sharedManager());
        Installation::createInstallation();
        UserManager::sharedManager().loadManager();
    }
    void TearDown() override
    {
        close();
        kit::Device::setCurrent(savedDevice_);
        servertest::ServerTest::TearDown();
    }
    // Ends the intro and its window (a table's row opens the next one).
    void close()
    {
        IOUtilities::setRandomSource(nullptr);
        if (host_ && host_->presentedViewController())
            host_->dismissViewController(false);
        intro_.reset();
        driver_.reset();
        host_.reset();
        window_.reset();
        clock_.advance(1);
        ControllerManager::sharedManager().resetForTesting();
        UserManager::sharedManager().setControllerManager(&ControllerManager::sharedManager());
        UserManager::sharedManager().setAbCounterStepsQueue({});
    }

    // The intro made with the host's bounds and shown, as the first-run screen does.
    void open(Device device = Device::Phone)
    {
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        host_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(host_);
        window_->makeKeyAndVisible();
        driver_ = std::make_unique<kit::testing::Driver>(*window_);
        ControllerManager::sharedManager().setIsIntro(true);
        UserManager::sharedManager().setAbCounterStepsQueue({});
        intro_ = std::make_shared<IntroViewController>(host_->view()->bounds());
        host_->presentViewController(intro_, false);
        clock_.advance(0.1);
    }

    double width() const { return intro_->view()->bounds().width(); }
    kit::ScrollView *scroll() const { return intro_->scrollViewContent(); }
    int shownPage() const { return intro_->pageControlContent()->currentPage(); }
    // Jumps to a page at once (the scroll view's delegate hears one offset).
    void jumpTo(int page) { scroll()->setContentOffset(QPointF(page * width(), 0)); }
    void scrollTo(double x) { scroll()->setContentOffset(QPointF(x, 0)); }
    // Moves to a page through ten offsets between, as a drag or the page buttons do.
    void glideTo(int page)
    {
        const double from = scroll()->contentOffset().x();
        const double to = page * width();
        for (int step = 1; step < 10; ++step)
            scrollTo(from + (to - from) * step / 10);
        scrollTo(to);
    }
    // The steps of the A/B counter waiting to be sent, in report order: a page reports
    // page + 3 (the closing page 13).
    static QList<int> reportedSteps() { return UserManager::sharedManager().abCounterStepsQueue(); }

    // Draws come from the list in order (each cut below its bound); then zero.
    void setDraws(std::initializer_list<qsizetype> draws)
    {
        auto queue = std::make_shared<std::deque<qsizetype>>(draws);
        IOUtilities::setRandomSource([queue](qsizetype bound) {
            if (queue->empty())
                return qsizetype(0);
            const qsizetype value = queue->front();
            queue->pop_front();
            return value % bound;
        });
    }

    bool sampleCourse_ = true;
    Device savedDevice_ = Device::Phone;
    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<kit::ViewController> host_;
    std::unique_ptr<kit::testing::Driver> driver_;
    std::shared_ptr<IntroViewController> intro_;
};

} // namespace introtest
