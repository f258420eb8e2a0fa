#include "kit/services/SocialLogin.h"

#include "kit/foundation/NotificationCenter.h"
#include "kit/foundation/UserDefaults.h"

namespace kit {

namespace {

const QString kTokenKey = QStringLiteral("kit.facebook.accessToken");
const QString kProfileKey = QStringLiteral("kit.facebook.profile");

} // namespace

const QString FacebookAccount::profileDidChangeNotification = QStringLiteral("FacebookProfileDidChangeNotification");

std::optional<FacebookAccount::AccessToken> FacebookAccount::currentAccessToken()
{
    const QVariantMap stored = UserDefaults::standard().dictionaryForKey(kTokenKey);
    const QString token = stored.value(QStringLiteral("token")).toString();
    if (token.isEmpty())
        return std::nullopt;
    return AccessToken{token, stored.value(QStringLiteral("permissions")).toStringList(), stored.value(QStringLiteral("userId")).toString()};
}

void FacebookAccount::setCurrentAccessToken(const std::optional<AccessToken> &token)
{
    if (!token) {
        UserDefaults::standard().removeObjectForKey(kTokenKey);
        return;
    }
    UserDefaults::standard().setObject(QVariantMap{{QStringLiteral("token"), token->tokenString},
                                                   {QStringLiteral("permissions"), token->permissions},
                                                   {QStringLiteral("userId"), token->userId}},
                                       kTokenKey);
}

std::optional<FacebookAccount::Profile> FacebookAccount::currentProfile()
{
    const QVariantMap stored = UserDefaults::standard().dictionaryForKey(kProfileKey);
    const QString userId = stored.value(QStringLiteral("userId")).toString();
    if (userId.isEmpty())
        return std::nullopt;
    return Profile{userId, stored.value(QStringLiteral("name")).toString()};
}

void FacebookAccount::setCurrentProfile(const std::optional<Profile> &profile)
{
    if (currentProfile() == profile)
        return;
    if (profile)
        UserDefaults::standard().setObject(QVariantMap{{QStringLiteral("userId"), profile->userId}, {QStringLiteral("name"), profile->name}},
                                           kProfileKey);
    else
        UserDefaults::standard().removeObjectForKey(kProfileKey);
    NotificationCenter::defaultCenter().post(profileDidChangeNotification, notificationSender());
}

QObject *FacebookAccount::notificationSender()
{
    static QObject sender;
    return &sender;
}

void FacebookLoginManager::logOut()
{
    FacebookAccount::setCurrentAccessToken(std::nullopt);
    FacebookAccount::setCurrentProfile(std::nullopt);
}

GoogleSignIn &GoogleSignIn::sharedInstance()
{
    static GoogleSignIn instance;
    return instance;
}

} // namespace kit
