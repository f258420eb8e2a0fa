// A token and a slot on their own, with the learner's finger through the window's hit testing:
// what counts as a tap or a drag, the grip offset of a drag, a touch taken away, titles.

#include "TokenTestPrinters.h"

#include "lesson/TokenButton.h"
#include "lesson/TokenButtonDelegate.h"
#include "lesson/TokenPlaceholderView.h"

#include "toolkit/graphics/FontKVXUtilities.h"

#include "kit/text/Label.h"
#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"

#include <gtest/gtest.h>

namespace {

// Writes down what the token reports, with the token's isMoved at the time, and follows the finger
// as the board does.
class FingerLog : public TokenButtonDelegate
{
public:
    // Leaves token and frame as they are, so the tests see what the token itself does after the
    // call returns.
    void didTapTokenButton(TokenButton *token) override { note("tap", token); }
    void didBeginMoveForTokenButton(TokenButton *token) override { note("begin", token); }
    void didMoveTokenButton(TokenButton *token, const QPointF &point) override
    {
        // The point goes in before the frame changes, so the list holds just what the token
        // reported.
        points.push_back(point);
        // The point is used as the new origin with nothing taken off it, because the token has
        // already subtracted the grip offset. The size stays.
        token->setFrame(QRectF(point, token->frame().size()));
        note("move", token);
    }
    void didEndMoveForTokenButton(TokenButton *token) override { note("end", token); }
    void didCancelMoveForTokenButton(TokenButton *token) override { note("cancel", token); }

    void note(const char *what, TokenButton *token)
    {
        // The "+" is read during the call, which tells a state change before the report from one
        // after it: "tap" means isMoved() was still false, "tap+" that it was already true.
        calls.push_back(std::string(what) + (token->isMoved() ? "+" : ""));
    }
    std::vector<std::string> calls;
    std::vector<QPointF> points;
};

class Token : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *root = new kit::View;
        window.setRootView(root);
        token = new TokenButton(kFrame, KVXUtilities::regularFontWithSize(17));
        token->setDelegate(&log);
        token->setBackgroundColor(QColor(46, 92, 197));
        root->addSubview(token);
    }
    // The calls after the touch began, the moves left out.
    std::vector<std::string> outcome() const
    {
        std::vector<std::string> rest;
        // rfind(..., 0) matches only at the start of the string, so "begin+" and "move+" are left
        // out as well.
        for (const std::string &call : log.calls)
            if (call.rfind("begin", 0) != 0 && call.rfind("move", 0) != 0)
                rest.push_back(call);
        return rest;
    }

    // The touches at (120, 210) land 20 right of and 10 below this origin, well inside the token.
    static constexpr QRectF kFrame{100, 200, 80, 30};
    // Declared ahead of the window, so virtual time is in place before the window is built and
    // outlasts it.
    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::testing::Driver driver{window};
    FingerLog log;
    TokenButton *token = nullptr;
};

struct WobbleCase
{
    const char *name;
    std::vector<QPointF> moves; // from the touch-down point
    // Also an offset from the touch-down point, not from the last move.
    QPointF lift;
    const char *outcome;
};

class Wobble : public Token, public ::testing::WithParamInterface<WobbleCase> {};

TEST_P(Wobble, WithinThreePointsIsATap)
{
    const WobbleCase &row = GetParam();
    const QPointF start(120, 210);
    driver.touchDown(start);
    for (const QPointF &move : row.moves)
        driver.touchMove(start + move);
    driver.touchUp(start + row.lift);
    // Comparing the whole list also rules out a second report, such as an "end" following the
    // "tap".
    EXPECT_EQ(outcome(), std::vector<std::string>{row.outcome});
    EXPECT_EQ(log.calls.front(), "begin");
    // A tap turns the initial false into true; a drag must leave it false.
    EXPECT_EQ(token->isMoved(), std::string(row.outcome) == "tap");
}

