// Facebook and Google identities handed to the server: a guest signs in with them, a registered
// account connects them.
#include "server/UserManager.h"

#include "store/AlertViewKVXUtilities.h"
#include "store/MultiLang.h"
#include "store/Util.h"

#include "kit/screens/ViewController.h"

#include <QJsonObject>

namespace {

// The two routes of one provider and the member its code travels in.
struct IdentityRoute
{
    QString codeKey;
    QString connectEndpoint; // a registered account links the identity
    QString signInEndpoint;  // anyone else becomes the identity's account
};

IdentityRoute facebookRoute()
{
    return {QStringLiteral("facebook_auth_code"), QStringLiteral("user/connect-fb"), QStringLiteral("user/signin-fb")};
}

IdentityRoute googleRoute()
{
    return {QStringLiteral("google_auth_code"), QStringLiteral("user/connect-g"), QStringLiteral("user/signin-g")};
}

// Sends the provider's code to the server and merges the account it answers with. Every failure
// is the generic message; the indicator is the caller's.
void sendIdentity(UserManager &manager, const IdentityRoute &route, const QString &code, UserManager::CompletionBlock success,
                  UserManager::ErrorMessageBlock error)
{
    const bool registered = manager.isUserLoggedInDoviri();
    QVariantMap parameters{{route.codeKey, code}};
    parameters.insert(manager.getApiInstallationParameters());
    if (!registered) {
        parameters.insert(QStringLiteral("mother_lang"), MultiLang::getMotherLanguage());
        parameters.insert(QStringLiteral("target_lang"), MultiLang::getTargetLanguage());
        parameters.insert(QStringLiteral("difficulty"), 1);
        parameters.insert(QStringLiteral("installation_analytics"), manager.getReducedInstallationAnalyticsParameters());
    }

    RequestConfig config;
    config.type = 1;
    config.endpoint = registered ? route.connectEndpoint : route.signInEndpoint;
    config.parameters = std::move(parameters);
    config.success = [&manager, success, error](const QVariant &reply) {
        // A refusal signed nobody in.
        if (reply.toJsonObject().contains(QStringLiteral("errors"))) {
            manager.callErrorBlock(error);
            return;
        }
        manager.logInWithAccountReply(reply, success, error);
    };
    config.error = [&manager, error](const RequestError &) { manager.callErrorBlock(error); };
    manager.createApiRequest(config);
}

} // namespace

// ---- Facebook ----------------------------------------------------------------------------------

void UserManager::connectWithFacebookInDoviri(CompletionBlock success, ErrorMessageBlock error)
{
    connectWithFacebook(std::move(success), std::move(error), false);
}

void UserManager::connectWithFacebook(CompletionBlock success, ErrorMessageBlock error, bool synced)
{
    if (!Util::isInternetConnectionActive()) {
        // The log-in that led here put the indicator up and hears nothing more: take it down.
        Util::hideIndicator();
        KVXUtilities::internetErrorAlertView()->show();
        return;
    }
    if (uploadsTransientProgressFirst(nullptr, synced,
                                      [this, success, error](bool afterSync) { connectWithFacebook(success, error, afterSync); }))
        return;
    const std::optional<kit::FacebookAccount::AccessToken> token = kit::FacebookAccount::currentAccessToken();
    sendIdentity(*this, facebookRoute(), token ? token->tokenString : QString(), std::move(success), std::move(error));
}

std::optional<kit::FacebookAccount::Profile> UserManager::getFacebookProfile() const { return kit::FacebookAccount::currentProfile(); }

void UserManager::logOutFromFacebook() { facebookLoginManager_.logOut(); }

// ---- Google ------------------------------------------------------------------------------------

void UserManager::logInWithGoogleFromViewController(kit::ViewController *viewController, CompletionBlock completion)
{
    if (!Util::isInternetConnectionActive()) {
        KVXUtilities::internetErrorAlertView()->show();
        return;
    }
    setGoogleSignInCompleteBlock(std::move(completion));
    Util::showIndicator(viewController ? viewController->view() : nullptr);
    kit::GoogleSignIn &google = googleSignInManager();
    google.setPresentingViewController(viewController);
    google.signOut();
    google.signIn();
}

void UserManager::signIn(kit::GoogleSignIn &, const std::optional<kit::GoogleUser> &user, const QString &error)
{
    if (!user || user->serverAuthCode.isEmpty()) {
        // The completion stays for a later sign-in, which replaces it.
        qInfo("%s", qPrintable(QStringLiteral("Google: the sign-in ended without a server code: %1")
                                   .arg(error.isEmpty() ? QStringLiteral("no reason given") : error)));
        Util::hideIndicator();
        KVXUtilities::errorAlertView()->show();
        return;
    }
    connectWithGoogleInDoviri(
        user->serverAuthCode,
        [this] {
            Util::hideIndicator();
            // Taken under the lock, so that it runs once however the answers interleave.
            if (const std::function<void()> completion = takeGoogleSignInCompleteBlock())
                completion();
        },
        [](const QString &, const std::optional<RequestError> &) {
            Util::hideIndicator();
            KVXUtilities::errorAlertView()->show();
        });
}

void UserManager::connectWithGoogleInDoviri(const QString &serverAuthCode, CompletionBlock success, ErrorMessageBlock error)
{
    connectWithGoogle(serverAuthCode, std::move(success), std::move(error), false);
}

void UserManager::connectWithGoogle(const QString &serverAuthCode, CompletionBlock success, ErrorMessageBlock error, bool synced)
{
    if (!Util::isInternetConnectionActive()) {
        Util::hideIndicator();
        KVXUtilities::internetErrorAlertView()->show();
        return;
    }
    if (uploadsTransientProgressFirst(nullptr, synced, [this, serverAuthCode, success, error](bool afterSync) {
            connectWithGoogle(serverAuthCode, success, error, afterSync);
        }))
        return;
    sendIdentity(*this, googleRoute(), serverAuthCode, std::move(success), std::move(error));
}

void UserManager::logOutFromGoogle() { googleSignInManager().signOut(); }
