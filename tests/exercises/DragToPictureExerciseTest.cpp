// The drag-to-picture exercise on the words of lesson 51 (coffee, tea, juice, water): tiles dragged
// or answered by a card tap, the tutorial's fixed order, wrong drops, cancelled drags, the end of
// the page with its Continue, and words missing in one language.

#include "ExercisePage.h"
#include "support/Screenshots.h"

#include "exercises/LessonDViewController.h"
#include "lesson/TutorialView.h"
#include "store/PreferencesManager.h"

#include "kit/animation/KeyframeAnimation.h"
#include "kit/layers/Layer.h"
#include "kit/services/Analytics.h"
#include "kit/testing/Driver.h"
#include "kit/text/Label.h"

using namespace exercisetest;

namespace {

QVariantMap dragItem(const QString &others = QStringLiteral("489,491,484"))
{
    QVariantMap item = quizItem(486, false, 7);
    item.insert(QStringLiteral("other_word_list"), others);
    return item;
}

QString motherText(qint64 wordId) { return MultiLang::getMotherTextForWordId(wordId); }

class DragToPicture : public ExercisePage
{
protected:
    void SetUp() override
    {
        ExercisePage::SetUp();
        PreferencesManager::sharedManager().setPreferenceWithId(1, false);
        PreferencesManager::sharedManager().setPreferenceWithId(2, false);
    }

    LessonDViewController *showDrag(const QVariantMap &item = dragItem(), kit::Device::Class device = kit::Device::Class::Phone)
    {
        auto *screen = show<LessonDViewController>(7, item, device);
        clock_.advance(1);
        return screen;
    }

    // The card whose word the tile carries.
    int slotOfTile(LessonDViewController *screen) const
    {
        for (int i = 0; i < screen->wordList().size(); ++i)
            if (motherText(screen->wordList().at(i).value(QStringLiteral("id")).toLongLong()) == screen->tileLabel()->text())
                return i;
        return -1;
    }

