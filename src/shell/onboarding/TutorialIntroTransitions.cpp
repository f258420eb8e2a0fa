// The morphs of the tutorial's slides: which elements of the page being left carry over onto their
// counterparts on the next page, key-framed on the strip's offset, and the text swaps at the middle
// of a slide.
#include "shell/onboarding/TutorialIntroViewController.h"

#include "conversations/ConversationCardViewController.h"
#include "conversations/ConversationViewController.h"
#include "exercises/LessonDViewController.h"
#include "exercises/LessonFViewController.h"
#include "exercises/LessonQViewController.h"
#include "exercises/LessonT1ViewController.h"
#include "shell/ControllerManager.h"
#include "store/MultiLang.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/labels/StringMeasuring.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/layers/Layer.h"

using Property = kit::KeyframeAnimator::Property;

namespace {

// An invalid colour has no components to interpolate, so it is replaced by full transparency
// before it becomes a keyframe value.
QColor colourOrClear(const QColor &colour) { return colour.isValid() ? colour : QColor(Qt::transparent); }

// The ids of a quiz item's "other_word_list", in order.
QList<qint32> otherWords(const QVariantMap &item)
{
    // Pieces that are not numbers are dropped and spaces are trimmed: "12, x,7" gives 12 and 7. A
    // missing key gives an empty list, so callers test for that before they take first() and
    // last(); with a single id both are the same word.
    QList<qint32> ids;
    for (const QString &piece : item.value(QStringLiteral("other_word_list")).toString().split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const qint32 id = piece.trimmed().toInt(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}

// What the conversation's line shows of a word: its romanised text when it has one, else its text,
// lower-cased.
QString conversationTextOfWord(qint32 wordId)
{
    // An unknown word gives an empty string, on which transitionFromConversation makes no label
    // and so skips the morph of the words.
    const std::optional<SQLRow> row = MultiLang::localizedTargetWSItem(wordId);
    if (!row)
        return QString();
    const QString phonetic = row->value(QStringLiteral("phonetic"));
    return (phonetic.isEmpty() ? row->value(QStringLiteral("text")) : phonetic).toLower();
}

// Empty for null, for a view that is not a button and for a button without a title label, so
// subviews of mixed kinds can be passed in unchecked.
QString titleText(const kit::View *view)
{
    const auto *button = qobject_cast<const kit::Button *>(view);
    return button && button->titleLabel() ? button->titleLabel()->text() : QString();
}

// A null view gives an empty list, which lets the card lookups below take a card that was not
// found and simply return null.
QList<kit::View *> subviewsOf(const kit::View *view)
{
    QList<kit::View *> list;
    if (view)
        for (kit::View *subview : view->subviews())
            list << subview;
    return list;
}

} // namespace

// Counts from 1, in step with the strip: page 0 is the conversation and has no quiz item, so page
// 1 takes items.at(0). A number out of range gives an empty map, from which otherWords makes an
// empty list.
QVariantMap TutorialIntroViewController::quizItem(int item) const
{
    const QList<QVariantMap> &items = ControllerManager::sharedManager().tutorialIntroItems();
    return item >= 1 && item <= items.size() ? items.at(item - 1) : QVariantMap();
}

// ---- Builders ----

void TutorialIntroViewController::addKeyframes(kit::View *view, Property property, const QVariant &start, const QVariant &end,
                                               const Page &page)
{
    // The builders accept missing views and then add nothing, so a morph can be scripted without a
    // check before each call.
    if (!view)
        return;
    contentAnimator_.addAnimation(view, property, {{int(page.startTime), start}, {int(page.endTime), end}});
}

// The start is the view's frame at the moment of the call, in its superview's coordinates.
// `toFrame` has to be in the same coordinates, and a change of superview or frame has to come
// before this call.
void TutorialIntroViewController::addFrameAnimation(kit::View *view, const QRectF &toFrame, const Page &page)
{
    if (view)
        addKeyframes(view, Property::Frame, view->frame(), toFrame, page);
}

// Carries `view` over to the place of `toView`: it travels above the pages in the strip's
// container, and at the end of the slide the two change places, one hidden and the other shown.
// `frame` is in the container's coordinates.
void TutorialIntroViewController::addFrameAnimation(kit::View *view, kit::View *toView, const QRectF &frame, const Page &page)
{
    if (!view)
        return;
    // The move comes before the keyframes because the start frame is read from the view, and must
    // be read under the superview that `frame` refers to.
    IOUtilities::moveToSuperview(view, scrollViewLessonContainer_);
    addFrameAnimation(view, frame, page);
    setViewHiddenAtEndOfAnimation(view, true, page);
    setViewHiddenAtEndOfAnimation(toView, false, page);
}

// The destination is measured now, so the target page has to be laid out already. If either view
// is missing, neither is touched, and the target is not left hidden.
void TutorialIntroViewController::addFrameAnimation(kit::View *view, kit::View *toView, const Page &page)
{
    if (view && toView)
        addFrameAnimation(view, toView, IOUtilities::getAbsoluteFrameInView(toView, scrollViewLessonContainer_), page);
}

void TutorialIntroViewController::addBackgroundColorAnimation(kit::View *view, kit::View *toView, const Page &page)
{
    if (!view || !toView)
        return;
    // This changes the target view itself, not just the keyframe: a target without a colour is
    // given a transparent one, so the end value is valid.
    if (!toView->backgroundColor().isValid())
        toView->setBackgroundColor(Qt::transparent);
    addKeyframes(view, Property::BackgroundColor, colourOrClear(view->backgroundColor()), toView->backgroundColor(), page);
}

void TutorialIntroViewController::addTextColorAnimation(kit::Label *label, kit::Label *toLabel, const Page &page)
{
    if (label && toLabel)
        addKeyframes(label, Property::TextColor, label->textColor(), toLabel->textColor(), page);
}

void TutorialIntroViewController::addCornerRadiusAnimation(kit::View *view, kit::View *toView, const Page &page)
{
    if (!view || !toView)
        return;
    // The radius shows on a view's contents only while they are clipped to it, so both sides of
    // the morph are clipped and stay so afterwards.
    view->layer()->setMasksToBounds(true);
    toView->layer()->setMasksToBounds(true);
    addKeyframes(view, Property::CornerRadius, view->layer()->cornerRadius(), toView->layer()->cornerRadius(), page);
}

// The fade starts from the view's current alpha. A caller that wants a fade from nothing sets the
// alpha to 0 first, as transitionFromConversation does with the header.
void TutorialIntroViewController::addAlphaAnimation(kit::View *view, double toAlpha, const Page &page)
{
    if (view)
        addKeyframes(view, Property::Alpha, view->alpha(), toAlpha, page);
}

void TutorialIntroViewController::setViewHiddenAtEndOfAnimation(kit::View *view, bool hidden, const Page &page)
{
    if (!view)
        return;
    const int end = int(page.endTime);
    // The middle keyframe holds the old value until one unit before the end, so the switch falls
    // on the last step. For a slide from 0 to 320 with `hidden` true, the view is visible at 0 and
    // at 319 and hidden at 320.
    contentAnimator_.addAnimation(view, Property::Hidden, {{int(page.startTime), !hidden}, {end - 1, !hidden}, {end, hidden}});
}

void TutorialIntroViewController::setBackgroundColorOfViewTransparentAtEndOfAnimation(kit::View *view, bool transparent, const Page &page)
{
    if (!view)
        return;
    // The view's own colour is read before any keyframe is added, since it is one of the two
    // values. With `transparent` false the view stays clear up to the last step and then takes
    // this colour; with true it keeps the colour and loses it there.
    const QColor own = colourOrClear(view->backgroundColor());
    const QColor clear(Qt::transparent);
    const QColor before = transparent ? own : clear;
    const QColor after = transparent ? clear : own;
    const int end = int(page.endTime);
    contentAnimator_.addAnimation(view, Property::BackgroundColor, {{int(page.startTime), before}, {end - 1, before}, {end, after}});
}

// ---- Lookups ----

kit::ImageView *TutorialIntroViewController::getImageFromCard(const kit::View *card)
{
    // Compares the exact class and looks at direct subviews only. A subclass with its own
    // meta-object is passed over, which a qobject_cast would accept; the exact match is also what
    // makes the static_cast valid.
    for (kit::View *subview : subviewsOf(card))
        if (subview->metaObject() == &kit::ImageView::staticMetaObject)
            return static_cast<kit::ImageView *>(subview);
    return nullptr;
}

kit::Label *TutorialIntroViewController::getTextFromCard(const kit::View *card)
{
    for (kit::View *subview : subviewsOf(card))
        if (subview->metaObject() == &kit::Label::staticMetaObject)
            return static_cast<kit::Label *>(subview);
    return nullptr;
}

kit::Button *TutorialIntroViewController::getButtonFromList(const QList<kit::View *> &list, const QString &text)
{
    for (kit::View *view : list)
        if (auto *button = qobject_cast<kit::Button *>(view); button && titleText(button) == text)
            return button;
    return nullptr;
}

TokenButton *TutorialIntroViewController::getButtonFromListWithPartialText(const QList<TokenButton *> &list, const QString &text)
{
    // Two passes, both ignoring case: first a token that contains the whole text, then one that
    // contains its first two letters, which catches another form of the word. For "lesen" the
    // token "Lest" fails the first pass and is found by "le" in the second. The letters may stand
    // anywhere in the token, and the first hit in list order wins.
    const QString wanted = text.toLower();
    for (TokenButton *token : list)
        if (token && token->getText().toLower().contains(wanted))
            return token;
    if (wanted.size() < 2)
        return nullptr;
    const QString start = wanted.left(2);
    for (TokenButton *token : list)
        if (token && token->getText().toLower().contains(start))
            return token;
    return nullptr;
}

// ---- The script ----

bool TutorialIntroViewController::timeIsAfterMiddleOfPage(int time, const Page &page)
{
    // The middle itself counts as after: for a slide from 320 to 640 this is true from 480 on.
    return time >= page.startTime + (page.endTime - page.startTime) * 0.5f;
}

void TutorialIntroViewController::initializeAnimationsForPage(int page)
{
    // A slide needs a page to its right, so the last page has none: with five pages, 0 to 3 are
    // accepted. The transitions change the views while setting up (superviews, heights, alphas),
    // so running one twice on the same screens does not give the same result as running it once.
    if (page < 0 || page >= quizzesCount_ - 1 || !scrollViewLessonContainer_)
        return;
    const Page span = getPageForIndex(page);
    switch (page) {
    case 0:
        transitionFromConversation(span);
        break;
    case 1:
        transitionFromDrag(span);
        break;
    case 2:
        transitionFromSwipe(span);
        break;
    case 3:
        transitionFromTokens(span);
        break;
    default:
        break;
    }
    // Added whether or not the page's own transition found its views, so the header and the
    // continue button still change when a morph was skipped.
    addSharedMorphs(page, span);
}

void TutorialIntroViewController::transitionFromConversation(const Page &page)
{
    auto *conversation = qobject_cast<ConversationViewController *>(pageScreen(0));
    auto *drag = qobject_cast<LessonDViewController *>(pageScreen(1));
    const QList<qint32> words = otherWords(quizItem(1));
    // The words' morph depends on both screens and both words being found; the background and
    // header fades further down run in any case.
    if (conversation && drag && !words.isEmpty()) {
        const qint32 w1 = words.first();
        const qint32 w2 = words.last();
        const int lines = conversation->getConversationItemsCount();
        ConversationCardViewController *firstLine = conversation->getConversationCardViewControllerAtIndex(lines - 3);
        ConversationCardViewController *secondLine = conversation->getConversationCardViewControllerAtIndex(lines - 2);
        const QString firstWord = conversationTextOfWord(w1);
        const QString secondWord = conversationTextOfWord(w2);
        kit::Label *a = firstLine && !firstWord.isEmpty() ? conversation->createLabelForWord(firstWord, firstLine) : nullptr;
        kit::Label *b = secondLine && !secondWord.isEmpty() ? conversation->createLabelForWord(secondWord, secondLine) : nullptr;
        kit::View *card1 = drag->getCardForId(w1);
        kit::View *card2 = drag->getCardForId(w2);
        kit::Label *t1 = getTextFromCard(card1);
        kit::Label *t2 = getTextFromCard(card2);
        // Both words morph or neither does. The four labels are stored because onAnimationChanged
        // needs them at the middle of the slide.
        if (a && b && card1 && card2 && t1 && t2) {
            lastFirstConversationFirstText_ = a;
            lastFirstConversationSecondText_ = b;
            lastSecondQuizFirstText_ = t1;
            lastSecondQuizSecondText_ = t2;
            addFrameAnimation(a, t1, page);
            addTextColorAnimation(a, t1, page);
            addFrameAnimation(b, t2, page);
            addTextColorAnimation(b, t2, page);
            // The travelling label takes on the card's colour while the card stays clear until the
            // last step, so the coloured area appears to move with the word instead of already
            // waiting at its destination.
            addBackgroundColorAnimation(a, card1, page);
            setBackgroundColorOfViewTransparentAtEndOfAnimation(card1, false, page);
            addBackgroundColorAnimation(b, card2, page);
            setBackgroundColorOfViewTransparentAtEndOfAnimation(card2, false, page);
        }
    }
    if (conversation)
        conversation->hideBackgroundImage();
    addAlphaAnimation(conversationBackgroundImageView_, 0, page);
    // A page span of its own makes this fade end half a screen width into the slide: on a screen
    // 320 wide it is complete 160 after the start, while the conversation's background is still
    // fading out.
    addAlphaAnimation(lessonsBackgroundImageView_, 1, Page{page.index, page.startTime, page.startTime + float(screenWidth_ / 2)});
    for (kit::View *header : getHeaderSubviews()) {
        if (!header)
            continue;
        // Set before the builder is called, which takes the current alpha as the start of the
        // fade.
        header->setAlpha(0);
        addAlphaAnimation(header, 1, page);
    }
    if (progressView())
        progressView()->setAlpha(0);
}

void TutorialIntroViewController::transitionFromDrag(const Page &page)
{
    auto *drag = qobject_cast<LessonDViewController *>(pageScreen(1));
    auto *swipe = qobject_cast<LessonFViewController *>(pageScreen(2));
    const QList<qint32> words = otherWords(quizItem(1));
    if (!drag || !swipe || words.isEmpty())
        return;
    const qint32 w1 = words.first();
    const qint32 w2 = words.last();
    // Cards are paired by word id, so the morph needs the swipe page to show the same two words as
    // the drag page. Pictures and texts are looked up here, while they are still subviews of their
    // cards; the frame animations below move them out.
    kit::View *card1 = drag->getCardForId(w1);
    kit::View *card2 = drag->getCardForId(w2);
    kit::ImageView *p1 = getImageFromCard(card1);
    kit::ImageView *p2 = getImageFromCard(card2);
    kit::Label *t1 = getTextFromCard(card1);
    kit::Label *t2 = getTextFromCard(card2);
    kit::View *v1 = swipe->getCardViewForId(w1);
    kit::View *v2 = swipe->getCardViewForId(w2);
    kit::ImageView *q1 = getImageFromCard(v1);
    kit::ImageView *q2 = getImageFromCard(v2);
    kit::Label *u1 = getTextFromCard(v1);
    kit::Label *u2 = getTextFromCard(v2);
    kit::View *tile = swipe->getTile();
    // Nothing has been changed up to this point, so when one element is missing both pages just
    // slide as they are.
    if (!(card1 && card2 && p1 && p2 && t1 && t2 && v1 && v2 && q1 && q2 && u1 && u2 && tile))
        return;
    // The pictures change size on the way. Clipping to the bounds follows the frame, so it takes
    // the place of the layer mask.
    for (kit::ImageView *picture : {p1, p2}) {
        picture->setClipsToBounds(true);
        picture->layer()->setMask(nullptr);
    }
    lastSecondQuizTile_ = tile;
    // The drag page has no counterpart for the tile, so it does not morph. The alpha is set
    // directly and not key-framed, so the slide itself does not bring the tile back.
    tile->setAlpha(0);
    addFrameAnimation(card1, v1, page);
    addBackgroundColorAnimation(card1, v1, page);
    addFrameAnimation(p1, q1, page);
    addFrameAnimation(t1, u1, page);
    addFrameAnimation(card2, v2, page);
    addBackgroundColorAnimation(card2, v2, page);
    addFrameAnimation(p2, q2, page);
    addFrameAnimation(t2, u2, page);
}

void TutorialIntroViewController::transitionFromSwipe(const Page &page)
{
    // Stands before the checks, so it takes effect even when the morph is skipped.
    setButtonTextCheck();
    auto *swipe = qobject_cast<LessonFViewController *>(pageScreen(2));
    auto *tokens = qobject_cast<LessonT1ViewController *>(pageScreen(3));
    const QList<qint32> words = otherWords(quizItem(2));
    if (!swipe || !tokens || words.isEmpty())
        return;
    const qint32 w = words.first();
    kit::View *cardView = swipe->getCardViewForId(w);
    auto *cardText = qobject_cast<kit::Label *>(swipe->getCardTextForId(w));
    auto *tile = qobject_cast<kit::Label *>(swipe->getTile());
    // The tokens have to be at rest, because their frames are measured below as destinations.
    tokens->stopWiggle();
    kit::Label *targetWords = tokens->getTargetWordsContainer();
    const QList<TokenButton *> tokenButtons = tokens->getTokenButtons();

    // Where the tile goes: the question's word that is its text, or the place of its text in one.
    kit::Button *target = nullptr;
    // Stays null when the tile goes to a button of its own or when no place is found; in the
    // second case the tile gets no keyframes.
    QRectF targetFrame;
    if (tile && targetWords) {
        const QString text = tile->text();
        target = getButtonFromList(subviewsOf(targetWords), text);
        if (!target) {
            const QRectF inQuestion = tokens->getFrameOfWord(text);
            for (kit::View *subview : subviewsOf(targetWords)) {
                const QString title = titleText(subview);
                // The tile's text may be part of a longer word, or another form of it. "rot" is
                // found whole in "rote"; "der" is not in "den", but its first two letters are. The
                // comparison is case-sensitive, and the loop does not stop at a hit, so the last
                // match sets the frame.
                const bool whole = !text.isEmpty() && title.contains(text);
                const bool partial = !whole && text.size() >= 2 && title.contains(text.left(2));
                if (!whole && !partial)
                    continue;
                targetFrame = IOUtilities::getAbsoluteFrameInView(subview, scrollViewLessonContainer_, inQuestion);
                lastSecondQuizTargetTextButton_ = qobject_cast<kit::Button *>(subview);
                // Only a match by the first letters stores the tile: its text differs from the
                // word it lands on, and onAnimationChanged replaces it halfway.
                if (partial)
                    lastFirstQuizTile_ = tile;
            }
            if (inQuestion.isNull())
                targetFrame = QRectF();
        }
    }
    if ((target || !targetFrame.isNull()) && !tokenButtons.isEmpty() && cardView && cardText && tile) {
        lastFirstQuizFirstCardText_ = cardText;
        if (target) {
            addFrameAnimation(tile, target, page);
        } else {
            // Here the tile lands on part of a word that is already showing, so there is no
            // counterpart to reveal: it is moved, animated and hidden at the end without a
            // partner.
            IOUtilities::moveToSuperview(tile, scrollViewLessonContainer_);
            addFrameAnimation(tile, targetFrame, page);
            setViewHiddenAtEndOfAnimation(tile, true, page);
        }
        addBackgroundColorAnimation(tile, targetWords, page);
    }

    // The second half, card text to token, does not depend on the tile and runs even if no place
    // was found for it.
    if (tokenButtons.isEmpty() || !cardView || !cardText)
        return;
    TokenButton *token = getButtonFromListWithPartialText(tokenButtons, cardText->text());
    if (!token)
        return;
    lastSecondQuizFirstToken_ = token;
    // The text is about to leave its card, so it takes the card's colour along; this is also the
    // start value of the background animation below and must be set before it.
    cardText->setBackgroundColor(cardView->backgroundColor());
    // The card and the view around it give up the height of the departing text: a card 200 high
    // with a text of 40 becomes 160.
    const double shorter = cardText->frame().height();
    for (kit::View *shrinking : {cardView, cardView->superview()}) {
        if (!shrinking)
            continue;
        QRectF frame = shrinking->frame();
        frame.setHeight(frame.height() - shorter);
        shrinking->setFrame(frame);
    }
    addFrameAnimation(cardText, token, page);
    addBackgroundColorAnimation(cardText, token, page);
    addCornerRadiusAnimation(cardText, token, page);
}

void TutorialIntroViewController::transitionFromTokens(const Page &page)
{
    auto *tokens = qobject_cast<LessonT1ViewController *>(pageScreen(3));
    auto *choice = qobject_cast<LessonQViewController *>(pageScreen(4));
    if (!tokens || !choice)
        return;
    kit::Label *from = tokens->getTargetWordsContainer();
    const QList<TokenButton *> tokenButtons = tokens->getTokenButtons();
    kit::Label *to = choice->getTargetWordsContainer();
    // The option is picked by the "word_id" of the token page's own item, so the sentence built
    // from tokens leads to the matching answer.
    kit::Button *option = choice->getOptionButtonForId(quizItem(3).value(QStringLiteral("word_id")).toInt());
    kit::Label *optionText = option ? option->titleLabel() : nullptr;
    if (!from || tokenButtons.isEmpty() || !to || !optionText)
        return;
    addFrameAnimation(from, to, page);
    const QPointF origin = IOUtilities::getAbsoluteFrameInView(optionText, scrollViewLessonContainer_).topLeft();
    // When the text fits the label's width, the words get the label's full height, the same as the
    // label they turn into. Otherwise a word keeps the height measured for it.
    const bool fits = IOUtilities::getTextSize(optionText).width() <= optionText->bounds().width();
    for (TokenButton *token : tokenButtons) {
        kit::Label *title = token ? token->getTitleLabel() : nullptr;
        if (!title)
            continue;
        QRectF frame = IOUtilities::getFrameInLabel(token->getText(), optionText);
        // A word the option does not show has nowhere to go.
        if (frame.isNull())
            continue;
        // The word's frame is relative to the label, so the label's place in the container is
        // added: a word at (30, 0) in a label at (100, 400) goes to (130, 400).
        frame.translate(origin);
        if (fits)
            frame.setHeight(optionText->bounds().height());
        // Several titles share the option's label as their target. It stays hidden while they
        // travel and appears in one piece as they vanish.
        addFrameAnimation(title, optionText, frame, page);
    }
}

void TutorialIntroViewController::addSharedMorphs(int page, const Page &span)
{
    if (!IOUtilitiesGlobals::isPad() && headerBlur()) {
        // The header is first put at the height of the page being left, since the frame read below
        // is the start of its animation. Only phones get this; the button's fade at the end
        // applies to a pad as well.
        IOUtilities::set(headerBlur(), quizzesHeaderHeights_.value(page), IOUtilities::FrameHeight);
        // The audio bar lies along the bottom of the header the slide ends with.
        const double height = quizzesHeaderHeights_.value(page + 1);
        if (viewAudioProgress()) {
            QRectF bar = viewAudioProgress()->frame();
            bar.moveTop(height - bar.height());
            viewAudioProgress()->setFrame(bar);
        }
        QRectF frame = headerBlur()->frame();
        frame.setHeight(height);
        addFrameAnimation(headerBlur(), frame, span);
    }
    // Runs from the button's present alpha to the value of the next page; an index past the end of
    // the list gives 0.
    addAlphaAnimation(buttonContinue(), quizzesNextButtonAlphas_.value(page + 1), span);
}

void TutorialIntroViewController::onAnimationChanged(int time)
{
    const Page page = getPageForTime(time);
    // Called again as the slide goes on, so the second half repeats its work. That does no harm,
    // because the texts are copied from the target views, which are not altered here.
    if (!timeIsAfterMiddleOfPage(time, page))
        return;
    // The header's title turns to the instruction of the page coming in.
    showTitleOfPage(int(page.index) + 1);
    switch (int(page.index)) {
    case 0:
        // The label has so far shown the conversation's form of the word, lower-cased and perhaps
        // romanised. It takes the card's text and font here, so nothing jumps when the two change
        // places at the end.
        if (lastFirstConversationFirstText_ && lastSecondQuizFirstText_) {
            lastFirstConversationFirstText_->setText(lastSecondQuizFirstText_->text());
            lastFirstConversationFirstText_->setFont(lastSecondQuizFirstText_->font());
        }
        if (lastFirstConversationSecondText_ && lastSecondQuizSecondText_) {
            lastFirstConversationSecondText_->setText(lastSecondQuizSecondText_->text());
            lastFirstConversationSecondText_->setFont(lastSecondQuizSecondText_->font());
        }
        break;
    case 2:
        // The card's word becomes the token's form of it, which can differ because the token may
        // have been found by two letters only.
        if (lastFirstQuizFirstCardText_ && lastSecondQuizFirstToken_)
            lastFirstQuizFirstCardText_->setText(lastSecondQuizFirstToken_->getText());
        if (auto *tile = qobject_cast<kit::Label *>(lastFirstQuizTile_.data()); tile && lastSecondQuizTargetTextButton_)
            tile->setText(titleText(lastSecondQuizTargetTextButton_));
        break;
    case 3:
        setButtonTextCheck();
        break;
    default:
        break;
    }
}
