// E-mail accounts: log-in, saved credentials, sign-up, profile update, password reset, log-out.
#include "server/UserManager.h"

#include "store/AlertViewKVXUtilities.h"
#include "store/MultiLang.h"
#include "store/Util.h"

#include "kit/screens/AlertView.h"
#include "kit/screens/ViewController.h"

void UserManager::logInWithSharedWebCredentialsFromViewController(kit::ViewController *controller, CompletionBlock success,
                                                                  ErrorMessageBlock error)
{
    Q_UNUSED(success);
    if (!Util::isInternetConnectionActive()) {
        Util::hideIndicator();
        KVXUtilities::internetErrorAlertView()->show();
        return;
    }
    if (!controller) {
        Util::hideIndicator();
        return;
    }
    // No saved web credentials exist on this platform: nothing can be chosen, and the learner
    // types the account on the account screen instead.
    qInfo("Log-in: no saved credential chosen");
    callErrorBlock(std::move(error), QStringLiteral("DIALOGUE_MESSAGE_ERROR"), std::nullopt);
}

void UserManager::logOutFromDoviriFromViewController(kit::ViewController *controller, CompletionBlock success)
{
    logOutFromViewController(controller, std::move(success), false);
}

void UserManager::logOutFromViewController(QPointer<kit::ViewController> controller, CompletionBlock success, bool synced)
{
    if (controller)
        Util::showIndicator(controller->view(), false);
    if (isUserWithUnsyncedProgress()) {
        const auto failed = [] {
            Util::hideIndicator();
            KVXUtilities::errorAlertView()->show();
        };
        if (synced) {
            failed();
            return;
        }
        if (!Util::isInternetConnectionActive()) {
            Util::hideIndicator();
            KVXUtilities::internetErrorAlertView()->show();
            return;
        }
        syncUserDataFromFreshStart(false, true, [this, controller, success] { logOutFromViewController(controller, success, true); },
                                   failed);
        return;
    }
    auto alert = kit::AlertView::make(MultiLang::localizedStringForKey(QStringLiteral("APP_QUIT")), QString(),
                                      MultiLang::localizedStringForKey(QStringLiteral("MESSAGE_CANCEL")),
                                      {MultiLang::localizedStringForKey(QStringLiteral("MESSAGE_OK"))});
    const int cancel = alert->cancelButtonIndex();
    alert->setClickedHandler([this, cancel, success](int index) {
        if (index == cancel) {
            Util::hideIndicator();
            return;
        }
        logOut();
        Util::hideIndicator();
        callCompletionBlock(success);
    });
    alert->show();
}

// ---- Not built yet: each reports the generic error ----

void UserManager::logInWithDoviriFromViewController(kit::ViewController *, const LogInUser *, CompletionBlock, ErrorMessageBlock error)
{
    callErrorBlock(std::move(error));
}

void UserManager::signUpWithDoviriFromViewController(kit::ViewController *, const SignUpUser *, CompletionBlock, ErrorMessageBlock error)
{
    callErrorBlock(std::move(error));
}

void UserManager::updateProfileInDoviriFromViewController(kit::ViewController *, const UpdateProfileUser *, CompletionBlock,
                                                          ErrorMessageBlock error)
{
    callErrorBlock(std::move(error));
}

void UserManager::resetPasswordInDoviriFromViewController(kit::ViewController *, const QString &, CompletionBlock, ErrorMessageBlock error)
{
    callErrorBlock(std::move(error));
}

void UserManager::updateSharedWebCredentials(const QString &, const QString &) {}
