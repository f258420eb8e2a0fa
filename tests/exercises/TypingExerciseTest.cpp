// The typing exercises on real course words, typed through the test driver: the placeholder that is
// the text view's own text, the return key, Check while there is text, the answer sent as typed,
// the three outcomes with the solution's slide, the word audio after the check, and the listening
// twin's hidden question, its sound and its word comparison of an almost-right answer.

#include "ExercisePage.h"

#include "exercises/LessonL2ViewController.h"
#include "exercises/LessonT2ViewController.h"
#include "store/PreferencesManager.h"
#include "toolkit/labels/DefaultLabel.h"
#include "toolkit/graphics/ColorIOUtilities.h"

#include "kit/controls/Button.h"
#include "kit/layers/Layer.h"
#include "kit/media/AudioPlayer.h"
#include "kit/testing/Driver.h"
#include "kit/text/Keyboard.h"

#include <QKeyEvent>
#include <QTextEdit>

using namespace exercisetest;

namespace {

// Course word ids. The id also names the word's sound file, so 486 plays a path ending in
// "/486.mp3".
constexpr int kCoffee = 486;
constexpr int kTea = 489;

kit::AudioPlayer *player() { return AudioMng::sharedInstance().getAudioPlayer(); }

// The path of the sound playing now, or an empty string when there is no player or it is silent.
// Tests compare with QString() to assert silence.
QString playing()
{
    kit::AudioPlayer *audio = player();
    return audio && audio->isPlaying() ? audio->path() : QString();
}

// Shared fixture of the typing tests. A test opens a screen with page(), which also creates the
// driver, then uses type() and check(). Time moves when a test advances it, so the delays asserted
// below add up from the check.
class TypingExercise : public ExercisePage
{
protected:
    void SetUp() override
    {
        ExercisePage::SetUp();
        // Known starting values, set after the base set-up. With auto-continue off, an exact
        // answer leaves the page in place to be inspected; tests that need another value change it
        // before opening their page.
        setPreference(kSoundEffects, true);
        setPreference(kAutoPlay, false);
        setPreference(kAutoContinue, false);
    }

    // Opens a word's exercise and returns its screen, or null if it could not be shown, which
    // callers assert. A reversed item asks in the mother language and is answered in the target
    // one. The code must suit the screen class: 2 with the default one, 11 with
    // LessonL2ViewController.
    template <class Screen = LessonT2ViewController>
    Screen *page(int word, bool reversed = true, int code = 2, kit::Device::Class device = kit::Device::Class::Phone)
    {
        Screen *screen = show<Screen>(code, quizItem(word, reversed, code), device);
        // The driver is tied to a window, so it is renewed for each page shown. On failure the
        // previous driver, if any, stays.
        if (screen)
            driver_ = std::make_unique<kit::testing::Driver>(*window());
        return screen;
    }
    // Taps the text view (which starts editing) and types, one commit per character.
    void type(LessonT2ViewController *screen, const QString &text)
    {
        // Return ends editing, so a later call may have to tap again; while the view is still
        // being edited the tap is skipped.
        if (!screen->textViewUserInput()->isFirstResponder())
            driver_->tap(screen->textViewUserInput());
        ASSERT_TRUE(driver_->typeText(text));
    }
    void backspace(LessonT2ViewController *screen)
    {
        // The key goes straight to the inner QTextEdit instead of through the driver. sendEvent
        // delivers it before returning, so the event can live on the stack.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
        QCoreApplication::sendEvent(screen->textViewUserInput()->textEdit(), &press);
    }
    bool checkOffered() const { return container()->buttonContinue()->isEnabled(); }
    // Taps Check and lets the validator answer.
    void check()
    {
        ASSERT_TRUE(checkOffered());
        tapButton();
        // A hundredth of a second is enough for the verdict and leaves the feedback at its start.
        // Later delays count from here: a test that advances 0.95 more stands at 0.96 s after the
        // tap.
        clock_.advance(0.01);
    }

