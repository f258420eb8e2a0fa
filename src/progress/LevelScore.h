#pragma once

#include "store/BaseModel.h"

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
