#include "progress/views/LeaderboardTabViewController.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/views/View.h"

void LeaderboardTabViewController::loadView()
{
    kit::ViewController::loadView();
    kit::View *root = view();
    root->setBackgroundColor(Qt::transparent);

    countriesTableView_ = new kit::View(root->bounds());
    countriesTableView_->setAutoresizingMask(kit::View::FlexibleWidth | kit::View::FlexibleHeight);
    countriesTableView_->setBackgroundColor(learningUnitCompleteStyle_ ? QColor(Qt::transparent) : QColor(Qt::white));
    root->addSubview(countriesTableView_);

    loadingIndicator_ = new kit::ActivityIndicatorView(learningUnitCompleteStyle_ ? kit::ActivityIndicatorView::Style::WhiteLarge
                                                                                  : kit::ActivityIndicatorView::Style::Gray);
    loadingIndicator_->setHidesWhenStopped(true);
    loadingIndicator_->setFrame(QRectF(QPointF(), loadingIndicator_->sizeThatFits(QSizeF())));
    loadingIndicator_->setCenter(countriesTableView_->bounds().center());
    loadingIndicator_->setAutoresizingMask(kit::View::FlexibleLeftMargin | kit::View::FlexibleRightMargin | kit::View::FlexibleTopMargin |
                                           kit::View::FlexibleBottomMargin);
    countriesTableView_->addSubview(loadingIndicator_);
    if (canLoadWebData_)
        startLoading();
}

void LeaderboardTabViewController::reloadCurrentActiveTable()
{
    ++reloadCount_;
    if (isViewLoaded() && canLoadWebData_)
        startLoading();
}

void LeaderboardTabViewController::startLoading()
{
    // The table stays empty until its rows arrive; the indicator tells the learner they are coming.
    loadingIndicator_->startAnimating();
}
