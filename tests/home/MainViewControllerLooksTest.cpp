// The home screen on the built sample course with the app's pictures, on every device class: no
// two pins or name labels meet, and screenshots of the first page, the chatbot page and a new
// learner's first page with the tutorial hand (set ZENTRA_SCREENSHOT_DIR to keep the PNGs).
#include "HomeScreenTestSupport.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "kit/controls/Button.h"
#include "kit/controls/PageControl.h"
#include "kit/images/ImageView.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/Label.h"

namespace {

using namespace hometest;

class HomeLooks : public HomeScreenTest, public ::testing::WithParamInterface<Device>
{
protected:
    // Chooses the built sample course, with fifteen categories, instead of the small fixture
    // course.
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        HomeScreenTest::SetUp();
        // Needed before any open(), so that the pins and the flag are built with real pictures.
        useAppResources();
    }
    // Keeps the screenshots of the devices apart, as each file name ends in it.
    QString suffix() const { return kit::Device::name(GetParam()); }
    // Has to run before open(). The list "1" names English, the mother language; tests that skip
    // this call leave the chatbot pin out of sight.
    void showChatBotPin()
    {
        abtests::storeTest(16, true);
        abtests::storeTest(17, true, QStringLiteral("1"));
    }
};

TEST_P(HomeLooks, PinsAndNameLabelsNeverMeet)
{
    showChatBotPin();
    open(GetParam());
    ASSERT_EQ(screen_->categoryList().size(), 15);
    // Each frame carries a name so that a failure can say which two met.
    QList<std::pair<QString, QRectF>> frames;
    for (int i = 0; i < 15; ++i) {
        frames.append({QStringLiteral("pin %1").arg(i), containerOf(tagged(100 + i))->frame()});
        frames.append({QStringLiteral("name %1").arg(i), tagged(300 + i)->frame()});
    }
    frames.append({QStringLiteral("periodic pin"), containerOf(screen_->buttonPeriodicLessonPin())->frame()});
    frames.append({QStringLiteral("periodic name"), tagged(98)->frame()});
    frames.append({QStringLiteral("chatbot pin"), screen_->viewChatBotPin()->frame()});
    frames.append({QStringLiteral("chatbot title"), screen_->chatBotTitleLabel()->frame()});
    const QSizeF screen = kit::Device::screenSize();
    const double bottom = screen_->pageController()->frame().top();
    for (int a = 0; a < frames.size(); ++a) {
        const QRectF &frame = frames[a].second;
        // The page comes from the frame's centre: on a screen 375 points wide a centre at 500
        // gives page 1, and the whole frame must then lie between 375 and 750.
        const int page = int(frame.center().x() / screen.width());
        EXPECT_GE(frame.left(), page * screen.width()) << qPrintable(frames[a].first);
        EXPECT_LE(frame.right(), (page + 1) * screen.width()) << qPrintable(frames[a].first);
        EXPECT_LE(frame.bottom(), bottom) << qPrintable(frames[a].first) << " above the page control";
        // The language button stays in place while the canvas scrolls, so its frame is moved to
        // the page of the pin before the two are compared.
        EXPECT_FALSE(frame.intersects(screen_->viewChooseLanguageButton()->frame().translated(page * screen.width(), 0)))
            << qPrintable(frames[a].first);
        // Starting at a + 1 compares each pair once: 15 pins, 15 names and 4 special frames make
        // 34 frames and 561 pairs.
        for (int b = a + 1; b < frames.size(); ++b)
            EXPECT_FALSE(frame.intersects(frames[b].second)) << qPrintable(frames[a].first) << " and " << qPrintable(frames[b].first);
    }
}

TEST_P(HomeLooks, FirstPage)
{
    open(GetParam());
    clock_.advance(1);
    EXPECT_FALSE(qobject_cast<kit::Button *>(tagged(100))->currentImage().isNull()) << "the category's picture";
    EXPECT_FALSE(screen_->buttonPeriodicLessonPin()->currentImage().isNull());
    EXPECT_FALSE(screen_->imageViewTargetFlag()->image().isNull());
    // Saving is asserted, so a picture that could not be written fails the test.
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("home-first-page-") + suffix())));
}

TEST_P(HomeLooks, ChatBotPage)
{
    showChatBotPin();
    open(GetParam());
    // The chatbot pin is on a later page, so the canvas has to get there before the picture is
    // taken.
    screen_->scrollToPinButton(screen_->buttonChatBotPin());
    clock_.advance(1);
    EXPECT_EQ(screen_->viewChatBotPin()->alpha(), 1.0);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("home-chatbot-page-") + suffix())));
}

TEST_P(HomeLooks, NewLearnersFirstPageWithTheHand)
{
    Util::setUserDefault(Util::getKeyNameFor(0), false);
    open(GetParam());
    // Lets the opening settle while the hand is still bobbing; its step is not done, so it stays.
    clock_.advance(0.7);
    ASSERT_TRUE(screen_->tutorialHand());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("home-new-learner-") + suffix())));
}

INSTANTIATE_TEST_SUITE_P(Devices, HomeLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
