// The user-data sync on a large history: merging a reply of five profiles with 2,000 completions
// each (against a bulk insert of the same rows in one transaction, its yardstick: the merge should
// take at most twice as long), and building the sync's body from 5,000 stored attempts (at most
// 100 ms). Runs on fixture databases brought up by the migrations in a temp folder; the request
// itself goes nowhere (no server is given).
#include "FixtureDatabases.h"

#include "AppServices.h"
#include "progress/LearningUnitLog.h"
#include "progress/LessonCompleted.h"
#include "server/LogProgress.h"
#include "server/Profile.h"
#include "server/UserManager.h"
#include "store/BaseJSONAdapter.h"
#include "store/MigrationManager.h"
#include "store/MigrationRunner.h"
#include "store/MultiLang.h"
#include "store/ZivSQLiteHelper.h"

#include "kit/foundation/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Measures merging a server reply into the user database, a plain bulk insert of the same rows,
// and turning stored logs into JSON. completion() supplies the lesson data for both the merge and
// the insert, which keeps the two comparable. Each benchmark starts with freshUserDatabase,
// because the database, the language setting and the shared UserManager outlive a single
// benchmark. main must set gFolder, prepare the fixtures and register the record classes before
// any of them runs.
QTemporaryDir *gFolder = nullptr;
// Used by both the reply and the bulk insert: 5 languages times 2,000 completions make 10,000 rows
// on each side.
constexpr int kLanguages[] = {2, 4, 5, 1, 3};
constexpr int kCompletionsPerProfile = 2000;

// Replaces the user database and then resets the state held in memory, so nothing from an earlier
// benchmark carries over. Language 2 becomes the current target; it is also the language of the
// logs stored further down.
void freshUserDatabase()
{
    openFreshUserDatabase(gFolder->path());
    MultiLang::loadActiveTargetLanguages();
    MultiLang::setTargetLanguage(2);
    UserManager::sharedManager().reset();
}

// The beginner stars run through 0 to 3: lesson 5 gets 1 and lesson 8 gets 0. No language is
// included; the reply carries it on the enclosing profile, and the bulk insert sets it on the
// record.
QJsonObject completion(int lesson)
{
    return {{"lesson_id", lesson},       {"started_count", 2},      {"finished_count", 1},
            {"stars_beginner", lesson % 4}, {"stars_intermediate", 0}, {"stars_advanced", 0}};
}

QJsonObject replyOfFiveProfiles()
{
    QJsonArray profiles;
    for (int language : kLanguages) {
        QJsonArray lessons;
        // Lesson ids 1 to 2,000 repeat in every profile, so only language and lesson together tell
        // two completions apart.
        for (int lesson = 1; lesson <= kCompletionsPerProfile; ++lesson)
            lessons << completion(lesson);
        profiles << QJsonObject{{"target_language_id", language},
                                {"difficulty", 1},
                                {"score", 100},
                                {"level", 2},
                                {"streak_date", "2026-03-01"},
                                {"streak_count", 1},
                                {"streak_record", 1},
                                {"streak_days", QJsonArray()},
                                {"time_spent", QJsonArray()},
                                {"progress", QJsonObject{{"lessons_completed", lessons}}}};
    }
    return {{"profiles", profiles}};
}

void MergeFiveProfilesOfTwoThousandCompletions(benchmark::State &state)
{
    freshUserDatabase();
    // Built once before the loop, so making the JSON does not count towards the merge.
    const QJsonObject reply = replyOfFiveProfiles();
    for (auto _ : state) {
        state.PauseTiming();
        // Removes the completions of the previous round, so that each merge has to store them
        // anew. Only this table is emptied.
        ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM lesson_complete"));
        state.ResumeTiming();
        if (!UserManager::sharedManager().saveDataFromApiResponse(reply))
            state.SkipWithError("the merge failed");
    }
    // Counted after the last round, this shows how many completions the merge left in the table,
    // as a check that it did the full work.
    state.counters["rows"] = double(LessonCompleted::getAllObjectsCount());
}
BENCHMARK(MergeFiveProfilesOfTwoThousandCompletions)->Unit(benchmark::kMillisecond);

// The yardstick: the same 10,000 rows inserted in one transaction.
void BulkInsertOfTheSameCompletions(benchmark::State &state)
{
    freshUserDatabase();
    for (auto _ : state) {
        state.PauseTiming();
        ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM lesson_complete"));
        state.ResumeTiming();
        // Opened after the timer resumes, so the whole transaction, commit included, is part of
        // the yardstick.
        ZivSQLiteHelper::Transaction transaction;
        for (int language : kLanguages) {
            for (int lesson = 1; lesson <= kCompletionsPerProfile; ++lesson) {
                LessonCompleted record;
                record.readJSON(completion(lesson));
                // The completion's JSON names no language, so it is set separately; without it the
                // five passes would not differ.
                record.setTargetLanguage(language);
                record.saveObject();
            }
        }
        if (!transaction.commit())
            state.SkipWithError("commit failed");
    }
}
BENCHMARK(BulkInsertOfTheSameCompletions)->Unit(benchmark::kMillisecond);

// The sync's profiles with every stored attempt, written in their server form.
void SyncBodyFromFiveThousandLogs(benchmark::State &state)
{
    freshUserDatabase();
    {
        ZivSQLiteHelper::Transaction transaction;
        // The timed loop goes through stored profiles, so one must exist for language 2, the
        // language given to every log below.
        Profile::profileWithLanguage(2).saveObject();
        for (int i = 0; i < 5000; ++i) {
            LearningUnitLog log;
            log.setTargetLanguage(2);
            log.setUnitType(i % 6);
            // Unit ids are all different, while types run through 0 to 5 and stars through 0 to 3:
            // log 4999 has type 1 and 3 stars.
            log.setUnitId(QString::number(i));
            log.setStars(i % 4);
            log.setScore(10);
            log.setTimeSpent(61.5);
            log.setFinished(true);
            log.saveObject();
        }
        if (!transaction.commit())
            state.SkipWithError("cannot store the logs");
    }
    for (auto _ : state) {
        // Profiles are read again in each round, so their progress is loaded into new objects and
        // the cost of loading the logs is counted every time.
        QList<Profile> profiles = Profile::getAllObjects().value_or(QList<Profile>());
        QJsonArray forms;
        for (Profile &profile : profiles) {
            profile.loadProgressFromFreshStart(true, &LogProgress::staticClass());
            forms << *BaseJSONAdapter::DoviriJSONDictionaryFromModel(profile);
        }
        benchmark::DoNotOptimize(forms);
    }
}
BENCHMARK(SyncBodyFromFiveThousandLogs)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    gFolder = &folder;
    if (!useFixtureDatabases(folder.path()))
        return 1;
    AppServices::registerRecordClasses();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The benchmarks leave the user database open. It is closed here, before the temp folder is
    // destroyed and its files with it.
    ZivSQLiteHelper::closeDatabase();
    return 0;
}
