/*
 * Runs a deck of swipe cards, asking on each which half carries the target-language word for the
 * mother-language text on its tile. The word list, cards and answer records are rebuilt whenever
 * the page is about to appear; a card leaving over the top or bottom edge is judged against its
 * record, and after a pause the next one comes in. allCards_ and allAnswers_ run parallel and lose
 * their front entry with each answer, so currentCount_ stays 0. deck_ owns the waiting cards,
 * viewContainer_ the one on screen. With the lists used up, the container's continue action is
 * triggered.
 */
#include "exercises/LessonFViewController.h"

#include "lesson/MainLessonViewController.h"
#include "lesson/TutorialView.h"
#include "shell/ControllerManager.h"
#include "speech/AudioMng.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "toolkit/foundation/CGGeometryIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/DefaultLabel.h"
#include "toolkit/labels/StringsizeWithFont.h"
#include "toolkit/views/ViewIOUtilities.h"
#include "toolkit/views/ViewKVXUtilities.h"
#include "vocabulary/KSCardView.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/Timer.h"
#include "kit/images/ImageView.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/text/Label.h"

#include <QDebug>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

// Keys of an answer record. drawAnswer writes them, and judging, the card layout and the tutorial
// lookups read them back, so a renamed key must change in all of these together.
const QString kTargetWordId = QStringLiteral("targetWordId");
const QString kWrongWordId = QStringLiteral("randWrongWordId");
const QString kTopCorrect = QStringLiteral("isTopCorrectAnswer");
const QString kCorrectCount = QStringLiteral("correctCount");

constexpr double kCardCornerRadius = 4;
constexpr double kJiggleStep = 0.16;
constexpr double kHandOffset = 50;

// A card needs both languages: the mother text for its tile and the target text for its halves.
// loadWordList drops words that fail this.
bool hasWord(qint32 wordId)
{
    return MultiLang::localizedMotherWSItem(wordId).has_value() && MultiLang::localizedTargetWSItem(wordId).has_value();
}

// A rectangle with the top or the bottom corners rounded.
QPainterPath roundedPath(const QRectF &rect, bool top)
{
    const double r = kCardCornerRadius;
    QPainterPath path;
    if (top) {
        path.moveTo(rect.left(), rect.bottom());
        path.lineTo(rect.left(), rect.top() + r);
        // Qt measures arc angles counterclockwise from three o'clock, so each sweep of -90 turns
        // clockwise: 180 to 90 rounds the top left corner, 90 to 0 the top right. Every arc starts
        // where the line before it ends, which keeps the outline free of extra segments.
        path.arcTo(QRectF(rect.left(), rect.top(), 2 * r, 2 * r), 180, -90);
        path.lineTo(rect.right() - r, rect.top());
        path.arcTo(QRectF(rect.right() - 2 * r, rect.top(), 2 * r, 2 * r), 90, -90);
        path.lineTo(rect.right(), rect.bottom());
    } else {
        path.moveTo(rect.left(), rect.top());
        path.lineTo(rect.right(), rect.top());
        path.lineTo(rect.right(), rect.bottom() - r);
        path.arcTo(QRectF(rect.right() - 2 * r, rect.bottom() - 2 * r, 2 * r, 2 * r), 0, -90);
        path.lineTo(rect.left() + r, rect.bottom());
        path.arcTo(QRectF(rect.left(), rect.bottom() - 2 * r, 2 * r, 2 * r), 270, -90);
    }
    path.closeSubpath();
    return path;
}

// The mask is cut once from the view's present bounds and is not updated here, so the view must
// already have its final size; after a resize the mask would need to be set again.
void roundCorners(kit::View *view, bool top)
{
    auto *mask = new kit::ShapeLayer;
    mask->setFillColor(Qt::black);
    const QRectF rect(QPointF(), view->bounds().size());
    mask->setFrame(rect);
    mask->setPath(roundedPath(rect, top));
    view->layer()->setMask(mask);
}

