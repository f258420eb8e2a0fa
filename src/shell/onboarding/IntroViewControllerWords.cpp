#include "shell/onboarding/IntroViewController.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/physics/DynamicAnimator.h"
#include "kit/physics/DynamicBehaviors.h"
#include "kit/text/Label.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ImageViewIOUtilities.h"
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include <array>
#include <cmath>

// The word pages (0 and 1): the course's words as bubbles drifting above a head and pushed towards
// it, then, on page 1, floating in a box and falling through a funnel into the course icon.

namespace {

// The words shown, in bubble order; bubble i takes bubble colour i.
constexpr std::array<qint64, 8> kWordIds = {913, 1977, 1253, 1249, 1506, 1619, 484, 490};
// Push magnitudes by speed 0 to 3 on a phone; a pad's bubbles weigh four times as much and get six
// times the push.
constexpr std::array<double, 4> kPushMagnitudes = {0.1, 0.2, 0.4, 1.0};
constexpr double kPadPushFactor = 6;
constexpr double kPushInterval = 0.4;
constexpr double kBubbleFadeInDuration = 1.4;
constexpr double kBubbleElasticity = 0.6;
// The head nods down and back when a bubble hits it.
constexpr double kNodDown = 10;
constexpr double kNodDownDuration = 0.3;
constexpr double kNodBackDuration = 0.1;
// Page 1: the bubbles float for a while, then fall; later the icon and its texts rise.
constexpr double kFloatDuration = 2;
constexpr double kRiseDuration = 2;
constexpr int kDirectionVisiblePageTop = 0;
constexpr int kDirectionHeadTop = 1;
// The y the visible page's top middle is pushed towards.
constexpr double kVisiblePageTopY = 100;

QList<QPointer<WordBubbleLabel>> &bubbleList()
{
    static QList<QPointer<WordBubbleLabel>> bubbles;
    return bubbles;
}

QString boundaryIdentifier() { return QStringLiteral("boundary"); }
QString headIdentifier() { return QStringLiteral("head"); }
QString outerBoundaryIdentifier() { return QStringLiteral("outerBoundary"); }
QString funnelBoundaryIdentifier() { return QStringLiteral("funnelBoundary"); }

// The tops of the course icon and its two texts before they rise (the same on every settle).
struct CourseIconTops
{
    double icon = 0;
    double description = 0;
    double scroll = 0;
};

double descriptionGap() { return IOUtilitiesGlobals::getValueByDeviceForPad(15, 0); }
double descriptionLineHeight() { return IOUtilitiesGlobals::getValueByDeviceForPad(60, 40); }

CourseIconTops courseIconRestTops(const IntroLayout &layout)
{
    CourseIconTops tops;
    tops.icon = IOUtilitiesGlobals::getValueByDeviceForPad(550, 300, 230);
    tops.description = tops.icon + layout.courseIconSize + 20 + descriptionGap();
    tops.scroll = tops.description + descriptionGap() + 2 * descriptionLineHeight();
    return tops;
}

double courseIconRise() { return std::trunc(IOUtilitiesGlobals::getValueByDeviceForPad(300, 150, 130)); }

void moveTop(kit::View *view, double top)
{
    if (!view)
        return;
    QRectF frame = view->frame();
    frame.moveTop(top);
    view->setFrame(frame);
}

} // namespace

const QList<QPointer<WordBubbleLabel>> &IntroViewController::wordBubbles() { return bubbleList(); }