// The limit holds for each axis and includes 3: (3, -3) is a tap although it is about 4.2 points
// away, while (3, 4) is a drag because one axis is over. The lift point decides, not the path:
// away_and_back strays 80 points and still counts as a tap.
INSTANTIATE_TEST_SUITE_P(Fingers, Wobble, ::testing::Values(
    WobbleCase{"still", {}, {0, 0}, "tap"},
    WobbleCase{"two_by_three", {{1, 1}, {2, 3}}, {2, 3}, "tap"},
    WobbleCase{"three_by_minus_three", {{3, -3}}, {3, -3}, "tap"},
    WobbleCase{"away_and_back", {{40, 0}, {80, 20}, {1, -1}}, {1, -1}, "tap"},
    WobbleCase{"four_across", {{2, 0}, {4, 0}}, {4, 0}, "end"},
    WobbleCase{"four_up", {{0, -4}}, {0, -4}, "end"},
    WobbleCase{"three_across_four_down", {{3, 4}}, {3, 4}, "end"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(Token, TapReportsTheStateBeforeItAndFlipsAfter)
{
    driver.tap(token);
    // No "move" appears for a still finger, and "tap" without "+" shows that the delegate is told
    // before the state flips.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"begin", "tap"}));
    EXPECT_TRUE(token->isMoved());
    driver.tap(token);
    EXPECT_EQ(log.calls.back(), "tap+");
    EXPECT_FALSE(token->isMoved());
}

TEST_F(Token, DragKeepsTheGripOffsetRoundedDown)
{
    // Grip 30.5 right of and 15.5 below the origin.
    driver.touchDown(QPointF(130.5, 215.5));
    // 130.5 - 100 and 215.5 - 200: the offset keeps its fraction, and rounding happens only when a
    // new origin is reported.
    EXPECT_EQ(token->deltaMovePoint(), QPointF(30.5, 15.5));
    EXPECT_EQ(token->beginTouchPoint(), QPointF(130.5, 215.5));
    // 150.2 - 30.5 = 119.7 and 240.9 - 15.5 = 225.4, reported as (119, 225).
    driver.touchMove(QPointF(150.2, 240.9));
    // 10.2 - 30.5 = -20.3 becomes -21, not -20: rounding goes down below zero too, where cutting
    // off the fraction would differ.
    driver.touchMove(QPointF(10.2, 20.4));
    // Asked while the finger is still down. wasMoved() belongs to the current touch, unlike
    // isMoved(), which a tap toggles and a drag leaves alone.
    EXPECT_TRUE(token->wasMoved());
    driver.touchUp(QPointF(10.2, 20.4));
    EXPECT_EQ(log.points, (std::vector<QPointF>{{119, 225}, {-21, 4}}));
    EXPECT_EQ(log.calls.back(), "end");
    EXPECT_FALSE(token->isMoved());
}

TEST_F(Token, TouchTakenAwayIsReportedAsCancelledNeverAsTapOrDrop)
{
    // Without a move the finger is still within the tap limit, so this round shows that a cancel
    // does not fall back to a tap.
    for (bool dragged : {false, true}) {
        log.calls.clear();
        driver.touchDown(QPointF(120, 210));
        if (dragged)
            driver.touchMove(QPointF(160, 260));
        driver.touchCancel();
        EXPECT_EQ(outcome(), std::vector<std::string>{"cancel"}) << dragged;
        EXPECT_FALSE(token->wasMoved());
        EXPECT_FALSE(token->isMoved());
        // FingerLog has moved the dragged token to (140, 250), where a touch at (120, 210) would
        // miss it; every round has to start from the same frame.
        token->setFrame(kFrame);
    }
}

TEST_F(Token, TokenDeletedByItsDelegateDuringATapIsLeftAlone)
{
    class Deleter : public FingerLog
    {
    public:
        // The token is destroyed inside its own call to the delegate, so it must not use its
        // members once this returns.
        void didTapTokenButton(TokenButton *token) override { delete token; }
    } deleter;
    token->setDelegate(&deleter);
    // QPointer turns null when the object is destroyed, so the check never has to follow the
    // dangling `token`.
    const QPointer<TokenButton> watched(token);
    driver.tap(QPointF(120, 210));
    EXPECT_TRUE(watched.isNull());
}

TEST_F(Token, TitleIsWhiteCentredAndChangesWithoutResizing)
{
    kit::Label *title = token->getTitleLabel();
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->frame(), QRectF(0, 0, 80, 30));
    EXPECT_EQ(title->textColor(), QColor(Qt::white));
    EXPECT_EQ(title->textAlignment(), kit::TextAlignment::Center);
    EXPECT_EQ(title->font(), token->font());
    for (bool animated : {false, true}) {
        const QString text = animated ? QStringLiteral("Kaffee") : QStringLiteral("Tee");
        token->setText(text, animated);
        // Read before the clock moves: the new text counts at once, even when the change is
        // animated.
        EXPECT_EQ(token->getText(), text);
        // Lets time pass, so a resize made by the animation would show in the checks below.
        clock.advance(0.3);
        EXPECT_EQ(token->frame(), kFrame);
        EXPECT_EQ(title->frame(), QRectF(0, 0, 80, 30));
    }
}

TEST_F(Token, SlotMakesItsTitleOnFirstUseAndItFollowsTheSlotsSize)
{
    TokenPlaceholderView *slot = TokenPlaceholderView::view();
    window.rootView()->addSubview(slot);
    slot->setFrame(QRectF(10, 10, 60, 30));
    // An empty slot has no label; callers must expect null until the first setText().
    EXPECT_EQ(slot->titleLabel(), nullptr);
    EXPECT_EQ(slot->layer()->cornerRadius(), 4);
    const QFont font = KVXUtilities::fontWithStyle(1, 15);
    slot->setText(QStringLiteral("der"), font);
    kit::Label *title = slot->titleLabel();
    ASSERT_NE(title, nullptr);
    slot->setText(QStringLiteral("die"), font);
    // The second call has to reuse the label, otherwise the old title would stay beneath the new
    // one.
    EXPECT_EQ(slot->titleLabel(), title);
    EXPECT_EQ(title->text(), QStringLiteral("die"));
    EXPECT_EQ(title->font(), font);
    EXPECT_EQ(title->textColor(), QColor(Qt::white));
    slot->setFrame(QRectF(10, 10, 90, 40));
    // The label's frame is in the slot's own coordinates, so it starts at (0, 0) although the slot
    // sits at (10, 10).
    EXPECT_EQ(title->frame(), QRectF(0, 0, 90, 40));
}

} // namespace
