// The app and `make run` as a person starts them from a terminal: the screenshot option shows the
// first screen as it is seen once it has come in; `make run` without a display says how to look at
// the window under Xvfb and ends quietly on Ctrl+C.

#include "support/Deadline.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <csignal>
#include <sys/types.h>
#include <unistd.h>

namespace {

// Pixels of the first-run screen's Start button: a teal the screen shows nowhere else (the
// background is a pale blue, the logo a clear blue).
int tealPixels(const QImage &image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            if (c.red() < 40 && c.green() > 140 && c.blue() > 140 && c.blue() < 200 && std::abs(c.green() - c.blue()) < 30)
                ++count;
        }
    return count;
}

// The screenshot of a new learner's first screen, taken with the given extra options. The app
// talks to nothing but a closed port of the loopback.
QImage screenshot(const QTemporaryDir &folder, const QString &name, const QStringList &options)
{
    const QString file = folder.filePath(name + QStringLiteral(".png"));
    QProcess app;
    app.setProcessChannelMode(QProcess::MergedChannels);
    app.start(QStringLiteral(ZENTRA_APP_EXECUTABLE),
              QStringList{QStringLiteral("--device"), QStringLiteral("phone"), QStringLiteral("--data-dir"), folder.filePath(name),
                          QStringLiteral("--server"), QStringLiteral("http://127.0.0.1:9"), QStringLiteral("--screenshot"), file}
                  + options);
    EXPECT_TRUE(app.waitForStarted(kRealWaitMilliseconds)) << qPrintable(app.errorString());
    EXPECT_TRUE(waitFor([&] { return app.state() == QProcess::NotRunning; })) << name.toStdString();
    EXPECT_EQ(app.exitCode(), 0) << app.readAll().constData();
    return QImage(file);
}

} // namespace

// Right after the start the first screen is still coming in (only the logo and the log-in line);
// the screenshot waits until it has settled, Start button and all, unless told how long to wait.
TEST(CommandLine, TheScreenshotShowsTheFirstScreenOnceItHasComeIn)
{
    QTemporaryDir folder;
    const QImage settled = screenshot(folder, QStringLiteral("settled"), {});
    ASSERT_FALSE(settled.isNull());
    EXPECT_EQ(settled.size(), QSize(750, 1334)) << "the phone at scale 2";
    EXPECT_GT(tealPixels(settled), 20000) << "the Start button is there";

    const QImage atOnce = screenshot(folder, QStringLiteral("at-once"), {QStringLiteral("--screenshot-after"), QStringLiteral("0")});
    ASSERT_FALSE(atOnce.isNull());
    EXPECT_LT(tealPixels(atOnce), 1000) << "at the start the screen is still coming in";
}

// `make run` on a machine without a display: the app runs under Xvfb and the script names the
// display and a command that takes a picture of the window. Ctrl+C (SIGINT to the terminal's whole
// process group) ends it with status 0, which make passes over without an "Error 130"; the
// local server and the run's folder (the display's authority file in it) go with it.
TEST(CommandLine, MakeRunWithoutADisplaySaysHowToLookAndEndsQuietlyOnCtrlC)
{
    QTemporaryDir folder;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        environment.remove(QString::fromLatin1(name));
    environment.insert(QStringLiteral("XDG_DATA_HOME"), folder.filePath(QStringLiteral("xdg")));
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    // A terminal's foreground job: a process group of its own, which Ctrl+C signals as a whole.
    run.setChildProcessModifier([] { ::setsid(); });
    run.start(QStringLiteral(ZENTRA_RUN_SCRIPT),
              {QStringLiteral(ZENTRA_BUILD_FOLDER), QStringLiteral("--data-dir"), folder.filePath(QStringLiteral("data"))});
    ASSERT_TRUE(run.waitForStarted(kRealWaitMilliseconds)) << qPrintable(run.errorString());
    // Whatever happens below, nothing of the run outlives the test.
    const auto stopAll = qScopeGuard([&] {
        if (run.state() != QProcess::NotRunning) {
            ::kill(-pid_t(run.processId()), SIGTERM);
            run.waitForFinished(kRealWaitMilliseconds);
        }
    });

    QString output;
    const auto read = [&] {
        output += QString::fromLocal8Bit(run.readAll());
        return output;
    };
    // The app is up once its first log line is there.
    ASSERT_TRUE(waitFor([&] { return read().contains(QStringLiteral("INFO: Version:")) || run.state() == QProcess::NotRunning; }))
        << qPrintable(output);
    ASSERT_EQ(run.state(), QProcess::Running) << qPrintable(output);

    const QRegularExpressionMatch hint =
        QRegularExpression(QStringLiteral("\\n  DISPLAY=(:\\d+) XAUTHORITY=(\\S+) import -window Zentra zentra\\.png\\n")).match(output);
    ASSERT_TRUE(hint.hasMatch()) << qPrintable(output);
    EXPECT_TRUE(output.contains(QStringLiteral("Xvfb on the virtual display ") + hint.captured(1))) << qPrintable(output);
    const QString authority = hint.captured(2);
    EXPECT_TRUE(QFileInfo::exists(authority)) << qPrintable(authority);
    const QRegularExpressionMatch server = QRegularExpression(QStringLiteral("answers at http://127\\.0\\.0\\.1:(\\d+)")).match(output);
    ASSERT_TRUE(server.hasMatch()) << qPrintable(output);

    ASSERT_EQ(::kill(-pid_t(run.processId()), SIGINT), 0);
    ASSERT_TRUE(waitFor([&] { return run.state() == QProcess::NotRunning; })) << qPrintable(read());
    EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << qPrintable(read());
    EXPECT_EQ(run.exitCode(), 0) << qPrintable(read());
    EXPECT_FALSE(QFileInfo::exists(authority)) << "the run's folder is gone";
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), quint16(server.captured(1).toUInt()));
    EXPECT_FALSE(probe.waitForConnected(2000)) << "the local server has stopped";
}
