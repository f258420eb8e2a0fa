#pragma once

#include "shell/PlaceholderViewController.h"

#include <QPointer>

class AccountViewControllerDelegate;

// The account screen: log-in, or sign-up when `signUp` is set. Its forms come later; for now the
// placeholder screen under the tab's title ("LOGIN_POPUP_CREATE_ACCOUNT" or "LOGIN_POPUP_LOGIN"),
// closed by its close button. Main thread only.
class AccountViewController : public PlaceholderViewController
{
    Q_OBJECT
public:
    AccountViewController();

    // Weak: the opener outlives the screen it presented.
    AccountViewControllerDelegate *delegate() const { return delegate_; }
    void setDelegate(AccountViewControllerDelegate *delegate) { delegate_ = delegate; }
    bool signUp() const { return signUp_; }
    // Chooses the tab the screen opens on; set before it is shown.
    void setSignUp(bool signUp);

private:
    AccountViewControllerDelegate *delegate_ = nullptr;
    bool signUp_ = false;
};
