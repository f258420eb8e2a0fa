/*
 * Runs a matching exercise: picture cards carry words of the target language, and tiles with their
 * mother-tongue words appear one at a time to be brought to the right card. Loading fills
 * wordList_ for the cards and tileStack_ for the waiting tiles; each right drop takes a word off
 * the stack and creates the next tile, until the empty stack ends the quiz in complete(). Drags,
 * card taps and the end of the tutorial all meet in checkForCollisionWithFrame, which judges the
 * tile by its centre and its text. isTileMoving_ and isCardSoundPlaying_ are shared by these paths
 * and keep the tile from being dragged during an animation or a card's sound.
 */
#include "exercises/LessonDViewController.h"

#include "lesson/MainLessonViewController.h"
#include "lesson/TutorialView.h"
#include "shell/ControllerManager.h"
#include "speech/AudioMng.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/DefaultLabel.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/views/ViewGroups.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include "kit/animation/KeyframeAnimation.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/gestures/PanGestureRecognizer.h"
#include "kit/gestures/TapGestureRecognizer.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"

#include <numbers>

namespace {

constexpr double kMove = 0.3;
constexpr double kEntranceDelay = 0.3;
constexpr double kEntranceScale = 2.2;
constexpr double kPulseDuration = 0.7;
// The pulse is a hint for a learner who waits: it starts three seconds after the first tile has
// arrived.
constexpr double kPulseDelay = 3.0;
constexpr double kPulseScale = 0.95;
constexpr double kTiltScale = 1.2;
constexpr double kTiltDegrees = 30;
constexpr double kTiltShadowFade = 0.6;
constexpr double kNudgeDelay = 0.15;
constexpr double kNudgeDuration = 0.3;
constexpr double kPopScale = 1.2;
constexpr double kPopStep = 0.2;
constexpr double kDockedAlpha = 0.75;
// A tile is first pulsed while all four words still wait.
constexpr qsizetype kPulsedStackSize = 4;

// Shared by the moves that can follow one another on the same tile before the earlier one has
// ended, such as untilt and then resetTile.
const kit::AnimationOptions kMoveOptions = kit::AnimationOption::AllowUserInteraction | kit::AnimationOption::BeginFromCurrentState;

} // namespace

QSizeF LessonDViewController::tileSize() { return IOUtilitiesGlobals::isPad() ? QSizeF(250, 60) : QSizeF(132, 38); }

LessonDViewController::LessonDViewController() = default;

double LessonDViewController::cornerRadius() const { return IOUtilitiesGlobals::getValueByDeviceForPhone(4); }

// The cast holds because makePicture builds the pictures as image views; a missing picture gives
// null, which setPicture checks.
kit::ImageView *LessonDViewController::imageView(int index) const { return qobject_cast<kit::ImageView *>(pictureView(index)); }

PictureCardsViewController::CardPlan LessonDViewController::cardPlan() const
{
    CardPlan plan;
    // The rows leave room for the tile between them (the 3.5-inch phone shortens the phone plan).
    const bool pad = IOUtilitiesGlobals::isPad();
    const double width = pad ? 354 : 145;
    const double height = pad ? 377 : 198;
    const double columnGap = pad ? 20 : 10;
    // The gap has to stay larger than the tile: 64 against a height of 38 leaves 13 above and
    // below on the phone, 100 against 60 leaves 20 on the pad.
    const double rowGap = pad ? 100 : 64;
    // Slots run left to right, then down. On the phone slot 3 is column 1, row 1: x = 145 + 10 =
    // 155, y = 198 + 64 = 262.
    for (int i = 0; i < kSlotCount; ++i)
        plan.wrappers[i] = QRectF((i % 2) * (width + columnGap), (i / 2) * (height + rowGap), width, height);
    plan.labelHeight = pad ? 59 : 32;
    return plan;
}

kit::View *LessonDViewController::makePicture(const QRectF &frame)
{
    auto *image = new kit::ImageView(frame);
    image->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    // An aspect fill makes the picture larger than its frame in one direction, so the overflow has
    // to be cut off.
    image->setClipsToBounds(true);
    return image;
}

