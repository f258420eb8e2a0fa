/*
 * Turns a filter's numbers and month into the texts that stored entries are matched by, so
 * changing one of these texts would leave rows stored earlier unmatched.
 */
#include "progress/LeaderboardFilter.h"

#include <QLocale>

QString LeaderboardFilter::getTypeName() const
{
    switch (type_) {
    case 0: return QStringLiteral("score");
    case 1: return QStringLiteral("streak");
    default: return QString();
    }
}

QString LeaderboardFilter::getScopeName() const
{
    switch (scope_) {
    case 0: return QStringLiteral("friends");
    case 1: return QStringLiteral("country");
    case 2: return QStringLiteral("global");
    default: return QString();
    }
}

QString LeaderboardFilter::getDateText() const
{
    if (!date_ || !date_->isValid())
        return allTimeDateText();
    // The fixed locale keeps the text independent of the system's language; 1 March 2024 gives
    // "2024-03".
    return QLocale(QStringLiteral("en")).toString(*date_, QStringLiteral("yyyy-MM"));
}

QString LeaderboardFilter::allTimeDateText() { return QStringLiteral("all-time"); }