// Makes a label without a font and without a parent: buildCardViews sets the font for all three
// labels at its end and adds each to a view. The tag is what viewWithTag finds later.
kit::Label *answerText(const QRectF &frame, int tag, const QString &text)
{
    auto *label = new kit::Label(frame);
    label->setTag(tag);
    label->setText(text);
    label->setTextColor(Qt::white);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setLineBreakMode(kit::LineBreakMode::WordWrap);
    label->setNumberOfLines(0);
    return label;
}

} // namespace

LessonFViewController::LessonFViewController()
{
    // Gives the class-wide card frame the device's size at a zero origin; loadData replaces it
    // with a centred one once the container's frame is known.
    const QSizeF size = cardSize();
    KSCardView::setCardViewFrame(QRectF(QPointF(), size));
}

LessonFViewController::~LessonFViewController()
{
    if (jiggleTimer_)
        jiggleTimer_->invalidate();
    // The waiting cards go with the deck; the one on screen with the view.
    for (KSCardView *card : allCards_)
        if (card)
            card->setDelegate(nullptr);
    // Needed besides the loop: between an answer and the next card, the answered card has already
    // left allCards_ but is still currentCardView_, and could otherwise call back into a destroyed
    // delegate.
    if (currentCardView_)
        currentCardView_->setDelegate(nullptr);
}

QSizeF LessonFViewController::cardSize()
{
    return CGGeometryIOUtilities::getSizeByDeviceForPad(QSizeF(500, 600), QSizeF(240, 330), QSizeF(240, 300));
}

// ---- Hooks ----

void LessonFViewController::loadView()
{
    LessonViewController::loadView();
    view()->setFrame(QRectF(QPointF(), MainLessonViewController::exerciseFrame().size()));
    viewContainer_ = new kit::View(view()->bounds());
    viewContainer_->setClipsToBounds(true);
    view()->addSubview(viewContainer_);
}

void LessonFViewController::viewDidLoad()
{
    LessonViewController::viewDidLoad();
    // The header height has to be set before loadData runs from viewWillAppear, because the card
    // area is computed from it. The continue button is only made transparent; the page still
    // triggers its action from code.
    if (MainLessonViewController *container = mainLessonViewController()) {
        if (!controllerManager().isTutorialIntro())
            IOUtilities::set(container->headerBlur(), IOUtilitiesGlobals::getValueByDeviceForPad(183, 113), IOUtilities::FrameHeight);
        container->defaultLabelTitle()->setText(MultiLang::localizedStringForKey(QStringLiteral("LESSON_F_TITLE")));
        container->buttonContinue()->setAlpha(0);
    }
    viewContainer_->setClipsToBounds(true);
}

void LessonFViewController::viewWillAppear(bool animated)
{
    LessonViewController::viewWillAppear(animated);
    loadData();
}

void LessonFViewController::viewDidAppear(bool animated)
{
    LessonViewController::viewDidAppear(animated);
    if (!animated)
        return;
    // loadData leaves no current card when no word of the quiz is usable.
    if (!currentCardView_) {
        // Nothing to answer: the page moves on as after its last card.
        if (MainLessonViewController *container = mainLessonViewController()) {
            container->enableBtnContinue(true);
            container->onContinueTap(container->buttonContinue());
        }
        return;
    }
    // The first card was put in the view at opacity 0 by loadData; its entrance starts here. In
    // the tutorial neither the word's sound nor the shake is started from here.
    currentCardView_->showFromRight();
    if (!controllerManager().isTutorialIntro()) {
        playCardSound();
        createJiggle();
    }
}

void LessonFViewController::viewWillDisappear(bool animated)
{
    LessonViewController::viewWillDisappear(animated);
    stopJiggle();
}

// ---- The deck ----

void LessonFViewController::loadWordList()
{
    wordList_.clear();
    const QVariantMap &item = getQuizItem();
    // The quiz's own word goes in unchecked and is filtered with the others in the second loop.
    // With word_id 5 and the list "7, x,0,9" the ids are 5, 7 and 9, given that all three have
    // both languages. Order is kept, since drawAnswer may choose the right half by position;
    // duplicates are kept too.
    QList<qint32> ids{qint32(item.value(QStringLiteral("word_id")).toInt())};
    const QStringList pieces = item.value(QStringLiteral("other_word_list")).toString().split(QLatin1Char(','));
    for (const QString &piece : pieces) {
        bool ok = false;
        const qint32 id = piece.trimmed().toInt(&ok);
        if (ok && id > 0)
            ids << id;
    }
    for (qint32 id : ids)
        if (id > 0 && hasWord(id))
            wordList_ << id;
}

