// Facebook and Google identities handed to the server.
#include "server/UserManager.h"

// ---- Not built yet: each reports the generic error ----

void UserManager::connectWithFacebookInDoviri(CompletionBlock, ErrorMessageBlock error) { callErrorBlock(std::move(error)); }

void UserManager::logInWithGoogleFromViewController(kit::ViewController *, CompletionBlock) {}

void UserManager::connectWithGoogleInDoviri(const QString &, CompletionBlock, ErrorMessageBlock error) { callErrorBlock(std::move(error)); }

std::optional<kit::FacebookAccount::Profile> UserManager::getFacebookProfile() const { return kit::FacebookAccount::currentProfile(); }

void UserManager::logOutFromFacebook() { facebookLoginManager_.logOut(); }

void UserManager::logOutFromGoogle() { googleSignInManager().signOut(); }
