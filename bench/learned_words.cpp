// The learned words: the catch-up of 100 finished lessons (target: at most 1 s) and the adding of
// one sample-course lesson, its writes in one transaction (target: well under 30 ms). Runs on a
// copy of the built sample course, with 100 lessons of our own added to it (10 quizzes each, each
// with three other words, drawn from 1,500 sentences of two to four words), and a fresh user
// database brought up by the migrations; caches are cold: the content database is opened afresh
// before each run.
#include "FixtureDatabases.h"

#include "AppServices.h"
#include "store/MigrationManager.h"
#include "store/MigrationRunner.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/SQLite.h"

#include "kit/foundation/AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {

// Borrowed pointer to the temporary folder that lives in main; set before any benchmark runs,
// because freshUserDatabase reads it.
QTemporaryDir *gFolder = nullptr;
constexpr int kMother = 1;  // English
constexpr int kTarget = 2;  // German
constexpr int kLessons = 100;
// Lessons take ids 10001 to 10100 and sentences 200000 to 201499. The inserts name their ids
// themselves, so these ranges must stay clear of the course's own rows.
constexpr int kFirstLesson = 10001;
constexpr int kFirstWord = 200000;
constexpr int kWords = 1500;

// The sample course and its user template copied into "<folder>/resources", with our lessons.
bool prepareResources(const QString &folder)
{
    const QString resources = folder + QStringLiteral("/resources");
    // QFile::copy does not create missing folders, so the target has to exist first.
    QDir().mkpath(resources);
    for (const QString &name : {ZivSQLiteHelper::contentDatabaseFileName(), ZivSQLiteHelper::userDatabaseFileName()}) {
        const QString source = kit::AppPaths::pathForResource(name);
        if (source.isEmpty() || !QFile::copy(source, resources + QLatin1Char('/') + name)) {
            std::fprintf(stderr, "build the sample course first (%s)\n", qPrintable(name));
            return false;
        }
    }
    sqlite::Database db;
    if (!db.open(resources + QLatin1Char('/') + ZivSQLiteHelper::contentDatabaseFileName(), QByteArray(ZivSQLiteHelper::kPassphrase)))
        return false;
    // One transaction holds all 5,100 inserts, which spares a commit per row. Every later
    // statement is guarded by ok, so after the first failure nothing more runs, the commit
    // included, and db.error() still describes the statement that failed.
    bool ok = db.exec(QStringLiteral("BEGIN"));
    static const char *const kStems[] = {"haus", "wasser", "schnell", "gehen", "blau", "morgen", "freund", "buch", "tag", "essen"};
    for (int i = 0; i < kWords; ++i) {
        const int id = kFirstWord + i;
        QStringList german;
        // Sentence i gets 2 + i % 3 words, each a stem with a number. For i = 1 that is three
        // words: wasser7, blau20, buch33. Both parts of the pattern repeat after 600 sentences, so
        // ids 600 apart share their German text while their English differs.
        for (int w = 0; w < 2 + i % 3; ++w)
            german << QString::fromLatin1(kStems[(i + w * 3) % 10]) + QString::number((i * 7 + w * 13) % 600);
        const QString english = (i % 2 ? QStringLiteral("Sentence %1") : QStringLiteral("word %1")).arg(i);
        ok = ok && db.run({QStringLiteral("INSERT INTO word_sentence_de (id, text) VALUES (?, ?)"), {id, german.join(QLatin1Char(' '))}})
             && db.run({QStringLiteral("INSERT INTO word_sentence_en (id, text) VALUES (?, ?)"), {id, english}});
    }
    // Runs on across the lessons, from 900000 to 900999, and serves as the id of both the quiz and
    // its link row.
    int quiz = 900000;
    for (int l = 0; l < kLessons; ++l) {
        const int lesson = kFirstLesson + l;
        ok = ok && db.run({QStringLiteral("INSERT INTO lesson (id, category_id, name) VALUES (?, 1, 'bench')"), {lesson}});
        for (int q = 0; q < 10; ++q, ++quiz) {
            // Lesson l asks sentences l * 10 to l * 10 + 9, so the hundred lessons use the first
            // 1,000 and share none. Quiz 3 of lesson 2 asks word 200023 and lists 200208, 200309
            // and 200410 as the others.
            const int word = kFirstWord + (l * 10 + q) % kWords;
            QStringList others;
            for (int o = 1; o <= 3; ++o)
                others << QString::number(kFirstWord + (l * 37 + q * 11 + o * 101) % kWords);
            ok = ok
                 && db.run({QStringLiteral("INSERT INTO quiz (id, word_id, quiz_type, other_word_list, b) VALUES (?, ?, 0, ?, 0)"),
                            {quiz, word, others.join(QLatin1Char(','))}})
                 && db.run({QStringLiteral("INSERT INTO lesson_quiz (id, lesson_id, quiz_id) VALUES (?, ?, ?)"), {quiz, lesson, quiz}});
        }
    }
    ok = ok && db.exec(QStringLiteral("COMMIT"));
    if (!ok)
        std::fprintf(stderr, "cannot add the lessons: %s\n", qPrintable(db.error()));
    // Comes after the copying, which looks up the original files through the same class; from here
    // on the app is pointed at the extended copy.
    kit::AppPaths::setResourceDirectories({resources});
    return ok;
}

