/*
 * Builds a board of word tokens and slots from a data source and turns taps and drags into
 * animated moves between a source area and an ordered answer. The weak lists are the shared state:
 * targetTokens_ holds the answer's order, targetSlots_ the places for it. A tap goes straight to
 * moveTokenButton; a drag ends in endMove, which may call moveTokenButton too and then runs
 * settle. Each move changes the lists first, then frames and alphas, and reports to the delegate
 * once the animation time is over. A token's isMoved flag picks the direction of a move, so it
 * must stay in step with targetTokens_.
 */
#include "lesson/TokensViewController.h"

#include "lesson/TokensViewControllerDataSource.h"
#include "lesson/TokensViewControllerDelegate.h"

#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/DispatchQueue.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// Both values also go out to the data source and the delegate as the location argument, so they
// cannot change here alone.
constexpr int kSourceLocation = 0;
constexpr int kTargetLocation = 1;

// The row of an area's last view + 1, or 1 for an empty area.
template <class V>
int linesCount(const QList<V *> &views)
{
    // Rows count from 0 and are read from the last layout, so call this after positionTokenViews:
    // a last view in row 2 gives 3 lines.
    return views.isEmpty() ? 1 : views.last()->tokenPosition().row + 1;
}

} // namespace

TokensViewController::TokensViewController() = default;

TokensViewController::~TokensViewController()
{
    // Tokens on screen live on in their parent view: they must not report to a board that is gone.
    for (TokenButton *token : live(sourceTokens_) + live(targetTokens_))
        if (token->delegate() == this)
            token->setDelegate(nullptr);
}

// ---- Building ----

void TokensViewController::reloadData()
{
    // Without a data source the board stays unloaded, so a later call can still do the first
    // build.
    if (!dataSource_)
        return;
    const bool replace = dataSource_->shouldReplaceTokenButtons();
    const bool build = !isLoaded_ || replace;
    isLoaded_ = true;
    if (build)
        discardBoard();

    // A negative count is taken as 0 and builds an empty area.
    const int slotsCount = std::max(0, dataSource_->numberOfTokenButtonsAtLocation(kTargetLocation));
    const int tokensCount = std::max(0, dataSource_->numberOfTokenButtonsAtLocation(kSourceLocation));
    const QColor targetSlotColour = slotColour(kTargetLocation);
    const QColor sourceSlotColour = slotColour(kSourceLocation);
    const QColor colour = tokenColour();

    if (build) {
        for (int i = 0; i < slotsCount; ++i) {
            TokenPlaceholderView *slot = makeSlot(i, kTargetLocation, sizeForTokenAtIndex(i, kTargetLocation),
                                                  targetSlotColour);
            // The slot already carries its index and location here, so the data source can tell
            // which one is asked about. No answer keeps the flag that TokenPosition::make gave.
            if (const std::optional<bool> active = dataSource_->isActiveTokenPlaceholderView(slot)) {
                // This is a copy: the flag only takes effect through the setTokenPosition call
                // below.
                TokenPosition position = slot->tokenPosition();
                position.isActive = *active;
                slot->setTokenPosition(position);
            }
            targetSlots_.append(slot);
            // An active slot is in two lists under the same pointer, which discardBoard has to
            // allow for.
            if (slot->tokenPosition().isActive)
                solutionSlots_.append(slot);
        }
    }
    for (int i = 0; i < tokensCount; ++i) {
        if (build) {
            const QSizeF size = sizeForTokenAtIndex(i, kSourceLocation);
            TokenPlaceholderView *slot = makeSlot(i, kSourceLocation, size, sourceSlotColour);
            // The token covers its source slot at first; the slot shows only once the token has
            // left.
            slot->setAlpha(0);
            sourceSlots_.append(slot);
            TokenButton *token = makeToken(i, kSourceLocation, size, colour);
            // This pairing is the token's way home: every later return reads its frame from this
            // slot.
            token->setOriginalTokenPlaceholderView(slot);
            // The text is asked for after makeToken has set the index, so the data source can look
            // it up by the token's position.
            token->setText(dataSource_->textForTokenButton(token), false);
            sourceTokens_.append(token);
        } else if (i < sourceTokens_.size() && sourceTokens_[i] && delegate_) {
            // Only the tokens that were built: a data source that now reports more gets no refresh
            // for tokens that do not exist.
            delegate_->reloadTextForTokenButton(sourceTokens_[i]);
        }
    }
    if (!build)
        return;

    const QList<TokenPlaceholderView *> targetSlots = live(targetSlots_);
    const QList<TokenPlaceholderView *> sourceSlots = live(sourceSlots_);
    // The layout and the delegate calls alternate on purpose of order: the source config is made
    // only after the delegate has heard the answer's line count, so settings it changes in that
    // call still reach the source layout.
    positionTokenViews(targetSlots, configForLocation(kTargetLocation, false));
    if (delegate_)
        delegate_->didLoadTokenPlaceholdersAtLocation(kTargetLocation, linesCount(targetSlots));
    positionTokenViews(sourceSlots, configForLocation(kSourceLocation, false));
    if (delegate_)
        delegate_->didLoadTokenPlaceholdersAtLocation(kSourceLocation, linesCount(sourceSlots));
    // Tokens get the same settings and sizes as their slots, in the same order, so token i lands
    // on source slot i.
    positionTokenViews(live(sourceTokens_), configForLocation(kSourceLocation, false));
    if (delegate_) {
        delegate_->didReplaceTokenButtons();
        for (TokenPlaceholderView *slot : targetSlots)
            delegate_->didDisplayTokenPlaceholderView(slot, kTargetLocation);
        for (TokenPlaceholderView *slot : sourceSlots)
            delegate_->didDisplayTokenPlaceholderView(slot, kSourceLocation);
    }
}

