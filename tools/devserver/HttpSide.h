#pragma once

#include <QHttpServer>
#include <QString>

class QHttpServerRequest;
class QHttpServerResponder;

namespace devserver {

class Server;
struct Reply;

// The server on 127.0.0.1 over HTTP (or HTTPS): every request goes through Server::handle, and
// the transport faults shape what goes back on the wire. Answers that wait (a slow body, a request
// never answered) are kept as children of their connection, so a connection that closes, or the
// server stopping, ends them.
class HttpSide
{
public:
    explicit HttpSide(Server &server);
    ~HttpSide();

    // Both PEM files given: HTTPS with them.
    bool listen(quint16 port, const QString &certificateFile, const QString &keyFile, QString *error);
    quint16 port() const { return port_; }
    bool secure() const { return secure_; }

private:
    void answer(const QHttpServerRequest &httpRequest, QHttpServerResponder &&responder);

    Server &server_;
    QHttpServer http_;
    quint16 port_ = 0;
    bool secure_ = false;
};

} // namespace devserver
