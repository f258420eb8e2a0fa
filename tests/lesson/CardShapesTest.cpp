// Shaped cards of the exercise screens: the outline tables, the speech bubble's random tip, and
// cutting a screen's views to an outline with their shadows and white border rings, as drawn.
// Set ZENTRA_SCREENSHOT_DIR to keep the PNGs.

#include "server/ServerTestSupport.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "ScreenInContainer.h"

#include "lesson/CardShapeMasks.h"
#include "lesson/CardShapeTables.h"
#include "lesson/LessonViewController.h"
#include "shell/ControllerManager.h"
#include "toolkit/graphics/BezierPathIOUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/views/Window.h"

#include <algorithm>
#include <set>

using Device = kit::Device::Class;

namespace {

// ---- Outline geometry ----

double cross(const std::vector<double> &o, const std::vector<double> &a, const std::vector<double> &b)
{
    // Twice the signed area of the triangle o, a, b. The sign tells on which side of the line from
    // o to a the point b lies, and zero means all three are in line. With o (0,0), a (1,0) and b
    // (0,1) the result is 1 * 1 - 0 * 0 = 1.
    return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0]);
}

// Two segments cross when the ends of each lie strictly on opposite sides of the other. For
// (0,0)-(1,1) and (0,1)-(1,0) the four values are -1, 1, 1 and -1, so they cross. The comparisons
// are strict, so segments that merely touch, or overlap along one line, do not count.
bool segmentsCross(const std::vector<double> &a, const std::vector<double> &b, const std::vector<double> &c,
                   const std::vector<double> &d)
{
    const double d1 = cross(c, d, a);
    const double d2 = cross(c, d, b);
    const double d3 = cross(a, b, c);
    const double d4 = cross(a, b, d);
    return ((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0));
}

// What makes a list of points a usable mask: pairs inside the unit square, a polygon that encloses
// an area and whose edges never cross (a crossing leaves a hole in the card).
void expectDrawableOutline(const CardOutline &outline)
{
    // A failed ASSERT leaves this helper only; the calling test runs on with the failure recorded.
    ASSERT_GE(outline.size(), 3u);
    for (const std::vector<double> &point : outline) {
        // Must stop here on a wrong size, since the lines below and cross() index both coordinates
        // unchecked.
        ASSERT_EQ(point.size(), 2u);
        EXPECT_GE(point[0], 0);
        EXPECT_LE(point[0], 1);
        EXPECT_GE(point[1], 0);
        EXPECT_LE(point[1], 1);
    }
    const std::size_t n = outline.size();
    // Shoelace sum over the edges, with % n joining the last point to the first. The corners
    // (0,0), (1,0), (1,1), (0,1) add 0 + 1 + 1 + 0 = 2, which halves to an area of 1. Points
    // listed the other way round give a negative sum, hence the abs below.
    double twiceArea = 0;
    for (std::size_t i = 0; i < n; ++i)
        twiceArea += outline[i][0] * outline[(i + 1) % n][1] - outline[(i + 1) % n][0] * outline[i][1];
    // The limit is 2% of the unit square, so a sliver or a line folded back on itself fails.
    EXPECT_GT(std::abs(twiceArea) / 2, 0.02) << "the shape encloses an area";
    // Compares each pair of edges once. Starting at i + 2 leaves out the next edge, which shares a
    // corner with edge i; the first and last edges share one too and are skipped inside. A
    // triangle therefore has no pairs to compare.
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t j = i + 2; j < n; ++j) {
            if (i == 0 && j == n - 1)
                continue; // neighbours through the closing edge
            EXPECT_FALSE(segmentsCross(outline[i], outline[(i + 1) % n], outline[j], outline[(j + 1) % n]))
                << "edges " << i << " and " << j << " cross";
        }
}

struct TableRow
{
    const char *name;
    // Holds the function and not its result, so that the test can call it twice and compare what
    // the two calls return.
    const CardOutline &(*table)();
};

class FixedOutlines : public ::testing::TestWithParam<TableRow>
{
};

