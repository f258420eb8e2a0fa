#include "progress/profile/ZentraUserProfileView.h"

ZentraUserProfileView::ZentraUserProfileView() = default;

ZentraUserProfileView::~ZentraUserProfileView() = default;

void ZentraUserProfileView::loadView() {}

void ZentraUserProfileView::close()
{
    if (delegate_)
        delegate_->zentraUserProfileViewDidClose(this);
}
