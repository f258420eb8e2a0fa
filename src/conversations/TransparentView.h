#pragma once

#include "conversations/ConversationControlsBarView.h"

#include "kit/views/View.h"

#include <QPointer>

// The root view of the conversation controls: it owns only the bar's shape and the two big
// buttons, so a touch anywhere else goes to the cards behind it. Main thread only.
class TransparentView : public kit::View
{
    Q_OBJECT
public:
    using kit::View::View;

    ConversationControlsBarView *conversationControlsBarView() const { return conversationControlsBarView_; }
    void setConversationControlsBarView(ConversationControlsBarView *view) { conversationControlsBarView_ = view; }
    kit::View *buttonRecord() const { return buttonRecord_; }
    void setButtonRecord(kit::View *button) { buttonRecord_ = button; }
    kit::View *buttonPlayAll() const { return buttonPlayAll_; }
    void setButtonPlayAll(kit::View *button) { buttonPlayAll_ = button; }

    bool pointInside(const QPointF &point) const override;

private:
    QPointer<ConversationControlsBarView> conversationControlsBarView_;
    QPointer<kit::View> buttonRecord_;
    QPointer<kit::View> buttonPlayAll_;
};
