// The typing exercises rendered on each device for English and Arabic learners of Spanish and for
// English learners of Korean and Arabic: the translation exercise with the keyboard of the language
// learnt up, and after a wrong answer, the listening one once revealed. The PNGs go to
// ZENTRA_SCREENSHOT_DIR when it is set.

#include "ExercisePage.h"
#include "support/KeyboardPicture.h"
#include "support/Screenshots.h"

#include "exercises/LessonL2ViewController.h"
#include "exercises/LessonT2ViewController.h"
#include "store/PreferencesManager.h"

#include "kit/testing/Driver.h"
#include "kit/text/Keyboard.h"

using namespace exercisetest;

namespace {

// A screen of screenCases(), and the language learnt (on whose keyboard the answer is typed).
struct TypingCase
{
    ScreenCase screen;
    int target;

    // "phone_en" for Spanish, "phone_en_ko" for another target.
    std::string name() const
    {
        const std::string screenName = screen.name().toStdString();
        return target == LanguageTable::kSpanish ? screenName : screenName + "_" + std::string(LanguageTable::find(target)->languageTagName);
    }
};

void PrintTo(const TypingCase &row, std::ostream *out) { *out << row.name(); }

// Every screen of screenCases() for a learner of Spanish (who types on the English keyboard), then
// an English-speaking learner of Korean and of Arabic on every device.
std::vector<TypingCase> typingCases()
{
    std::vector<TypingCase> rows;
    for (const ScreenCase &screen : screenCases())
        rows.push_back({screen, LanguageTable::kSpanish});
    for (int target : {LanguageTable::kKorean, LanguageTable::kArabic})
        for (kit::Device::Class device : {kit::Device::Class::Phone, kit::Device::Class::Phone4, kit::Device::Class::Pad})
            rows.push_back({{device, LanguageTable::kEnglish}, target});
    return rows;
}

class TypingExerciseScreens : public ExercisePage, public ::testing::WithParamInterface<TypingCase>
{
protected:
    void SetUp() override
    {
        ExercisePage::SetUp();
        PreferencesManager::sharedManager().setPreferenceWithId(2, false);
        setLanguages(GetParam().screen.mother, target());
    }
    int target() const { return GetParam().target; }
    // The keyboard the learner types the language learnt on.
    QString keyboardLanguage() const
    {
        return target() == LanguageTable::kKorean ? QStringLiteral("ko") : target() == LanguageTable::kArabic ? QStringLiteral("ar") : QStringLiteral("en");
    }
    // A few words of the language learnt, typed on the computer's keyboard.
    QString someWords() const
    {
        return target() == LanguageTable::kKorean ? QStringLiteral(" 한 잔 주세요") : target() == LanguageTable::kArabic ? QStringLiteral("شاي من فضلك") : QStringLiteral("Un café, por favor");
    }
    void save(const QString &name)
    {
        const QString file = QStringLiteral("%1-%2").arg(name, QString::fromStdString(GetParam().name()));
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
        auto *screen = show<Screen>(code, quizItem(word, true, code), GetParam().screen.device);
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
    auto *screen = show<LessonT2ViewController>(2, quizItem(10223, true, 2), GetParam().screen.device);
    ASSERT_TRUE(screen);
    kit::testing::Driver driver(*window());
    driver.tap(screen->textViewUserInput());
    ASSERT_TRUE(kit::Keyboard::shared().isVisible());
    kit::KeyboardView *keys = kit::Keyboard::shared().view();
    ASSERT_EQ(keys->layout().language, keyboardLanguage());
    if (keyboardLanguage() == QLatin1String("ko")) {
        // The first syllable on the keys themselves: ㅊ and ㅏ make 차.
        for (const QString &jamo : {QStringLiteral("ㅊ"), QStringLiteral("ㅏ")})
            driver.tap(keys->convertRect(keys->keyFrame(jamo), nullptr).center());
        EXPECT_EQ(screen->textViewUserInput()->text(), QStringLiteral("차"));
        EXPECT_TRUE(container()->buttonContinue()->isEnabled()) << "the exercise heard the typing";
    }
    driver.typeText(someWords());
    driver.advance(0.5);
    ASSERT_TRUE(kit::Keyboard::shared().isVisible());
    // The text view ends above Continue, which stands on the keyboard.
    const QRectF inWindow = screen->textViewUserInput()->convertRect(screen->textViewUserInput()->bounds(), nullptr);
    const QRectF button = container()->buttonContinue()->superview()->convertRect(container()->buttonContinue()->frame(), nullptr);
    EXPECT_LE(inWindow.bottom(), button.top());
    EXPECT_GE(inWindow.top(), 0);
    ASSERT_NO_FATAL_FAILURE(keyboardpicture::expectKeysDrawnWell(window()->renderImage()));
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

INSTANTIATE_TEST_SUITE_P(Screens, TypingExerciseScreens, ::testing::ValuesIn(typingCases()),
                         [](const auto &row) { return row.param.name(); });

} // namespace
