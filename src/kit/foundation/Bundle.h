#pragma once

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace kit {

// The app's property values (version, build, identifier, display name, service keys), read once
// from "Info.json" among the resource folders. A missing or broken file is reported and reads as
// empty values.
class Bundle
{
public:
    static const Bundle &main();

    QVariant objectForInfoDictionaryKey(const QString &key) const { return info_.value(key); }
    // The value as text, or a null string when the key is absent.
    QString stringForKey(const QString &key) const;
    const QVariantMap &infoDictionary() const { return info_; }

    QString version() const { return stringForKey(QStringLiteral("CFBundleShortVersionString")); }
    QString build() const { return stringForKey(QStringLiteral("CFBundleVersion")); }
    QString bundleIdentifier() const { return stringForKey(QStringLiteral("CFBundleIdentifier")); }
    QString displayName() const { return stringForKey(QStringLiteral("CFBundleDisplayName")); }

    // Reads a property file (tests use their own). Returns an empty bundle, with a warning, when
    // the file is missing or is not a JSON object.
    static Bundle fromFile(const QString &path);

private:
    QVariantMap info_;
};

} // namespace kit
