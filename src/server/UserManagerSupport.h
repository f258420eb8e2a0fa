// What the parts of UserManager share: the log line writer and the messages of failed requests.
#pragma once

#include <QString>

namespace UserManagerSupport {

inline void logLine(const QString &line) { qInfo("%s", qPrintable(line)); }

inline const QString kNoInternet = QStringLiteral("MESSAGE_NO_INTERNET_CONNECTION");
inline const QString kGenericError = QStringLiteral("DIALOGUE_MESSAGE_ERROR");

} // namespace UserManagerSupport
