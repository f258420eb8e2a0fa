#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// One thing the learner can start: a lesson, a daily or weekly lesson, one recorded conversation
// line, a vocabulary or a conversation. The lessons tab makes one per row of its list; the screens
// that start something make one just before, to turn it into the attempt's learning-unit log. Never
// stored and never sent. The "last shown" fields are display memory, not the learner's results.
class LearningUnit
{
public:
    // Unit types, shared with the learning-unit log's unit type.
    enum Type : int {
        Lesson = 0,
        DailyLesson = 1,
        WeeklyLesson = 2,
        ConversationItem = 3,
        Vocabulary = 4,
        Conversation = 5,
    };

    // An empty unit: every number 0, every flag false, every text null.
    static LearningUnit unit();

    int type() const { return type_; }
    void setType(int type) { type_ = type; }
    // The unit's category; -1 for a daily lesson.
    int categoryId() const { return categoryId_; }
    void setCategoryId(int categoryId) { categoryId_ = categoryId; }
    // The unit's id in its own table: a lesson, a conversation (also for one of its lines), the
    // category of a vocabulary; unused for periodic lessons.
    int unitId() const { return unitId_; }
    void setUnitId(int unitId) { unitId_ = unitId; }
    // Position in its list from 1; a daily lesson's day counted from 1 January 2015; a conversation
    // line's word id.
    int unitIndex() const { return unitIndex_; }
    void setUnitIndex(int unitIndex) { unitIndex_ = unitIndex; }
    // The row's title; "tutorial" marks the first-run tutorial lesson.
    QString unitText() const { return unitText_; }
    void setUnitText(const QString &text) { unitText_ = text; }
    bool isCompleted() const { return isCompleted_; }
    void setIsCompleted(bool completed) { isCompleted_ = completed; }
    int beginnerStarsCount() const { return beginnerStarsCount_; }
    void setBeginnerStarsCount(int stars) { beginnerStarsCount_ = stars; }
    int intermediateStarsCount() const { return intermediateStarsCount_; }
    void setIntermediateStarsCount(int stars) { intermediateStarsCount_ = stars; }
    int advancedStarsCount() const { return advancedStarsCount_; }
    void setAdvancedStarsCount(int stars) { advancedStarsCount_ = stars; }
    // Fraction of a conversation's lines recorded, as last shown.
    float progress() const { return progress_; }
    void setProgress(float progress) { progress_ = progress; }
    // Stars and points of the current run, copied into a new attempt's log.
    int currentStars() const { return currentStars_; }
    void setCurrentStars(int stars) { currentStars_ = stars; }
    int currentScore() const { return currentScore_; }
    void setCurrentScore(int score) { currentScore_ = score; }
    // A daily lesson's date; for a weekly lesson a date inside its week.
    QDateTime dailyLessonDate() const { return dailyLessonDate_; }
    void setDailyLessonDate(const QDateTime &date) { dailyLessonDate_ = date; }
    // A daily lesson's key, "y-M-d".
    QString dailyLessonDateString() const { return dailyLessonDateString_; }
    void setDailyLessonDateString(const QString &key) { dailyLessonDateString_ = key; }
    QString cellDetailText() const { return cellDetailText_; }
    void setCellDetailText(const QString &text) { cellDetailText_ = text; }
    QString dayName() const { return dayName_; }
    void setDayName(const QString &name) { dayName_ = name; }
    QString dayNumber() const { return dayNumber_; }
    void setDayNumber(const QString &number) { dayNumber_ = number; }
    QString sectionHeaderText() const { return sectionHeaderText_; }
    void setSectionHeaderText(const QString &text) { sectionHeaderText_ = text; }
    bool isCurrentDailyLesson() const { return isCurrentDailyLesson_; }
    void setIsCurrentDailyLesson(bool current) { isCurrentDailyLesson_ = current; }
    // Mother- and target-language texts of the unit's words and phrases (search material).
    QStringList motherLanguageTextResources() const { return motherLanguageTextResources_; }
    void setMotherLanguageTextResources(const QStringList &texts) { motherLanguageTextResources_ = texts; }
    QStringList targetLanguageTextResources() const { return targetLanguageTextResources_; }
    void setTargetLanguageTextResources(const QStringList &texts) { targetLanguageTextResources_ = texts; }

private:
    int type_ = 0;
    int categoryId_ = 0;
    int unitId_ = 0;
    int unitIndex_ = 0;
    QString unitText_;
    bool isCompleted_ = false;
    int beginnerStarsCount_ = 0;
    int intermediateStarsCount_ = 0;
    int advancedStarsCount_ = 0;
    float progress_ = 0;
    int currentStars_ = 0;
    int currentScore_ = 0;
    QDateTime dailyLessonDate_;
    QString dailyLessonDateString_;
    QString cellDetailText_;
    QString dayName_;
    QString dayNumber_;
    QString sectionHeaderText_;
    bool isCurrentDailyLesson_ = false;
    QStringList motherLanguageTextResources_;
    QStringList targetLanguageTextResources_;
};
