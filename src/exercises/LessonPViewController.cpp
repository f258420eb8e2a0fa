/*
 * Runs a page of up to four picture cards, one of which shows the word asked for in the title.
 * loadData() builds the word list, draws the right word on a first load, and fills the cards in
 * list order, so an index into the list is also a card index. A tap plays the card's word and,
 * before the check, records the choice that evaluateUserInput() compares with the right index. The
 * check then reports the result and animates the cards. A stack in the controller manager, shared
 * between pages, keeps recently asked words from being drawn again.
 */
#include "exercises/LessonPViewController.h"

#include "exercises/InstructionText.h"
#include "lesson/MainLessonViewController.h"
#include "lesson/TutorialView.h"
#include "shell/ControllerManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/DefaultLabel.h"
#include "toolkit/views/ViewGroups.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/text/AttributedString.h"
#include "kit/text/Font.h"

namespace {

const QString kStackKey = QStringLiteral("P");
// The stack holds the right words of this many pages before it starts again.
constexpr qsizetype kStackLimit = 4;
constexpr double kAnimation = 0.6;
// Used for the cards and for the ring over them, so that the ring follows the card's corners.
constexpr double kCornerRadius = 4;
constexpr double kGrownScale = 1.25;
constexpr double kShrunkScale = 0.75;
constexpr double kChosenWrongAlpha = 0.5;

// The ring over a chosen card, the last subview of its wrapper.
constexpr int kRingTag = 600;

// The chosen card wears a ring in the palette's dark cyan, which stands out from the light
// background, the pictures and the blue of the other cards alike. It lies over the card's picture
// and word, and takes no touches.
void setChosenRing(kit::View *wrapper, bool chosen)
{
    // The ring is looked up by its tag rather than stored, so a wrapper that already has one
    // reuses it.
    kit::View *ring = nullptr;
    for (kit::View *subview : wrapper->subviews())
        if (subview->tag() == kRingTag)
            ring = subview;
    // A card that was never chosen gets no ring just to have it hidden.
    if (!ring && !chosen)
        return;
    if (!ring) {
        ring = new kit::View(wrapper->bounds());
        ring->setTag(kRingTag);
        ring->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
        // Without this the ring would take the taps meant for the picture button below it, and the
        // chosen card's word could not be played again.
        ring->setUserInteractionEnabled(false);
        ring->setBackgroundColor(Qt::transparent);
        ring->layer()->setCornerRadius(kCornerRadius);
        ring->layer()->setBorderColor(KVXUtilities::getDarkCyanColor());
        ring->layer()->setBorderWidth(IOUtilitiesGlobals::getValueByDeviceForPad(6, 4));
        wrapper->addSubview(ring);
    }
    // The ring is kept and hidden when the choice moves on, ready for the next time this card is
    // chosen.
    ring->setHidden(!chosen);
}

// The corner of the grid a slot's card keeps while it scales.
QPointF anchorForTag(int tag)
{
    // Points are in units of the card's size, with (0, 0) the top left. Tag 500 therefore grows to
    // the right and down, and tag 503 to the left and up, which keeps the scaled card inside the
    // grid's outer edge. Any other tag scales about its centre.
    switch (tag) {
    case 500:
        return QPointF(0, 0);
    case 501:
        return QPointF(1, 0);
    case 502:
        return QPointF(0, 1);
    case 503:
        return QPointF(1, 1);
    default:
        return QPointF(0.5, 0.5);
    }
}

} // namespace

LessonPViewController::LessonPViewController() = default;

// Gives null when the slot has no picture view or the view is not a button, so callers test the
// result.
kit::Button *LessonPViewController::imageButton(int index) const { return qobject_cast<kit::Button *>(pictureView(index)); }

