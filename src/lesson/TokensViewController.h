#pragma once

#include "lesson/TokenButton.h"
#include "lesson/TokenButtonDelegate.h"
#include "lesson/TokenPlaceholderView.h"
#include "lesson/TokenPositioningConfig.h"
#include "shell/BaseViewController.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <cmath>
#include <optional>

class TokensViewControllerDataSource;
class TokensViewControllerDelegate;

// The word-token board of the token exercises: a source area of tokens to choose from and an answer
// area of slots where the learner builds the answer by tapping tokens (they fly to the next free
// answer slot, or back) or dragging them. It makes the tokens and slots from its data source, keeps
// the answer's order, animates every move (0.3 s), sends the last token back when a full answer
// takes another, and tells its delegate after each move whether the answer holds a token and
// whether it is complete. It has no view of its own: it works on the views it is given, and every
// token and slot ends up in the parent view. Main thread only.
//
// Ownership: tokens and slots on screen belong to their superview (the parent view); those the
// board takes off the screen belong to the board until it deletes them in the next rebuild or
// with itself. The lists hold them weakly, so a view deleted elsewhere drops out.
class TokensViewController : public BaseViewController, public TokenButtonDelegate
{
    Q_OBJECT
public:
    TokensViewController();
    ~TokensViewController() override;

    // ---- Settings, set before reloadData ----
    // Not owned; must outlive the board or be cleared first.
    TokensViewControllerDataSource *dataSource() const { return dataSource_; }
    void setDataSource(TokensViewControllerDataSource *source) { dataSource_ = source; }
    TokensViewControllerDelegate *delegate() const { return delegate_; }
    void setDelegate(TokensViewControllerDelegate *delegate) { delegate_ = delegate; }
    // The area of the answer slots, the area of the tokens to choose from, the drop area (a drag
    // ending over its frame is a drop on the answer; without one, over any answer slot) and the
    // screen view that holds every token and slot after layout. All weak.
    kit::View *targetWrapperView() const { return targetWrapperView_; }
    void setTargetWrapperView(kit::View *view) { targetWrapperView_ = view; }
    kit::View *sourceWrapperView() const { return sourceWrapperView_; }
    void setSourceWrapperView(kit::View *view) { sourceWrapperView_ = view; }
    kit::View *targetView() const { return targetView_; }
    void setTargetView(kit::View *view) { targetView_ = view; }
    kit::View *parentView() const { return parentView_; }
    void setParentView(kit::View *view) { parentView_ = view; }
    // Layout settings (see positionTokenViews).
    int tokensAlignment() const { return tokensAlignment_; }
    void setTokensAlignment(int alignment) { tokensAlignment_ = alignment; }
    int tokensStyle() const { return tokensStyle_; }
    void setTokensStyle(int style) { tokensStyle_ = style; }
    int animationDirection() const { return animationDirection_; }
    void setAnimationDirection(int direction) { animationDirection_ = direction; }
    // The size of every token and slot in the grid style.
    QSizeF tokensSize() const { return tokensSize_; }
    void setTokensSize(const QSizeF &size) { tokensSize_ = size; }
    double targetTokensPadding() const { return targetTokensPadding_; }
    void setTargetTokensPadding(double padding) { targetTokensPadding_ = padding; }
    double sourceTokensPadding() const { return sourceTokensPadding_; }
    void setSourceTokensPadding(double padding) { sourceTokensPadding_ = padding; }
    int targetStickyMargin() const { return targetStickyMargin_; }
    void setTargetStickyMargin(int margin) { targetStickyMargin_ = margin; }
    int sourceStickyMargin() const { return sourceStickyMargin_; }
    void setSourceStickyMargin(int margin) { sourceStickyMargin_ = margin; }
    QSizeF tokensMargin() const { return tokensMargin_; }
    void setTokensMargin(const QSizeF &margin) { tokensMargin_ = margin; }
    QFont tokensFont() const { return tokensFont_; }
    void setTokensFont(const QFont &font) { tokensFont_ = font; }

    // ---- State ----
    // The answer slots in order; the active ones among them (their count is the answer's
    // capacity); one source slot per token; every token in the order made; the answer's tokens in
    // answer order.
    QList<TokenPlaceholderView *> targetTokenPlaceholderViews() const { return live(targetSlots_); }
    QList<TokenPlaceholderView *> solutionTokenPlaceholderViews() const { return live(solutionSlots_); }
    QList<TokenPlaceholderView *> sourceTokenPlaceholderViews() const { return live(sourceSlots_); }
    QList<TokenButton *> sourceTokenButtons() const { return live(sourceTokens_); }
    QList<TokenButton *> targetTokenButtons() const { return live(targetTokens_); }
    // The board was built once.
    bool isLoaded() const { return isLoaded_; }

