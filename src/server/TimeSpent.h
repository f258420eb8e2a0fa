#pragma once

#include "store/Model.h"

// Seconds of learning per target language, category and difficulty, split into lessons,
// conversations and vocabularies; one row of "time_spent", and the record that travels inside
// the learner's profiles to and from the server.
class TimeSpent : public Model<TimeSpent>
{
public:
    static const RecordClass &staticClass();

    int targetLanguage() const { return targetLanguage_; }
    void setTargetLanguage(int language) { targetLanguage_ = language; }
    int categoryId() const { return categoryId_; }
    void setCategoryId(int categoryId) { categoryId_ = categoryId; }
    int difficultyLevel() const { return difficultyLevel_; }
    void setDifficultyLevel(int level) { difficultyLevel_ = level; }
    double lessons() const { return lessons_; }
    void setLessons(double seconds) { lessons_ = seconds; }
    double conversations() const { return conversations_; }
    void setConversations(double seconds) { conversations_ = seconds; }
    double vocabularies() const { return vocabularies_; }
    void setVocabularies(double seconds) { vocabularies_ = seconds; }

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;
    // One row per language, category and difficulty.
    SQLStatement getUniqueQuery() const override;
    // Takes the other row's keys; each kind of seconds keeps the larger value, so a server copy
    // never lowers what was counted here.
    void mergeObject(const BaseModel &other) override;

private:
    int targetLanguage_ = 0;
    int categoryId_ = 0;
    int difficultyLevel_ = 0;
    double lessons_ = 0;
    double conversations_ = 0;
    double vocabularies_ = 0;
};