PictureCardsViewController::CardPlan LessonPViewController::cardPlan() const
{
    CardPlan plan;
    // Phones (the 3.5-inch one too, shortened when the view loads) and pads.
    const bool pad = IOUtilitiesGlobals::isPad();
    const double width = pad ? 354 : 145;
    const double height = pad ? 400 : 212;
    const double top = pad ? 20 : 14;
    const double columnGap = pad ? 20 : 10;
    const double rowGap = pad ? 20 : 15;
    // The remainder gives the column and the quotient the row. On a phone, slot 3 is column 1, row
    // 1: x = 145 + 10 = 155 and y = 14 + (212 + 15) = 241.
    for (int i = 0; i < kSlotCount; ++i)
        plan.wrappers[i] = QRectF((i % 2) * (width + columnGap), top + (i / 2) * (height + rowGap), width, height);
    plan.labelHeight = pad ? 59 : 32;
    return plan;
}

kit::View *LessonPViewController::makePicture(const QRectF &frame)
{
    auto *button = new kit::Button(frame);
    // The picture covers the whole card, cut to it with its proportions kept.
    button->setContentHorizontalAlignment(kit::Control::ContentHorizontalAlignment::Fill);
    button->setContentVerticalAlignment(kit::Control::ContentVerticalAlignment::Fill);
    button->imageView()->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
    button->imageView()->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    // Aspect fill lets a picture of other proportions run past the image view, so the overflow has
    // to be cut off here.
    button->imageView()->setClipsToBounds(true);
    button->addTarget(this, [this](kit::Control *sender) { onImageClick(qobject_cast<kit::Button *>(sender)); },
                      kit::Control::TouchUpInside);
    return button;
}

void LessonPViewController::setPicture(int index, const kit::Image &image)
{
    if (kit::Button *button = imageButton(index))
        button->setImage(image);
}

void LessonPViewController::viewDidLoad()
{
    LessonViewController::viewDidLoad();
    // The header and the card sizes are settled before loadData() puts words and pictures into the
    // cards.
    adjustHeaderHeight();
    if (!IOUtilitiesGlobals::isPad() && IOUtilitiesGlobals::isPhone4())
        shrinkForSmallPhone(34, -14);
    loadData();
    KVXUtilities::setLightFont(labelsFontLight());
}

// ---- Loading ----

void LessonPViewController::loadWordList()
{
    const QVariantMap &item = getQuizItem();
    const qint64 wordId = item.value(QStringLiteral("word_id")).toLongLong();
    const QList<qint64> others = otherWordIds(item);
    setQuizReversed(ControllerManager::isQuizReversed(item));
    qInfo("wordid: %ld", long(wordId));
    qInfo("other word: %s", qPrintable(item.value(QStringLiteral("other_word_list")).toString()));
    // loadData() can run again for the same page, and without this the words would be appended a
    // second time.
    wordList_.clear();
    // A word without a row in the target language has no card; the next ones move up.
    for (qint64 id : QList<qint64>{wordId} + others) {
        // The quiz's own word is looked up first, so it takes card 0 when it has a record. If the
        // second of four words has none, the third and fourth become cards 1 and 2.
        const QVariantMap record = wordRecord(id, true);
        if (!record.isEmpty())
            wordList_.append(record);
    }
}

