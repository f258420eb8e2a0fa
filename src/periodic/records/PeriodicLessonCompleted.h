#pragma once

#include "store/BaseModel.h"

// One finished periodic lesson per target language and key (the daily "y-M-d" or weekly
// "yyyy-ww" key); it counts as done while finishedCount is above 0. The daily and weekly records
// differ only in their table.
class PeriodicLessonCompleted : public BaseModel
{
public:
    // What the server receives: "date" and "finished_count".
    static QStringList getDoviriFields();

    int targetLanguage() const { return targetLanguage_; }
    void setTargetLanguage(int language) { targetLanguage_ = language; }
    QString date() const { return date_; }
    void setDate(const QString &date) { date_ = date; }
    int finishedCount() const { return finishedCount_; }
    void setFinishedCount(int count) { finishedCount_ = count; }

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;
    // One row per language and key.
    SQLStatement getUniqueQuery() const override;
    // Copies language and key and keeps the larger finished count.
    void mergeObject(const BaseModel &other) override;

protected:
    PeriodicLessonCompleted() = default;

    static QList<FieldSpec> periodicFields();

private:
    int targetLanguage_ = 0;
    QString date_;
    int finishedCount_ = 0;
};
