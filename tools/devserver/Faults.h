#pragma once

#include <QHash>
#include <QJsonObject>
#include <QMutex>
#include <QString>
#include <QStringList>

namespace devserver {

// Faults set for a path (exact request path, or a prefix ending in "*"), each acting a number of
// times and then clearing. The HTTP side acts on the transport faults ("status-500",
// "invalid-json", "empty-body", "slow-body", "timeout", "drop-after-commit", "application-error", "reply"); the parts that serve
// archives and pictures act on theirs ("wrong-md5", "upper-case-md5", "truncated-archive",
// "zip-slip", "missing-picture"); Twitter's status update acts on "forbidden".
class Faults
{
public:
    // A fault that acted on one request, with the options it was set with ("duration_ms", ...).
    struct Taken
    {
        QString kind; // empty: none acted
        QJsonObject options;
    };

    static const QStringList &transportKinds();
    static const QStringList &allKinds();

    void set(const QString &path, const QString &kind, int times, const QJsonObject &options = {});
    // Whether a fault of this kind is set for the path; when it is, one of its times is used up.
    bool take(const QString &path, const QString &kind);
    // The kind of the first transport fault set for the path, used up; empty when none.
    QString takeAny(const QString &path, const QStringList &kinds);
    // The same with the options the fault was set with.
    Taken takeFirst(const QString &path, const QStringList &kinds);
    // Without using any up.
    bool isSet(const QString &path, const QString &kind) const;
    void clear();

private:
    struct Entry
    {
        QString path;
        QString kind;
        int times = 0;
        QJsonObject options;
    };
    static bool matches(const QString &pattern, const QString &path);

    mutable QMutex lock_;
    QList<Entry> entries_;
};

} // namespace devserver
