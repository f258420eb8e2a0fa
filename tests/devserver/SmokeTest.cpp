/*
 * Starts the built executable as a child process and talks to it over real HTTP, unlike tests that
 * call the server in their own process. Each run asks for port 0, so the port has to be read from
 * the first line of standard output before a request can be sent. Waits end when a line is there
 * or when the process has stopped, so a failed start is reported with its error output and not as
 * a bare timeout.
 */
#include "support/Deadline.h"
#include "support/DevServerFixture.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

// The executable as `make run` starts it: its first line names the address, it answers there. Its
// control routes want the token it was given, or one it makes and prints on the next line.
TEST(DevServerExecutable, PrintsItsAddressAndAnswersThere)
{
    // Declared outside the loop, so the folder outlives each process that reads from it.
    QTemporaryDir content;
    ASSERT_FALSE(DevServerFixture::writeContent(content.path()).isEmpty());
    const struct
    {
        const char *name;
        QStringList tokenArguments;
    } cases[] = {
        {"a token it makes", {}},
        {"the token it is given", {QStringLiteral("--control-token"), QStringLiteral("given-token")}},
    };
    for (const auto &c : cases) {
        QProcess process;
        process.setProgram(QStringLiteral(ZENTRA_DEVSERVER_EXECUTABLE));
        // Port 0 lets the system choose a free port, so runs side by side do not collide.
        process.setArguments(QStringList{QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--memory"), QStringLiteral("--control"),
                                         QStringLiteral("--content"), content.path()}
                             + c.tokenArguments);
        // Keeps standard error apart: a message there cannot land between the lines that are
        // parsed from standard output, and it stays available for the failure texts.
        process.setProcessChannelMode(QProcess::SeparateChannels);
        process.start();
        ASSERT_TRUE(process.waitForStarted(kRealWaitMilliseconds)) << qPrintable(process.errorString());
        ASSERT_TRUE(waitFor([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; }))
            << process.readAllStandardError().constData();

        const QString line = QString::fromUtf8(process.readLine()).trimmed();
        const QRegularExpressionMatch address =
            QRegularExpression(QStringLiteral("^devserver: listening on http://127\\.0\\.0\\.1:(\\d+)$")).match(line);
        ASSERT_TRUE(address.hasMatch()) << c.name << ": " << qPrintable(line) << process.readAllStandardError().constData();
        const quint16 port = quint16(address.captured(1).toUInt());
        // A 0 here would mean that the requested port was printed and not the one the system
        // chose. It is also what toUInt gives for digits that do not fit.
        ASSERT_NE(port, 0);
        QByteArray token = "given-token";
        // The token's line is read only when the process has to make one. Reading it for the given
        // token would wait for a line that is not expected.
        if (c.tokenArguments.isEmpty()) {
            ASSERT_TRUE(waitFor([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; })) << c.name;
            const QRegularExpressionMatch printed = QRegularExpression(QStringLiteral("^devserver: control token ([0-9a-f]{32})$"))
                                                        .match(QString::fromUtf8(process.readLine()).trimmed());
            ASSERT_TRUE(printed.hasMatch()) << c.name;
            token = printed.captured(1).toLatin1();
        }

        // Comes first on purpose: the listing requested below has to contain this path, so even a
        // request answered 404 is recorded.
        RawHttpExchange unknown(port, "GET", "/v1/ios/nothing");
        ASSERT_TRUE(unknown.waitForReply());
        EXPECT_EQ(unknown.status(), 404);
        EXPECT_TRUE(unknown.body().contains("\"errors\""));
        // The same request as the listing below but without the token header, so the header alone
        // makes the difference between 403 and 200.
        RawHttpExchange refused(port, "GET", "/_control/requests");
        ASSERT_TRUE(refused.waitForReply());
        EXPECT_EQ(refused.status(), 403) << c.name;
        RawHttpExchange listing(port, "GET", "/_control/requests", {{devserver::kControlTokenHeader, token}});
        ASSERT_TRUE(listing.waitForReply());
        EXPECT_EQ(listing.status(), 200) << c.name;
        EXPECT_TRUE(listing.body().contains("/v1/ios/nothing")) << c.name << ": " << listing.body().constData();

        process.terminate();
        EXPECT_TRUE(process.waitForFinished(kRealWaitMilliseconds));
        // The expected lines were read above, so whatever is left would be extra output, such as a
        // token printed although one was given.
        EXPECT_TRUE(process.readAllStandardOutput().isEmpty()) << c.name; // the token's line at most
    }
}

// The Basic value comes from the deployment file it is given (the app's own file by default); a
// file it cannot read stops it before it listens.
TEST(DevServerExecutable, TakesItsBasicValueFromTheDeploymentFile)
{
    QTemporaryDir folder;
    ASSERT_FALSE(DevServerFixture::writeContent(folder.filePath(QStringLiteral("content"))).isEmpty());
    QFile deployment(folder.filePath(QStringLiteral("deployment.json")));
    ASSERT_TRUE(deployment.open(QIODevice::WriteOnly));
    deployment.write(R"({"basic_authorization": "Basic dGVzdDp0ZXN0", "google_api_key": "test-key"})");
    deployment.close();

    // Returns true for a process that has already stopped as well, since the missing file's run is
    // meant to end. Callers check which of the two happened.
    const auto start = [&](QProcess &process, const QString &file) {
        process.setProgram(QStringLiteral(ZENTRA_DEVSERVER_EXECUTABLE));
        process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--memory"), QStringLiteral("--content"),
                              folder.filePath(QStringLiteral("content")), QStringLiteral("--deployment"), file});
        process.start();
        return process.waitForStarted(kRealWaitMilliseconds) && waitFor([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; });
    };

    QProcess missing;
    ASSERT_TRUE(start(missing, folder.filePath(QStringLiteral("none.json"))));
    ASSERT_TRUE(waitFor([&] { return missing.state() == QProcess::NotRunning; }));
    // Exit code 2 together with an empty standard output shows that it stopped by itself before it
    // announced an address.
    EXPECT_EQ(missing.exitCode(), 2);
    EXPECT_TRUE(missing.readAllStandardOutput().isEmpty());

    QProcess process;
    ASSERT_TRUE(start(process, deployment.fileName()));
    const QRegularExpressionMatch address =
        QRegularExpression(QStringLiteral("listening on http://127\\.0\\.0\\.1:(\\d+)$")).match(QString::fromUtf8(process.readLine()).trimmed());
    ASSERT_TRUE(address.hasMatch()) << process.readAllStandardError().constData();
    const quint16 port = quint16(address.captured(1).toUInt());
    const QByteArray category = "/v1/ios/resources/category/1?target=1";
    // The first value is the one written to the file above, the second the default of Options.
    // That the default gets 401 shows that the file's value replaces it and is not accepted beside
    // it.
    for (const auto &[value, status] : {std::pair<QByteArray, int>{"Basic dGVzdDp0ZXN0", 200}, {devserver::Options().basicAuthorization, 401}}) {
        RawHttpExchange exchange(port, "GET", category, {{"Authorization", value}});
        ASSERT_TRUE(exchange.waitForReply());
        EXPECT_EQ(exchange.status(), status) << value.constData();
    }
    process.terminate();
    EXPECT_TRUE(process.waitForFinished(kRealWaitMilliseconds));
}
