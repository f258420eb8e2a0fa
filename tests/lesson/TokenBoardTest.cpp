// The token board on a real window at virtual time: tokens built from a data source, taps and drags
// through the window's hit testing, the 0.3 s moves, the answer's order and what the delegate hears.

#include "TokenTestPrinters.h"

#include "lesson/TokensViewController.h"
#include "lesson/TokensViewControllerDataSource.h"
#include "lesson/TokensViewControllerDelegate.h"

#include "toolkit/graphics/FontKVXUtilities.h"

#include "kit/views/Window.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"

#include <gtest/gtest.h>
#include <functional>

namespace {

// Exercises a token board on a phone-sized window under a virtual clock, from building its tokens
// to outliving the board. A recorder acts as both data source and delegate: tests set its fields
// to steer what the board builds, then compare the calls it logged with the expected ones. A
// shared fixture wires window, wrappers, recorder and board but leaves loading to the test, so
// settings must be changed before reloadData. Taps and drags go through the driver, after which
// the clock has to be advanced, because a move is reported when its animation ends.
struct Move
{
    QString text;
    int location;
    // True in the expectations below when the answer still holds a token at the time of the
    // report, whichever way the token went.
    bool atLeastOne;
    // True when a move into the answer leaves no free slot, as for the second token with two
    // slots.
    bool isLast;
    // True for moves started by a tap, false for the report that follows a release or a cancelled
    // touch. A successful drop produces one of both kinds.
    bool isAuto;
    // Compares all five fields, so a whole vector of moves can be checked with one EXPECT_EQ.
    friend bool operator==(const Move &, const Move &) = default;
    // GoogleTest uses this operator to print the moves when a comparison fails.
    friend std::ostream &operator<<(std::ostream &out, const Move &m)
    {
        return out << "(" << m.text.toStdString() << ", " << m.location << ", " << m.atLeastOne << ", " << m.isLast
                   << ", " << m.isAuto << ")";
    }
};

// Words a token's width grows with; answer slots of 50 x 30 until a token arrives.
class Recorder : public TokensViewControllerDataSource, public TokensViewControllerDelegate
{
public:
    int numberOfTokenButtonsAtLocation(int location) override
    {
        // Location 1 is the answer; any other location counts as the source. reportedTokens
        // overrides the real number of texts so that a reload can claim more tokens than exist.
        return location == 1 ? slotCount : reportedTokens.value_or(int(texts.size()));
    }
    bool shouldReplaceTokenButtons() override { return replace; }
    // value() yields an empty string for an index past the end, so a reported count larger than
    // texts stays harmless here.
    QString textForTokenButton(TokenButton *token) override { return texts.value(token->tokenPosition().index); }
    std::optional<QSizeF> sizeForTokenAtIndex(int index, int location) override
    {
        if (!sizes)
            return std::nullopt;
        // A source token is 40 wide plus 10 per character: "cup" gives 40 + 3 * 10 = 70. The
        // layout numbers in the tests rest on this formula.
        return location == 1 ? QSizeF(50, 30) : QSizeF(40 + 10 * texts.value(index).size(), 30);
    }
    std::optional<QColor> backgroundColorForTokenPlaceholderViewsAtLocation(int location) override
    {
        if (!colours)
            return std::nullopt;
        return location == 1 ? QColor(220, 220, 220) : QColor(200, 200, 200);
    }
    std::optional<bool> isActiveTokenPlaceholderView(TokenPlaceholderView *slot) override
    {
        // An unset function gives no answer at all, which is different from answering false:
        // without an answer the board treats the slots as active.
        return active ? std::optional<bool>(active(slot->tokenPosition().index)) : std::nullopt;
    }
    std::optional<bool> shouldMoveToTargetTokenButton(TokenButton *token) override
    {
        // The function returns an optional itself, so a test can refuse one token and leave the
        // others undecided.
        return mayMove ? mayMove(token->getText()) : std::nullopt;
    }