void LessonFViewController::loadData()
{
    LessonViewController::loadData();
    loadWordList();
    const QSizeF size = cardSize();
    const double areaHeight = view()->bounds().height();
    double top = 0;
    double height = areaHeight;
    if (MainLessonViewController *container = mainLessonViewController(); container && container->headerBlur()) {
        // As high as the screen below the header, starting at the header's bottom; moved up where
        // the card would reach below this screen's area, which no touch reaches.
        kit::View *header = container->headerBlur();
        height = kit::Device::screenSize().height() - header->frame().height();
        // The header lies in another view, so its bottom edge is converted into this view's
        // coordinates before the two are compared.
        const double headerBottom = view()->convertPointFrom(QPointF(0, header->bounds().height()), header).y();
        // The card is centred in the container, so its bottom lies (height + card height) / 2
        // below top. With a container 455 high and a card 330 high that is 392.5; in an area 500
        // high, top is therefore held to 107.5 at most.
        top = std::min(headerBottom, areaHeight - (height + size.height()) / 2);
    }
    viewContainer_->setFrame(QRectF(0, top, view()->bounds().width(), height));
    const QRectF bounds = viewContainer_->bounds();
    // Must come before loadCards: make() is given no frame, and buildCardViews lays out its parts
    // from the card's bounds.
    KSCardView::setCardViewFrame(QRectF(bounds.center() - QPointF(size.width() / 2, size.height() / 2), size));
    KSCardView::setOverlayLeft(nullptr, nullptr, nullptr, nullptr);
    loadCards();
    currentCount_ = 0;
    // The card on screen has left deck_, so clearDeck does not reach it and it is detached and
    // removed here. deleteLater puts off the deletion until control is back in the event loop.
    if (currentCardView_) {
        currentCardView_->setDelegate(nullptr);
        currentCardView_->removeFromSuperview();
        currentCardView_->deleteLater();
    }
    currentCardView_ = nullptr;
    // With no cards currentCardView_ stays null, which viewDidAppear takes as the signal to move
    // the page on.
    if (allCards_.isEmpty()) {
        Util::logFlurryEventFromMethod(QStringLiteral("loadData"), Util::Reporter(this), currentCount_, answersForLog());
        return;
    }
    currentCardView_ = takeFromDeck(allCards_.at(currentCount_));
    viewContainer_->addSubview(currentCardView_);
}

void LessonFViewController::clearDeck()
{
    // The delegates are cleared before the cards are destroyed, so none can call back while it
    // goes. allCards_ holds only weak pointers and owns nothing.
    for (const std::unique_ptr<KSCardView> &card : deck_)
        card->setDelegate(nullptr);
    deck_.clear();
    allCards_.clear();
}

// Releases the card from its unique_ptr, so from here until the caller's addSubview nobody owns
// it. A card that is not in the deck is returned unchanged.
KSCardView *LessonFViewController::takeFromDeck(KSCardView *card)
{
    for (auto it = deck_.begin(); it != deck_.end(); ++it) {
        if (it->get() == card) {
            KSCardView *taken = it->release();
            deck_.erase(it);
            return taken;
        }
    }
    return card;
}

// Builds one card and one record per word, in word order, so the same index fits allCards_,
// allAnswers_ and quizAnswers_. If a card can't be made, building stops and the deck keeps the
// ones made so far.
void LessonFViewController::loadCards()
{
    clearDeck();
    allAnswers_.clear();
    quizAnswers_.clear();
    for (qint32 wordId : std::as_const(wordList_)) {
        std::unique_ptr<KSCardView> card = KSCardView::make();
        if (!card)
            return;
        const QVariantMap record = addCardContent(card.get(), wordId);
        allAnswers_ << record;
        quizAnswers_ << record;
        card->setDelegate(this);
        // Keeps the card invisible while it waits; the first one is added to the view before its
        // entrance begins and would otherwise already be seen in place.
        card->layer()->setOpacity(0);
        allCards_ << card.get();
        deck_.push_back(std::move(card));
    }
}

