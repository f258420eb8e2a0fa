// The word-token translation exercise on real course words: its token lists with the distractor's
// words and the shuffle, the question and the board it builds, its audio, the hint wiggle, the
// phonetic toggle and what the first-run tutorial reads of it.

#include "ExercisePage.h"

#include "exercises/LessonT1ViewController.h"
#include "lesson/TokenButton.h"
#include "lesson/TokensViewController.h"
#include "store/PreferencesManager.h"
#include "toolkit/labels/DefaultLabel.h"

#include "kit/controls/Button.h"
#include "kit/services/Analytics.h"
#include "kit/layers/Layer.h"
#include "kit/media/AudioPlayer.h"

using namespace exercisetest;

namespace {

class WordTokenExercise : public ExercisePage
{
protected:
    void SetUp() override
    {
        ExercisePage::SetUp();
        // Preference 1 is auto-play, which AppearanceAudio sets for each of its cases. With it
        // off, a page answered in the target language starts silent, so tests that expect silence
        // do not depend on a value stored earlier.
        PreferencesManager::sharedManager().setPreferenceWithId(1, false);
    }
    // Puts the manager in tutorial mode with a single item. Call it before show(), with the same
    // word and direction that show() gets, as the tests here do.
    void startTutorial(const QVariantMap &item)
    {
        manager().setIsTutorialIntro(true);
        manager().setTutorialIntroItems({item});
    }
};

// One board to build and the token lists it must give. With reversed set the answer is in the
// target language: word 10223 then gives Spanish tokens, otherwise English ones.
struct TokenCase
{
    const char *name;
    qint64 mother;
    qint64 target;
    int word;
    bool reversed;
    bool tutorial;
    // Scripted random draws, used in order: the first chooses the distractor word, the later ones
    // drive the shuffle. An empty list leaves the tokens unshuffled, the answer's words first and
    // the distractor's after them.
    QList<qsizetype> draws;
    // Expected tokensWords(): the text list, then the phonetic one where there is one. Empty means
    // the answer's own words, which the test then takes from the page.
    QList<QStringList> lists;
    // The distractor's words before duplicates are dropped. In the Spanish case four words are
    // listed here, yet just "café," joins the four of the answer, which makes five tokens.
    QStringList other;
};

void PrintTo(const TokenCase &c, std::ostream *os) { *os << c.name; }

class TokenLists : public WordTokenExercise, public ::testing::WithParamInterface<TokenCase>
{
};

TEST_P(TokenLists, AnswerWordsWithTheDistractorsWordsShuffled)
{
    const TokenCase &c = GetParam();
    setLanguages(c.mother, c.target);
    scriptDraws(c.draws);
    if (c.tutorial)
        startTutorial(quizItem(c.word, c.reversed));
    auto *screen = show<LessonT1ViewController>(1, quizItem(c.word, c.reversed));
    ASSERT_TRUE(screen);
    // No lists here: the answer's words alone, text and phonetic, in sentence order.
    QList<QStringList> expected = c.lists;
    if (expected.isEmpty())
        expected = {screen->initialSolutionTextWords(), screen->initialSolutionPhoneticWords()};
    EXPECT_EQ(screen->tokensWords(), expected);
    // Needed for the fallback above: lists read from the page would match themselves even if they
    // were empty, so the board must also hold at least two tokens.
    EXPECT_GT(screen->tokensTextWords().size(), 1);
    EXPECT_EQ(screen->initialOtherTextWords(), c.other);
    // The board shows the list in use, one token per word, and as many answer slots.
    EXPECT_EQ(texts(screen->getTokenButtons()), screen->tokensTextWords());
    // Slots are counted from the tokens, not from the answer. The Spanish case has a four-word
    // answer but five tokens, so it needs five slots and a wrong answer using up the whole board
    // still has room.
    EXPECT_EQ(screen->tokensViewController()->targetTokenPlaceholderViews().size(), screen->tokensTextWords().size());
}

INSTANTIATE_TEST_SUITE_P(
    Words, TokenLists,
    ::testing::Values(
        // Draw 0 picks the next word as distractor; its "Un", "por" and "favor." are tokens already.
        TokenCase{"SpanishSentence", LanguageTable::kEnglish, LanguageTable::kSpanish, 10223, true, false, {}, {{"Un", "té,", "por", "favor.", "café,"}},
                  {"Un", "café,", "por", "favor."}},
        TokenCase{"MotherLanguageAnswer", LanguageTable::kEnglish, LanguageTable::kSpanish, 10223, false, false, {}, {{"A", "tea,", "please.", "coffee,"}},
                  {"A", "coffee,", "please."}},
        // A sentence answered in Japanese gets no distractor words.
        TokenCase{"JapaneseSentence", LanguageTable::kEnglish, LanguageTable::kJapanese, 10223, true, false, {}, {}, {}},
        // One Korean word always gets them; text and phonetic lists share one permutation (draw 1
        // swaps the first two of both).
        TokenCase{"KoreanWord", LanguageTable::kEnglish, LanguageTable::kKorean, 484, true, false, {0, 1}, {{"설탕", "물"}, {"seoltang", "mul"}}, {"설탕"}},
        // The tutorial keeps the sentence order whatever the draws, and adds no distractor.
        TokenCase{"Tutorial", LanguageTable::kEnglish, LanguageTable::kSpanish, 10224, true, true, {0, 3, 2, 1}, {{"Un", "café,", "por", "favor."}}, {}}));

TEST_F(WordTokenExercise, QuestionAndTitleFollowTheDirection)
{
    auto *screen = show<LessonT1ViewController>(1, quizItem(10223, false));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->questionText(), QStringLiteral("Un té, por favor."));
    EXPECT_EQ(screen->solutionText(), QStringLiteral("A tea, please."));
    EXPECT_EQ(container()->defaultLabelTitle()->text(), MultiLang::localizedStringForKey(QStringLiteral("LESSON_T1_TITLE")));
    // The question is laid out as word buttons.
    QStringList titles;
    // The cast picks the buttons out of the label's subviews. contains() compares whole titles, so
    // the word must be on its button without the comma that follows it in the sentence.
    for (kit::View *view : screen->defaultLabelQuestion()->subviews())
        if (auto *button = qobject_cast<kit::Button *>(view))
            titles << button->titleLabel()->text();
    EXPECT_TRUE(titles.contains(QStringLiteral("té"))) << titles.join(u'|').toStdString();
}

