// The word-token translation exercise on real course words: its token lists with the distractor's
// words and the shuffle, the question and the board it builds, its audio and the tutorial's needs.

#include "ExercisePage.h"

#include "exercises/LessonT1ViewController.h"
#include "lesson/TokenButton.h"
#include "lesson/TokensViewController.h"

using namespace exercisetest;

namespace {

QStringList texts(const QList<TokenButton *> &tokens)
{
    QStringList list;
    for (TokenButton *token : tokens)
        list << token->getText();
    return list;
}

class WordTokenExercise : public ExercisePage
{
};

TEST_F(WordTokenExercise, ReversedSpanishSentenceGetsTheNextWordsAsDistractors)
{
    auto *screen = show<LessonT1ViewController>(1, quizItem(10223, true));
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->tokensTextWords(), (QStringList{"Un", "té,", "por", "favor.", "café,"}));
    EXPECT_EQ(texts(screen->getTokenButtons()), screen->tokensTextWords());
    EXPECT_EQ(screen->otherWordId(), 10224);
    EXPECT_EQ(screen->questionText(), QStringLiteral("A tea, please."));
}

} // namespace
