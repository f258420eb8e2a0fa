#include "progress/LevelScore.h"

#include "store/ZivSQLiteHelper.h"

const RecordClass &LevelScore::staticClass()
{
    static const RecordClass cls(QStringLiteral("LevelScore"),
                                 {objectIdField(), fields::make(QStringLiteral("score"), QStringLiteral("score"), &LevelScore::score_)},
                                 QString(), QStringLiteral("level"), QStringList(), [] { return std::make_unique<LevelScore>(); });
    return cls;
}

int LevelScore::getLevelByScore(qint64 score)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        false, SQLStatement{QStringLiteral("SELECT id FROM %1 WHERE score < ? ORDER BY score DESC LIMIT 1").arg(staticClass().tableName()),
                            {score}});
    if (rows.isEmpty())
        return 1;
    bool ok = false;
    const int level = rows.first().value(QStringLiteral("id")).toInt(&ok);
    return ok ? level : 1;
}
