#pragma once

#include <QByteArray>
#include <QString>

namespace kit {

// Appends lines to a log file in the data folder (the stand-ins' local logs). A failed write is
// reported once per file and does not stop the caller.
class LogFile
{
public:
    static bool append(const QString &path, const QByteArray &line);
};

} // namespace kit
