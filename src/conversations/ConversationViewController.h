#pragma once

#include "shell/LessonFlowPlaceholderViewController.h"

// The screen of a recorded conversation, started from its category's conversation page. For now
// the unit's placeholder screen under "CATEGORY_DIALOGUE". Main thread only.
class ConversationViewController : public LessonFlowPlaceholderViewController
{
    Q_OBJECT
public:
    ConversationViewController();

    // 1-based index among the category's conversations.
    int conversationIndex() const { return conversationIndex_; }
    void setConversationIndex(int index) { conversationIndex_ = index; }
    int categoryId() const { return categoryId_; }
    int lessonId() const { return lessonId_; }
    void setCategoryLessonId(int categoryId, int lessonId, bool bInit);

private:
    int conversationIndex_ = 0;
    int categoryId_ = 0;
    int lessonId_ = 0;
};