void IntroViewController::buildWordPages()
{
    if (!scrollViewContent_)
        return;
    const double width = layout_.screen.width();
    const double height = layout_.screen.height();

    // The head hangs below the bottom edge by the head drop.
    const QSizeF headSize = layout_.headSize;
    imageViewHead_ = IOUtilities::imageViewWithImage(
        kit::Image::named(QStringLiteral("intro_head")),
        QRectF(QPointF(width / 2 - headSize.width() / 2, height - headSize.height() + layout_.headDrop), headSize));
    // The bubbles go in first, so that the head lies above them.
    loadWords();
    scrollViewContent_->addSubview(imageViewHead_);

    const CourseIconTops tops = courseIconRestTops(layout_);
    const double iconSide = layout_.courseIconSize;
    const QRectF iconFrame(width + width / 2 - iconSide / 2, tops.icon, iconSide, iconSide);
    const std::optional<LanguageInfo> language = Util::getInfoForTargetLanguage();
    imageViewLogo_ = IOUtilities::imageViewWithImage(language ? kit::Image::named(language->countryAppIconName) : kit::Image(), iconFrame);
    imageViewLogo_->setClipsToBounds(true);
    imageViewLogo_->layer()->setCornerRadius(IntroLayout::phoneValue(23));
    scrollViewContent_->addSubview(imageViewLogo_);

    const double lineHeight = descriptionLineHeight();
    const auto makeLabel = [&](const QString &key, const QRectF &frame, double fontSize) {
        kit::Label *label = IOUtilities::labelWithText(MultiLang::localizedStringForKey(key), frame);
        KVXUtilities::setFontWithStyle(label, 0, fontSize);
        label->setTextColor(Qt::white);
        label->setTextAlignment(kit::TextAlignment::Center);
        label->setAlpha(0);
        scrollViewContent_->addSubview(label);
        return label;
    };
    labelLogoDescription_ = makeLabel(QStringLiteral("INTRO_2_SUBTITLE"), QRectF(width + 20, tops.description, width - 40, 2 * lineHeight),
                                      IOUtilitiesGlobals::getValueByDeviceForPad(32, 18));
    labelLogoDescription_->setNumberOfLines(2);
    labelLogoScroll_ = makeLabel(QStringLiteral("INTRO_2_SUBTITLE_SCROLL"),
                                 QRectF(width + 20, tops.scroll, width - 40, lineHeight),
                                 IOUtilitiesGlobals::getValueByDeviceForPad(38, 24));
}

void IntroViewController::loadWords()
{
    physicsAnimator_ = std::make_unique<kit::DynamicAnimator>(scrollViewContent_);
    // One intro's bubbles at a time: placing a bubble keeps clear of this intro's earlier ones.
    bubbleList().clear();
    for (int i = 0; i < int(kWordIds.size()); ++i) {
        const std::optional<SQLRow> word = MultiLang::localizedTargetWSItem(kWordIds[i]);
        // A word the course lacks loses its bubble; the others keep their colours.
        if (!word)
            continue;
        WordBubbleLabel *bubble = WordBubbleLabel::labelWithText(word->value(QStringLiteral("text")), view());
        bubble->setAlpha(0);
        if (i < wordBubbleColors_.size())
            bubble->setBackgroundColor(wordBubbleColors_.at(i));
        scrollViewContent_->addSubview(bubble);
        bubbleList() << bubble;
    }
    addPhysicsToWords();
}

void IntroViewController::addPhysicsToWords()
{
    const double width = layout_.screen.width();
    const double height = layout_.screen.height();
    QList<kit::View *> items;
    for (const QPointer<WordBubbleLabel> &bubble : bubbleList())
        if (bubble)
            items << bubble;

    collisionBehavior_ = std::make_shared<kit::CollisionBehavior>(items);
    collisionBehavior_->setBeganContactHandler(
        [this](kit::View *item, const QString &identifier, const QPointF &point) { collisionBeganContact(item, identifier, point); });
    collisionBehavior_->setTranslatesReferenceBoundsIntoBoundary(true);
    collisionBehavior_->addBoundary(headIdentifier(), imageViewHead_->frame(), IntroLayout::phoneValue(100));
    collisionBehavior_->addBoundary(boundaryIdentifier(), QRectF(layout_.bubbleSideMargin, layout_.bubbleTop, width - 2 * layout_.bubbleSideMargin,
                                                                 height - layout_.bubbleTop));
    physicsAnimator_->addBehavior(collisionBehavior_);

    auto itemBehavior = std::make_shared<kit::DynamicItemBehavior>(items);
    itemBehavior->setElasticity(kBubbleElasticity);
    itemBehavior->setAllowsRotation(false);
    physicsAnimator_->addBehavior(itemBehavior);

    for (kit::View *bubble : std::as_const(items)) {
        pushItem(bubble, kDirectionHeadTop, 0);
        IOUtilities::fadeInWithDuration(bubble, kBubbleFadeInDuration);
    }
    physicsTimer_ = kit::Timer::scheduledTimer(kPushInterval, true, [this] { pushRandomWord(); }, this);
}