    // Null until page() has succeeded, so type() needs a page first.
    std::unique_ptr<kit::testing::Driver> driver_;
};

// ---- The placeholder and typing ----

TEST_F(TypingExercise, ThePlaceholderIsTheTextUntilTheLearnerStartsTyping)
{
    auto *screen = page(kCoffee);
    ASSERT_TRUE(screen);
    kit::TextView *text = screen->textViewUserInput();
    const QString placeholder = MultiLang::localizedStringForKey(QStringLiteral("LESSON_TYPE_IN_")) + QLatin1Char(' ') +
                                MultiLang::getTargetLanguageString();
    EXPECT_EQ(screen->textViewPlaceholderText(), placeholder);
    EXPECT_EQ(text->text(), placeholder);
    EXPECT_EQ(text->textColor(), IOUtilities::whiteColorWithAlpha(0.7));
    EXPECT_FALSE(screen->isTextViewPlaceholderHidden());
    // The text view is not empty here, but the placeholder does not count as an answer.
    EXPECT_FALSE(checkOffered());
    EXPECT_EQ(container()->defaultLabelTitle()->text(), MultiLang::localizedStringForKey(QStringLiteral("LESSON_T1_TITLE")));

    // Starting to edit swaps the placeholder for an empty text and the dimmed white for the full
    // one, before a character is typed.
    driver_->tap(text);
    EXPECT_TRUE(screen->isTextViewPlaceholderHidden());
    EXPECT_EQ(text->text(), QString());
    EXPECT_EQ(text->textColor(), QColor(Qt::white));
    clock_.advance(0.3);
    EXPECT_TRUE(kit::Keyboard::shared().isVisible());
    // The page follows the keyboard: Continue stands right above it.
    EXPECT_LT(container()->buttonContinue()->frame().bottom() + container()->view()->frame().top(), kit::Keyboard::shared().frame().top());
}

TEST_F(TypingExercise, CheckRaisedAboveTheKeyboardTakesTheLearnersTap)
{
    auto *screen = page(kCoffee);
    ASSERT_TRUE(screen);
    // The page has settled: nothing moves on it any more.
    clock_.advance(5);
    ASSERT_NO_FATAL_FAILURE(type(screen, QStringLiteral("Un café")));
    clock_.advance(1);
    ASSERT_TRUE(kit::Keyboard::shared().isVisible());
    // The button has risen over the exercise's area: the tap is the button's, not the page's.
    driver_->tap(container()->buttonContinue());
    // Both flags must be set, which shows that the tap reached Check and did not end in the page
    // beneath it.
    clock_.advance(0.01);
    EXPECT_TRUE(screen->isQuizCompleted());
    EXPECT_TRUE(container()->isAnswerChecked());
}

TEST_F(TypingExercise, ASpaceIsAnAnswerSentAsTypedAndReturnOnAnEmptyTextBringsThePlaceholderBack)
{
    auto *screen = page(kCoffee);
    ASSERT_TRUE(screen);
    // A lone space is not trimmed: it enables Check and comes back unchanged as the answer.
    type(screen, QStringLiteral(" "));
    EXPECT_TRUE(checkOffered());
    check();
    EXPECT_EQ(screen->answer(), QStringLiteral(" "));
    // After the check the learner can no longer edit the text.
    EXPECT_FALSE(screen->textViewUserInput()->isUserInteractionEnabled());

    auto *empty = page(kCoffee);
    ASSERT_TRUE(empty);
    // Return is not inserted as a line break. On an empty text it ends editing, which restores the
    // placeholder and leaves Check disabled.
    type(empty, QStringLiteral("\n"));
    clock_.advance(0.3);
    EXPECT_FALSE(empty->isTextViewPlaceholderHidden());
    EXPECT_EQ(empty->textViewUserInput()->text(), empty->textViewPlaceholderText());
    EXPECT_FALSE(empty->textViewUserInput()->isFirstResponder());
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
    EXPECT_FALSE(checkOffered());
}

TEST_F(TypingExercise, ReturnOnATextOnlyHidesTheKeyboardAndDeletingEverythingShowsThePlaceholder)
{
    auto *screen = page(kCoffee);
    ASSERT_TRUE(screen);
    // The same key after "el" ends editing too, but the text stays and can still be checked.
    type(screen, QStringLiteral("el\n"));
    clock_.advance(0.3);
    EXPECT_EQ(screen->textViewUserInput()->text(), QStringLiteral("el"));
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
    EXPECT_TRUE(checkOffered());

    // type() taps the view again here. Since the text is the learner's and not the placeholder,
    // editing resumes without clearing it and the letter is appended.
    type(screen, QStringLiteral("l"));
    EXPECT_EQ(screen->textViewUserInput()->text(), QStringLiteral("ell"));
    // Three deletions empty "ell". The last one ends editing by itself: the placeholder returns
    // and the keyboard goes, with no return key pressed.
    for (int i = 0; i < 3; ++i)
        backspace(screen);
    clock_.advance(0.3);
    EXPECT_EQ(screen->textViewUserInput()->text(), screen->textViewPlaceholderText());
    EXPECT_FALSE(screen->isTextViewPlaceholderHidden());
    EXPECT_FALSE(kit::Keyboard::shared().isVisible());
    EXPECT_FALSE(checkOffered());
}

struct AlignmentCase
{
    const char *name;
    qint64 mother;
    qint64 target;
    bool reversed;
    bool phonetic;
    // The alignment before the view is tapped, then the one once editing has started.
    kit::TextAlignment placeholder;
    kit::TextAlignment typed;
};

// Makes GoogleTest print the case's name in its messages instead of the raw bytes of the struct.
void PrintTo(const AlignmentCase &c, std::ostream *os) { *os << c.name; }

class Alignment : public TypingExercise, public ::testing::WithParamInterface<AlignmentCase>
{
};

TEST_P(Alignment, ThePlaceholderFollowsTheMotherLanguageAndTheTextTheAnswers)
{
    const AlignmentCase &c = GetParam();
    // The languages and the phonetic setting come before page(), so that the screen is built with
    // them.
    setLanguages(c.mother, c.target);
    ControllerManager::setPhonetic(c.phonetic);
    auto *screen = page(kCoffee, c.reversed);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->textViewUserInput()->textAlignment(), c.placeholder);
    // The tap alone changes the alignment; nothing has to be typed.
    driver_->tap(screen->textViewUserInput());
    EXPECT_EQ(screen->textViewUserInput()->textAlignment(), c.typed);
}

