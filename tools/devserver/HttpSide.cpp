/*
 * Turns each HTTP request into a Request, hands it to Server::handle and writes the Reply back, or
 * a spoiled form of it when the delivery names a fault. The reply is complete before the fault is
 * looked at, so a fault changes what the client receives and not how the request was handled.
 * Answers that outlast the call take over the responder and live as children of the socket. listen
 * settles TLS first and then binds, since the server must have its certificate before it accepts
 * connections.
 */
#include "devserver/HttpSide.h"

#include "devserver/Server.h"

#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QPointer>
#include <QSslCertificate>
#include <QSslKey>
#include <QTcpSocket>
#include <QTimer>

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

// Copies what the routes need, so the Request does not depend on the Qt object afterwards. Header
// names are lowered to match Request::header; when a name is repeated, the last value replaces the
// earlier ones.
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

// The status line and headers of a reply whose body is `bodySize` bytes long.
void writeHead(QHttpServerResponder &responder, const Reply &reply, qsizetype bodySize)
{
    // Qt's responder knows the names of the standard codes only.
    const int status = reply.status >= 100 && reply.status <= 599 ? reply.status : 500;
    responder.writeStatusLine(QHttpServerResponder::StatusCode(status));
    responder.writeHeader("Content-Type", reply.contentType);
    responder.writeHeader("Content-Length", QByteArray::number(bodySize));
    for (const auto &[name, value] : reply.headers)
        responder.writeHeader(name, value);
}

// A request that is never answered: its responder stays with the connection until either closes.
class HeldAnswer : public QObject
{
public:
    // The socket is the parent, so nobody else has to delete this object.
    HeldAnswer(QHttpServerResponder &&responder, QTcpSocket *socket)
        : QObject(socket)
        , responder_(std::move(responder))
    {
    }

private:
    QHttpServerResponder responder_;
};

// A body written in pieces over a set time: the head at once, then one piece per tick, the last at
// the end of the time.
class SlowBody : public QObject
{
public:
    // The caller must have written the head already, with the length of the whole body. The first
    // piece goes out after one interval, not at once.
    SlowBody(QHttpServerResponder &&responder, QTcpSocket *socket, const QByteArray &body, int durationMs, int pieces)
        : QObject(socket)
        , responder_(std::move(responder))
        , body_(body)
    {
        // At least one piece and at most one per byte; an empty body counts as one piece, which
        // also keeps the division below from dividing by zero.
        pieces = std::clamp(pieces, 1, int(std::max<qsizetype>(body.size(), 1)));
        // Rounded up so that the pieces cover the body: 10 bytes in 4 pieces gives a size of 3,
        // sent as 3, 3, 3 and 1. Over 2000 ms they leave 500 ms apart.
        pieceSize_ = (body.size() + pieces - 1) / std::max(pieces, 1);
        responder_.writeBody(QByteArray()); // ends the head, so the client sees it now
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(std::max(durationMs, 0) / pieces);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] { writePiece(); });
        timer_.start();
    }

private:
    void writePiece()
    {
        const QByteArray piece = body_.mid(written_, pieceSize_);
        written_ += piece.size();
        responder_.writeBody(piece);
        if (written_ >= body_.size()) {
            // The timer is a member and this runs inside its signal, so the object is deleted
            // later, from the event loop, and the stopped timer cannot tick again before that.
            timer_.stop();
            deleteLater();
        }
    }

    QHttpServerResponder responder_;
    QByteArray body_;
    qsizetype pieceSize_ = 1;
    qsizetype written_ = 0;
    QTimer timer_;
};

} // namespace

HttpSide::HttpSide(Server &server)
    : server_(server)
{
    // No route is added to http_, so its handler for unmatched requests receives every request.
    http_.setMissingHandler([this](const QHttpServerRequest &httpRequest, QHttpServerResponder &&responder) {
        answer(httpRequest, std::move(responder));
    });
}

// The connections, and with them every answer still waiting, end with the QHttpServer.
HttpSide::~HttpSide() = default;

bool HttpSide::listen(quint16 port, const QString &certificateFile, const QString &keyFile, QString *error)
{
    // One file name is enough to ask for TLS; the other one missing is then an error, not a fall
    // back to plain HTTP.
    if (!certificateFile.isEmpty() || !keyFile.isEmpty()) {
        QFile certificate(certificateFile);
        QFile key(keyFile);
        if (!certificate.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) {
            if (error)
                *error = QStringLiteral("TLS wants both --tls-cert and --tls-key as readable PEM files");
            return false;
        }
        const QList<QSslCertificate> chain = QSslCertificate::fromData(certificate.readAll(), QSsl::Pem);
        const QByteArray keyData = key.readAll();
        // The PEM data does not tell QSslKey the algorithm, so RSA is tried first and then EC.
        QSslKey privateKey(keyData, QSsl::Rsa, QSsl::Pem);
        if (privateKey.isNull())
            privateKey = QSslKey(keyData, QSsl::Ec, QSsl::Pem);
        if (chain.isEmpty() || privateKey.isNull()) {
            if (error)
                *error = QStringLiteral("cannot read the TLS certificate %1 or its key %2").arg(certificateFile, keyFile);
            return false;
        }
        http_.sslSetup(chain.first(), privateKey);
        secure_ = true;
    }
    // The result is the port really bound, which matters when 0 was asked for and the system picks
    // one; a result of 0 means failure.
    port_ = http_.listen(QHostAddress::LocalHost, port);
    if (port_ == 0) {
        if (error)
            *error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port);
        return false;
    }
    return true;
}

void HttpSide::answer(const QHttpServerRequest &httpRequest, QHttpServerResponder &&responder)
{
    Request request = requestOf(httpRequest);
    Server::Delivery delivery;
    const Reply reply = server_.handle(request, &delivery);
    // Fetched now because the branches below move the responder away.
    QTcpSocket *socket = responder.socket();
    const QString &fault = delivery.fault;

    if (fault == QLatin1String("timeout")) {
        new HeldAnswer(std::move(responder), socket);
    } else if (fault == QLatin1String("drop-after-commit")) {
        socket->disconnectFromHost();
    } else if (fault == QLatin1String("slow-body")) {
        writeHead(responder, reply, reply.body.size());
        new SlowBody(std::move(responder), socket, reply.body, delivery.options.value(QStringLiteral("duration_ms")).toInt(2000),
                     delivery.options.value(QStringLiteral("pieces")).toInt(4));
    } else if (fault == QLatin1String("empty-body")) {
        // The status and headers stay those of the real reply; only the body is gone, and the
        // length of 0 agrees with that.
        writeHead(responder, reply, 0);
        responder.writeBody(QByteArray());
    } else if (fault == QLatin1String("invalid-json")) {
        // Half the reply and then markup, as a proxy's cut-off page would read.
        const QByteArray broken = reply.body.left(reply.body.size() / 2) + "<html>";
        // The length is that of the spoiled body, so the client sees a complete transfer whose
        // content does not parse, not a broken connection.
        writeHead(responder, reply, broken.size());
        responder.writeBody(broken);
    } else {
        writeHead(responder, reply, reply.body.size());
        responder.writeBody(reply.body);
    }
}

} // namespace devserver
