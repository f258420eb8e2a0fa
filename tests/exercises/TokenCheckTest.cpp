// The check of the token exercises, driven as a learner drives it: tokens tapped into the answer
// with the test driver, Check tapped on the container. The answer string, the outcome the container
// hears, the colour passes, the solution row and its slide, auto-continue, the word audio that
// follows the check, and the listening exercise's reveal.

#include "ExercisePage.h"

#include "exercises/LessonL1ViewController.h"
#include "exercises/LessonT1ViewController.h"
#include "lesson/TokenButton.h"
#include "lesson/TokensViewController.h"
#include "store/PreferencesManager.h"
#include "toolkit/labels/DefaultLabel.h"

#include "kit/layers/Layer.h"
#include "kit/media/AudioPlayer.h"
#include "kit/testing/Driver.h"

using namespace exercisetest;

namespace {


// Sentences of our own: a long one whose short last word may be left out, a distractor one letter
// away from one of its words, and one with a word twice in two spellings.
constexpr int kLong = 990001;
// The answer row offers this sentence's tokens as "pan." and "Pan,", which differ in case and
// punctuation, so a test can put each in the other's place.
constexpr int kRepeated = 990003;

// Blue is what colourOf() gives for a background that matches none of the three verdict colours,
// so a token the check has not coloured counts as Blue.
enum Colour { Blue, Green, Orange, Red };

// Fixture whose helpers are called in a fixed order: page() shows the exercise and makes the
// driver, place() taps words into the answer, check() judges them. Times in the tests run on the
// virtual clock and count from check(), which has already used 0.01 s of them.
class TokenCheck : public ExercisePage
{
protected:
    // Each id has a row in both the English and the Spanish table, which makes the pair a
    // translation. No constant names 990002: its "hermana" is the word one letter away from
    // "hermano" that a case places on the page of kLong.
    QString extraContent() const override
    {
        return QStringLiteral(
            "INSERT INTO word_sentence_en (id, text, phonetic, category) VALUES "
            "(990001, 'My brother eats a red apple in the kitchen today.', NULL, 'sentence'), "
            "(990002, 'My sister drinks water.', NULL, 'sentence'), (990003, 'Bread, water and bread.', NULL, 'sentence');"
            "INSERT INTO word_sentence_es (id, text, phonetic, category) VALUES "
            "(990001, 'Mi hermano come una manzana roja en la cocina hoy.', NULL, 'sentence'), "
            "(990002, 'Mi hermana bebe agua.', NULL, 'sentence'), (990003, 'Pan, agua y pan.', NULL, 'sentence');");
    }
    void SetUp() override
    {
        ExercisePage::SetUp();
        // Sound effects are on, while auto-play and auto-continue are off, so the page stays in
        // place after a check and its colours and rows can be read. Tests that need other settings
        // change them before calling page().
        setPreference(kSoundEffects, true);
        setPreference(kAutoPlay, false);
        setPreference(kAutoContinue, false);
    }

    template <class Screen = LessonT1ViewController>
    Screen *page(int word, bool reversed = true, int code = 1)
    {
        // The exercise code has to suit the screen type: 1 goes with the default screen, and the
        // listening tests pass 5 with LessonL1ViewController. A failed show returns null and makes
        // no driver, so callers assert the result before they place anything.
        Screen *screen = show<Screen>(code, quizItem(word, reversed));
        if (screen)
            driver_ = std::make_unique<kit::testing::Driver>(*window());
        return screen;
    }
    // Taps the source tokens with these texts into the answer, in order.
    void place(LessonT1ViewController *screen, const QStringList &words)
    {
        // This is a local copy from which each tapped token is erased, so a word listed twice
        // takes two different tokens. The isMoved() test skips tokens that an earlier place() call
        // has already put into the answer.
        QList<TokenButton *> free = screen->getTokenButtons();
        for (const QString &word : words) {
            auto found = std::find_if(free.begin(), free.end(), [&](TokenButton *t) { return t->getText() == word && !t->isMoved(); });
            // A fatal assertion can only stand in a function returning void and leaves just that
            // function, which is why place() and check() return nothing. Words are compared
            // exactly, so "favor" would not find "favor.".
            ASSERT_NE(found, free.end()) << word.toStdString();
            driver_->tap(*found);
            // Gives the tapped token time to reach the answer before the next tap.
            driver_->advance(0.4);
            free.erase(found);
        }
    }
    // Taps Check and lets the validator answer.
    void check()
    {
        // The button is enabled only while the answer holds a token, so check() must follow
        // place().
        ASSERT_TRUE(container()->buttonContinue()->isEnabled());
        tapButton();
        clock_.advance(0.01);
    }
    static Colour colourOf(const LessonViewController *screen, const TokenButton *token)
    {
        const QColor colour = token->backgroundColor();
        if (colour == screen->correctAnswerBackgroundColor())
            return Green;
        if (colour == screen->almostAnswerColor())
            return Orange;
        if (colour == screen->wrongAnswerBackgroundColor())
            return Red;
        return Blue;
    }
    static QList<Colour> coloursOf(const LessonViewController *screen, const QList<TokenButton *> &tokens)
    {
        QList<Colour> colours;
        for (TokenButton *token : tokens)
            colours << colourOf(screen, token);
        return colours;
    }

