/*
 * Keeps key-value settings in a mutex-guarded map that is read from and written to one file as a
 * whole. Setters change only the map and mark it dirty; the file is written by synchronize(), by a
 * reset, by a change of data folder or at destruction. Access through standard() first compares
 * the data folder's generation and switches files when it has changed. The methods ending in
 * Locked expect the caller to hold the mutex.
 */
#include "kit/foundation/UserDefaults.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/StoredFile.h"

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace kit {

namespace {
constexpr quint32 fileMagic = 0x5a444546; // "ZDEF"
constexpr quint32 fileVersion = 1;

QString currentPath() { return AppPaths::libraryDirectory() + QStringLiteral("/Preferences/defaults.dat"); }

// A data folder that was removed (a finished test's temporary folder) is not brought back by a
// late save.
bool folderStillThere(const QString &path)
{
    // Goes up two levels, from L/Preferences/defaults.dat to L. A missing Preferences folder alone
    // does not stop a save, since saveLocked() creates it.
    return QFileInfo::exists(QFileInfo(QFileInfo(path).absolutePath()).absolutePath()); // the Library folder
}
} // namespace

UserDefaults &UserDefaults::standard()
{
    static UserDefaults defaults;
    QMutexLocker lock(&defaults.mutex_);
    defaults.followDataFolderLocked();
    return defaults;
}

void UserDefaults::resetStandard()
{
    auto &defaults = standard();
    // standard() released the mutex when it returned, so it is taken afresh here.
    QMutexLocker lock(&defaults.mutex_);
    if (defaults.dirty_)
        defaults.saveLocked();
    defaults.loadLocked();
}

UserDefaults::~UserDefaults()
{
    QMutexLocker lock(&mutex_);
    if (dirty_ && folderStillThere(path_))
        saveLocked();
}

void UserDefaults::followDataFolderLocked()
{
    const quint64 generation = AppPaths::dataDirectoryGeneration();
    if (generation == generation_)
        return;
    // Must run while path_ still names the old file and values_ still holds its contents; the
    // lines below replace both.
    if (dirty_ && folderStillThere(path_))
        saveLocked(); // the old folder keeps what was set in it
    generation_ = generation;
    path_ = currentPath();
    loadLocked();
}

void UserDefaults::loadLocked()
{
    // Cleared before anything can fail, so a missing or unreadable file leaves an empty map with
    // nothing to save.
    values_.clear();
    dirty_ = false;
    QFile file(path_);
    if (!file.exists())
        return;
    bool ok = file.open(QIODevice::ReadOnly);
    if (ok) {
        QDataStream in(&file);
        in.setVersion(QDataStream::Qt_6_4);
        quint32 magic = 0, version = 0;
        QVariantMap values;
        in >> magic >> version;
        ok = magic == fileMagic && version == fileVersion;
        if (ok) {
            in >> values;
            // Bytes left over after the map also count as unreadable. The map is read into a local
            // first, so a damaged file never leaves half its values in values_.
            ok = in.status() == QDataStream::Ok && in.atEnd();
        }
        if (ok)
            values_ = values;
    }
    if (!ok) {
        // Keep the unreadable file for inspection instead of overwriting it at the next save.
        file.close();
        StoredFile::moveAside(path_, "kit::UserDefaults", "starting with empty defaults");
    }
}

bool UserDefaults::saveLocked()
{
    QDir().mkpath(QFileInfo(path_).absolutePath());
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // Pinned to the version loadLocked() reads with, so the encoding does not shift with the Qt
    // library in use; change both together.
    out.setVersion(QDataStream::Qt_6_4);
    out << fileMagic << fileVersion << values_;
    QString error;
    // On failure dirty_ stays set, so the next synchronize() tries again.
    if (out.status() != QDataStream::Ok || !StoredFile::write(path_, bytes, &error)) {
        qWarning("kit::UserDefaults: cannot write %s: %s", qPrintable(path_), qPrintable(error));
        return false;
    }
    dirty_ = false;
    return true;
}

QString UserDefaults::filePath() const
{
    QMutexLocker lock(&mutex_);
    return path_;
}

bool UserDefaults::exists(const QString &key) const
{
    QMutexLocker lock(&mutex_);
    return values_.contains(key);
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    QMutexLocker lock(&mutex_);
    return values_.value(key);
}

// A missing key yields an invalid QVariant, which these conversions turn into false, 0 and 0.0.
bool UserDefaults::boolForKey(const QString &key) const { return objectForKey(key).toBool(); }
qint64 UserDefaults::integerForKey(const QString &key) const { return objectForKey(key).toLongLong(); }
double UserDefaults::doubleForKey(const QString &key) const { return objectForKey(key).toDouble(); }

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.isValid() ? value.toString() : QString();
}

QDateTime UserDefaults::dateForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    // Only a stored QDateTime counts: a string such as "2024-01-01" gives an invalid date instead
    // of being parsed, whereas stringForKey() does convert, turning a stored 5 into "5".
    return value.typeId() == QMetaType::QDateTime ? value.toDateTime() : QDateTime();
}

QByteArray UserDefaults::dataForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    return value.typeId() == QMetaType::QByteArray ? value.toByteArray() : QByteArray();
}

QVariantList UserDefaults::arrayForKey(const QString &key) const { return objectForKey(key).toList(); }
QVariantMap UserDefaults::dictionaryForKey(const QString &key) const { return objectForKey(key).toMap(); }

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    QMutexLocker lock(&mutex_);
    return values_;
}

void UserDefaults::setObject(const QVariant &value, const QString &key)
{
    // A null QString wrapped in a QVariant is still valid, so it needs its own test. An empty but
    // non-null string is stored as a value.
    const bool isNil = !value.isValid() || (value.typeId() == QMetaType::QString && value.toString().isNull());
    QMutexLocker lock(&mutex_);
    // Removing an absent key leaves dirty_ as it was, so it causes no write by itself.
    if (isNil)
        dirty_ |= values_.remove(key) > 0;
    else {
        values_.insert(key, value);
        dirty_ = true;
    }
}

void UserDefaults::removeObjectForKey(const QString &key) { setObject(QVariant(), key); }

bool UserDefaults::synchronize()
{
    QMutexLocker lock(&mutex_);
    // With nothing changed this returns true without touching the file.
    return !dirty_ || saveLocked();
}

} // namespace kit
