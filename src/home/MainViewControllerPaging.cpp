#include "home/MainViewController.h"

#include "store/Util.h"

#include "kit/controls/Button.h"
#include "kit/controls/PageControl.h"
#include "kit/foundation/Device.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/Label.h"
#include "kit/views/ViewAnimationOptions.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kMaximumAngle = 20;

} // namespace

// ---- Swing -------------------------------------------------------------------------------------

void MainViewController::scrollViewDidScroll(kit::ScrollView *scrollView)
{
    const double width = view()->bounds().width();
    const double offset = scrollView->contentOffset().x();
    // The dot moves on as soon as the canvas leaves a page towards the right.
    pageController_->setCurrentPage(int(std::ceil(offset / width)));
    updateNavigatingArrows();

    // The pins lean against the movement by the distance moved since the last event, capped.
    double angle = std::clamp(double(lastOffset_) - offset, -kMaximumAngle, kMaximumAngle);

    // The first event of a drag (or a jump by a programmatic scroll) measures against the rest
    // offset 0 and would throw the pins to the full angle.
    if (lastAngles_.size() < 2)
        Util::logFlurryEventFromMethod(QStringLiteral("scrollViewDidScroll:"), this, 1);
    else if ((lastAngles_[1] == 0 || lastOffset_ == 0) && std::abs(angle) == kMaximumAngle)
        angle = 0;

    // The angle never moves in the same direction on two events in a row, so a steady drag eases
    // the pins over instead of snapping them.
    if (lastAngles_.size() < 2) {
        Util::logFlurryEventFromMethod(QStringLiteral("scrollViewDidScroll:"), this, 2);
    } else {
        const double newest = lastAngles_[0];
        const double older = lastAngles_[1];
        if (newest < older && newest > angle)
            angle = newest;
        else if (newest > older && newest < angle)
            angle = newest;
    }

    swingPins(angle);

    lastOffset_ = float(offset);
    if (lastAngles_.isEmpty())
        Util::logFlurryEventFromMethod(QStringLiteral("scrollViewDidScroll:"), this, 3);
    else
        lastAngles_ = {angle, lastAngles_[0]};
}

void MainViewController::swingPins(double angle)
{
    const QTransform rotation = QTransform().rotate(-angle);
    for (kit::View *subview : scrollLayout_->subviews()) {
        if (qobject_cast<kit::ImageView *>(subview) || qobject_cast<kit::Label *>(subview) || subview == tutorialHand_)
            continue;
        kit::View::animateWithDuration(kSwingDuration, 0, kit::AnimationOption::AllowUserInteraction,
                                       [subview, rotation] { subview->setTransform(rotation); });
    }
}

void MainViewController::scrollViewDidEndDecelerating(kit::ScrollView *)
{
    // At rest every pin stands upright at once, whatever swing was still running.
    for (kit::View *subview : scrollLayout_->subviews()) {
        if (qobject_cast<kit::ImageView *>(subview))
            continue;
        subview->layer()->removeAnimationForKey(QStringLiteral("transform"));
        kit::View::performWithoutAnimation([subview] { subview->setTransform(QTransform()); });
    }
    lastOffset_ = 0;
    lastAngles_ = {0, 0};
}

void MainViewController::scrollViewDidEndScrollingAnimation(kit::ScrollView *scrollView)
{
    // Without this the pins would keep the lean of the animation's last step.
    scrollViewDidEndDecelerating(scrollView);
}

void MainViewController::scrollViewDidEndDragging(kit::ScrollView *scrollView, bool decelerate)
{
    if (!decelerate)
        scrollViewDidEndDecelerating(scrollView);
    updateNavigatingArrows();
}

// ---- Pages and arrows --------------------------------------------------------------------------

void MainViewController::pageControlValueDidChange()
{
    const double width = view()->bounds().width();
    scrollLayout_->setContentOffset(QPointF(pageController_->currentPage() * width, 0), true);
    updateNavigatingArrows();
}

void MainViewController::onLeftArrowTap()
{
    pageController_->setCurrentPage(pageController_->currentPage() - 1);
    pageControlValueDidChange();
}

void MainViewController::onRightArrowTap()
{
    pageController_->setCurrentPage(pageController_->currentPage() + 1);
    pageControlValueDidChange();
}

void MainViewController::updateNavigatingArrows()
{
    imageLeftArrow_->setHidden(false);
    imageRightArrow_->setHidden(false);
    const int page = pageController_->currentPage();
    if (page == 0)
        imageLeftArrow_->setHidden(true);
    if (pageController_->numberOfPages() == page + 1)
        imageRightArrow_->setHidden(true);
}

kit::Button *MainViewController::scrollToPinButton(kit::Button *pin)
{
    const double width = kit::Device::screenSize().width();
    int page = 0;
    if (pin && pin->superview() && pin->superview()->superview()) {
        // The left edge of the container as laid out, whatever angle it leans at now.
        const kit::Layer *container = pin->superview()->superview()->layer();
        const double left = container->position().x() - container->anchorPoint().x() * container->bounds().width();
        page = int(left / width);
    }
    scrollLayout_->setContentOffset(QPointF(page * width, 0));
    pageController_->setCurrentPage(page);
    updateNavigatingArrows();
    return pin;
}

kit::Button *MainViewController::scrollToCategoryWithId(int categoryId)
{
    auto *pin = qobject_cast<kit::Button *>(scrollLayout_->viewWithTag(categoryId + 99));
    return scrollToPinButton(pin);
}
