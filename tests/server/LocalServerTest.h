#pragma once

// The user manager against the local server: a migrated user database (ServerTest), the server on
// a free loopback port with every address pointed at it, online. The request time-out stays the
// app's own: the server runs on this thread and syncs its store to disk, so on a loaded machine an
// answer can take seconds, and a shorter time-out would report a request the server answered as
// failed. Replies arrive through the event loop; the blocks the user manager then queues run on the
// app's (virtual) clock, so the waits (support/Deadline.h) run what is due on it.

#include "ServerTestSupport.h"

#include "server/ServerAddresses.h"
#include "store/Util.h"
#include "support/Deadline.h"
#include "support/DevServerFixture.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <algorithm>

namespace servertest {

class LocalServerTest : public ServerTest
{
protected:
    explicit LocalServerTest(devserver::Options options = {.memory = true})
        : server_(std::move(options))
    {
    }

    void SetUp() override
    {
        ServerTest::SetUp();
        ASSERT_TRUE(server_.started());
        ServerAddresses::setServerOverride(QUrl(server_.baseUrl()));
        Util::setInternetConnectionActive(true);
    }
    void TearDown() override
    {
        // A test of the time-out itself sets a short one; the next test starts with the app's own.
        manager().setRequestTimeout(UserManager::defaultRequestTimeout);
        ServerAddresses::resetServerOverride();
        ServerTest::TearDown();
    }

    static UserManager &manager() { return UserManager::sharedManager(); }
    devserver::Server &server() { return server_.server(); }

    // The requests the server received for an endpoint below "/v1/ios/" (or a path starting with
    // "/"), oldest first.
    QList<QJsonObject> requestsTo(const QString &path) { return receivedRequestsTo(server(), path); }
    // The learning-unit logs (attempts) the server received, oldest first.
    QList<QJsonObject> sentLogs() { return receivedLearningUnitLogs(server()); }
    // The JSON body of the last request to the endpoint; empty without one.
    QJsonObject lastBody(const QString &path)
    {
        const QList<QJsonObject> found = requestsTo(path);
        return found.isEmpty() ? QJsonObject() : found.last().value(QStringLiteral("body")).toObject();
    }

    // A guest registered at the local server in the given languages (English learning German by
    // default), as a first start makes one; the requests it took are forgotten.
    void registerGuest(int mother = 1, int target = 2)
    {
        bool done = false;
        manager().createGuestUserWithMotherLanguage(mother, target, [&] { done = true; }, [&] { done = true; });
        ASSERT_TRUE(settleOn(clock_, [&] { return done; }));
        ASSERT_TRUE(manager().isUserUploaded());
        server().clearReceivedRequests();
    }

    DevServerFixture server_;
};

} // namespace servertest
