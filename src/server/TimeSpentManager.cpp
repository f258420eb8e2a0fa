/*
 * Measures learning time as intervals between resume() and pause(), adds each one to a database
 * row, and derives estimates of a whole category's minutes from the stored seconds. The instance
 * holds the open interval, the category and the screen source, which together with the current
 * language and difficulty choose the row and column. Set category and screen source before
 * start(), because the unit's starting value is read from that category at once. Estimates also
 * need a coefficient provider, kept in a global behind its own lock; the time queries and estimate
 * writers are static and take their keys as arguments or from the current profile.
 */
#include "server/TimeSpentManager.h"

#include "progress/GameScore.h"
#include "server/UserManager.h"
#include "store/MultiLang.h"
#include "store/ZivSQLiteHelper.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/UserDefaults.h"

#include <QMutex>
#include <cmath>
#include <map>

namespace {

// Guards gCoefficients, which can be replaced while another thread computes estimates.
QMutex gProviderLock;
TimeSpentManager::CoefficientProvider gCoefficients;

int currentLanguage() { return int(MultiLang::getTargetLanguage()); }

// The query must name its result "seconds". SUM over no rows returns one row holding NULL rather
// than no row at all, so both the row count and the conversion are checked, and either case gives
// 0.
float secondsOf(const SQLStatement &query)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(true, query);
    if (rows.isEmpty())
        return 0;
    bool ok = false;
    const double seconds = rows.first().value(QStringLiteral("seconds")).toDouble(&ok);
    return ok ? float(seconds) : 0.0f;
}

QList<int> allCategoryIds()
{
    QList<int> ids;
    for (const SQLRow &row : MultiLang::localizedAllCategoryList())
        ids << row.value(QStringLiteral("id")).toInt();
    return ids;
}

const char *yesNo(bool value) { return value ? "YES" : "NO"; }

} // namespace

void TimeSpentManager::setProgressCoefficientProvider(CoefficientProvider provider)
{
    QMutexLocker lock(&gProviderLock);
    gCoefficients = std::move(provider);
}

TimeSpentManager &TimeSpentManager::sharedTimeSpentManager()
{
    static TimeSpentManager instance;
    return instance;
}

void TimeSpentManager::log(const char *operation) const
{
    qInfo("TIME SPENT: %s:%s self.shouldCount: %s", "TimeSpentManager", operation, yesNo(shouldCount_));
}

void TimeSpentManager::start()
{
    log("start");
    // Must be set before resume(), which opens no interval while counting is off. Clearing
    // lessonStartTaken_ makes that same call read a fresh starting value.
    shouldCount_ = true;
    lessonStartedTimeSpent_ = 0;
    lessonStartTaken_ = false;
    resume();
}

void TimeSpentManager::stop()
{
    log("stop");
    // A paused unit has already stored its interval, and pausing again would add the time since
    // the same timerStart_ a second time. shouldCount_ is cleared last because pause() stores
    // nothing without it.
    if (!paused_)
        pause();
    shouldCount_ = false;
}

void TimeSpentManager::pause()
{
    log("pause");
    // Recorded even when nothing is being counted, so paused() reflects the last call in either
    // state.
    paused_ = true;
    if (!shouldCount_)
        return;
    const double elapsed = kit::Clock::shared().now() - timerStart_;
    qInfo("TIME SPENT: %s:%s timeElapsed: %f", "TimeSpentManager", "pause", elapsed);
    // Stored before the delegate is told and the estimate is updated, since the estimate reads the
    // seconds back from the database.
    addTimeSpent(float(elapsed));
    if (delegate_)
        delegate_->didAddTimeSpentSeconds(elapsed);
    updateTimeSpentEstimate();
}

void TimeSpentManager::resume()
{
    log("resume");
    paused_ = false;
    if (!shouldCount_)
        return;
    // timerStart_ is the number that elapsed time is computed from; timerDate_ keeps the same
    // moment as a date for readers of timerDate().
    timerStart_ = kit::Clock::shared().now();
    timerDate_ = kit::Clock::shared().currentDateTime();
    // Taken once per unit. A category without seconds yet starts at 0 too: taking the value again at
    // the next resume would leave the unit's first interval out of its time.
    if (!lessonStartTaken_) {
        lessonStartedTimeSpent_ = getTimeSpent();
        lessonStartTaken_ = true;
    }
}

