/*
 * Runs on the test's own event loop: accepting, reading and answering happen in Qt signal
 * handlers, so a test must let the loop turn before a reply can arrive. Bytes gather per socket
 * until the header is complete; then the target is noted, the answer looked up and the connection
 * closed.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrl>

// A small HTTP server on 127.0.0.1: each path answers with a status, a type and a body set by the
// test; unknown paths give 404. It records the paths (with queries) it was asked for.
class LoopbackServer : public QTcpServer
{
public:
    struct Reply
    {
        QByteArray status = "200 OK";
        QByteArray type = "application/json";
        QByteArray body;
    };

    LoopbackServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    pending_[socket] += socket->readAll();
                    // A request may come in several chunks; the blank line after the header marks
                    // it complete. A request body is not waited for.
                    if (!pending_[socket].contains("\r\n\r\n"))
                        return;
                    // "GET /a?x=1 HTTP/1.1" gives the target "/a?x=1" and the lookup path "/a".
                    // take() also drops the socket's buffer.
                    const QByteArray target = pending_.take(socket).split(' ').value(1);
                    requests << target;
                    const QByteArray path = target.split('?').value(0);
                    Reply reply = replies.value(path, Reply{"404 Not Found", "text/plain", "missing"});
                    socket->write("HTTP/1.1 " + reply.status + "\r\nContent-Type: " + reply.type + "\r\nContent-Length: "
                                  + QByteArray::number(reply.body.size()) + "\r\nConnection: close\r\n\r\n" + reply.body);
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // Without a port argument the system picks a free one; base() reads it back.
        listen(QHostAddress::LocalHost);
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1/").arg(serverPort()); }
    // base() ends in a slash, so the path's leading one is cut off.
    QString url(const char *path) const { return base() + QLatin1String(path).mid(1); }

    QHash<QByteArray, Reply> replies;
    QList<QByteArray> requests;

private:
    QHash<QTcpSocket *, QByteArray> pending_;
};