struct AudioCase
{
    const char *name;
    bool reversed;
    bool autoPlay;
    bool tutorial;
    bool plays;
};

void PrintTo(const AudioCase &c, std::ostream *os) { *os << c.name; }

class AppearanceAudio : public WordTokenExercise, public ::testing::WithParamInterface<AudioCase>
{
};

TEST_P(AppearanceAudio, TheWordPlaysWhenShownUnlessTheLearnerAnswersInTheTargetLanguageWithoutAutoPlay)
{
    const AudioCase &c = GetParam();
    PreferencesManager::sharedManager().setPreferenceWithId(1, c.autoPlay);
    if (c.tutorial)
        startTutorial(quizItem(10223, c.reversed));
    auto *screen = show<LessonT1ViewController>(1, quizItem(10223, c.reversed));
    ASSERT_TRUE(screen);
    // A silent page fails the suffix test just as another file would, so one comparison serves
    // both outcomes. The two AnswerInTarget cases differ in the preference alone, QuestionInTarget
    // and Tutorial in the tutorial flag alone.
    EXPECT_EQ(playing().endsWith(QStringLiteral("lesson_es/10223.mp3")), c.plays) << playing().toStdString();
}

INSTANTIATE_TEST_SUITE_P(Appearance, AppearanceAudio,
                         ::testing::Values(AudioCase{"QuestionInTarget", false, false, false, true},
                                           AudioCase{"AnswerInTarget", true, false, false, false},
                                           AudioCase{"AnswerInTargetWithAutoPlay", true, true, false, true},
                                           AudioCase{"Tutorial", false, false, true, false}));

TEST_F(WordTokenExercise, SourceTokensPulseFromThreeSecondsUntilOneMoves)
{
    auto *screen = show<LessonT1ViewController>(1, quizItem(10223, true));
    ASSERT_TRUE(screen);
    TokenButton *first = screen->getTokenButtons().first();
    // show() has already let two seconds pass, so this step crosses the three-second mark: 2 + 1.5
    // = 3.5.
    clock_.advance(1.5); // 3.5 s after the page appeared
    EXPECT_FALSE(first->layer()->animationKeys().isEmpty());
    EXPECT_EQ(first->transform(), QTransform::fromScale(0.95, 0.95));
    // Moving one token ends the hint on the whole board, not just on the token that moved.
    screen->tokensViewController()->moveTokenButton(first);
    for (TokenButton *token : screen->getTokenButtons()) {
        // The moved token is let off the key check because it may still be animating towards its
        // slot. Its scale must be back to normal like that of the others.
        EXPECT_TRUE(token->layer()->animationKeys().isEmpty() || token == first) << token->getText().toStdString();
        EXPECT_EQ(token->transform(), QTransform());
    }
}

