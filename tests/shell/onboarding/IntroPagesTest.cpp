// The intro's pages: the layout values per device, paging (the word pages are never gone back to,
// the back button acts from page 3 on), the pages reported in order, the cards following the
// scroll offset between pages 2, 3 and 4, and page 4's flashes and score.
#include "IntroPagesTestSupport.h"

#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/text/Label.h"
#include "support/LogCapture.h"
#include "support/Screenshots.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include <QRegularExpression>

using namespace introtest;

namespace {

// Drives the intro with taps, drags and scroll offsets, moves the test clock on by hand, and then
// reads back frames, opacities, scores and log lines. open() must come before any use of intro_,
// scroll() or width(), and tests that loop over rows or devices end each turn with close().
// jumpTo() and glideTo() bring a page to rest, while scrollTo() holds an offset between pages.
// That difference matters because settling starts animations and the flash timer, and scrolling
// stops them. Expected card positions come from IntroLayout::current(), whose values
// LayoutValuesPerDevice pins to plain numbers.
class IntroPages : public IntroTest
{
protected:
    // Settled on page 4, then `seconds` on.
    void settleOnFlashPage(double seconds)
    {
        // Page 4 is entered from page 3, one page at a time, so the cards pass through the same
        // states as in normal use before the seconds are counted.
        jumpTo(3);
        jumpTo(4);
        clock_.advance(seconds);
    }
    // Whether the score moves at all in the next `seconds`.
    bool scoreMovesWithin(double seconds)
    {
        // Only the scores at the two ends of the span are compared. The call also moves the clock
        // on, so its seconds count towards whatever the test waits for next.
        const double before = intro_->labelScore()->currentScore();
        clock_.advance(seconds);
        return intro_->labelScore()->currentScore() != before;
    }
};

// A null target layer converts to window coordinates, which lets points from layers that move with
// the scroll view be compared with the screen's edge.
QPointF screenPoint(const kit::Layer *layer, const QPointF &point) { return layer->convertPoint(point, nullptr); }

} // namespace

// ---- Layout values ----

TEST_F(IntroPages, LayoutValuesPerDevice)
{
    // The numbers depend on each other. A card step is the card's width plus the side inset (phone
    // 50 + 10 = 60, pad 106 + 12 = 118), and the device is a card with an inset on each side (50 +
    // 2 * 10 = 70). The two phones differ only in bubbleTop, 100 against 60.
    const struct
    {
        const char *name;
        Device device;
        double edgeMargin, titleSideInset, headDrop, bubbleSize, bubbleTop, courseIconSize;
        QSizeF headSize, deviceSize, cardSize;
        QPointF screenInset;
        int cardStep;
    } cases[] = {
        {"phone", Device::Phone, 10, 0, 150, 55, 100, 80, {196, 300}, {70, 142}, {50, 94}, {10, 24}, 60},
        {"phone4", Device::Phone4, 10, 0, 150, 55, 60, 80, {196, 300}, {70, 142}, {50, 94}, {10, 24}, 60},
        {"pad", Device::Pad, 20, 40, 300, 110, 150, 160, {392, 600}, {130, 190}, {106, 146}, {12, 22}, 118},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open(c.device);
        const IntroLayout &layout = IntroLayout::current();
        const QSizeF screen = kit::Device::screenSize(c.device);
        EXPECT_EQ(layout.screen, screen);
        EXPECT_EQ(layout.edgeMargin, c.edgeMargin);
        EXPECT_EQ(layout.titleSideInset, c.titleSideInset);
        EXPECT_EQ(layout.headSize, c.headSize);
        EXPECT_EQ(layout.headDrop, c.headDrop);
        EXPECT_EQ(layout.bubbleSize, c.bubbleSize);
        EXPECT_EQ(layout.bubbleSideMargin, 20);
        EXPECT_EQ(layout.bubbleTop, c.bubbleTop);
        EXPECT_EQ(layout.courseIconSize, c.courseIconSize);
        EXPECT_EQ(layout.deviceSize, c.deviceSize);
        EXPECT_EQ(layout.deviceScreenInset, c.screenInset);
        EXPECT_EQ(layout.cardSize, c.cardSize);
        EXPECT_EQ(layout.cardStep, c.cardStep);
        // Compared as rgba(), eight bits a channel, so tiny float differences in the colour parts
        // don't matter.
        EXPECT_EQ(layout.green.rgba(), QColor::fromRgbF(0.251f, 0.749f, 0.345f).rgba());
        EXPECT_EQ(layout.red.rgba(), QColor::fromRgbF(0.906f, 0.298f, 0.235f).rgba());

        // What is built from them: ten pages of the screen's width, the device one screen right
        // of the middle (on the 3.5-inch phone 20 points higher), the score beside it on page 4.
        EXPECT_EQ(scroll()->contentSize(), QSizeF(10 * screen.width(), screen.height()));
        EXPECT_EQ(intro_->pageControlContent()->numberOfPages(), 10);
        EXPECT_EQ(intro_->pageControlContent()->frame(),
                  QRectF(c.edgeMargin, c.edgeMargin, screen.width() - 2 * c.edgeMargin, 20));
        const QRectF device = intro_->viewDeviceWrapper()->frame();
        EXPECT_EQ(device.size(), c.deviceSize);
        // One and a half screens is the middle of page 1, so the device waits out of sight while
        // page 0 shows.
        EXPECT_EQ(device.center(), QPointF(screen.width() * 1.5, screen.height() / 2 - (c.device == Device::Phone4 ? 20 : 0)));
        const QRectF score = intro_->viewScoreWrapper()->frame();
        // The x lies inside page 4: on the phone 70 + 40 = 110 points from that page's left edge.
        // The width below then leaves 10 points free at the right.
        EXPECT_EQ(score.topLeft(), QPointF(c.deviceSize.width() + 40 + 4 * screen.width(), device.y()));
        EXPECT_EQ(score.width(), screen.width() - (c.deviceSize.width() + 40) - 10);
        EXPECT_EQ(score.bottom(), screen.height());
        EXPECT_EQ(intro_->buttonNextPage()->frame().x(), screen.width() - 50);
        close();
    }
}