void LessonDViewController::setPicture(int index, const kit::Image &image)
{
    if (kit::ImageView *picture = imageView(index))
        picture->setImage(image);
}

void LessonDViewController::viewDidLoad()
{
    LessonViewController::viewDidLoad();
    for (int i = 0; i < kSlotCount; ++i) {
        auto *tap = new kit::TapGestureRecognizer([this](kit::GestureRecognizer &recognizer) { handleCardTap(recognizer); });
        cardView(i)->addGestureRecognizer(tap);
    }
    adjustHeaderHeight();
    MainLessonViewController *container = mainLessonViewController();
    if (container && container->defaultLabelTitle())
        container->defaultLabelTitle()->setText(MultiLang::localizedStringForKey(QStringLiteral("LESSON_D_TITLE")));
    // Done before the tile's home is measured below, as that is worked out from the wrappers'
    // final frames.
    if (!IOUtilitiesGlobals::isPad() && IOUtilitiesGlobals::isPhone4())
        shrinkForSmallPhone(54, 5);
    loadData();
    // Centred across the grid, between its two rows.
    const QRectF first = wrapperView(0)->frame();
    const QRectF last = wrapperView(kSlotCount - 1)->frame();
    const QSizeF size = tileSize();
    // With the phone plan placed at the origin the grid is 300 wide, so x = (300 - 132) / 2 = 84,
    // and y = 198 + (262 - 198 - 38) / 2 = 211.
    tileFrame_ = QRectF(first.left() + (last.right() - first.left() - size.width()) / 2,
                        first.bottom() + (last.top() - first.bottom() - size.height()) / 2, size.width(), size.height());
    if (container)
        container->setButtonTextContinue();
    // While this is false, playQuestionSound stays silent in the tutorial.
    lessonAppeared_ = false;
    KVXUtilities::setLightFont(labelsFontLight());
}

void LessonDViewController::viewDidAppear(bool animated)
{
    PictureCardsViewController::viewDidAppear(animated);
    // The first tile waits until the page is on screen, so that its entrance can be seen; later
    // tiles come from rightDrop.
    if (animated)
        createTile();
}

void LessonDViewController::loadData()
{
    PictureCardsViewController::loadData();
    const QVariantMap &item = getQuizItem();
    // A reload leaves tileStack_ alone, so words already placed stay placed and only the cards
    // change their script.
    if (!reload()) {
        wordList_.clear();
        tileStack_.clear();
        // A tile needs its card and a card its tile: a word missing in either language is left out
        // of both, so the two lists stay parallel, and words beyond the cards (a periodic lesson
        // from the server may list more) are left out, else their tiles could never be placed.
        const qint64 wordId = item.value(QStringLiteral("word_id")).toLongLong();
        // The quiz's own word comes first and so gets the first card, provided it exists in both
        // languages.
        for (qint64 id : QList<qint64>{wordId} + otherWordIds(item)) {
            if (wordList_.size() == kSlotCount)
                break;
            const QVariantMap target = wordRecord(id, true);
            const QVariantMap mother = wordRecord(id, false);
            if (target.isEmpty() || mother.isEmpty())
                continue;
            wordList_.append(target);
            // The lists are parallel only until the first right drop, which shortens this one
            // alone. From then on a tile has to be matched to its card by text, not by index.
            tileStack_.append(mother);
        }
    } else {
        // The other script of the same words.
        for (QVariantMap &record : wordList_)
            record = wordRecord(record.value(QStringLiteral("id")).toLongLong(), true);
    }
    for (int i = 0; i < wordList_.size() && i < kSlotCount; ++i) {
        fillCard(i, wordList_.at(i), cornerRadius());
        // The card keeps its rounding: the picture is cut to the card, whose top corners are round.
        kit::View *card = cardView(i);
        card->layer()->setBackgroundColor(normalOptionColor());
    }
}

// ---- Tiles ----

