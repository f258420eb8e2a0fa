/*
 * Answers which level a score belongs to and where a level begins, by querying the level table
 * anew on each call. Two statement builders hold the rules, firstNumber runs them, and the public
 * look-ups differ in what they return when no row matches. LevelUp compares the level before with
 * the one looked up for the new total.
 */
#include "progress/LevelScore.h"

#include "store/ZivSQLiteHelper.h"

namespace {

// The first row's column as a number: none without a row; text that is no number reads 0, logged.
std::optional<int> firstNumber(const SQLStatement &statement, const QString &column)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(false, statement);
    if (rows.isEmpty())
        return std::nullopt;
    const QString text = rows.first().value(column);
    // A row alone doesn't prove a value: MAX over an empty table still yields one row, holding
    // NULL.
    if (text.isEmpty())
        return std::nullopt;
    bool ok = false;
    const int number = text.toInt(&ok);
    if (!ok) {
        qWarning("%s", qPrintable(QStringLiteral("LevelScore: \"%1\" of table level is not a number: %2").arg(column, text)));
        return 0;
    }
    return number;
}

QString table() { return LevelScore::staticClass().tableName(); }

SQLStatement levelByScore(qint64 score)
{
    // With thresholds 0, 100 and 250 for levels 1 to 3, a score of 100 finds level 1 and 101 finds
    // level 2.
    return {QStringLiteral("SELECT id FROM %1 WHERE score < ? ORDER BY score DESC LIMIT 1").arg(table()), {score}};
}

SQLStatement scoreByLevel(int level)
{
    // A level above the highest gets the highest level's threshold.
    return {QStringLiteral("SELECT score FROM %1 WHERE id <= ? ORDER BY id DESC LIMIT 1").arg(table()), {level}};
}

} // namespace

const RecordClass &LevelScore::staticClass()
{
    static const RecordClass cls(QStringLiteral("LevelScore"),
                                 {objectIdField(), fields::make(QStringLiteral("score"), QStringLiteral("score"), &LevelScore::score_)},
                                 QString(), QStringLiteral("level"), QStringList(), [] { return std::make_unique<LevelScore>(); });
    return cls;
}

int LevelScore::getLevelByScore(qint64 score) { return firstNumber(levelByScore(score), QStringLiteral("id")).value_or(1); }

int LevelScore::getScoreByLevel(int level) { return firstNumber(scoreByLevel(level), QStringLiteral("score")).value_or(-1); }

int LevelScore::getMaximumLevel()
{
    return firstNumber({QStringLiteral("SELECT MAX(id) AS level FROM %1").arg(table()), {}}, QStringLiteral("level")).value_or(0);
}

std::optional<LevelScore> LevelScore::getLevelScoreByScore(qint64 score)
{
    const std::optional<int> level = firstNumber(levelByScore(score), QStringLiteral("id"));
    if (!level)
        return std::nullopt;
    LevelScore record;
    record.setObjectId(*level);
    return record;
}

std::optional<LevelScore> LevelScore::getLevelScoreByLevel(int level)
{
    const std::optional<int> threshold = firstNumber(scoreByLevel(level), QStringLiteral("score"));
    if (!threshold)
        return std::nullopt;
    LevelScore record;
    record.setScore(*threshold);
    return record;
}

std::optional<int> LevelUp::reachedLevel(qint64 scoreBefore, int levelBefore, qint64 points)
{
    // Without level rows the maximum is 0, so a levelBefore of 0 or more ends here.
    const int maximum = LevelScore::getMaximumLevel();
    if (levelBefore >= maximum)
        return std::nullopt;
    // A gain that passes several thresholds reports just the last level reached.
    const int after = LevelScore::getLevelByScore(scoreBefore + points);
    if (after <= levelBefore)
        return std::nullopt;
    return after;
}