// ---- Paging ----

TEST_F(IntroPages, DraggingBackFromPageOneStopsAtOnceAndTheWordPagesAreNeverShownAgain)
{
    open();
    const double w = width();
    const QPointF middle(w / 2, scroll()->frame().height() / 2);
    driver_->drag(middle + QPointF(w * 0.3, 0), middle - QPointF(w * 0.3, 0));
    clock_.advance(2);
    ASSERT_EQ(scroll()->contentOffset().x(), w) << "a drag to the left turns to page 1";
    ASSERT_EQ(shownPage(), 1);

    // A short and a long pull back. Both start in the middle, so even the long one ends at 0.9 of
    // the width, still inside the window.
    for (const double back : {0.1, 0.4}) {
        SCOPED_TRACE(back);
        driver_->drag(middle, middle + QPointF(w * back, 0));
        // Read before the clock moves, so this is where the drag itself left the pages. Up to 10
        // points of travel are allowed here, but after two seconds the offset must be exactly page
        // 1 again.
        EXPECT_GE(scroll()->contentOffset().x(), w - 10) << "stopped at the first move back";
        clock_.advance(2);
        EXPECT_EQ(scroll()->contentOffset().x(), w);
        EXPECT_EQ(shownPage(), 1);
    }

    // Forward still works, and the next drag begins enabled.
    driver_->drag(middle + QPointF(w * 0.3, 0), middle - QPointF(w * 0.3, 0));
    clock_.advance(2);
    EXPECT_EQ(scroll()->contentOffset().x(), 2 * w);
    EXPECT_TRUE(scroll()->isScrollEnabled());
    EXPECT_EQ(intro_->buttonBackPage()->alpha(), 0) << "no way back from page 2";
}

TEST_F(IntroPages, TheBackButtonLeadsFromPageThreeToPageTwoAndNoFurther)
{
    open();
    jumpTo(2);
    jumpTo(3);
    clock_.advance(0.5);
    EXPECT_DOUBLE_EQ(intro_->buttonBackPage()->alpha(), 0.6);
    driver_->tap(intro_->buttonBackPage());
    clock_.advance(1);
    EXPECT_EQ(scroll()->contentOffset().x(), 2 * width());
    EXPECT_EQ(shownPage(), 2);
    EXPECT_EQ(intro_->buttonBackPage()->alpha(), 0);

    // Called directly, since the button has faded out by now: the limit must hold in the paging
    // itself and not just in what can be tapped.
    intro_->moveToPreviousPage();
    clock_.advance(1);
    EXPECT_EQ(scroll()->contentOffset().x(), 2 * width()) << "page 2 is as far back as it goes";

    // The next button goes on to the last page, where it fades out and stops.
    for (int page = 3; page <= 9; ++page) {
        driver_->tap(intro_->buttonNextPage());
        clock_.advance(1);
        ASSERT_EQ(shownPage(), page);
    }
    EXPECT_EQ(intro_->buttonNextPage()->alpha(), 0);
    // Pages count from 0, so page 9 is the last of ten and a further step must leave the offset at
    // nine widths.
    intro_->moveToNextPage();
    clock_.advance(1);
    EXPECT_EQ(scroll()->contentOffset().x(), 9 * width());
}

