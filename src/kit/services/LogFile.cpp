/*
 * Appends one line per call, opening the file anew each time; a single mutex covers the writes to
 * all logs and the set of paths already warned about.
 */
#include "kit/services/LogFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QSet>

namespace kit {

bool LogFile::append(const QString &path, const QByteArray &line)
{
    static QMutex mutex;
    static QSet<QString> reported;
    QMutexLocker lock(&mutex);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    QByteArray text = line;
    // Line breaks inside the text become spaces, so one call makes one line.
    text.replace('\n', ' ');
    text.append('\n');
    if (file.open(QIODevice::WriteOnly | QIODevice::Append) && file.write(text) == text.size())
        return true;
    if (!reported.contains(path)) {
        reported.insert(path);
        qWarning("kit: cannot write the log %s: %s", qPrintable(path), qPrintable(file.errorString()));
    }
    return false;
}

} // namespace kit
