// Zentra's entry point: reads the options, builds the window of the chosen device and runs.

#include "AppServices.h"
#include "shell/AppDelegate.h"
#include "kit/animation/AnimationEngine.h"
#include "kit/foundation/AppPaths.h"
#include "kit/foundation/PendingWork.h"
#include "kit/screens/Application.h"
#include "kit/foundation/Device.h"
#include "kit/views/Window.h"
#include "server/ServerAddresses.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <cstdio>
#include <cstring>

namespace {
bool hasOption(int argc, char **argv, const char *name)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], name) == 0 || std::strncmp(argv[i], name, std::strlen(name)) == 0)
            return true;
    return false;
}

// The screenshot waits for what a person would see: the first screen comes in with an animation,
// and its data may still be on the way. Without a given wait it runs the app until nothing has
// moved or been under way for a second (at most kLongestSettle seconds, for screens that never
// stop moving); with one, for exactly that long.
constexpr double kQuietToSettle = 1.0;
constexpr double kLongestSettle = 10.0;

void waitBeforeScreenshot(double seconds)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QElapsedTimer quiet;
    quiet.start();
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        const double now = double(elapsed.elapsed()) / 1000;
        if (seconds >= 0) {
            if (now >= seconds)
                loop.quit();
            return;
        }
        if (kit::AnimationEngine::shared().runningCount() > 0 || !kit::PendingWork::isIdle())
            quiet.restart();
        if (double(quiet.elapsed()) / 1000 >= kQuietToSettle || now >= kLongestSettle)
            loop.quit();
    });
    poll.start(50);
    loop.exec();
}
} // namespace

int main(int argc, char **argv)
{
    // A screenshot needs no display.
    if (hasOption(argc, argv, "--screenshot") && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Zentra"));
    QApplication::setOrganizationName(QStringLiteral("Zentra"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Zentra, a language-learning app"));
    parser.addHelpOption();
    const QCommandLineOption deviceOption(QStringLiteral("device"),
        QStringLiteral("The device to emulate: phone, phone4 or pad (default: phone, or $ZENTRA_DEVICE)."),
        QStringLiteral("device"));
    const QCommandLineOption dataOption(QStringLiteral("data-dir"),
        QStringLiteral("The folder of the learner's data (default: Zentra under the XDG data home)."),
        QStringLiteral("dir"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
        QStringLiteral("Render the first screen without a display, once it has come in and settled, write it as a PNG and exit."),
        QStringLiteral("file"));
    const QCommandLineOption screenshotAfterOption(QStringLiteral("screenshot-after"),
        QStringLiteral("With --screenshot: take it this many seconds after the start instead of once the screen has settled."),
        QStringLiteral("seconds"));
    const QCommandLineOption serverOption(QStringLiteral("server"),
        QStringLiteral("The server every service address points at: its scheme, host and port replace theirs "
                       "(default: $ZENTRA_SERVER, else the deployment's own addresses)."),
        QStringLiteral("url"));
    parser.addOptions({deviceOption, dataOption, screenshotOption, screenshotAfterOption, serverOption});
    kit::Application::addCommandLineOptions(parser);
    parser.process(app);

    QString deviceName = parser.value(deviceOption);
    if (deviceName.isEmpty())
        deviceName = qEnvironmentVariable("ZENTRA_DEVICE", QStringLiteral("phone"));
    const auto device = kit::Device::fromName(deviceName);
    if (!device) {
        std::fprintf(stderr, "zentra: unknown device '%s' (use phone, phone4 or pad)\n", qPrintable(deviceName));
        return 2;
    }
    kit::Device::setCurrent(*device);
    double screenshotAfter = -1;
    if (parser.isSet(screenshotAfterOption)) {
        bool number = false;
        screenshotAfter = parser.value(screenshotAfterOption).toDouble(&number);
        if (!number || screenshotAfter < 0) {
            std::fprintf(stderr, "zentra: --screenshot-after '%s': not a number of seconds\n", qPrintable(parser.value(screenshotAfterOption)));
            return 2;
        }
    }
    if (parser.isSet(dataOption))
        kit::AppPaths::setDataDirectory(parser.value(dataOption));
    if (parser.isSet(serverOption)) {
        QString problem;
        if (!ServerAddresses::setServerOverride(QUrl(parser.value(serverOption), QUrl::StrictMode), &problem)) {
            std::fprintf(stderr, "zentra: --server '%s': %s\n", qPrintable(parser.value(serverOption)), qPrintable(problem));
            return 2;
        }
    }

    AppServices::install();
    // The app's delegate builds the window and its first screen as the launch ends.
    AppDelegate delegate;

    if (parser.isSet(screenshotOption)) {
        kit::Application::shared().launch(&delegate, {});
        waitBeforeScreenshot(screenshotAfter);
        kit::Window *window = delegate.window();
        const QString file = parser.value(screenshotOption);
        if (!window || !window->renderImage().save(file, "PNG")) {
            std::fprintf(stderr, "zentra: could not write the screenshot to '%s'\n", qPrintable(file));
            return 1;
        }
        kit::Application::shared().terminate();
        return 0;
    }

    // One app per data folder: a second start hands its link, shortcut or reminder to the first.
    const kit::LaunchOptions options = kit::Application::launchOptionsFromCommandLine(parser);
    if (kit::Application::passToRunningInstance(options))
        return 0;
    kit::Application::shared().launch(&delegate, options);
    if (delegate.window())
        kit::Application::shared().watchWindow(delegate.window());
    // Quitting terminates the application (its delegate closes the databases).
    return app.exec();
}
