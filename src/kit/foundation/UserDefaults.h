#pragma once

#include <QDateTime>
#include <QMutex>
#include <QString>
#include <QVariant>

namespace kit {

// Typed user defaults of the current data folder, kept in "Library/Preferences/defaults.dat".
// Values keep their exact type across restarts (bool, integers, double, string, date, data, lists
// and maps, nested). Missing keys read as false, 0, 0.0, a null string or an invalid variant.
// Changes are written by synchronize(), when the data folder changes and when the app exits.
// Thread-safe.
class UserDefaults
{
public:
    // The defaults of the current data folder; a new data folder (a new test) gets its own values.
    // The reference stays valid for the whole run.
    static UserDefaults &standard();
    // Forgets what is in memory and reads the file again, as a restarted app would (pending
    // changes are written first, as the app's exit writes them).
    static void resetStandard();

    bool exists(const QString &key) const;
    QVariant objectForKey(const QString &key) const;
    bool boolForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;
    QDateTime dateForKey(const QString &key) const;
    QByteArray dataForKey(const QString &key) const;
    QVariantList arrayForKey(const QString &key) const;
    QVariantMap dictionaryForKey(const QString &key) const;
    QVariantMap dictionaryRepresentation() const;

    // An invalid variant or a null string removes the key, as storing nil does.
    void setObject(const QVariant &value, const QString &key);
    void setBool(bool value, const QString &key) { setObject(value, key); }
    void setInteger(qint64 value, const QString &key) { setObject(value, key); }
    void setDouble(double value, const QString &key) { setObject(value, key); }
    void setString(const QString &value, const QString &key) { setObject(value, key); }
    void removeObjectForKey(const QString &key);
    // Writes pending changes to the file; returns false (and logs why) when it cannot be written.
    bool synchronize();

    QString filePath() const;

    ~UserDefaults();

private:
    UserDefaults() = default;
    void followDataFolderLocked();
    void loadLocked();
    bool saveLocked();

    mutable QRecursiveMutex mutex_;
    QString path_;
    quint64 generation_ = ~quint64(0);
    QVariantMap values_;
    bool dirty_ = false;
};

} // namespace kit