    void reloadTextForTokenButton(TokenButton *token) override { log.push_back("reload " + token->getText()); }
    void didMoveTokenButton(TokenButton *token, int location, bool atLeastOne, bool isLast, bool isAuto) override
    {
        // Moves go into their own list, not into log, so log alone doesn't show where a move's end
        // fell among the other calls.
        moves.push_back({token->getText(), location, atLeastOne, isLast, isAuto});
    }
    void didTapTokenButton(TokenButton *token) override { log.push_back("tapped " + token->getText()); }
    void willMoveTokenButton(TokenButton *token) override { log.push_back("will " + token->getText()); }
    void didLoadTokenPlaceholdersAtLocation(int location, int lines) override
    {
        log.push_back(QStringLiteral("load %1 %2").arg(location).arg(lines));
    }
    void didReplaceTokenButtons() override { log.push_back("replaced"); }
    void didDisplayTokenPlaceholderView(TokenPlaceholderView *slot, int location) override
    {
        log.push_back(QStringLiteral("display %1 %2").arg(location).arg(slot->tokenPosition().index));
    }

    // The widths come to 50, 90, 80, 50, 70, 60 and 70. With gaps of 5 the first four take 285 of
    // the wrapper's 335; "cup" would need 360 and wraps.
    QStringList texts{"I", "would", "like", "a", "cup", "of", "tea"};
    int slotCount = 4;
    std::optional<int> reportedTokens;
    // Once a board is loaded, false makes reloadData refresh the existing tokens and true makes it
    // build new ones.
    bool replace = false;
    bool sizes = true;
    bool colours = true;
    std::function<bool(int)> active;
    std::function<std::optional<bool>(const QString &)> mayMove;
    QStringList log;
    std::vector<Move> moves;
};

class TokenBoard : public ::testing::Test
{
protected:
    // Stops short of reloadData, so that a test can still change the recorder, the style or the
    // wrappers before the first build.
    void SetUp() override
    {
        root = new kit::View(QRectF(0, 0, 375, 667));
        window.setRootView(root);
        targetWrapper = new kit::View(QRectF(20, 80, 335, 100));
        sourceWrapper = new kit::View(QRectF(20, 300, 335, 150));
        root->addSubview(targetWrapper);
        root->addSubview(sourceWrapper);
        board = std::make_shared<TokensViewController>();
        board->setDataSource(&recorder);
        board->setDelegate(&recorder);
        board->setTargetWrapperView(targetWrapper);
        board->setSourceWrapperView(sourceWrapper);
        // Tokens become subviews of root, not of the wrappers, so their frames are in root
        // coordinates: the first source token sits at (20, 300), not (0, 0).
        board->setParentView(root);
        board->setTokensStyle(1);
        board->setTokensMargin(QSizeF(5, 6));
        // The flowing style takes its sizes from the recorder. This 40 x 40 size shows up in the
        // grid test, where the recorder's sizes don't apply.
        board->setTokensSize(QSizeF(40, 40));
        board->setTokensFont(KVXUtilities::regularFontWithSize(17));
    }
    // Releases the board while the recorder it points to, the views and the clock are still there.
    void TearDown() override { board.reset(); }

    // Searches the source list, which keeps a token even after it has moved into the answer, so
    // the helper finds it in both places. With equal texts the first match wins.
    TokenButton *token(const QString &text) const
    {
        for (TokenButton *t : board->sourceTokenButtons())
            if (t->getText() == text)
                return t;
        // ADD_FAILURE marks the test as failed but doesn't stop it, so callers go on with a null
        // pointer.
        ADD_FAILURE() << "no token " << text.toStdString();
        return nullptr;
    }
    // Gives null for an index past the last slot, which expectOn turns into a failure.
    TokenPlaceholderView *answerSlot(int i) const { return board->targetTokenPlaceholderViews().value(i); }
    QStringList answer() const
    {
        QStringList texts;
        for (TokenButton *t : board->targetTokenButtons())
            texts << t->getText();
        return texts;
    }
    // A tap, then the move's 0.3 s.
    void tap(const QString &text)
    {
        driver.tap(token(text));
        // Without this wait the move would still be running and its report would be missing from
        // moves.
        clock.advance(0.3);
    }
    void drag(const QString &text, const QPointF &to)
    {
        driver.drag(driver.centerOf(token(text)), to, 0.2, 8);
        clock.advance(0.3);
    }
    // The token sits exactly on the slot.
    static void expectOn(const TokenButton *t, const TokenPlaceholderView *slot)
    {
        // ASSERT_TRUE returns from this helper only; the calling test carries on.
        ASSERT_TRUE(t && slot);
        EXPECT_EQ(t->frame(), slot->frame()) << t->getText().toStdString();
    }

