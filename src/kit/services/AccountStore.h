#pragma once

#include "kit/services/ServiceRecord.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <QVariantMap>
#include <functional>

namespace kit {

// The device's store of the learner's social-network accounts. The desktop keeps none: an access
// request is recorded ("requestAccessToAccountsWithType") and, without an account of the type, refused
// as on a device where the learner added none. Tests add accounts; an account's host is where its
// requests go (the local server in tests). Forgotten with the data folder. Answers come on the main
// queue, never inside the call.
class AccountStore : public ServiceRecord
{
public:
    static const QString twitterAccountType; // "twitter"

    struct Account
    {
        QString accountType;
        QString username;
        QUrl host; // scheme, host and port its requests are sent to
    };

    static AccountStore &shared();

    using AccessHandler = std::function<void(bool granted, const QString &error)>;
    void requestAccessToAccountsWithType(const QString &accountType, AccessHandler handler);
    // In the order they were added.
    QList<Account> accountsWithAccountType(const QString &accountType) const;

    // Tests.
    void addAccount(const Account &account);

private:
    friend class SocialRequest;
    AccountStore() = default;
    void noteRequest(const QString &method, const QUrl &url, const QVariantMap &parameters);
    void startAfresh() override { accounts_.clear(); }
    QList<Account> accounts_;
};

// One request to a social network's web API on behalf of an account of the store: a real HTTP
// request to the URL's path on the account's host, parameters form-encoded. Recorded in the
// account store's record ("performRequest"). Main thread only.
class SocialRequest
{
public:
    enum class Method { Get, Post };

    // `data` is empty when the answer had no body; `status` is 0 when no answer came (then
    // `error` says why). Runs on the main queue.
    using Handler = std::function<void(const QByteArray &data, int status, const QString &error)>;

    static void perform(const AccountStore::Account &account, Method method, const QUrl &url, const QVariantMap &parameters,
                        Handler handler);
};

} // namespace kit
