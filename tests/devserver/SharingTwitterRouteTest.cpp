// Twitter's status update as the local server serves it: kept and answered 201 with its id, the
// "forbidden" fault's 403 that keeps nothing, and a request without a status.

#include "devserver/Server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>
#include <gtest/gtest.h>

using namespace devserver;

namespace {

class TwitterRoute : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QString error;
        ASSERT_TRUE(server.open(&error)) << error.toStdString();
    }
    // Sends the form as it is given, so callers percent-encode their values: a bare & in a status
    // would end the field there.
    Reply post(const QByteArray &form)
    {
        Request request;
        request.method = "POST";
        request.path = QStringLiteral("/1.1/statuses/update.json");
        request.headers = {{"content-type", "application/x-www-form-urlencoded"}};
        request.body = form;
        return server.handle(request);
    }
    // Ordered by id, so the list can be compared with an expected one element by element.
    QStringList kept()
    {
        QStringList statuses;
        for (const auto &row : server.store().query(QStringLiteral("SELECT status FROM twitter_status ORDER BY id")))
            statuses << row.value(QStringLiteral("status"));
        return statuses;
    }

    Server server{Options{.memory = true}};
};

TEST_F(TwitterRoute, AStatusIsKeptAndAnsweredWithItsId)
{
    const QString status = QStringLiteral("I learn German with @ZentraApp! 100% & more https://apps.example/zentra?id=1");
    // The encoding turns & into %26 and % into %25. The stored text has to equal the status before
    // encoding, which shows that it was decoded exactly once.
    const Reply reply = post("status=" + QUrl::toPercentEncoding(status));
    ASSERT_EQ(reply.status, 201) << reply.body.toStdString();
    const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
    EXPECT_FALSE(answer.value(QStringLiteral("id_str")).toString().isEmpty());
    EXPECT_EQ(kept(), QStringList{status});
}

TEST_F(TwitterRoute, RefusalsKeepNothing)
{
    // The count of 1 lets the fault act on the next post alone, so the 400 for the empty status
    // further down is the route's own answer.
    server.faults().set(QStringLiteral("/1.1/statuses/update.json"), QStringLiteral("forbidden"), 1);
    const Reply forbidden = post("status=hello");
    EXPECT_EQ(forbidden.status, 403);
    EXPECT_EQ(QJsonDocument::fromJson(forbidden.body).object().value(QStringLiteral("errors")).toArray().first().toObject().value(QStringLiteral("code")).toInt(),
              187);
    const Reply empty = post("status=");
    EXPECT_EQ(empty.status, 400);
    // Checked before the last post, which does keep a row.
    EXPECT_TRUE(kept().isEmpty());
    EXPECT_EQ(post("status=again").status, 201) << "the fault acted once";
}

} // namespace
