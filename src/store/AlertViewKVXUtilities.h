#pragma once

#include "kit/screens/AlertView.h"

#include <memory>

// Ready-made one-button alerts in the current mother language, for the messages of every screen.
// Each returns a new alert that is not shown yet, with no delegate and one cancel button titled
// with the text of "MESSAGE_OK"; the caller shows it. A key without a text shows the key itself.
namespace KVXUtilities {

std::shared_ptr<kit::AlertView> alertViewWithTitle(const QString &title, const QString &message);
// No title.
std::shared_ptr<kit::AlertView> alertViewWithMessage(const QString &message);
// No title; the message is the text of `key`.
std::shared_ptr<kit::AlertView> alertViewWithLocalizedMessage(const QString &key);
std::shared_ptr<kit::AlertView> errorAlertView();
std::shared_ptr<kit::AlertView> internetErrorAlertView();
std::shared_ptr<kit::AlertView> facebookLogInErrorAlertView();
// The general success message, after a share or an invitation.
std::shared_ptr<kit::AlertView> successAlertView();

} // namespace KVXUtilities