TEST_P(FixedOutlines, AreBuiltOnceAndMaskAClosedShapeInTheUnitSquare)
{
    const CardOutline &first = GetParam().table();
    const CardOutline &second = GetParam().table();
    // Compares addresses, not contents: a table rebuilt or copied on each call would fail even
    // with equal points.
    EXPECT_EQ(&first, &second) << "one outline for the whole run";
    expectDrawableOutline(first);
}

// A new fixed outline needs a row here and an entry in the table of the screenshot test at the
// end, which places its cards by position in that table.
INSTANTIATE_TEST_SUITE_P(
    CardShapes, FixedOutlines,
    ::testing::Values(TableRow{"medium_speech_bubble", &CardShapeTables::getKidsMediumSpeechBubbleMaskCoordinates},
                      TableRow{"small_speech_bubble", &CardShapeTables::getKidsSmallSpeechBubbleMaskCoordinates},
                      TableRow{"small_card", &CardShapeTables::getKidsSmallCardMaskCoordinates},
                      TableRow{"big_card", &CardShapeTables::getKidsBigCardMaskCoordinates},
                      TableRow{"option", &CardShapeTables::getKidsOptionMaskCoordinates},
                      TableRow{"large_rounded_button", &CardShapeTables::getKidsLargeRoundedButtonMaskCoordinates},
                      TableRow{"big_rounded_button", &CardShapeTables::getKidsBigRoundedButtonMaskCoordinates},
                      TableRow{"create_account_button", &CardShapeTables::getKidsCreateAccountButtonMaskCoordinates},
                      TableRow{"medium_button", &CardShapeTables::getKidsMediumButtonMaskCoordinates},
                      TableRow{"log_in_button", &CardShapeTables::getKidsLogInButtonMaskCoordinates},
                      TableRow{"small_button", &CardShapeTables::getKidsSmallButtonMaskCoordinates},
                      TableRow{"medium_rounded_button", &CardShapeTables::getKidsMediumRoundedButtonMaskCoordinates},
                      TableRow{"small_rounded_button_border", &CardShapeTables::getKidsSmallRoundedButtonBorderMaskCoordinates},
                      TableRow{"small_rounded_button_cutout", &CardShapeTables::getKidsSmallRoundedButtonCutoutMaskCoordinates},
                      TableRow{"small_rounded_button_dot", &CardShapeTables::getKidsSmallRoundedButtonDotMaskCoordinates}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- The speech bubble ----

class SpeechBubble : public ::testing::Test
{
protected:
    // The random source is static and its lambda points into this fixture, so it must be removed
    // before the fixture is destroyed. Without this, later tests would draw through a dangling
    // pointer, and the test of the system generator would not reach that generator.
    void TearDown() override { CardShapeTables::setRandomSource(nullptr); }
    // Answers the queued draws in order and notes each bound asked for.
    void queueDraws(std::vector<int> draws)
    {
        draws_ = std::move(draws);
        // The source works on the fixture's own members, so a test can read bounds_ after its
        // draws. queueDraws() does not empty bounds_; a test that wants a fresh count clears it
        // itself.
        CardShapeTables::setRandomSource([this](int bound) {
            bounds_.push_back(bound);
            // With the queue used up the answer is 0, the first tip, and the bound is still noted.
            const int value = draws_.empty() ? 0 : draws_.front();
            if (!draws_.empty())
                draws_.erase(draws_.begin());
            return value;
        });
    }
    std::vector<int> draws_;
    std::vector<int> bounds_;
};

TEST_F(SpeechBubble, WithATipEachCallDrawsOneOfThreeTips)
{
    // The last two draws are equal on purpose: the same number must give the same outline, so the
    // differences between the first three come from the draw alone.
    queueDraws({0, 1, 2, 2});
    // Kept as a copy and not a reference, so a later call cannot change what is compared.
    const CardOutline left = CardShapeTables::getKidsSpeechBubbleMaskCoordinatesWithTip(true);
    const CardOutline middle = CardShapeTables::getKidsSpeechBubbleMaskCoordinatesWithTip(true);
    const CardOutline right = CardShapeTables::getKidsSpeechBubbleMaskCoordinatesWithTip(true);
    const CardOutline rightAgain = CardShapeTables::getKidsSpeechBubbleMaskCoordinatesWithTip(true);
    EXPECT_EQ(bounds_, std::vector<int>({3, 3, 3, 3})) << "one uniform draw among three per call";
    EXPECT_NE(left, middle);
    EXPECT_NE(middle, right);
    EXPECT_NE(left, right);
    EXPECT_EQ(right, rightAgain);

    // Each variant is a bubble whose tip reaches the bottom edge, further right from one to the next.
    std::vector<double> tipX;
    for (const CardOutline *bubble : {&left, &middle, &right}) {
        // tipX grows by one per bubble, so its size, 0 to 2, names the variant in a failure
        // message.
        SCOPED_TRACE(tipX.size());
        expectDrawableOutline(*bubble);
        // y grows downwards, so 1 is the bottom edge. The comparison is exact: a tip that ends
        // slightly above the edge is not found.
        const auto tip = std::find_if(bubble->begin(), bubble->end(), [](const std::vector<double> &p) { return p[1] == 1; });
        ASSERT_NE(tip, bubble->end());
        // Exactly one point may touch the bottom; a second one would make the tip a flat edge and
        // its x ambiguous.
        EXPECT_EQ(std::count_if(bubble->begin(), bubble->end(), [](const std::vector<double> &p) { return p[1] == 1; }), 1);
        tipX.push_back((*tip)[0]);
    }
    EXPECT_LT(tipX[0], tipX[1]);
    EXPECT_LT(tipX[1], tipX[2]);
}

TEST_F(SpeechBubble, ADrawOutsideTheVariantsTakesTheFirstAndNoTipDrawsNothing)
{
    // The bound is 3, so valid draws are 0 to 2. The values 3 and -1 lie just outside on either
    // side and must both fall back to the outline that draw 0 gives.
    queueDraws({0, 3, -1});
    const CardOutline first = CardShapeTables::getKidsSpeechBubbleMaskCoordinatesWithTip(true);
    EXPECT_EQ(CardShapeTables::getKidsSpeechBubbleMaskCoordinatesWithTip(true), first);
    EXPECT_EQ(CardShapeTables::getKidsSpeechBubbleMaskCoordinatesWithTip(true), first);

    // Drops the three bounds noted above, so that a single draw by the call without a tip would
    // show.
    bounds_.clear();
    const CardOutline plain = CardShapeTables::getKidsSpeechBubbleMaskCoordinatesWithTip(false);
    EXPECT_TRUE(bounds_.empty());
    EXPECT_EQ(plain.size(), 10u);
    EXPECT_EQ(CardShapeTables::getKidsSpeechBubbleMaskCoordinatesWithTip(false), plain);
    expectDrawableOutline(plain);
}

TEST_F(SpeechBubble, TheSystemGeneratorGivesEveryTipInTime)
{
    std::set<CardOutline> seen;
    // Stops as soon as all three tips have turned up. With a uniform draw the chance that a given
    // tip is missing after 200 tries is (2/3)^200, far below one in 10^30, so the cap only keeps a
    // broken generator from looping for ever.
    for (int i = 0; i < 200 && seen.size() < 3; ++i)
        seen.insert(CardShapeTables::getKidsSpeechBubbleMaskCoordinatesWithTip(true));
    EXPECT_EQ(seen.size(), 3u);
}

// ---- Cutting a screen's views ----

class ShapedScreen : public LessonViewController
{
};

// Places a real screen for the given device and offers ways to look at the layers that shaping
// leaves behind. Tests call place() first; a further call replaces screen, container and cards, so
// references and card pointers from the earlier call must not be used afterwards.
class ShapedCards : public PlacedScreenTest<ShapedScreen>
{
protected:
    // The screen in a container, as the lesson places it, with `count` red cards side by side on
    // a dark ground.
    ShapedScreen &place(Device device, int count, QSizeF cardSize = QSizeF(100, 80))
    {
        // The previous screen and its container are let go before new ones are made, since the
        // table-driven tests call place() once per row.
        screen_.reset();
        placed_.reset();
        screen_ = std::make_shared<ShapedScreen>();
        placed_.place(screen_, device);
        screen_->view()->setBackgroundColor(kGround);
        cards_.clear();
        for (int i = 0; i < count; ++i) {
            // Cards stand 20 points apart, starting at x = 20. With the default width of 100 they
            // begin at 20, 140 and 260, all at y = 100.
            auto *card = new kit::View(QRectF(QPointF(20 + i * (cardSize.width() + 20), 100), cardSize));
            card->setBackgroundColor(kCard);
            screen_->view()->addSubview(card);
            cards_ << card;
        }
        return *screen_;
    }
    // The shape layers put under the screen's cards.
    int shadowsUnderCards() const
    {
        // Counts in the layer tree itself and not in cardShadowLayers(), so a shadow layer that
        // was inserted but never listed is found too. Other layers, such as those of the cards,
        // have to be told apart by type and by the presence of a shadow path.
        int count = 0;
        for (kit::Layer *layer : screen_->view()->layer()->sublayers())
            count += qobject_cast<kit::ShapeLayer *>(layer) && layer->shadowPath().has_value();
        return count;
    }
    // Gives an empty path when there is no mask or it is not a shape layer, so an unmasked card
    // can be compared with QPainterPath().
    static QPainterPath maskOf(const kit::View *view)
    {
        auto *mask = qobject_cast<kit::ShapeLayer *>(view->layer()->mask());
        return mask ? mask->path() : QPainterPath();
    }
    // Scales the unit-square points to the view's size. The path is in the view's own coordinates,
    // as its mask and shadow path are, and not in those of the screen.
    static QPainterPath outlineAt(const CardOutline &outline, const kit::View *view)
    {
        return IOUtilities::bezierPathWithRelativeCoordinates(outline, view->bounds().size());
    }
    QColor pixel(const QImage &image, const kit::View *view, QPointF point) const
    {
        // Adds the view's own offset only, so it gives window coordinates just for a direct child
        // of a view that starts at the window's origin. The point (1, 50) in a card at (20, 100)
        // is (21, 150), which a scale of 2 would turn into pixel (42, 300).
        const QPointF inWindow = view->frame().topLeft() + point;
        return image.pixelColor((inWindow * kit::Window::scale()).toPoint());
    }

    // Ground, card and the white border differ strongly in red (40, 220 and 255), so a single
    // pixel tells them apart.
    static inline const QColor kGround{40, 40, 48};
    static inline const QColor kCard{220, 30, 30};
    QList<kit::View *> cards_;
};

} // namespace

TEST_F(ShapedCards, EachCardIsHiddenMaskedAndGetsAnUnlitShadowAndABorderInItsPlace)
{
    ShapedScreen &screen = place(Device::Phone, 3);
    screen.loadKidsBigCardViews(cards_, true);

    ASSERT_EQ(screen.cardShadowLayers().size(), 3);
    ASSERT_EQ(screen.cardBorderViews().size(), 3);
    // Sublayers run from back to front, so a layer one place earlier is drawn directly underneath.
    const auto &below = screen.view()->layer()->sublayers();
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        kit::View *card = cards_.at(i);
        const QPainterPath outline = outlineAt(CardShapeTables::getKidsBigCardMaskCoordinates(), card);
        EXPECT_EQ(card->alpha(), 0) << "the entrance shows it";
        EXPECT_EQ(maskOf(card), outline);

        kit::Layer *shadow = screen.cardShadowLayers().at(i);
        ASSERT_TRUE(shadow);
        // The shadow is a separate layer beside the card, so the card's alpha of 0 does not hide
        // it; it needs an opacity of 0 of its own.
        EXPECT_EQ(shadow->opacity(), 0);
        EXPECT_EQ(shadow->shadowPath(), std::optional<QPainterPath>(outline));
        const auto shadowAt = std::find(below.begin(), below.end(), shadow);
        const auto cardAt = std::find(below.begin(), below.end(), card->layer());
        // Must hold before the next line, as stepping past end() is undefined.
        ASSERT_NE(shadowAt, below.end());
        EXPECT_EQ(shadowAt + 1, cardAt) << "just below its card";

        kit::View *border = screen.cardBorderViews().at(i);
        ASSERT_TRUE(border);
        // As a child of the card the border is cut by the card's mask and fades and moves along
        // with it.
        EXPECT_EQ(border->superview(), card);
        EXPECT_EQ(border->frame(), card->bounds());
        EXPECT_EQ(border->backgroundColor(), QColor(Qt::white));
        EXPECT_FALSE(border->isUserInteractionEnabled()) << "taps reach the card";
        // The view is filled with white, so its own mask is what leaves a ring instead of covering
        // the card.
        EXPECT_TRUE(border->layer()->mask());
    }

    // Shaping again without borders replaces the lists.
    auto *plain = new kit::View(QRectF(20, 300, 100, 80));
    screen.view()->addSubview(plain);
    screen.loadKidsOptionViews({plain}, false);
    EXPECT_TRUE(screen.cardBorderViews().isEmpty());
    EXPECT_TRUE(plain->subviews().empty());
    // One entry and not four: the shadows of the three big cards are no longer listed.
    ASSERT_EQ(screen.cardShadowLayers().size(), 1);
    EXPECT_EQ(maskOf(plain), outlineAt(CardShapeTables::getKidsOptionMaskCoordinates(), plain));
}