void LessonDViewController::createTile()
{
    // The normal end after the last right drop. It is also reached at once when loadData found no
    // usable word.
    if (tileStack_.isEmpty()) {
        complete();
        return;
    }
    const bool tutorial = controllerManager().isTutorialIntro();
    const int left = int(tileStack_.size());
    int index = 0;
    // The index counts into the shrinking stack: from 0, 1, 2, 3 index 1 takes word 1, from 0, 2,
    // 3 index 2 takes word 3, and then index 0 takes word 0 and last word 2.
    if (tutorial)
        // Four words are placed in the order 1, 3, 0, 2 of the list.
        index = left == 4 ? 1 : left == 3 ? 2 : 0;
    else
        index = int(IOUtilities::getRandomNumberBelow(left));
    // Points into tileStack_ as it is now. rightDrop removes this entry before it asks for a new
    // tile.
    currentAnswerIndex_ = index;
    qInfo("Create tile: %ld", long(index));

    const QString text = index < left ? tileStack_.at(index).value(QStringLiteral("text")).toString() : QString();
    auto *tile = IOUtilities::labelWithText(text, tileFrame_);
    tile->setAlpha(0);
    tile->setTextColor(Qt::white);
    tile->setTextAlignment(kit::TextAlignment::Center);
    tile->setUserInteractionEnabled(true);
    tile->layer()->setBackgroundColor(selectedOptionColor());
    tile->setFont(KVXUtilities::fontWithStyle(6, IOUtilitiesGlobals::getValueByDeviceForPad(26, 20)));
    tile->setAdjustsFontSizeToFitWidth(true);
    tile->layer()->setCornerRadius(cornerRadius());
    auto *pan = new kit::PanGestureRecognizer([this](kit::GestureRecognizer &recognizer) { handlePan(recognizer); });
    tile->addGestureRecognizer(pan);
    view()->addSubview(tile);
    // From here on the drag and drop code works on the new tile; the one before stays on its card
    // as a plain subview.
    tileLabel_ = tile;

    // Outside the tutorial the tile shrinks from 2.2 times its size into place while it fades in;
    // in the tutorial it only fades in.
    if (!tutorial)
        tile->setTransform(QTransform::fromScale(kEntranceScale, kEntranceScale));
    QPointer<LessonDViewController> self(this);
    // The end comes about 0.6 s later, delay plus duration, when the controller may be gone; hence
    // the weak pointer in the completion.
    kit::View::animateWithDuration(kMove, kEntranceDelay, kit::AnimationOption::BeginFromCurrentState, [tile, tutorial] {
        tile->setAlpha(1);
        if (!tutorial)
            tile->setTransform(QTransform());
    }, [self, index](bool finished) {
        if (self)
            self->tileEntranceEnded(index, finished);
    });
}

void LessonDViewController::tileEntranceEnded(int index, bool finished)
{
    if (!tileLabel_) {
        // The tile left the screen before its entrance ended.
        Util::logFlurryEventFromMethod(QStringLiteral("createTile"), Util::Reporter(this), 3);
        qInfo("Tile exception");
        return;
    }
    if (index < tileStack_.size()) {
        if (isAutoPlayAudioActive())
            playQuestionSound();
    } else {
        Util::logFlurryEventFromMethod(QStringLiteral("createTile"), Util::Reporter(this), 2);
    }
    // Only the first of four tiles is pulsed; with fewer usable words there is no pulse. It
    // repeats until the tile's animations are removed, and it leaves the smaller scale set on the
    // tile.
    if (finished && tileStack_.size() == kPulsedStackSize)
        kit::View::animateWithDuration(kPulseDuration, kPulseDelay,
                                       kit::AnimationOption::Autoreverse | kit::AnimationOption::Repeat |
                                           kit::AnimationOption::AllowUserInteraction,
                                       [tile = tileLabel_.data()] { tile->setTransform(QTransform::fromScale(kPulseScale, kPulseScale)); });
}

