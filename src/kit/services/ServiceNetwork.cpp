/*
 * Supplies a network manager created on first use, and requests that carry a common timeout.
 */
#include "kit/services/ServiceNetwork.h"

#include <QNetworkAccessManager>
#include <QPointer>

namespace kit {

namespace {
constexpr int kTransferTimeoutMs = 60000;
} // namespace

QNetworkAccessManager &serviceNetwork()
{
    static QPointer<QNetworkAccessManager> manager;
    // The QPointer turns null if the manager is deleted, so the next call makes another.
    if (!manager)
        manager = new QNetworkAccessManager;
    return *manager;
}

QNetworkRequest serviceRequest(const QUrl &url)
{
    QNetworkRequest request(url);
    request.setTransferTimeout(kTransferTimeoutMs);
    return request;
}

} // namespace kit
