// The picture-choice exercise on the words of lesson 51 (water, coffee, milk, juice): the right word
// drawn among the words not asked on the last pages, the title, the cards, the choice with its
// audio, both answer animations, the tutorial hand and pages without words.

#include "ExercisePage.h"

#include "exercises/LessonPViewController.h"
#include "lesson/TutorialView.h"
#include "speech/SoundPlayButton.h"
#include "store/PreferencesManager.h"
#include "support/Screenshots.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/DefaultLabel.h"

#include "kit/controls/Button.h"
#include "kit/layers/Layer.h"
#include "kit/media/AudioPlayer.h"
#include "kit/services/Analytics.h"
#include "kit/testing/Driver.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"

#include <set>

using namespace exercisetest;

namespace {

QVariantMap pictureItem(int wordId, const QString &others)
{
    QVariantMap item = quizItem(wordId, false, 0);
    item.insert(QStringLiteral("other_word_list"), others);
    return item;
}

qint64 idOf(const QVariantMap &record) { return record.value(QStringLiteral("id")).toLongLong(); }

QList<qint64> idsOf(const QList<QVariantMap> &records)
{
    QList<qint64> ids;
    for (const QVariantMap &record : records)
        ids << idOf(record);
    return ids;
}

QString lastEvent()
{
    const auto events = kit::Analytics::shared().callsNamed(QStringLiteral("logEvent"));
    return events.isEmpty() ? QString() : events.last().arguments.value(0).toString();
}

class PictureChoice : public PicturePage
{
protected:
    // Chooses the right card on the page on screen, checks and continues to the next page.
    qint64 answerRightAndContinue()
    {
        auto *screen = currentScreen<LessonPViewController>();
        EXPECT_TRUE(screen);
        if (!screen)
            return 0;
        const qint64 asked = idOf(screen->correctItem());
        MainLessonViewController *page = currentContainer();
        screen->setSelectButton(screen->correctAnswerIndex());
        page->onContinueTap(page->buttonContinue());
        clock_.advance(1);
        page->onContinueTap(page->buttonContinue());
        clock_.advance(2);
        return asked;
    }
};

// Four pages on the same four words ask each word once; the stack is then full and the fifth page
// starts a new round from all four. Draws: 2 of four, 0 of three, 1 of two; the last word is left
// without a draw; the fifth page draws 3 of four again.
TEST_F(PictureChoice, FourPagesOnTheSameFourWordsAskEachOnceThenAllAgain)
{
    scriptDraws({2, 0, 1, 3});
    ASSERT_TRUE(show<LessonPViewController>(0, pictureItem(484, QStringLiteral("486,490,491"))));
    QList<qint64> asked;
    for (int page = 0; page < 4; ++page)
        asked << answerRightAndContinue();
    EXPECT_EQ(asked, (QList<qint64>{490, 484, 491, 486}));
    EXPECT_EQ(manager().getCurrentPage(), 4);
    auto *fifth = currentScreen<LessonPViewController>();
    ASSERT_TRUE(fifth);
    EXPECT_EQ(idOf(fifth->correctItem()), 491);
    EXPECT_EQ(fifth->correctAnswerIndex(), 3);
    EXPECT_EQ(manager().getStack(QStringLiteral("P")).size(), 1);
    // The quiz's own word stays on the first card whatever is asked.
    EXPECT_EQ(idsOf(fifth->wordList()), (QList<qint64>{484, 486, 490, 491}));
    EXPECT_EQ(manager().currentLivesCount(), 5);
}

// Three words leave no word unasked on the fourth page while the stack holds only three: the round
// starts again from all three instead of drawing among none.
TEST_F(PictureChoice, ThreeWordsAllAskedStartANewRound)
{
    ASSERT_TRUE(show<LessonPViewController>(0, pictureItem(484, QStringLiteral("486,490"))));
    QList<qint64> asked;
    for (int page = 0; page < 3; ++page)
        asked << answerRightAndContinue();
    EXPECT_EQ(asked, (QList<qint64>{484, 486, 490}));
    auto *fourth = currentScreen<LessonPViewController>();
    ASSERT_TRUE(fourth);
    EXPECT_EQ(idOf(fourth->correctItem()), 484);
    EXPECT_EQ(fourth->correctAnswerIndex(), 0);
    EXPECT_EQ(manager().getStack(QStringLiteral("P")), (QVariantList{fourth->correctItem()}));
    EXPECT_EQ(answerRightAndContinue(), 484);
}

TEST_F(PictureChoice, APageWithoutWordsCanOnlyBeContinued)
{
    auto *screen = show<LessonPViewController>(0, pictureItem(987654, QStringLiteral("987655")));
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->wordList().isEmpty());
    EXPECT_EQ(lastEvent(), QStringLiteral("Bug: LessonPViewController: loadData"));
    EXPECT_TRUE(manager().getStack(QStringLiteral("P")).isEmpty());
    ASSERT_TRUE(container()->buttonContinue()->isEnabled());
    tapButton();
    EXPECT_TRUE(container()->isQuizDone());
    EXPECT_FALSE(screen->isQuizCompleted());
}

