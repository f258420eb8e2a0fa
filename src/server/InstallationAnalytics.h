#pragma once

#include "store/Model.h"

#include <QMutex>
#include <memory>

// The device facts and first-run progress sent to the server (versions, time zone, push
// permission and ids, cellular connection, sessions since the last sync, tutorial steps, the
// intro's categories): the one row of "installation_analytics", refreshed and saved at every
// start and refreshed again before each account request and sync.
class InstallationAnalytics : public Model<InstallationAnalytics>
{
public:
    // The states of a notification prompt, written to the server as "notShown", "accepted" and
    // "declined" (any other value as null).
    enum AlertState { NotShown = 0, Accepted = 1, Declined = 2 };

    static const RecordClass &staticClass();

    // The stored record (or, with none stored, a new one carrying the stored prompt states),
    // refreshed and saved.
    static InstallationAnalytics getCurrentInstallationAnalytics();

    // The fields the account requests send (the sync sends the full upload form).
    static QStringList getReducedDoviriFields();

    // Refreshes versions, time zone, system version, the cellular connection and whether
    // notifications are enabled, and asks the push client for its ids: the id for this device
    // reaches this record (and every copy of it made from now on) when the client answers, on the
    // main queue. Saving is left to the caller.
    void updateObject();
    // Back to no sessions, no intro categories and no tutorial steps; not saved.
    void resetObject();

    QString appVersion() const { return appVersion_; }
    void setAppVersion(const QString &version) { appVersion_ = version; }
    QString appBuild() const { return appBuild_; }
    void setAppBuild(const QString &build) { appBuild_ = build; }
    QString timeZone() const { return timeZone_; }
    void setTimeZone(const QString &zone) { timeZone_ = zone; }
    QString appStoreCountry() const { return appStoreCountry_; }
    void setAppStoreCountry(const QString &country) { appStoreCountry_ = country; }
    QString osVersion() const { return osVersion_; }
    void setOsVersion(const QString &version) { osVersion_ = version; }
    QString deviceToken() const { return deviceToken_; }
    void setDeviceToken(const QString &token) { deviceToken_ = token; }
    bool isOn3G() const { return isOn3G_; }
    void setIsOn3G(bool on3G) { isOn3G_ = on3G; }
    int sessionsDelta() const { return sessionsDelta_; }
    void setSessionsDelta(int sessions) { sessionsDelta_ = sessions; }
    QString introCategories() const { return introCategories_; }
    void setIntroCategories(const QString &categories) { introCategories_ = categories; }
    QString tutorialStep() const { return tutorialStep_; }
    void setTutorialStep(const QString &step) { tutorialStep_ = step; }
    QString tutorialSkipStep() const { return tutorialSkipStep_; }
    void setTutorialSkipStep(const QString &step) { tutorialSkipStep_ = step; }
    int pushCustomAlertState() const { return pushCustomAlertState_; }
    void setPushCustomAlertState(int state) { pushCustomAlertState_ = state; }
    int pushStandardAlertState() const { return pushStandardAlertState_; }
    void setPushStandardAlertState(int state) { pushStandardAlertState_ = state; }
    bool pushEnabled() const { return pushEnabled_; }
    void setPushEnabled(bool enabled) { pushEnabled_ = enabled; }
    QString firebaseToken() const { return firebaseToken_; }
    void setFirebaseToken(const QString &token) { firebaseToken_ = token; }
    // The push client's id for this device: the one it delivered since the last updateObject,
    // else the one stored.
    QString oneSignalToken() const;
    void setOneSignalToken(const QString &token);

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;

private:
    // The stored values in column order, from app_version to one_signal_token.
    QVariantList contentValues() const;
    // Where the push client's answer lands; shared by the copies of a record, so the answer
    // reaches the copy that is saved next, and dropped when no copy is left.
    struct PushIdDelivery
    {
        QMutex lock;
        QString id;
        bool arrived = false;
    };

    QString appVersion_;
    QString appBuild_;
    QString timeZone_;
    QString appStoreCountry_;
    QString osVersion_;
    QString deviceToken_;
    bool isOn3G_ = false;
    int sessionsDelta_ = 0;
    QString introCategories_;
    QString tutorialStep_;
    QString tutorialSkipStep_;
    int pushCustomAlertState_ = NotShown;
    int pushStandardAlertState_ = NotShown;
    bool pushEnabled_ = false;
    QString firebaseToken_;
    QString oneSignalToken_;
    std::shared_ptr<PushIdDelivery> pushIdDelivery_;
};