QVariantMap LessonFViewController::drawAnswer(qint32 wordId)
{
    // A missing or true "random" tosses a coin for the right half. A false one alternates by the
    // word's first position in the list: index 0 has the right half on top, index 1 at the bottom,
    // index 2 on top again.
    bool topCorrect = false;
    const QVariant random = getQuizItem().value(QStringLiteral("random"));
    if (!random.isValid() || random.toBool())
        topCorrect = (IOUtilities::getRandomNumberBelow(2) & 1) == 1;
    else
        topCorrect = wordList_.indexOf(wordId) % 2 == 0;

    qint32 wrong = 0;
    // Draws until a word other than the card's own turns up. The number of draws is limited
    // because a list of one word can only give that word; then both halves show it and the loop
    // still ends.
    for (int draw = 0; draw < kWrongWordDraws; ++draw) {
        const qsizetype index = IOUtilities::getRandomNumberBelow(wordList_.size());
        // An index outside the list is logged and ends the drawing with the last word drawn, or 0
        // if there was none.
        if (index < 0 || index >= wordList_.size()) {
            QVariantList ids;
            for (qint32 id : std::as_const(wordList_))
                ids << id;
            Util::logFlurryEventFromMethod(QStringLiteral("addCardContent:wordId:"), Util::Reporter(this), index, ids, 1);
            break;
        }
        wrong = wordList_.at(index);
        if (wrong != wordId && wrong != 0)
            break;
    }
    return QVariantMap{{kTargetWordId, wordId}, {kWrongWordId, wrong}, {kTopCorrect, topCorrect}, {kCorrectCount, 0}};
}

QVariantMap LessonFViewController::addCardContent(KSCardView *card, qint32 wordId)
{
    // The loop relies on a deleted subview leaving its parent's list at once. Old parts must be
    // gone before new ones are built, as both carry the same tags; pointers to a card's halves,
    // labels or tile are invalid after this.
    while (!card->subviews().empty())
        delete card->subviews().back();

    QVariantMap record;
    // With reload_ set the current record is reused, so the halves and the wrong word stay as they
    // were; otherwise a new draw is made. The caller has to store the returned record, or judging
    // would go by a different layout from the one shown.
    if (reload_) {
        if (currentCount_ >= 0 && currentCount_ < allAnswers_.size()) {
            record = allAnswers_.at(currentCount_);
        } else {
            Util::logFlurryEventFromMethod(QStringLiteral("addCardContent:wordId:"), Util::Reporter(this), currentCount_, answersForLog(), 2);
            record = drawAnswer(wordId);
        }
    } else {
        record = drawAnswer(wordId);
    }
    const bool topCorrect = record.value(kTopCorrect).toBool();
    const qint32 wrong = record.value(kWrongWordId).toInt();
    card->setIsTopCorrect(topCorrect);
    // The right word goes to the half the record names and the wrong one to the other; the tile
    // always gets the card's own word.
    buildCardViews(card, topCorrect ? wordId : wrong, topCorrect ? wrong : wordId, wordId);
    return record;
}