TEST_F(IntroPages, PagesAreReportedInOrderOnceEachSkippedOnesToo)
{
    // The leading 3 is page 0, reported without any jump. Jumping from 2 to 9 adds pages 3 to 8 as
    // steps 6 to 11 and then 13 for page 9, so 12 never appears. A page seen before adds nothing:
    // 2, 4, 3, 4 ends with 7, the step of page 4.
    const struct
    {
        const char *name;
        QList<int> jumps;
        QList<int> steps; // page + 3; the closing page reports 13
        int lastPage;
    } cases[] = {
        {"one by one", {1, 2, 3}, {3, 4, 5, 6}, 3},
        {"4 to 6 reports 5 and 6", {1, 2, 3, 4, 6}, {3, 4, 5, 6, 7, 8, 9}, 6},
        {"0 to 4 at once", {4}, {3, 4, 5, 6, 7}, 4},
        {"going back reports nothing", {2, 4, 3, 4}, {3, 4, 5, 6, 7}, 4},
        {"to the end", {2, 9}, {3, 4, 5, 6, 7, 8, 9, 10, 11, 13}, 9},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        UserManager::sharedManager().loadManager();
        open();
        // Capturing starts after open(), so the lines counted below come from the jumps alone.
        LogCapture log;
        for (int page : c.jumps)
            jumpTo(page);
        EXPECT_EQ(reportedSteps(), c.steps);
        EXPECT_EQ(intro_->lastPage(), c.lastPage);
        QStringList settled;
        for (const QString &line : log.lines())
            if (line.startsWith(QStringLiteral("BUG: ")))
                settled << line;
        // Settling is logged once for each jump, also when going back or skipping pages, unlike
        // the reported steps. Another log line with the same prefix during the jumps would break
        // this count.
        ASSERT_EQ(settled.size(), c.jumps.size());
        EXPECT_EQ(settled.last(), QStringLiteral("BUG: IntroViewController:scrollViewDidScroll: currentPage: %1").arg(c.jumps.last()));
        close();
    }
}

// ---- Cards between pages ----

TEST_F(IntroPages, CardsFollowTheOffsetFromPageTwoToThree)
{
    for (Device device : {Device::Phone, Device::Pad}) {
        SCOPED_TRACE(int(device));
        open(device);
        const IntroLayout &layout = IntroLayout::current();
        glideTo(1);
        glideTo(2);
        clock_.advance(0.3);
        const QPointF inset = layout.deviceScreenInset;
        kit::View *wrapper = intro_->viewDeviceWrapper();
        const double middle = width() / 2 - layout.deviceSize.width() / 2;
        EXPECT_DOUBLE_EQ(wrapper->frame().x() - scroll()->contentOffset().x(), middle) << "arrived with page 2";
        // Makes sure the cards are moving before the scroll; otherwise the checks below that they
        // have stopped would prove nothing.
        EXPECT_TRUE(intro_->cardLayerFirst()->hasAnimations());

        // Quarters are exact in binary, so the products below carry next to no rounding error.
        for (const double p : {0.25, 0.5, 0.75}) {
            SCOPED_TRACE(p);
            scrollTo(2 * width() + p * width());
            // On the phone p = 0.25 gives a shift of 15: the first card stands at 10 - 15 = -5 and
            // the second at 60 + 10 - 15 = 55, always one step apart.
            const double shift = p * layout.cardStep;
            EXPECT_DOUBLE_EQ(wrapper->frame().x() - scroll()->contentOffset().x(), middle) << "the device stays in the middle";
            // Every card has stopped; the first column leaves left and fades, the second comes in.
            for (CardLayer *card : {intro_->cardLayerFirst(), intro_->cardLayerFirstReplicated(), intro_->cardLayerSecond(),
                                    intro_->cardLayerSecondReplicatedLeft(), intro_->cardLayerSecondReplicatedRight()})
                EXPECT_FALSE(card->hasAnimations());
            EXPECT_DOUBLE_EQ(intro_->cardLayerFirst()->position().x(), inset.x() - shift);
            EXPECT_DOUBLE_EQ(intro_->cardLayerFirstReplicated()->position().x(), inset.x() - shift);
            EXPECT_DOUBLE_EQ(intro_->cardLayerFirst()->opacity(), 1 - p);
            EXPECT_DOUBLE_EQ(intro_->cardLayerSecond()->position().x(), layout.cardStep + inset.x() - shift);
            // The second card reaches only half opacity by the end of the scroll. It becomes 1
            // when page 3 settles.
            EXPECT_DOUBLE_EQ(intro_->cardLayerSecond()->opacity(), 0.5 * p);
            // This equals four card steps left of the second card, because the device's width less
            // one inset is one step. On the phone 60 + 50 - 280 = -170 before the shift, against
            // 70 for the second card, 240 apart.
            EXPECT_DOUBLE_EQ(intro_->cardLayerSecondReplicatedLeft()->position().x(),
                             layout.cardStep + 5 * inset.x() - 4 * layout.deviceSize.width() - shift);
            // One card step right of the second card: on the phone 60 + 20 + 50 = 130 against 70,
            // before the shift.
            EXPECT_DOUBLE_EQ(intro_->cardLayerSecondReplicatedRight()->position().x(),
                             layout.cardStep + 2 * inset.x() + layout.cardSize.width() - shift);
        }
        glideTo(3);
        // Settled: the second cards stand where they began and move on as a conveyor.
        EXPECT_EQ(intro_->cardLayerSecond()->opacity(), 1) << "pulsing";
        EXPECT_EQ(intro_->cardLayerSecondReplicatedLeft()->opacity(), 0.5);
        EXPECT_EQ(intro_->cardLayerSecondReplicatedRight()->opacity(), 0.5);
        EXPECT_EQ(intro_->cardLayerFirst()->opacity(), 0);
        EXPECT_EQ(intro_->cardLayerFirstReplicated()->opacity(), 0);
        EXPECT_TRUE(intro_->cardLayerSecond()->hasAnimations());
        close();
    }
}

