// The conversation screen's geometry (where the cards stand in each mode, how a selected card is
// brought to the middle) and its four one-time hints.
#include "conversations/ConversationViewController.h"

#include "conversations/ConversationCardViewController.h"
#include "conversations/ConversationControlsViewController.h"
#include "shell/CoachMarkView.h"
#include "shell/ControllerManager.h"
#include "store/MultiLang.h"
#include "store/ScreenResources.h"
#include "toolkit/views/ViewIOUtilities.h"

namespace {

// These four read the card class's shared measures, so the positions computed here follow whatever
// size the cards themselves report.
double collapsedHeight() { return ConversationCardViewController::conversationCardCollapsedHeight(); }
double expandedHeight() { return ConversationCardViewController::conversationCardExpandedHeight(); }
double heightDelta() { return ConversationCardViewController::conversationCardHeightDelta(); }
double spacing() { return ConversationCardViewController::conversationCardSpacing(); }

using ScreenResources::text;

// Takes the screen's own record by reference, so that done() checks made later on this screen
// agree with what was just saved.
void saveDone(CoachMark &mark)
{
    mark.setDone(true);
    mark.saveObject();
}

// Sends the event the button's handlers listen for, so a tap made on the hint runs the same path
// as a tap on the button itself. A null button is ignored.
void tap(kit::Button *button)
{
    if (button)
        button->sendActionsForControlEvents(kit::Control::TouchUpInside);
}

} // namespace

// One spacing stands above each card, including the first. With a spacing of 10 and a collapsed
// height of 80, card 0 starts at 10 and card 2 at 10 * 3 + 80 * 2 = 190. The extra room under a
// selected card is not counted here; layoutRecordModeCards() adds it.
double ConversationViewController::recordPosition(int index) const { return spacing() * (index + 1) + collapsedHeight() * index; }

double ConversationViewController::playPosition(int index) const { return spacing() * (index + 1) + expandedHeight() * index; }

// With no selection, or in the tutorial, the selected index becomes the number of cards. No card
// lies beyond that, so every card keeps its plain recordPosition().
void ConversationViewController::layoutRecordModeCards(const ConversationCardViewController *selected)
{
    // The cards below the selected one make room for it to grow; outside the tutorial only.
    const int selectedIndex = selected && !isTutorial() ? selected->cardIndex() : int(conversationCardViewControllers_.size());
    // The gap under the selected card is part of what it grows into, so the cards below move down
    // by one spacing less than the height difference. With a difference of 100 and a spacing of 10
    // they move by 90.
    const double room = heightDelta() - spacing();
    for (const auto &card : std::as_const(conversationCardViewControllers_)) {
        const int i = card->cardIndex();
        IOUtilities::set(card->view(), recordPosition(i) + (i > selectedIndex ? room : 0), IOUtilities::FrameY);
    }
}

// Returns the cards to their record-mode places. The selected card is left expanded and is
// selected again at the end, which centres it and makes room below it.
void ConversationViewController::collapseAllCards()
{
    // Filled in by reference inside the animation block and read straight after the call, so the
    // block has to run before animateWithDuration() returns.
    ConversationCardViewController *remembered = nullptr;
    kit::View::animateWithDuration(kLayoutDuration, [this, &remembered] {
        scrollViewContent_->setContentSize(QSizeF(scrollViewContent_->bounds().width(), recordScrollViewContentHeight_));
        for (const auto &card : std::as_const(conversationCardViewControllers_)) {
            if (card->selected())
                remembered = card.get();
            else
                card->setExpanded(false);
            card->updateViewsAnimated(false);
            // Places every card as if none were expanded; the room below the selected one comes
            // only with the selection that follows.
            IOUtilities::set(card->view(), recordPosition(card->cardIndex()), IOUtilities::FrameY);
        }
    });
    // Must come after the loop, since centring measures the frames and content height set there.
    // When no card was selected this passes nullptr, which is ignored.
    selectConversationCardViewController(remembered, false);
}