QString TimeSpentManager::getColumnName() const
{
    // All four lesson kinds share one column, so their seconds cannot be told apart once stored,
    // except by category.
    switch (screenSource_) {
    case Lesson:
    case TutorialLesson:
    case DailyLesson:
    case WeeklyLesson:
        return QStringLiteral("lessons");
    case Conversation:
        return QStringLiteral("conversations");
    case Vocabulary:
        return QStringLiteral("vocabularies");
    default:
        return QString();
    }
}

bool TimeSpentManager::isTimeSpentInitialized() const
{
    return !ZivSQLiteHelper::readFromDBForUser(
                true, {QStringLiteral("SELECT id FROM time_spent WHERE target_language_id = ? AND category_id = ? AND difficulty = ?"),
                       {currentLanguage(), categoryId_, getCurrentDifficultyLevel()}})
                .isEmpty();
}

void TimeSpentManager::addTimeSpent(float seconds)
{
    const QString column = getColumnName();
    // A null column would produce broken SQL, so the seconds are dropped with a warning.
    if (column.isNull()) {
        qWarning("TIME SPENT: screen source %d counts into no column; %f seconds not stored", screenSource_, double(seconds));
        return;
    }
    // Six decimals, as the stored seconds have always been written.
    const double value = std::round(double(seconds) * 1e6) / 1e6;
    const int language = currentLanguage();
    const int difficulty = getCurrentDifficultyLevel();
    // The column name goes in through arg() because a placeholder can bind only values; it comes
    // from the fixed names in getColumnName(). An existing row is increased, while a new one
    // starts with these seconds and leaves the other two columns to the table's defaults.
    if (isTimeSpentInitialized())
        ZivSQLiteHelper::executeQuery(
            {QStringLiteral("UPDATE time_spent SET %1 = %1 + ? WHERE target_language_id = ? AND category_id = ? AND difficulty = ?")
                 .arg(column),
             {value, language, categoryId_, difficulty}});
    else
        ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO time_spent (target_language_id, category_id, difficulty, %1) VALUES (?, ?, ?, ?)").arg(column),
             {language, categoryId_, difficulty, value}});
}

float TimeSpentManager::getTimeSpent() const { return getTimeSpentForCategory(categoryId_); }

// Counts stored intervals only, so the open one is missing until pause(). With 300 seconds at the
// start and 345 now, the unit has taken 45. The category must stay the same throughout the unit,
// or the two values belong to different rows.
float TimeSpentManager::getLessonTimeSpent() const { return getTimeSpent() - lessonStartedTimeSpent_; }

void TimeSpentManager::updateTimeSpentEstimate() { updateTimeSpentEstimatesForCategory(categoryId_, currentLanguage()); }

void TimeSpentManager::updateAllTimeSpentEstimates()
{
    for (int category : allCategoryIds()) {
        // updateTimeSpentEstimate() works on categoryId_, so the loop has to move that field. Set
        // the category again before counting goes on.
        categoryId_ = category;
        updateTimeSpentEstimate();
    }
}

void TimeSpentManager::reset()
{
    // An open interval is discarded here, not stored; call stop() first to keep it.
    delegate_ = nullptr;
    categoryId_ = 0;
    screenSource_ = 0;
    timerDate_ = QDateTime();
    timerStart_ = 0;
    lessonStartedTimeSpent_ = 0;
    lessonStartTaken_ = false;
    shouldCount_ = false;
    paused_ = false;
}

int TimeSpentManager::getCurrentDifficultyLevel()
{
    const int level = UserManager::sharedManager().getDifficultyLevel();
    // Level 0 becomes 1 so that the rows fall within difficulties 1 to 3, the ones the estimate
    // loops cover.
    return level == 0 ? 1 : level;
}

float TimeSpentManager::getTimeSpentForCategory(int category)
{
    return getTimeSpentForCategory(category, currentLanguage(), getCurrentDifficultyLevel());
}