TokenPositioningConfig TokensViewController::configForLocation(int location, bool isUpdate) const
{
    // A fresh snapshot of the settings on each call; a setter called later does not reach a config
    // already made.
    TokenPositioningConfig config;
    const bool target = location == kTargetLocation;
    config.setWrapperView(target ? targetWrapperView_ : sourceWrapperView_);
    config.setParentView(parentView_);
    config.setAlignment(tokensAlignment_);
    config.setStyle(tokensStyle_);
    config.setAnimationDirection(animationDirection_);
    config.setStickyMargin(target ? targetStickyMargin_ : sourceStickyMargin_);
    config.setPadding(target ? targetTokensPadding_ : sourceTokensPadding_);
    config.setMargin(tokensMargin_);
    config.setIsUpdate(isUpdate);
    return config;
}

QSizeF TokensViewController::sizeForTokenAtIndex(int index, int location) const
{
    // Style 1 asks for a size per index and falls back to 0 x 0 when there is none; style 0 gives
    // every index the shared size; other styles get 0 x 0.
    if (tokensStyle_ == 1)
        return dataSource_ ? dataSource_->sizeForTokenAtIndex(index, location).value_or(QSizeF(0, 0)) : QSizeF(0, 0);
    if (tokensStyle_ == 0)
        return tokensSize_;
    return QSizeF(0, 0);
}

TokenPlaceholderView *TokensViewController::makeSlot(int index, int location, const QSizeF &size, const QColor &colour)
{
    // The origin stays at zero until positionTokenViews places the slot; until a layout moves it
    // to the parent view, the board owns it.
    auto *slot = new TokenPlaceholderView(QRectF(QPointF(), size));
    slot->setParent(this);
    slot->setTokenPosition(TokenPosition::make(index, location));
    slot->setBackgroundColor(colour);
    return slot;
}

TokenButton *TokensViewController::makeToken(int index, int location, const QSizeF &size, const QColor &colour)
{
    // Rounded up as the layout does it: a size of 40.2 x 30 makes a token of 41 x 30.
    auto *token = new TokenButton(QRectF(QPointF(), roundedUp(size)), tokensFont_);
    token->setParent(this);
    token->setDelegate(this);
    token->setBackgroundColor(colour);
    token->setTokenPosition(TokenPosition::make(index, location));
    return token;
}

QColor TokensViewController::tokenColour() const
{
    if (dataSource_)
        if (const std::optional<QColor> colour = dataSource_->backgroundColorForTokenButtons())
            return *colour;
    return KVXUtilities::getLightBlueColor();
}

QColor TokensViewController::slotColour(int location) const
{
    if (dataSource_)
        if (const std::optional<QColor> colour = dataSource_->backgroundColorForTokenPlaceholderViewsAtLocation(location))
            return *colour;
    return QColor(Qt::transparent);
}