    std::unique_ptr<kit::testing::Driver> driver_;
};

// A tolerated answer is also a correct one: an exact answer is true and false in the two flags, a
// near miss true and true, a wrong one false and false. The value of shakes is read only when
// solutionRow is true.
struct CheckCase
{
    const char *name;
    int word;
    QStringList answer;
    bool correct;
    bool tolerated;
    // Read 0.32 s after Check, with the other list following at 0.63 s. The rows below give equal
    // lists, so the later pass must keep the colours of the first.
    QList<Colour> firstPass;
    // After every pass.
    QList<Colour> colours;
    bool solutionRow;
    bool shakes;
};

// GoogleTest calls this to print a failing row by its name instead of dumping its bytes.
void PrintTo(const CheckCase &c, std::ostream *os) { *os << c.name; }

class CheckOutcomes : public TokenCheck, public ::testing::WithParamInterface<CheckCase>
{
};

TEST_P(CheckOutcomes, ColoursTheAnswerAndShowsTheSolutionUnlessExact)
{
    const CheckCase &c = GetParam();
    QList<bool> heard;
    auto *screen = page(c.word);
    ASSERT_TRUE(screen);
    place(screen, c.answer);
    check();
    EXPECT_EQ(container()->lessonViewController()->isCorrectAnswer(), c.correct);
    EXPECT_EQ(screen->getTolerance(), c.tolerated);
    clock_.advance(0.31);
    EXPECT_EQ(coloursOf(screen, screen->targetTokenButtons()), c.firstPass);
    // The source area is empty.
    for (TokenButton *token : screen->getTokenButtons()) {
        // getTokenButtons() still lists the tokens that were moved into the answer, so those are
        // skipped and only the leftovers have to be invisible.
        if (!token->isMoved()) {
            EXPECT_EQ(token->alpha(), 0) << token->getText().toStdString();
        }
    }
    clock_.advance(0.31);
    EXPECT_EQ(coloursOf(screen, screen->targetTokenButtons()), c.colours);
    // Stops here on a mismatch, since the lines below use the row without another null check.
    ASSERT_EQ(screen->solutionRowView() != nullptr, c.solutionRow);
    if (!c.solutionRow)
        return;
    // The shake is seen as an animation on the row's layer. It marks a wrong answer; a tolerated
    // one gets the row without it. It must be read before the clock moves on to the slide.
    EXPECT_EQ(!screen->solutionRowView()->layer()->animationKeys().isEmpty(), c.shakes);
    // The expected answer, green and still invisible above the answer area, slides into its place
    // while the learner's row shrinks and fades below it.
    const QList<TokenButton *> solution = screen->solutionTokenButtons();
    EXPECT_EQ(texts(solution), screen->solutionWords());
    EXPECT_EQ(solution.first()->alpha(), 0);
    // Taken before the slide, because the solution ends where the learner's row now stands. With
    // that row at 200 and 60 high, the solution starts at 140 and ends at 200.
    const double learnerTop = screen->solutionRowView()->frame().top();
    EXPECT_NEAR(solution.first()->frame().top(), learnerTop - screen->solutionRowView()->frame().height(), 1);
    clock_.advance(1.3);
    EXPECT_EQ(solution.first()->alpha(), 1);
    EXPECT_NEAR(solution.first()->frame().top(), learnerTop, 1);
    EXPECT_EQ(screen->solutionRowView()->alpha(), 0.5);
    EXPECT_EQ(screen->solutionRowView()->transform(), QTransform::fromScale(0.7, 0.7));
    // Compares with the last solution token, not the first, so the check also covers a solution
    // that wraps onto several lines.
    EXPECT_GT(screen->solutionRowView()->frame().top(), solution.last()->frame().bottom());
    for (TokenButton *token : solution)
        EXPECT_EQ(colourOf(screen, token), Green);
}

// Ten words cut at the blanks, with the full stop kept on "hoy.". mid(0, 9) drops that last word,
// and mid(2) leaves the eight that follow "hermano".
const QStringList kLongSentence{"Mi", "hermano", "come", "una", "manzana", "roja", "en", "la", "cocina", "hoy."};

// Orange alone does not bring the solution row. "hermana" is tolerated and shows it, while the
// swapped "pan." and "Pan," count as exact and do not, though both are orange. A missing last word
// leaves nine green tokens and no row either.
INSTANTIATE_TEST_SUITE_P(
    Answers, CheckOutcomes,
    ::testing::Values(
        CheckCase{"Exact", 10223, {"Un", "té,", "por", "favor."}, true, false, {Green, Green, Green, Green}, {Green, Green, Green, Green}, false, false},
        // Without its last short word the answer is within the tolerance, every token in its place.
        CheckCase{"ToleratedInPlace", kLong, kLongSentence.mid(0, 9), true, true, QList<Colour>(9, Green), QList<Colour>(9, Green), false, false},
        // One letter off: orange where it differs, then the solution row without shaking.
        CheckCase{"ToleratedWithADifferentWord",
                  kLong,
                  QStringList{"Mi", "hermana"} + kLongSentence.mid(2),
                  true,
                  true,
                  QList<Colour>{Green, Orange} + QList<Colour>(8, Green),
                  QList<Colour>{Green, Orange} + QList<Colour>(8, Green),
                  true,
                  false},
        // Exact once case and punctuation are set aside, but the spellings stand swapped.
        CheckCase{"ExactWithSwappedSpellings", kRepeated, {"pan.", "agua", "y", "Pan,"}, true, false, {Orange, Green, Green, Orange},
                  {Orange, Green, Green, Orange}, false, false},
        CheckCase{"Wrong", 10223, {"Un", "café,", "por", "favor."}, false, false, {Green, Red, Green, Green}, {Green, Red, Green, Green}, true, true}));

TEST_F(TokenCheck, AWrongAnswerIsWrittenInWhite)
{
    auto *screen = page(10223);
    ASSERT_TRUE(screen);
    place(screen, {"Un", "café,", "por", "favor."});
    check();
    clock_.advance(0.31);
    EXPECT_EQ(coloursOf(screen, screen->targetTokenButtons()), (QList<Colour>{Green, Red, Green, Green}));
    // The white text applies to the whole answer, the three green tokens as well as the red one.
    for (TokenButton *token : screen->targetTokenButtons())
        EXPECT_EQ(token->titleLabel()->textColor(), QColor(Qt::white));
}

TEST_F(TokenCheck, TheAnswerStringHasABlankAfterEachWordButNoneInJapanese)
{
    auto *spanish = page(10223);
    ASSERT_TRUE(spanish);
    place(spanish, {"Un", "té,", "por", "favor."});
    check();
    // Four words give four blanks, so the string ends in one after "favor.".
    EXPECT_EQ(spanish->answer(), QStringLiteral("Un té, por favor. "));

    setLanguages(LanguageTable::kEnglish, LanguageTable::kJapanese);
    ControllerManager::setPhonetic(false);
    auto *japanese = page(10223);
    ASSERT_TRUE(japanese);
    // Places the page's own solution words, so the test does not depend on how the Japanese
    // sentence is cut into tokens.
    place(japanese, japanese->initialSolutionTextWords());
    check();
    EXPECT_EQ(japanese->answer(), QStringLiteral("お茶をください。"));
    EXPECT_TRUE(japanese->isCorrectAnswer());
    EXPECT_FALSE(japanese->getTolerance());
}

TEST_F(TokenCheck, CheckIsOfferedWhileTheAnswerHoldsAToken)
{
    auto *screen = page(10223);
    ASSERT_TRUE(screen);
    EXPECT_FALSE(container()->buttonContinue()->isEnabled());
    place(screen, {"por"});
    EXPECT_TRUE(container()->buttonContinue()->isEnabled());
    // Tapping a token in the answer sends it back, which here empties the answer.
    driver_->tap(screen->tokensViewController()->targetTokenButtons().first());
    driver_->advance(0.4);
    EXPECT_FALSE(container()->buttonContinue()->isEnabled());
}

TEST_F(TokenCheck, ARebuiltBoardWithdrawsCheckUntilATokenIsPlacedAgain)
{
    // An Arabic answer's board is rebuilt by the phonetic toggle and its answer emptied: an empty
    // answer must not be judged.
    setLanguages(LanguageTable::kEnglish, LanguageTable::kArabic);
    // Starts in Arabic script, so that phonetic() below switches to the Latin form and the same
    // token is then found as "shāy".
    ControllerManager::setPhonetic(false);
    auto *screen = page(10223);
    ASSERT_TRUE(screen);
    place(screen, {"شاي"});
    EXPECT_TRUE(container()->buttonContinue()->isEnabled());
    screen->phonetic();
    EXPECT_TRUE(screen->tokensViewController()->targetTokenButtons().isEmpty());
    EXPECT_FALSE(container()->buttonContinue()->isEnabled());
    place(screen, {"shāy"});
    EXPECT_TRUE(container()->buttonContinue()->isEnabled());
}

TEST_F(TokenCheck, AnExactAnswerContinuesAfterOneSecondOrOnlyEnablesContinueOverTheReportForm)
{
    setPreference(kAutoContinue, true);
    auto *screen = page(10223);
    ASSERT_TRUE(screen);
    place(screen, {"Un", "té,", "por", "favor."});
    check();
    // With the 0.01 s of check() this is 0.96 s, just before the one-second continue; the next
    // step reaches 1.06 s, just after it.
    clock_.advance(0.95);
    EXPECT_FALSE(container()->isQuizDone());
    clock_.advance(0.1);
    EXPECT_TRUE(container()->isQuizDone());
    // Nothing plays after it: the auto-continue replaces the word's audio.
    clock_.advance(3);
    EXPECT_FALSE(playing().endsWith(QStringLiteral("/10223.mp3"))) << playing().toStdString();

    // The learner is writing a report: the page stays, Continue is offered.
    auto *reporting = page(10223);
    ASSERT_TRUE(reporting);
    place(reporting, {"Un", "té,", "por", "favor."});
    check();
    // The form opens after Check, so the one-second wait is already running when it appears. At
    // its end the page must not move on and only the button becomes enabled.
    reporting->onBugReportTap(reporting->bugReportButton());
    EXPECT_FALSE(container()->buttonContinue()->isEnabled());
    clock_.advance(1.05);
    EXPECT_FALSE(container()->isQuizDone());
    EXPECT_TRUE(container()->buttonContinue()->isEnabled());
}

TEST_F(TokenCheck, TheWordPlaysAfterTheFeedbackUnlessTheLearnerContinuedOrHeardItAlready)
{
    setPreference(kSoundEffects, false); // the feedback lasts 0.3 s
    for (const bool continueFirst : {false, true}) {
        SCOPED_TRACE(continueFirst ? "continued" : "stayed");
        auto *screen = page(10223);
        ASSERT_TRUE(screen);
        place(screen, {"Un", "café,", "por", "favor."});
        check();
        // 0.26 s after Check, still within the 0.3 s of feedback. The 0.1 s step below leads to
        // 0.36 s, when the word plays unless Continue was tapped in between.
        clock_.advance(0.25);
        EXPECT_FALSE(playing().endsWith(QStringLiteral("/10223.mp3")));
        // The same button serves as Check and Continue, so this second tap continues.
        if (continueFirst)
            tapButton();
        clock_.advance(0.1);
        EXPECT_EQ(playing().endsWith(QStringLiteral("/10223.mp3")), !continueFirst) << playing().toStdString();
    }

    auto *tapped = page(10223);
    ASSERT_TRUE(tapped);
    // Playing the word by hand before the check is what keeps it from playing again afterwards.
    // The sound is stopped at once so that the last expectation cannot mistake it for one started
    // by the check.
    driver_->tap(tapped->soundPlayButton());
    AudioMng::sharedInstance().stopAudio();
    place(tapped, {"Un", "café,", "por", "favor."});
    check();
    clock_.advance(0.4);
    EXPECT_FALSE(playing().endsWith(QStringLiteral("/10223.mp3"))) << playing().toStdString();
}

TEST_F(TokenCheck, TheCheckFreezesTheBoardAndThePhoneticButton)
{
    setLanguages(LanguageTable::kEnglish, LanguageTable::kKorean);
    ControllerManager::setPhonetic(false);
    auto *screen = page(10223);
    ASSERT_TRUE(screen);
    place(screen, {"차"});
    check();
    // After the check the toggle is ignored, so the form stays non-phonetic and the board is not
    // rebuilt.
    screen->phonetic();
    EXPECT_FALSE(ControllerManager::isPhonetic());
    const QStringList before = texts(screen->getTokenButtons());
    driver_->tap(screen->getTokenButtons().last());
    driver_->advance(0.4);
    EXPECT_EQ(texts(screen->tokensViewController()->targetTokenButtons()), QStringList{"차"});
    EXPECT_EQ(texts(screen->getTokenButtons()), before);
}

// ---- The listening exercise ----

TEST_F(TokenCheck, ListeningRevealsTheQuestionOnceTheSolutionRowHasSlidIn)
{
    auto *screen = page<LessonL1ViewController>(10223, true, 5);
    ASSERT_TRUE(screen);
    EXPECT_EQ(container()->defaultLabelTitle()->text(), MultiLang::localizedStringForKey(QStringLiteral("LESSON_L_TITLE")));
    EXPECT_EQ(screen->defaultLabelQuestion()->alpha(), 0);
    EXPECT_EQ(screen->defaultLabelQuestion()->text(), QStringLiteral("A tea, please."));
    EXPECT_TRUE(screen->defaultLabelQuestion()->subviews().empty());
    // The page played the sentence although the learner answers in the target language.
    EXPECT_TRUE(playing().endsWith(QStringLiteral("/10223.mp3")));
    // A wrong answer brings the solution row, and the reveal waits for its slide: still hidden at
    // 1.36 s after Check, shown at 1.66 s and fully opaque by 2.36 s.
    place(screen, {"Un", "café,", "por", "favor."});
    check();
    clock_.advance(1.35);
    EXPECT_FALSE(screen->isQuestionShown());
    clock_.advance(0.3);
    EXPECT_TRUE(screen->isQuestionShown());
    clock_.advance(0.7);
    EXPECT_EQ(screen->defaultLabelQuestion()->alpha(), 1);
    EXPECT_EQ(screen->soundPlayButton()->frame().x(), -7);
    // No word audio follows the check.
    EXPECT_FALSE(playing().endsWith(QStringLiteral("/10223.mp3")));
}

TEST_F(TokenCheck, ListeningRevealsAtTheEndOfTheFirstPassWithoutARowAndContinuesInTheTutorial)
{
    setPreference(kAutoContinue, true);
    // The tutorial state has to be set before page() builds the board, because it decides the
    // order of the tokens.
    manager().setIsTutorialIntro(true);
    manager().setTutorialIntroItems({quizItem(10223, false, 5)});
    auto *screen = page<LessonL1ViewController>(10223, false, 5);
    ASSERT_TRUE(screen);
    EXPECT_EQ(container()->defaultLabelTitle()->text(), MultiLang::localizedStringForKey(QStringLiteral("LESSON_LB_TITLE")));
    // The tutorial keeps the sentence's order.
    place(screen, {"A", "tea,", "please."});
    check();
    // An exact answer has no row to wait for, so the question shows at 0.36 s, right after the
    // first pass. The next step reaches 1.06 s, past the one-second auto-continue.
    clock_.advance(0.35);
    EXPECT_TRUE(screen->isQuestionShown());
    EXPECT_FALSE(screen->solutionRowView());
    clock_.advance(0.7);
    EXPECT_TRUE(container()->isQuizDone());
}

TEST_F(TokenCheck, ListeningWithTheQuestionInTheTargetLanguageKeepsTheFormOfThePagesStart)
{
    setLanguages(LanguageTable::kEnglish, LanguageTable::kKorean);
    ControllerManager::setPhonetic(false);
    auto *screen = page<LessonL1ViewController>(10223, false, 5);
    ASSERT_TRUE(screen);
    // The toggle changes the shared form and with it questionText(), while the label keeps the
    // Korean script it was given when the page was built.
    screen->phonetic();
    EXPECT_TRUE(ControllerManager::isPhonetic());
    EXPECT_EQ(screen->questionText(), QStringLiteral("cha han jan juseyo."));
    EXPECT_EQ(screen->defaultLabelQuestion()->text(), QStringLiteral("차 한 잔 주세요."));
}

} // namespace
