/*
 * Supplies the vocabulary's side of the unit page: its texts, stars and completion, read from
 * GameScore by category id. Start opens the quiz and then records the attempt, while review goes
 * through the shared ItemPage helper. The one id serves as both category and unit throughout.
 */
#include "home/VocabularyItemViewController.h"

#include "home/ItemPageViews.h"
#include "home/records/LearningUnit.h"
#include "progress/GameScore.h"
#include "store/MultiLang.h"
#include "vocabulary/quiz/VocabularyViewController.h"

#include "shell/PresentedViewControllerDelegate.h"

#include "kit/text/Label.h"

VocabularyItemViewController::VocabularyItemViewController() = default;
VocabularyItemViewController::~VocabularyItemViewController() = default;

// vocabularyId is kept as the page's position, not as an id for lookups. Call this before the view
// loads, because showUnit reads it at that point: 7 shows as "7/7" in localized digits.
void VocabularyItemViewController::setContents(int categoryId, int vocabularyId)
{
    setCategoryId(categoryId);
    m_total = vocabularyId;
}

void VocabularyItemViewController::showUnit()
{
    titleLabel_->setText(MultiLang::localizedStringForKey(QStringLiteral("CATEGORY_VOCABULARY")));
    // The vocabulary is the last page: its position is also the number of pages.
    positionLabel_->setText(MultiLang::localizedNumber(m_total) + QLatin1Char('/') + MultiLang::localizedNumber(m_total));
}

bool VocabularyItemViewController::isCompleted() const { return GameScore::isVocabularyCompleted(getCategoryId()); }

void VocabularyItemViewController::updateStars() { showStars(GameScore::getStarsForVocabulary(getCategoryId()), false); }

void VocabularyItemViewController::onEditClick(kit::Button * /*sender*/)
{
    const int category = getCategoryId();
    auto vocabulary = std::make_shared<VocabularyViewController>();
    vocabulary->setVocabularyIndex(1);
    // The vocabulary's id is its category's id, as the vocabulary quiz and the lessons tab expect.
    vocabulary->setCategoryLessonId(category, category, true);
    // The cast gives null when the parent does not implement the delegate interface, or when there
    // is no parent.
    vocabulary->setDelegate(dynamic_cast<PresentedViewControllerDelegate *>(parentViewController()));
    presentViewController(vocabulary, true);

    // Runs on every tap, so a redo is recorded like a first start.
    GameScore::setVocabularyStarted(category);
    ItemPage::recordAttempt(LearningUnit::Vocabulary, category, category, 5);
}

void VocabularyItemViewController::onReviewTap(kit::Button * /*sender*/)
{
    ItemPage::presentReview(this, getCategoryId(), LearningUnit::Vocabulary, getCategoryId());
}
