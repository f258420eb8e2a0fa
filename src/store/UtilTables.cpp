// Util: names of the periodic lesson tables, and helpers that look at or extend user-database tables.

#include "store/Util.h"

#include "store/ZivSQLiteHelper.h"

#include <QMutex>

namespace {

// Held only while the provider is copied or replaced, never while it runs.
QMutex gProviderLock;
std::function<int()> gPeriodicLessonType;

} // namespace

// ---- Periodic lesson tables ----

QString Util::getNameForPeriodicLessonType(int type)
{
    // Only 0 and 1 have a name here; other types give a null string. The table names below instead
    // treat every type but 0 as weekly.
    return type == 0 ? QStringLiteral("daily") : (type == 1 ? QStringLiteral("weekly") : QString());
}
QString Util::getPeriodicLessonTableNameForType(int type) { return type == 0 ? QStringLiteral("daily_lesson") : QStringLiteral("weekly_lesson"); }
QString Util::getPeriodicLessonQuizTableNameForType(int type)
{
    return type == 0 ? QStringLiteral("daily_lesson_quiz") : QStringLiteral("weekly_lesson_quiz");
}
QString Util::getPeriodicQuizTableNameForType(int type) { return type == 0 ? QStringLiteral("daily_quiz") : QStringLiteral("weekly_quiz"); }
QString Util::getPeriodicLessonsCompletedTableNameForType(int type)
{
    return type == 0 ? QStringLiteral("daily_lessons_completed") : QStringLiteral("weekly_lessons_completed");
}
int Util::getPeriodicLessonScreenSourceForType(int type) { return type == 0 ? 2 : 3; }

// Type 0, daily, is the answer until a provider is set.
int Util::getCurrentPeriodicLessonType()
{
    std::function<int()> provider;
    {
        QMutexLocker lock(&gProviderLock);
        // Calling a copy after the lock is released lets the provider itself call the setter
        // without deadlock.
        provider = gPeriodicLessonType;
    }
    return provider ? provider() : 0;
}

void Util::setCurrentPeriodicLessonTypeProvider(std::function<int()> provider)
{
    QMutexLocker lock(&gProviderLock);
    gPeriodicLessonType = std::move(provider);
}

// Returns null both for a table without rows and for a NULL date, so callers need one check.
QString Util::latestDateStringForLessonWithType(int type)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, QStringLiteral("SELECT date FROM %1").arg(getPeriodicLessonTableNameForType(type)));
    if (rows.isEmpty())
        return QString();
    const QString date = rows.first().value(QStringLiteral("date"));
    return date == sqlNullText() ? QString() : date;
}

// Takes the date found above and looks up the row that carries it. 0 stands for no lesson, and
// also results from a database_id that is not a number.
int Util::getPeriodicLessonDatabaseIdWithType(int type)
{
    const QString date = latestDateStringForLessonWithType(type);
    if (date.isNull())
        return 0;
    // The date is bound as a parameter, but SQL cannot bind a table name, so that goes into the
    // text from the fixed names above.
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, SQLStatement{QStringLiteral("SELECT database_id FROM %1 WHERE date = ?").arg(getPeriodicLessonTableNameForType(type)), {date}});
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("database_id")).toInt();
}

// ---- User-database table helpers ----

bool Util::tableExists(const QString &table)
{
    // The comparison is case-sensitive although SQLite's own table names are not: "Daily_Quiz"
    // does not match daily_quiz. Views and indexes do not count.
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

// Adds a nullable column without a default, so rows already in the table read NULL in it.
bool Util::addColumn(const QString &column, const QString &table, int type)
{
    return addColumn(column, table, type, true, false, QString());
}

// Column score, table daily_quiz, type 0, not nullable, default 0 gives "ALTER TABLE daily_quiz
// ADD COLUMN score INTEGER NOT NULL DEFAULT 0". SQLite refuses a NOT NULL column added without a
// non-null default.
QString Util::addColumnStatement(const QString &column, const QString &table, int type, bool isNullable, bool hasDefaultValue,
                                 const QString &defaultValue)
{
    const QString notNull = isNullable ? QString() : QStringLiteral("NOT NULL");
    // The default is inserted as SQL text, so a text value must bring its own quotes, as in
    // 'none'. A null string becomes the keyword NULL.
    const QString defaultClause = !hasDefaultValue ? QString()
        : QStringLiteral("DEFAULT ") + (defaultValue.isNull() ? QStringLiteral("NULL") : defaultValue);
    return QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3 %4 %5").arg(table, column, getNameForColumnType(type), notNull, defaultClause);
}

// SQLite rejects a column that already exists, and nothing here checks for one; table() can tell
// beforehand.
bool Util::addColumn(const QString &column, const QString &table, int type, bool isNullable, bool hasDefaultValue,
                     const QString &defaultValue)
{
    return ZivSQLiteHelper::executeQuery(addColumnStatement(column, table, type, isNullable, hasDefaultValue, defaultValue));
}
