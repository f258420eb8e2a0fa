/*
 * Starts a development server with a test certificate and sends one HTTPS request to its control
 * route, once per kind of client. Each row decides whether the request carries the test CA and
 * which network error must come back. Status and body are checked only where no error is expected.
 */
#include "support/Deadline.h"
#include "support/DevServerFixture.h"

#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QSslSocket>
#include <gtest/gtest.h>

namespace {

struct TlsCase
{
    // Becomes the suffix of the generated test's name, through the lambda at the end.
    const char *name;
    bool trustTheTestCa;
    QNetworkReply::NetworkError error;
};

class Tls : public ::testing::TestWithParam<TlsCase>
{
};

} // namespace

// The server with the test certificate answers a client that trusts the test CA; a client that
// trusts only the system's CAs refuses it.
TEST_P(Tls, AnswersOnlyAClientThatTrustsTheTestCa)
{
    if (!QSslSocket::supportsSsl())
        GTEST_SKIP() << "no TLS backend";
    DevServerFixture fixture(devserver::Options{.tlsCertificate = QStringLiteral(ZENTRA_TEST_FIXTURES "/tls/server.pem"),
                                                .tlsKey = QStringLiteral(ZENTRA_TEST_FIXTURES "/tls/server.key")});
    ASSERT_TRUE(fixture.started());
    ASSERT_TRUE(fixture.baseUrl().startsWith(QLatin1String("https://127.0.0.1:")));

    QNetworkAccessManager network;
    // Keeps a proxy configured on the machine from getting between the client and the loopback
    // address.
    network.setProxy(QNetworkProxy::NoProxy);
    QNetworkRequest request(QUrl(fixture.baseUrl() + QStringLiteral("/_control/requests")));
    request.setRawHeader(devserver::kControlTokenHeader, fixture.controlToken());
    if (GetParam().trustTheTestCa) {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        // This replaces the CA list instead of adding to it, so the trusting client accepts the
        // test CA alone.
        configuration.setCaCertificates(QSslCertificate::fromPath(QStringLiteral(ZENTRA_TEST_FIXTURES "/tls/ca.pem")));
        request.setSslConfiguration(configuration);
    }
    std::unique_ptr<QNetworkReply> reply(network.get(request));
    ASSERT_TRUE(waitFor([&] { return reply->isFinished(); }));
    EXPECT_EQ(reply->error(), GetParam().error) << qPrintable(reply->errorString());
    // A failed handshake leaves no HTTP reply, so the refused client has neither status nor body
    // to check.
    if (GetParam().error == QNetworkReply::NoError) {
        EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        EXPECT_TRUE(reply->readAll().contains("\"requests\""));
    }
}

INSTANTIATE_TEST_SUITE_P(Clients, Tls,
                         ::testing::Values(TlsCase{"trusting_the_test_ca", true, QNetworkReply::NoError},
                                           TlsCase{"trusting_the_system_only", false, QNetworkReply::SslHandshakeFailedError}),
                         [](const auto &row) { return std::string(row.param.name); });
