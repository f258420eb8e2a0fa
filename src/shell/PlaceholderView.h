#pragma once

#include "kit/views/View.h"

// The first screen until the app's own screens stand: the app's name over a scene that shows
// what the view system draws (rounded clipping, shadows, gradients, shapes, masks, replicators).
class PlaceholderView : public kit::View
{
    Q_OBJECT
public:
    explicit PlaceholderView(const QRectF &frame);
};
