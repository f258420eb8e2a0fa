/*
 * Keeps the device and first-run record current and turns it into fields and SQL.
 * getCurrentInstallationAnalytics() loads or makes the record, has updateObject() refresh it and
 * saves it. The refresh also asks the push client for an id, which may arrive later in a
 * PushIdDelivery shared by the copies of the record. The field table and the queries both read
 * that id through oneSignalToken(), so a late answer is part of the next save or upload.
 */
#include "server/InstallationAnalytics.h"

#include "server/DeviceFacts.h"
#include "store/RecordTables.h"
#include "store/Util.h"

#include "kit/services/PushNotifications.h"
#include "kit/services/Reachability.h"

namespace {

// The host whose reachability tells whether the device is online over the cellular network.
const QString kProbeHost = QStringLiteral("www.facebook.com");

// Turns the stored number into the name for the server. A value that does not convert to a number
// fails the ok test and gives null, as does a number outside the enum: 1 gives "accepted", 7 gives
// null.
QJsonValue alertStateName(const QVariant &value)
{
    bool ok = false;
    const qint64 state = value.toLongLong(&ok);
    if (!ok)
        return QJsonValue(QJsonValue::Null);
    switch (state) {
    case InstallationAnalytics::NotShown:
        return QStringLiteral("notShown");
    case InstallationAnalytics::Accepted:
        return QStringLiteral("accepted");
    case InstallationAnalytics::Declined:
        return QStringLiteral("declined");
    default:
        return QJsonValue(QJsonValue::Null);
    }
}

// An integer field like the others except for its JSON output: only writeJSON is replaced, so
// reading and setting the member still work with the number.
FieldSpec alertStateField(const QString &name, const QString &key, int InstallationAnalytics::*member)
{
    FieldSpec spec = fields::make(name, key, member);
    spec.writeJSON = alertStateName;
    return spec;
}

// Read through the accessors, so a delivered push id counts as the record's value.
FieldSpec oneSignalTokenField()
{
    // Put together by hand because fields::make binds straight to a member, which would miss an id
    // that waits in the delivery.
    FieldSpec spec;
    spec.name = QStringLiteral("oneSignalToken");
    spec.key = QStringLiteral("one_signal_token");
    spec.type = FieldType::Text;
    spec.secret = true;
    spec.get = [](const BaseModel &model) { return nullableText(static_cast<const InstallationAnalytics &>(model).oneSignalToken()); };
    // An invalid variant becomes a null string. Going through the setter also detaches a pending
    // delivery, so that the value set here is the one read back.
    spec.set = [](BaseModel &model, const QVariant &value) {
        static_cast<InstallationAnalytics &>(model).setOneSignalToken(value.isValid() ? value.toString() : QString());
    };
    return spec;
}

} // namespace

const RecordClass &InstallationAnalytics::staticClass()
{
    using A = InstallationAnalytics;
    // The keys are the column names of the queries below, so sessionsDelta goes by "sessions".
    // There is no dirty field here, and neither query writes such a column.
    static const RecordClass cls(
        QStringLiteral("InstallationAnalytics"),
        {objectIdField(), fields::make(QStringLiteral("appVersion"), QStringLiteral("app_version"), &A::appVersion_),
         fields::make(QStringLiteral("appBuild"), QStringLiteral("app_build"), &A::appBuild_),
         fields::make(QStringLiteral("timeZone"), QStringLiteral("time_zone"), &A::timeZone_),
         fields::make(QStringLiteral("appStoreCountry"), QStringLiteral("app_store_country"), &A::appStoreCountry_),
         fields::make(QStringLiteral("osVersion"), QStringLiteral("os_version"), &A::osVersion_),
         fields::secret(fields::make(QStringLiteral("deviceToken"), QStringLiteral("device_token"), &A::deviceToken_)),
         fields::make(QStringLiteral("isOn3G"), QStringLiteral("on_3g"), &A::isOn3G_, FieldTransformer::Boolean),
         fields::make(QStringLiteral("sessionsDelta"), QStringLiteral("sessions"), &A::sessionsDelta_),
         fields::make(QStringLiteral("introCategories"), QStringLiteral("intro_categories"), &A::introCategories_),
         fields::make(QStringLiteral("tutorialStep"), QStringLiteral("tutorial_step"), &A::tutorialStep_),
         fields::make(QStringLiteral("tutorialSkipStep"), QStringLiteral("tutorial_skip_step"), &A::tutorialSkipStep_),
         alertStateField(QStringLiteral("pushCustomAlertState"), QStringLiteral("push_custom_alert_state"), &A::pushCustomAlertState_),
         alertStateField(QStringLiteral("pushStandardAlertState"), QStringLiteral("push_standard_alert_state"),
                         &A::pushStandardAlertState_),
         fields::make(QStringLiteral("pushEnabled"), QStringLiteral("push_enabled"), &A::pushEnabled_, FieldTransformer::Boolean),
         fields::secret(fields::make(QStringLiteral("firebaseToken"), QStringLiteral("firebase_token"), &A::firebaseToken_)),
         oneSignalTokenField(), createdAtField(), updatedAtField()},
        RecordTables::createStatement(QStringLiteral("InstallationAnalytics")), QString(), QStringList(),
        [] { return std::make_unique<InstallationAnalytics>(); });
    return cls;
}

