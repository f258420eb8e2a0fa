#pragma once

#include <QString>

// The attempt record of one learning unit (lesson, conversation, vocabulary, periodic lesson,
// tutorial) while it runs: which unit, in which language, of which kind and at which difficulty.
// Screens that run units keep the current one on the controller manager; storing and sending it
// come with the progress records.
class LearningUnitLog
{
public:
    LearningUnitLog() = default;
    LearningUnitLog(const QString &unitId, int targetLanguage, int type, int difficulty);

    // "tutorial" for the tutorial unit, else the unit's id as text.
    QString unitId() const { return unitId_; }
    void setUnitId(const QString &unitId) { unitId_ = unitId; }
    int targetLanguage() const { return targetLanguage_; }
    void setTargetLanguage(int language) { targetLanguage_ = language; }
    // The unit's kind as the learning-unit list gives it (0 for the tutorial).
    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    int difficulty() const { return difficulty_; }
    void setDifficulty(int difficulty) { difficulty_ = difficulty; }

private:
    QString unitId_;
    int targetLanguage_ = 0;
    int type_ = 0;
    int difficulty_ = 0;
};
