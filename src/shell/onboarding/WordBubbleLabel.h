#pragma once

#include "kit/text/Label.h"

#include <QPointF>
#include <QString>

// A word of the course as a round coloured bubble on the intro's first pages. Bubbles are placed
// at random in the bubble box of page 0, away from the bubbles already made where there is room;
// once the physics stops they remember where they were. Main thread only.
class WordBubbleLabel : public kit::Label
{
    Q_OBJECT
public:
    // How often a place near another bubble is drawn again before it is taken all the same.
    static constexpr int kMaximumRedraws = 10;

    using kit::Label::Label;

    // A bubble of the text at a random free place of the bubble box of page 0, in the intro's
    // layout values. The view is not used. The caller adds it to a superview.
    static WordBubbleLabel *labelWithText(const QString &text, kit::View *view);
    // Whether some bubble of the intro's list has its origin within one bubble size of
    // (left, top) on both axes, the edges included.
    static bool wordBubbleExistsAtLeft(double left, double top);

    // The frame origin when first asked (a zero snapshot counts as not taken), then kept.
    QPointF snapshotCurrentLocation();
    QPointF locationSnapshot() const { return locationSnapshot_; }

    // The text keeps 5 points clear of either side of the circle.
    void drawTextInRect(QPainter &painter, const QRectF &rect) override;

private:
    QPointF locationSnapshot_;
};