// The catch-up calls this before every run, the single-lesson benchmark only once, since it has to
// keep its hundred learned lessons.
void freshUserDatabase()
{
    openFreshUserDatabase(gFolder->path());
    MultiLang::setMotherLanguage(kMother);
    MultiLang::setTargetLanguage(kTarget);
}

void CatchUpOfHundredFinishedLessons(benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        freshUserDatabase();
        // Only the completion rows are written, not the learned texts, which leaves the catch-up
        // its work. They must be committed before the timing resumes.
        ZivSQLiteHelper::Transaction transaction;
        for (int l = 0; l < kLessons; ++l)
            ZivSQLiteHelper::executeQuery({QStringLiteral("INSERT INTO lesson_complete (lesson_id, finished_count, target_language_id) VALUES (?, 1, ?)"),
                                           {kFirstLesson + l, kTarget}});
        if (!transaction.commit())
            state.SkipWithError("cannot finish the lessons");
        state.ResumeTiming();
        if (!Util::addLearnedTextResourcesForTargetLanguage(kTarget))
            state.SkipWithError("the catch-up did not run");
    }
    // Each run replaces the user database, so this check and the row counts below describe the
    // last run only.
    if (Util::isTextResourcesNotComputedInTargetLanguage(kTarget))
        state.SkipWithError("lessons left unmarked");
    state.counters["phrases"] = ZivSQLiteHelper::getTotalNumberOfRowsOfTable(QStringLiteral("learned_phrase"), true);
    state.counters["words"] = ZivSQLiteHelper::getTotalNumberOfRowsOfTable(QStringLiteral("learned_word"), true);
    state.counters["dots"] = ZivSQLiteHelper::getTotalNumberOfRowsOfTable(QStringLiteral("brain_map_dot"), true);
    state.SetLabel("target: <= 1000 ms");
}
// A fixed count stops the library from repeating the untimed setup until its minimum measuring
// time is reached.
BENCHMARK(CatchUpOfHundredFinishedLessons)->Unit(benchmark::kMillisecond)->Iterations(5);

// Lesson 11 of the sample course (ten quizzes, 19 items) after 100 lessons were learned.
void AddOneSampleCourseLesson(benchmark::State &state)
{
    freshUserDatabase();
    for (int l = 0; l < kLessons; ++l)
        Util::addLearnedTextResourcesFromLesson(kFirstLesson + l, kTarget);
    // Each run finds the lesson's items new: the rows written after the 100 lessons go.
    QVariantList lastRows;
    // Keeps the highest id of each table as a mark. An empty table gives NULL, which becomes 0, so
    // the delete would then clear all rows with positive ids.
    for (const char *table : {"learned_phrase", "learned_word", "brain_map_dot"})
        lastRows << ZivSQLiteHelper::readFromDBForUser(true, QStringLiteral("SELECT MAX(id) AS id FROM %1").arg(QLatin1String(table)))
                        .value(0)
                        .value(QStringLiteral("id"))
                        .toLongLong();
    int items = 0;
    for (auto _ : state) {
        state.PauseTiming();
        int t = 0;
        // The marks are matched by position, so this table list must keep the order of the one
        // above.
        for (const char *table : {"learned_phrase", "learned_word", "brain_map_dot"})
            ZivSQLiteHelper::executeQuery({QStringLiteral("DELETE FROM %1 WHERE id > ?").arg(QLatin1String(table)), {lastRows.at(t++)}});
        ZivSQLiteHelper::initializeSQLiteDBForUser(false); // a cold content cache
        state.ResumeTiming();
        const std::optional<QVariantMap> result = Util::addLearnedTextResourcesFromLesson(11, kTarget);
        if (!result)
            state.SkipWithError("nothing added");
        else
            items = int(result->value(QStringLiteral("wordIds")).toList().size());
    }
    state.counters["items"] = items;
    state.SetLabel("target: well under 30 ms");
}
BENCHMARK(AddOneSampleCourseLesson)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    gFolder = &folder;
    if (!prepareResources(folder.path()))
        return 1;
    // Debug and info messages are dropped, so they do not clutter the results; warnings and worse
    // still reach stderr.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtInfoMsg && type != QtDebugMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });
    AppServices::install();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    // The database files lie in the temporary folder, which is removed when main returns, so they
    // are closed first.
    ZivSQLiteHelper::closeDatabase();
    return 0;
}
