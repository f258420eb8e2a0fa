#include "server/screens/AccountViewController.h"

namespace {
QString titleKeyFor(bool signUp) { return signUp ? QStringLiteral("LOGIN_POPUP_CREATE_ACCOUNT") : QStringLiteral("LOGIN_POPUP_LOGIN"); }
} // namespace

AccountViewController::AccountViewController() : PlaceholderViewController(titleKeyFor(false)) {}

void AccountViewController::setSignUp(bool signUp)
{
    signUp_ = signUp;
    setTitleKey(titleKeyFor(signUp));
}
