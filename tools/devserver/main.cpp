// The local stand-in for the app's server, on 127.0.0.1 only:
//   devserver [--port N] [--data-dir DIR | --memory] [--content DIR] [--media DIR] [--course DIR]
//             [--control [--control-token TOKEN]] [--tls-cert FILE --tls-key FILE] [--deployment FILE]
//             [--google-api-key KEY]
// It prints "devserver: listening on http://127.0.0.1:<port>" (https with TLS) once it answers, so
// a script can read the address from its first line. With --control and no --control-token it
// makes a random token and prints "devserver: control token <token>" right after; nothing else goes
// to standard output.

#include "devserver/Server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStandardPaths>
#include <cstdio>

// Turns the command line into Options, then opens the server and runs the event loop. It returns 2
// when an option or the deployment file is unusable, 1 when the server cannot open or listen, and
// otherwise what the event loop returns. Errors go to standard error, which keeps standard output
// for the lines a script reads.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zentra-devserver"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("The local server of the Zentra app."));
    parser.addHelpOption();
    const QCommandLineOption port(QStringLiteral("port"), QStringLiteral("Port on 127.0.0.1 (0: any free one)."), QStringLiteral("port"), QStringLiteral("0"));
    const QCommandLineOption dataDir(QStringLiteral("data-dir"), QStringLiteral("Folder of the server's store."), QStringLiteral("dir"));
    const QCommandLineOption memory(QStringLiteral("memory"), QStringLiteral("Keep the store in memory only."));
    // The three folder defaults are macros set at build time; each must expand to a string literal
    // for QStringLiteral to accept it.
    const QCommandLineOption content(QStringLiteral("content"), QStringLiteral("Folder with manifest.json and the archives."), QStringLiteral("dir"),
                                     QStringLiteral(ZENTRA_DEVSERVER_CONTENT));
    const QCommandLineOption media(QStringLiteral("media"), QStringLiteral("Folder of the spoken lines."), QStringLiteral("dir"),
                                   QStringLiteral(ZENTRA_DEVSERVER_MEDIA));
    const QCommandLineOption course(QStringLiteral("course"), QStringLiteral("Folder of the course sources."), QStringLiteral("dir"),
                                    QStringLiteral(ZENTRA_DEVSERVER_COURSE));
    const QCommandLineOption control(QStringLiteral("control"), QStringLiteral("Serve /_control/ (faults, reset, received requests)."));
    const QCommandLineOption controlToken(QStringLiteral("control-token"),
                                          QStringLiteral("The token control requests must carry in X-Control-Token (default: a random one, printed)."),
                                          QStringLiteral("token"));
    const QCommandLineOption deployment(QStringLiteral("deployment"),
                                        QStringLiteral("The app's deployment file: the Basic value and the Google API key requests must carry."),
                                        QStringLiteral("file"), devserver::repositoryDeploymentPath());
    const QCommandLineOption googleApiKey(QStringLiteral("google-api-key"),
                                          QStringLiteral("The key the Google people look-up must carry (default: the deployment file's)."),
                                          QStringLiteral("key"));
    const QCommandLineOption tlsCertificate(QStringLiteral("tls-cert"), QStringLiteral("PEM certificate: serve HTTPS (with --tls-key)."),
                                            QStringLiteral("file"));
    const QCommandLineOption tlsKey(QStringLiteral("tls-key"), QStringLiteral("PEM private key of --tls-cert."), QStringLiteral("file"));
    parser.addOptions({port, dataDir, memory, content, media, course, control, controlToken, tlsCertificate, tlsKey, deployment, googleApiKey});
    // Ends the program itself for --help and for an unknown option, so the code below sees only
    // options declared above.
    parser.process(app);

    devserver::Options options;
    bool portOk = false;
    const uint portValue = parser.value(port).toUInt(&portOk);
    // Checked before the cast to 16 bits, which would quietly turn 70000 into 4464. "abc" and "-1"
    // fail in toUInt already and leave portOk false.
    if (!portOk || portValue > 65535) {
        std::fprintf(stderr, "devserver: --port wants a number from 0 to 65535\n");
        return 2;
    }
    options.port = quint16(portValue);
    options.memory = parser.isSet(memory);
    // GenericDataLocation does not include the application's name, so a folder of its own is added
    // here. A --data-dir from the command line is used as given.
    options.dataDir = parser.isSet(dataDir)
        ? parser.value(dataDir)
        : QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/zentra-devserver");
    options.contentDir = parser.value(content);
    options.mediaDir = parser.value(media);
    options.courseDir = parser.value(course);
    options.control = parser.isSet(control);
    // Both cases stop the start: a token without --control would have nothing to guard, and an
    // empty one is refused rather than replaced by a random token.
    if (parser.isSet(controlToken) && (!options.control || parser.value(controlToken).isEmpty())) {
        std::fprintf(stderr, "devserver: --control-token wants --control and a token that is not empty\n");
        return 2;
    }
    // Kept for the end of main, where only a token made here is printed; one given on the command
    // line is already known to the caller.
    const bool madeControlToken = options.control && !parser.isSet(controlToken);
    if (options.control)
        options.controlToken = madeControlToken ? devserver::newControlToken() : parser.value(controlToken).toUtf8();
    QString deploymentError;
    // The option has a default path, so a deployment file is read on every start. A filled error
    // text, not the returned values, tells that reading failed.
    const devserver::DeploymentValues deployed = devserver::readDeploymentFile(parser.value(deployment), &deploymentError);
    if (!deploymentError.isEmpty()) {
        std::fprintf(stderr, "devserver: %s\n", qPrintable(deploymentError));
        return 2;
    }
    options.basicAuthorization = deployed.basicAuthorization;
    // isSet decides, not the value, so a key given on the command line wins over the file's even
    // when it is empty.
    options.googleApiKey = parser.isSet(googleApiKey) ? parser.value(googleApiKey) : deployed.googleApiKey;
    options.tlsCertificate = parser.value(tlsCertificate);
    options.tlsKey = parser.value(tlsKey);
    // Compares only whether each is empty: both empty or both given passes, one without the other
    // ends here.
    if (options.tlsCertificate.isEmpty() != options.tlsKey.isEmpty()) {
        std::fprintf(stderr, "devserver: --tls-cert and --tls-key go together\n");
        return 2;
    }

    devserver::Server server(options);
    QString error;
    // listen runs only once open has succeeded, so the error text belongs to the step that failed.
    if (!server.open(&error) || !server.listen(&error)) {
        std::fprintf(stderr, "devserver: %s\n", qPrintable(error));
        return 1;
    }
    // Printed only after listen has succeeded: with port 0 the port is not chosen before that, and
    // a script may connect as soon as it reads this line.
    std::printf("devserver: listening on %s\n", qPrintable(server.baseUrl()));
    if (madeControlToken)
        std::printf("devserver: control token %s\n", options.controlToken.constData());
    // Standard output is buffered in full when it goes to a pipe, and exec does not return while
    // the server runs. Without the flush a waiting script would not see the address.
    std::fflush(stdout);
    return app.exec();
}
