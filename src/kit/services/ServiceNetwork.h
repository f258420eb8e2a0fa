#pragma once

#include <QNetworkRequest>

class QNetworkAccessManager;

namespace kit {

// The one network access the social services' stand-ins share (main thread), and their requests:
// a transfer that stalls for a minute ends as a timeout error.
QNetworkAccessManager &serviceNetwork();
QNetworkRequest serviceRequest(const QUrl &url);

} // namespace kit