void LessonPViewController::chooseCorrectWord()
{
    ControllerManager &manager = controllerManager();
    // With words A to D on a run of pages, four pages ask each of them once; the fifth finds four
    // entries, empties the stack and may draw any of them.
    if (manager.getStack(kStackKey).size() == kStackLimit)
        manager.removeAllObjectsFromStack(kStackKey);
    // Only words with a card can be the right one.
    const QList<QVariantMap> onCards = wordList_.mid(0, kSlotCount);
    // Evaluated afresh on each call, because the stack may be emptied between the first try and
    // the second.
    auto candidatesNow = [&] {
        QList<QVariantMap> candidates;
        for (const QVariantMap &record : onCards)
            if (!manager.checkForObject(record, kStackKey))
                candidates.append(record);
        return candidates;
    };
    QList<QVariantMap> candidates = candidatesNow();
    if (candidates.isEmpty() && !onCards.isEmpty()) {
        // Fewer than four different words have all been asked: start the round again.
        manager.removeAllObjectsFromStack(kStackKey);
        candidates = candidatesNow();
    }
    // After the second try this can only mean that there are no cards, since an emptied stack
    // excludes nothing.
    if (candidates.isEmpty()) {
        nothingToAnswer_ = true;
        return;
    }
    // randIndex_ counts within the candidates, not the cards. With cards A, B, C, D and B on the
    // stack, the candidates are A, C, D; a draw of 1 picks C.
    randIndex_ = int(IOUtilities::getRandomNumberBelow(candidates.size()));
    correctItem_ = candidates.at(randIndex_);
    // Translates the draw back into a card index: C from the candidates A, C, D is card 2 of A, B,
    // C, D.
    correctAnswerIndex_ = int(wordList_.indexOf(correctItem_));
    // Recorded at the draw, not at the check, so a page that is left unanswered still counts as
    // having asked its word.
    manager.addToStack(kStackKey, correctItem_);
}

void LessonPViewController::updateTitle()
{
    MainLessonViewController *container = mainLessonViewController();
    DefaultLabel *title = container ? container->defaultLabelTitle() : nullptr;
    if (!title)
        return;
    const QString ask = MultiLang::localizedStringForKey(QStringLiteral("LESSON_P_TITLE"));
    // The cards carry the target-language records, so the word for the title is fetched again by
    // id in the mother language.
    const QString word = wordRecord(correctItem_.value(QStringLiteral("id")).toLongLong(), false).value(QStringLiteral("text")).toString();
    const InstructionText::Joined joined = InstructionText::join(ask, word, MultiLang::getMotherLanguage());
    // Font and colour are read from the title and given to both parts, because each part of an
    // attributed text carries its own attributes.
    const QFont font = title->font();
    const QColor colour = title->textColor();
    kit::AttributedString::Attributes askAttributes;
    askAttributes.font = font;
    askAttributes.foregroundColor = colour;
    kit::AttributedString text(joined.instruction, askAttributes);
    // The word stands out by its face alone: the same size in points as the instruction.
    kit::AttributedString::Attributes wordAttributes;
    wordAttributes.font = KVXUtilities::regularFontWithSize(kit::Font::size(font));
    wordAttributes.foregroundColor = colour;
    text.append(kit::AttributedString(joined.word, wordAttributes));
    title->setAttributedText(text);
}

void LessonPViewController::loadData()
{
    PictureCardsViewController::loadData();
    loadWordList();
    // A reload keeps the right word, its index and the title. The index still fits because
    // loadWordList() rebuilds the list from the quiz item in the same order.
    if (!reload()) {
        chooseCorrectWord();
        if (nothingToAnswer_) {
            // No word to ask: the page can only be continued.
            Util::logFlurryEventFromMethod(QStringLiteral("loadData"), Util::Reporter(this));
            if (MainLessonViewController *container = mainLessonViewController()) {
                container->enableBtnCheck(true);
                container->enableBtnContinue(true);
            }
            return;
        }
        updateTitle();
    }
    // The list may be shorter or longer than the grid, so both limits apply; words past the last
    // slot get no card.
    for (int i = 0; i < wordList_.size() && i < kSlotCount; ++i)
        fillCard(i, wordList_.at(i), kCornerRadius);
}

// ---- Choosing ----

void LessonPViewController::onImageClick(kit::Button *sender)
{
    // The cast in the click handler gives null for a sender that is not a button. The picture's
    // tag is kPictureTag plus the slot, so the subtraction gives the card index.
    if (sender)
        setSelectButton(sender->tag() - kPictureTag);
}