void IntroViewController::pushRandomWord()
{
    if (!isPhysicsActive_ || bubbleList().isEmpty())
        return;
    const qsizetype index = IOUtilities::getRandomNumberBelow(bubbleList().size());
    if (WordBubbleLabel *bubble = bubbleList().at(index))
        pushItem(bubble, kDirectionHeadTop, 3);
}

void IntroViewController::pushItem(kit::View *item, int direction, int speed)
{
    if (!item || !physicsAnimator_ || speed < 0 || speed >= int(kPushMagnitudes.size()))
        return;
    QPointF target;
    if (direction == kDirectionVisiblePageTop) {
        const double offset = scrollViewContent_ ? scrollViewContent_->contentOffset().x() : 0;
        target = QPointF(view()->bounds().width() / 2 + offset, kVisiblePageTopY);
    } else if (direction == kDirectionHeadTop && imageViewHead_) {
        const QRectF head = imageViewHead_->frame();
        target = QPointF(head.x() + head.width() / 2, head.y());
    } else {
        return;
    }
    // From the frame's origin, not its centre.
    QPointF vector = target - item->frame().topLeft();
    const double length = std::hypot(vector.x(), vector.y());
    if (length > 0)
        vector /= length;
    auto push = std::make_shared<kit::PushBehavior>(QList<kit::View *>{item});
    push->setPushDirection(vector);
    push->setMagnitude(kPushMagnitudes.at(speed) * (IOUtilitiesGlobals::isPad() ? kPadPushFactor : 1));
    // Spent pushes stay until every behaviour is removed.
    physicsAnimator_->addBehavior(push);
}

void IntroViewController::collisionBeganContact(kit::View *item, const QString &identifier, const QPointF &)
{
    if (identifier == boundaryIdentifier()) {
        pushItem(item, kDirectionHeadTop, 0);
    } else if (identifier == outerBoundaryIdentifier()) {
        pushItem(item, kDirectionHeadTop, 1);
    } else if (identifier == headIdentifier() && isPhysicsActive_) {
        pushItem(item, kDirectionVisiblePageTop, 0);
        QPointer<kit::ImageView> head = imageViewHead_;
        if (!head)
            return;
        kit::View::animateWithDuration(
            kNodDownDuration, [head] { head->setFrame(head->frame().translated(0, kNodDown)); },
            [this, head](bool) {
                if (!head)
                    return;
                const double restY = view()->bounds().height() - head->frame().height() + layout_.headDrop;
                kit::View::animateWithDuration(kNodBackDuration, [head, restY] {
                    QRectF frame = head->frame();
                    frame.moveTop(restY);
                    head->setFrame(frame);
                });
            });
    }
}

void IntroViewController::scrollWordPages(double offsetX)
{
    // The head stays where it is on the screen.
    if (imageViewHead_) {
        QRectF head = imageViewHead_->frame();
        head.moveLeft(view()->center().x() - head.width() / 2 + offsetX);
        imageViewHead_->setFrame(head);
    }
    // The physics stops for good at the first scroll away from page 0.
    isPhysicsActive_ = false;
    if (physicsTimer_)
        physicsTimer_->invalidate();
    if (physicsAnimator_ && !physicsAnimator_->behaviors().isEmpty())
        physicsAnimator_->removeAllBehaviors();
    // The bubbles stay where they were on the screen.
    for (const QPointer<WordBubbleLabel> &bubble : bubbleList()) {
        if (!bubble)
            continue;
        QRectF frame = bubble->frame();
        frame.moveLeft(bubble->snapshotCurrentLocation().x() + offsetX);
        bubble->setFrame(frame);
        if (physicsAnimator_)
            physicsAnimator_->updateItemUsingCurrentState(bubble);
    }
}