TEST_F(PictureChoice, OtherWordsWithoutRowsOrValidIdsMakeNoCard)
{
    auto *screen = show<LessonPViewController>(0, pictureItem(484, QStringLiteral("486,,-3,0,987654,490")));
    ASSERT_TRUE(screen);
    EXPECT_EQ(idsOf(screen->wordList()), (QList<qint64>{484, 486, 490}));
    EXPECT_EQ(screen->labelView(2)->text(), QStringLiteral("la leche"));
    EXPECT_TRUE(screen->labelView(3)->text().isEmpty());
    // A tap beyond the words is reported and changes nothing.
    screen->setSelectButton(3);
    EXPECT_EQ(lastEvent(), QStringLiteral("Bug: LessonPViewController: setSelectButton:"));
    EXPECT_FALSE(container()->buttonContinue()->isEnabled());
}

TEST_F(PictureChoice, TitleAsksForTheRightWordInTheMotherLanguage)
{
    scriptDraws({1});
    auto *screen = show<LessonPViewController>(0, pictureItem(484, QStringLiteral("486,490,491")));
    ASSERT_TRUE(screen);
    EXPECT_EQ(idOf(screen->correctItem()), 486);
    const kit::AttributedString &title = container()->defaultLabelTitle()->attributedText();
    const QString ask = MultiLang::localizedStringForKey(QStringLiteral("LESSON_P_TITLE"));
    EXPECT_EQ(title.string(), ask + QStringLiteral(" coffee"));
    EXPECT_NE(title.attributesAt(0).font, title.attributesAt(int(ask.size()) + 1).font);
    // The word differs by its face, not its size.
    ASSERT_TRUE(title.attributesAt(0).font && title.attributesAt(int(ask.size()) + 1).font);
    EXPECT_EQ(kit::Font::size(*title.attributesAt(int(ask.size()) + 1).font), kit::Font::size(*title.attributesAt(0).font));
    EXPECT_EQ(screen->labelView(1)->text(), QStringLiteral("el café"));
    EXPECT_FALSE(screen->imageButton(1)->imageForState(kit::Control::Normal).isNull());
}

// A Spanish learner reads "del café", not "de el café": the instruction's last word and the word's
// article make one, which the word's face carries.
TEST_F(PictureChoice, TheTitleContractsThePrepositionWithTheArticle)
{
    setLanguages(LanguageTable::kSpanish, LanguageTable::kEnglish);
    scriptDraws({1});
    auto *screen = show<LessonPViewController>(0, pictureItem(484, QStringLiteral("486,490,491")));
    ASSERT_TRUE(screen);
    ASSERT_EQ(idOf(screen->correctItem()), 486);
    const kit::AttributedString &title = container()->defaultLabelTitle()->attributedText();
    EXPECT_EQ(title.string(), QStringLiteral("Elige la imagen del café"));
    const int word = int(QStringLiteral("Elige la imagen ").size());
    ASSERT_TRUE(title.attributesAt(0).font);
    EXPECT_EQ(title.attributesAt(word).font, KVXUtilities::regularFontWithSize(kit::Font::size(*title.attributesAt(0).font)));
    EXPECT_NE(title.attributesAt(word - 1).font, title.attributesAt(word).font);
}

