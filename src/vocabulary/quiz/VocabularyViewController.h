#pragma once

#include "shell/LessonFlowPlaceholderViewController.h"

// The vocabulary quiz of a category, started from its vocabulary page. For now the unit's
// placeholder screen under "CATEGORY_VOCABULARY". Main thread only.
class VocabularyViewController : public LessonFlowPlaceholderViewController
{
    Q_OBJECT
public:
    VocabularyViewController();

    int vocabularyIndex() const { return vocabularyIndex_; }
    void setVocabularyIndex(int index) { vocabularyIndex_ = index; }
    int categoryId() const { return categoryId_; }
    int lessonId() const { return lessonId_; }
    void setCategoryLessonId(int categoryId, int lessonId, bool bInit);

private:
    int vocabularyIndex_ = 0;
    int categoryId_ = 0;
    int lessonId_ = 0;
};
