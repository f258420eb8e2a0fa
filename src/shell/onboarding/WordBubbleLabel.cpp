/*
 * Places round word labels at random in the area above the intro's head picture and draws their
 * text shrunk to fit the circle. labelWithText draws an origin and tests it through
 * wordBubbleExistsAtLeft against the bubble list held by IntroViewController. That list is only
 * read here, so a bubble keeps later ones away once it has been entered there.
 */
#include "shell/onboarding/WordBubbleLabel.h"

#include "shell/onboarding/IntroViewController.h"

#include "kit/layers/Layer.h"
#include "kit/text/TextFrame.h"
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelIOUtilities.h"

namespace {

// How far the text may shrink to fit a bubble.
constexpr double kBubbleMinimumScaleFactor = 0.2;
// Kept clear of the circle on either side.
constexpr double kTextSideInset = 5;

} // namespace

WordBubbleLabel *WordBubbleLabel::labelWithText(const QString &text, kit::View *)
{
    const IntroLayout &layout = IntroLayout::current();
    const double size = layout.bubbleSize;
    const double top = layout.bubbleTop;
    const double left = layout.bubbleSideMargin;
    // The box ends where the visible part of the head picture begins.
    const auto xRange = qsizetype(layout.screen.width() - 2 * left - size);
    // Both ranges are for the bubble's origin, which is why its size is taken off too. A 390-point
    // wide screen with margins of 20 and bubbles of 80 leaves 390 - 40 - 80 = 270 for x.
    const auto yRange = qsizetype(layout.screen.height() - top - (layout.headSize.height() - layout.headDrop) - size);
    const auto draw = [&] {
        const double x = left + double(IOUtilities::getRandomNumberBelow(xRange));
        return QPointF(x, top + double(IOUtilities::getRandomNumberBelow(yRange)));
    };
    QPointF origin = draw();
    // At most eleven origins are drawn, and the eleventh is not tested, so a crowded box cannot
    // keep the loop running.
    for (int redraw = 0; redraw < kMaximumRedraws && wordBubbleExistsAtLeft(origin.x(), origin.y()); ++redraw)
        origin = draw();

    auto *label = IOUtilities::labelWithText<WordBubbleLabel>(text, QRectF(origin, QSizeF(size, size)));
    label->locationSnapshot_ = QPointF();
    label->layer()->setCornerRadius(size / 2);
    label->setClipsToBounds(true);
    label->setTextColor(Qt::white);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPhone(14)));
    IOUtilities::enableAutoshrinkWithScaleFactor(label, kBubbleMinimumScaleFactor);
    return label;
}

bool WordBubbleLabel::wordBubbleExistsAtLeft(double left, double top)
{
    const double size = IntroLayout::current().bubbleSize;
    for (const QPointer<WordBubbleLabel> &bubble : IntroViewController::wordBubbles()) {
        // The list holds QPointers, so a bubble that has been destroyed reads as null and takes up
        // no room.
        if (!bubble)
            continue;
        const QPointF origin = bubble->frame().topLeft();
        // With size 80 and a bubble at x = 100, an origin from 20 to 180 is too near on that axis;
        // it is refused if y is too near as well.
        if (left >= origin.x() - size && left <= origin.x() + size && top >= origin.y() - size && top <= origin.y() + size)
            return true;
    }
    return false;
}

QPointF WordBubbleLabel::snapshotCurrentLocation()
{
    if (locationSnapshot_.isNull())
        locationSnapshot_ = frame().topLeft();
    return locationSnapshot_;
}

void WordBubbleLabel::drawTextInRect(QPainter &painter, const QRectF &rect)
{
    const QRectF inset = rect.adjusted(kTextSideInset, 0, -kTextSideInset, 0);
    kit::TextStyle style;
    style.font = font();
    style.color = textColor();
    style.alignment = textAlignment();
    style.lineBreakMode = lineBreakMode();
    style.numberOfLines = numberOfLines();
    style.rightToLeft = isRightToLeft();
    style.adjustsFontSizeToFitWidth = adjustsFontSizeToFitWidth();
    style.minimumScaleFactor = minimumScaleFactor();
    // Laid out for the narrower rect, so that a long word shrinks to fit inside the circle.
    const kit::TextFrame text(attributedText(), style, QSizeF(std::max(1.0, inset.width()), std::max(1.0, inset.height())));
    // Only the height is centred here, the sides being left to the style's alignment: a text 30
    // high in a rect of 80 starts 25 below the top.
    text.draw(painter, QPointF(inset.left(), inset.top() + (inset.height() - text.size().height()) / 2));
}
