// A typing translation page of a 12-word Spanish sentence: its check from the Check tap to the
// first colour change of the typed text, the answer validator included, target at most 2 ms.
#include "FixtureDatabases.h"

#include "exercises/LessonT2ViewController.h"

#include "kit/foundation/Clock.h"
#include "kit/views/Window.h"

#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kSentence = 990001;
const QString kAnswer = QStringLiteral("Los domingos mi hermano y yo comemos pan con tomate en casa.");

// The sentence, which the course lacks.
const QString kRows = QStringLiteral(
    "INSERT INTO word_sentence_en (id, text, phonetic, category) VALUES "
    "(990001, 'On Sundays my brother and I eat bread with tomato at home.', NULL, 'sentence');"
    "INSERT INTO word_sentence_es (id, text, phonetic, category) VALUES "
    "(990001, 'Los domingos mi hermano y yo comemos pan con tomate en casa.', NULL, 'sentence');");

QVariantMap sentenceItem()
{
    return {{QStringLiteral("id"), 1}, {QStringLiteral("word_id"), kSentence}, {QStringLiteral("quiz_type"), 2}, {QStringLiteral("b"), true}};
}

using Page = BenchExercisePage<LessonT2ViewController>;

// A new page of the sentence with the answer typed.
LessonT2ViewController *loadTyped(Page &page)
{
    LessonT2ViewController *screen = page.load(sentenceItem());
    kit::TextView *text = screen->textViewUserInput();
    text->becomeFirstResponder();
    text->insertText(kAnswer);
    return screen;
}

void CheckToFirstColourChange(benchmark::State &state)
{
    Page page;
    for (auto _ : state) {
        state.PauseTiming();
        LessonT2ViewController *screen = loadTyped(page);
        kit::TextView *text = screen->textViewUserInput();
        if (text->text() != kAnswer) {
            state.SkipWithError(qPrintable(QStringLiteral("typed: ") + text->text()));
            break;
        }
        const QColor typed = text->textColor();
        bool correct = false;
        state.ResumeTiming();
        screen->evaluateUserInput([&correct](bool right) {
            correct = right;
            return -1.0f;
        });
        // The main queue's turns alone: the window's drawing is not the check's.
        while (text->textColor() == typed)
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
BENCHMARK(CheckToFirstColourChange)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!openSampleCourseWithRows(folder.path(), kRows, 1, 4))
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
