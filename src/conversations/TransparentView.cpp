/*
 * Tests the bar in its own coordinates but the buttons by their frames, in this view's
 * coordinates; an unset or destroyed view is skipped.
 */
#include "conversations/TransparentView.h"

#include "conversations/ConversationControlsBarView.h"

bool TransparentView::pointInside(const QPointF &point) const
{
    if (conversationControlsBarView_ && conversationControlsBarView_->isPointInside(convertPoint(point, conversationControlsBarView_)))
        return true;
    if (buttonRecord_ && buttonRecord_->frame().contains(point))
        return true;
    return buttonPlayAll_ && buttonPlayAll_->frame().contains(point);
}
