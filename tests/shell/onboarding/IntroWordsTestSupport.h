#pragma once

// The intro's word pages as a new learner meets them: English learning German on the built sample
// course (or the small fixture course, to take words away), the intro presented in a window of a
// device, a guest on the local server for the page reports. Random draws (bubble places, pushes)
// come from a seeded generator; time runs on the virtual clock.

#include "server/LocalServerTest.h"
#include "support/Screenshots.h"

#include "AppServices.h"
#include "shell/onboarding/IntroViewController.h"
#include "shell/onboarding/WordBubbleLabel.h"
#include "store/MultiLang.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include "kit/foundation/Device.h"
#include "kit/physics/DynamicAnimator.h"
#include "kit/physics/DynamicBehaviors.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

namespace introwords {

using Device = kit::Device::Class;
constexpr double kFrame = 1.0 / 60;

class IntroWordsTest : public servertest::LocalServerTest
{
protected:
    bool onSampleCourse() const override { return sampleCourse_; }
    void SetUp() override
    {
        servertest::LocalServerTest::SetUp();
        AppServices::install();
        savedDevice_ = kit::Device::current();
        MultiLang::setMotherLanguage(LanguageTable::kEnglish);
        MultiLang::setTargetLanguage(LanguageTable::kGerman);
        registerGuest(LanguageTable::kEnglish, LanguageTable::kGerman);
        seed(1);
    }
    void TearDown() override
    {
        closeIntro();
        IOUtilities::setRandomSource({});
        kit::Device::setCurrent(savedDevice_);
        servertest::LocalServerTest::TearDown();
    }

    // Every random draw from here on comes from a generator of this seed.
    static void seed(unsigned value)
    {
        auto generator = std::make_shared<std::mt19937>(value);
        IOUtilities::setRandomSource([generator](qsizetype bound) { return qsizetype((*generator)() % quint64(bound)); });
    }

    void openIntro(Device device = Device::Phone)
    {
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        root_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        intro_ = std::make_shared<IntroViewController>(root_->view()->bounds());
        root_->presentViewController(intro_, false);
        driver_ = std::make_unique<kit::testing::Driver>(*window_);
    }
    void closeIntro()
    {
        driver_.reset();
        intro_.reset();
        root_.reset();
        window_.reset();
        // Let what the intro queued run out while nothing of it is left.
        clock_.advance(0.1);
        EXPECT_TRUE(waitForPendingWork(clock_));
    }

    double width() const { return intro_->view()->bounds().width(); }
    double height() const { return intro_->view()->bounds().height(); }
    kit::ScrollView *scroll() const { return intro_->scrollViewContent(); }
    static QList<WordBubbleLabel *> bubbles()
    {
        QList<WordBubbleLabel *> live;
        for (const QPointer<WordBubbleLabel> &bubble : IntroViewController::wordBubbles())
            if (bubble)
                live << bubble.data();
        return live;
    }
    static QList<QRectF> bubbleFrames()
    {
        QList<QRectF> frames;
        for (WordBubbleLabel *bubble : bubbles())
            frames << bubble->frame();
        return frames;
    }
    // The pushes given so far, in the order they were added.
    QList<std::shared_ptr<kit::PushBehavior>> pushes() const
    {
        QList<std::shared_ptr<kit::PushBehavior>> found;
        for (const auto &behavior : intro_->physicsAnimator()->behaviors())
            if (auto push = std::dynamic_pointer_cast<kit::PushBehavior>(behavior))
                found << push;
        return found;
    }
    std::shared_ptr<kit::CollisionBehavior> collision() const
    {
        for (const auto &behavior : intro_->physicsAnimator()->behaviors())
            if (auto found = std::dynamic_pointer_cast<kit::CollisionBehavior>(behavior))
                return found;
        return nullptr;
    }

    // Slides the content to the page as the page buttons do (every offset on the way is told).
    void slideToPage(int page)
    {
        scroll()->setContentOffset(QPointF(page * width(), 0), true);
        clock_.advance(0.5);
    }

    bool sampleCourse_ = true;
    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<kit::ViewController> root_;
    std::shared_ptr<IntroViewController> intro_;
    std::unique_ptr<kit::testing::Driver> driver_;
    Device savedDevice_ = Device::Phone;
};

} // namespace introwords
