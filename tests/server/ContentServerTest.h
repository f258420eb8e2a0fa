#pragma once

// The user manager against the local server with its fixture content: the learner studies English
// (1, whose category archives the server holds) from German (2), online, with the test's own Basic
// value.

#include "ServerTestSupport.h"

#include "server/Deployment.h"
#include "server/ServerAddresses.h"
#include "store/Util.h"
#include "support/Deadline.h"
#include "support/DevServerFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QUrlQuery>

namespace servertest {

inline const QString kContentBasic = QStringLiteral("Basic Y29udGVudC10ZXN0OnNlY3JldA==");

class ContentServerTest : public ServerTest
{
protected:
    ContentServerTest()
        : server_(devserver::Options{.basicAuthorization = kContentBasic.toLatin1()})
    {
    }

    void SetUp() override
    {
        ServerTest::SetUp();
        MultiLang::setMotherLanguage(2);
        MultiLang::setTargetLanguage(1);
        MultiLang::loadActiveTargetLanguages();
        ASSERT_TRUE(server_.started());
        ServerAddresses::setServerOverride(QUrl(server_.baseUrl()));
        Deployment::Values deployment;
        deployment.basicAuthorization = kContentBasic;
        Deployment::setValues(deployment);
        manager().setRequestTimeout(std::chrono::milliseconds(3000));
        Util::setInternetConnectionActive(true);
    }
    void TearDown() override
    {
        manager().setRequestTimeout(UserManager::defaultRequestTimeout);
        ServerAddresses::resetServerOverride();
        Deployment::reload();
        ServerTest::TearDown();
    }

    static UserManager &manager() { return UserManager::sharedManager(); }
    devserver::Server &server() { return server_.server(); }

    // The requests the server received for a path below "/v1/ios/" (or any path starting with "/").
    QList<QJsonObject> requestsTo(const QString &path)
    {
        const QString full = path.startsWith(QLatin1Char('/')) ? path : QStringLiteral("/v1/ios/") + path;
        QList<QJsonObject> found;
        for (const QJsonValue &entry : server().receivedRequests())
            if (entry.toObject().value(QStringLiteral("path")).toString() == full)
                found << entry.toObject();
        return found;
    }
    static QUrlQuery queryOf(const QJsonObject &request) { return QUrlQuery(request.value(QStringLiteral("query")).toString()); }
    static QString headerOf(const QJsonObject &request, const char *name)
    {
        const QJsonValue value = request.value(QStringLiteral("headers")).toObject().value(QLatin1String(name));
        return value.isUndefined() ? QString() : value.toString();
    }

    // Waits for the server's replies and the blocks the main queue then runs on the app's clock.
    template <typename Done>
    bool settle(Done done, int milliseconds = 10000)
    {
        return waitFor(
            [&] {
                clock_.advance(0);
                return done();
            },
            milliseconds);
    }
    void settleFor(int milliseconds) { settle([] { return false; }, milliseconds); }

    DevServerFixture server_;
};

} // namespace servertest
