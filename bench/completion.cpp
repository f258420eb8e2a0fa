// The completion store on the built sample course: the completion texts of all 15 categories with
// cold caches (databases reopened, the completion caches emptied; target: at most 20 ms a pass),
// recording one finished lesson with the two questions the result screen asks next (its stars,
// whether its category is complete; target: a few ms), and the whole data work of finishing a
// lesson with cold caches (completion, points, learned words, stars, category; target: at most
// 30 ms). The user database holds a learner's history
// in five languages: lessons, vocabularies and recorded conversation lines.
#include "FixtureDatabases.h"

#include "AppServices.h"
#include "progress/GameScore.h"
#include "server/UserManager.h"
#include "store/Util.h"
#include "store/CacheManager.h"
#include "store/MigrationManager.h"
#include "store/MigrationRunner.h"
#include "store/MultiLang.h"
#include "store/ZivSQLiteHelper.h"

#include "kit/foundation/AppPaths.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

constexpr int kLanguages[] = {2, 4, 5, 1, 3};

void openDatabases()
{
    ZivSQLiteHelper::initializeSQLiteDBForUser(false);
    ZivSQLiteHelper::initializeSQLiteDBForUser(true);
}

void emptyCaches()
{
    CacheManager &cache = CacheManager::sharedManager();
    cache.invalidateCategoryCompletionCache();
    cache.invalidateCompletedLessonsCache();
    cache.invalidateCompletedDailyLessonsCache();
}

QList<int> categoryIds()
{
    QList<int> ids;
    for (const SQLRow &row : MultiLang::localizedAllCategoryList())
        ids << row.value(QStringLiteral("id")).toInt();
    return ids;
}

// Every lesson of the course started, two of three finished, each vocabulary finished, half of each
// conversation's lines recorded: in five languages.
bool storeHistory()
{
    ZivSQLiteHelper::Transaction transaction;
    for (int language : kLanguages) {
        MultiLang::setTargetLanguage(language);
        for (int category : categoryIds()) {
            int index = 0;
            for (const SQLRow &lesson : MultiLang::getLessonsOfCategory(category)) {
                const int id = lesson.value(QStringLiteral("id")).toInt();
                GameScore::setLessonStarted(id);
                if (index++ % 3 != 2)
                    GameScore::setLessonComplete(id, 1 + index % 3);
            }
            GameScore::setVocabularyComplete(category, 2);
            for (const SQLRow &conversation : MultiLang::getConversationsOfCategory(category)) {
                const SQLRows lines = MultiLang::getItemsOfConversation(conversation.value(QStringLiteral("id")).toLongLong());
                for (qsizetype i = 0; i < lines.size() / 2; ++i)
                    ZivSQLiteHelper::executeQuery({QStringLiteral("INSERT INTO conversation_item_recorded (target_language_id, "
                                                                  "conversation_id, conversation_item_id) VALUES (?, ?, ?)"),
                                                   {language, conversation.value(QStringLiteral("id")), lines[i].value(QStringLiteral("id"))}});
            }
        }
    }
    MultiLang::setTargetLanguage(2);
    return transaction.commit();
}

void CompletionTextsOfAllCategoriesCold(benchmark::State &state)
{
    int categories = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ZivSQLiteHelper::closeDatabase();
        openDatabases();
        emptyCaches();
        state.ResumeTiming();
        const QList<int> ids = categoryIds();
        for (int category : ids)
            benchmark::DoNotOptimize(GameScore::completionOfCategory(category));
        categories = int(ids.size());
    }
    state.counters["categories"] = categories;
    state.counters["stored_units"] = GameScore::getCompletedLearningUnitsCount();
    state.counters["recorded_lines"] = double(
        ZivSQLiteHelper::readFromDBForUser(true, QStringLiteral("SELECT id FROM conversation_item_recorded")).size());
    state.SetLabel("target: at most 20 ms");
}
BENCHMARK(CompletionTextsOfAllCategoriesCold)->Unit(benchmark::kMillisecond);

void CompleteALessonThenAskItsStarsAndCategory(benchmark::State &state)
{
    int stars = 0;
    for (auto _ : state) {
        GameScore::setLessonComplete(12, 1 + stars % 3);
        stars += GameScore::getStarsForLesson(12);
        benchmark::DoNotOptimize(GameScore::isCategoryCompleted(1));
    }
    state.SetLabel("target: a few ms");
}
BENCHMARK(CompleteALessonThenAskItsStarsAndCategory)->Unit(benchmark::kMillisecond);

void FinishALessonCold(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        // The lesson's words are new again, the databases cold.
        ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM learned_phrase WHERE target_language_id = 2"));
        ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM learned_word WHERE target_language_id = 2"));
        ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM brain_map_dot WHERE target_language_id = 2"));
        ZivSQLiteHelper::closeDatabase();
        openDatabases();
        emptyCaches();
        state.ResumeTiming();
        GameScore::setLessonComplete(12, 3);
        UserManager::sharedManager().addScore(13);
        benchmark::DoNotOptimize(Util::addLearnedTextResourcesFromLesson(12, 2));
        benchmark::DoNotOptimize(GameScore::getStarsForLesson(12));
        benchmark::DoNotOptimize(GameScore::isCategoryCompleted(1));
    }
    state.SetLabel("target: at most 30 ms");
}
BENCHMARK(FinishALessonCold)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QTemporaryDir folder;
    kit::AppPaths::setDataDirectory(folder.path());
    if (!useSampleCourse())
        return 1;
    AppServices::install();
    openDatabases();
    MigrationRunner::setAppVersion(QStringLiteral("5.6"));
    MigrationManager::sharedManager().runMigrations();
    MultiLang::setMotherLanguage(1);
    MultiLang::loadActiveTargetLanguages();
    if (!storeHistory()) {
        std::fprintf(stderr, "cannot store the history\n");
        return 1;
    }
    UserManager::sharedManager().createProfileWithTargetLanguage(2, 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ZivSQLiteHelper::closeDatabase();
    return 0;
}
