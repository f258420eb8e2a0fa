/*
 * Shows one lesson of a category as a page and opens it for study or review. setContents stores
 * the page's data, and showUnit later turns it into the title, the position and the state of the
 * start button. The lock flag drives that button: showUnit applies it when the page is drawn, and
 * unlockLesson lifts it on a page already on screen. A tap on start presents the lesson and then
 * records it as started.
 */
#include "home/LessonItemViewController.h"

#include "home/ItemPageViews.h"
#include "home/records/LearningUnit.h"
#include "lesson/MainLessonViewController.h"
#include "progress/GameScore.h"
#include "server/UserManager.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "store/MultiLang.h"
#include "toolkit/controls/ButtonKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/text/Label.h"

#include <QtDebug>

LessonItemViewController::LessonItemViewController() = default;
LessonItemViewController::~LessonItemViewController() = default;

void LessonItemViewController::setContents(int lessonCount, int lessonId, bool bLocked, int index, int total)
{
    m_lessonCount = lessonCount;
    setLessonId(lessonId);
    m_bLocked = bLocked;
    // Kept 1-based from here on: index 0 of 8 shows as "1/8", and onEditClick hands the same 1 to
    // the lesson screen.
    m_index = index + 1;
    m_total = total;
}

void LessonItemViewController::showUnit()
{
    titleLabel_->setText(MultiLang::localizedStringForKey(QStringLiteral("CATEGORY_LESSON")));
    positionLabel_->setText(MultiLang::localizedNumber(m_index) + QLatin1Char('/') + MultiLang::localizedNumber(m_total));

    if (m_bLocked) {
        buttonStart_->setTitle(MultiLang::localizedStringForKey(QStringLiteral("CATEGORY_LESSON_LOCKED")), kit::Control::Disabled);
        KVXUtilities::setEnabled(buttonStart_, false, false);
    } else {
        buttonStart_->setAlpha(1);
    }
    buttonStart_->setEnabled(!m_bLocked);
}

bool LessonItemViewController::isCompleted() const
{
    return GameScore::isLessonCompleted(getLessonId(), UserManager::sharedManager().getDifficultyLevel());
}

void LessonItemViewController::updateStars()
{
    const int stars = GameScore::getStarsForLesson(getLessonId());
    qInfo().noquote() << QStringLiteral("STARS: starsCount: %1").arg(stars);
    showStars(stars, true);
}

void LessonItemViewController::unlockLesson()
{
    m_bLocked = false;
    // Without a view there is no button to change; the cleared flag is enough, as showUnit reads
    // it later.
    if (!isViewLoaded())
        return;
    KVXUtilities::setEnabled(buttonStart_, true, true);
    updateStartButtonText();
}

void LessonItemViewController::onEditClick(kit::Button * /*sender*/)
{
    auto lesson = std::make_shared<MainLessonViewController>();
    // The cast gives null when the parent does not implement the delegate interface.
    lesson->setPresentedViewControllerDelegate(dynamic_cast<PresentedViewControllerDelegate *>(parentViewController()));
    lesson->setLessonIndex(m_index);
    lesson->setCategoryLessonId(getCategoryId(), getLessonId(), true);
    presentViewController(lesson, true);

    GameScore::setLessonStarted(getLessonId());
    ItemPage::recordAttempt(LearningUnit::Lesson, getLessonId(), getCategoryId(), 0);
}

void LessonItemViewController::onReviewTap(kit::Button * /*sender*/)
{
    ItemPage::presentReview(this, getCategoryId(), LearningUnit::Lesson, getLessonId());
}
