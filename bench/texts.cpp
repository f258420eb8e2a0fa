// Interface texts and a lesson's worth of content queries on the built sample course: 100,000 text
// lookups, and the queries a Korean lesson makes for an English learner (quiz list, each word in
// both languages, each word's resources), with the content cache cold and warm.
#include "store/MultiLang.h"
#include "store/ZivSQLiteHelper.h"

#include "kit/foundation/AppPaths.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// Times text lookups by key and the set of content queries that one lesson needs. The languages
// are global settings in MultiLang: main sets them once, and most calls here rely on them without
// naming a language. main also opens the content database and checks that lesson 11 has exercises
// before the benchmarks start. lessonQueries is the shared workload of the cold and cached runs,
// which differ only in whether the content database is reopened before each pass.
const QStringList kKeys = {QStringLiteral("MAINLESSON_UI_CHECK"), QStringLiteral("MAINLESSON_UI_CONTINUE"),
                           QStringLiteral("SETTING_BEGINNER"),    QStringLiteral("LANGUAGE_KOREAN"),
                           QStringLiteral("DAILY_LESSON_READY"),  QStringLiteral("NO_SUCH_KEY")};

void LocalizedStringForKey100k(benchmark::State &state)
{
    MultiLang::localizedStringForKey(kKeys[0]); // the first lookup loads the table
    // Summing the lengths and handing the total to DoNotOptimize keeps the compiler from dropping
    // the lookups.
    qint64 characters = 0;
    for (auto _ : state)
        for (int i = 0; i < 100000; ++i)
            characters += MultiLang::localizedStringForKey(kKeys[i % kKeys.size()]).size();
    benchmark::DoNotOptimize(characters);
}
BENCHMARK(LocalizedStringForKey100k)->Unit(benchmark::kMillisecond);

// The same lookups with every tenth in English, as the search index does on a background queue.
void LocalizedStringForKey100kMixedLanguages(benchmark::State &state)
{
    qint64 characters = 0;
    // Since 10 and the six keys share the factor 2, the lookups in language 1 reach only every
    // second key: i = 0, 10, 20 and 30 give keys 0, 4, 2 and 0.
    for (auto _ : state)
        for (int i = 0; i < 100000; ++i)
            characters += (i % 10 == 0 ? MultiLang::localizedStringForKey(kKeys[i % kKeys.size()], 1)
                                       : MultiLang::localizedStringForKey(kKeys[i % kKeys.size()]))
                              .size();
    benchmark::DoNotOptimize(characters);
}
BENCHMARK(LocalizedStringForKey100kMixedLanguages)->Unit(benchmark::kMillisecond);

// Returns the number of rows and items found, which gives the benchmarks a result to keep. Words
// are not deduplicated, so one that occurs in several quizzes is queried again each time.
int lessonQueries()
{
    int rows = 0;
    const SQLRows quizzes = MultiLang::getQuizListOfLessonWithId(11);
    rows += quizzes.size();
    for (const SQLRow &quiz : quizzes) {
        // The quiz's own word goes in front of the others. With word_id 5 and the list "7,9" the
        // words are 5, 7 and 9, which makes nine lookups. An empty list yields no parts, leaving
        // only the quiz's own word.
        QStringList words = quiz.value(QStringLiteral("other_word_list")).split(QLatin1Char(','), Qt::SkipEmptyParts);
        words.prepend(quiz.value(QStringLiteral("word_id")));
        for (const QString &word : words) {
            const qint64 id = word.toLongLong();
            // has_value() adds 1 for an item that was found and 0 for one that was not.
            rows += MultiLang::localizedMotherWSItem(id).has_value();
            rows += MultiLang::localizedTargetWSItem(id).has_value();
            rows += MultiLang::getWSResourceItem(id).has_value();
        }
    }
    rows += MultiLang::getContentOfLessonWithId(11).size();
    return rows;
}

void LessonQueriesCold(benchmark::State &state)
{
    int rows = 0;
    for (auto _ : state) {
        // Reopening the database is kept out of the timing, so the result covers the queries
        // alone.
        state.PauseTiming();
        ZivSQLiteHelper::initializeSQLiteDBForUser(false); // a new content cache
        state.ResumeTiming();
        rows += lessonQueries();
    }
    benchmark::DoNotOptimize(rows);
}
BENCHMARK(LessonQueriesCold)->Unit(benchmark::kMicrosecond);

void LessonQueriesCached(benchmark::State &state)
{
    ZivSQLiteHelper::initializeSQLiteDBForUser(false);
    // This untimed pass fills the cache, so the timed passes repeat queries that were already
    // made.
    int rows = lessonQueries();
    for (auto _ : state)
        rows += lessonQueries();
    benchmark::DoNotOptimize(rows);
}
BENCHMARK(LessonQueriesCached)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir data;
    kit::AppPaths::setDataDirectory(data.path());
    // Drops info and debug messages and prints the rest to stderr, apart from the results on
    // stdout.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtInfoMsg && type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    // Set before the first query, because the lesson queries are given only ids and take their
    // languages from here.
    MultiLang::setMotherLanguage(1);
    MultiLang::setTargetLanguage(14);
    if (!ZivSQLiteHelper::initializeSQLiteDBForUser(false)) {
        std::fprintf(stderr, "the built course database (build/resources/appDataCrypt.sqlite) is missing\n");
        return 1;
    }
    // With no quizzes the word loop would have nothing to do, and the lesson benchmarks would
    // report times for almost no work.
    if (MultiLang::getQuizListOfLessonWithId(11).isEmpty()) {
        std::fprintf(stderr, "lesson 11 has no exercises\n");
        return 1;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    ZivSQLiteHelper::closeDatabase();
    return 0;
}
