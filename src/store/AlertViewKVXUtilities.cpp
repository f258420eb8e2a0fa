/*
 * Builds one-button alerts through a single chain: the message-only and localized forms end in
 * alertViewWithTitle, which alone makes the alert and adds its button. The fixed alerts look up
 * their texts on every call and keep nothing between calls.
 */
#include "store/AlertViewKVXUtilities.h"

#include "store/MultiLang.h"
#include "store/ScreenResources.h"

namespace KVXUtilities {

namespace {
using ScreenResources::text;
} // namespace

std::shared_ptr<kit::AlertView> alertViewWithTitle(const QString &title, const QString &message)
{
    return kit::AlertView::make(title, message, text("MESSAGE_OK"));
}

std::shared_ptr<kit::AlertView> alertViewWithMessage(const QString &message)
{
    return alertViewWithTitle(QString(), message);
}

std::shared_ptr<kit::AlertView> alertViewWithLocalizedMessage(const QString &key)
{
    // The key is looked up here, so finished text belongs in alertViewWithMessage instead.
    return alertViewWithMessage(MultiLang::localizedStringForKey(key));
}

std::shared_ptr<kit::AlertView> errorAlertView()
{
    return alertViewWithMessage(text("DIALOGUE_MESSAGE_ERROR"));
}

std::shared_ptr<kit::AlertView> internetErrorAlertView()
{
    return alertViewWithMessage(text("MESSAGE_NO_INTERNET_CONNECTION"));
}

std::shared_ptr<kit::AlertView> facebookLogInErrorAlertView()
{
    // The only fixed alert with a title, so it skips the message-only form.
    return alertViewWithTitle(text("SLIDE_MESSAGE_FB_SETTING_DENIED_TITLE"), text("SLIDE_MESSAGE_FB_SETTING_DENIED_BODY"));
}

std::shared_ptr<kit::AlertView> successAlertView()
{
    // "Done, thank you!" reads right after a share or an invitation and exists in every language.
    return alertViewWithMessage(text("IAP_PURCHASE_SUCCESS"));
}

} // namespace KVXUtilities
