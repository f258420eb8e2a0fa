#pragma once

#include <QDateTime>
#include <QString>
#include <QVariant>
#include <memory>

class QSettings;

namespace kit {

// Typed user defaults kept in a file in the data folder ("Library/Preferences/defaults.ini").
// Missing keys read as false, 0, 0.0 or a null string / invalid variant.
class UserDefaults
{
public:
    // The defaults of the current data folder; a new data folder (a new test) gets its own.
    static UserDefaults &standard();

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

    void setObject(const QVariant &value, const QString &key);
    void setBool(bool value, const QString &key) { setObject(value, key); }
    void setInteger(qint64 value, const QString &key) { setObject(value, key); }
    void setDouble(double value, const QString &key) { setObject(value, key); }
    void removeObjectForKey(const QString &key);
    // Writes pending changes to the file; returns false when the file cannot be written.
    bool synchronize();

    QString filePath() const;

    ~UserDefaults();

private:
    explicit UserDefaults(const QString &path);
    std::unique_ptr<QSettings> settings_;
};

} // namespace kit
