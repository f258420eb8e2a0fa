#include "settings/BugReportViewController.h"

#include "kit/views/View.h"

std::shared_ptr<BugReportViewController> BugReportViewController::initOverView(kit::View *view)
{
    auto form = std::make_shared<BugReportViewController>();
    form->overView_ = view;
    return form;
}

void BugReportViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    // It covers the area it was opened over, in its parent's coordinates.
    if (overView_ && overView_->superview())
        view()->setFrame(overView_->frame());
}