using TA = kit::TextAlignment;
// The placeholder is right-aligned for an Arabic mother language. The typed text is right-aligned
// when the answer is in Arabic script, so an Arabic learner answering in Spanish goes from right
// to left, and a romanised Arabic answer stays left.
INSTANTIATE_TEST_SUITE_P(
    Languages, Alignment,
    ::testing::Values(AlignmentCase{"EnglishLearnerOfSpanish", LanguageTable::kEnglish, LanguageTable::kSpanish, true, false, TA::Left, TA::Left},
                      AlignmentCase{"ArabicLearnerAnswersInArabic", LanguageTable::kArabic, LanguageTable::kSpanish, false, false, TA::Right, TA::Right},
                      AlignmentCase{"ArabicLearnerAnswersInSpanish", LanguageTable::kArabic, LanguageTable::kSpanish, true, false, TA::Right, TA::Left},
                      AlignmentCase{"ArabicAnswerInItsScript", LanguageTable::kEnglish, LanguageTable::kArabic, true, false, TA::Left, TA::Right},
                      AlignmentCase{"ArabicAnswerRomanised", LanguageTable::kEnglish, LanguageTable::kArabic, true, true, TA::Left, TA::Left},
                      AlignmentCase{"JapaneseAnswer", LanguageTable::kEnglish, LanguageTable::kJapanese, true, false, TA::Left, TA::Left}));

// ---- The outcomes ----

