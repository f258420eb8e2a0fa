#pragma once

#include "server/Profile.h"
#include "server/RequestConfig.h"
#include "server/User.h"

#include <QPointer>
#include <chrono>
#include <functional>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

// Who the learner is: the account record and the profile of the current target language, with the
// questions screens ask about them, and the builder every request to the server goes through.
class UserManager
{
public:
    static UserManager &sharedManager();

    // Start-up, after the user database is open: loads the current records and counts one more
    // session.
    void loadManager();

    // The loaded records; null when none is stored.
    User *currentUser() { return currentUser_ ? &*currentUser_ : nullptr; }
    Profile *currentProfile() { return currentProfile_ ? &*currentProfile_ : nullptr; }
    void setCurrentUser(std::optional<User> user) { currentUser_ = std::move(user); }
    void setCurrentProfile(std::optional<Profile> profile) { currentProfile_ = std::move(profile); }

    // A current user with a server key.
    bool isUserUploaded() const;
    bool isUserDirty() const;
    // The current user is a registered account (state 1), not a guest.
    bool isUserLoggedInDoviri() const;
    // The current profile's difficulty (1 to 3), 0 without a profile.
    int getDifficultyLevel() const;
    // The points of every stored profile.
    int getTotalScore() const;

    // The guest user, only when the user table is empty.
    void createDefaultUser();
    // The stored profile of the language or a new one, given the difficulty, saved and made current.
    void createProfileWithTargetLanguage(int language, int difficulty);
    // A current profile after a server reply was merged: the current language's, else the last
    // stored one of an active language, else a new one; its language becomes the current one.
    void createDefaultProfile();

    // Start of the last user-data sync (seconds since 1970), 0 before the first.
    double lastUserDataSyncTimestamp() const { return lastUserDataSyncTimestamp_; }
    void setLastUserDataSyncTimestamp(double timestamp) { lastUserDataSyncTimestamp_ = timestamp; }

    // Forgets the loaded records and timestamps (a restart in tests).
    void reset();

    // ---- Requests to the server (UserManagerRequests.cpp) -------------------------------------
    // Every exchange with the server goes through these two. Main thread only: replies arrive,
    // and the config's blocks run, on the main thread.
    //
    // An API request: the URL of the endpoint (ServerAddresses), the Cookie "auth_key=<key>;" of
    // the current user (empty without a key), Authorization only from `basicAuthorization`, and
    // the body by `type` (GET query, POST JSON, multipart POST with pictures). A transport error,
    // a status outside 200 to 299 or a body that is not JSON reaches `error`; else `success` gets
    // the QJsonObject or QJsonArray.
    void createApiRequest(const RequestConfig &config);
    // A GET of `fullURL` without the app's headers: `progress` follows it, `success` gets the raw
    // bytes. The caller may keep the reply to abort() the download (its `error` then runs).
    QPointer<QNetworkReply> createResourcesRequest(const RequestConfig &config);

    using CompletionBlock = std::function<void()>;
    using ErrorMessageBlock = std::function<void(const QString &messageKey, const std::optional<RequestError> &error)>;
    // These queue the block on the main queue, never run it inside the call; nothing for a null
    // block or a null key. The short forms use "DIALOGUE_MESSAGE_ERROR" and no error.
    void callCompletionBlock(CompletionBlock block) const;
    void callErrorBlock(ErrorMessageBlock block, const QString &messageKey, const std::optional<RequestError> &error) const;
    void callErrorBlock(ErrorMessageBlock block) const;
    void callErrorBlock(ErrorMessageBlock block, const QString &messageKey) const;
    void callErrorBlock(ErrorMessageBlock block, const RequestError &error) const;

    // Seconds since 1970 on the app's clock, with the fraction.
    static double getCurrentTimestamp();
    // {"_": now}: added to GET requests so that no cache answers them.
    static QVariantMap getApiCacheInvalidationParameters();
    // The characters an auth key keeps unescaped in the Cookie; every other byte of its UTF-8
    // is percent-escaped.
    static QByteArray cookiePercentEscapeAllowedCharacterSet();
    // The Cookie value for an auth key: "auth_key=<escaped key>;", empty for a null or empty key.
    static QByteArray cookieValueForAuthKey(const QString &authKey);

    // The two sessions, made on first use: the API's and the file downloads'.
    QNetworkAccessManager *apiSessionManager();
    QNetworkAccessManager *resourcesSessionManager();
    // A transfer with no data for this long fails (60 seconds); tests shorten it.
    static constexpr std::chrono::milliseconds defaultRequestTimeout{60000};
    void setRequestTimeout(std::chrono::milliseconds timeout);
    std::chrono::milliseconds requestTimeout() const { return requestTimeout_; }
    // ---- end of the requests ------------------------------------------------------------------

private:
    UserManager() = default;

    std::optional<User> currentUser_;
    std::optional<Profile> currentProfile_;
    double lastUserDataSyncTimestamp_ = 0;

    // Requests (UserManagerRequests.cpp).
    QPointer<QNetworkAccessManager> apiSessionManager_;
    QPointer<QNetworkAccessManager> resourcesSessionManager_;
    std::chrono::milliseconds requestTimeout_ = defaultRequestTimeout;
};
