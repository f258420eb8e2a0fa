#pragma once

#include "devserver/Http.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

namespace devserver {

// What the server received, for tests and for a look during `make run`: method, path, query,
// headers and JSON or form bodies, with every secret masked before anyone sees it (the
// Authorization value after its scheme, the cookie's auth key, passwords, tokens, keys). A body is
// read and masked when the list is first read, not while its request is answered: a sync's body is
// megabytes. Bodies of other kinds are kept as their size only. The oldest entries go once
// `capacity` are kept.
class ReceivedRequests
{
public:
    static constexpr int capacity = 1000;

    void record(const Request &request, int status, const QString &fault);
    QJsonArray list() const;
    void clear() { entries_.clear(); }

private:
    struct Kept
    {
        QJsonObject entry;
        QByteArray unreadBody; // a body not read (and masked) into the entry yet
        QByteArray unreadType; // its content type
    };
    mutable QList<Kept> entries_;
};

// Whether a field, query item or cookie of this name carries a secret that is never kept or logged.
bool isSecretName(const QString &name);
QByteArray maskedHeader(const QByteArray &name, const QByteArray &value);
QString maskedForm(const QString &encoded);
QJsonValue maskedJson(const QJsonValue &value);

} // namespace devserver
