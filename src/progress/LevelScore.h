#pragma once

#include "store/BaseModel.h"

#include <optional>

// A level and the points at which it begins: a row of the content database's table "level", which
// ships with the course and never changes at run time. The row id is the level number.
class LevelScore : public BaseModel
{
public:
    static const RecordClass &staticClass();
    const RecordClass &recordClass() const override { return staticClass(); }
    std::unique_ptr<BaseModel> clone() const override { return std::make_unique<LevelScore>(*this); }

    // The level of a score: the one with the highest threshold strictly below it, so a score on a
    // threshold stays in the level before; 1 when no threshold is below (a score of 0).
    static int getLevelByScore(qint64 score);
    // The threshold at which a level's progress begins: that of the highest level up to it; -1
    // when there is none (level 0, or no rows).
    static int getScoreByLevel(int level);
    // The highest level; 0 without rows.
    static int getMaximumLevel();
    // The rows behind the two look-ups above, with only the looked-up column filled.
    static std::optional<LevelScore> getLevelScoreByScore(qint64 score);
    static std::optional<LevelScore> getLevelScoreByLevel(int level);

    // Setting the id sets the level: they are one number.
    void setObjectId(int objectId) override
    {
        BaseModel::setObjectId(objectId);
        level_ = objectId;
    }
    int level() const { return level_; }
    int score() const { return score_; }
    void setScore(int score) { score_ = score; }

private:
    int level_ = 0;
    int score_ = 0;
};

// Whether finishing a unit reaches a new level, as the result screens announce it: the score
// before plus the points lies in a higher level (by the stored rule) than the level before, and
// the level before is not the highest. A level reached exactly on its threshold is therefore
// announced once, when the score passes it.
struct LevelUp
{
    // The level to announce, or none.
    static std::optional<int> reachedLevel(qint64 scoreBefore, int levelBefore, qint64 points);
};
