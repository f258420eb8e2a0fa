/*
 * Keeps a list of accounts that callers add and sends web requests on behalf of one of them.
 * Access is decided purely by whether an account of the asked type is in the list. Requests are
 * noted in the store before they are sent, and results of both kinds reach their handlers through
 * the main queue, never from within the call itself.
 */
#include "kit/services/AccountStore.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/services/ServiceNetwork.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrlQuery>

namespace kit {

const QString AccountStore::twitterAccountType = QStringLiteral("twitter");

AccountStore &AccountStore::shared()
{
    static AccountStore instance;
    return instance;
}

void AccountStore::requestAccessToAccountsWithType(const QString &accountType, AccessHandler handler)
{
    bool granted = false;
    {
        Locker lock(*this);
        record(QStringLiteral("requestAccessToAccountsWithType"), {accountType});
        for (const Account &account : accounts_)
            granted = granted || account.accountType == accountType;
    }
    const QString error = granted ? QString() : QStringLiteral("No %1 account is set up on this device").arg(accountType);
    if (handler)
        DispatchQueue::main().async([handler = std::move(handler), granted, error] { handler(granted, error); });
}

QList<AccountStore::Account> AccountStore::accountsWithAccountType(const QString &accountType) const
{
    Locker lock(*this);
    QList<Account> found;
    for (const Account &account : accounts_)
        if (account.accountType == accountType)
            found << account;
    return found;
}

void AccountStore::addAccount(const Account &account)
{
    Locker lock(*this);
    accounts_ << account;
}

void AccountStore::noteRequest(const QString &method, const QUrl &url, const QVariantMap &parameters)
{
    Locker lock(*this);
    record(QStringLiteral("performRequest"), {method, url, parameters});
}

void SocialRequest::perform(const AccountStore::Account &account, Method method, const QUrl &url, const QVariantMap &parameters,
                            Handler handler)
{
    QUrl target = url;
    // An account with a host redirects the request there: scheme, host and port are replaced while
    // the path stays. A host without a port yields -1, which clears any port the URL had.
    if (!account.host.isEmpty()) {
        target.setScheme(account.host.scheme());
        target.setHost(account.host.host());
        target.setPort(account.host.port());
    }
    QUrlQuery form;
    // Values are encoded by hand because QUrlQuery leaves a plus sign alone and form decoding
    // reads it as a space: "a+b" goes out as "a%2Bb".
    for (auto parameter = parameters.constBegin(); parameter != parameters.constEnd(); ++parameter)
        form.addQueryItem(parameter.key(), QString::fromLatin1(QUrl::toPercentEncoding(parameter.value().toString())));
    // Noted before the query is attached, so a GET is recorded with its parameters beside the URL
    // and not in it.
    AccountStore::shared().noteRequest(method == Method::Post ? QStringLiteral("POST") : QStringLiteral("GET"), target, parameters);

    QNetworkReply *reply = nullptr;
    if (method == Method::Post) {
        QNetworkRequest request = serviceRequest(target);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
        reply = serviceNetwork().post(request, form.query(QUrl::FullyEncoded).toUtf8());
    } else {
        // Replaces any query already in the URL; a POST keeps that query and carries the
        // parameters in its body.
        target.setQuery(form);
        reply = serviceNetwork().get(serviceRequest(target));
    }
    QObject::connect(reply, &QNetworkReply::finished, reply, [reply, handler = std::move(handler)] {
        reply->deleteLater();
        const QByteArray data = reply->readAll();
        // With no HTTP answer the attribute is unset and converts to 0. A 404 therefore reaches
        // the handler as status 404 with an empty error.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An HTTP status is an answer; only a transfer that got none is an error here.
        const QString error = status == 0 ? reply->errorString() : QString();
        if (handler)
            DispatchQueue::main().async([handler, data, status, error] { handler(data, status, error); });
    });
}

} // namespace kit
