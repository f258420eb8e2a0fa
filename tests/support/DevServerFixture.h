#pragma once

#include "devserver/Server.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <memory>

// The local server for tests: in this process, on 127.0.0.1 with a free port, its store in a
// temporary folder, serving small content it writes there (the manifest in media-builder's form,
// two category archives, a daily and a weekly lesson with their archives, the brain-map archives).
// Control is on, with a random control token (or the one `options` names) that HTTP control
// requests carry: controlHeaders(). The Server itself is at hand for in-process control and for
// handle().
class DevServerFixture
{
public:
    // The port, data folder and content folder are the fixture's; the rest of `options` is kept
    // (a content folder given there is used instead of the written one).
    explicit DevServerFixture(devserver::Options options = {});
    ~DevServerFixture();

    bool started() const { return server_ && server_->port() != 0; }
    devserver::Server &server() { return *server_; }
    QString baseUrl() const { return server_->baseUrl(); }
    quint16 port() const { return server_->port(); }
    QString contentDir() const { return contentDir_; }
    QString dataDir() const { return folder_.filePath(QStringLiteral("data")); }
    const QJsonObject &manifest() const { return manifest_; }
    QByteArray controlToken() const { return options_.controlToken; }
    // `headers` and the control token, for a RawHttpExchange to /_control/.
    QHash<QByteArray, QByteArray> controlHeaders(QHash<QByteArray, QByteArray> headers = {}) const
    {
        headers.insert(devserver::kControlTokenHeader, controlToken());
        return headers;
    }
    // Ends the server: its connections close, answers still held end with them.
    void stop() { server_.reset(); }
    // Starts it again after stop(): the same port, folders and options, so its store holds what it
    // held. False (and a test failure) when it could not start.
    bool restart();

    // Writes the fixture content into `dir`; returns the manifest (empty when writing failed).
    static QJsonObject writeContent(const QString &dir);

private:
    QTemporaryDir folder_;
    QString contentDir_;
    QJsonObject manifest_;
    devserver::Options options_;
    std::unique_ptr<devserver::Server> server_;
};

// The requests the server received for an endpoint below "/v1/ios/" (or a path starting with "/"),
// oldest first.
inline QList<QJsonObject> receivedRequestsTo(devserver::Server &server, const QString &path)
{
    const QString full = path.startsWith(QLatin1Char('/')) ? path : QStringLiteral("/v1/ios/") + path;
    QList<QJsonObject> found;
    for (const QJsonValue &entry : server.receivedRequests())
        if (entry.toObject().value(QStringLiteral("path")).toString() == full)
            found << entry.toObject();
    return found;
}
// The learning-unit logs (attempts) the server received, oldest first.
inline QList<QJsonObject> receivedLearningUnitLogs(devserver::Server &server)
{
    QList<QJsonObject> logs;
    for (const QJsonObject &request : receivedRequestsTo(server, QStringLiteral("user/progress/add-log")))
        for (const QJsonValue &form : request.value(QStringLiteral("body")).toObject().value(QStringLiteral("logs")).toArray())
            logs << form.toObject();
    return logs;
}

// One HTTP/1.1 exchange on a raw loopback socket, so a test sees exactly what the server wrote:
// a status and body, an empty or cut reply, nothing, or a connection closed without a reply. The
// Host header is 127.0.0.1:<port> unless `headers` names another.
class RawHttpExchange
{
public:
    RawHttpExchange(quint16 port, const QByteArray &method, const QByteArray &target, const QHash<QByteArray, QByteArray> &headers = {},
                    const QByteArray &body = {});
    ~RawHttpExchange();

    // Waits (with a deadline) until the whole reply arrived or the connection closed.
    bool waitForReply(int milliseconds = 10000);
    bool waitForClose(int milliseconds = 10000);

    bool complete() const;           // status line, headers and Content-Length bytes of body
    bool closed() const { return closed_; }
    const QByteArray &received() const { return received_; }
    int status() const;
    QByteArray header(const QByteArray &name) const;
    QByteArray body() const;
    qint64 elapsedMs() const { return timer_.elapsed(); }

private:
    void read();

    std::unique_ptr<QTcpSocket> socket_;
    QByteArray received_;
    bool closed_ = false;
    QElapsedTimer timer_;
};