void TokensViewController::discardBoard()
{
    // A set, because an active slot is in both targetSlots_ and solutionSlots_ and a moved token
    // in both token lists; deleting from the joined lists would delete such a view twice.
    QSet<kit::View *> views;
    for (TokenButton *token : live(sourceTokens_) + live(targetTokens_)) {
        token->setDelegate(nullptr);
        views.insert(token);
    }
    for (TokenPlaceholderView *slot : live(targetSlots_) + live(solutionSlots_) + live(sourceSlots_))
        views.insert(slot);
    // The lists are emptied before the deletion, so code that runs while a view is being deleted
    // finds no old entries.
    targetSlots_.clear();
    solutionSlots_.clear();
    sourceSlots_.clear();
    sourceTokens_.clear();
    targetTokens_.clear();
    // Deleted at once, so that weak references to the old tokens and slots read as null; a token
    // deleted inside its own touch handling guards itself.
    qDeleteAll(views);
}

// ---- Areas ----

std::optional<QList<TokenButton *>> TokensViewController::getTokenButtonsAtLocation(int location) const
{
    // A token moved to the answer stays in this list as well; one inserted straight into the
    // answer is only in targetTokens_.
    if (location == kSourceLocation)
        return live(sourceTokens_);
    if (location == kTargetLocation)
        return live(targetTokens_);
    return std::nullopt;
}

void TokensViewController::updateTokenButtonsPositionAtLocation(int location)
{
    if (location == kTargetLocation) {
        positionTokenViews(live(targetTokens_), configForLocation(kTargetLocation, true));
    } else if (location == kSourceLocation) {
        positionTokenViews(live(sourceSlots_), configForLocation(kSourceLocation, true));
        positionTokenViews(live(sourceTokens_), configForLocation(kSourceLocation, true));
    }
}

void TokensViewController::clearTokenButtonsAtLocation(int location)
{
    if (location == kTargetLocation) {
        // The weak pointers are copied unfiltered, so views deleted elsewhere arrive as null and
        // clearTokenViews skips them.
        clearTokenViews(QList<kit::View *>(targetSlots_.begin(), targetSlots_.end()));
        clearTokenViews(QList<kit::View *>(targetTokens_.begin(), targetTokens_.end()));
    } else if (location == kSourceLocation) {
        clearTokenViews(QList<kit::View *>(sourceSlots_.begin(), sourceSlots_.end()));
        clearTokenViews(QList<kit::View *>(sourceTokens_.begin(), sourceTokens_.end()));
    }
}

void TokensViewController::clearTokenViews(const QList<kit::View *> &views)
{
    for (kit::View *view : views)
        if (view)
            takeOffScreen(view);
}

void TokensViewController::takeOffScreen(kit::View *view)
{
    // A view already off the screen keeps the owner it has.
    if (!view->superview())
        return;
    view->removeFromSuperview();
    // Without a superview the view needs an owner, or nothing would delete it if the board goes
    // first.
    view->setParent(this);
}

void TokensViewController::disableUserInteraction()
{
    for (TokenButton *token : live(targetTokens_) + live(sourceTokens_))
        token->setUserInteractionEnabled(false);
}

TokenPlaceholderView *TokensViewController::getHoveredTargetTokenPlaceholderViewForTokenButton(const TokenButton *token) const
{
    if (!token)
        return nullptr;
    // List order decides, not the size of the overlap: a token spanning x 40 to 90 over slots at 0
    // to 50 and 55 to 105 gives the first, though it covers more of the second. Frames are
    // compared as they stand, so both must lie in the same parent view.
    for (TokenPlaceholderView *slot : live(targetSlots_))
        if (slot->frame().intersects(token->frame()))
            return slot;
    return nullptr;
}

int TokensViewController::getCurrentTokenButtonsLinesCount() const
{
    return linesCount(live(sourceTokens_));
}

