// The word-token and listening exercises rendered on each device, before and after a wrong check:
// English and Arabic learners, and an Arabic answer in its own script and romanised. The PNGs go
// to ZENTRA_SCREENSHOT_DIR when it is set.

#include "ExercisePage.h"
#include "support/Screenshots.h"

#include "exercises/LessonL1ViewController.h"
#include "exercises/LessonT1ViewController.h"
#include "lesson/TokenButton.h"
#include "lesson/TokensViewController.h"
#include "store/PreferencesManager.h"

#include "kit/testing/Driver.h"

#include <tuple>

using namespace exercisetest;
using Device = kit::Device::Class;

namespace {

// One row of the scene table. The mother and target languages go to setLanguages, reversed goes to
// quizItem and phonetic to setPhonetic. The name ends up in both the PNG name and the test name.
struct Scene
{
    const char *name;
    qint64 mother;
    qint64 target;
    bool reversed;
    bool phonetic;
};

// The reversed rows are answered in the target language. "ar-learner" is not reversed, so its
// tokens are in Arabic, the mother language. The last two rows differ in phonetic alone: the same
// Arabic answer in its script and romanised.
const Scene kScenes[] = {
    {"en", LanguageTable::kEnglish, LanguageTable::kSpanish, true, false},
    {"ar-learner", LanguageTable::kArabic, LanguageTable::kSpanish, false, false},
    {"ar-answer", LanguageTable::kEnglish, LanguageTable::kArabic, true, false},
    {"ar-answer-romanised", LanguageTable::kEnglish, LanguageTable::kArabic, true, true},
};

class TokenExerciseScreens : public ExercisePage, public ::testing::WithParamInterface<std::tuple<int, Device, Scene>>
{
protected:
    void SetUp() override
    {
        ExercisePage::SetUp();
        PreferencesManager::sharedManager().setPreferenceWithId(2, false);
    }
    // The ASSERT inside leaves this helper but not the test that called it, so callers wrap the
    // call in ASSERT_NO_FATAL_FAILURE. Code 1 gives a name starting with "t1", any other code
    // "l1".
    void save(const QString &moment)
    {
        const auto &[code, device, scene] = GetParam();
        const QString name = QStringLiteral("%1-%2-%3-%4").arg(code == 1 ? "t1" : "l1", scene.name, kit::Device::name(device), moment);
        ASSERT_TRUE(window()->renderImage().save(screenshotPath(name)));
    }
    // Every token lies inside the exercise's view.
    static void expectInside(LessonT1ViewController *screen)
    {
        // One unit of slack on each side, so that a frame touching the edge does not fail on
        // rounding.
        const QRectF area = screen->view()->bounds().adjusted(-1, -1, 1, 1);
        for (TokenButton *token : screen->getTokenButtons()) {
            // A frame is relative to its superview, so tokens held by another view cannot be
            // compared with this area. Fully transparent tokens are left out too.
            if (token->alpha() > 0 && token->superview() == screen->view()) {
                EXPECT_TRUE(area.contains(token->frame())) << token->getText().toStdString();
            }
        }
    }
};

TEST_P(TokenExerciseScreens, BeforeAndAfterAWrongCheck)
{
    const auto &[code, device, scene] = GetParam();
    setLanguages(scene.mother, scene.target);
    ControllerManager::setPhonetic(scene.phonetic);
    // Both branches give a LessonT1ViewController pointer, since the listening screen derives from
    // the token one. The rest of the test is therefore the same for both.
    LessonT1ViewController *screen = code == 1 ? show<LessonT1ViewController>(code, quizItem(10223, scene.reversed), device)
                                               : show<LessonL1ViewController>(code, quizItem(10223, scene.reversed), device);
    ASSERT_TRUE(screen);
    expectInside(screen);
    ASSERT_NO_FATAL_FAILURE(save(QStringLiteral("before")));

    // The tokens in reverse order: never the sentence.
    kit::testing::Driver driver(*window());
    QList<TokenButton *> tokens = screen->getTokenButtons();
    std::reverse(tokens.begin(), tokens.end());
    for (TokenButton *token : tokens) {
        driver.tap(token);
        driver.advance(0.4);
    }
    // With Arabic as the mother language the answer runs from the right: the first token placed
    // must sit right of the view's middle.
    if (scene.mother == LanguageTable::kArabic) {
        EXPECT_GT(screen->tokensViewController()->targetTokenButtons().first()->frame().center().x(), screen->view()->bounds().center().x());
    }
    tapButton();
    // Three seconds pass before the solution row is looked for and the second picture is taken.
    clock_.advance(3);
    EXPECT_FALSE(container()->lessonViewController()->isCorrectAnswer());
    ASSERT_TRUE(screen->solutionRowView());
    // The learner's row holds all its tokens, whichever way the answer runs.
    EXPECT_GT(screen->solutionRowView()->bounds().width(), 0);
    expectInside(screen);
    // The solution's tokens are a separate list, checked here whatever their alpha or superview.
    for (TokenButton *token : screen->solutionTokenButtons())
        EXPECT_TRUE(screen->view()->bounds().adjusted(-1, -1, 1, 1).contains(token->frame())) << token->getText().toStdString();
    ASSERT_NO_FATAL_FAILURE(save(QStringLiteral("after")));
}

// Two exercises (1 for tokens, 5 for listening) on three devices in four scenes make 24 tests.
INSTANTIATE_TEST_SUITE_P(Screens, TokenExerciseScreens,
                         ::testing::Combine(::testing::Values(1, 5), ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                                            ::testing::ValuesIn(kScenes)),
                         [](const ::testing::TestParamInfo<std::tuple<int, Device, Scene>> &row) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names, hence the replaced hyphens: "ar-answer" becomes "ar_answer".
                             QString name = QStringLiteral("%1_%2_%3")
                                                .arg(std::get<0>(row.param) == 1 ? "T1" : "L1", kit::Device::name(std::get<1>(row.param)),
                                                     std::get<2>(row.param).name);
                             return name.replace(u'-', u'_').toStdString();
                         });

} // namespace
