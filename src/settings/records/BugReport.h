#pragma once

#include "store/Model.h"

#include <QImage>
#include <QStringList>

// A learner's report of a problem with an exercise: the facts of the moment (versions, languages,
// the unit and quiz, the answer), whether the answer should have been accepted, a message, and a
// picture of the lesson screen. The row lives in "bug_report" and the picture in a file of its own
// ("<id>.jpg" in the bug-report screenshots folder) until the server has the report.
class BugReport : public Model<BugReport>
{
public:
    // Where the exercise ran; written to the server by name (GameScore::getNameForReportOrigin).
    enum Origin { Lesson = 0, Tutorial = 1, DailyLesson = 2, WeeklyLesson = 3, Dialogue = 4, Vocabulary = 5, NoOrigin = -1 };

    static const RecordClass &staticClass();

    // Deletes every report: the rows, then the screenshot files of the deleted rows.
    static bool deleteAllObjects();

    // The row, then the screenshot file (PNG data, although the name ends in ".jpg": reading it
    // back decodes by content). True only when both were written: a report without a screenshot
    // keeps its row and returns false.
    bool saveObject() override;
    // The row, then its screenshot file. True only when the row is gone and no file is left.
    bool deleteObject() override;
    // Reads the screenshot back from the report's file (before the report is sent); false, with no
    // screenshot, when the file is missing or not a picture.
    bool loadScreenshot();

    // "<screenshots folder>/<id>.jpg"; the folder is created when missing.
    QString getScreenshotFilePath() const;
    // The screenshot as JPEG at quality 0.75 (what the server receives); empty without one.
    QByteArray getScreenshotFileData() const;

    QString appVersion() const { return appVersion_; }
    void setAppVersion(const QString &version) { appVersion_ = version; }
    QString appBuild() const { return appBuild_; }
    void setAppBuild(const QString &build) { appBuild_ = build; }
    QString osVersion() const { return osVersion_; }
    void setOsVersion(const QString &version) { osVersion_ = version; }
    int motherLanguage() const { return motherLanguage_; }
    void setMotherLanguage(int language) { motherLanguage_ = language; }
    int targetLanguage() const { return targetLanguage_; }
    void setTargetLanguage(int language) { targetLanguage_ = language; }
    int difficultyLevel() const { return difficultyLevel_; }
    void setDifficultyLevel(int level) { difficultyLevel_ = level; }
    int score() const { return score_; }
    void setScore(int score) { score_ = score; }
    double timeSpent() const { return timeSpent_; }
    void setTimeSpent(double seconds) { timeSpent_ = seconds; }
    bool answerShouldBeAccepted() const { return answerShouldBeAccepted_; }
    void setAnswerShouldBeAccepted(bool accepted) { answerShouldBeAccepted_ = accepted; }
    QString message() const { return message_; }
    void setMessage(const QString &message) { message_ = message; }
    // Whether the learner's answer was judged correct.
    bool correctAnswer() const { return correctAnswer_; }
    void setCorrectAnswer(bool correct) { correctAnswer_ = correct; }
    QString categoryName() const { return categoryName_; }
    void setCategoryName(const QString &name) { categoryName_ = name; }
    int categoryId() const { return categoryId_; }
    void setCategoryId(int category) { categoryId_ = category; }
    int lessonId() const { return lessonId_; }
    void setLessonId(int lesson) { lessonId_ = lesson; }
    // The row of the stored daily or weekly lesson.
    int periodicLessonId() const { return periodicLessonId_; }
    void setPeriodicLessonId(int lesson) { periodicLessonId_ = lesson; }
    int quizId() const { return quizId_; }
    void setQuizId(int quiz) { quizId_ = quiz; }
    int quizType() const { return quizType_; }
    void setQuizType(int type) { quizType_ = type; }
    bool quizReversed() const { return quizReversed_; }
    void setQuizReversed(bool reversed) { quizReversed_ = reversed; }
    int wordId() const { return wordId_; }
    void setWordId(int word) { wordId_ = word; }
    // The quiz's other accepted words; stored joined with ",", so an entry cannot hold a comma.
    QStringList alternatives() const { return alternatives_; }
    void setAlternatives(const QStringList &alternatives) { alternatives_ = alternatives; }
    int origin() const { return origin_; }
    void setOrigin(int origin) { origin_ = origin; }
    QString answer() const { return answer_; }
    void setAnswer(const QString &answer) { answer_ = answer; }
    QImage screenshot() const { return screenshot_; }
    void setScreenshot(const QImage &screenshot) { screenshot_ = screenshot; }

    SQLStatement getInsertQuery() const override;
    SQLStatement getUpdateQuery() const override;

private:
    // The stored values in column order, from app_version to answer.
    QVariantList contentValues() const;

    QString appVersion_;
    QString appBuild_;
    QString osVersion_;
    int motherLanguage_ = 0;
    int targetLanguage_ = 0;
    int difficultyLevel_ = 0;
    int score_ = 0;
    double timeSpent_ = 0;
    bool answerShouldBeAccepted_ = false;
    QString message_;
    bool correctAnswer_ = false;
    QString categoryName_;
    int categoryId_ = 0;
    int lessonId_ = 0;
    int periodicLessonId_ = 0;
    int quizId_ = 0;
    int quizType_ = 0;
    bool quizReversed_ = false;
    int wordId_ = 0;
    QStringList alternatives_;
    int origin_ = Lesson;
    QString answer_;
    QImage screenshot_;
};