void TokensViewController::insertTokenButtonWithText(const QString &text, int location)
{
    // Checked before anything is made, so an unknown location leaves the board as it was.
    if (location != kSourceLocation && location != kTargetLocation)
        return;
    const QColor colour = tokenColour();
    if (location == kSourceLocation) {
        const int index = int(sourceTokens_.size());
        const QSizeF size = sizeForTokenAtIndex(index, location);
        TokenPlaceholderView *slot = makeSlot(index, location, size, slotColour(location));
        slot->setAlpha(0);
        sourceSlots_.append(slot);
        TokenButton *token = makeToken(index, location, size, colour);
        token->setOriginalTokenPlaceholderView(slot);
        token->setText(text, false);
        sourceTokens_.append(token);
    } else {
        // Slot and token are numbered separately: with one inactive slot and one filled active
        // slot, the new slot gets index 2 and its token index 1.
        const int index = int(targetSlots_.size());
        const QSizeF size = sizeForTokenAtIndex(index, location);
        TokenPlaceholderView *slot = makeSlot(index, location, size, slotColour(location));
        slot->setAlpha(0);
        targetSlots_.append(slot);
        // Joining the active slots raises the answer's capacity by one, in step with the extra
        // token.
        solutionSlots_.append(slot);
        TokenButton *token = makeToken(int(targetTokens_.size()), location, size, colour);
        token->setCurrentTokenPlaceholderView(slot);
        // Marks the token as being in the answer, so a tap takes it out. It gets no original slot
        // here, which is why moves must test that slot before using it.
        token->setIsMoved(true);
        token->setText(text, false);
        targetTokens_.append(token);
    }
    updateTokenButtonsPositionAtLocation(location);
}

// ---- Moves ----

int TokensViewController::inactiveSlotsBeforeFirstActive() const
{
    // Slots inactive, inactive, active give 2. With no active slot at all, every slot is counted,
    // and moveTokenButton then finds no free place.
    int count = 0;
    for (TokenPlaceholderView *slot : live(targetSlots_)) {
        if (slot->tokenPosition().isActive)
            break;
        ++count;
    }
    return count;
}

int TokensViewController::activeSlotsCount() const
{
    return int(live(solutionSlots_).size());
}

bool TokensViewController::mayMoveToTarget(TokenButton *token) const
{
    // A token may move unless the data source clearly says no: no data source and no answer both
    // count as yes.
    return !dataSource_ || dataSource_->shouldMoveToTargetTokenButton(token).value_or(true);
}

void TokensViewController::moveTokenButton(TokenButton *token)
{
    if (!token)
        return;
    // The flag is only read for this token, not changed: the tap's own flip or endMove sets it
    // afterwards.
    const bool goingBack = token->isMoved();
    // Removed first so that the token does not count as filling the answer. A token dragged within
    // the answer arrives with the flag off and goes to the end: A B C with A dropped again becomes
    // B C A.
    targetTokens_.removeAll(token);
    const QList<TokenPlaceholderView *> answerSlots = live(targetSlots_);
    QPointer<TokenPlaceholderView> slot;
    if (goingBack) {
        if (TokenPlaceholderView *current = token->currentTokenPlaceholderView()) {
            // The index is a place in the slot list, not a promise that it is still filled, hence
            // the range check.
            const int k = current->tokenPosition().index;
            if (k >= 0 && k < answerSlots.size())
                slot = answerSlots[k];
        }
    } else {
        const QList<TokenButton *> answer = live(targetTokens_);
        // The next free slot: one inactive slot in front and two answer tokens give slot 3. With
        // three active slots, none inactive in front, and three tokens, k is 3, and sending the
        // last one back makes it 2.
        qsizetype k = answer.size() + inactiveSlotsBeforeFirstActive();
        if (!answer.isEmpty() && answer.size() >= activeSlotsCount()) {
            // A full answer makes room: its last token goes back first.
            const QPointer<TokenButton> last = answer.last();
            moveTokenButton(last);
            // No touch of its own flips this token's flag, so it is cleared here, and only after
            // the call, which needed it set to choose the way back.
            if (last)
                last->setIsMoved(false);
            --k;
        }
        // No place for the token: it is now in no answer position and no move is announced.
        // Callers notice by looking for it in targetTokens_.
        if (k < 0 || k >= answerSlots.size())
            return;
        slot = answerSlots[k];
        token->setCurrentTokenPlaceholderView(slot);
        targetTokens_.append(token);
    }

    // The delegate may delete the board or the token while it handles the call, so both are
    // checked again before any further use.
    const QPointer<TokensViewController> self(this);
    const QPointer<TokenButton> moving(token);
    if (delegate_)
        delegate_->willMoveTokenButton(token);
    if (!self || !moving)
        return;
    TokenPlaceholderView *original = token->originalTokenPlaceholderView();
    // The block runs at once; only what it changes is animated.
    IOUtilities::animateWithAnimations([this, token, slot, original, goingBack] {
        if (goingBack) {
            if (original)
                token->setFrame(original->frame());
            if (slot)
                slot->setAlpha(1);
            if (original)
                original->setAlpha(0);
            updateTargetTokenPlaceholderViews();
            return;
        }
        // In the flowing style the slot takes the token's size and all slots flow again before the
        // slot's frame is read; the other order would put the token on an outdated place.
        if (tokensStyle_ == 1) {
            IOUtilities::setSize(slot, token->frame().size());
            positionTokenViews(live(targetSlots_), configForLocation(kTargetLocation, true));
        }
        token->setFrame(slot->frame());
        slot->setAlpha(0);
        if (original)
            original->setAlpha(1);
    });
    reportAtTheEndOfTheMove(token, goingBack ? kSourceLocation : kTargetLocation, true);
}

