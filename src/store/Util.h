#pragma once

#include <QString>

// The app's bag of static helpers. Only the user-default flags and the backup mark live here so
// far; the rest of the helpers join this class as their callers arrive.
class Util
{
public:
    // The stored value's boolean reading, or `defaultValue` when nothing is stored under `key`.
    static bool isUserDefaultActive(const QString &key, bool defaultValue);
    static bool isUserDefaultActive(const QString &key) { return isUserDefaultActive(key, false); }
    // Stores a boolean and writes the user defaults to storage at once. A null key stores nothing.
    static void setUserDefault(const QString &key, bool active);

    // Marks a file or folder as kept out of device backups. This desktop platform has no device
    // backup, so nothing is marked; false when the item does not exist.
    static bool addSkipBackupAttributeToItemAtURL(const QString &path);

    // One-time flags of the first category screen and older hints: index 0-4 to its key (null
    // otherwise); a flag is "first time" until it is set.
    static QString getKeyNameFor(int index);
    static bool isFirstTime(int index);
    static void updateFirstTime(int index);

    // User-database table helpers. Table and column names must be the code's own constants: they
    // cannot be bound and are written into the statement.
    static bool tableExists(const QString &table);
    static bool table(const QString &table, const QString &hasColumn);
    // 0 "INTEGER", 1 "REAL", 2 "TEXT", 3 and 4 "NUMERIC", else null.
    static QString getNameForColumnType(int type);
    static bool addColumn(const QString &column, const QString &table, int type);
    // A null default writes "DEFAULT NULL".
    static bool addColumn(const QString &column, const QString &table, int type, bool isNullable, bool hasDefaultValue,
                          const QString &defaultValue);

    // "beginner" for 0 and 1, "intermediate" for 2, "advanced" for 3, null otherwise.
    static QString getEnglishDifficultyLevelName(int level);
};
