#pragma once

#include "store/BaseModel.h"

// The lasting summary of the learner's work on one unit (a lesson, a vocabulary, a chatbot) in one
// target language: how often it was started and finished and the best stars per difficulty. Each
// subclass names its table and the column of the unit's id; the statements are shared.
class MainLearningUnitCompleted : public BaseModel
{
public:
    // What the server receives: the unit's id, both counts and the three stars.
    static QStringList getDoviriFields();

    int targetLanguage() const { return targetLanguage_; }
    void setTargetLanguage(int language) { targetLanguage_ = language; }
    int unitId() const { return unitId_; }
    void setUnitId(int unitId) { unitId_ = unitId; }
    int startedCount() const { return startedCount_; }
    void setStartedCount(int count) { startedCount_ = count; }
    int finishedCount() const { return finishedCount_; }
    void setFinishedCount(int count) { finishedCount_ = count; }
    int starsBeginner() const { return starsBeginner_; }
    void setStarsBeginner(int stars) { starsBeginner_ = stars; }
    int starsIntermediate() const { return starsIntermediate_; }
    void setStarsIntermediate(int stars) { starsIntermediate_ = stars; }
    int starsAdvanced() const { return starsAdvanced_; }
    void setStarsAdvanced(int stars) { starsAdvanced_ = stars; }
    // Local date and time of the last change as SQLite writes datetime('now', 'localtime'); null
    // for a record the server sent that has no row yet.
    QString lastUpdated() const { return lastUpdated_; }
    void setLastUpdated(const QString &text) { lastUpdated_ = text; }

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;
    // One row per language and unit.
    SQLStatement getUniqueQuery() const override;
    // Copies language and unit and keeps the larger of each count and each stars; the receiver
    // keeps its own lastUpdated.
    void mergeObject(const BaseModel &other) override;

protected:
    MainLearningUnitCompleted() = default;

    // Whether the table's last_updated column is NOT NULL.
    virtual bool isLastUpdatedRequired() const { return false; }

    // The field table of a subclass whose unit id lives in the column `unitIdKey`.
    static QList<FieldSpec> completionFields(const QString &unitIdKey);

private:
    // The column of the unit id, from the subclass's own field table.
    QString unitIdColumn() const;
    QVariantList values() const;

    int targetLanguage_ = 0;
    int unitId_ = 0;
    int startedCount_ = 0;
    int finishedCount_ = 0;
    int starsBeginner_ = 0;
    int starsIntermediate_ = 0;
    int starsAdvanced_ = 0;
    QString lastUpdated_;
};