// Moves the cards to their play-mode places and scrolls to the top. The tutorial gets the change
// at once, with no selection and no hints; otherwise it is animated, and the first card is
// selected when the animation ends.
void ConversationViewController::expandAllCards()
{
    const bool tutorial = isTutorial();
    auto change = [this, tutorial] {
        scrollViewContent_->setContentSize(QSizeF(scrollViewContent_->bounds().width(), playAllScrollViewContentHeight_));
        for (const auto &card : std::as_const(conversationCardViewControllers_)) {
            card->setExpanded(true, !tutorial);
            IOUtilities::set(card->view(), playPosition(card->cardIndex()), IOUtilities::FrameY);
        }
        scrollViewContent_->setContentOffset(QPointF(0, 0));
    };
    if (tutorial) {
        change();
        return;
    }

    // The further down the selected card, the longer the way back to the first one.
    double duration = kLayoutDuration;
    // Read before the change runs, so the distance is measured against the content height still in
    // force, not the play-mode one.
    const double contentHeight = scrollViewContent_->contentSize().height();
    if (selectedConversationCardViewController_ && !conversationCardViewControllers_.isEmpty() && contentHeight > 0) {
        const double selectedMiddle = selectedConversationCardViewController_->view()->frame().center().y();
        const double firstMiddle = conversationCardViewControllers_.first()->view()->frame().center().y();
        // Adds the distance as a fraction of the content height, in seconds. With middles at 500
        // and 50 in a content of 900, that is 0.6 + 450 / 900 = 1.1 seconds; with the first card
        // selected nothing is added.
        duration += (selectedMiddle - firstMiddle) / contentHeight;
    }
    QPointer<ConversationViewController> self(this);
    kit::View::animateWithDuration(duration, change, [self](bool) {
        // The screen can be destroyed while the animation runs, so it is reached through a guarded
        // pointer.
        if (!self)
            return;
        ConversationCardViewController *first = self->getConversationCardViewControllerAtIndex(0);
        // A first card that is already selected is not selected again; only the next button is
        // hidden.
        if (first && first == self->selectedConversationCardViewController_)
            self->conversationControlsViewController_->setNextButtonHidden(true);
        else
            self->selectConversationCardViewController(first, true);
        // At most one hint starts here, as both use the same overlay. The first of them leads on
        // to the second by itself when that one is still due.
        if (!self->conversationPlayAllRightPlayControlCoachMark_.done())
            self->showPlayAllRightPlayControlCoachMark();
        else if (!self->conversationPlayAllControlCoachMark_.done())
            self->showPlayAllControlCoachMark();
    });
}

// Scrolls so that the card, taken at its expanded height, stands in the middle of the visible
// area. A card too near either end of the content scrolls to that end instead. In record mode the
// cards are laid out for the new selection in the same step.
void ConversationViewController::centerConversationCardViewController(ConversationCardViewController *card, bool animated)
{
    if (!card || !scrollViewContent_)
        return;
    const double E = expandedHeight();
    const double D = heightDelta();
    const double top = scrollViewContent_->frame().top();
    const double visible = scrollViewContent_->bounds().height();
    const double contentHeight = scrollViewContent_->contentSize().height();
    QRectF frame = card->view()->frame();
    // The height is taken from the card's expanded state rather than from its current frame, so
    // the bottom edge and the middle computed below match that state.
    frame.setHeight(card->expanded() ? E : collapsedHeight());
    double roomAbove = frame.top() - card->getTopPadding();
    double roomBelow = contentHeight - frame.bottom() - card->getBottomPadding();
    const bool upperHalf = frame.center().y() < contentHeight * 0.5;
    const bool recordMode = controlState() == 0;

    // Room as it will be once the cards have moved for the new selection.
    if (recordMode) {
        const int i = card->cardIndex();
        // With nothing selected yet, the first card stands in as the previous selection.
        const int s = selectedConversationCardViewController_ ? selectedConversationCardViewController_->cardIndex() : 0;
        const bool phonetic = ControllerManager::targetHasPhonetic();
        if (upperHalf) {
            if ((phonetic && i > s) || (!phonetic && i < s))
                roomAbove -= D;
        } else if (i > s) {
            // The previously selected card lies above this one and gives up its extra height, so
            // this card moves up and gains room below.
            roomBelow += D;
        }
    }
    // The gap above and below an expanded card in the middle. With 600 visible and an expanded
    // height of 200 it is 200, so an upper card with only 150 above it does not fit and the
    // content scrolls to its top.
    const double margin = (visible - E) * 0.5;
    const bool fits = upperHalf ? roomAbove >= margin : roomBelow >= margin;

    QPointer<ConversationCardViewController> target(card);
    auto change = [this, target, recordMode, fits, upperHalf, top, margin, visible, contentHeight] {
        if (!target)
            return;
        // Has to precede the scrolling, because the card's position is measured below from the
        // frame this sets.
        if (recordMode)
            layoutRecordModeCards(target);
        const QPointF offset = scrollViewContent_->contentOffset();
        if (fits) {
            // Measured in the screen's coordinates, so cardTop - top is how far the card now
            // stands below the scroll view's upper edge. With an offset of 100, a card top of 450,
            // a scroll view top of 50 and a margin of 200, the new offset is 100 + 400 - 200 =
            // 300.
            const double cardTop = IOUtilities::getAbsoluteFrameInView(target->view(), view()).top();
            scrollViewContent_->setContentOffset(QPointF(offset.x(), offset.y() + (cardTop - top) - margin));
        } else if (upperHalf) {
            scrollViewContent_->setContentOffset(QPointF(0, 0));
        } else {
            scrollViewContent_->setContentOffset(QPointF(0, contentHeight - visible));
        }
    };
    if (animated)
        kit::View::animateWithDuration(kLayoutDuration, change);
    else
        change();
}