void TokensViewController::updateTargetTokenPlaceholderViews()
{
    // Answer token t sits on slot t + f, where f counts the fixed slots before the first active
    // one; the re-pack keeps that pairing.
    const int fixed = inactiveSlotsBeforeFirstActive();
    const QList<TokenButton *> answer = live(targetTokens_);
    const QList<TokenPlaceholderView *> answerSlots = live(targetSlots_);
    const auto tokenOn = [&](qsizetype i) -> TokenButton * {
        // With one fixed slot, two tokens and four slots, slots 1 and 2 get tokens 0 and 1; slot 0
        // gives k = -1 and slot 3 gives k = 2, so both stay without a token.
        const qsizetype k = i - fixed;
        return k >= 0 && k < answer.size() ? answer[k] : nullptr;
    };
    // Flowing slots take their token's size and flow again before the tokens take their places
    // (a slot's size moves only the slots after it).
    if (tokensStyle_ == 1) {
        bool resized = false;
        for (qsizetype i = 0; i < answerSlots.size(); ++i)
            if (TokenButton *token = tokenOn(i)) {
                IOUtilities::setSize(answerSlots[i], token->frame().size());
                resized = true;
            }
        if (resized)
            positionTokenViews(answerSlots, configForLocation(kTargetLocation, true));
    }
    for (qsizetype i = 0; i < answerSlots.size(); ++i) {
        TokenPlaceholderView *slot = answerSlots[i];
        if (TokenButton *token = tokenOn(i)) {
            token->setFrame(slot->frame());
            slot->setAlpha(0);
            // Keeps the link in step with the closed gap; a later move back or drag finds the slot
            // to show through it.
            token->setCurrentTokenPlaceholderView(slot);
        } else if (fixed == 0 || slot->tokenPosition().isActive) {
            // With fixed slots in front, an inactive slot keeps the alpha it has; with none, each
            // uncovered slot is shown.
            slot->setAlpha(1);
        }
    }
}

void TokensViewController::reportAtTheEndOfTheMove(TokenButton *token, int location, bool isAuto)
{
    // On the clock rather than in the animation's completion: a later move that animates the same
    // token (a drop's settle step, a second tap) takes its frame over and would end the first
    // animation early, so the first move would report before it ended. The counts are those at
    // the end.
    const QPointer<TokenButton> moving(token);
    kit::after(IOUtilities::kStandardDuration, [this, moving, location, isAuto] {
        if (!moving || !delegate_)
            return;
        // When a fourth token pushes out the third of three, the answer counts 3 of 3 again by
        // now, yet the report for the returning token must not say complete.
        const qsizetype answerCount = live(targetTokens_).size();
        // A token going back never completes the answer; the settle step says how full it is.
        const bool isLast = !(location == kSourceLocation && isAuto) && answerCount == activeSlotsCount();
        delegate_->didMoveTokenButton(moving, location, answerCount > 0, isLast, isAuto);
    }, this);
}

// ---- What the tokens report ----

