/*
 * Bytes from each connection gather in a buffer of its own until read() finds a whole HTTP
 * request, which joins `requests` before any reply goes out. The reply is built from status_ and
 * json_ at the moment of sending, so a held request gets whatever was set last before its release.
 * All of it runs from socket signals, so the event loop must turn for a request to arrive.
 */
#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

// A speech service on 127.0.0.1 speaking our wire format: it writes down each request and answers
// with the reply it was given, at once or when the test releases it.
class LoopbackSpeechService
{
public:
    struct Request
    {
        QByteArray method, path;
        QHash<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };

    LoopbackSpeechService()
    {
        // Port 0 lets the system pick a free port, which url() reads back, so services running
        // side by side don't collide.
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                auto *buffer = new QByteArray;
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] { read(socket, *buffer); });
                QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                    delete buffer;
                    socket->deleteLater();
                });
            }
        });
    }

    QString url(const QString &path = QStringLiteral("/recognize")) const
    {
        return QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(path);
    }

    void setReply(int status, const QByteArray &json) { status_ = status, json_ = json; }
    void setHoldReplies(bool hold) { hold_ = hold; }
    // Leaves hold_ as it is: later requests are still held until setHoldReplies(false).
    void releaseHeldReplies()
    {
        // The pointer is null when the client hung up while waiting and its socket was deleted.
        for (const QPointer<QTcpSocket> &socket : held_)
            if (socket)
                answer(socket);
        held_.clear();
    }

    QList<Request> requests;

private:
    void read(QTcpSocket *socket, QByteArray &buffer)
    {
        buffer += socket->readAll();
        const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
        // The headers may come in pieces; the next readyRead tries again with more.
        if (headerEnd < 0)
            return;
        Request request;
        const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
        const QList<QByteArray> first = lines.first().trimmed().split(' ');
        request.method = first.value(0);
        request.path = first.value(1);
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const qsizetype colon = lines[i].indexOf(':');
            if (colon > 0)
                request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
        }
        // Without the header this is 0 and the request ends with its headers. With headerEnd 100
        // and a length of 20, 124 bytes must be there.
        const qsizetype length = request.headers.value("content-length").toLongLong();
        if (buffer.size() < headerEnd + 4 + length)
            return;
        request.body = buffer.mid(headerEnd + 4, length);
        buffer.clear();
        requests << request;
        if (hold_)
            held_ << socket;
        else
            answer(socket);
    }

    void answer(QTcpSocket *socket)
    {
        QByteArray response = "HTTP/1.1 " + QByteArray::number(status_) + (status_ == 200 ? " OK" : " Error") + "\r\n";
        response += "Content-Type: application/json\r\nContent-Length: " + QByteArray::number(json_.size())
                    + "\r\nConnection: close\r\n\r\n" + json_;
        socket->write(response);
        // Closes only after the pending response is written.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    int status_ = 200;
    QByteArray json_ = "{}";
    bool hold_ = false;
    QList<QPointer<QTcpSocket>> held_;
};