struct OutcomeCase
{
    const char *name;
    QString typed;
    bool correct;
    // Accepted although not exact. Such an answer is correct and still has its solution revealed.
    bool tolerated;
    // Whether the solution slides in over the answer; if not, the typed text stays in the text
    // view.
    bool reveal;
    bool jiggle;
};

void PrintTo(const OutcomeCase &c, std::ostream *os) { *os << c.name; }

class Outcomes : public TypingExercise, public ::testing::WithParamInterface<OutcomeCase>
{
};

TEST_P(Outcomes, AnExactAnswerStaysInPlaceOtherwiseTheSolutionSlidesIntoItsPlace)
{
    const OutcomeCase &c = GetParam();
    auto *screen = page(kCoffee);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->solutionText(), QStringLiteral("el café"));
    type(screen, c.typed);
    // Taken before the check, because the answer label is placed relative to the text view as it
    // stood while typing.
    const QRectF textFrame = screen->textViewUserInput()->frame();
    check();
    EXPECT_EQ(screen->answer(), c.typed);
    EXPECT_EQ(container()->lessonViewController()->isCorrectAnswer(), c.correct);
    EXPECT_EQ(screen->getTolerance(), c.tolerated);
    // Wrong is tested first, so tolerance chooses between two colours for a correct answer only.
    const QColor colour = !c.correct ? screen->wrongAnswerTextColor() : c.tolerated ? screen->almostAnswerColor() : screen->correctAnswerTextColor();

    if (!c.reveal) {
        // About 0.32 s after the check the text view itself has taken the outcome's colour, and
        // neither label has been created.
        clock_.advance(0.31);
        EXPECT_EQ(screen->textViewUserInput()->text(), c.typed);
        EXPECT_EQ(screen->textViewUserInput()->textColor(), colour);
        EXPECT_FALSE(screen->answerLabel());
        EXPECT_FALSE(screen->solutionLabel());
        return;
    }
    // The text view is emptied; the answer lies over where it was typed, the solution invisible
    // above it at the gap.
    EXPECT_EQ(screen->textViewUserInput()->text(), QString());
    kit::Label *answer = screen->answerLabel();
    kit::Label *solution = screen->solutionLabel();
    ASSERT_TRUE(answer && solution);
    const QRectF a = answer->frame();
    EXPECT_EQ(answer->text(), c.typed);
    // The label is inset by 9 on the left and right and lowered by 4, hence a width smaller by 18.
    EXPECT_EQ(a.topLeft(), textFrame.topLeft() + QPointF(9, 4));
    EXPECT_EQ(a.width(), textFrame.width() - 18);
    EXPECT_EQ(solution->text(), QStringLiteral("el café"));
    // The solution starts one label height plus a gap of 10 higher: for an answer at y 100 with
    // height 40 it starts at y 50.
    EXPECT_EQ(solution->frame(), QRectF(a.x(), a.y() - a.height() - 10, a.width(), a.height()));
    EXPECT_EQ(solution->alpha(), 0);
    EXPECT_EQ(solution->textColor(), screen->correctAnswerBackgroundColor());

    clock_.advance(0.33);
    EXPECT_EQ(answer->textColor(), colour);
    // Only a wrong answer shakes.
    EXPECT_EQ(answer->layer()->presentation().transform.dx() != 0, c.jiggle);
    // At about 0.89 s the solution is still invisible; at about 1.59 s it has taken the answer's
    // place.
    clock_.advance(0.55);
    EXPECT_EQ(solution->alpha(), 0);
    clock_.advance(0.7);
    EXPECT_EQ(solution->alpha(), 1);
    EXPECT_EQ(solution->frame(), a);
    EXPECT_EQ(answer->alpha(), 0.5);
    EXPECT_EQ(answer->transform(), QTransform::fromScale(0.7, 0.7));
    // The answer, shrunk to 0.7 and half faded, now sits 5 below its former bottom edge with its
    // left edge kept. The comparison has a tolerance because the scaled frame is computed in
    // floating point.
    EXPECT_NEAR(answer->frame().top(), a.top() + a.height() + 5, 0.01);
    EXPECT_NEAR(answer->frame().left(), a.left(), 0.01);
}