namespace {

void bringToFront(kit::View *parent, TokenButton *token)
{
    // A token that is not a direct subview of the parent view is left where it is in the stacking
    // order.
    if (parent && token->superview() == parent)
        parent->bringSubviewToFront(token);
}

} // namespace

void TokensViewController::didTapTokenButton(TokenButton *token)
{
    if (!token)
        return;
    const QPointer<TokenButton> tapped(token);
    bringToFront(parentView_, token);
    // The data source is asked only on the way into the answer; going back needs no permission.
    if (token->isMoved()) {
        moveTokenButton(token);
    } else if (mayMoveToTarget(token)) {
        moveTokenButton(token);
        // No free answer slot: the token stays, and its own flip after the tap must not mark it
        // as in the answer.
        if (tapped && !targetTokens_.contains(token))
            token->setIsMoved(!token->isMoved());
    } else {
        // Refused: the token's own flip after the tap undoes this one.
        token->setIsMoved(!token->isMoved());
    }
    // The tap is reported even when the move was refused, unless the token was deleted meanwhile.
    if (tapped && delegate_)
        delegate_->didTapTokenButton(token);
}

void TokensViewController::didBeginMoveForTokenButton(TokenButton *token)
{
    if (!token)
        return;
    const QPointer<TokenButton> moving(token);
    bringToFront(parentView_, token);
    // The slot shows where the token came from; it stays covered while the token sits on it.
    if (TokenPlaceholderView *original = token->originalTokenPlaceholderView())
        IOUtilities::fadeIn(original);
    if (delegate_)
        delegate_->willMoveTokenButton(token);
    // Only a token taken from the answer has an answer slot to uncover as well.
    if (!moving || !token->isMoved())
        return;
    if (TokenPlaceholderView *current = token->currentTokenPlaceholderView()) {
        const QList<TokenPlaceholderView *> answerSlots = live(targetSlots_);
        const int k = current->tokenPosition().index;
        if (k >= 0 && k < answerSlots.size())
            IOUtilities::fadeIn(answerSlots[k]);
    }
}

void TokensViewController::didMoveTokenButton(TokenButton *token, const QPointF &point)
{
    // The point is the new origin; the size stays.
    if (token)
        IOUtilities::setOrigin(token, point);
}

void TokensViewController::didEndMoveForTokenButton(TokenButton *token)
{
    endMove(token, true);
}

void TokensViewController::didCancelMoveForTokenButton(TokenButton *token)
{
    // A touch the system took away ends like a drag that was dropped nowhere.
    endMove(token, false);
}

void TokensViewController::endMove(TokenButton *token, bool mayDrop)
{
    if (!token)
        return;
    const QPointer<TokenButton> moving(token);
    // Cleared before the move so that moveTokenButton takes the way into the answer, even for a
    // token that was already there. The token stays in targetTokens_ until moveTokenButton or
    // settle removes it.
    token->setIsMoved(false);
    bool onAnswer = false;
    if (mayDrop) {
        if (targetView_)
            onAnswer = token->frame().intersects(targetView_->frame());
        else
            onAnswer = getHoveredTargetTokenPlaceholderViewForTokenButton(token) != nullptr;
    }
    if (onAnswer && mayMoveToTarget(token)) {
        moveTokenButton(token);
        if (!moving)
            return;
        // Only a token the answer took counts as moved; with no free slot it goes home.
        token->setIsMoved(targetTokens_.contains(token));
    }
    settle(token);
}

void TokensViewController::settle(TokenButton *token)
{
    // Covers a drop outside or a refused one: with A B C and A let go elsewhere, A leaves the
    // list, B and C move up to the first two places and the third slot shows again.
    if (!token->isMoved())
        targetTokens_.removeAll(token);
    TokenPlaceholderView *original = token->originalTokenPlaceholderView();
    IOUtilities::animateWithAnimations([this, token, original] {
        // Without an original slot there is no home frame, and the token stays where it was let
        // go.
        if (!token->isMoved() && original) {
            token->setFrame(original->frame());
            original->setAlpha(0);
        }
        updateTargetTokenPlaceholderViews();
    });
    // An accepted drop is reported twice, by moveTokenButton with the target location and here
    // with the source location and isAuto false. If it filled the third of three places, both
    // reports say the answer is complete.
    reportAtTheEndOfTheMove(token, kSourceLocation, false);
}