TEST_F(IntroPages, TheDeviceMovesAsideAndTheScoreComesInFromPageThreeToFour)
{
    for (Device device : {Device::Phone, Device::Phone4, Device::Pad}) {
        SCOPED_TRACE(int(device));
        open(device);
        const IntroLayout &layout = IntroLayout::current();
        for (int page = 1; page <= 3; ++page)
            glideTo(page);
        clock_.advance(0.3);
        kit::View *wrapper = intro_->viewDeviceWrapper();
        kit::Layer *mask = intro_->deviceMaskLayer();
        const double middle = width() / 2 - layout.deviceSize.width() / 2;
        const double edge = IOUtilitiesGlobals::getValueByDeviceForPhone(20);

        for (const double p : {0.25, 0.5, 0.75}) {
            SCOPED_TRACE(p);
            scrollTo(3 * width() + p * width());
            // Both ends are cut to whole points before subtracting. A middle of 157.5 and an edge
            // of 20 would give a full travel of 137, so halfway the device has moved 68.5.
            const double travel = p * (std::trunc(middle) - std::trunc(edge));
            EXPECT_NEAR(wrapper->frame().x() - scroll()->contentOffset().x(), middle - travel, 1e-9);
            // The mask's position is in the device's own coordinates, so it has to move right
            // inside the device by as much as the device moves left.
            EXPECT_NEAR(screenPoint(intro_->viewDevice()->layer(), mask->position()).x(), 0, 1e-9) << "the mask stays at the screen's edge";
            const double shift = p * layout.cardStep;
            // All three third cards arrive stacked on one spot, one step behind the second card.
            // On the phone at p = 0.5 that is x = 60 + 10 - 30 = 40, while the second card is at
            // -20.
            const QPointF arrival(layout.cardStep + layout.deviceScreenInset.x() - shift, layout.deviceScreenInset.y());
            for (CardLayer *card : {intro_->cardLayerThirdGreen(), intro_->cardLayerThirdRed(), intro_->cardLayerThirdReplicated()}) {
                EXPECT_EQ(card->position(), arrival);
                EXPECT_FALSE(card->hasAnimations());
            }
            EXPECT_DOUBLE_EQ(intro_->cardLayerThirdGreen()->opacity(), p);
            EXPECT_DOUBLE_EQ(intro_->cardLayerThirdReplicated()->opacity(), p);
            // Red travels along with green but stays invisible, so only one colour is seen
            // arriving.
            EXPECT_EQ(intro_->cardLayerThirdRed()->opacity(), 0);
            // Starts from the half opacity at which the scroll from page 2 ended, not from the 1
            // of the settled page.
            EXPECT_DOUBLE_EQ(intro_->cardLayerSecond()->opacity(), 0.5 * (1 - p));
            EXPECT_DOUBLE_EQ(intro_->cardLayerSecond()->position().x(), layout.deviceScreenInset.x() - shift);
            EXPECT_DOUBLE_EQ(intro_->viewScoreWrapper()->alpha(), p);
        }
        glideTo(4);
        EXPECT_EQ(intro_->cardLayerSecond()->opacity(), 0);
        EXPECT_EQ(intro_->cardLayerFirst()->opacity(), 0);
        EXPECT_TRUE(intro_->cardLayerThirdGreen()->hasAnimations());
        EXPECT_TRUE(intro_->cardLayerThirdGreen()->backgroundLayer()->animationForKey(QStringLiteral("greenAnimation")));
        EXPECT_TRUE(intro_->cardLayerThirdRed()->backgroundLayer()->animationForKey(QStringLiteral("redAnimation")));
        close();
    }
}