void LessonPViewController::setSelectButton(int index)
{
    // Rejected before anything is played or changed, so the previous choice stands.
    if (index < 0 || index >= wordList_.size()) {
        logIndexError(QStringLiteral("setSelectButton:"), index);
        return;
    }
    // Comes before the completed test so that the cards can still be listened to after the check,
    // when the choice itself is fixed.
    playCardWord(index);
    if (isQuizCompleted())
        return;
    // Each card is set to its chosen or normal look in one pass, so there is no need to know which
    // one was chosen before.
    for (int i = 0; i < wordList_.size() && i < kSlotCount; ++i) {
        kit::View *wrapper = wrapperView(i);
        kit::View *card = cardView(i);
        if (i == index) {
            KVXUtilities::setShadowWithColor(wrapper, KVXUtilities::getLightBlueColor(), kAnimation);
            card->setBackgroundColor(selectedOptionColor());
            setChosenRing(wrapper, true);
            selectedOptionWrapperView_ = wrapper;
            selectedOptionCardView_ = card;
            selectedOptionIndex_ = index;
        } else {
            KVXUtilities::setShadowWithColor(wrapper, std::nullopt, kAnimation);
            card->setBackgroundColor(normalOptionColor());
            setChosenRing(wrapper, false);
        }
    }
    // This is the index that evaluateUserInput() judges; the selectedOption fields describe the
    // same card.
    currentAnswerIndex_ = index;
    if (MainLessonViewController *container = mainLessonViewController())
        container->enableBtnCheck(true);
}

// ---- Check ----

void LessonPViewController::evaluateUserInput(CheckCompletion completion)
{
    // Taken before the base class and the completion run, so the verdict does not depend on what
    // they do.
    const bool correct = currentAnswerIndex_ == correctAnswerIndex_;
    LessonViewController::evaluateUserInput(completion);
    if (completion)
        completion(correct);
    if (correct && isAutoContinueQuizActive()) {
        scheduleAutoContinue();
    }
    kit::View *first = wrapperView(0);
    kit::View *last = wrapperView(kSlotCount - 1);
    kit::View *chosenWrapper = wrapperView(currentAnswerIndex_);
    kit::View *chosenCard = cardView(currentAnswerIndex_);
    kit::View *rightWrapper = wrapperView(correctAnswerIndex_);
    kit::View *rightCard = cardView(correctAnswerIndex_);
    // The completion has already been called, so a missing card costs the animation and not the
    // result.
    if (!first || !last || !chosenWrapper || !rightWrapper)
        return;
    // Spans the grid from the first slot's top left to the last slot's bottom right. With the
    // unshortened phone layout that is x 0 to 300 and y 14 to 453.
    const QRectF area(first->frame().topLeft(), QPointF(last->frame().right(), last->frame().bottom()));
    kit::View *moving = correct ? chosenWrapper : rightWrapper;
    // The card grows over its neighbours and would otherwise be drawn beneath those added after
    // it.
    view()->bringSubviewToFront(moving);
    const QSizeF size = moving->frame().size();
    // Centres the card in the grid: 145 by 212 in 300 by 439 starting at y = 14 gives x = 77.5 and
    // y = 127.5. Only the correct-answer animation uses it.
    const QRectF target(area.x() + (area.width() - size.width()) / 2, area.y() + (area.height() - size.height()) / 2, size.width(),
                        size.height());
    if (correct)
        animateCorrectAnswer(chosenWrapper, chosenCard, target);
    else
        animateWrongAnswer(chosenWrapper, chosenCard, rightWrapper, rightCard);
}

