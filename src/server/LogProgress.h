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

    // From a fresh start every log of the language, otherwise only the finished ones.
    void loadAllProgressFromFreshStart(bool freshStart, int language) override;
    // Saves every log; true only when every save succeeded (a failed one does not stop the rest).
    bool saveObject() override;

    const QList<LearningUnitLog> &learningUnitLogs() const { return learningUnitLogs_; }
    void setLearningUnitLogs(QList<LearningUnitLog> logs) { learningUnitLogs_ = std::move(logs); }

protected:
    void readProgressJSON(const QJsonObject &object) override;

private:
    QList<LearningUnitLog> learningUnitLogs_;
};