float TimeSpentManager::getTimeSpentForCategory(int category, int language, int difficulty)
{
    // The first branch sums conversations and vocabularies over all difficulties, the second takes
    // lessons of the one asked for. Say difficulty 1 holds 100 lesson, 20 conversation and 10
    // vocabulary seconds, and difficulty 2 holds 50, 5 and 0: asking for 2 gives 25 + 10 + 50 =
    // 85. Language and category are bound twice, once for each branch.
    return secondsOf({QStringLiteral("SELECT SUM(a.lessons + a.conversations + a.vocabularies) AS seconds FROM ( "
                                     "SELECT 0 AS lessons, SUM(conversations) AS conversations, SUM(vocabularies) AS vocabularies "
                                     "FROM time_spent WHERE target_language_id = ? AND category_id = ? "
                                     "UNION ALL SELECT lessons, 0 AS conversations, 0 AS vocabularies FROM time_spent "
                                     "WHERE target_language_id = ? AND category_id = ? AND difficulty = ? ) AS a"),
                      {language, category, language, category, difficulty}});
}

float TimeSpentManager::getTotalTimeSpent()
{
    return secondsOf({QStringLiteral("SELECT SUM(lessons + conversations + vocabularies) AS seconds FROM time_spent"), {}});
}

float TimeSpentManager::getTotalTimeSpentForLanguage(int language)
{
    return secondsOf({QStringLiteral("SELECT SUM(lessons + conversations + vocabularies) AS seconds FROM time_spent "
                                     "WHERE target_language_id = ?"),
                      {language}});
}

bool TimeSpentManager::isTimeSpentEstimateInitializedForCategory(int category, int language, int difficulty)
{
    return !ZivSQLiteHelper::readFromDBForUser(
                true, {QStringLiteral("SELECT id FROM time_spent_estimate WHERE target_language_id = ? AND category_id = ? "
                                      "AND difficulty = ?"),
                       {language, category, difficulty}})
                .isEmpty();
}

void TimeSpentManager::setTimeSpentEstimate(int minutes, int category, int language, int difficulty)
{
    // Replaces the stored minutes, unlike addTimeSpent(), which adds to what is there.
    if (isTimeSpentEstimateInitializedForCategory(category, language, difficulty))
        ZivSQLiteHelper::executeQuery({QStringLiteral("UPDATE time_spent_estimate SET minutes = ? WHERE target_language_id = ? "
                                                      "AND category_id = ? AND difficulty = ?"),
                                       {minutes, language, category, difficulty}});
    else
        ZivSQLiteHelper::executeQuery({QStringLiteral("INSERT INTO time_spent_estimate (target_language_id, category_id, difficulty, "
                                                      "minutes) VALUES (?, ?, ?, ?)"),
                                       {language, category, difficulty, minutes}});
}

int TimeSpentManager::getTimeSpentEstimateForCategory(int category)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        true, {QStringLiteral("SELECT minutes FROM time_spent_estimate WHERE target_language_id = ? AND category_id = ? "
                              "AND difficulty = ?"),
               {currentLanguage(), category, getCurrentDifficultyLevel()}});
    return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("minutes")).toInt();
}

void TimeSpentManager::updateTimeSpentEstimatesForCategory(int category, int language)
{
    CoefficientProvider provider;
    {
        // The provider is copied under the lock and called after it is released, so a slow
        // provider blocks nobody and one that calls the setter cannot deadlock.
        QMutexLocker lock(&gProviderLock);
        provider = gCoefficients;
    }
    if (!provider)
        return;
    for (int difficulty = 1; difficulty <= 3; ++difficulty) {
        const std::optional<UnitsCoefficient> weights = provider(category, language, difficulty);
        // The negated comparison rejects NaN as well as zero and negative weights, any of which
        // would spoil the division below. The earlier estimate then stays as it was.
        if (!weights || !(weights->completed > 0))
            continue;
        const float seconds = getTimeSpentForCategory(category, language, difficulty);
        if (!(seconds > 0))
            continue;
        // Time is rounded up to whole minutes before scaling, and the result is rounded up again.
        // With 90 seconds spent, weight 2 completed and 10 in total, minutesSpent is 2 and the
        // estimate is 10 * 120 / 2 / 60 = 10 minutes.
        const float minutesSpent = std::ceil(seconds / 60.0f);
        const float estimate = std::ceil(weights->total * (minutesSpent * 60.0f) / weights->completed / 60.0f);
        setTimeSpentEstimate(int(estimate), category, language, difficulty);
    }
}

void TimeSpentManager::updateAllTimeSpentEstimatesForLanguage(int language)
{
    for (int category : allCategoryIds())
        updateTimeSpentEstimatesForCategory(category, language);
}