// ---- Hints ----

void ConversationViewController::loadCoachMarks()
{
    // One overlay serves all four hints, so each hint has to set every property an earlier one may
    // have left behind.
    coachMarkView_ = CoachMarkView::view();
    view()->addSubview(coachMarkView_);
    conversationRecordCoachMark_ = CoachMark::getCoachMarkById(kRecordCoachMark);
    conversationPlayAllCoachMark_ = CoachMark::getCoachMarkById(kPlayAllCoachMark);
    conversationPlayAllRightPlayControlCoachMark_ = CoachMark::getCoachMarkById(kPlayAllRightPlayControlCoachMark);
    conversationPlayAllControlCoachMark_ = CoachMark::getCoachMarkById(kPlayAllControlCoachMark);
}

void ConversationViewController::showRecordCoachMark()
{
    ConversationControlsViewController *controls = conversationControlsViewController_.get();
    if (!coachMarkView_ || !controls->buttonRecord())
        return;
    CoachMarkView *overlay = coachMarkView_;
    overlay->setCoachMarkType(CoachMarkView::Hold);
    overlay->setTargetMinimumHoldDuration(0.5);
    overlay->setTargetView(controls->buttonRecord());
    overlay->setTargetPadding(coachMarkLargePadding_);
    overlay->setTargetDescriptionLinesCount(4);
    overlay->setTargetDescription(QStringLiteral("%1\n%2\n(%3)")
                                      .arg(text("COACHMARK_MICROPHONE_RECORD_1"), text("COACHMARK_MICROPHONE_RECORD_2"),
                                           text("MICROPHONE_RECORD")));
    // The line to say is lit too.
    QRectF line;
    // Without a selected card or its content view the rectangle stays empty. Otherwise it grows by
    // 20 on each side and moves up by the small padding.
    if (selectedConversationCardViewController_ && selectedConversationCardViewController_->getContentView()) {
        line = IOUtilities::getAbsoluteFrameInView(selectedConversationCardViewController_->getContentView(), view());
        line.adjust(-20, -20, 20, 20);
        line.translate(0, -coachMarkSmallPadding_);
    }
    overlay->setHighlightFrame(line);

    // The hold drives a real recording: the record button is pressed and released with it.
    QPointer<ConversationViewController> self(this);
    // Cleared for each showing, so that a completion without a started hold does not release a
    // button that was never pressed.
    coachMarkHoldPressed_ = false;
    auto start = [self] {
        if (!self || !self->conversationControlsViewController_->buttonRecord())
            return;
        self->coachMarkHoldPressed_ = true;
        self->conversationControlsViewController_->buttonRecord()->sendActionsForControlEvents(kit::Control::TouchDown);
    };
    auto completion = [self](bool completed) {
        if (!self)
            return;
        // Comes before the check of `completed`: a hold that ends early must still release the
        // button, or the press would have no matching release. The flag is cleared first, so a
        // second call cannot release it twice.
        if (self->coachMarkHoldPressed_) {
            self->coachMarkHoldPressed_ = false;
            if (kit::Button *record = self->conversationControlsViewController_->buttonRecord())
                record->sendActionsForControlEvents(kit::Control::TouchUpInside);
        }
        // An unfinished hold leaves the hint undone, and it is not saved.
        if (!completed)
            return;
        saveDone(self->conversationRecordCoachMark_);
        if (!self->conversationPlayAllCoachMark_.done())
            self->showPlayAllCoachMark();
        else if (self->coachMarkView_)
            self->coachMarkView_->hide();
    };
    overlay->showWithDelay(0, start, {}, completion);
}

