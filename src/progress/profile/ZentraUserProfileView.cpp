#include "progress/profile/ZentraUserProfileView.h"

ZentraUserProfileView::ZentraUserProfileView() = default;

ZentraUserProfileView::~ZentraUserProfileView() = default;

void ZentraUserProfileView::loadView() {}

void ZentraUserProfileView::close()
{
    if (delegate_)
        delegate_->zentraUserProfileViewDidClose(this);
}
void ZentraUserProfileView::loadLanguages() {}
kit::ImageView *ZentraUserProfileView::getLanguageImageViewWithConfig(const LanguageConfig &) { return nullptr; }
void ZentraUserProfileView::updateView() {}
void ZentraUserProfileView::setConnecting(bool connecting) { isConnecting_ = connecting; }
void ZentraUserProfileView::sendConnectRequest() {}
void ZentraUserProfileView::onBackgroundTap() { close(); }
void ZentraUserProfileView::onCloseTap() { close(); }
void ZentraUserProfileView::onConnectTap() { if (!isConnecting_) sendConnectRequest(); }
double ZentraUserProfileView::languageFlagSide() { return 30; }
double ZentraUserProfileView::languageFlagGap() { return 10; }
int ZentraUserProfileView::languagesPerRow() { return 9; }
