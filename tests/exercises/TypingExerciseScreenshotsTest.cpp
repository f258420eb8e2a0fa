// The typing exercises rendered on each device for English and Arabic learners: the translation
// exercise with the keyboard up and after a wrong answer, the listening one once revealed. The PNGs
// go to ZENTRA_SCREENSHOT_DIR when it is set.

#include "ExercisePage.h"
#include "support/Screenshots.h"

#include "exercises/LessonL2ViewController.h"
#include "exercises/LessonT2ViewController.h"
#include "store/PreferencesManager.h"

#include "kit/testing/Driver.h"
#include "kit/text/Keyboard.h"

using namespace exercisetest;

namespace {

class TypingExerciseScreens : public ExercisePage, public ::testing::WithParamInterface<ScreenCase>
{
protected:
    void SetUp() override
    {
        ExercisePage::SetUp();
        PreferencesManager::sharedManager().setPreferenceWithId(2, false);
        setLanguages(GetParam().mother, LanguageTable::kSpanish);
    }
    void save(const QString &name)
    {
        const QString file = QStringLiteral("%1-%2").arg(name, GetParam().name());
        ASSERT_TRUE(window()->renderImage().save(screenshotPath(file)));
    }
    // What the learner must read lies inside the exercise's view and, while typing, above the
    // button that stands over the keyboard.
    static void expectInside(LessonT2ViewController *screen, const kit::View *view)
    {
        EXPECT_TRUE(screen->view()->bounds().adjusted(-1, -1, 1, 1).contains(view->frame()));
    }
    // A wrong answer, checked, its solution slid in.
    template <class Screen>
    Screen *checkedWrong(int code, int word)
    {
        auto *screen = show<Screen>(code, quizItem(word, true, code), GetParam().device);
        if (!screen)
            return nullptr;
        kit::testing::Driver driver(*window());
        driver.tap(screen->textViewUserInput());
        driver.typeText(QStringLiteral("la leche con azúcar"));
        driver.advance(0.3);
        tapButton();
        clock_.advance(3);
        return screen;
    }
};

TEST_P(TypingExerciseScreens, TranslationWithTheKeyboardUp)
{
    auto *screen = show<LessonT2ViewController>(2, quizItem(10223, true, 2), GetParam().device);
    ASSERT_TRUE(screen);
    kit::testing::Driver driver(*window());
    driver.tap(screen->textViewUserInput());
    driver.typeText(QStringLiteral("Un café, por favor"));
    driver.advance(0.5);
    ASSERT_TRUE(kit::Keyboard::shared().isVisible());
    // The text view ends above Continue, which stands on the keyboard.
    const QRectF inWindow = screen->textViewUserInput()->convertRect(screen->textViewUserInput()->bounds(), nullptr);
    const QRectF button = container()->buttonContinue()->superview()->convertRect(container()->buttonContinue()->frame(), nullptr);
    EXPECT_LE(inWindow.bottom(), button.top());
    EXPECT_GE(inWindow.top(), 0);
    ASSERT_NO_FATAL_FAILURE(save(QStringLiteral("t2-keyboard")));
}

TEST_P(TypingExerciseScreens, TranslationAfterAWrongAnswer)
{
    auto *screen = checkedWrong<LessonT2ViewController>(2, 10223);
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->solutionLabel());
    expectInside(screen, screen->solutionLabel());
    expectInside(screen, screen->answerLabel());
    ASSERT_NO_FATAL_FAILURE(save(QStringLiteral("t2-wrong")));
}

TEST_P(TypingExerciseScreens, ListeningRevealed)
{
    auto *screen = checkedWrong<LessonL2ViewController>(11, 10223);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->isQuestionShown());
    ASSERT_TRUE(screen->solutionLabel());
    expectInside(screen, screen->solutionLabel());
    expectInside(screen, screen->defaultLabelQuestion());
    ASSERT_NO_FATAL_FAILURE(save(QStringLiteral("l2-revealed")));
}

INSTANTIATE_TEST_SUITE_P(Screens, TypingExerciseScreens, ::testing::ValuesIn(screenCases()), screenCaseName);

} // namespace
