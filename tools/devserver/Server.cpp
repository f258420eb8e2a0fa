#include "devserver/Server.h"

#include "devserver/Accounts.h"
#include "devserver/Identity.h"
#include "devserver/Social.h"

#include <QDir>
#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>

namespace devserver {

namespace {

QByteArray methodName(QHttpServerRequest::Method method)
{
    switch (method) {
    case QHttpServerRequest::Method::Get: return "GET";
    case QHttpServerRequest::Method::Put: return "PUT";
    case QHttpServerRequest::Method::Delete: return "DELETE";
    case QHttpServerRequest::Method::Post: return "POST";
    case QHttpServerRequest::Method::Head: return "HEAD";
    case QHttpServerRequest::Method::Options: return "OPTIONS";
    case QHttpServerRequest::Method::Patch: return "PATCH";
    case QHttpServerRequest::Method::Connect: return "CONNECT";
    case QHttpServerRequest::Method::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}

Request requestOf(const QHttpServerRequest &http)
{
    Request request;
    request.method = methodName(http.method());
    request.path = http.url().path(QUrl::FullyDecoded);
    request.query = http.query();
    for (const auto &[name, value] : http.headers())
        request.headers.insert(name.toLower(), value);
    request.body = http.body();
    return request;
}

} // namespace

struct Server::Http
{
    QHttpServer server;
    quint16 port = 0;
};

Server::Server(Options options)
    : options_(std::move(options))
{
}

Server::~Server() = default;

bool Server::open(QString *error)
{
    QString path;
    if (!options_.memory) {
        if (!QDir().mkpath(options_.dataDir)) {
            if (error)
                *error = QStringLiteral("cannot create the data folder %1").arg(options_.dataDir);
            return false;
        }
        path = QDir(options_.dataDir).filePath(QStringLiteral("devserver.sqlite"));
    }
    if (!store_.open(path)) {
        if (error)
            *error = QStringLiteral("%1: %2").arg(path.isEmpty() ? QStringLiteral("the store in memory") : path, store_.error());
        return false;
    }
    router_ = std::make_unique<Router>(store_, Router::Settings{options_.basicAuthorization, options_.strict});
    // The parts of the server add their tables, seeds and routes here.
    installIdentity(*this);
    // Accounts before the parts that read its tables, so its statements make them.
    installAccounts(*this);
    installSocial(*this);
    store_.seedIfNew();
    return true;
}

Reply Server::handle(Request &request) { return router_->dispatch(request); }

Reply Server::control(const QString &name, const QJsonObject &body)
{
    const auto found = controls_.constFind(name);
    if (found == controls_.constEnd())
        return Reply::error(404, QStringLiteral("no control action %1").arg(name));
    return (*found)(body);
}

bool Server::listen(QString *error)
{
    http_ = std::make_unique<Http>();
    http_->server.setMissingHandler([this](const QHttpServerRequest &httpRequest, QHttpServerResponder &&responder) {
        Request request = requestOf(httpRequest);
        const Reply reply = handle(request);
        responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
        responder.writeHeader("Content-Type", reply.contentType);
        responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
        for (const auto &[name, value] : reply.headers)
            responder.writeHeader(name, value);
        responder.writeBody(reply.body);
    });
    http_->port = http_->server.listen(QHostAddress::LocalHost, options_.port);
    if (http_->port == 0) {
        if (error)
            *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(options_.port);
        http_.reset();
        return false;
    }
    return true;
}

quint16 Server::port() const { return http_ ? http_->port : 0; }

QString Server::baseUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

} // namespace devserver
