/*
 * Reports every point as outside, whatever the view's size.
 */
#include "toolkit/views/TransparentTouchView.h"

bool TransparentTouchView::pointInside(const QPointF &) const { return false; }
