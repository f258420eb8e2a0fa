/*
 * Describes how the record maps to its table and builds the SQL statements, with their values
 * bound by position.
 */
#include "store/AppInfo.h"

const RecordClass &AppInfo::staticClass()
{
    static const RecordClass cls(
        QStringLiteral("AppInfo"),
        {objectIdField(), fields::make(QStringLiteral("appId"), QStringLiteral("app_id"), &AppInfo::appId_),
         fields::make(QStringLiteral("language"), QStringLiteral("language_id"), &AppInfo::language_)},
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 ( id INTEGER NOT NULL PRIMARY KEY AUTOINCREMENT, app_id INTEGER, language_id INTEGER )"),
        QString(), QStringList(), [] { return std::make_unique<AppInfo>(); });
    return cls;
}

SQLStatement AppInfo::getInsertQuery() const
{
    // The id is left out so that AUTOINCREMENT assigns it.
    return statement(QStringLiteral("INSERT INTO %1 ( app_id, language_id ) VALUES ( ?, ? )"), {appId_, language_});
}

SQLStatement AppInfo::getUpdateQuery() const
{
    // The id comes last to match the final placeholder.
    return statement(QStringLiteral("UPDATE %1 SET app_id = ?, language_id = ? WHERE id = ?"), {appId_, language_, objectId()});
}

SQLStatement AppInfo::getUniqueQuery() const
{
    // The table has no UNIQUE constraint on language_id, so uniqueness rests on this lookup.
    return statement(QStringLiteral("SELECT * FROM %1 WHERE language_id = ?"), {language_});
}

// Leaves the object id alone, so this record keeps its own row. The cast is unchecked: other must
// be an AppInfo.
void AppInfo::mergeObject(const BaseModel &other)
{
    const auto &info = static_cast<const AppInfo &>(other);
    appId_ = info.appId_;
    language_ = info.language_;
}