TEST_F(ShapedCards, IndexSetsPickTheShapedCardsAndTheShadowedOnesTakeTheOptionOutline)
{
    struct Row
    {
        const char *name;
        // No value means every card; an empty set means none. The rows every_card and empty_sets
        // hold the two apart.
        std::optional<QSet<int>> shapes;
        std::optional<QSet<int>> shadows;
        QList<bool> masked;
        // Per slot of the shadow list: whether a layer is there (the list may end early).
        QList<bool> shadowSlots;
    };
    // The shadow list reaches as far as the last shadowed card: a set of {1} gives an empty slot 0
    // and a layer in slot 1, with no slot 2. A card needs to be shaped to get a shadow, so shapes
    // {0} with shadows {1} leaves the list empty: card 0 is not in the shadow set and card 1 is
    // not shaped.
    const Row rows[] = {
        {"every_card", std::nullopt, std::nullopt, {true, true, true}, {true, true, true}},
        {"first_and_last_shaped", QSet<int>{0, 2}, std::nullopt, {true, false, true}, {true, false, true}},
        {"only_the_middle_shadowed", std::nullopt, QSet<int>{1}, {true, true, true}, {false, true}},
        {"last_shadowed_alone", std::nullopt, QSet<int>{2}, {true, true, true}, {false, false, true}},
        {"shadow_for_an_unshaped_card", QSet<int>{0}, QSet<int>{1}, {true, false, false}, {}},
        {"empty_sets", QSet<int>{}, QSet<int>{}, {false, false, false}, {}},
    };
    const CardOutline &small = CardShapeTables::getKidsSmallCardMaskCoordinates();
    const CardOutline &option = CardShapeTables::getKidsOptionMaskCoordinates();
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ShapedScreen &screen = place(Device::Phone, 3);
        screen.loadKidsSmallCardViews(cards_, true, row.shapes, row.shadows);

        QList<bool> filled;
        for (kit::Layer *layer : screen.cardShadowLayers())
            filled << (layer != nullptr);
        EXPECT_EQ(filled, row.shadowSlots);
        // Compares with the layer tree, where a shadow made for a card but missing from the list
        // would still show up.
        EXPECT_EQ(shadowsUnderCards(), int(row.shadowSlots.count(true))) << "no hidden shadow for a card left out";
        ASSERT_EQ(screen.cardBorderViews().size(), 3) << "every card gets its border";

        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            kit::View *card = cards_.at(i);
            EXPECT_EQ(card->alpha(), 0);
            // The list may be shorter than the number of cards, so the index is checked before the
            // slot is read.
            const bool shadowed = i < filled.size() && filled.at(i);
            // Only an explicit shadow set switches a card to the option outline. With no set every
            // shaped card has a shadow yet keeps the small outline, while a set of {1} gives card
            // 1 the option outline and leaves cards 0 and 2 small. For an unshaped card the choice
            // does not matter, as the next line expects an empty path.
            const CardOutline &expected = row.shadows && row.shadows->contains(i) ? option : small;
            EXPECT_EQ(maskOf(card), row.masked.at(i) ? outlineAt(expected, card) : QPainterPath());
            if (shadowed) {
                EXPECT_EQ(screen.cardShadowLayers().at(i)->shadowPath(), std::optional<QPainterPath>(outlineAt(expected, card)))
                    << "the shadow has the card's own outline";
            }
        }
    }
}