void LessonFViewController::buildCardViews(KSCardView *card, qint32 topWord, qint32 bottomWord, qint32 tileWord)
{
    const bool pad = IOUtilitiesGlobals::isPad();
    const QSizeF size = card->bounds().size();
    const double w = size.width();
    const double h = size.height();
    const double strip = pad ? 40 : 35;
    // Read at build time, so a card shows the text form that was chosen when it was last filled.
    // The tile has no phonetic form.
    const QString field = isPhonetic() ? QStringLiteral("phonetic") : QStringLiteral("text");
    const QString topText = sqlText(MultiLang::localizedTargetWSItem(topWord), field);
    const QString bottomText = sqlText(MultiLang::localizedTargetWSItem(bottomWord), field);
    const QString tileText = sqlText(MultiLang::localizedMotherWSItem(tileWord), QStringLiteral("text"));
    // Gives a null image when the word has no picture name; the container is asked for the image
    // first, this controller only when there is no container.
    auto picture = [this](qint32 wordId) {
        const QString name = sqlText(MultiLang::getWSResourceItem(wordId), QStringLiteral("image"));
        if (name.isEmpty())
            return kit::Image();
        const SuperViewController *owner = mainLessonViewController();
        return owner ? owner->getIAPLessonImage(name) : getIAPLessonImage(name);
    };

    auto *topHalf = new kit::View(QRectF(0, 0, w, h / 2));
    topHalf->setTag(200);
    topHalf->setBackgroundColor(normalOptionColor());
    roundCorners(topHalf, true);
    card->addSubview(topHalf);

    auto *bottomHalf = new kit::View(QRectF(0, h / 2, w, h / 2));
    bottomHalf->setTag(201);
    bottomHalf->setBackgroundColor(normalOptionColor());
    roundCorners(bottomHalf, false);
    card->addSubview(bottomHalf);

    auto pictureView = [&](const QRectF &frame, int tag, qint32 wordId, kit::View *half) {
        auto *image = new kit::ImageView(frame);
        image->setTag(tag);
        image->setImage(picture(wordId));
        image->setAutoresizingMask(kit::View::FlexibleWidth);
        image->setContentMode(kit::View::ContentMode::ScaleAspectFill);
        image->setClipsToBounds(true);
        half->addSubview(image);
    };
    // Frames are relative to the half. On a 240 x 330 card each half is 165 high and the strip 35:
    // the top half has its text at 0 to 35 and its picture at 35 to 165, the bottom half its
    // picture at 0 to 130 and its text at 130 to 165.
    pictureView(QRectF(0, strip, w, h / 2 - strip), 1, topWord, topHalf);
    pictureView(QRectF(0, 0, w, h / 2 - strip), 2, bottomWord, bottomHalf);

    kit::Label *top = answerText(QRectF(0, 0, w, strip), 100, topText);
    roundCorners(top, true);
    topHalf->addSubview(top);
    kit::Label *bottom = answerText(QRectF(0, h / 2 - strip, w, strip), 102, bottomText);
    roundCorners(bottom, false);
    bottomHalf->addSubview(bottom);

    // The tile: its text measured in the bold face within 250 x strip, plus the device's padding.
    const QSizeF measured = StringsizeWithFont::sizeWithMyFont(tileText, KVXUtilities::fontWithStyle(1, 23), QSizeF(250, strip));
    const QSizeF tileSize = measured + (pad ? QSizeF(180, 16) : QSizeF(20, 8));
    // Origin rounded down and size rounded up give whole numbers without cutting the text. For a
    // text of 101.3 x 27.5 on a 240 x 330 phone card the padded size is 121.3 x 35.5 and the frame
    // becomes (59, 147, 122, 36).
    const QRectF tileFrame(std::floor((w - tileSize.width()) / 2), std::floor((h - tileSize.height()) / 2),
                           std::ceil(tileSize.width()), std::ceil(tileSize.height()));
    kit::Label *tile = answerText(tileFrame, 101, tileText);
    tile->layer()->setBackgroundColor(selectedOptionColor());
    tile->layer()->setCornerRadius(kCardCornerRadius);
    KVXUtilities::setShadowWithColor(tile, selectedOptionColor(), 0);
    // Added last so that it lies above both halves, whose border it covers.
    card->addSubview(tile);

    // The tile was measured in another face and size than it is drawn in, and texts vary in
    // length, so all three labels may shrink their font to fit the width.
    const QFont light = KVXUtilities::lightFontWithSize(pad ? 26 : 20);
    for (kit::Label *label : {top, bottom, tile}) {
        label->setFont(light);
        label->setAdjustsFontSizeToFitWidth(true);
    }
}

QVariantList LessonFViewController::answersForLog() const
{
    QVariantList list;
    for (const QVariantMap &record : allAnswers_)
        list << record.value(kTargetWordId);
    return list;
}

// ---- Judging ----