TEST_F(PictureChoice, RepeatedTapsAlternateNormalAndSlowAndAnotherCardStartsAtNormal)
{
    auto *screen = show<LessonPViewController>(0, pictureItem(484, QStringLiteral("486,490,491")));
    ASSERT_TRUE(screen);
    QList<int> played;
    for (int card : {1, 1, 1, 2, 1}) {
        kit::testing::Driver(*window()).tap(screen->imageButton(card));
        // The holder has moved on to the other speed.
        played << 1 - screen->soundPlayButtonGroup()->getCurrentSoundPlaySpeed();
        EXPECT_EQ(screen->lastPlayedSoundCardIndex(), card);
        EXPECT_EQ(AudioMng::sharedInstance().getAudioPlayer()->path(),
                  screen->mainLessonViewController()->getPathForAudioName(PictureCardsViewController::cardAudioName(screen->wordList().at(card))));
    }
    EXPECT_EQ(played, (QList<int>{0, 1, 0, 0, 0}));
    EXPECT_EQ(screen->currentAnswerIndex(), 1);
    EXPECT_EQ(screen->cardView(1)->backgroundColor(), screen->selectedOptionColor());
    EXPECT_EQ(screen->cardView(2)->backgroundColor(), screen->normalOptionColor());
    EXPECT_TRUE(container()->buttonContinue()->isEnabled());
}

struct AnswerCase
{
    const char *name;
    int chosen;
    int right;
};
void PrintTo(const AnswerCase &c, std::ostream *os) { *os << c.name; }

class PictureAnswer : public PictureChoice, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P(PictureAnswer, EndsWithTheCardsWhereTheOutcomePutsThem)
{
    const AnswerCase &c = GetParam();
    scriptDraws({c.right});
    auto *screen = show<LessonPViewController>(0, pictureItem(484, QStringLiteral("486,490,491")));
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->correctAnswerIndex(), c.right);
    const QRectF grid(screen->wrapperView(0)->frame().topLeft(), screen->wrapperView(3)->frame().bottomRight());
    kit::testing::Driver(*window()).tap(screen->imageButton(c.chosen));
    tapButton();
    clock_.advance(3);
    const bool correct = c.chosen == c.right;
    EXPECT_EQ(manager().currentLivesCount(), correct ? 5 : 4);
    kit::View *right = screen->wrapperView(c.right);
    EXPECT_EQ(screen->cardView(c.right)->backgroundColor(), screen->correctAnswerBackgroundColor());
    EXPECT_EQ(right->transform(), QTransform::fromScale(1.25, 1.25));
    for (int i = 0; i < 4; ++i) {
        if (i != c.chosen && i != c.right) {
            EXPECT_EQ(screen->wrapperView(i)->alpha(), 0) << i;
        }
    }
    if (correct) {
        // Centred in the grid.
        EXPECT_EQ(right->center(), grid.center());
        return;
    }
    kit::View *chosen = screen->wrapperView(c.chosen);
    EXPECT_EQ(chosen->transform(), QTransform::fromScale(0.75, 0.75));
    EXPECT_EQ(screen->cardView(c.chosen)->alpha(), 0.5);
    EXPECT_EQ(screen->cardView(c.chosen)->backgroundColor(), screen->wrongAnswerBackgroundColor());
    // Each scales about its outer corner of the grid.
    const QPointF anchors[] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    EXPECT_EQ(chosen->layer()->anchorPoint(), anchors[c.chosen]);
    EXPECT_EQ(right->layer()->anchorPoint(), anchors[c.right]);
    const QRectF slot = screen->wrapperView(c.right)->bounds();
    const QPointF corner(anchors[c.right].x() * slot.width(), anchors[c.right].y() * slot.height());
    EXPECT_EQ(right->convertPoint(corner, screen->view()), (QPointF(c.right % 2 ? 300 : 0, c.right < 2 ? 14 : 453)));
    // After the check the cards only speak.
    kit::testing::Driver(*window()).tap(screen->imageButton(c.right));
    EXPECT_EQ(screen->currentAnswerIndex(), c.chosen);
}