void LessonPViewController::animateCorrectAnswer(kit::View *wrapper, kit::View *card, const QRectF &target)
{
    KVXUtilities::setShadowWithColor(wrapper, correctAnswerBackgroundColor(), kAnimation);
    QList<kit::View *> others;
    for (int i = 0; i < wordList_.size() && i < kSlotCount; ++i)
        if (wrapperView(i) != wrapper)
            others.append(wrapperView(i));
    const QColor colour = correctAnswerBackgroundColor();
    kit::View::animateWithDuration(kAnimation, [=] {
        // The frame is set while the card is unscaled, so the target keeps the original size. The
        // scale comes on top: 145 by 212 is then drawn at 181.25 by 265.
        wrapper->setFrame(target);
        wrapper->setTransform(QTransform::fromScale(kGrownScale, kGrownScale));
        card->setBackgroundColor(colour);
        for (kit::View *other : others)
            other->setAlpha(0);
    });
}

void LessonPViewController::animateWrongAnswer(kit::View *chosenWrapper, kit::View *chosenCard, kit::View *rightWrapper, kit::View *rightCard)
{
    // Moving the anchor point would shift the card, so its frame is read first and put back
    // afterwards. This must be done before the scaling, which works from the anchor.
    for (kit::View *wrapper : {chosenWrapper, rightWrapper}) {
        const QRectF frame = wrapper->frame();
        wrapper->layer()->setAnchorPoint(anchorForTag(wrapper->tag()));
        wrapper->setFrame(frame);
    }
    QList<kit::View *> others;
    for (int i = 0; i < wordList_.size() && i < kSlotCount; ++i)
        if (wrapperView(i) != chosenWrapper && wrapperView(i) != rightWrapper)
            others.append(wrapperView(i));
    KVXUtilities::setShadowWithColor(chosenWrapper, wrongAnswerBackgroundColor(), kAnimation);
    const QColor wrong = wrongAnswerBackgroundColor();
    const QColor right = correctAnswerBackgroundColor();
    QPointer<LessonPViewController> self(this);
    // Three steps of 0.6 s follow one another through the completions: the chosen card turns to
    // the wrong colour, then it fades while the right card is coloured, then both are scaled and
    // the others vanish. Each completion stops if the page has gone.
    kit::View::animateWithDuration(kAnimation, [=] { chosenCard->setBackgroundColor(wrong); }, [=](bool) {
        if (!self)
            return;
        KVXUtilities::jiggleWithDirection(chosenWrapper, 0);
        KVXUtilities::setShadowWithColor(rightWrapper, right, kAnimation);
        kit::View::animateWithDuration(kAnimation, [=] {
            chosenCard->setAlpha(kChosenWrongAlpha);
            rightCard->setBackgroundColor(right);
        }, [=](bool) {
            if (!self)
                return;
            kit::View::animateWithDuration(kAnimation, [=] {
                // Shrinking one card makes room for the other. Side by side in the phone's
                // 300-wide grid, a right card in the left column reaches x = 181.25 and the wrong
                // one, held at its right edge, starts at 191.25.
                chosenWrapper->setTransform(QTransform::fromScale(kShrunkScale, kShrunkScale));
                rightWrapper->setTransform(QTransform::fromScale(kGrownScale, kGrownScale));
                for (kit::View *other : others)
                    other->setAlpha(0);
            });
        });
    });
}

// ---- The first-run tutorial ----

void LessonPViewController::showTutorialHand() { showTutorialHandWithGesture(TutorialView::Tap, getPointForCorrectAnswer()); }

// The point is the wrapper's centre, so it is in the coordinates of the view that holds the
// wrappers.
QPointF LessonPViewController::getPointForCorrectAnswer() const
{
    for (int i = 0; i < wordList_.size(); ++i)
        if (i == correctAnswerIndex_)
            if (kit::View *wrapper = wrapperView(i))
                return wrapper->center();
    return QPointF();
}

QList<kit::View *> LessonPViewController::addMoreSteps()
{
    kit::View *wrapper = wrapperView(correctAnswerIndex_);
    return wrapper ? QList<kit::View *>{wrapper} : QList<kit::View *>{};
}

// Goes through setSelectButton() so that the word is played, the card is marked and the check is
// enabled.
void LessonPViewController::tutorialIsOver() { setSelectButton(correctAnswerIndex_); }
