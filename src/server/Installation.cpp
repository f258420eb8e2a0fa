/*
 * Creates, describes and stores the record of this installation. createInstallation() fills it
 * from one reading of DeviceFacts, adds a new UUID, the current user if there is one and the
 * tutorial state, and saves it. The insert writes the full set of columns while the update touches
 * two, so what the first save stored about the device stays in the row.
 */
#include "server/Installation.h"

#include "server/DeviceFacts.h"
#include "server/UserManager.h"
#include "store/RecordTables.h"
#include "store/Util.h"

#include <QUuid>

const RecordClass &Installation::staticClass()
{
    // Built on the first call and shared afterwards. Apart from the base fields, the second name
    // of each entry is also the column name that getInsertQuery() writes, so the two must change
    // together.
    static const RecordClass cls(
        QStringLiteral("Installation"),
        {objectIdField(),
         fields::make(QStringLiteral("installationId"), QStringLiteral("installation_id"), &Installation::installationId_),
         fields::make(QStringLiteral("userId"), QStringLiteral("user_id"), &Installation::userId_),
         fields::make(QStringLiteral("bundleId"), QStringLiteral("bundle_id"), &Installation::bundleId_),
         fields::make(QStringLiteral("appVersion"), QStringLiteral("app_version"), &Installation::appVersion_),
         fields::make(QStringLiteral("appBuild"), QStringLiteral("app_build"), &Installation::appBuild_),
         fields::make(QStringLiteral("localeIdentifier"), QStringLiteral("locale_identifier"), &Installation::localeIdentifier_),
         fields::make(QStringLiteral("timeZone"), QStringLiteral("time_zone"), &Installation::timeZone_),
         fields::make(QStringLiteral("country"), QStringLiteral("country"), &Installation::country_),
         fields::make(QStringLiteral("deviceName"), QStringLiteral("device_name"), &Installation::deviceName_),
         fields::make(QStringLiteral("osVersion"), QStringLiteral("os_version"), &Installation::osVersion_),
         fields::make(QStringLiteral("freshInstall"), QStringLiteral("fresh_install"), &Installation::freshInstall_,
                      FieldTransformer::Boolean),
         createdAtField(), updatedAtField(), dirtyField()},
        RecordTables::createStatement(QStringLiteral("Installation")), QString(), QStringList(),
        [] { return std::make_unique<Installation>(); });
    return cls;
}

QString Installation::getLocaleIdentifier(const QString &languageCode, const QString &countryCode)
{
    // The language is tested first: a country alone is dropped instead of giving "-GB".
    if (languageCode.isEmpty())
        return QString();
    if (countryCode.isEmpty())
        return languageCode;
    return QStringLiteral("%1-%2").arg(languageCode, countryCode);
}

Installation Installation::createInstallation()
{
    // Read once and used for all the fields below, because current() collects the facts anew at
    // every call.
    const DeviceFacts facts = DeviceFacts::current();
    Installation installation;
    // A random UUID in upper case, 36 characters with its hyphens.
    installation.installationId_ = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    // The start creates the record before the user manager loads its user, so this stays empty
    // there; it is the user of that moment wherever else it is called.
    if (const User *user = UserManager::sharedManager().currentUser())
        installation.userId_ = user->userId();
    installation.bundleId_ = facts.bundleId;
    installation.appVersion_ = facts.appVersion;
    installation.appBuild_ = facts.appBuild;
    // "en_GB.UTF-8" is split into "en" and "GB" and stored as "en-GB"; the "C" locale gives two
    // empty codes, so the identifier stays null.
    const auto [language, country] = DeviceFacts::localeCodes(facts.localeName);
    installation.localeIdentifier_ = getLocaleIdentifier(language, country);
    installation.timeZone_ = facts.timeZone;
    installation.country_ = facts.country;
    installation.deviceName_ = facts.deviceName;
    installation.osVersion_ = facts.osVersion;
    // An update of a version that already ran has its tutorial completed.
    installation.freshInstall_ = !Util::isTutorialCompleted();
    installation.saveObject();
    return installation;
}

SQLStatement Installation::getInsertQuery() const
{
    // The values are bound by position and must keep the order of the column list. A new row gets
    // the save time twice, as its creation and its update time.
    return statement(QStringLiteral("INSERT INTO %1 ( installation_id, user_id, bundle_id, app_version, app_build, locale_identifier, "
                                    "time_zone, country, device_name, os_version, fresh_install, created_at, updated_at, dirty ) "
                                    "VALUES ( ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? )"),
                     {nullableText(installationId_), nullableText(userId_), nullableText(bundleId_), nullableText(appVersion_), nullableText(appBuild_), nullableText(localeIdentifier_),
                      nullableText(timeZone_), nullableText(country_), nullableText(deviceName_), nullableText(osVersion_), int(freshInstall_), saveTimestamp(),
                      saveTimestamp(), int(dirty())});
}

SQLStatement Installation::getUpdateQuery() const
{
    // A value changed through a setter, such as the user id, does not reach an existing row this
    // way. The object id comes last because it fills the WHERE clause.
    return statement(QStringLiteral("UPDATE %1 SET updated_at = ?, dirty = ? WHERE id = ?"), {saveTimestamp(), int(dirty()), objectId()});
}