INSTANTIATE_TEST_SUITE_P(Choices, PictureAnswer,
                         ::testing::Values(AnswerCase{"RightTopLeft", 0, 0}, AnswerCase{"RightBottomRight", 3, 3},
                                           AnswerCase{"WrongTopRightForBottomLeft", 1, 2}, AnswerCase{"WrongBottomRightForTopLeft", 3, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(PictureChoice, ARightAnswerContinuesAfterOneSecondWithAutoContinue)
{
    PreferencesManager::sharedManager().setPreferenceWithId(2, true);
    auto *screen = show<LessonPViewController>(0, pictureItem(484, QStringLiteral("486,490,491")));
    ASSERT_TRUE(screen);
    screen->setSelectButton(screen->correctAnswerIndex());
    tapButton();
    clock_.advance(0.9);
    EXPECT_FALSE(container()->isQuizDone());
    clock_.advance(0.2);
    EXPECT_TRUE(container()->isQuizDone());
}

TEST_F(PictureChoice, TheTutorialHandTapsTheRightCard)
{
    scriptDraws({2});
    auto *screen = show<LessonPViewController>(0, pictureItem(484, QStringLiteral("486,490,491")));
    ASSERT_TRUE(screen);
    screen->showTutorialHand();
    ASSERT_TRUE(screen->tutorialView());
    EXPECT_EQ(screen->tutorialView()->interactionView(), screen->wrapperView(2));
    EXPECT_EQ(screen->getPointForCorrectAnswer(), screen->wrapperView(2)->center());
    // The hand's one step ends (a touch would end it): the right card is chosen.
    screen->tutorialView()->dismissTutorial();
    EXPECT_EQ(screen->currentAnswerIndex(), 2);
    EXPECT_TRUE(container()->buttonContinue()->isEnabled());
}

// ---- Screenshots ----

class PictureChoiceScreenshot : public PictureChoice, public ::testing::WithParamInterface<ScreenCase>
{
};

TEST_P(PictureChoiceScreenshot, AfterAWrongChoice)
{
    const ScreenCase &c = GetParam();
    setLanguages(c.mother, LanguageTable::kSpanish);
    scriptDraws({2});
    auto *screen = show<LessonPViewController>(0, pictureItem(484, QStringLiteral("486,490,491")), c.device);
    ASSERT_TRUE(screen);
    // Each picture fills its card and no more: the card shows it whole, kept in proportion.
    for (int i = 0; i < 4; ++i) {
        kit::Button *button = screen->imageButton(i);
        ASSERT_TRUE(button) << i;
        ASSERT_FALSE(button->currentImage().isNull()) << i;
        button->layoutIfNeeded();
        EXPECT_EQ(button->imageView()->frame(), button->bounds()) << i;
        EXPECT_EQ(button->imageView()->contentMode(), kit::View::ContentMode::ScaleAspectFill) << i;
    }
    ASSERT_TRUE(window()->renderImage().save(screenshotPath(QStringLiteral("p-%1").arg(c.name()))));
    screen->setSelectButton(1);
    tapButton();
    clock_.advance(3);
    ASSERT_TRUE(window()->renderImage().save(screenshotPath(QStringLiteral("p-wrong-%1").arg(c.name()))));
}

INSTANTIATE_TEST_SUITE_P(Devices, PictureChoiceScreenshot, ::testing::ValuesIn(screenCases()), screenCaseName);

} // namespace