void LessonDViewController::playQuestionSound()
{
    if (controllerManager().isTutorialIntro() && !lessonAppeared_)
        return;
    // The index can be out of date: after the last right drop it still holds 0 while the stack is
    // empty.
    if (currentAnswerIndex_ < 0 || currentAnswerIndex_ >= tileStack_.size())
        return;
    // The tile shows the mother-tongue word but the sound is the target-language one, the word to
    // look for on the cards.
    const QString name = getAudioPath(tileStack_.at(currentAnswerIndex_).value(QStringLiteral("id")).toLongLong());
    if (!name.isEmpty())
        if (MainLessonViewController *container = mainLessonViewController())
            container->playIAPAudio(name);
}

QString LessonDViewController::getAudioPath(qint64 wordId) const { return getTargetAudioPath(int(wordId)); }

void LessonDViewController::resetTile()
{
    kit::Label *tile = tileLabel_;
    if (!tile)
        return;
    // handlePan ignores the finger until the tile is home, so a drag cannot compete with the
    // animation.
    isTileMoving_ = true;
    QPointer<LessonDViewController> self(this);
    const QRectF home = tileFrame_;
    kit::View::animateWithDuration(kMove, 0, kMoveOptions, [tile, home] { tile->setFrame(home); }, [self](bool) {
        if (self)
            self->isTileMoving_ = false;
    });
}

// ---- Dragging ----

void LessonDViewController::untilt()
{
    // Called before a drop is judged or the tile is sent home, so that it docks or returns upright
    // and at its plain size.
    kit::Label *tile = tileLabel_;
    kit::View::animateWithDuration(kMove, 0, kMoveOptions, [tile] { tile->setTransform(QTransform()); });
}

void LessonDViewController::handlePan(kit::GestureRecognizer &recognizer)
{
    auto *pan = qobject_cast<kit::PanGestureRecognizer *>(&recognizer);
    kit::Label *tile = tileLabel_;
    // A drag is ignored while a card's word is sounding or the tile is moving by itself.
    if (!pan || !tile || isCardSoundPlaying_ || isTileMoving_)
        return;
    const QPointF translation = pan->translationInView(view());
    tile->setCenter(tile->center() + translation);
    // Set back to zero so that the next call gives only the new step. For a finger at 10 and then
    // at 15 the steps are 10 and 5; without this the tile would move 10 and then 15 more.
    pan->setTranslation(QPointF(), view());

    switch (pan->state()) {
    case kit::GestureRecognizer::State::Ended:
        untilt();
        checkForCollisionWithFrame(tile->frame());
        return;
    case kit::GestureRecognizer::State::Cancelled:
    case kit::GestureRecognizer::State::Failed:
        // Taken away by the system: no drop, the tile goes home straight.
        untilt();
        resetTile();
        return;
    default:
        break;
    }
    const QSizeF size = view()->bounds().size();
    const bool left = tile->center().x() < size.width() / 2;
    const bool above = tile->center().y() < size.height() / 2;
    // The top left and bottom right quarters tilt by 30 degrees, the other two by -30. This is
    // worked out at each step, so the tile swings over when it crosses a middle line.
    const double angle = (left == above) ? kTiltDegrees : -kTiltDegrees;
    kit::View::animateWithDuration(kMove, 0, kMoveOptions, [tile, angle] {
        QTransform tilt;
        tilt.rotate(angle);
        tilt.scale(kTiltScale, kTiltScale);
        tile->setTransform(tilt);
    });
}

QRectF LessonDViewController::dockedFrame(const kit::View *wrapper) const
{
    const QRectF w = wrapper->frame();
    const bool pad = IOUtilitiesGlobals::isPad();
    // On the phone the tile ends 38 + 28 - 34 = 32 above the wrapper's bottom, on the pad 60 + 49
    // - 50 = 59. These are the label heights in cardPlan, so the two have to change together.
    return QRectF(w.x(), w.bottom() - tileSize().height() - (pad ? 49 : 28), w.width(), pad ? 50 : 34);
}