    // Drags the tile by the finger onto the centre of card `slot`'s wrapper.
    void dropOn(LessonDViewController *screen, int slot)
    {
        kit::testing::Driver driver(*window());
        driver.drag(driver.centerOf(screen->tileLabel()), driver.centerOf(screen->wrapperView(slot)));
    }
};

TEST_F(DragToPicture, TheTutorialPlacesTheWordsInItsOrderAndSendsAWrongTileHomeAtOnce)
{
    PreferencesManager::sharedManager().setPreferenceWithId(2, true);
    manager().setIsTutorialIntro(true);
    manager().setTutorialIntroItems({dragItem()});
    auto *screen = showDrag();
    ASSERT_TRUE(screen);
    // Cards: coffee, tea, juice, water; tiles in the order 1, 3, 0, 2.
    QStringList tiles;
    for (int step = 0; step < 4; ++step) {
        ASSERT_TRUE(screen->tileLabel());
        tiles << screen->tileLabel()->text();
        // The tutorial's tile comes in without the large start (the first one pulses).
        const QTransform shown = screen->tileLabel()->transform();
        EXPECT_TRUE(shown == QTransform() || (step == 0 && shown == QTransform::fromScale(0.95, 0.95))) << step;
        const int right = slotOfTile(screen);
        if (step == 0) {
            dropOn(screen, (right + 1) % 4);
            clock_.advance(0.35);
            EXPECT_EQ(screen->tileLabel()->frame(), screen->tileFrame());
            EXPECT_EQ(screen->tileLabel()->backgroundColor(), screen->selectedOptionColor());
            EXPECT_FALSE(screen->isTileMoving());
        }
        dropOn(screen, right);
        clock_.advance(1);
    }
    EXPECT_EQ(tiles, (QStringList{motherText(489), motherText(484), motherText(486), motherText(491)}));
    EXPECT_TRUE(screen->isQuizCompleted());
    EXPECT_TRUE(container()->buttonContinue()->isEnabled());
    // No auto-continue in the tutorial.
    clock_.advance(2);
    EXPECT_FALSE(container()->isQuizDone());
}

TEST_F(DragToPicture, DropsOutsideWrongAndRight)
{
    auto *screen = showDrag();
    ASSERT_TRUE(screen);
    kit::Label *tile = screen->tileLabel();
    ASSERT_TRUE(tile);
    const int right = slotOfTile(screen);
    const int wrong = (right + 1) % 4;

    // Outside every card: home.
    kit::testing::Driver driver(*window());
    driver.drag(driver.centerOf(tile), driver.centerOf(tile) + QPointF(0, 180));
    clock_.advance(0.4);
    EXPECT_EQ(tile->frame(), screen->tileFrame());

    // Wrong: docked in the wrong colour, nudged 0.15 s later, home after it.
    dropOn(screen, wrong);
    clock_.advance(0.31);
    EXPECT_EQ(tile->frame(), screen->dockedFrame(screen->wrapperView(wrong)));
    EXPECT_EQ(tile->backgroundColor(), screen->wrongAnswerBackgroundColor());
    // Drags wait until it is home again.
    EXPECT_TRUE(screen->isTileMoving());
    clock_.advance(0.15 + 0.3 + 0.35);
    EXPECT_EQ(tile->frame(), screen->tileFrame());
    EXPECT_FALSE(screen->isTileMoving());

    // Right: docked in the right colour, the next tile comes in.
    dropOn(screen, right);
    clock_.advance(1);
    EXPECT_EQ(tile->frame(), screen->dockedFrame(screen->wrapperView(right)));
    EXPECT_FALSE(tile->isUserInteractionEnabled());
    EXPECT_NE(screen->tileLabel(), tile);
    EXPECT_EQ(screen->tileStack().size(), 3);
    EXPECT_EQ(manager().currentLivesCount(), 5);
}

TEST_F(DragToPicture, AWrongDropNudgesTheTileUnderItsKey)
{
    auto *screen = showDrag();
    ASSERT_TRUE(screen);
    kit::Label *tile = screen->tileLabel();
    dropOn(screen, (slotOfTile(screen) + 1) % 4);
    clock_.advance(0.3 + 0.15 + 0.05);
    auto nudge = std::dynamic_pointer_cast<kit::KeyframeAnimation>(tile->layer()->animationForKey(QStringLiteral("nudge")));
    ASSERT_TRUE(nudge);
    EXPECT_DOUBLE_EQ(nudge->duration(), 0.3);
    EXPECT_TRUE(nudge->isAdditive());
    EXPECT_EQ(nudge->keyPath(), QStringLiteral("position.x"));
    EXPECT_EQ(nudge->values(), (QVariantList{-10.0, 5.0, -5.0, 0.0}));
}

TEST_F(DragToPicture, ACardTapAnswersWithThatCardWhenItsWordEnds)
{
    auto *screen = showDrag();
    ASSERT_TRUE(screen);
    kit::Label *tile = screen->tileLabel();
    const int right = slotOfTile(screen);
    kit::testing::Driver driver(*window());
    driver.tap(screen->cardView(right));
    EXPECT_TRUE(screen->isCardSoundPlaying());
    // A tap on another card while the word plays is ignored.
    driver.tap(screen->cardView((right + 1) % 4));
    clock_.advance(0.2);
    EXPECT_EQ(tile->center(), screen->tileFrame().center());
    clock_.advance(3);
    EXPECT_FALSE(screen->isCardSoundPlaying());
    EXPECT_EQ(tile->frame(), screen->dockedFrame(screen->wrapperView(right)));
    EXPECT_EQ(screen->tileStack().size(), 3);
}

// A word id with a row in the target language only used to leave a tile that no card takes.
class DragWithPartialWord : public DragToPicture
{
protected:
    QString extraContent() const override
    {
        return QStringLiteral("INSERT INTO word_sentence_es (id, text, phonetic, category) VALUES (990020, 'la taza', NULL, 'word');");
    }
};

TEST_F(DragWithPartialWord, AWordMissingInTheMotherLanguageMakesNeitherCardNorTile)
{
    auto *screen = showDrag(dragItem(QStringLiteral("489,990020,,0,491,484")));
    ASSERT_TRUE(screen);
    ASSERT_EQ(screen->wordList().size(), 4);
    ASSERT_EQ(screen->tileStack().size(), 4);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(screen->wordList().at(i).value(QStringLiteral("id")), screen->tileStack().at(i).value(QStringLiteral("id")));
    for (int step = 0; step < 4; ++step) {
        dropOn(screen, slotOfTile(screen));
        clock_.advance(1);
    }
    EXPECT_TRUE(screen->isQuizCompleted());
}

// A periodic lesson's quiz may list more words than there are cards: the page takes the first four,
// the quiz's own word among them, so every tile has its card and the page can end.
TEST_F(DragToPicture, MoreWordsThanCardsKeepOnlyThoseWithACard)
{
    auto *screen = showDrag(dragItem(QStringLiteral("489,491,484,490")));
    ASSERT_TRUE(screen);
    QList<qint64> cards, tiles;
    for (const QVariantMap &word : screen->wordList())
        cards << word.value(QStringLiteral("id")).toLongLong();
    for (const QVariantMap &word : screen->tileStack())
        tiles << word.value(QStringLiteral("id")).toLongLong();
    EXPECT_EQ(cards, (QList<qint64>{486, 489, 491, 484}));
    EXPECT_EQ(tiles, cards);
    for (int step = 0; step < 4; ++step) {
        ASSERT_NE(slotOfTile(screen), -1) << step;
        dropOn(screen, slotOfTile(screen));
        clock_.advance(1);
    }
    EXPECT_TRUE(screen->isQuizCompleted());
    EXPECT_TRUE(container()->buttonContinue()->isEnabled());
}

TEST_F(DragToPicture, ACancelledDragSendsTheTileHomeUntilted)
{
    auto *screen = showDrag();
    ASSERT_TRUE(screen);
    kit::Label *tile = screen->tileLabel();
    kit::testing::Driver driver(*window());
    const QPointF start = driver.centerOf(tile);
    driver.touchDown(start);
    driver.touchMove(start + QPointF(20, -20));
    driver.touchMove(start + QPointF(60, -90));
    clock_.advance(0.3);
    EXPECT_NE(tile->transform(), QTransform());
    driver.touchCancel();
    clock_.advance(0.35);
    EXPECT_EQ(tile->transform(), QTransform());
    EXPECT_EQ(tile->frame(), screen->tileFrame());
    EXPECT_FALSE(screen->isTileMoving());
    // The next drag works again.
    dropOn(screen, slotOfTile(screen));
    clock_.advance(1);
    EXPECT_EQ(screen->tileStack().size(), 3);
}

struct EndCase
{
    const char *name;
    bool autoContinue;
    double tapAfter; // < 0: no tap
    bool pageChanged;
};
void PrintTo(const EndCase &c, std::ostream *os) { *os << c.name; }

class DragEnd : public DragToPicture, public ::testing::WithParamInterface<EndCase>
{
};

// The last tile enables Continue; auto-continue follows after 1 s, and a tap before it is the only
// Continue that counts.
TEST_P(DragEnd, TheLastTileEnablesContinueOnce)
{
    const EndCase &c = GetParam();
    PreferencesManager::sharedManager().setPreferenceWithId(2, c.autoContinue);
    auto *screen = showDrag();
    ASSERT_TRUE(screen);
    for (int step = 0; step < 4; ++step) {
        dropOn(screen, slotOfTile(screen));
        if (step < 3)
            clock_.advance(1);
    }
    EXPECT_TRUE(screen->isQuizCompleted());
    EXPECT_TRUE(container()->buttonContinue()->isEnabled());
    const int page = manager().getCurrentPage();
    if (c.tapAfter >= 0) {
        clock_.advance(c.tapAfter);
        tapButton();
    }
    clock_.advance(3);
    EXPECT_EQ(container()->isQuizDone(), c.pageChanged);
    EXPECT_EQ(manager().getCurrentPage(), page + (c.pageChanged ? 1 : 0));
    EXPECT_EQ(currentContainer() != container(), c.pageChanged);
    if (currentContainer() != container()) {
        EXPECT_EQ(currentContainer()->presentedViewController(), nullptr);
    }
    EXPECT_EQ(manager().currentLivesCount(), 5);
}

INSTANTIATE_TEST_SUITE_P(Ends, DragEnd,
                         ::testing::Values(EndCase{"WaitsForContinue", false, -1, false}, EndCase{"ContinueTap", false, 0.5, true},
                                           EndCase{"AutoContinue", true, -1, true},
                                           EndCase{"TapHalfASecondBeforeAutoContinue", true, 0.5, true}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(DragToPicture, TheTutorialHandDragsTheTileToItsCard)
{
    manager().setIsTutorialIntro(true);
    manager().setTutorialIntroItems({dragItem()});
    auto *screen = showDrag();
    ASSERT_TRUE(screen);
    const int right = slotOfTile(screen);
    EXPECT_EQ(screen->getCardForId(489), screen->cardView(1));
    EXPECT_EQ(screen->getTile(), screen->tileLabel());
    const QRectF w = screen->wrapperView(right)->frame();
    EXPECT_EQ(screen->getPointForCorrectAnswer(), QPointF(w.x() + (w.width() - screen->tileFrame().width()) / 2, w.center().y()));
    screen->showTutorialHand();
    ASSERT_TRUE(screen->tutorialView());
    EXPECT_EQ(screen->tutorialView()->interactionView(), screen->tileLabel());
    // The hand carries the tile onto the card; a touch then ends the tutorial, which judges it there.
    clock_.advance(1.05);
    screen->tutorialView()->dismissTutorial();
    clock_.advance(1);
    EXPECT_EQ(screen->tileStack().size(), 3);
}

// ---- Screenshots ----

class DragScreenshot : public DragToPicture, public ::testing::WithParamInterface<ScreenCase>
{
};

TEST_P(DragScreenshot, MidDrag)
{
    const ScreenCase &c = GetParam();
    setLanguages(c.mother, LanguageTable::kSpanish);
    auto *screen = showDrag(dragItem(), c.device);
    ASSERT_TRUE(screen);
    // One tile placed, the next one held over the top right card.
    dropOn(screen, slotOfTile(screen));
    clock_.advance(1);
    kit::testing::Driver driver(*window());
    const QPointF start = driver.centerOf(screen->tileLabel());
    driver.touchDown(start);
    driver.touchMove(start + QPointF(15, -15));
    driver.touchMove(driver.centerOf(screen->wrapperView(1)));
    clock_.advance(0.3);
    ASSERT_TRUE(window()->renderImage().save(screenshotPath(QStringLiteral("d-middrag-%1").arg(c.name()))));
    driver.touchUp(driver.centerOf(screen->wrapperView(1)));
}

INSTANTIATE_TEST_SUITE_P(Devices, DragScreenshot, ::testing::ValuesIn(screenCases()), screenCaseName);

} // namespace
