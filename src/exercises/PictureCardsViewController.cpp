/*
 * Builds four picture cards in a two by two grid and fills them from word records, while
 * subclasses supply the card positions and the picture views. loadView() tags each view, and the
 * later steps find it again by tag plus slot index instead of keeping pointers. A card's text
 * depends on the phonetic flag, so phonetic() flips the flag and runs loadData() again. The speed
 * of a card's audio is kept in a sound button that is not added to the screen, and the last played
 * index decides when that speed starts over.
 */
#include "exercises/PictureCardsViewController.h"

#include "lesson/MainLessonViewController.h"
#include "lesson/TutorialView.h"
#include "shell/ControllerManager.h"
#include "speech/SoundPlayButton.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/images/Image.h"
#include "kit/layers/Layer.h"
#include "kit/text/Label.h"

namespace {

constexpr double kPadHeaderHeight = 183;
constexpr double kPhoneHeaderHeight = 113;
constexpr double kSmallPhoneRowLoss = 34;

} // namespace

PictureCardsViewController::PictureCardsViewController()
    : soundPlayButtonGroup_(std::make_unique<SoundPlayButton>())
{
}

PictureCardsViewController::~PictureCardsViewController()
{
    // The overlay holds this object as its data source and delegate, so both are cleared before
    // the object goes. The pointer is null when the overlay has already been deleted.
    if (tutorialView_) {
        tutorialView_->setDataSource(nullptr);
        tutorialView_->setDelegate(nullptr);
    }
}

kit::View *PictureCardsViewController::slotView(int tag, int index) const
{
    // The load test stands before the view() call, so a lookup made too early gives null, as an
    // index outside 0 to 3 does. The card of slot 2 is looked up as 400 + 2 = 402.
    if (index < 0 || index >= kSlotCount || !isViewLoaded())
        return nullptr;
    // Finding a view by its tag does not change the screen.
    return const_cast<PictureCardsViewController *>(this)->view()->viewWithTag(tag + index);
}

kit::View *PictureCardsViewController::wrapperView(int index) const
{
    return slotView(kWrapperTag, index);
}

kit::View *PictureCardsViewController::cardView(int index) const
{
    return slotView(kCardTag, index);
}

kit::View *PictureCardsViewController::pictureView(int index) const
{
    return slotView(kPictureTag, index);
}

kit::Label *PictureCardsViewController::labelView(int index) const
{
    // The cast gives null for a view of another type as well as for a missing one, so callers have
    // to test the result.
    return qobject_cast<kit::Label *>(slotView(kLabelTag, index));
}

QString PictureCardsViewController::cardTextKey() const { return isPhonetic() ? QStringLiteral("phonetic") : QStringLiteral("text"); }

QList<qint64> PictureCardsViewController::otherWordIds(const QVariantMap &item)
{
    QList<qint64> ids;
    const QStringList pieces = item.value(QStringLiteral("other_word_list")).toString().split(QLatin1Char(','));
    for (const QString &piece : pieces) {
        // Text that is not a number converts to 0, so "12, ,x,7" gives 12 and 7. Order and
        // duplicates are kept.
        const qint64 id = piece.trimmed().toLongLong();
        if (id > 0)
            ids.append(id);
    }
    return ids;
}

QVariantMap PictureCardsViewController::wordRecord(qint64 wordId, bool target)
{
    QVariantMap record;
    const std::optional<SQLRow> row = target ? MultiLang::localizedTargetWSItem(wordId) : MultiLang::localizedMotherWSItem(wordId);
    if (!row)
        return record;
    for (auto it = row->cbegin(); it != row->cend(); ++it)
        record.insert(it.key(), it.value());
    return record;
}

QString PictureCardsViewController::cardAudioName(const QVariantMap &record)
{
    return getTargetAudioPath(record.value(QStringLiteral("id")).toInt());
}

void PictureCardsViewController::loadView()
{
    LessonViewController::loadView();
    kit::View *root = view();
    root->setFrame(QRectF(QPointF(), MainLessonViewController::exerciseFrame().size()));
    const CardPlan plan = cardPlan();
    const QFont labelFont = KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(28, 17));
    // Cleared first so that loading the view again does not keep labels of the former one.
    labelsFontLight_.clear();
    for (int i = 0; i < kSlotCount; ++i) {
        auto *wrapper = new kit::View(plan.wrappers[i]);
        wrapper->setTag(kWrapperTag + i);
        root->addSubview(wrapper);

        const QRectF inside(QPointF(), plan.wrappers[i].size());
        auto *card = new kit::View(inside);
        card->setTag(kCardTag + i);
        card->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
        wrapper->addSubview(card);

        // The picture takes the height the label strip leaves: in a card 150 high with a strip of
        // 30 it ends at 120, where the label begins.
        kit::View *picture = makePicture(QRectF(0, 0, inside.width(), inside.height() - plan.labelHeight));
        picture->setTag(kPictureTag + i);
        picture->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
        card->addSubview(picture);

        auto *label = new kit::Label(QRectF(4, inside.height() - plan.labelHeight, inside.width() - 8, plan.labelHeight));
        label->setTag(kLabelTag + i);
        // The strip keeps its height and stays at the foot of the card when the wrapper is
        // resized, so the picture absorbs the whole change, such as the 34 points lost on a small
        // phone.
        label->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleTopMargin);
        label->setFont(labelFont);
        label->setTextColor(Qt::white);
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setAdjustsFontSizeToFitWidth(true);
        label->setMinimumScaleFactor(0.5);
        card->addSubview(label);
        labelsFontLight_.append(label);
    }
}

