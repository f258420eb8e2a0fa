#include "home/VocabularyItemViewController.h"

#include "home/ItemPageViews.h"
#include "home/records/LearningUnit.h"
#include "progress/GameScore.h"
#include "store/MultiLang.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "vocabulary/quiz/VocabularyViewController.h"

#include "shell/PresentedViewControllerDelegate.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/text/Label.h"

VocabularyItemViewController::VocabularyItemViewController() = default;
VocabularyItemViewController::~VocabularyItemViewController() = default;

void VocabularyItemViewController::setContents(int categoryId, int vocabularyId)
{
    setCategoryId(categoryId);
    m_total = vocabularyId;
}

void VocabularyItemViewController::loadView()
{
    ItemPage::Card card;
    setView(ItemPage::makePageView(card, true));
    contentView_ = card.contentView;
    lblTitle_ = card.title;
    lblVocabularyID_ = card.position;
    buttonStart_ = card.start;
    buttonReview_ = card.review;
    labelsFontLight_ = {lblTitle_, lblVocabularyID_};
    const QList<kit::ImageView *> stars = ItemPage::makeStars(contentView_);
    imageViewFirstStar_ = stars[0];
    imageViewSecondStar_ = stars[1];
    imageViewThirdStar_ = stars[2];
    ItemPage::connectUnitButtons(this, card, [this](kit::Button *sender) { onEditClick(sender); },
                                 [this](kit::Button *sender) { onReviewTap(sender); });
}

void VocabularyItemViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    gap_ = ItemPage::buttonGap();
    initialStartButtonWidth_ = buttonStart_->frame().width();
    lblTitle_->setText(MultiLang::localizedStringForKey(QStringLiteral("CATEGORY_VOCABULARY")));
    // The vocabulary is the last page: its position is also the number of pages.
    lblVocabularyID_->setText(MultiLang::localizedNumber(m_total) + QLatin1Char('/') + MultiLang::localizedNumber(m_total));
    starsImageViews_ = {imageViewFirstStar_, imageViewSecondStar_, imageViewThirdStar_};
    ItemPage::maskWithRoundedCorners(buttonReview_, false);
    updateViewsAnimated(false);
}

bool VocabularyItemViewController::isCompleted() const { return GameScore::isVocabularyCompleted(getCategoryId()); }

void VocabularyItemViewController::updateViewsAnimated(bool animated)
{
    SuperViewController::updateViewsAnimated(animated);
    if (animated || !isViewLoaded())
        return;
    updateStars();
    updateStartButtonText();
    ItemPage::layoutUnitButtons(buttonStart_, buttonReview_, initialStartButtonWidth_, gap_, isCompleted());
}

void VocabularyItemViewController::updateStars()
{
    starsCount_ = GameScore::getStarsForVocabulary(getCategoryId());
    ItemPage::showStars(starsImageViews_, starsCount_, false);
}

void VocabularyItemViewController::updateStartButtonText()
{
    ItemPage::setStartButtonText(buttonStart_, isCompleted());
}

QString VocabularyItemViewController::getStarImageForStar(kit::ImageView *star, bool /*filled*/) const
{
    return ItemPage::starImageName(int(starsImageViews_.indexOf(star)), starsCount_, IOUtilitiesGlobals::isPad());
}

void VocabularyItemViewController::onEditClick(kit::Button * /*sender*/)
{
    const int category = getCategoryId();
    auto vocabulary = std::make_shared<VocabularyViewController>();
    vocabulary->setVocabularyIndex(1);
    // The vocabulary's id is its category's id, as the vocabulary quiz and the lessons tab expect.
    vocabulary->setCategoryLessonId(category, category, true);
    vocabulary->setDelegate(dynamic_cast<PresentedViewControllerDelegate *>(parentViewController()));
    presentViewController(vocabulary, true);

    GameScore::setVocabularyStarted(category);
    ItemPage::recordAttempt(LearningUnit::Vocabulary, category, category, 5);
}

void VocabularyItemViewController::onReviewTap(kit::Button * /*sender*/)
{
    ItemPage::presentReview(this, getCategoryId(), LearningUnit::Vocabulary, getCategoryId());
}