void LessonDViewController::checkForCollisionWithFrame(const QRectF &rect)
{
    qInfo("Check for collision");
    // Only the centre counts: a tile lying across two cards belongs to the one under its middle,
    // and one whose centre is in the gap goes home.
    const QPointF point = rect.center();
    for (int i = 0; i < kSlotCount; ++i) {
        kit::View *card = cardView(i);
        kit::View *wrapper = card ? card->superview() : nullptr;
        // The wrapper's frame is tested and not the card's, as the tile's frame is compared with
        // it directly and later docked by it.
        if (!wrapper || !wrapper->frame().contains(point))
            continue;
        // A slot without a word cannot take a tile. The search goes on, and if no other card is
        // hit the tile is sent home.
        if (i >= wordList_.size()) {
            logIndexError(QStringLiteral("checkForCollisionWithFrame:"), i);
            continue;
        }
        const QVariantMap &word = wordList_.at(i);
        const QVariantMap mother = wordRecord(word.value(QStringLiteral("id")).toLongLong(), false);
        const QString tileText = tileLabel_ ? tileLabel_->text() : QString();
        qInfo("Intersect view: %ld", long(i));
        qInfo("Text: %s", qPrintable(labelView(i) ? labelView(i)->text() : QString()));
        qInfo("%s", qPrintable(word.value(QStringLiteral("id")).toString()));
        qInfo("Correct answer: %s", qPrintable(mother.value(QStringLiteral("text")).toString()));
        // The text decides, so when two cards share the same mother-tongue word the tile is right
        // on either. Without a tile the text is null and wrongDrop returns without doing anything.
        if (!tileText.isNull() && tileText == mother.value(QStringLiteral("text")).toString())
            rightDrop(i);
        else
            wrongDrop(i);
        return;
    }
    resetTile();
}

void LessonDViewController::rightDrop(int slot)
{
    kit::Label *tile = tileLabel_;
    KVXUtilities::setShadowWithColor(cardView(slot), correctAnswerBackgroundColor(), kTiltShadowFade);
    // The next tile may be created while this one is still docking; the flag keeps it from being
    // dragged until the docking ends.
    isTileMoving_ = true;
    QColor docked = correctAnswerBackgroundColor();
    docked.setAlphaF(kDockedAlpha);
    const QRectF frame = dockedFrame(wrapperView(slot));
    QPointer<LessonDViewController> self(this);
    if (tile) {
        kit::View::animateWithDuration(kMove, 0, kMoveOptions, [tile, docked, frame] {
            tile->setBackgroundColor(docked);
            tile->setFrame(frame);
            tile->layer()->setCornerRadius(0);
        }, [self](bool) {
            if (self)
                self->isTileMoving_ = false;
        });
        // handlePan moves whatever tileLabel_ points to, so a touch on the docked tile would
        // otherwise drag its successor.
        tile->setUserInteractionEnabled(false);
    }
    // Has to happen before next(), since createTile picks from what is left and could offer the
    // same word again.
    if (currentAnswerIndex_ >= 0 && currentAnswerIndex_ < tileStack_.size())
        tileStack_.removeAt(currentAnswerIndex_);
    auto next = [self] {
        if (!self)
            return;
        self->createTile();
        AudioMng::sharedInstance().playSoundEffect(QStringLiteral("correct.mp3"));
    };
    // tutorialIsOver can lead here while a card is still sounding. The next tile then waits the
    // full length of this card's word, so that its own sound does not run into it.
    if (isCardSoundPlaying_) {
        const double wait = audioDurationIAP(cardAudioName(wordList_.at(slot)));
        kit::after(wait, [self, next] {
            next();
            if (self)
                self->isCardSoundPlaying_ = false;
        }, this);
    } else {
        next();
    }
}

