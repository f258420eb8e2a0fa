// The swipe-card exercise on lesson 51's card quiz (tea, with water and milk): the deck in quiz
// order, which half is right (alternating in the tutorial's item, by a coin otherwise), the wrong
// word's draws, the pauses before the next card, the page moving on after the last card, the quiz
// items it refuses, and what the first-run tutorial reads of it.

#include "ExercisePage.h"

#include "exercises/LessonFViewController.h"
#include "lesson/TutorialView.h"
#include "vocabulary/KSCardView.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/media/AudioPlayer.h"
#include "kit/text/Label.h"
#include "kit/testing/Driver.h"

using namespace exercisetest;

namespace {

constexpr int kTea = 489;
constexpr int kWater = 484;
constexpr int kMilk = 490;

QVariantMap cardItem(const QString &others = QStringLiteral("484,490"), std::optional<bool> random = std::nullopt)
{
    QVariantMap item = quizItem(kTea, false, 6);
    item.insert(QStringLiteral("other_word_list"), others);
    if (random)
        item.insert(QStringLiteral("random"), *random);
    return item;
}

QList<int> field(const QList<QVariantMap> &records, const char *name)
{
    QList<int> values;
    for (const QVariantMap &record : records)
        values << record.value(QLatin1String(name)).toInt();
    return values;
}

class SwipeCardExercise : public ExercisePage
{
protected:
    LessonFViewController *showCards(const QVariantMap &item, kit::Device::Class device = kit::Device::Class::Phone)
    {
        screen_ = show<LessonFViewController>(6, item, device);
        if (screen_)
            driver_ = std::make_unique<kit::testing::Driver>(*window());
        return screen_;
    }

    void startTutorial(const QVariantMap &item)
    {
        manager().setIsTutorialIntro(true);
        manager().setTutorialIntroItems({item});
    }

    // Taps the upper or the lower part of the current card.
    void answer(bool top)
    {
        KSCardView *card = screen_->currentCardView();
        ASSERT_TRUE(card);
        const QRectF frame = card->frame();
        const QPointF point(frame.center().x(), top ? frame.top() + 10 : frame.bottom() - 10);
        const QPointF inWindow = card->superview()->convertPoint(point, nullptr);
        driver_->touchDown(inWindow);
        driver_->touchUp(inWindow);
    }