    // ---- Operations ----
    // Builds the board when it is not built yet or the data source asks for a new one; otherwise
    // only has the delegate refresh each built token's text.
    void reloadData();
    // 0 every token, 1 the answer's tokens in answer order; nullopt for any other location.
    std::optional<QList<TokenButton *>> getTokenButtonsAtLocation(int location) const;
    // Moves the views of one area where they belong now: for 1 the answer's tokens, for 0 the source
    // slots and then the tokens; nothing for other locations.
    void updateTokenButtonsPositionAtLocation(int location);
    // Takes the slots and tokens of area 1 or 0 off the screen; the lists keep them.
    void clearTokenButtonsAtLocation(int location);
    // Takes each view off the screen; the board keeps them until its next rebuild or its end.
    void clearTokenViews(const QList<kit::View *> &views);
    // No token takes touches any more (after a check).
    void disableUserInteraction();
    // The tap move: a token in the answer goes back to its source slot, any other goes to the end
    // of the answer (sending the answer's last token back first when the answer is full).
    void moveTokenButton(TokenButton *token);
    // Puts the answer's tokens on the answer slots in order, closing the gap a token left, and shows
    // the freed slots.
    void updateTargetTokenPlaceholderViews();
    // The first answer slot, in order, whose frame meets the token's, or null.
    TokenPlaceholderView *getHoveredTargetTokenPlaceholderViewForTokenButton(const TokenButton *token) const;
    // The row of the last token + 1, or 1 without tokens.
    int getCurrentTokenButtonsLinesCount() const;
    // Appends one token with a hidden slot of its own to area 0 or 1 and places it.
    void insertTokenButtonWithText(const QString &text, int location);

    // A size grown to whole points, as tokens are laid out.
    static QSizeF roundedUp(const QSizeF &size) { return QSizeF(std::ceil(size.width()), std::ceil(size.height())); }
    // Lays token views (tokens or slots) out in lines inside the config's wrapper view, moves them
    // into its parent view and writes each one's row and column: flowing lines of tokens of their
    // own sizes (style 1) or a grid of cells the size of the first view (style 0). Sizes are rounded
    // up, origins down. Nothing happens without a wrapper or a parent view.
    static void positionTokenViews(const QList<kit::View *> &views, const TokenPositioningConfig &config);
    template <class V>
    static void positionTokenViews(const QList<V *> &views, const TokenPositioningConfig &config)
    {
        positionTokenViews(QList<kit::View *>(views.begin(), views.end()), config);
    }

    // ---- What the tokens report ----
    void didTapTokenButton(TokenButton *token) override;
    void didBeginMoveForTokenButton(TokenButton *token) override;
    void didMoveTokenButton(TokenButton *token, const QPointF &point) override;
    void didEndMoveForTokenButton(TokenButton *token) override;
    void didCancelMoveForTokenButton(TokenButton *token) override;

private:
    template <class T>
    static QList<T *> live(const QList<QPointer<T>> &list)
    {
        QList<T *> views;
        for (const QPointer<T> &view : list)
            if (view)
                views.append(view);
        return views;
    }

    // The layout settings of the answer (location 1) or the source area (0).
    TokenPositioningConfig configForLocation(int location, bool isUpdate) const;
    // The size a new slot or token of an area takes by the style.
    QSizeF sizeForTokenAtIndex(int index, int location) const;
    TokenPlaceholderView *makeSlot(int index, int location, const QSizeF &size, const QColor &colour);
    TokenButton *makeToken(int index, int location, const QSizeF &size, const QColor &colour);
    QColor tokenColour() const;
    QColor slotColour(int location) const;
    // Answer slots before the first active one.
    int inactiveSlotsBeforeFirstActive() const;
    int activeSlotsCount() const;
    bool mayMoveToTarget(TokenButton *token) const;
    // The end of every touch that dragged a token, or was taken away: a drop on the answer moves
    // it there; then the settle step sends a token that is not in the answer home and re-packs.
    void endMove(TokenButton *token, bool mayDrop);
    void settle(TokenButton *token);
    // Tells the delegate of a move once its 0.3 s have passed.
    void reportAtTheEndOfTheMove(TokenButton *token, int location, bool isAuto);
    // Off the screen, kept by the board.
    void takeOffScreen(kit::View *view);
    // Every view of the four lists is deleted and the lists emptied.
    void discardBoard();

    TokensViewControllerDataSource *dataSource_ = nullptr;
    TokensViewControllerDelegate *delegate_ = nullptr;
    QPointer<kit::View> targetWrapperView_;
    QPointer<kit::View> sourceWrapperView_;
    QPointer<kit::View> targetView_;
    QPointer<kit::View> parentView_;
    int tokensAlignment_ = 0;
    int tokensStyle_ = 0;
    int animationDirection_ = 0;
    QSizeF tokensSize_;
    double targetTokensPadding_ = 0;
    double sourceTokensPadding_ = 0;
    int targetStickyMargin_ = 0;
    int sourceStickyMargin_ = 0;
    QSizeF tokensMargin_;
    QFont tokensFont_;

    QList<QPointer<TokenPlaceholderView>> targetSlots_;
    QList<QPointer<TokenPlaceholderView>> solutionSlots_;
    QList<QPointer<TokenPlaceholderView>> sourceSlots_;
    QList<QPointer<TokenButton>> sourceTokens_;
    QList<QPointer<TokenButton>> targetTokens_;
    bool isLoaded_ = false;
};