void LessonFViewController::checkUserAnswer(bool up)
{
    // Also catches an edge event that arrives after the last card was answered.
    if (!hasCurrent()) {
        Util::logFlurryEventFromMethod(QStringLiteral("checkUserAnswer:"), Util::Reporter(this), currentCount_, answersForLog(), 2);
        return;
    }
    const QVariantMap record = allAnswers_.at(currentCount_);
    KSCardView *card = allCards_.at(currentCount_);
    // Removing both entries moves the next card to the same index: after the first of A, B, C the
    // lists hold B, C. quizAnswers_ is left alone, so its front record keeps describing the card
    // still on screen until showNextCard.
    allCards_.removeAt(currentCount_);
    allAnswers_.removeAt(currentCount_);

    // Up is right when the top half is, down when it is not: a record with false and a card moved
    // down compare equal, which counts as right.
    const bool right = up == record.value(kTopCorrect).toBool();
    AudioMng::sharedInstance().playSoundEffect(right ? QStringLiteral("correct.mp3") : QStringLiteral("wrong.mp3"));
    // A card with freezeOnEdgeTouch gets the short pause even after a wrong answer.
    const double pause = right || (card && card->freezeOnEdgeTouch()) ? kRightPause : kWrongPause;
    QPointer<LessonFViewController> self(this);
    QPointer<KSCardView> answered(card);
    // Controller and card are held weakly, since either may be gone when the pause ends.
    kit::after(pause, [self, answered] {
        if (self)
            self->showNextCard(answered);
    }, this);
}

void LessonFViewController::showNextCard(QPointer<KSCardView> answered)
{
    if (currentCount_ < allCards_.size()) {
        if (answered) {
            answered->setDelegate(nullptr);
            answered->removeFromSuperview();
            answered->deleteLater();
        }
        KSCardView *next = takeFromDeck(allCards_.at(currentCount_));
        currentCardView_ = next;
        viewContainer_->addSubview(next);
        // Refills the waiting card so that it takes up the text form in use now, not the one from
        // when the deck was built. Unless reload_ is set this also draws a new right half and
        // wrong word, so the record is written back before the card can be judged.
        const QVariantMap record = addCardContent(next, allAnswers_.at(currentCount_).value(kTargetWordId).toInt());
        allAnswers_[currentCount_] = record;
        // Keeps the front record that of the card on screen; getPositionOfViewWithWord reads it
        // from here.
        if (currentCount_ < quizAnswers_.size())
            quizAnswers_[currentCount_] = record;
        next->showFromRight();
        playCardSound();
        return;
    }
    if (MainLessonViewController *container = mainLessonViewController()) {
        container->enableBtnContinue(true);
        container->onContinueTap(container->buttonContinue());
    }
}

void LessonFViewController::cardDidLeaveTopEdge(KSCardView *) { checkUserAnswer(true); }

void LessonFViewController::cardDidLeaveBottomEdge(KSCardView *) { checkUserAnswer(false); }

// Only the vertical edges answer; leaving at a side changes nothing in the deck.
void LessonFViewController::cardDidLeaveLeftEdge(KSCardView *) {}

void LessonFViewController::cardDidLeaveRightEdge(KSCardView *) {}

// The first drag ends the hint: later cards don't start it again, only the next animated
// appearance outside the tutorial does.
void LessonFViewController::cardDidStartDrag(KSCardView *) { stopJiggle(); }

void LessonFViewController::phonetic()
{
    setPhonetic(!isPhonetic());
    qInfo().noquote() << QStringLiteral("Phonetic on: %1").arg(isPhonetic() ? 1 : 0);
    if (!currentCardView_ || !hasCurrent())
        return;
    // Makes addCardContent keep the current record, so the toggle changes only the text and not
    // which half is right. The flag stays set, so cards brought in later also keep the records
    // drawn for them in loadCards.
    reload_ = true;
    addCardContent(currentCardView_, allAnswers_.at(currentCount_).value(kTargetWordId).toInt());
}

// ---- Audio and hint ----

QString LessonFViewController::getAudioPath(qint32 wordId) { return getTargetAudioPath(wordId); }

