// The swipe-card exercise rendered on each device with a card dragged into its bottom edge zone
// (coloured, waiting for the release), for English and Arabic learners. The PNGs go to
// ZENTRA_SCREENSHOT_DIR when it is set.

#include "ExercisePage.h"
#include "support/Screenshots.h"

#include "exercises/LessonFViewController.h"
#include "vocabulary/KSCardView.h"

#include "kit/testing/Driver.h"

using namespace exercisetest;

namespace {

class SwipeCardScreens : public ExercisePage, public ::testing::WithParamInterface<ScreenCase>
{
};

TEST_P(SwipeCardScreens, CardInItsEdgeZone)
{
    const auto &[device, mother] = GetParam();
    setLanguages(mother, LanguageTable::kSpanish);
    // Tea right at the bottom, water on top.
    scriptDraws({0, 1});
    QVariantMap item = quizItem(489, false, 6);
    item.insert(QStringLiteral("other_word_list"), QStringLiteral("484,490"));
    LessonFViewController *screen = show<LessonFViewController>(6, item, device);
    ASSERT_TRUE(screen);
    KSCardView *card = screen->currentCardView();
    ASSERT_TRUE(card);
    // The card at home lies inside the screen's area, below the header.
    const QRectF home = card->superview()->convertRect(card->frame(), screen->view());
    EXPECT_TRUE(screen->view()->bounds().contains(home));
    const QRectF onScreen = card->superview()->convertRect(card->frame(), nullptr);
    EXPECT_GE(onScreen.top(), container()->headerBlur()->frame().bottom());
    const QString base = QStringLiteral("f-%1").arg(GetParam().name());
    ASSERT_TRUE(window()->renderImage().save(screenshotPath(base + QStringLiteral("-home"))));

    // Down until the card stops following: in the bottom zone, coloured.
    kit::testing::Driver driver(*window());
    QPointF finger = driver.centerOf(card);
    driver.touchDown(finger);
    for (int step = 0; step < 40 && card->allowDown(); ++step) {
        finger += QPointF(0, 10);
        driver.touchMove(finger);
    }
    EXPECT_FALSE(card->allowDown());
    clock_.advance(0.3);
    ASSERT_TRUE(window()->renderImage().save(screenshotPath(base + QStringLiteral("-edge"))));
    driver.touchUp(finger);
}

INSTANTIATE_TEST_SUITE_P(Screens, SwipeCardScreens, ::testing::ValuesIn(screenCases()), screenCaseName);

} // namespace