void IntroViewController::wordPageOneSettled()
{
    if (!physicsAnimator_ || !imageViewLogo_)
        return;
    const double width = layout_.screen.width();
    const double height = layout_.screen.height();
    const double top = layout_.bubbleTop;
    const double margin = layout_.bubbleSideMargin;
    QList<kit::View *> items;
    for (const QPointer<WordBubbleLabel> &bubble : bubbleList())
        if (bubble)
            items << bubble;

    // Settling again sets the sequence up anew: the forces of an earlier settle would add up, and
    // its delayed steps would run out of turn.
    const int sequence = ++wordPageOneSequence_;
    if (!physicsAnimator_->behaviors().isEmpty())
        physicsAnimator_->removeAllBehaviors();

    auto collision = std::make_shared<kit::CollisionBehavior>(items);
    collision->setBeganContactHandler(
        [this](kit::View *item, const QString &identifier, const QPointF &point) { collisionBeganContact(item, identifier, point); });
    collision->addBoundary(outerBoundaryIdentifier(), QRectF(width + margin, top, width - 2 * margin, height - top));
    physicsAnimator_->addBehavior(collision);
    collisionBehavior_ = collision;

    // The bubbles float up in the box first.
    auto gravity = std::make_shared<kit::GravityBehavior>(items);
    gravity->setGravityDirection(QPointF(0, IntroLayout::phoneValue(-0.2)));
    physicsAnimator_->addBehavior(gravity);

    kit::after(
        kFloatDuration,
        [this, sequence, collision, gravity] {
            if (sequence != wordPageOneSequence_)
                return;
            // Then they fall, past each other, through a funnel into the neck of the icon's width.
            gravity->setGravityDirection(QPointF(0, IntroLayout::phoneValue(0.1)));
            collision->setCollisionMode(kit::CollisionBehavior::Mode::Boundaries);
            collision->removeBoundary(outerBoundaryIdentifier());
            const double w = layout_.screen.width();
            const double h = layout_.screen.height();
            const double t = layout_.bubbleTop;
            const double a = std::trunc(IOUtilitiesGlobals::getValueByDeviceForPad(30, 20));
            const double k = IOUtilitiesGlobals::getValueByDeviceForPad(2.5, 2.5, 3);
            const QRectF icon = imageViewLogo_ ? imageViewLogo_->frame() : QRectF();
            collision->addBoundary(funnelBoundaryIdentifier(), QList<QPointF>{
                                                                   {icon.x(), a + 2 * h},
                                                                   {icon.x(), a + icon.y()},
                                                                   {w + 10, a + k * t},
                                                                   {w + 10, a + t / 2},
                                                                   {2 * w - 10, a + t / 2},
                                                                   {2 * w - 10, a + k * t},
                                                                   {icon.right(), a + icon.y()},
                                                                   {icon.right(), a + 2 * h},
                                                               });
            kit::after(
                IOUtilitiesGlobals::getValueByDeviceForPad(3, 2),
                [this, sequence] {
                    if (sequence != wordPageOneSequence_)
                        return;
                    // Up from where they rest, so that settling again ends in the same place.
                    const CourseIconTops tops = courseIconRestTops(layout_);
                    const double rise = courseIconRise();
                    QPointer<kit::View> logo = imageViewLogo_.data();
                    QPointer<kit::View> description = labelLogoDescription_.data();
                    QPointer<kit::View> scroll = labelLogoScroll_.data();
                    kit::View::animateWithDuration(kRiseDuration, [=] {
                        moveTop(logo, tops.icon - rise);
                        moveTop(description, tops.description - rise);
                        moveTop(scroll, tops.scroll - rise);
                        if (description)
                            description->setAlpha(1);
                        if (scroll)
                            scroll->setAlpha(1);
                    });
                },
                this);
        },
        this);
}

void IntroViewController::wordPagesLeft()
{
    if (physicsTimer_)
        physicsTimer_->invalidate();
    if (physicsAnimator_)
        physicsAnimator_->removeAllBehaviors();
    // Off the scroll view, the bubbles stay in the list, owned by the intro.
    for (const QPointer<WordBubbleLabel> &bubble : bubbleList()) {
        if (!bubble)
            continue;
        bubble->removeFromSuperview();
        bubble->setParent(this);
    }
}
