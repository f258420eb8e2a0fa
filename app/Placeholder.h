#pragma once

#include "kit/View.h"

// The first screen until the app's own screens stand: the app's name on its colours.
class PlaceholderView : public kit::View
{
    Q_OBJECT
public:
    using kit::View::View;
    void draw(QPainter &painter, const QRectF &rect) override;
};
