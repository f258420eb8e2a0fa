#pragma once

#include "store/Model.h"

// One attempt at one learning unit (lesson, conversation line, vocabulary, conversation, daily or
// weekly lesson, the tutorial): made when the unit starts, filled while it runs and finished when
// it is completed, failed or left. Kept in "learning_unit_log" until the server has it; sent one by
// one, and the unsent ones with the sync.
class LearningUnitLog : public Model<LearningUnitLog>
{
public:
    static const RecordClass &staticClass();
    // What the server receives of a log: every field but objectId, targetLanguage and finished.
    static QStringList getDoviriFields();
    // The logs of the language whose attempt is over (finished = 1), never a running one.
    // `rows`, where given, gets the rows they were read from (Model::getModels).
    static QList<LearningUnitLog> getAllFinishedLogsByLanguage(int language, sqlite::RowSnapshot *rows = nullptr);

    int targetLanguage() const { return targetLanguage_; }
    void setTargetLanguage(int language) { targetLanguage_ = language; }
    // 0 lesson, 1 daily lesson, 2 weekly lesson, 3 conversation line, 4 vocabulary, 5 conversation.
    int unitType() const { return unitType_; }
    void setUnitType(int type) { unitType_ = type; }
    // The unit's key: "tutorial", a lesson's id as text, a day, a week key, "<conversation>-<line>".
    QString unitId() const { return unitId_; }
    void setUnitId(const QString &unitId) { unitId_ = unitId; }
    int stars() const { return stars_; }
    void setStars(int stars) { stars_ = stars; }
    int score() const { return score_; }
    void setScore(int score) { score_ = score; }
    // Seconds spent in the unit.
    double timeSpent() const { return timeSpent_; }
    void setTimeSpent(double seconds) { timeSpent_ = seconds; }
    int quizIndex() const { return quizIndex_; }
    void setQuizIndex(int index) { quizIndex_ = index; }
    int difficultyLevel() const { return difficultyLevel_; }
    void setDifficultyLevel(int level) { difficultyLevel_ = level; }
    double rating() const { return rating_; }
    void setRating(double rating) { rating_ = rating; }
    bool done() const { return done_; }
    void setDone(bool done) { done_ = done; }
    bool failed() const { return failed_; }
    void setFailed(bool failed) { failed_ = failed; }
    // Meant to be sent, with a connection, while the user had no server account: it waits for the sync.
    bool duplicated() const { return duplicated_; }
    void setDuplicated(bool duplicated) { duplicated_ = duplicated; }
    bool finished() const { return finished_; }
    void setFinished(bool finished) { finished_ = finished; }

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;

private:
    int targetLanguage_ = 0;
    int unitType_ = 0;
    QString unitId_;
    int stars_ = 0;
    int score_ = 0;
    double timeSpent_ = 0;
    int quizIndex_ = 0;
    int difficultyLevel_ = 0;
    double rating_ = 0;
    bool done_ = false;
    bool failed_ = false;
    bool duplicated_ = false;
    bool finished_ = false;
};