    // Members are built in this order and destroyed in reverse. The driver is constructed from the
    // window and must follow it; the clock comes first so that it spans the life of both.
    kit::testing::VirtualClock clock;
    kit::Window window{kit::Device::Class::Phone};
    kit::testing::Driver driver{window};
    Recorder recorder;
    kit::View *root = nullptr;
    kit::View *targetWrapper = nullptr;
    kit::View *sourceWrapper = nullptr;
    std::shared_ptr<TokensViewController> board;
};

TEST_F(TokenBoard, BuildsTokensOnTheirSlotsAndTellsTheDelegateInOrder)
{
    recorder.colours = false;
    board->reloadData();
    ASSERT_TRUE(board->isLoaded());
    const QList<TokenButton *> tokens = board->sourceTokenButtons();
    const QList<TokenPlaceholderView *> sourceSlots = board->sourceTokenPlaceholderViews();
    ASSERT_EQ(tokens.size(), 7);
    ASSERT_EQ(sourceSlots.size(), 7);
    ASSERT_EQ(board->targetTokenPlaceholderViews().size(), 4);
    // With no active function set, the slots that count for the solution are all the answer slots.
    EXPECT_EQ(board->solutionTokenPlaceholderViews(), board->targetTokenPlaceholderViews());
    EXPECT_TRUE(board->targetTokenButtons().isEmpty());
    for (int i = 0; i < 7; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(tokens[i]->getText(), recorder.texts[i]);
        EXPECT_EQ(tokens[i]->superview(), root);
        EXPECT_EQ(tokens[i]->originalTokenPlaceholderView(), sourceSlots[i]);
        expectOn(tokens[i], sourceSlots[i]);
        EXPECT_EQ(tokens[i]->frame().width(), 40 + 10 * recorder.texts[i].size());
        EXPECT_EQ(tokens[i]->backgroundColor(), QColor(46, 92, 197));
        // A source slot is hidden while its own token lies on it and shows once the token has
        // left.
        EXPECT_EQ(sourceSlots[i]->alpha(), 0);
        EXPECT_EQ(sourceSlots[i]->backgroundColor().alpha(), 0);
        const TokenPosition position = tokens[i]->tokenPosition();
        EXPECT_EQ(position.index, i);
        EXPECT_EQ(position.location, 0);
        EXPECT_TRUE(position.isActive);
    }
    // Flowing from the source wrapper's corner: "cup" no longer fits the first line.
    EXPECT_EQ(tokens[0]->frame().topLeft(), QPointF(20, 300));
    // The second line starts one token height and one vertical margin lower: 300 + 30 + 6 = 336.
    EXPECT_EQ(tokens[4]->frame().topLeft(), QPointF(20, 336));
    EXPECT_EQ(board->getCurrentTokenButtonsLinesCount(), 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(answerSlot(i)->alpha(), 1);
        EXPECT_EQ(answerSlot(i)->tokenPosition().location, 1);
        // Empty answer slots are 50 wide with a gap of 5, hence a pitch of 55.
        EXPECT_EQ(answerSlot(i)->frame(), QRectF(20 + 55 * i, 80, 50, 30));
    }
    // The answer is laid out before the source, and the slots are displayed only after "replaced".
    // The second number of a load entry is the line count, that of a display entry the slot index.
    EXPECT_EQ(recorder.log, (QStringList{"load 1 1", "load 0 2", "replaced", "display 1 0", "display 1 1",
                                         "display 1 2", "display 1 3", "display 0 0", "display 0 1", "display 0 2",
                                         "display 0 3", "display 0 4", "display 0 5", "display 0 6"}));
}

TEST_F(TokenBoard, TapsFillTheAnswerInOrderAndATapBackClosesTheGap)
{
    board->reloadData();
    for (const char *word : {"I", "would", "like"})
        tap(word);
    EXPECT_EQ(answer(), (QStringList{"I", "would", "like"}));
    EXPECT_EQ(recorder.moves, (std::vector<Move>{{"I", 1, true, false, true}, {"would", 1, true, false, true},
                                                  {"like", 1, true, false, true}}));
    // Each answer slot took its token's size and the slots flowed again.
    expectOn(token("I"), answerSlot(0));
    expectOn(token("would"), answerSlot(1));
    expectOn(token("like"), answerSlot(2));
    // "I" keeps slot 0 at 50 wide, so slot 1 starts at 20 + 50 + 5 = 75 and has grown from 50 to
    // the 90 of "would".
    EXPECT_EQ(answerSlot(1)->frame(), QRectF(75, 80, 90, 30));
    EXPECT_EQ(answerSlot(2)->alpha(), 0);
    EXPECT_EQ(answerSlot(3)->alpha(), 1);
    EXPECT_EQ(token("would")->originalTokenPlaceholderView()->alpha(), 1);
    EXPECT_TRUE(token("would")->isMoved());

    recorder.moves.clear();
    tap("I");
    EXPECT_EQ(recorder.moves, (std::vector<Move>{{"I", 0, true, false, true}}));
    EXPECT_EQ(answer(), (QStringList{"would", "like"}));
    EXPECT_FALSE(token("I")->isMoved());
    expectOn(token("I"), token("I")->originalTokenPlaceholderView());
    EXPECT_EQ(token("I")->originalTokenPlaceholderView()->alpha(), 0);
    expectOn(token("would"), answerSlot(0));
    expectOn(token("like"), answerSlot(1));
    // Closing the gap has to update the token's slot pointer as well as its frame; otherwise a
    // later move would free the wrong slot.
    EXPECT_EQ(token("would")->currentTokenPlaceholderView(), answerSlot(0));
    EXPECT_EQ(answerSlot(0)->alpha(), 0);
    EXPECT_EQ(answerSlot(2)->alpha(), 1);
    EXPECT_EQ(answerSlot(3)->alpha(), 1);
}

TEST_F(TokenBoard, MoveTakesItsTimeAndReportsAtItsEnd)
{
    board->reloadData();
    const QRectF home = token("cup")->frame();
    driver.tap(token("cup"));
    clock.advance(0.1); // 0.15 s into the move
    EXPECT_TRUE(recorder.moves.empty());
    // frame() already holds the end position during the animation, so the position on screen has
    // to be read from the presentation layer.
    const QRectF shown = token("cup")->layer()->presentation().frame();
    EXPECT_NE(shown, home);
    EXPECT_NE(shown, answerSlot(0)->frame());
    clock.advance(0.2);
    EXPECT_EQ(recorder.moves.size(), 1u);
    EXPECT_EQ(token("cup")->layer()->presentation().frame(), answerSlot(0)->frame());
}

TEST_F(TokenBoard, TapIntoAFullAnswerSendsItsLastTokenBackFirst)
{
    recorder.slotCount = 2;
    board->reloadData();
    tap("I");
    tap("would");
    // The second token fills the last of two slots, which sets isLast.
    EXPECT_EQ(recorder.moves.back(), (Move{"would", 1, true, true, true}));
    recorder.moves.clear();
    tap("tea");
    EXPECT_EQ(answer(), (QStringList{"I", "tea"}));
    // The returning token is reported before the arriving one, and the first slot's token is left
    // alone.
    EXPECT_EQ(recorder.moves, (std::vector<Move>{{"would", 0, true, false, true}, {"tea", 1, true, true, true}}));
    EXPECT_FALSE(token("would")->isMoved());
    EXPECT_TRUE(token("tea")->isMoved());
    expectOn(token("would"), token("would")->originalTokenPlaceholderView());
    expectOn(token("tea"), answerSlot(1));
}

TEST_F(TokenBoard, OverlappingMovesEachReportTheCountsAtTheirOwnEnd)
{
    recorder.slotCount = 2;
    board->reloadData();
    driver.tap(token("I")); // 0.1 s
    driver.tap(token("a"));
    clock.advance(0.3);
    // "I" reports isLast although it was alone when its move began: by the time it ended, "a" had
    // taken the second slot. Counts captured at the start would give false here.
    EXPECT_EQ(recorder.moves, (std::vector<Move>{{"I", 1, true, true, true}, {"a", 1, true, true, true}}));
}

TEST_F(TokenBoard, RefusedTokenStaysInTheSourceForTapsAndDrops)
{
    // Undecided for the other tokens, so they follow the board's default.
    recorder.mayMove = [](const QString &text) { return text == "tea" ? std::optional<bool>(false) : std::nullopt; };
    board->reloadData();
    TokenButton *tea = token("tea");
    const QRectF home = tea->frame();
    tap("tea");
    EXPECT_FALSE(tea->isMoved());
    EXPECT_EQ(tea->frame(), home);
    EXPECT_TRUE(recorder.moves.empty());
    // The delegate hears of the tap even though the move is refused.
    EXPECT_TRUE(recorder.log.contains("tapped tea"));

    drag("tea", driver.centerOf(answerSlot(0)));
    EXPECT_FALSE(tea->isMoved());
    EXPECT_EQ(tea->frame(), home);
    EXPECT_TRUE(answer().isEmpty());
    // A refused drop still ends with a report, with location 0 and nothing in the answer. The
    // refused tap before it reported no move.
    EXPECT_EQ(recorder.moves, (std::vector<Move>{{"tea", 0, false, false, false}}));
    EXPECT_EQ(tea->originalTokenPlaceholderView()->alpha(), 0);
}

struct DropCase
{
    const char *name;
    // Decides whether the board gets a target view before loading, and with it where the token is
    // dropped.
    bool dropArea;
};

// TokenBoard already derives from testing::Test, so only the parameter interface is added.
class DropOnTheAnswer : public TokenBoard, public ::testing::WithParamInterface<DropCase> {};

TEST_P(DropOnTheAnswer, MovesTheTokenInAndReportsTwice)
{
    // With a drop area the token only needs to meet it; without one it must meet an answer slot.
    if (GetParam().dropArea)
        board->setTargetView(targetWrapper);
    board->reloadData();
    // Centred on (300, 150), the 70 x 30 token spans y 135 to 165. That is inside the wrapper but
    // below the slots, which end at y 110, so only the drop area can accept it.
    const QPointF to = GetParam().dropArea ? QPointF(300, 150) : driver.centerOf(answerSlot(2));
    drag("cup", to);
    EXPECT_EQ(answer(), QStringList{"cup"});
    EXPECT_TRUE(token("cup")->isMoved());
    // The token lands in the first free slot, not in slot 2 where it was dropped.
    expectOn(token("cup"), answerSlot(0));
    // The move into the answer reports first. The release then reports location 0 with isAuto
    // false although the token stays in the answer, so that second entry doesn't mean it went
    // home.
    EXPECT_EQ(recorder.moves, (std::vector<Move>{{"cup", 1, true, false, true}, {"cup", 0, true, false, false}}));
    EXPECT_EQ(recorder.log, (QStringList{"load 1 1", "load 0 2", "replaced", "display 1 0", "display 1 1",
                                         "display 1 2", "display 1 3", "display 0 0", "display 0 1", "display 0 2",
                                         "display 0 3", "display 0 4", "display 0 5", "display 0 6", "will cup",
                                         "will cup"}));
}

// The row names become part of the test names, so they must be unique and use only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Areas, DropOnTheAnswer,
                         ::testing::Values(DropCase{"over_a_slot", false}, DropCase{"over_the_drop_area", true}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(TokenBoard, TokenDraggedFromTheAnswerBackOntoItGoesToTheEnd)
{
    board->reloadData();
    tap("I");
    tap("would");
    drag("I", driver.centerOf(answerSlot(1)));
    // The dragged token leaves its place first, so "would" closes up to slot 0 and "I" is appended
    // behind it.
    EXPECT_EQ(answer(), (QStringList{"would", "I"}));
    expectOn(token("would"), answerSlot(0));
    expectOn(token("I"), answerSlot(1));
}

TEST_F(TokenBoard, DropElsewhereSendsTheTokenHome)
{
    board->reloadData();
    tap("I");
    tap("would");
    recorder.moves.clear();
    // This point lies below both wrappers, the lower of which ends at y 450, but still inside the
    // root view.
    drag("cup", QPointF(200, 600));
    drag("I", QPointF(200, 600));
    // Both reports carry true for atLeastOne because "would" remains in the answer throughout.
    EXPECT_EQ(recorder.moves, (std::vector<Move>{{"cup", 0, true, false, false}, {"I", 0, true, false, false}}));
    EXPECT_EQ(answer(), QStringList{"would"});
    for (const char *word : {"cup", "I"}) {
        expectOn(token(word), token(word)->originalTokenPlaceholderView());
        EXPECT_EQ(token(word)->originalTokenPlaceholderView()->alpha(), 0) << word;
        EXPECT_FALSE(token(word)->isMoved()) << word;
    }
    expectOn(token("would"), answerSlot(0));
    EXPECT_EQ(answerSlot(1)->alpha(), 1);
}

TEST_F(TokenBoard, CancelledTouchSettlesTheTokenHomeWithoutADrop)
{
    board->reloadData();
    // A drag taken away over the answer: not a drop.
    driver.touchDown(driver.centerOf(token("cup")));
    driver.touchMove(driver.centerOf(answerSlot(0)));
    EXPECT_EQ(token("cup")->originalTokenPlaceholderView()->alpha(), 1); // where it came from
    driver.touchCancel();
    clock.advance(0.3);
    EXPECT_TRUE(answer().isEmpty());
    expectOn(token("cup"), token("cup")->originalTokenPlaceholderView());
    EXPECT_EQ(token("cup")->originalTokenPlaceholderView()->alpha(), 0);
    // One report and none for location 1: being over an answer slot doesn't count when the touch
    // is cancelled.
    EXPECT_EQ(recorder.moves, (std::vector<Move>{{"cup", 0, false, false, false}}));

    // A touch taken away from a token in the answer: it goes home and the answer closes up.
    tap("I");
    tap("a");
    recorder.moves.clear();
    driver.touchDown(driver.centerOf(token("I")));
    EXPECT_EQ(answerSlot(0)->alpha(), 1); // the slot it covers shows again under the finger
    driver.touchCancel();
    clock.advance(0.3);
    EXPECT_EQ(answer(), QStringList{"a"});
    EXPECT_FALSE(token("I")->isMoved());
    expectOn(token("I"), token("I")->originalTokenPlaceholderView());
    expectOn(token("a"), answerSlot(0));
    EXPECT_EQ(answerSlot(1)->alpha(), 1);
    EXPECT_EQ(recorder.moves, (std::vector<Move>{{"I", 0, true, false, false}}));
}

TEST_F(TokenBoard, ReloadWithoutRebuildOnlyRefreshesTheTokensThatWereBuilt)
{
    board->reloadData();
    const QList<TokenButton *> built = board->sourceTokenButtons();
    recorder.log.clear();
    recorder.reportedTokens = 9; // more than were built
    board->reloadData();
    EXPECT_EQ(board->sourceTokenButtons(), built);
    // Nine tokens were reported but seven exist, so the refresh must run over the built ones. No
    // load or display entries appear, since nothing is laid out again.
    EXPECT_EQ(recorder.log, (QStringList{"reload I", "reload would", "reload like", "reload a", "reload cup",
                                         "reload of", "reload tea"}));

    // A rebuild replaces every token and slot; what was held of the old ones reads as gone.
    recorder.reportedTokens.reset();
    recorder.replace = true;
    const QPointer<TokenButton> oldToken = built.first();
    const QPointer<TokenPlaceholderView> oldSlot = board->targetTokenPlaceholderViews().first();
    // From here on the raw pointers in built are dangling. Use the guarded pointers, which turn
    // null when their objects are deleted.
    board->reloadData();
    EXPECT_TRUE(oldToken.isNull());
    EXPECT_TRUE(oldSlot.isNull());
    EXPECT_EQ(board->sourceTokenButtons().size(), 7);
}

TEST_F(TokenBoard, DeletedSlotReadsAsNil)
{
    board->reloadData();
    TokenButton *cup = token("cup");
    // Deletes the slot behind the board's back. Both the token's pointer and the board's list must
    // notice, leaving 6 of 7 slots.
    delete cup->originalTokenPlaceholderView();
    EXPECT_EQ(cup->originalTokenPlaceholderView(), nullptr);
    EXPECT_EQ(board->sourceTokenPlaceholderViews().size(), 6);
    tap("cup"); // into the answer and back without its slot: no crash
    tap("cup");
    EXPECT_TRUE(answer().isEmpty());
}

TEST_F(TokenBoard, TokenButtonsAtLocation)
{
    board->reloadData();
    tap("like");
    tap("I");
    ASSERT_TRUE(board->getTokenButtonsAtLocation(0));
    // The source list still contains "like" and "I" although both have moved; the answer list
    // below follows the order of the taps.
    EXPECT_EQ(*board->getTokenButtonsAtLocation(0), board->sourceTokenButtons());
    ASSERT_TRUE(board->getTokenButtonsAtLocation(1));
    EXPECT_EQ(*board->getTokenButtonsAtLocation(1), (QList<TokenButton *>{token("like"), token("I")}));
    // An unknown location gives an empty optional, not an empty list.
    EXPECT_FALSE(board->getTokenButtonsAtLocation(2));
    EXPECT_FALSE(board->getTokenButtonsAtLocation(-1));
}

TEST_F(TokenBoard, InactiveSlotsBeforeTheFirstActiveOneKeepTheTapMovesPairing)
{
    recorder.active = [](int index) { return index >= 1; };
    board->reloadData();
    // Index 0 is inactive, leaving three of the four slots for the solution.
    EXPECT_EQ(board->solutionTokenPlaceholderViews().size(), 3);
    answerSlot(0)->setAlpha(0.5); // the screen shows a word of its own there
    tap("I");
    tap("would");
    expectOn(token("I"), answerSlot(1));
    expectOn(token("would"), answerSlot(2));
    tap("I");
    EXPECT_EQ(answer(), QStringList{"would"});
    expectOn(token("would"), answerSlot(1));
    EXPECT_EQ(answerSlot(1)->alpha(), 0);
    EXPECT_EQ(answerSlot(2)->alpha(), 1);
    // An inactive slot's alpha must survive both filling and closing up, as the board doesn't
    // manage what is shown there.
    EXPECT_EQ(answerSlot(0)->alpha(), 0.5);
}

TEST_F(TokenBoard, GridBoardMovesLettersOntoEqualSlots)
{
    recorder.texts = {"T", "E", "A", "X"};
    recorder.slotCount = 3;
    board->setTokensStyle(0);
    board->setTokensAlignment(1);
    board->reloadData();
    for (TokenButton *t : board->sourceTokenButtons())
        EXPECT_EQ(t->frame().size(), QSizeF(40, 40));
    tap("T");
    tap("E");
    expectOn(token("T"), answerSlot(0));
    expectOn(token("E"), answerSlot(1));
    EXPECT_EQ(answerSlot(0)->frame().size(), QSizeF(40, 40));
    // Three cells centred in 335: (335 - 130) / 2 = 102.5, rounded down.
    EXPECT_EQ(answerSlot(0)->frame().topLeft(), QPointF(20 + 102, 80));
}

TEST_F(TokenBoard, DisabledTokensIgnoreTouches)
{
    board->reloadData();
    tap("I");
    // Applies to tokens in the answer as well as in the source; one of each is tapped below.
    board->disableUserInteraction();
    recorder.log.clear();
    recorder.moves.clear();
    tap("I");
    tap("cup");
    EXPECT_TRUE(recorder.log.isEmpty());
    EXPECT_TRUE(recorder.moves.empty());
    EXPECT_EQ(answer(), QStringList{"I"});
}

TEST_F(TokenBoard, ClearedAreaComesBackWithAnUpdatePass)
{
    board->reloadData();
    const QRectF cupFrame = token("cup")->frame();
    board->clearTokenButtonsAtLocation(0);
    for (TokenButton *t : board->sourceTokenButtons())
        EXPECT_EQ(t->superview(), nullptr);
    for (TokenPlaceholderView *slot : board->sourceTokenPlaceholderViews())
        EXPECT_EQ(slot->superview(), nullptr);
    // Clearing takes the views off the screen but keeps them in the board's lists, which is why
    // the update pass can put the same tokens back.
    EXPECT_EQ(board->sourceTokenButtons().size(), 7);
    board->updateTokenButtonsPositionAtLocation(0);
    EXPECT_EQ(token("cup")->superview(), root);
    EXPECT_EQ(token("cup")->frame(), cupFrame);

    board->clearTokenButtonsAtLocation(1);
    EXPECT_EQ(answerSlot(0)->superview(), nullptr);
    board->clearTokenViews({token("tea")});
    EXPECT_EQ(token("tea")->superview(), nullptr);
}

TEST_F(TokenBoard, InsertedTokensJoinTheEndOfTheirArea)
{
    board->reloadData();
    board->insertTokenButtonWithText("please", 0);
    const QList<TokenButton *> tokens = board->sourceTokenButtons();
    ASSERT_EQ(tokens.size(), 8);
    TokenButton *please = tokens.last();
    EXPECT_EQ(please->getText(), "please");
    EXPECT_EQ(please->superview(), root);
    // Indices continue after the seven built tokens, so the new one gets 7. Its text comes from
    // the call, as the recorder has no entry there.
    EXPECT_EQ(please->tokenPosition().index, 7);
    // After "tea" on the second line (x 140 + 70 + 5 in the wrapper).
    EXPECT_EQ(please->frame().topLeft(), QPointF(20 + 215, 336));
    EXPECT_EQ(please->tokenPosition().row, 1);
    ASSERT_TRUE(please->originalTokenPlaceholderView());
    EXPECT_EQ(please->originalTokenPlaceholderView()->alpha(), 0);
    tap("please");
    EXPECT_EQ(answer(), QStringList{"please"});

    board->insertTokenButtonWithText("now", 1);
    EXPECT_EQ(answer(), (QStringList{"please", "now"}));
    // A token inserted straight into the answer counts as moved, just like one that was tapped
    // there.
    EXPECT_TRUE(board->targetTokenButtons().last()->isMoved());
    EXPECT_EQ(board->targetTokenButtons().last()->superview(), root);
}

struct DegenerateCase
{
    const char *name;
    QStringList texts;
    int slotCount;
    bool sizes;
    bool wrappers;
    // Left empty, this gives the board no answer about active slots, as in the plain tests.
    std::function<bool(int)> active;
};

class DegenerateBoard : public TokenBoard, public ::testing::WithParamInterface<DegenerateCase> {};

TEST_P(DegenerateBoard, BuildsWhatItCanAndMovesNothingItCannot)
{
    const DegenerateCase &row = GetParam();
    recorder.texts = row.texts;
    recorder.slotCount = row.slotCount;
    recorder.sizes = row.sizes;
    recorder.active = row.active;
    if (!row.wrappers) {
        board->setTargetWrapperView(nullptr);
        board->setSourceWrapperView(nullptr);
    }
    board->reloadData();
    EXPECT_EQ(board->sourceTokenButtons().size(), row.texts.size());
    // Even an answer without slots is announced as one line.
    EXPECT_EQ(recorder.log.value(0), "load 1 1");
    for (TokenButton *t : board->sourceTokenButtons()) {
        EXPECT_EQ(t->superview(), row.wrappers ? root : nullptr);
        board->didTapTokenButton(t); // as a tap would, also for tokens not on screen
        // Flips the flag by hand to put the token in a state the board didn't set, then runs the
        // begin and end of a touch on it. It must still end up in the source.
        t->setIsMoved(!t->isMoved());
        board->didBeginMoveForTokenButton(t);
        board->didEndMoveForTokenButton(t);
    }
    // Lets a move that was wrongly started finish, so that it would show in the checks below.
    clock.advance(0.3);
    EXPECT_TRUE(answer().isEmpty());
    for (TokenButton *t : board->sourceTokenButtons())
        EXPECT_FALSE(t->isMoved());
    EXPECT_EQ(board->getCurrentTokenButtonsLinesCount(), 1);
}

INSTANTIATE_TEST_SUITE_P(Boards, DegenerateBoard, ::testing::Values(
    DegenerateCase{"no_tokens_no_slots", {}, 0, true, true, {}},
    DegenerateCase{"no_answer_slots", {"I", "am"}, 0, true, true, {}},
    DegenerateCase{"only_inactive_slots", {"I", "am"}, 2, true, true, [](int) { return false; }},
    DegenerateCase{"zero_sizes", {"I", "am"}, 0, false, true, {}},
    DegenerateCase{"no_wrappers", {"I", "am"}, 0, true, false, {}}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(TokenBoard, TokensOutliveTheBoardQuietly)
{
    board->reloadData();
    const QPointer<TokenButton> cup = token("cup");
    board.reset();
    // The tokens belong to the view tree and stay on screen without the board. Their delegate must
    // have been cleared by then, or the tap below would call into a destroyed object.
    ASSERT_FALSE(cup.isNull());
    EXPECT_EQ(cup->delegate(), nullptr);
    driver.tap(cup);
    clock.advance(0.3);
    EXPECT_TRUE(recorder.moves.empty());
}

} // namespace
