/*
 * Composes the title and the hand-off activity of one unit of a category; the activity names the
 * unit by id in its user info and by a page number in its web address.
 */
#include "shell/AppLinks.h"

#include "store/MultiLang.h"

#include <QUrl>

namespace AppLinks {

QString categoryUnitTitle(int category, const QString &key)
{
    return QStringLiteral("%1 - %2").arg(sqlText(MultiLang::localizedCategoryItem(category), QStringLiteral("name")),
                                          MultiLang::localizedStringForKey(key));
}

kit::UserActivity categoryUnitActivity(const QString &kind, const QString &title, int category, const QString &idKey, int id,
                                       const QString &section, int index)
{
    kit::UserActivity activity(QStringLiteral("com.kvxlabs.activity.category.%1").arg(kind));
    activity.title = title;
    activity.userInfo = {{QStringLiteral("categoryId"), category}, {idKey, id}};
    activity.eligibleForHandoff = true;
    // Category 3 with index 7 gives page 307; widening to 64 bits first keeps a large category
    // from overflowing.
    activity.webpageURL = QUrl(webPageURL(QStringLiteral("home/%1/%2/%3").arg(category).arg(section).arg(qint64(category) * 100 + index)));
    return activity;
}

} // namespace AppLinks