// ---- Page 4's flashes and score ----

TEST_F(IntroPages, FlashesStartAfterSettlingAndStopWithAnyScroll)
{
    // The second row settles again before the 1.1 s delay is over, the third after it but before
    // the first flash at 2.5 s. A timer left from the first settling would flash at most 2.0 s or
    // 0.5 s after the second one, inside the quiet span checked below.
    const struct
    {
        const char *name;
        // Seconds after the first settle on page 4 at which it settles there again (negative: once).
        double againAfter;
    } cases[] = {
        {"settled once", -1},
        {"settled again within the start delay", 0.5},
        {"settled again after the start", 2.0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        settleOnFlashPage(0);
        if (c.againAfter >= 0) {
            clock_.advance(c.againAfter);
            // Five points are enough to count as a scroll, and they give jumpTo(4) something to
            // settle from.
            scrollTo(4 * width() + 5);
            jumpTo(4);
        }
        EXPECT_FALSE(scoreMovesWithin(2.45)) << "the first flash comes 1.1 + 1.4 s after the last settling";
        // 2.45 + 0.1 = 2.55 s, just past the first flash at 2.5 s.
        clock_.advance(0.1);
        ASSERT_TRUE(intro_->thirdCardColorTimer());
        EXPECT_TRUE(intro_->thirdCardColorTimer()->isValid());
        EXPECT_NE(intro_->labelScore()->currentScore(), 100) << "one flash after 1.1 + 1.4 s";
        const double shown = intro_->cardLayerThirdGreen()->opacity() + intro_->cardLayerThirdRed()->opacity();
        EXPECT_EQ(shown, 1) << "exactly one of the flash cards shows";

        // Any scroll ends the flashes for good.
        scrollTo(4 * width() + 5);
        EXPECT_FALSE(intro_->thirdCardColorTimer()->isValid());
        // Lets a score still counting from the last flash reach its end, so that it isn't taken
        // for a new flash in the ten seconds after.
        clock_.advance(1);
        EXPECT_FALSE(scoreMovesWithin(10)) << "no timer is left flashing";
        close();
    }
}

TEST_F(IntroPages, AFlashMovesTheScoreButNeverDownWhileItIsFiftyOrLess)
{
    // The rows around fifty fix the border: at 51 a wrong card still counts down, to 50, while at
    // 50 the same draw shows the green card and counts up.
    const struct
    {
        const char *name;
        double score;
        qsizetype amountDraw; // a: the score moves by a + 1
        qsizetype wrongDraw;  // b: 1 asks for a wrong card
        bool green;
        double expected;
    } cases[] = {
        {"right card", 100, 4, 0, true, 105},
        {"wrong card", 100, 4, 1, false, 95},
        {"largest step", 100, 9, 0, true, 110},
        {"wrong card just above fifty", 51, 0, 1, false, 50},
        {"wrong card at fifty counts up", 50, 2, 1, true, 53},
        {"wrong card below fifty counts up", 20, 9, 1, true, 30},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        open();
        jumpTo(4);
        scrollTo(4 * width() + 1); // no timer: the flash is the test's own
        intro_->labelScore()->setCurrentScore(c.score);
        setDraws({c.amountDraw, c.wrongDraw});
        intro_->switchThirdCard();
        EXPECT_EQ(intro_->cardLayerThirdGreen()->opacity(), c.green ? 1 : 0);
        EXPECT_EQ(intro_->cardLayerThirdRed()->opacity(), c.green ? 0 : 1);
        clock_.advance(1);
        // The score may be one twentieth of the move away from its goal after the second. For a
        // move of 10 that is 0.5, so 109.5 passes for 110.
        const double step = (c.amountDraw + 1) / 20.0;
        EXPECT_NEAR(intro_->labelScore()->currentScore(), c.expected, step + 1e-9);
        // The label shows the nearest whole number, with halves rounded away from zero, even while
        // the score itself has a fraction.
        EXPECT_EQ(intro_->labelScore()->text(), QString::number(std::lround(intro_->labelScore()->currentScore())));
        close();
    }
}

// ---- Bad input ----

TEST_F(IntroPages, MissingPicturesLeaveEmptyImageViewsAndThePagesStillWork)
{
    sampleCourse_ = false;
    // GoogleTest has already run SetUp() when the body starts, so the fixture is taken down and
    // built again for the changed flag to count. The TearDown() after the test then pairs with
    // this second SetUp().
    TearDown();
    SetUp();
    open();
    QList<kit::ImageView *> images;
    // A std::function held by name, because the lambda has to call itself to reach views at any
    // depth.
    std::function<void(kit::View *)> collect = [&](kit::View *view) {
        if (auto *image = qobject_cast<kit::ImageView *>(view))
            images << image;
        for (kit::View *sub : view->subviews())
            collect(sub);
    };
    collect(intro_->viewDeviceWrapper());
    collect(intro_->viewScoreWrapper());
    // The count comes first: with an empty list the loop below would pass without checking
    // anything.
    ASSERT_EQ(images.size(), 3) << "outline, cup, leaderboard";
    for (kit::ImageView *image : images)
        EXPECT_TRUE(image->image().isNull());
    for (int page = 1; page < IntroViewController::kPageCount; ++page) {
        jumpTo(page);
        clock_.advance(0.5);
        ASSERT_EQ(shownPage(), page);
    }
    EXPECT_EQ(intro_->lastPage(), 9);
}

// ---- Texts that must fit ----

namespace {

// Adds only the parameter, a device with a mother language, which TEST_P needs and the TEST_F
// tests above do without.
class IntroTitles : public IntroTest, public ::testing::WithParamInterface<ScreenCase> {};

} // namespace

// Every page's title and description is whole on the narrowest phone and on the pad.
TEST_P(IntroTitles, EveryPagesTextsAreWhole)
{
    // Resources and language are set before open(), so the pages are opened with the texts to be
    // measured.
    useAppResources();
    MultiLang::setMotherLanguage(GetParam().mother);
    open(GetParam().device);
    QStringList shown;
    // Looks at the scroll view's direct children only; a label inside another view isn't measured.
    // Empty and hidden labels are passed over, as they have nothing to cut off.
    for (kit::View *view : scroll()->subviews()) {
        auto *label = qobject_cast<kit::Label *>(view);
        if (!label || label->text().isEmpty() || label->isHidden())
            continue;
        shown << label->text();
        EXPECT_FALSE(label->textFrame().isTruncated()) << label->text().toStdString();
    }
    // Keeps the loop from passing because it found few labels or none.
    EXPECT_GE(shown.size(), 12) << "the titles and descriptions";
    // The title is looked up in the same mother language, so pages shown in another language fail
    // here as well.
    EXPECT_TRUE(shown.contains(MultiLang::localizedStringForKey(QStringLiteral("INTRO_1_TITLE"), GetParam().mother))) << "the app's texts";
}

// The narrowest phone runs through seven languages, Arabic among them for right to left; the other
// phone and the pad get one each. screenCaseName must give each row its own name, since GoogleTest
// rejects duplicates.
INSTANTIATE_TEST_SUITE_P(Languages, IntroTitles,
                         ::testing::Values(ScreenCase{Device::Phone4, LanguageTable::kEnglish}, ScreenCase{Device::Phone4, LanguageTable::kGerman},
                                           ScreenCase{Device::Phone4, LanguageTable::kSpanish}, ScreenCase{Device::Phone4, LanguageTable::kFrench},
                                           ScreenCase{Device::Phone4, LanguageTable::kKorean}, ScreenCase{Device::Phone4, LanguageTable::kJapanese},
                                           ScreenCase{Device::Phone4, LanguageTable::kArabic}, ScreenCase{Device::Phone, LanguageTable::kSpanish},
                                           ScreenCase{Device::Pad, LanguageTable::kGerman}),
                         screenCaseName);