TEST_F(WordTokenExercise, TheTutorialsPageNeitherPulsesNorPlays)
{
    startTutorial(quizItem(10224, true));
    auto *screen = show<LessonT1ViewController>(1, quizItem(10224, true));
    ASSERT_TRUE(screen);
    clock_.advance(4);
    EXPECT_EQ(screen->getTokenButtons().first()->transform(), QTransform());
    EXPECT_TRUE(playing().isEmpty());
}

TEST_F(WordTokenExercise, TokensPlayTheirOwnWordOnlyWhenTheyAreTargetLanguageWords)
{
    auto *screen = show<LessonT1ViewController>(1, quizItem(10223, true));
    ASSERT_TRUE(screen);
    const QList<TokenButton *> tokens = screen->getTokenButtons();
    // "por" is word 2 of 4 of the answer; "café," word 1 of 4 of the distractor.
    EXPECT_EQ(tokens[2]->tokenPosition().wordIndex, 2);
    EXPECT_EQ(tokens[2]->tokenPosition().wordTotal, 4);
    EXPECT_TRUE(tokens[2]->tokenPosition().isSolution);
    // The index starts again for the distractor's sentence: "té," is word 1 of the answer and
    // "café," word 1 of the distractor, so isSolution is needed to tell them apart.
    EXPECT_EQ(tokens[4]->tokenPosition().wordIndex, 1);
    EXPECT_FALSE(tokens[4]->tokenPosition().isSolution);

    auto *mother = show<LessonT1ViewController>(1, quizItem(10223, false));
    ASSERT_TRUE(mother);
    // The Spanish question started to play when this page appeared. It is stopped first, so that a
    // sound after the tap could come from the token alone.
    AudioMng::sharedInstance().stopAudio();
    mother->didTapTokenButton(mother->getTokenButtons().first());
    EXPECT_TRUE(playing().isEmpty());
}

TEST_F(WordTokenExercise, PhoneticToggleSwapsTokenTextsInPlaceOrRebuildsTheBoard)
{
    setLanguages(LanguageTable::kEnglish, LanguageTable::kKorean);
    ControllerManager::setPhonetic(false);
    auto *screen = show<LessonT1ViewController>(1, quizItem(10223, true));
    ASSERT_TRUE(screen);
    // "차 한 잔 주세요." (no distractor for a Korean sentence); the phonetic list has as many words.
    const QList<TokenButton *> before = screen->getTokenButtons();
    EXPECT_EQ(texts(before), (QStringList{"차", "한", "잔", "주세요."}));
    screen->tokensViewController()->moveTokenButton(before[1]);
    clock_.advance(0.5);
    screen->phonetic();
    clock_.advance(0.5);
    // Compares pointers: the same buttons must remain, in the same order, with new texts. That is
    // how the token already placed keeps its slot, as checked below.
    EXPECT_EQ(screen->getTokenButtons(), before);
    EXPECT_EQ(texts(screen->getTokenButtons()), (QStringList{"cha", "han", "jan", "juseyo."}));
    EXPECT_EQ(texts(screen->tokensViewController()->targetTokenButtons()), QStringList{"han"});
    EXPECT_EQ(screen->questionText(), QStringLiteral("A tea, please."));

    // An Arabic answer is rebuilt on every toggle, its direction following the script shown.
    setLanguages(LanguageTable::kEnglish, LanguageTable::kArabic);
    // The Korean part has just toggled the script, so the starting state is set again before the
    // next page is built.
    ControllerManager::setPhonetic(false);
    auto *arabic = show<LessonT1ViewController>(1, quizItem(10223, true));
    ASSERT_TRUE(arabic);
    EXPECT_EQ(arabic->tokensViewController()->tokensAlignment(), 2);
    const QList<TokenButton *> arabicBefore = arabic->getTokenButtons();
    arabic->phonetic();
    EXPECT_NE(arabic->getTokenButtons(), arabicBefore);
    EXPECT_EQ(arabic->tokensViewController()->tokensAlignment(), 0);
    EXPECT_EQ(texts(arabic->getTokenButtons()).first(), QStringLiteral("shāy"));
}

