#pragma once

// The account operations of the user manager against the local server, from a screen in a window
// (its view carries the activity overlay, alerts show over it): accounts and identity tokens made
// at the server in-process, the blocks' outcome, the alerts and the overlay.

#include "LocalServerTest.h"
#include "support/Alerts.h"

#include "server/LogInUser.h"
#include "server/SignUpUser.h"
#include "shell/ControllerManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/MainThread.h"
#include "kit/screens/AlertView.h"
#include "kit/screens/ViewController.h"
#include "kit/services/Analytics.h"
#include "kit/services/SharedWebCredentials.h"
#include "kit/services/SocialLogin.h"
#include "kit/views/Window.h"

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QUrlQuery>

namespace servertest {

// What an operation's blocks said.
struct AccountOutcome
{
    int successes = 0;
    int errors = 0;
    QString messageKey;
    bool errorObject = false;
    bool offMainThread = false;

    bool done() const { return successes + errors > 0; }
};

class AccountServerTest : public LocalServerTest
{
protected:
    void SetUp() override
    {
        LocalServerTest::SetUp();
        useAppResources();
        MultiLang::loadActiveTargetLanguages();
        ControllerManager::sharedManager().resetForTesting();
        manager().setControllerManager(&ControllerManager::sharedManager());
        kit::FacebookAccount::setCurrentAccessToken(std::nullopt);
        kit::FacebookAccount::setCurrentProfile(std::nullopt);
        kit::SharedWebCredentials::shared().clearRecord();
        kit::Analytics::shared().clearRecord();
        // The installation and its facts, as after a first start.
        Installation::createInstallation();
        manager().loadManager();
        window_ = std::make_unique<kit::Window>(kit::Device::Class::Phone);
        screen_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(screen_);
        window_->makeKeyAndVisible();
    }
    void TearDown() override
    {
        dismissAlerts();
        Util::hideIndicator();
        clock_.advance(0.1);
        screen_.reset();
        window_.reset();
        ControllerManager::sharedManager().resetForTesting();
        LocalServerTest::TearDown();
    }

    // ---- The blocks ----------------------------------------------------------------------------

    static UserManager::CompletionBlock successInto(AccountOutcome *outcome)
    {
        return [outcome] {
            ++outcome->successes;
            outcome->offMainThread = outcome->offMainThread || !kit::isOnMainThread();
        };
    }
    static UserManager::ErrorMessageBlock errorInto(AccountOutcome *outcome)
    {
        return [outcome](const QString &key, const std::optional<RequestError> &error) {
            ++outcome->errors;
            outcome->messageKey = key;
            outcome->errorObject = error.has_value();
            outcome->offMainThread = outcome->offMainThread || !kit::isOnMainThread();
        };
    }
    // Until a block ran or an alert shows, then until every request has its answer.
    void finish(const AccountOutcome &outcome)
    {
        EXPECT_TRUE(settleOn(clock_, [&] { return outcome.done() || !kit::AlertView::visibleAlerts().empty(); }));
        EXPECT_TRUE(waitForPendingWork(clock_));
        clock_.advance(0.1);
        EXPECT_FALSE(outcome.offMainThread);
        EXPECT_FALSE(outcome.errorObject) << "the error block gets the key alone";
    }

    // ---- What the learner sees -----------------------------------------------------------------

    bool hasOverlay() const
    {
        for (kit::View *child : screen_->view()->subviews())
            if (!child->isHidden())
                return true;
        return false;
    }
    static QStringList alertMessages()
    {
        QStringList messages;
        for (const auto &alert : kit::AlertView::visibleAlerts())
            messages << (alert->message().isEmpty() ? alert->title() : alert->message());
        return messages;
    }

    // ---- The server, in-process ----------------------------------------------------------------

    devserver::Reply call(const QByteArray &method, const QString &path, const QByteArray &body = {},
                          const QByteArray &contentType = "application/json", const QString &authKey = QString())
    {
        devserver::Request request;
        request.method = method;
        const qsizetype question = path.indexOf(QLatin1Char('?'));
        request.path = question < 0 ? path : path.left(question);
        if (question >= 0)
            request.query = QUrlQuery(path.mid(question + 1));
        request.headers.insert("cookie", UserManager::cookieValueForAuthKey(authKey));
        if (!body.isEmpty())
            request.headers.insert("content-type", contentType);
        request.body = body;
        return server().handle(request);
    }

    // A registered e-mail account at the server (not on the device), learning German from English.
    void registerAccount(const QString &email, const QString &password, const QString &name = QStringLiteral("Ada"))
    {
        const QJsonObject body{{"user", QJsonObject{{"mother_lang", 1}, {"name", name}}},
                               {"native", QJsonObject{{"email", email}, {"password", password}, {"passwordConfirmation", password}}},
                               {"target_lang", 2},
                               {"difficulty", 1}};
        const devserver::Reply reply = call("POST", QStringLiteral("/v1/ios/user/signup"), QJsonDocument(body).toJson());
        ASSERT_EQ(reply.status, 200);
        ASSERT_FALSE(QJsonDocument::fromJson(reply.body).object().contains(QStringLiteral("errors"))) << reply.body.constData();
        server().clearReceivedRequests();
    }