void LessonDViewController::wrongDrop(int slot)
{
    kit::Label *tile = tileLabel_;
    if (!tile)
        return;
    isTileMoving_ = true;
    QPointer<LessonDViewController> self(this);
    // Silent while a card's word is being played, so that the two do not overlap.
    auto wrongSound = [self] {
        if (self && !self->isCardSoundPlaying_)
            AudioMng::sharedInstance().playSoundEffect(QStringLiteral("wrong_selection.mp3"));
    };
    if (controllerManager().isTutorialIntro()) {
        // The tutorial sends the tile home at once.
        resetTile();
        nudgeTile();
        wrongSound();
        // The shake runs during the way home. Both take 0.3 s, so the timer below and resetTile's
        // own end clear the flag at about the same time.
        isTileMoving_ = true;
        kit::after(kNudgeDuration, [self] {
            if (self)
                self->isTileMoving_ = false;
        }, this);
        return;
    }
    const QColor wrong = wrongAnswerBackgroundColor();
    // The colour and rounding that createTile gave the tile, kept to put them back on its way
    // home.
    const QColor normal = selectedOptionColor();
    const double radius = cornerRadius();
    const QRectF frame = dockedFrame(wrapperView(slot));
    tile->setUserInteractionEnabled(false);
    // Counted from the drop, the tile is docked at 0.3 s, shakes from 0.45 s, leaves at 0.75 s and
    // is home at 1.05 s. isTileMoving_ stays set all that time.
    kit::View::animateWithDuration(kMove, 0, kMoveOptions, [tile, wrong, frame] {
        tile->setBackgroundColor(wrong);
        tile->setFrame(frame);
        tile->layer()->setCornerRadius(0);
    }, [self, wrongSound, normal, radius](bool) {
        if (!self)
            return;
        kit::after(kNudgeDelay, [self, wrongSound] {
            if (!self)
                return;
            self->nudgeTile();
            wrongSound();
        }, self);
        kit::after(kNudgeDelay + kNudgeDuration, [self, normal, radius] {
            // Read again instead of using the captured tile, as the tile may have been deleted
            // during the wait.
            kit::Label *movedTile = self ? self->tileLabel_.data() : nullptr;
            if (!movedTile)
                return;
            // Still moving until it is home (resetTile clears the flag at its end).
            self->resetTile();
            kit::View::animateWithDuration(kMove, [movedTile, normal, radius] {
                movedTile->setBackgroundColor(normal);
                movedTile->layer()->setCornerRadius(radius);
            });
            // Touches reach the tile again while it is still on its way, but handlePan ignores
            // them until resetTile has ended.
            movedTile->setUserInteractionEnabled(true);
        }, self);
    });
}

void LessonDViewController::nudgeTile()
{
    if (!tileLabel_)
        return;
    auto nudge = kit::KeyframeAnimation::make(QStringLiteral("position.x"));
    // The values are offsets added to the tile's own position, so the shake can run on top of a
    // move. The last one is 0, so the tile does not jump when it ends.
    nudge->setValues({-10.0, 5.0, -5.0, 0.0});
    nudge->setDuration(kNudgeDuration);
    nudge->setAdditive(true);
    tileLabel_->layer()->addAnimation(nudge, QStringLiteral("nudge"));
}

// ---- Card taps ----

void LessonDViewController::handleCardTap(kit::GestureRecognizer &recognizer)
{
    // The tag gives the card's slot; a recognizer without a view gives -1, which the range check
    // turns away.
    const int index = recognizer.view() ? recognizer.view()->tag() - kCardTag : -1;
    if (index < 0 || index >= wordList_.size()) {
        logIndexError(QStringLiteral("handleCardTap:"), index);
        return;
    }
    // A second tap during the word is ignored. Once the quiz is completed the cards may be tapped
    // freely to listen.
    if (isCardSoundPlaying_ && !isQuizCompleted())
        return;
    const int speed = playCardWord(index);
    isCardSoundPlaying_ = true;
    if (kit::Label *label = labelView(index))
        kit::View::animateWithDuration(kPopStep, 0, kit::AnimationOption::AllowUserInteraction,
                                       [label] { label->setTransform(QTransform::fromScale(kPopScale, kPopScale)); },
                                       [label](bool) { kit::View::animateWithDuration(kPopStep, [label] { label->setTransform(QTransform()); }); });
    // From here on a tap would answer. In a completed quiz nothing clears the flag set above, but
    // the check at the top no longer depends on it.
    if (isQuizCompleted())
        return;
    // Without audio the card answers at once.
    const QString name = cardAudioName(wordList_.at(index));
    // The length is taken at the speed playCardWord chose, so the tile moves when the word has
    // really ended.
    const double duration = name.isEmpty() ? 0 : audioDurationIAP(name, speed);
    QPointer<LessonDViewController> self(this);
    kit::after(duration, [self, index] {
        if (!self)
            return;
        // Cleared before the drop is judged, as rightDrop would otherwise wait for the sound again
        // and wrongDrop would leave out its own.
        self->isCardSoundPlaying_ = false;
        kit::Label *tile = self->tileLabel_;
        kit::View *wrapper = self->wrapperView(index);
        if (self->tileStack_.isEmpty() || !tile || !wrapper)
            return;
        // The pulse ends with its animation, and so does the smaller scale it left on the tile.
        tile->layer()->removeAllAnimations();
        tile->setTransform(QTransform());
        QRectF frame = tile->frame();
        // The tile itself has not moved yet. Its frame is only placed in thought on the wrapper's
        // centre, so the check finds the tapped card, and the drop's animation then brings the
        // tile there or back home.
        frame.moveCenter(wrapper->center());
        self->checkForCollisionWithFrame(frame);
    }, this);
}

