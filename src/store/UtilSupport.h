// What the parts of Util share: the log line writer and the user defaults they read.
#pragma once

#include "kit/foundation/UserDefaults.h"

#include <QString>

namespace UtilSupport {

inline void logLine(const QString &line) { qInfo("%s", qPrintable(line)); }

inline kit::UserDefaults &defaults() { return kit::UserDefaults::standard(); }

} // namespace UtilSupport