QStringList InstallationAnalytics::getReducedDoviriFields()
{
    // These are field names as given in staticClass(), not keys: "appVersion", not "app_version".
    // Renaming a field there means renaming it here.
    return {QStringLiteral("appVersion"), QStringLiteral("appBuild"), QStringLiteral("timeZone"), QStringLiteral("deviceToken")};
}

InstallationAnalytics InstallationAnalytics::getCurrentInstallationAnalytics()
{
    // No record comes out of an empty table or a read that finds none; both cases lead to the new
    // record below.
    std::optional<InstallationAnalytics> stored = isEmpty() ? std::nullopt : getFirstObject();
    InstallationAnalytics analytics;
    if (stored) {
        analytics = std::move(*stored);
    } else {
        // Only a new record takes the prompt states from Util. A stored one keeps its own, since
        // updateObject() does not touch them.
        analytics.pushCustomAlertState_ = Util::getCustomNotificationsAlertState();
        analytics.pushStandardAlertState_ = Util::getStandardNotificationsAlertState();
    }
    // The refresh must come before the save to be stored. A push id that arrives after the save is
    // not lost: the returned record holds the same delivery and writes the id when it is next
    // saved.
    analytics.updateObject();
    analytics.saveObject();
    return analytics;
}

void InstallationAnalytics::updateObject()
{
    const DeviceFacts facts = DeviceFacts::current();
    appVersion_ = facts.appVersion;
    appBuild_ = facts.appBuild;
    timeZone_ = facts.timeZone;
    osVersion_ = facts.osVersion;
    isOn3G_ = kit::Reachability(kProbeHost).isReachableViaWWAN();
    pushEnabled_ = Util::isNotificationsEnabled();

    // An id delivered to the previous request is kept before a new request takes its place.
    oneSignalToken_ = oneSignalToken();
    // Each request gets its own slot. Copies made before this call keep the old one, so an answer
    // to this request does not reach them.
    auto delivery = std::make_shared<PushIdDelivery>();
    pushIdDelivery_ = delivery;
    // The callback holds the slot weakly and does not capture this record, which may be moved or
    // destroyed before the answer comes. Id and flag change under one lock, so a reader on another
    // thread sees both or neither.
    kit::PushNotifications::shared().idsAvailable(
        [weak = std::weak_ptr<PushIdDelivery>(delivery)](const QString &deviceId, const QString &) {
            if (const std::shared_ptr<PushIdDelivery> target = weak.lock()) {
                QMutexLocker lock(&target->lock);
                target->id = deviceId;
                target->arrived = true;
            }
        });
}

void InstallationAnalytics::resetObject()
{
    // Clears only what adds up between syncs; device facts, prompt states and tokens stay.
    sessionsDelta_ = 0;
    introCategories_ = QString();
    tutorialStep_ = QString();
    tutorialSkipStep_ = QString();
}

QString InstallationAnalytics::oneSignalToken() const
{
    // The flag, not the text, tells whether an answer came: an empty id that was delivered still
    // takes precedence over the stored one.
    if (pushIdDelivery_) {
        QMutexLocker lock(&pushIdDelivery_->lock);
        if (pushIdDelivery_->arrived)
            return pushIdDelivery_->id;
    }
    return oneSignalToken_;
}

void InstallationAnalytics::setOneSignalToken(const QString &token)
{
    oneSignalToken_ = token;
    // Without this a delivered id would go on hiding the token just set. Other copies still hold
    // the slot and keep reading the delivered id.
    pushIdDelivery_.reset();
}

QVariantList InstallationAnalytics::contentValues() const
{
    // Both queries bind these 16 values by position, so a new column has to be added here and in
    // both statements at the same place.
    return {nullableText(appVersion_),      nullableText(appBuild_),        nullableText(timeZone_),    nullableText(appStoreCountry_),  nullableText(osVersion_),
            nullableText(deviceToken_),     int(isOn3G_),           sessionsDelta_,     nullableText(introCategories_),  nullableText(tutorialStep_),
            nullableText(tutorialSkipStep_), pushCustomAlertState_, pushStandardAlertState_, int(pushEnabled_), nullableText(firebaseToken_),
            nullableText(oneSignalToken())};
}

SQLStatement InstallationAnalytics::getInsertQuery() const
{
    // The 16 shared values are followed by the creation and update times, 18 in all.
    return statement(QStringLiteral("INSERT INTO %1 ( app_version, app_build, time_zone, app_store_country, os_version, device_token, "
                                    "on_3g, sessions, intro_categories, tutorial_step, tutorial_skip_step, push_custom_alert_state, "
                                    "push_standard_alert_state, push_enabled, firebase_token, one_signal_token, created_at, updated_at ) "
                                    "VALUES ( ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ? )"),
                     contentValues() << saveTimestamp() << saveTimestamp());
}

SQLStatement InstallationAnalytics::getUpdateQuery() const
{
    // created_at is left out, so the row keeps the time of its first save. After the shared values
    // come the update time and the id for the WHERE clause.
    return statement(QStringLiteral("UPDATE %1 SET app_version = ?, app_build = ?, time_zone = ?, app_store_country = ?, os_version = ?, "
                                    "device_token = ?, on_3g = ?, sessions = ?, intro_categories = ?, tutorial_step = ?, "
                                    "tutorial_skip_step = ?, push_custom_alert_state = ?, push_standard_alert_state = ?, "
                                    "push_enabled = ?, firebase_token = ?, one_signal_token = ?, updated_at = ? WHERE id = ?"),
                     contentValues() << saveTimestamp() << objectId());
}
