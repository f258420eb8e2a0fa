/*
 * Turns activities into recorded calls and remembers which one is current. becomeCurrent() and
 * resignCurrent() both go through one process-wide record, where the call is logged and the
 * current activity replaced or cleared under the same lock. The map from toVariantMap() serves
 * both as the logged argument and as the measure of equality when an activity resigns.
 */
#include "kit/services/UserActivity.h"

namespace kit {

namespace {
// Keeps the record and the current activity per data folder.
class ActivityRecord : public ServiceRecord
{
public:
    static ActivityRecord &shared()
    {
        static ActivityRecord activities;
        return activities;
    }

    // A resign is logged in either case but clears the current activity only when the two maps are
    // equal: if A and then a different B became current, A's resign leaves B in place.
    void note(const QString &call, const UserActivity &activity, bool isCurrent)
    {
        Locker lock(*this);
        record(call, {activity.toVariantMap()});
        if (isCurrent)
            current_ = activity;
        else if (current_ && current_->toVariantMap() == activity.toVariantMap())
            current_.reset();
    }

    std::optional<UserActivity> current() const
    {
        Locker lock(*this);
        return current_;
    }

private:
    void startAfresh() override { current_.reset(); }
    std::optional<UserActivity> current_;
};
} // namespace

UserActivity::UserActivity(const QString &type)
    : activityType(type)
{
}

void UserActivity::becomeCurrent() const { ActivityRecord::shared().note(QStringLiteral("becomeCurrent"), *this, true); }

void UserActivity::resignCurrent() const { ActivityRecord::shared().note(QStringLiteral("resignCurrent"), *this, false); }

QVariantMap UserActivity::toVariantMap() const
{
    QVariantMap map{
        {QStringLiteral("activityType"), activityType},
        {QStringLiteral("title"), title},
        {QStringLiteral("userInfo"), userInfo},
        {QStringLiteral("webpageURL"), webpageURL.toString()},
        {QStringLiteral("requiredUserInfoKeys"), requiredUserInfoKeys},
        {QStringLiteral("eligibleForHandoff"), eligibleForHandoff},
        {QStringLiteral("eligibleForSearch"), eligibleForSearch},
        {QStringLiteral("eligibleForPublicIndexing"), eligibleForPublicIndexing},
    };
    // The key is left out when there is no attribute set, so an activity without one never equals
    // an activity with one.
    if (contentAttributeSet)
        map.insert(QStringLiteral("contentAttributeSet"), contentAttributeSet->toVariantMap());
    return map;
}

std::optional<UserActivity> UserActivity::current() { return ActivityRecord::shared().current(); }

ServiceRecord &UserActivity::record() { return ActivityRecord::shared(); }

} // namespace kit
