#include "support/Deadline.h"
#include "support/DevServerFixture.h"

#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

// The executable as `make run` starts it: its first line names the address, it answers there.
TEST(DevServerExecutable, PrintsItsAddressAndAnswersThere)
{
    QTemporaryDir content;
    ASSERT_FALSE(DevServerFixture::writeContent(content.path()).isEmpty());
    QProcess process;
    process.setProgram(QStringLiteral(ZENTRA_DEVSERVER_EXECUTABLE));
    process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--memory"), QStringLiteral("--control"),
                          QStringLiteral("--content"), content.path()});
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    ASSERT_TRUE(process.waitForStarted(10000)) << qPrintable(process.errorString());
    ASSERT_TRUE(waitFor([&] { return process.canReadLine() || process.state() == QProcess::NotRunning; }))
        << process.readAllStandardError().constData();

    const QString line = QString::fromUtf8(process.readLine()).trimmed();
    const QRegularExpressionMatch address = QRegularExpression(QStringLiteral("^devserver: listening on http://127\\.0\\.0\\.1:(\\d+)$")).match(line);
    ASSERT_TRUE(address.hasMatch()) << qPrintable(line) << process.readAllStandardError().constData();
    const quint16 port = quint16(address.captured(1).toUInt());
    ASSERT_NE(port, 0);

    RawHttpExchange unknown(port, "GET", "/v1/ios/nothing");
    ASSERT_TRUE(unknown.waitForReply());
    EXPECT_EQ(unknown.status(), 404);
    EXPECT_TRUE(unknown.body().contains("\"errors\""));
    RawHttpExchange listing(port, "GET", "/_control/requests");
    ASSERT_TRUE(listing.waitForReply());
    EXPECT_TRUE(listing.body().contains("/v1/ios/nothing")) << listing.body().constData();

    process.terminate();
    EXPECT_TRUE(process.waitForFinished(10000));
}