// Against "el café", a missing accent still counts as exact, one letter too many is tolerated, and
// another word is wrong. These are the three paths: nothing revealed, revealed without a shake,
// revealed with one.
INSTANTIATE_TEST_SUITE_P(Answers, Outcomes,
                         ::testing::Values(OutcomeCase{"ExactWithoutTheAccent", QStringLiteral("el cafe"), true, false, false, false},
                                           OutcomeCase{"OneLetterTooMany", QStringLiteral("el caffe"), true, true, true, false},
                                           OutcomeCase{"AnotherWord", QStringLiteral("la leche"), false, false, true, true}));

TEST_F(TypingExercise, AnExactAnswerContinuesAfterOneSecondOrOnlyEnablesContinueOverTheReportForm)
{
    setPreference(kAutoContinue, true);
    auto *screen = page(kCoffee);
    ASSERT_TRUE(screen);
    type(screen, QStringLiteral("el café"));
    check();
    // With the 0.01 s spent in check(), the page must still be there at 0.96 s and be done at 1.06
    // s, which brackets the one-second delay.
    clock_.advance(0.95);
    EXPECT_FALSE(container()->isQuizDone());
    clock_.advance(0.1);
    EXPECT_TRUE(container()->isQuizDone());
    clock_.advance(3);
    EXPECT_FALSE(playing().endsWith(QStringLiteral("/486.mp3"))) << playing().toStdString();

    auto *reporting = page(kCoffee);
    ASSERT_TRUE(reporting);
    type(reporting, QStringLiteral("el café"));
    check();
    // The report form is opened after the check, while the delay is running. At 1.06 s the
    // exercise must then not have moved on by itself, but Continue is enabled for the learner.
    reporting->onBugReportTap(reporting->bugReportButton());
    clock_.advance(1.05);
    EXPECT_FALSE(container()->isQuizDone());
    EXPECT_TRUE(container()->buttonContinue()->isEnabled());
}

TEST_F(TypingExercise, TheWordPlaysAfterTheFeedbackUnlessTheLearnerContinuedOrHeardItAlready)
{
    setPreference(kSoundEffects, false); // the feedback lasts 0.3 s
    for (const bool continueFirst : {false, true}) {
        SCOPED_TRACE(continueFirst ? "continued" : "stayed");
        auto *screen = page(kCoffee);
        ASSERT_TRUE(screen);
        // Shown without audio: the learner answers in the target language and auto-play is off.
        EXPECT_EQ(playing(), QString());
        type(screen, QStringLiteral("la leche"));
        check();
        // At 0.26 s the feedback is still running, so the word must not have started. Continuing
        // at this point has to cancel it.
        clock_.advance(0.25);
        EXPECT_EQ(playing(), QString());
        if (continueFirst)
            tapButton();
        // At 0.36 s the feedback is over: the word plays if the learner stayed and is absent if
        // they continued.
        clock_.advance(0.1);
        EXPECT_EQ(playing().endsWith(QStringLiteral("/486.mp3")), !continueFirst) << playing().toStdString();
    }

    auto *tapped = page(kCoffee);
    ASSERT_TRUE(tapped);
    // Listening before the check is enough to drop the later playback. The sound is stopped at
    // once, so that anything heard after the check could only be a new start.
    driver_->tap(tapped->soundPlayButton());
    AudioMng::sharedInstance().stopAudio();
    type(tapped, QStringLiteral("la leche"));
    check();
    clock_.advance(0.4);
    EXPECT_EQ(playing(), QString());
}