TEST_F(WordTokenExercise, TheTutorialFindsAWordsFrameInTheQuestionAndLeavesItsPlaceEmpty)
{
    startTutorial(quizItem(10224, true));
    auto *screen = show<LessonT1ViewController>(1, quizItem(10224, true));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->getTargetWordsContainer(), screen->defaultLabelQuestion());
    EXPECT_TRUE(screen->getFrameOfWord(QString()).isNull());
    EXPECT_TRUE(screen->getFrameOfWord(QStringLiteral("tea")).isNull());
    const QRectF coffee = screen->getFrameOfWord(QStringLiteral("coffee"));
    EXPECT_FALSE(coffee.isNull());
    EXPECT_GT(coffee.width(), 20);
    // Two leading characters are enough: "co" finds "coffee" up to its end.
    const QRectF prefix = screen->getFrameOfWord(QStringLiteral("cola"));
    EXPECT_NEAR(prefix.width(), coffee.width(), 1);

    auto *label = new kit::Label(QRectF(0, 0, 300, 30));
    label->setText(QStringLiteral("Un café, por favor."));
    using Range = std::pair<qsizetype, qsizetype>;
    // Ranges are start and length. The sentence has "c" at 3, the comma at 7 and a space at 8. The
    // search for the full word gives 3 to 6, four characters; the one for the prefix "ca" runs on
    // through the comma up to the space, 8 - 3 = 5.
    EXPECT_EQ(LessonT1ViewController::getRangeOfWord(QStringLiteral("café"), true, label), (Range{3, 4}));
    EXPECT_EQ(LessonT1ViewController::getRangeOfWord(QStringLiteral("ca"), false, label), (Range{3, 5}));
    EXPECT_EQ(LessonT1ViewController::getRangeOfWord(QStringLiteral("fa"), false, label), (Range{13, 5}));
    // A miss is told by the length 0; a start of 0 alone would also fit a word at the beginning of
    // the text.
    EXPECT_EQ(LessonT1ViewController::getRangeOfWord(QStringLiteral("té"), true, label), (Range{0, 0}));
    delete label;
}

TEST_F(WordTokenExercise, AWordWithoutRowsGivesAPageThatCanOnlyBeContinued)
{
    auto *screen = show<LessonT1ViewController>(1, quizItem(987654, true));
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->tokensTextWords().isEmpty());
    EXPECT_TRUE(screen->questionText().isEmpty());
    const auto events = kit::Analytics::shared().callsNamed(QStringLiteral("logEvent"));
    ASSERT_FALSE(events.isEmpty());
    EXPECT_EQ(events.last().arguments.value(0).toString(), QStringLiteral("Bug: LessonT1ViewController: loadViews"));
    // ASSERT, since the tap that follows needs an enabled button. With no answer to judge, that
    // one tap has to end the quiz.
    ASSERT_TRUE(container()->buttonContinue()->isEnabled());
    tapButton();
    EXPECT_TRUE(container()->isQuizDone());
}

TEST_F(WordTokenExercise, ADistractorWithoutRowsAddsNoTokens)
{
    // 10224 is the last word of its block: 10225 has no rows. Draw 0 picks it.
    auto *screen = show<LessonT1ViewController>(1, quizItem(10224, false));
    ASSERT_TRUE(screen);
    // The drawn id, 10224 + 1, is kept although it has no rows. The miss shows in the empty word
    // list, not in the id.
    EXPECT_EQ(screen->otherWordId(), 10225);
    EXPECT_EQ(screen->tokensTextWords(), (QStringList{"A", "coffee,", "please."}));
    EXPECT_TRUE(screen->initialOtherTextWords().isEmpty());
}

// A sentence without a resource row: no audio name, no word timings.
class WordWithoutAudio : public WordTokenExercise
{
protected:
    QString extraContent() const override
    {
        // The same id goes into both tables because the question is read from one language and the
        // answer from the other.
        return QStringLiteral("INSERT INTO word_sentence_en (id, text, phonetic, category) VALUES (990010, 'Hello, my friend.', NULL, 'sentence');"
                              "INSERT INTO word_sentence_es (id, text, phonetic, category) VALUES (990010, 'Hola, mi amigo.', NULL, 'sentence');");
    }
};

TEST_F(WordWithoutAudio, IsSilentAndOtherwiseAnsweredAsAnyOther)
{
    auto *screen = show<LessonT1ViewController>(1, quizItem(990010, false));
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->audioFilePath().isEmpty());
    EXPECT_TRUE(playing().isEmpty());
    screen->playQuestionSoundWithSpeed(0);
    screen->didTapTokenButton(screen->getTokenButtons().first());
    EXPECT_TRUE(playing().isEmpty());
    // A single token in the answer is enough to enable the button; the sentence need not be
    // complete. Half a second lets the move finish first.
    screen->tokensViewController()->moveTokenButton(screen->getTokenButtons().first());
    clock_.advance(0.5);
    EXPECT_TRUE(container()->buttonContinue()->isEnabled());
}

} // namespace