TEST_F(ShapedCards, TheEntranceLightsTheRecordedShadowsAndTheExitPutsThemOut)
{
    ShapedScreen &screen = place(Device::Phone, 3);
    // A shadow for card 1 alone leaves slot 0 empty, so the entrance and the exit both have to
    // cope with a null entry in the list.
    screen.loadKidsSmallCardViews(cards_, false, std::nullopt, QSet<int>{1});
    screen.showViews(cards_);
    // Virtual time, long enough for the entrance of all three cards to have ended.
    clock_.advance(1.2);
    for (kit::View *card : cards_)
        EXPECT_EQ(card->alpha(), 1);
    ASSERT_EQ(screen.cardShadowLayers().size(), 2);
    EXPECT_EQ(screen.cardShadowLayers().at(1)->opacity(), 1);

    screen.hideViews(cards_, std::nullopt, false, false, {});
    // Read without advancing the clock: the shadow has to be out as soon as hideViews() returns.
    EXPECT_EQ(screen.cardShadowLayers().at(1)->opacity(), 0);
}

TEST_F(ShapedCards, TheBorderIsAWhiteRingTwoPointsWideOnAPhoneAndFourOnAPad)
{
    struct Row
    {
        const char *name;
        Device device;
        // A point 3 in from the edge lies beyond a ring of 2 points but within one of 4, so it
        // separates phone from pad. The samples at 1 and 6 are white and card red on all devices.
        bool whiteAtThree;
    };
    for (const Row &row : {Row{"phone", Device::Phone, false}, Row{"phone4", Device::Phone4, false}, Row{"pad", Device::Pad, true}}) {
        SCOPED_TRACE(row.name);
        ShapedScreen &screen = place(row.device, 1, QSizeF(200, 100));
        screen.loadKidsOptionViews(cards_, true);
        // Loading leaves the cards at alpha 0, so the entrance has to run to its end before
        // rendering or no card would be in the picture.
        screen.showViews(cards_);
        clock_.advance(1.2);
        const QImage image = placed_.window->renderImage();
        kit::View *card = cards_.first();
        // The option's left edge is straight up at x = 0 between 1.7 and 92.2 points down.
        EXPECT_EQ(pixel(image, card, QPointF(1, 50)), QColor(Qt::white));
        EXPECT_EQ(pixel(image, card, QPointF(3, 50)), row.whiteAtThree ? QColor(Qt::white) : kCard);
        EXPECT_EQ(pixel(image, card, QPointF(6, 50)), kCard);
        EXPECT_EQ(pixel(image, card, QPointF(100, 50)), kCard) << "the ring is open in the middle";
        // Below the slanting bottom edge the card is cut away: the ground shows, at most darkened
        // by the card's shadow.
        const QColor cut = pixel(image, card, QPointF(3, 98));
        // Both the card's red of 220 and the border's 255 would exceed the ground's 40, so either
        // one showing here fails. An upper limit is used because the shadow may darken the ground
        // by an amount the test does not fix.
        EXPECT_LE(cut.red(), kGround.red());
        EXPECT_LE(cut.blue(), kGround.blue());
    }
}

