#include "conversations/ConversationViewController.h"

ConversationViewController::ConversationViewController() : LessonFlowPlaceholderViewController(QStringLiteral("CATEGORY_DIALOGUE")) {}

void ConversationViewController::setCategoryLessonId(int categoryId, int lessonId, bool /*bInit*/)
{
    categoryId_ = categoryId;
    lessonId_ = lessonId;
}
