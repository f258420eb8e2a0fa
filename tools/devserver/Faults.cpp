#include "devserver/Faults.h"

namespace devserver {

bool Faults::matches(const QString &pattern, const QString &path)
{
    if (pattern.endsWith(QLatin1Char('*')))
        return path.startsWith(QStringView(pattern).chopped(1));
    return pattern == path;
}

void Faults::set(const QString &path, const QString &kind, int times)
{
    QMutexLocker locker(&lock_);
    entries_.removeIf([&](const Entry &entry) { return entry.path == path && entry.kind == kind; });
    if (times > 0)
        entries_.append(Entry{path, kind, times});
}

bool Faults::take(const QString &path, const QString &kind) { return !takeAny(path, {kind}).isEmpty(); }

QString Faults::takeAny(const QString &path, const QStringList &kinds)
{
    QMutexLocker locker(&lock_);
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        Entry &entry = entries_[i];
        if (!kinds.contains(entry.kind) || !matches(entry.path, path))
            continue;
        const QString kind = entry.kind;
        if (--entry.times <= 0)
            entries_.removeAt(i);
        return kind;
    }
    return QString();
}

bool Faults::isSet(const QString &path, const QString &kind) const
{
    QMutexLocker locker(&lock_);
    for (const Entry &entry : entries_)
        if (entry.kind == kind && matches(entry.path, path))
            return true;
    return false;
}

void Faults::clear()
{
    QMutexLocker locker(&lock_);
    entries_.clear();
}

} // namespace devserver