TEST_F(ShapedCards, OneViewAtAnyIndexWithOrWithoutLists)
{
    // Two cards are enough although index 3 is used below: the index names a slot in the lists,
    // not a position among the cards.
    ShapedScreen &screen = place(Device::Phone, 2);
    QList<kit::Layer *> shadows;
    QList<kit::View *> borders;
    // A card placed ahead of the ones before it keeps its own slot, the gap left empty.
    screen.loadKidsView(cards_.at(1), CardShapeTables::getKidsSmallButtonMaskCoordinates(), &borders, true, &shadows, 3);
    // Writing to slot 3 of an empty list first fills slots 0 to 2 with null, which makes four
    // entries.
    ASSERT_EQ(shadows.size(), 4);
    EXPECT_EQ(shadows.mid(0, 3), QList<kit::Layer *>({nullptr, nullptr, nullptr}));
    EXPECT_TRUE(shadows.at(3));
    ASSERT_EQ(borders.size(), 4);
    EXPECT_EQ(borders.at(3)->superview(), cards_.at(1));

    // Without lists: masked, hidden, nothing recorded, no border and no shadow.
    const int before = shadowsUnderCards();
    // A border is asked for, yet without a list to record it none is made, and the same goes for
    // the shadow.
    screen.loadKidsView(cards_.at(0), CardShapeTables::getKidsSmallButtonMaskCoordinates(), nullptr, true, nullptr, 0);
    EXPECT_EQ(cards_.at(0)->alpha(), 0);
    EXPECT_EQ(maskOf(cards_.at(0)), outlineAt(CardShapeTables::getKidsSmallButtonMaskCoordinates(), cards_.at(0)));
    EXPECT_TRUE(cards_.at(0)->subviews().empty());
    EXPECT_EQ(shadowsUnderCards(), before);

    // A card not yet on screen still gets its shadow layer; the screen keeps it.
    auto lone = std::make_shared<ShapedScreen>();
    // Never added to a screen, so the view stays owned here, and there is no parent layer to put
    // the shadow into.
    auto loose = std::make_unique<kit::View>(QRectF(0, 0, 60, 60));
    QList<kit::Layer *> looseShadows;
    lone->loadKidsView(loose.get(), CardShapeTables::getKidsSmallButtonMaskCoordinates(), nullptr, true, &looseShadows, 0);
    ASSERT_EQ(looseShadows.size(), 1);
    // QPointer turns null when its object is destroyed, so it can still be read after the screen
    // is gone, where a plain pointer could not.
    QPointer<kit::Layer> kept(looseShadows.first());
    EXPECT_EQ(kept->parent(), lone.get());
    // Drops the only owner of the screen. The layer is its QObject child and is deleted with it,
    // so a caller must not delete the layers in the list.
    lone.reset();
    EXPECT_TRUE(kept.isNull()) << "freed with the screen";
}