void LessonFViewController::playCardSound()
{
    if (!hasCurrent())
        return;
    // A word without audio stays silent.
    const QString path = getAudioPath(allAnswers_.at(currentCount_).value(kTargetWordId).toInt());
    if (MainLessonViewController *container = mainLessonViewController(); container && !path.isEmpty())
        container->playIAPAudio(path);
}

void LessonFViewController::createJiggle()
{
    // Ends a running timer first, so repeated calls never leave two of them shaking the card.
    stopJiggle();
    QPointer<LessonFViewController> self(this);
    jiggleTimer_ = kit::Timer::scheduledTimer(kJiggleInterval, true, [self] {
        if (self)
            self->onJiggleTimerFire();
    }, this);
}

void LessonFViewController::stopJiggle()
{
    if (jiggleTimer_)
        jiggleTimer_->invalidate();
    jiggleTimer_.reset();
}

void LessonFViewController::onJiggleTimerFire()
{
    if (currentCardView_)
        KVXUtilities::jiggleWithDirection(currentCardView_, 1, kJiggleStep);
}

// ---- For the first-run tutorial ----

void LessonFViewController::showTutorialHand()
{
    auto *tutorial = new TutorialView(view()->bounds());
    // Data source, target point and gesture are all set before startAnimation. The point comes
    // from the current card, so loadData must have run.
    tutorial->setDataSource(this);
    tutorial->setAnimationPoint(getPointForCorrectAnswer());
    tutorial->setGestureType(TutorialView::Drag);
    view()->addSubview(tutorial);
    tutorial->startAnimation();
    tutorialView_ = tutorial;
}

QList<kit::View *> LessonFViewController::addMoreSteps()
{
    if (!currentCardView_)
        return {};
    return {currentCardView_.data()};
}

QPointF LessonFViewController::getPointForCorrectAnswer()
{
    if (!hasCurrent() || !currentCardView_) {
        Util::logFlurryEventFromMethod(QStringLiteral("getPointForCorrectAnswer"), Util::Reporter(this), currentCount_, answersForLog());
        return QPointF();
    }
    const QRectF frame = currentCardView_->frame();
    const bool top = allAnswers_.at(currentCount_).value(kTopCorrect).toBool();
    // With a frame origin of (40, 62.5) the result is (40, 12.5) when the top half is right and
    // (40, 112.5) when the bottom one is.
    return QPointF(frame.x(), frame.y() + (top ? -kHandOffset : kHandOffset));
}

int LessonFViewController::getPositionOfViewWithWord(qint32 wordId)
{
    if (!currentCardView_ || quizAnswers_.isEmpty())
        return 2;
    // Rebuilds the layout from the record. With target 5, wrong word 9 and the right half at the
    // bottom, 9 gives 0, 5 gives 1 and any other id gives 2. If both words are the same, the top
    // half is reported.
    const QVariantMap &record = quizAnswers_.at(currentCount_ < quizAnswers_.size() ? currentCount_ : 0);
    const bool topCorrect = record.value(kTopCorrect).toBool();
    const qint32 target = record.value(kTargetWordId).toInt();
    const qint32 wrong = record.value(kWrongWordId).toInt();
    const qint32 topWord = topCorrect ? target : wrong;
    const qint32 bottomWord = topCorrect ? wrong : target;
    if (wordId == topWord)
        return 0;
    if (wordId == bottomWord)
        return 1;
    return 2;
}

kit::View *LessonFViewController::getViewForId(qint32 wordId, int topTag, int bottomTag)
{
    const int position = getPositionOfViewWithWord(wordId);
    if (position == 2 || !currentCardView_)
        return nullptr;
    // The view found belongs to the card and is deleted when the card is refilled, so look it up
    // again after a phonetic toggle.
    return currentCardView_->viewWithTag(position == 0 ? topTag : bottomTag);
}

kit::View *LessonFViewController::getTile() { return currentCardView_ ? currentCardView_->viewWithTag(101) : nullptr; }

// The last card not yet answered; it may still be waiting in deck_ outside any view, and is the
// current one when only one is left.
KSCardView *LessonFViewController::getLastCardContainer() const { return allCards_.isEmpty() ? nullptr : allCards_.last().data(); }
