/*
 * Turns completion data into pairs of completed and total weight. The category overloads all end
 * in the one that takes category, language and difficulty, which walks lessons, conversations and
 * vocabularies in turn. The periodic lessons instead derive their total from the installation
 * date, which comes from a stored provider guarded by a mutex.
 */
#include "progress/ProgressCoefficient.h"

#include "progress/ContentUtil.h"
#include "progress/GameScore.h"
#include "store/MultiLang.h"
#include "store/Util.h"

#include <QMutex>

namespace {

QMutex gProviderLock;
ProgressCoefficient::InstallationCreatedAtProvider gCreatedAt;

int currentLanguage() { return int(MultiLang::getTargetLanguage()); }

int idOf(const SQLRow &row, const char *column = "id") { return row.value(QLatin1String(column)).toInt(); }

} // namespace

void ProgressCoefficient::setInstallationCreatedAtProvider(InstallationCreatedAtProvider provider)
{
    QMutexLocker lock(&gProviderLock);
    gCreatedAt = std::move(provider);
}

LearningUnitCoefficient ProgressCoefficient::getProgressCoefficientForCategory(int category, int language, int difficulty)
{
    LearningUnitCoefficient weights;
    float completed = 0;
    float total = 0;

    const SQLRows lessons = MultiLang::getLessonsOfCategory(category);
    for (qsizetype i = 0; i < lessons.size(); ++i) {
        // The weight follows the position in the returned list, so the order of the lessons
        // matters: three lessons weigh 1.0, 1.2 and 1.4, together 3.6.
        const float weight = 1.0f + 0.2f * float(i);
        total += weight;
        if (GameScore::isLessonCompleted(idOf(lessons[i]), language, difficulty))
            completed += weight;
    }

    // The recorded conversations cover the whole language, so those of other categories are
    // skipped. One with half its lines recorded adds 2 of its 4.
    for (const SQLRow &recorded : GameScore::getRecordedConversationsByLanguage(language))
        if (idOf(recorded, "category_id") == category)
            completed += 4.0f * ContentUtil::getProgressForConversation(idOf(recorded, "dialogue_id"), language);
    // Conversations without a recording count here too, so the total doesn't depend on what was
    // recorded.
    total += 4.0f * float(MultiLang::getConversationsOfCategory(category).size());

    // Neither vocabularies nor conversations depend on the difficulty; only the lessons do.
    for (const SQLRow &vocabulary : MultiLang::getVocabulariesOfCategory(category)) {
        total += 1.5f;
        if (GameScore::isVocabularyCompleted(idOf(vocabulary), language))
            completed += 1.5f;
    }

    weights.setCompletedUnitsCoefficient(completed);
    weights.setTotalUnitsCoefficient(total);
    return weights;
}

LearningUnitCoefficient ProgressCoefficient::getProgressCoefficientForCategory(int category, int difficulty)
{
    return getProgressCoefficientForCategory(category, currentLanguage(), difficulty);
}

LearningUnitCoefficient ProgressCoefficient::getProgressCoefficientForCategory(int category)
{
    // Read once, so that all three difficulties are weighed in the same language.
    const int language = currentLanguage();
    LearningUnitCoefficient sum;
    // Conversations and vocabularies enter three times, in both weights alike: a single vocabulary
    // adds 4.5 to the total, not 1.5.
    for (int difficulty = 1; difficulty <= 3; ++difficulty)
        sum.addLearningUnitCoefficient(getProgressCoefficientForCategory(category, language, difficulty));
    return sum;
}

LearningUnitCoefficient ProgressCoefficient::getProgressCoefficientForTutorialIntro()
{
    return LearningUnitCoefficient(Util::isTutorialCompleted() ? 1.0f : 0.0f, 1.0f);
}

LearningUnitCoefficient ProgressCoefficient::getProgressCoefficientForLessonsWithType(int type)
{
    QDate startDay;
    switch (type) {
    case GameScore::DailyLesson:
        startDay = QDate(2015, 1, 1);
        break;
    case GameScore::WeeklyLesson:
        startDay = QDate(2016, 1, 3);
        break;
    default:
        return {};
    }
    InstallationCreatedAtProvider provider;
    {
        // The provider is copied under the lock and called after it is released. Calling it under
        // the lock would deadlock if it set a new provider, as the mutex is not recursive.
        QMutexLocker lock(&gProviderLock);
        provider = gCreatedAt;
    }
    const std::optional<QDateTime> createdAt = provider ? provider() : std::nullopt;
    const QDateTime start(startDay, QTime(0, 0));
    if (!createdAt || !createdAt->isValid() || *createdAt < start)
        return {};
    // From local midnight, the calendar days between the two dates are the whole days between them.
    const qint64 days = startDay.daysTo(createdAt->toLocalTime().date());
    // The daily count includes both end days: 3 January 2015 gives 2 + 1 = 3. The weekly division
    // is done in whole numbers: 16 January 2016 is 13 days on and gives 1, the next day gives 2.
    // In the first six days after the weekly start the total is 0, for which progress() returns 0.
    const float total = type == GameScore::DailyLesson ? float(days + 1) : float(days / 7);
    const float completed = float(GameScore::getCompletedPeriodicLessonsWithType(type, currentLanguage()).size());
    return LearningUnitCoefficient(completed, total);
}