    LessonFViewController *screen_ = nullptr;
    std::unique_ptr<kit::testing::Driver> driver_;
};

TEST_F(SwipeCardExercise, TutorialItemAlternatesTopAndBottomAndWaitsLongerAfterAWrongAnswer)
{
    const QVariantMap item = cardItem(QStringLiteral("484,490"), false);
    startTutorial(item);
    ASSERT_TRUE(showCards(item));
    EXPECT_EQ(screen_->wordList(), (QList<qint32>{kTea, kWater, kMilk}));
    EXPECT_EQ(field(screen_->allAnswers(), "targetWordId"), (QList<int>{kTea, kWater, kMilk}));
    EXPECT_EQ(field(screen_->allAnswers(), "isTopCorrectAnswer"), (QList<int>{1, 0, 1}));
    EXPECT_EQ(screen_->getLastCardContainer(), screen_->allCards().last());
    const int lives = manager().currentLivesCount();

    // Right (top): the next card after 1.8 s.
    KSCardView *first = screen_->currentCardView();
    EXPECT_EQ(screen_->getPositionOfViewWithWord(kTea), 0);
    answer(true);
    clock_.advance(1.79);
    EXPECT_EQ(screen_->currentCardView(), first);
    clock_.advance(0.01);
    KSCardView *second = screen_->currentCardView();
    ASSERT_NE(second, first);
    EXPECT_EQ(screen_->getPositionOfViewWithWord(kWater), 1);
    EXPECT_EQ(screen_->getCardTextForId(kWater), second->viewWithTag(102));

    // Wrong (top while the bottom is right): 2.5 s.
    clock_.advance(0.5);
    answer(true);
    clock_.advance(2.49);
    EXPECT_EQ(screen_->currentCardView(), second);
    clock_.advance(0.01);
    EXPECT_NE(screen_->currentCardView(), second);
    EXPECT_EQ(screen_->getPositionOfViewWithWord(kMilk), 0);
    EXPECT_EQ(manager().currentLivesCount(), lives);
}

TEST_F(SwipeCardExercise, CoinDecidesTheRightHalfAndEachCurrentCardIsDrawnAgain)
{
    // Per card: the coin, then the wrong word's index in the list.
    scriptDraws({1, 1, 0, 2, 1, 0, /* second card again */ 1, 0});
    ASSERT_TRUE(showCards(cardItem()));
    EXPECT_EQ(field(screen_->allAnswers(), "isTopCorrectAnswer"), (QList<int>{1, 0, 1}));
    EXPECT_EQ(field(screen_->allAnswers(), "randWrongWordId"), (QList<int>{kWater, kMilk, kTea}));
    EXPECT_TRUE(screen_->currentCardView()->isTopCorrect());
    answer(true);
    clock_.advance(1.8);
    // The second card drew again when it became current: top right now, tea as the wrong word.
    EXPECT_EQ(field(screen_->allAnswers(), "isTopCorrectAnswer"), (QList<int>{1, 1}));
    EXPECT_EQ(field(screen_->allAnswers(), "randWrongWordId"), (QList<int>{kTea, kTea}));
    EXPECT_EQ(screen_->quizAnswers().first().value("targetWordId").toInt(), kWater);
    EXPECT_TRUE(screen_->currentCardView()->isTopCorrect());
}

struct WrongWordCase
{
    const char *name;
    QString others;
    QList<qsizetype> draws;
    int wrong;
    // Draws the first card takes: the coin and the wrong word's.
    int drawsTaken;
};

void PrintTo(const WrongWordCase &c, std::ostream *os) { *os << c.name; }

class WrongWord : public SwipeCardExercise, public ::testing::WithParamInterface<WrongWordCase>
{
};

TEST_P(WrongWord, DrawsUntilAnotherWordAtMostElevenTimes)
{
    const WrongWordCase &c = GetParam();
    QList<qsizetype> draws = c.draws;
    int taken = 0;
    // The first card's draws only: the later cards draw after it.
    IOUtilities::setRandomSource([&](qsizetype) {
        ++taken;
        return draws.isEmpty() ? 0 : draws.takeFirst();
    });
    manager().setIsTutorialIntro(false);
    ASSERT_TRUE(showCards(cardItem(c.others)));
    const QVariantMap first = screen_->quizAnswers().first();
    EXPECT_EQ(first.value("randWrongWordId").toInt(), c.wrong);
    EXPECT_GE(taken, c.drawsTaken);
    // Count again on a fresh draw of one card.
    taken = 0;
    draws = c.draws;
    screen_->addCardContent(screen_->currentCardView(), kTea);
    EXPECT_EQ(taken, c.drawsTaken);
}

INSTANTIATE_TEST_SUITE_P(
    Draws, WrongWord,
    ::testing::Values(WrongWordCase{"first_draw_another_word", "484,490", {0, 2}, kMilk, 2},
                      WrongWordCase{"own_word_drawn_again", "484,490", {0, 0, 0, 1}, kWater, 4},
                      WrongWordCase{"ten_own_words_then_another", "484", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, kWater, 12},
                      WrongWordCase{"eleven_own_words_keep_the_last", "484", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, kTea, 12},
                      WrongWordCase{"one_word_quiz_shows_its_word_twice", "", {}, kTea, 1}),
    [](const auto &row) { return std::string(row.param.name); });

struct ListCase
{
    const char *name;
    QString others;
    QList<qint32> words;
};

void PrintTo(const ListCase &c, std::ostream *os) { *os << c.name; }

class OtherWordList : public SwipeCardExercise, public ::testing::WithParamInterface<ListCase>
{
};

TEST_P(OtherWordList, MakesACardPerUsableWord)
{
    ASSERT_TRUE(showCards(cardItem(GetParam().others)));
    EXPECT_EQ(screen_->wordList(), GetParam().words);
    EXPECT_EQ(screen_->allCards().size(), GetParam().words.size());
}

INSTANTIATE_TEST_SUITE_P(
    Items, OtherWordList,
    ::testing::Values(ListCase{"in_quiz_order", "490,484", {kTea, kMilk, kWater}},
                      ListCase{"empty_pieces", "484,,490,", {kTea, kWater, kMilk}},
                      ListCase{"zero_and_negative_ids", "0,484,-3", {kTea, kWater}},
                      ListCase{"id_without_a_row", "484,99999,490", {kTea, kWater, kMilk}},
                      ListCase{"nothing_else", "", {kTea}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(SwipeCardExercise, LastCardMovesThePageOnWithoutACheckOrALostLife)
{
    ASSERT_TRUE(showCards(cardItem(QStringLiteral("484"))));
    const int lives = manager().currentLivesCount();
    EXPECT_DOUBLE_EQ(container()->buttonContinue()->alpha(), 0);
    // Both answers wrong: draws of 0 put the right word at the bottom.
    answer(true);
    // The pause, then the next card's entrance.
    clock_.advance(3.0);
    answer(true);
    clock_.advance(2.49);
    EXPECT_FALSE(container()->isQuizDone());
    clock_.advance(0.01);
    EXPECT_TRUE(container()->isQuizDone());
    EXPECT_FALSE(screen_->isQuizCompleted());
    EXPECT_EQ(manager().currentLivesCount(), lives);
    EXPECT_DOUBLE_EQ(container()->buttonContinue()->alpha(), 0);
}

TEST_F(SwipeCardExercise, AppearingAgainBuildsTheDeckFromTheFirstCard)
{
    ASSERT_TRUE(showCards(cardItem()));
    answer(false);
    clock_.advance(1.8);
    ASSERT_EQ(screen_->allCards().size(), 2);
    screen_->viewWillAppear(false);
    EXPECT_EQ(screen_->allCards().size(), 3);
    EXPECT_EQ(screen_->currentCardView(), screen_->allCards().first());
    EXPECT_EQ(screen_->currentCardView()->superview(), screen_->viewContainer());
    EXPECT_EQ(screen_->viewContainer()->subviews().size(), 1u);
}

TEST_F(SwipeCardExercise, PhoneticToggleSwapsTheTextsAndKeepsTheHalves)
{
    setLanguages(LanguageTable::kEnglish, LanguageTable::kKorean);
    ControllerManager::setPhonetic(false);
    // Tea right on top, water the wrong word.
    scriptDraws({1, 1});
    ASSERT_TRUE(showCards(cardItem(QStringLiteral("484"))));
    KSCardView *card = screen_->currentCardView();
    auto text = [card](int tag) { return static_cast<kit::Label *>(card->viewWithTag(tag))->text(); };
    EXPECT_EQ(text(100), QStringLiteral("차"));
    EXPECT_EQ(text(102), QStringLiteral("물"));
    EXPECT_EQ(text(101), QStringLiteral("tea"));
    // Any further draw would put tea at the bottom.
    scriptDraws({0, 0});
    screen_->phonetic();
    EXPECT_EQ(text(100), QStringLiteral("cha"));
    EXPECT_EQ(text(102), QStringLiteral("mul"));
    EXPECT_TRUE(card->isTopCorrect());
    EXPECT_EQ(screen_->allAnswers().first().value("randWrongWordId").toInt(), kWater);
    ControllerManager::setPhonetic(false);
}

TEST_F(SwipeCardExercise, TutorialReadsTheCardAndShowsTheHandAboveARightTop)
{
    const QVariantMap item = cardItem(QStringLiteral("484,490"), false);
    startTutorial(item);
    ASSERT_TRUE(showCards(item));
    KSCardView *card = screen_->currentCardView();
    EXPECT_EQ(screen_->getTile(), card->viewWithTag(101));
    EXPECT_EQ(screen_->getCardViewForId(kTea), card->viewWithTag(200));
    EXPECT_EQ(screen_->getCardViewForId(kMilk), nullptr);
    EXPECT_EQ(screen_->getPointForCorrectAnswer(), card->frame().topLeft() - QPointF(0, 50));
    screen_->showTutorialHand();
    ASSERT_TRUE(screen_->tutorialView());
    EXPECT_EQ(screen_->tutorialView()->interactionView(), card);
}

} // namespace

namespace {

// Milk without its resource row: no picture, no audio.
class SwipeCardWithoutMedia : public SwipeCardExercise
{
protected:
    QString extraContent() const override { return QStringLiteral("DELETE FROM word_sentence_resource WHERE id = 490;"); }
};

TEST_F(SwipeCardWithoutMedia, CardWithoutPictureOrAudioStaysEmptyAndSilent)
{
    // Milk first, right on top; tea as the wrong word below.
    scriptDraws({1, 1});
    ASSERT_TRUE(showCards([] {
        QVariantMap item = quizItem(kMilk, false, 6);
        item.insert(QStringLiteral("other_word_list"), QStringLiteral("489"));
        return item;
    }()));
    KSCardView *card = screen_->currentCardView();
    ASSERT_TRUE(card);
    EXPECT_TRUE(static_cast<kit::ImageView *>(card->viewWithTag(1))->image().isNull());
    EXPECT_FALSE(static_cast<kit::ImageView *>(card->viewWithTag(2))->image().isNull());
    EXPECT_EQ(LessonFViewController::getAudioPath(kMilk), QString());
    EXPECT_FALSE(AudioMng::sharedInstance().getAudioPlayer() && AudioMng::sharedInstance().getAudioPlayer()->isPlaying());
    // The page still runs: the answer is taken.
    answer(true);
    clock_.advance(1.8);
    EXPECT_EQ(screen_->allCards().size(), 1);
}

} // namespace