TEST_F(TypingExercise, ThePhoneticToggleSwitchesTheQuestionBeforeTheCheckOnly)
{
    setLanguages(LanguageTable::kEnglish, LanguageTable::kKorean);
    ControllerManager::setPhonetic(false);
    // Not reversed: the question is the Korean word and the answer is typed in English.
    auto *screen = page(kCoffee, false);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->questionText(), QStringLiteral("커피"));
    // The page plays the word: the learner answers in the mother language.
    EXPECT_TRUE(lastPlayed().endsWith(QStringLiteral("/486.mp3"))) << lastPlayed().toStdString();
    // Before the check the toggle rewrites the question from script to romanised and leaves the
    // untouched placeholder alone.
    screen->phonetic();
    EXPECT_EQ(screen->questionText(), QStringLiteral("keopi"));
    EXPECT_EQ(screen->textViewUserInput()->text(), screen->textViewPlaceholderText());
    type(screen, QStringLiteral("coffee"));
    check();
    EXPECT_TRUE(screen->isCorrectAnswer());
    // After the check the same call changes neither the setting nor the question.
    screen->phonetic();
    EXPECT_TRUE(ControllerManager::isPhonetic());
    EXPECT_EQ(screen->questionText(), QStringLiteral("keopi"));
}

TEST_F(TypingExercise, AReversedPhoneticAnswerShowsTheRomanisedSolutionAndTakesTheScriptToo)
{
    setLanguages(LanguageTable::kEnglish, LanguageTable::kKorean);
    ControllerManager::setPhonetic(true);
    auto *screen = page(kCoffee);
    ASSERT_TRUE(screen);
    // The setting is romanised, yet the answer typed in Korean script is accepted.
    type(screen, QStringLiteral("커피"));
    check();
    EXPECT_TRUE(screen->isCorrectAnswer());

    auto *wrong = page(kCoffee);
    ASSERT_TRUE(wrong);
    // A wrong answer brings up the solution, which follows the phonetic setting: "keopi" and not
    // the script.
    type(wrong, QStringLiteral("mul"));
    check();
    ASSERT_TRUE(wrong->solutionLabel());
    EXPECT_EQ(wrong->solutionLabel()->text(), QStringLiteral("keopi"));
}

// ---- The listening twin ----

TEST_F(TypingExercise, ListeningRevealsTheQuestionOnceTheSolutionHasSlidIn)
{
    auto *screen = page<LessonL2ViewController>(kTea, true, 11);
    ASSERT_TRUE(screen);
    // The question label already holds its text but is fully transparent, so the learner has the
    // sound alone to go by.
    EXPECT_EQ(screen->defaultLabelQuestion()->alpha(), 0);
    EXPECT_EQ(screen->defaultLabelQuestion()->text(), QStringLiteral("tea"));
    EXPECT_TRUE(screen->defaultLabelQuestion()->subviews().empty());
    // Played although the learner answers in the target language.
    EXPECT_TRUE(lastPlayed().endsWith(QStringLiteral("/489.mp3"))) << lastPlayed().toStdString();
    // One letter more than "té" makes the answer tolerated, so the solution slides in first and
    // the question has to wait for it.
    type(screen, QStringLiteral("el tes"));
    check();
    EXPECT_TRUE(screen->isCorrectAnswer());
    EXPECT_TRUE(screen->getTolerance());
    ASSERT_TRUE(screen->solutionLabel());
    EXPECT_EQ(screen->solutionLabel()->text(), QStringLiteral("el té"));
    // Hidden at 1.46 s and shown at 1.56 s: the reveal falls between the two, when the solution is
    // already opaque. The question's own fade has finished by 2.26 s.
    clock_.advance(1.45);
    EXPECT_FALSE(screen->isQuestionShown());
    clock_.advance(0.1);
    EXPECT_TRUE(screen->isQuestionShown());
    EXPECT_EQ(screen->solutionLabel()->alpha(), 1);
    clock_.advance(0.7);
    EXPECT_EQ(screen->defaultLabelQuestion()->alpha(), 1);
    EXPECT_EQ(screen->soundPlayButton()->frame().x(), -7);
    // Nothing plays after the check.
    EXPECT_EQ(playing(), QString());
}

