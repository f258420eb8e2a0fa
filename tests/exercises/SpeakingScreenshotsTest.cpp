// The speaking exercise rendered on each device for English and Arabic learners of American
// English: ready, listening (halo, dots and what is heard so far), a wrong attempt with its words
// marked, and the right answer with the translation revealed. The PNGs go to ZENTRA_SCREENSHOT_DIR
// when it is set.

#include "SpeakingPage.h"
#include "support/Screenshots.h"

#include "kit/layers/PulsingHaloLayer.h"

using namespace exercisetest;
using Device = kit::Device::Class;

namespace {

class SpeakingScreens : public SpeakingExercise, public ::testing::WithParamInterface<ScreenCase>
{
protected:
    void SetUp() override
    {
        SpeakingExercise::SetUp();
        useTarget(GetParam().mother, LanguageTable::kAmericanEnglish);
    }
    void save(const QString &name)
    {
        const QString file = QStringLiteral("speaking-%1-%2").arg(name, GetParam().name());
        ASSERT_TRUE(window()->renderImage().save(screenshotPath(file)));
    }
    // What the learner reads and taps lies inside the exercise's view.
    static void expectInside(LessonRViewController *screen, const kit::View *view)
    {
        EXPECT_TRUE(screen->view()->bounds().adjusted(-1, -1, 1, 1).contains(view->frame())) << qPrintable(view->objectName());
    }
};

TEST_P(SpeakingScreens, ReadyListeningWrongAndRight)
{
    auto *screen = showSpeaking(GetParam().device);
    ASSERT_TRUE(screen);
    for (const kit::View *view : {static_cast<const kit::View *>(screen->defaultLabelQuestion()), static_cast<const kit::View *>(screen->buttonRecord()),
                                  static_cast<const kit::View *>(screen->buttonSkip()), static_cast<const kit::View *>(screen->recordTapErrorView()),
                                  static_cast<const kit::View *>(screen->labelUserInput()), static_cast<const kit::View *>(screen->imageViewSpeechBubble())})
        expectInside(screen, view);
    EXPECT_LT(screen->recordTapErrorView()->frame().bottom(), screen->buttonRecord()->frame().top());
    save(QStringLiteral("ready"));

    // Listening: a second into a wrong sentence, whose words are marked once it ends.
    kit::MicrophoneInput::setTestInputFile(spoken(QStringLiteral("A tea, please."), QStringLiteral("tea.wav")));
    kit::testing::Driver driver(*window());
    const QPointF at = driver.centerOf(screen->buttonRecord());
    driver.touchDown(at);
    advance(clock_, 1.5, 0.1);
    ASSERT_TRUE(waitForPendingWork(clock_));
    EXPECT_TRUE(screen->isRecording());
    EXPECT_DOUBLE_EQ(screen->recordFeedbackAnimationLayer()->opacity(), 1.0);
    EXPECT_FALSE(screen->labelUserInput()->text().isEmpty()) << "a partial result";
    save(QStringLiteral("listening"));
    clock_.advance(0.5);
    driver.touchUp(at);
    ASSERT_TRUE(waitForPendingWork(clock_));
    clock_.advance(1.3);
    EXPECT_EQ(screen->recordTries(), 2);
    save(QStringLiteral("wrong"));

    say(screen, spoken(QStringLiteral("A coffee, please."), QStringLiteral("coffee.wav")));
    clock_.advance(2);
    EXPECT_EQ(screen->labelUserInput()->text(), screen->correctMotherText());
    save(QStringLiteral("right"));
}

INSTANTIATE_TEST_SUITE_P(Devices, SpeakingScreens, ::testing::ValuesIn(screenCases()), screenCaseName);

// The cloud recogniser's mark once a press has made it, with the hint of a press too short.
TEST_F(SpeakingExercise, CloudRecogniserAndHint)
{
    useTarget(LanguageTable::kEnglish, LanguageTable::kSpanish, false);
    for (const Device device : {Device::Phone, Device::Pad}) {
        auto *screen = showSpeaking(device);
        ASSERT_TRUE(screen);
        kit::testing::Driver(*window()).tap(screen->buttonRecord());
        clock_.advance(0.5);
        EXPECT_FALSE(screen->imageViewNuanceLogo()->isHidden());
        EXPECT_TRUE(screen->view()->bounds().contains(screen->imageViewNuanceLogo()->frame()));
        ASSERT_TRUE(window()->renderImage().save(screenshotPath(QStringLiteral("speaking-cloud-en-%1").arg(kit::Device::name(device)))));
        clock_.advance(5);
    }
}

} // namespace
