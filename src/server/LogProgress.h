#pragma once

#include "progress/LearningUnitLog.h"
#include "server/Progress.h"

// The attempts of a language in a profile's "progress": "learning_unit_logs", each log written in
// its server form.
class LogProgress : public Progress
{
public:
    static const RecordClass &staticClass();
    const RecordClass &recordClass() const override { return staticClass(); }
    std::unique_ptr<BaseModel> clone() const override { return std::make_unique<LogProgress>(*this); }

    // From a fresh start every log of the language, otherwise only the finished ones; their rows
    // are copied as SQLite held them in the same pass (storedRows).
    void loadAllProgressFromFreshStart(bool freshStart, int language) override;
    // Saves every log; true only when every save succeeded (a failed one does not stop the rest).
    bool saveObject() override;

    const QList<LearningUnitLog> &learningUnitLogs() const { return learningUnitLogs_; }
    void setLearningUnitLogs(QList<LearningUnitLog> logs) { learningUnitLogs_ = std::move(logs); }
    // The rows the loaded logs were read from, each exactly as it was stored when it was read: what
    // a sync deletes after its reply, where a row is still the same (no row when none was loaded,
    // or a row did not map and no log was loaded).
    const sqlite::RowSnapshot &storedRows() const { return storedRows_; }

protected:
    void readProgressJSON(const QJsonObject &object) override;

private:
    QList<LearningUnitLog> learningUnitLogs_;
    sqlite::RowSnapshot storedRows_;
};
