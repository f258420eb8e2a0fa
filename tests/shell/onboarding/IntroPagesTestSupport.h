#pragma once

// The intro as the first-run screen shows it: presented without animation over a bare host in a
// device's window, on the sample course (or on the small fixture course, which has no pictures),
// with an installation whose analytics record the pages reached.

#include "server/ServerTestSupport.h"
#include "support/ScreenWindow.h"

#include "AppServices.h"
#include "kit/foundation/Device.h"
#include "kit/screens/ViewController.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"
#include "server/Installation.h"
#include "shell/ControllerManager.h"
#include "shell/onboarding/IntroViewController.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/foundation/ArrayIOUtilities.h"

#include <gtest/gtest.h>
#include <deque>
#include <memory>

namespace introtest {

using Device = kit::Device::Class;

class IntroTest : public servertest::ServerTest, protected ScreenWindow
{
protected:
    bool onSampleCourse() const override { return sampleCourse_; }
    void SetUp() override
    {
        servertest::ServerTest::SetUp();
        AppServices::install();
        MultiLang::setMotherLanguage(LanguageTable::kEnglish);
        MultiLang::setTargetLanguage(LanguageTable::kGerman);
        ControllerManager::sharedManager().resetForTesting();
        UserManager::sharedManager().setControllerManager(&ControllerManager::sharedManager());
        Installation::createInstallation();
        UserManager::sharedManager().loadManager();
    }
    void TearDown() override
    {
        close();
        servertest::ServerTest::TearDown();
    }
    // Ends the intro and its window (a table's row opens the next one).
    void close()
    {
        IOUtilities::setRandomSource(nullptr);
        if (host_ && host_->presentedViewController())
            host_->dismissViewController(false);
        intro_.reset();
        closeWindow();
        clock_.advance(1);
        ControllerManager::sharedManager().resetForTesting();
        UserManager::sharedManager().setControllerManager(&ControllerManager::sharedManager());
        UserManager::sharedManager().setAbCounterStepsQueue({});
    }

    // The intro made with the host's bounds and shown, as the first-run screen does.
    void open(Device device = Device::Phone)
    {
        openWindow(device);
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
    std::shared_ptr<IntroViewController> intro_;
};

} // namespace introtest