// ---- The end ----

void LessonDViewController::complete()
{
    // Calls the base class's version by name, with empty input: each drop has been judged already,
    // so there is no answer left to pass on.
    LessonViewController::evaluateUserInput({});
    qInfo("Stack empty");
    MainLessonViewController *container = mainLessonViewController();
    if (!container)
        return;
    container->enableBtnContinue(true);
    container->enableBtnCheck(true);
    // In the tutorial, or with auto-continue off, the page waits for the button.
    if (controllerManager().isTutorialIntro() || !isAutoContinueQuizActive())
        return;
    // The container may be gone when the delay has passed, so it is held weakly.
    QPointer<MainLessonViewController> page(container);
    kit::after(kAutoContinueDelay, [page] {
        if (page)
            page->continueQuiz();
    }, this);
}

// ---- The first-run tutorial ----

void LessonDViewController::showTutorialHand() { showTutorialHandWithGesture(TutorialView::Drag, getPointForCorrectAnswer()); }

QPointF LessonDViewController::getPointForCorrectAnswer() const
{
    const QString text = tileLabel_ ? tileLabel_->text() : QString();
    const double tileWidth = tileSize().width();
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if (slot >= wordList_.size()) {
            logIndexError(QStringLiteral("getPointForCorrectAnswer"), slot);
            break;
        }
        const QString mother = wordRecord(wordList_.at(slot).value(QStringLiteral("id")).toLongLong(), false).value(QStringLiteral("text")).toString();
        if (mother == text) {
            const QRectF w = wrapperView(slot)->frame();
            // The x is the left edge of a tile centred on the card and the y is the card's middle.
            // On a phone card 145 wide and 198 high that is 6.5 from the left and 99 from the top.
            return QPointF(w.x() + (w.width() - tileWidth) / 2, w.y() + w.height() / 2);
        }
    }
    // No tile, or no card with its text, gives the point (0, 0).
    return QPointF();
}

QList<kit::View *> LessonDViewController::addMoreSteps()
{
    // The tile is handed over only while it exists; otherwise the list is empty.
    return tileLabel_ ? QList<kit::View *>{tileLabel_.data()} : QList<kit::View *>{};
}

void LessonDViewController::tutorialIsOver()
{
    // Judges the tile where it lies, as the end of a drag would. A tile still at home lies between
    // the rows, on no card, and is just sent home.
    if (tileLabel_)
        checkForCollisionWithFrame(tileLabel_->frame());
}

int LessonDViewController::getIndexOfWord(qint64 wordId) const
{
    for (int i = 0; i < wordList_.size(); ++i)
        if (wordList_.at(i).value(QStringLiteral("id")).toLongLong() == wordId)
            return i;
    // An unknown id gives 0 like the first word does, so the result does not tell whether the word
    // was found, and getCardForId then returns the first card.
    return 0;
}

kit::View *LessonDViewController::getCardForId(qint64 wordId) const { return cardView(getIndexOfWord(wordId)); }
