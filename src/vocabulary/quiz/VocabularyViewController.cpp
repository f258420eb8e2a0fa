#include "vocabulary/quiz/VocabularyViewController.h"

VocabularyViewController::VocabularyViewController() : LessonFlowPlaceholderViewController(QStringLiteral("CATEGORY_VOCABULARY")) {}

void VocabularyViewController::setCategoryLessonId(int categoryId, int lessonId, bool /*bInit*/)
{
    categoryId_ = categoryId;
    lessonId_ = lessonId;
}
