/*
 * Fills a unit's page from the ItemPage helpers, while the subclass supplies the unit's
 * particulars through showUnit, updateStars and isCompleted. loadView makes the views, and
 * viewDidLoad measures the start button, lets the subclass set its texts and does the first
 * refresh. After that, updateViewsAnimated brings the stars, the button text and the button layout
 * up to date.
 */
#include "home/UnitItemViewController.h"

#include "home/ItemPageViews.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/text/Label.h"

UnitItemViewController::UnitItemViewController() = default;
UnitItemViewController::~UnitItemViewController() = default;

void UnitItemViewController::loadView()
{
    ItemPage::Card card;
    setView(ItemPage::makePageView(card, true));
    contentView_ = card.contentView;
    titleLabel_ = card.title;
    positionLabel_ = card.position;
    buttonStart_ = card.start;
    buttonReview_ = card.review;
    labelsFontLight_ = {titleLabel_, positionLabel_};
    const QList<kit::ImageView *> stars = ItemPage::makeStars(contentView_);
    for (int k = 0; k < 3; ++k)
        stars_[k] = stars[k];
    ItemPage::connectUnitButtons(this, card, [this](kit::Button *sender) { onEditClick(sender); },
                                 [this](kit::Button *sender) { onReviewTap(sender); });
}

void UnitItemViewController::viewDidLoad()
{
    SuperViewController::viewDidLoad();
    gap_ = ItemPage::buttonGap();
    // Read before the first layoutUnitButtons, which gets this width as its base on each refresh.
    initialStartButtonWidth_ = buttonStart_->frame().width();
    showUnit();
    // The list is still empty during showUnit, and it must be filled before the refresh below,
    // where updateStars may reach showStars.
    starsImageViews_ = {stars_[0], stars_[1], stars_[2]};
    ItemPage::maskWithRoundedCorners(buttonReview_, false);
    updateViewsAnimated(false);
}

void UnitItemViewController::updateViewsAnimated(bool animated)
{
    SuperViewController::updateViewsAnimated(animated);
    // Before the view is loaded the buttons are still null, so nothing below may run.
    if (animated || !isViewLoaded())
        return;
    updateStars();
    updateStartButtonText();
    ItemPage::layoutUnitButtons(buttonStart_, buttonReview_, initialStartButtonWidth_, gap_, isCompleted());
}

void UnitItemViewController::updateStartButtonText()
{
    ItemPage::setStartButtonText(buttonStart_, isCompleted());
}

QString UnitItemViewController::getStarImageForStar(kit::ImageView *star, bool /*filled*/) const
{
    return ItemPage::starImageName(int(starsImageViews_.indexOf(star)), starsCount_, IOUtilitiesGlobals::isPad());
}

void UnitItemViewController::showStars(int stars, bool log)
{
    starsCount_ = stars;
    ItemPage::showStars(starsImageViews_, starsCount_, log);
}