// ---- How the outlines look ----

class CardShapeScreens : public OnEachDevice
{
protected:
    void SetUp() override
    {
        OnEachDevice::SetUp();
        // Starts from the default source, whatever an earlier test installed.
        CardShapeTables::setRandomSource(nullptr);
    }
};

TEST_P(CardShapeScreens, EveryOutlineAsAShapedCardWithItsBorder)
{
    kit::testing::VirtualClock clock;
    kit::Window window(GetParam());
    auto *root = new kit::View;
    root->setBackgroundColor(QColor(86, 160, 214));
    window.setRootView(root);

    using Table = const CardOutline &(*)();
    // The order matters: the sizes further down are chosen by index. Entries 0 and 1 are speech
    // bubbles and 12 to 14 the small rounded button parts; the four bubbles appended below become
    // 15 to 18.
    const Table tables[] = {
        &CardShapeTables::getKidsMediumSpeechBubbleMaskCoordinates,   &CardShapeTables::getKidsSmallSpeechBubbleMaskCoordinates,
        &CardShapeTables::getKidsSmallCardMaskCoordinates,            &CardShapeTables::getKidsBigCardMaskCoordinates,
        &CardShapeTables::getKidsOptionMaskCoordinates,               &CardShapeTables::getKidsLargeRoundedButtonMaskCoordinates,
        &CardShapeTables::getKidsBigRoundedButtonMaskCoordinates,     &CardShapeTables::getKidsCreateAccountButtonMaskCoordinates,
        &CardShapeTables::getKidsMediumButtonMaskCoordinates,         &CardShapeTables::getKidsLogInButtonMaskCoordinates,
        &CardShapeTables::getKidsSmallButtonMaskCoordinates,          &CardShapeTables::getKidsMediumRoundedButtonMaskCoordinates,
        &CardShapeTables::getKidsSmallRoundedButtonBorderMaskCoordinates,
        &CardShapeTables::getKidsSmallRoundedButtonCutoutMaskCoordinates,
        &CardShapeTables::getKidsSmallRoundedButtonDotMaskCoordinates,
    };
    std::vector<CardOutline> outlines;
    for (Table table : tables)
        outlines.push_back(table());
    // Counts up on each call, so with a bound of 3 the calls draw 0, 1 and 2 and each tip appears
    // once, in the same order on every run.
    CardShapeTables::setRandomSource([n = 0](int bound) mutable { return n++ % bound; });
    for (int i = 0; i < 3; ++i)
        outlines.push_back(CardShapeTables::getKidsSpeechBubbleMaskCoordinatesWithTip(true));
    outlines.push_back(CardShapeTables::getKidsSpeechBubbleMaskCoordinatesWithTip(false));
    CardShapeTables::setRandomSource(nullptr);

    // Four columns of cards, as wide as a quarter of the screen less the gaps.
    const QSizeF screen = window.bounds().size();
    // Four columns need five gaps and five rows need six. On a screen 1000 wide the gap is 30 and
    // a card (1000 - 150) / 4 = 212.5, and four of those plus five gaps fill the 1000 again. The
    // 19 outlines take five rows, the last with three cards.
    const double gap = screen.width() * 0.03;
    const double width = (screen.width() - 5 * gap) / 4;
    const double height = (screen.height() - 6 * gap) / 5;
    QList<kit::View *> cards;
    for (std::size_t i = 0; i < outlines.size(); ++i) {
        const bool round = i >= 12 && i <= 14;
        const double side = std::min(width, height);
        // The round parts get a square so that they are not stretched. Bubbles use the full height
        // of their cell and the remaining cards 70% of it.
        const QSizeF size = round ? QSizeF(side, side) : QSizeF(width, height * (i < 2 || i >= 15 ? 1.0 : 0.7));
        auto *card = new kit::View(QRectF(QPointF(gap + (i % 4) * (width + gap), gap + (i / 4) * (height + gap)), size));
        // The hue moves by 19 degrees per card and ends at 18 * 19 = 342, short of a full circle,
        // so no two cards share a colour.
        card->setBackgroundColor(QColor::fromHsv(int(i) * 19 % 360, 170, 235));
        root->addSubview(card);
        cards << card;
    }
    std::vector<kit::Layer *> shadows;
    for (int i = 0; i < cards.size(); ++i) {
        QList<kit::View *> borders;
        QList<kit::Layer *> shadowList;
        // Calls the masking code directly, without a lesson screen. The lists are new for each
        // card and the index is 0, so each shadow list ends up with exactly one entry.
        CardShapeMasks::loadView(cards.at(i), outlines.at(std::size_t(i)), &borders, true, &shadowList, 0, root);
        ASSERT_EQ(shadowList.size(), 1);
        // No entrance runs here, so the shadow and the card, both hidden by loading, are lit by
        // hand before rendering.
        shadowList.first()->setOpacity(1);
        cards.at(i)->setAlpha(1);
    }

    const QImage image = window.renderImage();
    const QString name = kit::Device::name(GetParam());
    // The device name in the file name keeps the runs from overwriting one another.
    ASSERT_TRUE(image.save(screenshotPath("card-shapes-" + name)));
    // Each card shows its colour in its middle, inside its border.
    for (int i = 0; i < cards.size(); ++i) {
        SCOPED_TRACE(i);
        const QRectF frame = cards.at(i)->frame();
        // Compares rgb() values because the background was built from HSV, and QColor treats
        // colours of different specs as unequal even when they look the same.
        EXPECT_EQ(image.pixelColor((frame.center() * kit::Window::scale()).toPoint()).rgb(), cards.at(i)->backgroundColor().rgb());
    }
}

INSTANTIATE_TEST_SUITE_P(Devices, CardShapeScreens, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);
