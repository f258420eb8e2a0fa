/*
 * Keeps the program's preferences in an INI file under the library directory, through one shared
 * QSettings wrapper. The typed getters convert whatever is stored, and setObject and
 * removeObjectForKey change it. The store follows the data directory: standard() swaps it when the
 * path changes.
 */
#include "kit/UserDefaults.h"

#include "kit/AppPaths.h"

#include <QDir>
#include <QMutex>
#include <QSettings>

namespace kit {

UserDefaults &UserDefaults::standard()
{
    static QMutex mutex;
    static std::unique_ptr<UserDefaults> instance;
    // Covers the creation and the swap, not the later use of the returned reference. A swap
    // destroys the old object, so fetch the store anew after changing the data directory.
    QMutexLocker lock(&mutex);
    const QString path = AppPaths::libraryDirectory() + QStringLiteral("/Preferences/defaults.ini");
    if (!instance || instance->filePath() != path) {
        // Writes the old store's pending changes to its own file before it is replaced.
        if (instance)
            instance->synchronize();
        QDir().mkpath(QFileInfo(path).absolutePath());
        instance.reset(new UserDefaults(path));
    }
    return *instance;
}

UserDefaults::UserDefaults(const QString &path)
    : settings_(std::make_unique<QSettings>(path, QSettings::IniFormat))
{
}

UserDefaults::~UserDefaults() = default;

QString UserDefaults::filePath() const { return settings_->fileName(); }

bool UserDefaults::exists(const QString &key) const { return settings_->contains(key); }

QVariant UserDefaults::objectForKey(const QString &key) const { return settings_->value(key); }

// A missing key reads as false here, and as 0 or an empty value in the other getters; exists()
// tells it from a stored one.
bool UserDefaults::boolForKey(const QString &key) const { return settings_->value(key).toBool(); }

qint64 UserDefaults::integerForKey(const QString &key) const { return settings_->value(key).toLongLong(); }

double UserDefaults::doubleForKey(const QString &key) const { return settings_->value(key).toDouble(); }

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant value = settings_->value(key);
    return value.isValid() ? value.toString() : QString();
}

QDateTime UserDefaults::dateForKey(const QString &key) const { return settings_->value(key).toDateTime(); }

QByteArray UserDefaults::dataForKey(const QString &key) const { return settings_->value(key).toByteArray(); }

QVariantList UserDefaults::arrayForKey(const QString &key) const { return settings_->value(key).toList(); }

QVariantMap UserDefaults::dictionaryForKey(const QString &key) const { return settings_->value(key).toMap(); }

void UserDefaults::setObject(const QVariant &value, const QString &key)
{
    // Storing an invalid QVariant removes the key, so exists() is false afterwards.
    if (!value.isValid())
        settings_->remove(key);
    else
        settings_->setValue(key, value);
}

void UserDefaults::removeObjectForKey(const QString &key) { settings_->remove(key); }

bool UserDefaults::synchronize()
{
    // Writes pending changes and also picks up those made to the file by others. The result is
    // false after an access or format error.
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

} // namespace kit
