#include "home/LessonItemViewController.h"

#include "home/ItemPageViews.h"
#include "home/records/LearningUnit.h"
#include "lesson/MainLessonViewController.h"
#include "progress/GameScore.h"
#include "server/UserManager.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "store/MultiLang.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/text/Label.h"

#include <QtDebug>

double LessonItemViewController::gap_ = 0;

LessonItemViewController::LessonItemViewController() = default;
LessonItemViewController::~LessonItemViewController() = default;

void LessonItemViewController::setContents(int lessonCount, int lessonId, bool bLocked, int index, int total)
{
    m_lessonCount = lessonCount;
    setLessonId(lessonId);
    m_bLocked = bLocked;
    m_index = index + 1;
    m_total = total;
}

void LessonItemViewController::loadView()
{
    ItemPage::Card card;
    setView(ItemPage::makePageView(card, true));
    contentView_ = card.contentView;
    lblLessonTitle_ = card.title;
    lblLessonId_ = card.position;
    buttonStart_ = card.start;
    buttonReview_ = card.review;
    labelsFontLight_ = {lblLessonTitle_, lblLessonId_};
    const QList<kit::ImageView *> stars = ItemPage::makeStars(contentView_);
    imageFirstStar_ = stars[0];
    imageSecondStar_ = stars[1];
    imageThirdStar_ = stars[2];
    ItemPage::connectUnitButtons(this, card, [this](kit::Button *sender) { onEditClick(sender); },
                                 [this](kit::Button *sender) { onReviewTap(sender); });
}

void LessonItemViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    gap_ = ItemPage::buttonGap();
    initialStartButtonWidth_ = buttonStart_->frame().width();

    lblLessonTitle_->setText(MultiLang::localizedStringForKey(QStringLiteral("CATEGORY_LESSON")));
    lblLessonId_->setText(MultiLang::localizedNumber(m_index) + QLatin1Char('/') + MultiLang::localizedNumber(m_total));

    if (m_bLocked) {
        buttonStart_->setTitle(MultiLang::localizedStringForKey(QStringLiteral("CATEGORY_LESSON_LOCKED")), kit::Control::Disabled);
        KVXUtilities::setEnabled(buttonStart_, false, false);
    } else {
        buttonStart_->setAlpha(1);
    }
    buttonStart_->setEnabled(!m_bLocked);

    starsImageViews_ = {imageFirstStar_, imageSecondStar_, imageThirdStar_};
    ItemPage::maskWithRoundedCorners(buttonReview_, false);
    updateViewsAnimated(false);
}

bool LessonItemViewController::isCompleted() const
{
    return GameScore::isLessonCompleted(getLessonId(), UserManager::sharedManager().getDifficultyLevel());
}

void LessonItemViewController::updateViewsAnimated(bool animated)
{
    SuperViewController::updateViewsAnimated(animated);
    if (animated || !isViewLoaded())
        return;
    updateStars();
    updateStartButtonText();
    ItemPage::layoutUnitButtons(buttonStart_, buttonReview_, initialStartButtonWidth_, gap_, isCompleted());
}

void LessonItemViewController::updateStars()
{
    starsCount_ = GameScore::getStarsForLesson(getLessonId());
    qInfo().noquote() << QStringLiteral("STARS: starsCount: %1").arg(starsCount_);
    ItemPage::showStars(starsImageViews_, starsCount_, true);
}

void LessonItemViewController::updateStartButtonText()
{
    ItemPage::setStartButtonText(buttonStart_, isCompleted());
}

QString LessonItemViewController::getStarImageForStar(kit::ImageView *star, bool /*filled*/) const
{
    return ItemPage::starImageName(int(starsImageViews_.indexOf(star)), starsCount_, IOUtilitiesGlobals::isPad());
}

void LessonItemViewController::unlockLesson()
{
    m_bLocked = false;
    if (!isViewLoaded())
        return;
    KVXUtilities::setEnabled(buttonStart_, true, true);
    updateStartButtonText();
}

void LessonItemViewController::onEditClick(kit::Button * /*sender*/)
{
    auto lesson = std::make_shared<MainLessonViewController>();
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
