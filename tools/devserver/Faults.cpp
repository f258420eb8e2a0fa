/*
 * Keeps an ordered list of faults, each with a path pattern, a kind and a count of uses left.
 * set() adds to it, the take functions use entries up, and isSet() only looks. One mutex guards
 * the list, so these calls may come from different threads.
 */
#include "devserver/Faults.h"

namespace devserver {

const QStringList &Faults::transportKinds()
{
    static const QStringList kinds{QStringLiteral("status-500"), QStringLiteral("invalid-json"), QStringLiteral("empty-body"),
                                   QStringLiteral("slow-body"),  QStringLiteral("timeout"),      QStringLiteral("drop-after-commit"),
                                   QStringLiteral("application-error"), QStringLiteral("reply")};
    return kinds;
}

const QStringList &Faults::allKinds()
{
    static const QStringList kinds = transportKinds()
        + QStringList{QStringLiteral("wrong-md5"), QStringLiteral("upper-case-md5"), QStringLiteral("truncated-archive"),
                      QStringLiteral("zip-slip"), QStringLiteral("missing-picture"), QStringLiteral("forbidden"),
                      QStringLiteral("altered-lesson")};
    return kinds;
}

bool Faults::matches(const QString &pattern, const QString &path)
{
    if (pattern.endsWith(QLatin1Char('*')))
        return path.startsWith(QStringView(pattern).chopped(1));
    return pattern == path;
}

void Faults::set(const QString &path, const QString &kind, int times, const QJsonObject &options)
{
    QMutexLocker locker(&lock_);
    // Setting a fault again replaces its count and options and moves it to the end of the list. A
    // count of 0 or less just removes it.
    entries_.removeIf([&](const Entry &entry) { return entry.path == path && entry.kind == kind; });
    if (times > 0)
        entries_.append(Entry{path, kind, times, options});
}

bool Faults::take(const QString &path, const QString &kind) { return !takeAny(path, {kind}).isEmpty(); }

QString Faults::takeAny(const QString &path, const QStringList &kinds) { return takeFirst(path, kinds).kind; }

Faults::Taken Faults::takeFirst(const QString &path, const QStringList &kinds)
{
    QMutexLocker locker(&lock_);
    // The order in which faults were set decides, not the order of `kinds`. Finding and counting
    // down share one lock, so two requests cannot both use up the last time.
    for (qsizetype i = 0; i < entries_.size(); ++i) {
        Entry &entry = entries_[i];
        if (!kinds.contains(entry.kind) || !matches(entry.path, path))
            continue;
        // Copied before the removal, because removeAt() would leave `entry` dangling.
        Taken taken{entry.kind, entry.options};
        if (--entry.times <= 0)
            entries_.removeAt(i);
        return taken;
    }
    return Taken{};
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
