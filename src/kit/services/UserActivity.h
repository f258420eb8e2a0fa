#pragma once

#include "kit/services/SearchableItemAttributeSet.h"
#include "kit/services/ServiceRecord.h"

#include <QStringList>
#include <QUrl>
#include <QVariantMap>
#include <optional>

namespace kit {

// Something the learner is doing that the system could offer again (handoff, search). The desktop
// has no such service: becoming current is recorded (see record()) and remembered as current().
class UserActivity
{
public:
    // The type of an activity that is a web page; the app continues such activities from their URL.
    static QString browsingWebType() { return QStringLiteral("kit.activity.browsingWeb"); }
    // The user-info key that carries the identifier of a search-index item that was opened.
    static QString searchableItemIdentifierKey() { return QStringLiteral("kit.searchableItemIdentifier"); }

    explicit UserActivity(const QString &activityType = QString());

    QString activityType;
    QString title;
    QVariantMap userInfo;
    QStringList requiredUserInfoKeys;
    QUrl webpageURL;
    bool eligibleForHandoff = false;
    bool eligibleForSearch = false;
    bool eligibleForPublicIndexing = false;
    std::optional<SearchableItemAttributeSet> contentAttributeSet;

    void becomeCurrent() const;
    void resignCurrent() const;
    QVariantMap toVariantMap() const;

    // The activity that became current last and was not resigned.
    static std::optional<UserActivity> current();
    // The calls recorded: "becomeCurrent" and "resignCurrent", each with the activity's map.
    static ServiceRecord &record();
};

} // namespace kit
