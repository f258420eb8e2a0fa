#include "store/Util.h"

#include "store/ZivSQLiteHelper.h"

#include "kit/UserDefaults.h"

#include <QFileInfo>

bool Util::isUserDefaultActive(const QString &key, bool defaultValue)
{
    if (key.isEmpty())
        return defaultValue;
    auto &defaults = kit::UserDefaults::standard();
    return defaults.exists(key) ? defaults.boolForKey(key) : defaultValue;
}

void Util::setUserDefault(const QString &key, bool active)
{
    if (key.isEmpty())
        return;
    auto &defaults = kit::UserDefaults::standard();
    defaults.setBool(active, key);
    defaults.synchronize();
}

bool Util::addSkipBackupAttributeToItemAtURL(const QString &path)
{
    return QFileInfo::exists(path);
}

QString Util::getKeyNameFor(int index)
{
    static const char *const keys[] = {"ftFC", "ftFCFLFQ", "ftFDIS", "ftSDIS", "ftCBI"};
    return index >= 0 && index < 5 ? QString::fromLatin1(keys[index]) : QString();
}

bool Util::isFirstTime(int index)
{
    const QString key = getKeyNameFor(index);
    return key.isNull() || !isUserDefaultActive(key);
}

void Util::updateFirstTime(int index)
{
    setUserDefault(getKeyNameFor(index), true);
}

bool Util::tableExists(const QString &table)
{
    return ZivSQLiteHelper::readFromDBForUser(
               true, {QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"), {table}})
               .size() == 1;
}

bool Util::table(const QString &table, const QString &hasColumn)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(true, QStringLiteral("PRAGMA table_info(%1)").arg(table));
    for (const SQLRow &row : rows)
        if (row.value(QStringLiteral("name")) == hasColumn)
            return true;
    return false;
}

QString Util::getNameForColumnType(int type)
{
    switch (type) {
    case 0: return QStringLiteral("INTEGER");
    case 1: return QStringLiteral("REAL");
    case 2: return QStringLiteral("TEXT");
    case 3:
    case 4: return QStringLiteral("NUMERIC");
    default: return QString();
    }
}

bool Util::addColumn(const QString &column, const QString &table, int type)
{
    return addColumn(column, table, type, true, false, QString());
}

bool Util::addColumn(const QString &column, const QString &table, int type, bool isNullable, bool hasDefaultValue,
                     const QString &defaultValue)
{
    const QString notNull = isNullable ? QString() : QStringLiteral("NOT NULL");
    const QString defaultClause = !hasDefaultValue ? QString()
        : QStringLiteral("DEFAULT ") + (defaultValue.isNull() ? QStringLiteral("NULL") : defaultValue);
    return ZivSQLiteHelper::executeQuery(QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3 %4 %5")
                                             .arg(table, column, getNameForColumnType(type), notNull, defaultClause));
}

QString Util::getEnglishDifficultyLevelName(int level)
{
    switch (level) {
    case 0:
    case 1: return QStringLiteral("beginner");
    case 2: return QStringLiteral("intermediate");
    case 3: return QStringLiteral("advanced");
    default: return QString();
    }
}
