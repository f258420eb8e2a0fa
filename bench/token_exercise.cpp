// A word-token translation page of a 12-word Spanish sentence: loading it (the words, the distractor,
// the shuffle, the question's word buttons) with its board built and laid out, target at most
// 16 ms; and its check from the Check tap to the first colour pass, the answer validator included,
// target at most 2 ms.
#include "FixtureDatabases.h"

#include "exercises/LessonT1ViewController.h"
#include "lesson/TokenButton.h"
#include "lesson/TokensViewController.h"
#include "toolkit/foundation/ArrayIOUtilities.h"

#include "kit/foundation/Clock.h"
#include "kit/views/Window.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSentence = 990001;

// The sentence (and its distractor), which the course lacks.
const QString kRows = QStringLiteral(
    "INSERT INTO word_sentence_en (id, text, phonetic, category) VALUES "
    "(990001, 'On Sundays my brother and I eat bread with tomato at home.', NULL, 'sentence'), "
    "(990002, 'My sister drinks water.', NULL, 'sentence');"
    "INSERT INTO word_sentence_es (id, text, phonetic, category) VALUES "
    "(990001, 'Los domingos mi hermano y yo comemos pan con tomate en casa.', NULL, 'sentence'), "
    "(990002, 'Mi hermana bebe agua.', NULL, 'sentence');");

QVariantMap sentenceItem()
{
    return {{QStringLiteral("id"), 1}, {QStringLiteral("word_id"), kSentence}, {QStringLiteral("quiz_type"), 1}, {QStringLiteral("b"), true}};
}

using Page = BenchExercisePage<LessonT1ViewController>;

void LoadTwelveWordPage(benchmark::State &state)
{
    Page page;
    for (auto _ : state) {
        LessonT1ViewController *screen = page.load(sentenceItem());
        benchmark::DoNotOptimize(screen->tokensViewController()->sourceTokenButtons().size());
        state.PauseTiming();
        page.unload();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel("target: at most 16 ms");
}
BENCHMARK(LoadTwelveWordPage)->Unit(benchmark::kMillisecond);

void CheckToFirstColourPass(benchmark::State &state)
{
    Page page;
    for (auto _ : state) {
        state.PauseTiming();
        LessonT1ViewController *screen = page.load(sentenceItem());
        TokensViewController *board = screen->tokensViewController();
        // The sentence in order: the first twelve tokens, as nothing was shuffled.
        for (TokenButton *token : board->sourceTokenButtons().mid(0, 12))
            board->moveTokenButton(token);
        bool told = false;
        bool correct = false;
        state.ResumeTiming();
        screen->evaluateUserInput([&told, &correct](bool right) {
            told = true;
            correct = right;
            return -1.0f;
        });
        // The main queue's turns alone: the window's drawing is not the check's.
        while (!told)
            kit::Clock::shared().runDue();
        state.PauseTiming();
        if (!correct || screen->getTolerance()) {
            state.SkipWithError(qPrintable(QStringLiteral("not judged exact: ") + screen->answer()));
            break;
        }
        page.unload();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel("target: at most 2 ms");
}
BENCHMARK(CheckToFirstColourPass)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!openSampleCourseWithRows(folder.path(), kRows, 1, 4))
        return 1;
    // Every draw 0: the tokens keep the sentence's order.
    IOUtilities::setRandomSource([](qsizetype) { return 0; });
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
