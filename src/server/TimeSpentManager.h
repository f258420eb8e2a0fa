#pragma once

#include "server/TimeSpentManagerDelegate.h"

#include <QDateTime>
#include <QString>
#include <functional>
#include <optional>

// Counts the learner's time in learning units on kit's clock and keeps it in "time_spent" per
// target language, category and difficulty (lessons, conversations, vocabularies), with per-category
// estimates of the whole category's minutes in "time_spent_estimate". The instance belongs to the
// main thread; the class operations only touch the database and may run on any thread.
class TimeSpentManager
{
public:
    // Kinds of screen being counted; each counts into one column.
    enum ScreenSource : int { Lesson = 0, TutorialLesson = 1, DailyLesson = 2, WeeklyLesson = 3, Conversation = 4, Vocabulary = 5 };
    // Categories of the periodic lessons.
    static constexpr int kDailyLessonCategory = -1;
    static constexpr int kWeeklyLessonCategory = -2;

    // The weights of a category's units for the estimates: completed and all.
    struct UnitsCoefficient
    {
        float completed = 0;
        float total = 0;
    };
    // Where the weights come from (the progress records); unset, no estimate is computed.
    using CoefficientProvider = std::function<std::optional<UnitsCoefficient>(int category, int language, int difficulty)>;
    static void setProgressCoefficientProvider(CoefficientProvider provider);

    static TimeSpentManager &sharedTimeSpentManager();

    // Starts counting a unit (a new start value, a new interval); stop stores the open interval
    // unless paused and ends counting. pause stores the open interval; resume opens a new one.
    void start();
    void stop();
    void pause();
    void resume();

    // Adds seconds to the screen source's column of the row of the current language, category and
    // difficulty (made when missing).
    void addTimeSpent(float seconds);
    bool isTimeSpentInitialized() const;
    // The column of the screen source; a null string for a source outside 0 to 5.
    QString getColumnName() const;
    // The category's seconds now, and the seconds of the current unit.
    float getTimeSpent() const;
    float getLessonTimeSpent() const;
    void updateTimeSpentEstimate();
    // Every category in turn; leaves categoryId at the last one.
    void updateAllTimeSpentEstimates();

    TimeSpentManagerDelegate *delegate() const { return delegate_; }
    // Not owned; the delegate clears itself before it goes away.
    void setDelegate(TimeSpentManagerDelegate *delegate) { delegate_ = delegate; }
    int categoryId() const { return categoryId_; }
    void setCategoryId(int categoryId) { categoryId_ = categoryId; }
    int screenSource() const { return screenSource_; }
    void setScreenSource(int screenSource) { screenSource_ = screenSource; }
    QDateTime timerDate() const { return timerDate_; }
    float lessonStartedTimeSpent() const { return lessonStartedTimeSpent_; }
    bool shouldCount() const { return shouldCount_; }
    bool paused() const { return paused_; }

    // Back to idle with nothing set (a restart in tests).
    void reset();

    // The current difficulty, 1 without a profile.
    static int getCurrentDifficultyLevel();
    // Conversations and vocabularies of every difficulty plus lessons of the difficulty; 0 when
    // nothing is stored.
    static float getTimeSpentForCategory(int category);
    static float getTimeSpentForCategory(int category, int language, int difficulty);
    static float getTotalTimeSpent();
    static float getTotalTimeSpentForLanguage(int language);

    static bool isTimeSpentEstimateInitializedForCategory(int category, int language, int difficulty);
    static void setTimeSpentEstimate(int minutes, int category, int language, int difficulty);
    // Minutes for the current language and difficulty, 0 without a row.
    static int getTimeSpentEstimateForCategory(int category);
    // Scales the seconds of the completed part of the category to the whole, per difficulty.
    static void updateTimeSpentEstimatesForCategory(int category, int language);
    static void updateAllTimeSpentEstimatesForLanguage(int language);
    // 60 minutes for category 1 and 120 for every other, where no estimate exists.
    static void addDefaultTimeSpentEstimates();
    static void addDefaultTimeSpentEstimatesForLanguage(int language);
    // Once, when "time_spent" is made: spreads the total of older versions (user default
    // "timeSpentInApp", seconds) over the categories by what the learner had done (finished lessons
    // by their place in the category, completed daily lessons, recorded conversation lines), into
    // the rows of the current language and difficulty; then recomputes every estimate. Works through
    // the shared instance, whose category and screen source stay at the last ones written.
    static void migrateOldTimeSpent();

private:
    TimeSpentManager() = default;
    void log(const char *operation) const;

    TimeSpentManagerDelegate *delegate_ = nullptr;
    int categoryId_ = 0;
    int screenSource_ = 0;
    QDateTime timerDate_;
    double timerStart_ = 0; // kit::Clock::now() at timerDate_
    float lessonStartedTimeSpent_ = 0;
    bool lessonStartTaken_ = false;
    bool shouldCount_ = false;
    bool paused_ = false;
};
