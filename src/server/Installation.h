#pragma once

#include "store/Model.h"

// This installation of the app as the server knows it: one row of "installation", written at the
// first start of a version without one and registered with the server once. Its facts stay those
// of that first start: an update only changes the save time and the dirty flag.
class Installation : public Model<Installation>
{
public:
    static const RecordClass &staticClass();

    // Builds the record from this start's facts and saves it as a new (dirty) row. The start calls
    // it only while the table is empty.
    static Installation createInstallation();

    // "ll-CC", "ll" without a country, null without a language.
    static QString getLocaleIdentifier(const QString &languageCode, const QString &countryCode);

    QString installationId() const { return installationId_; }
    void setInstallationId(const QString &id) { installationId_ = id; }
    QString userId() const { return userId_; }
    void setUserId(const QString &id) { userId_ = id; }
    QString bundleId() const { return bundleId_; }
    void setBundleId(const QString &id) { bundleId_ = id; }
    QString appVersion() const { return appVersion_; }
    void setAppVersion(const QString &version) { appVersion_ = version; }
    QString appBuild() const { return appBuild_; }
    void setAppBuild(const QString &build) { appBuild_ = build; }
    QString localeIdentifier() const { return localeIdentifier_; }
    void setLocaleIdentifier(const QString &identifier) { localeIdentifier_ = identifier; }
    QString timeZone() const { return timeZone_; }
    void setTimeZone(const QString &zone) { timeZone_ = zone; }
    QString country() const { return country_; }
    void setCountry(const QString &country) { country_ = country; }
    QString deviceName() const { return deviceName_; }
    void setDeviceName(const QString &name) { deviceName_ = name; }
    QString osVersion() const { return osVersion_; }
    void setOsVersion(const QString &version) { osVersion_ = version; }
    bool freshInstall() const { return freshInstall_; }
    void setFreshInstall(bool fresh) { freshInstall_ = fresh; }

    SQLStatement getInsertQuery() const override;
    // Only the save time and the dirty flag.
    SQLStatement getUpdateQuery() const override;

private:
    QString installationId_;
    QString userId_;
    QString bundleId_;
    QString appVersion_;
    QString appBuild_;
    QString localeIdentifier_;
    QString timeZone_;
    QString country_;
    QString deviceName_;
    QString osVersion_;
    bool freshInstall_ = false;
};