void PictureCardsViewController::adjustHeaderHeight()
{
    MainLessonViewController *container = mainLessonViewController();
    if (!container || controllerManager().isTutorialIntro() || !container->headerBlur())
        return;
    IOUtilities::set(container->headerBlur(), IOUtilitiesGlobals::getValueByDeviceForPad(kPadHeaderHeight, kPhoneHeaderHeight),
                     IOUtilities::FrameHeight);
}

void PictureCardsViewController::shrinkForSmallPhone(double bottomRowUp, double subviewsBy)
{
    // Slots 2 and 3 are the bottom row. Each change is relative to the current frame, so a second
    // call would shrink the cards again.
    for (int i = 0; i < kSlotCount; ++i) {
        kit::View *wrapper = wrapperView(i);
        if (i >= 2)
            IOUtilities::decrementAttribute(wrapper, IOUtilities::FrameY, bottomRowUp);
        IOUtilities::decrementAttribute(wrapper, IOUtilities::FrameHeight, kSmallPhoneRowLoss);
    }
    // The wrappers are direct subviews too, so the shifts add up: with `bottomRowUp` 34 and
    // `subviewsBy` -10 the bottom row ends 44 points higher and the top row 10.
    for (kit::View *subview : view()->subviews())
        IOUtilities::incrementAttribute(subview, IOUtilities::FrameY, subviewsBy);
}

void PictureCardsViewController::fillCard(int index, const QVariantMap &record, double cornerRadius)
{
    kit::View *card = cardView(index);
    if (!card)
        return;
    card->layer()->setCornerRadius(cornerRadius);
    card->setClipsToBounds(true);
    card->setBackgroundColor(normalOptionColor());
    const QString image = MultiLang::getWSResourceItem(record.value(QStringLiteral("id")).toLongLong())
                              .value_or(SQLRow())
                              .value(QStringLiteral("image"));
    // The image stays null without a resource row, an image name or a container. It is still
    // passed on, so a card that is filled again does not keep its former picture.
    kit::Image picture;
    if (!image.isEmpty())
        if (MainLessonViewController *container = mainLessonViewController())
            picture = container->getIAPLessonImage(image);
    setPicture(index, picture);
    if (kit::Label *label = labelView(index)) {
        label->setText(record.value(cardTextKey()).toString());
        label->setTextColor(Qt::white);
    }
}

int PictureCardsViewController::playCardWord(int index)
{
    const QVariantMap &record = wordList_.at(index);
    // The first equal record stands for the word, so two cards with the same record count as one
    // word and alternate speeds between them. `index` must lie inside the list.
    const int first = int(wordList_.indexOf(record));
    if (first != lastPlayedSoundCardIndex_) {
        soundPlayButtonGroup_->resetSoundPlaySpeed();
        lastPlayedSoundCardIndex_ = first;
    }
    // The speed is read before the toggle, which therefore affects only the next play. The toggle
    // happens even when the word turns out to have no audio.
    const int speed = soundPlayButtonGroup_->getCurrentSoundPlaySpeed();
    soundPlayButtonGroup_->toggleSoundPlaySpeed();
    const QString name = cardAudioName(record);
    // A word without a resource row has no audio: nothing plays.
    if (!name.isEmpty())
        if (MainLessonViewController *container = mainLessonViewController())
            container->playIAPAudio(name, speed);
    return speed;
}

void PictureCardsViewController::logIndexError(const QString &method, qint64 index, int position) const
{
    QVariantList array;
    for (const QVariantMap &record : wordList_)
        array.append(record.value(QStringLiteral("id")));
    Util::logFlurryEventFromMethod(method, Util::Reporter(this), index, array, position);
}

void PictureCardsViewController::phonetic()
{
    if (isQuizCompleted())
        return;
    setPhonetic(!isPhonetic());
    qInfo("Phonetic on: %d", int(isPhonetic()));
    // Set before loadData() runs, so an override can tell this pass from the first load through
    // reload().
    reload_ = true;
    loadData();
}

void PictureCardsViewController::showTutorialHandWithGesture(int gesture, const QPointF &point)
{
    auto *tutorial = new TutorialView(view()->bounds());
    tutorial->setDataSource(this);
    tutorial->setDelegate(this);
    // The point and the gesture are set before startAnimation(), which comes last, once the
    // overlay is in the view.
    tutorial->setAnimationPoint(point);
    tutorial->setGestureType(gesture);
    view()->addSubview(tutorial);
    tutorialView_ = tutorial;
    tutorial->startAnimation();
}