TEST_F(TypingExercise, ListeningShowsTheQuestionAtOnceForAnExactAnswer)
{
    auto *screen = page<LessonL2ViewController>(kTea, true, 11);
    ASSERT_TRUE(screen);
    // The capital and the missing accent are ignored, so the answer is exact. With no solution to
    // slide in, the question shows as soon as the verdict is there.
    type(screen, QStringLiteral("El te"));
    check();
    EXPECT_TRUE(screen->isCorrectAnswer());
    EXPECT_FALSE(screen->getTolerance());
    EXPECT_TRUE(screen->isQuestionShown());
    EXPECT_FALSE(screen->solutionLabel());
}

TEST_F(TypingExercise, ListeningPlaysAtNormalSpeedFromItsButtonAndSlowOnlyFromTheSlowControl)
{
    auto *screen = page<LessonL2ViewController>(kTea, true, 11);
    ASSERT_TRUE(screen);
    // Repeated taps must not alternate between speeds: each of the three starts the word again at
    // rate 1.
    for (int tap = 0; tap < 3; ++tap) {
        driver_->tap(screen->soundPlayButton());
        ASSERT_TRUE(player());
        EXPECT_TRUE(playing().endsWith(QStringLiteral("/489.mp3")));
        EXPECT_EQ(player()->rate(), 1) << tap;
        clock_.advance(0.1);
    }
    driver_->tap(screen->slowPlayButton());
    EXPECT_TRUE(playing().endsWith(QStringLiteral("/489.mp3")));
    EXPECT_LT(player()->rate(), 1);
}

TEST_F(TypingExercise, ListeningsPhoneticToggleChangesTheSolutionButNotTheHiddenQuestion)
{
    setLanguages(LanguageTable::kEnglish, LanguageTable::kKorean);
    ControllerManager::setPhonetic(false);
    auto *screen = page<LessonL2ViewController>(kCoffee, false, 11);
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->defaultLabelQuestion()->text(), QStringLiteral("커피"));
    // The word's text switches to romanised, but the label, still hidden, keeps the script it was
    // given at the start.
    screen->phonetic();
    EXPECT_EQ(screen->questionText(), QStringLiteral("keopi"));
    EXPECT_EQ(screen->defaultLabelQuestion()->text(), QStringLiteral("커피"));

    // The toggle above left the phonetic setting on, so this page opens romanised and its solution
    // reads "keopi". Switching the two parts round would change what is expected here.
    auto *reversed = page<LessonL2ViewController>(kCoffee, true, 11);
    ASSERT_TRUE(reversed);
    type(reversed, QStringLiteral("mul"));
    check();
    ASSERT_TRUE(reversed->solutionLabel());
    EXPECT_EQ(reversed->solutionLabel()->text(), QStringLiteral("keopi"));
}

struct WordsCase
{
    const char *name;
    QString solution;
    QString typed;
    // Zero-based position among the solution's words, or -1 when no word counts as different.
    qsizetype differing;
};

void PrintTo(const WordsCase &c, std::ostream *os) { *os << c.name; }

// The comparison is a static function, so these cases need no page, window or clock.
class AlmostRightWords : public ::testing::TestWithParam<WordsCase>
{
};

TEST_P(AlmostRightWords, TheFirstWordThatDiffersBeyondCaseAccentsAndPunctuation)
{
    EXPECT_EQ(LessonL2ViewController::firstDifferingWord(GetParam().solution, GetParam().typed), GetParam().differing);
}

// For "el té" against "el tes" word 0 matches and word 1 differs, giving 1. A solution word with
// no counterpart also counts, so "el" alone gives 1, while words typed beyond the end of the
// solution do not. An answer in the other script yields -1 as well.
INSTANTIATE_TEST_SUITE_P(Words, AlmostRightWords,
                         ::testing::Values(WordsCase{"CaseAccentsPunctuation", "¡Claro, enseguida!", "claro enseguida", -1},
                                           WordsCase{"OneWordMoreAtTheEnd", "el té", "el te caliente", -1},
                                           WordsCase{"OneWordFewer", "el té", "el", 1},
                                           WordsCase{"OneLetterMore", "el té", "el tes", 1},
                                           WordsCase{"ArabicScriptAgainstRomanised", "شاي", "shay", -1}));

} // namespace