void TimeSpentManager::addDefaultTimeSpentEstimates() { addDefaultTimeSpentEstimatesForLanguage(currentLanguage()); }

void TimeSpentManager::addDefaultTimeSpentEstimatesForLanguage(int language)
{
    // Only gaps are filled, so running this again leaves computed estimates alone.
    for (int category : allCategoryIds())
        for (int difficulty = 1; difficulty <= 3; ++difficulty)
            if (!isTimeSpentEstimateInitializedForCategory(category, language, difficulty))
                setTimeSpentEstimate(category == 1 ? 60 : 120, category, language, difficulty);
}

namespace {

// What the learner had done in one category, weighted per kind of work.
struct DoneWeights
{
    float lessons = 0;
    float conversations = 0;
    float vocabularies = 0;
};

} // namespace

void TimeSpentManager::migrateOldTimeSpent()
{
    const float old = float(kit::UserDefaults::standard().doubleForKey(QStringLiteral("timeSpentInApp")));
    std::map<int, DoneWeights> categories;

    // A finished lesson weighs more the later it comes in its category.
    for (const SQLRow &row : ZivSQLiteHelper::readFromDBForUser(
             true, QStringLiteral("SELECT lesson_id FROM lesson_complete WHERE finished_count > 0"))) {
        const int lesson = row.value(QStringLiteral("lesson_id")).toInt();
        const SQLRows category = ZivSQLiteHelper::readFromDBForUser(
            false, SQLStatement{QStringLiteral("SELECT category_id FROM lesson WHERE id = ?"), {lesson}});
        // A lesson without a content row has no category to credit, so it gets no weight.
        if (category.isEmpty())
            continue;
        const float position = float(GameScore::getIndexInCategoryOfLesson(lesson));
        // Position 0 weighs 1 and position 5 weighs 2. The map creates a category with zero
        // weights the first time it is named.
        categories[category.first().value(QStringLiteral("category_id")).toInt()].lessons += position * 0.2f + 1;
    }

    // Each completed daily lesson weighs 1. The assignment replaces the whole entry, and creates
    // it even when the count is 0.
    categories[kDailyLessonCategory] = {float(GameScore::getCompletedPeriodicLessonsWithType(GameScore::DailyLesson).size()), 0, 0};

    // A conversation weighs 4 when every line is recorded.
    for (const SQLRow &row : GameScore::getRecordedConversations()) {
        const int conversation = row.value(QStringLiteral("dialogue_id")).toInt();
        const qsizetype lines = MultiLang::getItemsOfConversation(conversation).size();
        if (lines == 0) {
            // The recorded lines were found among the content's lines, so this cannot be; a
            // weight from it would be infinite and take the whole total away from the others.
            qWarning("TIME SPENT: conversation %d has recorded lines but none in the content; left out", conversation);
            continue;
        }
        // With 5 of 10 lines recorded, the conversation adds 5 / 10 * 4 = 2.
        const float items = row.value(QStringLiteral("items")).toFloat();
        categories[row.value(QStringLiteral("category_id")).toInt()].conversations += items / float(lines) * 4;
    }

    // The sum has to be complete before anything is written, since each share is a fraction of it.
    // For 3600 old seconds and weights 3 and 1, the shares are 2700 and 900.
    float sum = 0;
    for (const auto &[category, weights] : categories)
        sum += weights.lessons + weights.conversations + weights.vocabularies;

    // addTimeSpent() adds to what a row already holds, so a second run would count the old total
    // twice.
    TimeSpentManager &manager = sharedTimeSpentManager();
    for (const auto &[category, weights] : categories) {
        manager.setCategoryId(category);
        for (const auto &[source, weight] : {std::pair{Lesson, weights.lessons}, std::pair{Conversation, weights.conversations},
                                             std::pair{Vocabulary, weights.vocabularies}}) {
            manager.setScreenSource(source);
            // When every weight is 0 the sum is 0 too, and this test avoids the NaN from 0 / 0.
            // Writing 0 seconds still creates a missing row.
            manager.addTimeSpent(weight == 0 ? 0.0f : old * (weight / sum));
        }
    }
    // Comes after all the writes because the estimates are computed from the stored seconds.
    manager.updateAllTimeSpentEstimates();
}