void ConversationViewController::showTapCoachMark(kit::View *target, double padding, const QString &description, double cornerRadius,
                                                  std::function<void(ConversationViewController &)> onTap)
{
    CoachMarkView *overlay = coachMarkView_;
    overlay->setCoachMarkType(CoachMarkView::Tap);
    overlay->setTargetView(target);
    // A negative radius skips the call, which leaves the overlay's own handling of the target's
    // corners.
    if (cornerRadius >= 0)
        overlay->setTargetCornerRadius(cornerRadius);
    overlay->setTargetPadding(padding);
    overlay->setTargetDescriptionLinesCount(3);
    overlay->setTargetDescription(description);
    // Clears the lit line that the record hint may have set on the shared overlay.
    overlay->setHighlightFrame(QRectF());
    QPointer<ConversationViewController> self(this);
    overlay->showWithDelay(0, {}, {}, [self, onTap = std::move(onTap)](bool completed) {
        if (self && completed)
            onTap(*self);
    });
}

void ConversationViewController::showPlayAllCoachMark()
{
    if (!coachMarkView_)
        return;
    kit::Button *playAll = conversationControlsViewController_->buttonPlayAll();
    // The button may be invisible while lines are still unrecorded. The overlay is then hidden
    // without marking the hint done, so it remains due.
    if (!playAll || playAll->alpha() == 0) {
        coachMarkView_->hide();
        return;
    }
    showTapCoachMark(playAll, coachMarkSmallPadding_, text("PLAY_ALL_BUTTON"), -1, [](ConversationViewController &screen) {
        // Hidden before the tap is passed on, so that a hint the tap brings up on the same overlay
        // is not hidden again.
        screen.coachMarkView_->hide();
        tap(screen.conversationControlsViewController_->buttonPlayAll());
        saveDone(screen.conversationPlayAllCoachMark_);
    });
}

void ConversationViewController::showPlayAllRightPlayControlCoachMark()
{
    kit::Button *right = conversationControlsViewController_->getButtonForPlayControlType(1);
    if (!coachMarkView_ || !right)
        return;
    showTapCoachMark(right, coachMarkSmallPadding_, text("TOOGLE_BAR"), -1, [](ConversationViewController &screen) {
        tap(screen.conversationControlsViewController_->getButtonForPlayControlType(1));
        saveDone(screen.conversationPlayAllRightPlayControlCoachMark_);
        // The overlay stays up when another hint follows, which reuses it at once for its own
        // target.
        if (screen.conversationPlayAllControlCoachMark_.done())
            screen.coachMarkView_->hide();
        else
            screen.showPlayAllControlCoachMark();
    });
}

// Reached either straight from expandAllCards(), when the right-side hint is already done, or from
// that hint's tap.
void ConversationViewController::showPlayAllControlCoachMark()
{
    kit::Button *playAll = conversationControlsViewController_->buttonPlayAll();
    if (!coachMarkView_ || !playAll)
        return;
    // The hole is as round as the button.
    showTapCoachMark(playAll, coachMarkLargePadding_, text("PLAY_ALL_BUTTON"), playAll->bounds().width() / 2,
                     [](ConversationViewController &screen) {
                         screen.coachMarkView_->hide();
                         tap(screen.conversationControlsViewController_->buttonPlayAll());
                         saveDone(screen.conversationPlayAllControlCoachMark_);
                     });
}
