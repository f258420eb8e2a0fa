#pragma once

#include "kit/views/View.h"

// A view that shows its content but lets every touch through to the views beneath it: neither it
// nor any of its subviews is ever hit.
class TransparentTouchView : public kit::View
{
    Q_OBJECT
public:
    using kit::View::View;

    bool pointInside(const QPointF &point) const override;
};