    // An access token of the local identity provider for the identity, got as the app's sign-in
    // gets it: the allowed authorization with a PKCE challenge, then the code for the token.
    QString mintToken(const QString &provider, const QString &identityId, const QString &email = QString(),
                      const QString &name = QStringLiteral("Robin Fields"))
    {
        QJsonObject next{{"provider", provider}, {"answer", "allow"}, {"id", identityId}, {"name", name}};
        if (!email.isEmpty())
            next.insert(QStringLiteral("email"), email);
        EXPECT_TRUE(server().control(QStringLiteral("identity-next"), next).succeeded());
        const QByteArray verifier = QByteArray("a-verifier-of-the-test-that-is-long-enough-").append(identityId.toLatin1());
        const QByteArray challenge =
            QCryptographicHash::hash(verifier, QCryptographicHash::Sha256).toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        const QString redirect = QStringLiteral("http://127.0.0.1:9/callback");
        QUrlQuery authorize;
        authorize.addQueryItem(QStringLiteral("response_type"), QStringLiteral("code"));
        authorize.addQueryItem(QStringLiteral("client_id"), QStringLiteral("zentra-test"));
        authorize.addQueryItem(QStringLiteral("redirect_uri"), redirect);
        authorize.addQueryItem(QStringLiteral("state"), QStringLiteral("s1"));
        authorize.addQueryItem(QStringLiteral("code_challenge"), QString::fromLatin1(challenge));
        authorize.addQueryItem(QStringLiteral("code_challenge_method"), QStringLiteral("S256"));
        const devserver::Reply allowed =
            call("GET", QStringLiteral("/oauth/%1/authorize?%2").arg(provider, authorize.toString(QUrl::FullyEncoded)));
        QString code;
        for (const auto &[header, value] : allowed.headers)
            if (header.toLower() == "location")
                code = QUrlQuery(QUrl(QString::fromUtf8(value))).queryItemValue(QStringLiteral("code"));
        EXPECT_FALSE(code.isEmpty()) << allowed.status;

        QUrlQuery token;
        token.addQueryItem(QStringLiteral("grant_type"), QStringLiteral("authorization_code"));
        token.addQueryItem(QStringLiteral("code"), code);
        token.addQueryItem(QStringLiteral("redirect_uri"), redirect);
        token.addQueryItem(QStringLiteral("client_id"), QStringLiteral("zentra-test"));
        token.addQueryItem(QStringLiteral("code_verifier"), QString::fromLatin1(verifier));
        token.addQueryItem(QStringLiteral("state"), QStringLiteral("s1"));
        const devserver::Reply issued = call("POST", QStringLiteral("/oauth/%1/token").arg(provider),
                                             token.toString(QUrl::FullyEncoded).toUtf8(), "application/x-www-form-urlencoded");
        const QString accessToken = QJsonDocument::fromJson(issued.body).object().value(QStringLiteral("access_token")).toString();
        EXPECT_FALSE(accessToken.isEmpty()) << issued.body.constData();
        server().clearReceivedRequests();
        return accessToken;
    }

    // ---- The device ----------------------------------------------------------------------------

    // A guest registered at the server, as a first start makes one; its requests and events are
    // forgotten.
    void registerGuest(int mother = 1, int target = 2)
    {
        LocalServerTest::registerGuest(mother, target);
        kit::Analytics::shared().clearRecord();
    }
    // A transport fault for the next request to the path. A dropped connection acts twice: the
    // network layer sends a request once more when its connection closes without an answer.
    void faultNext(const QString &path, const QString &kind)
    {
        const int times = kind == QLatin1String("drop-after-commit") ? 2 : 1;
        ASSERT_TRUE(server().setFault(path.startsWith(QLatin1Char('/')) ? path : QStringLiteral("/v1/ios/") + path, kind, times));
    }

    // Logs the device in to an account of the server by e-mail.
    void logInOnDevice(const QString &email, const QString &password)
    {
        LogInUser form;
        form.setEmail(email);
        form.setPassword(password);
        AccountOutcome outcome;
        manager().logInWithDoviriFromViewController(screen_.get(), &form, successInto(&outcome), errorInto(&outcome));
        finish(outcome);
        ASSERT_EQ(outcome.successes, 1) << qPrintable(outcome.messageKey);
        ASSERT_TRUE(manager().isUserLoggedInDoviri());
        server().clearReceivedRequests();
        kit::SharedWebCredentials::shared().clearRecord();
        kit::Analytics::shared().clearRecord();
    }

    // The "installation_analytics" member of a body: the reduced form, exactly these members.
    static void expectReducedAnalytics(const QJsonObject &body)
    {
        const QJsonObject analytics = body.value(QStringLiteral("installation_analytics")).toObject();
        QStringList keys = analytics.keys();
        keys.sort();
        EXPECT_EQ(keys, (QStringList{QStringLiteral("app_build"), QStringLiteral("app_version"), QStringLiteral("device_token"),
                                     QStringLiteral("time_zone")}));
    }

    // The "AB: ..." events logged so far.
    static int abGroupEvents()
    {
        int events = 0;
        for (const kit::ServiceRecord::Call &call : kit::Analytics::shared().calls())
            if (call.arguments.value(0).toString().startsWith(QStringLiteral("AB: ")))
                ++events;
        return events;
    }

    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<kit::ViewController> screen_;
};

} // namespace servertest
