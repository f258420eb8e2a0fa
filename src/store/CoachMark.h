#pragma once

#include "store/Model.h"

// Whether the learner has completed a one-time hint, per hint id.
class CoachMark : public Model<CoachMark>
{
public:
    static const RecordClass &staticClass();

    // The stored record of the hint, or a new unsaved one with that id, not done.
    static CoachMark getCoachMarkById(int coachMarkId);

    int coachMarkId() const { return coachMarkId_; }
    void setCoachMarkId(int id) { coachMarkId_ = id; }
    bool done() const { return done_; }
    void setDone(bool done) { done_ = done; }

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;

private:
    int coachMarkId_ = 0;
    bool done_ = false;
};
