// The speaking page of the café's lesson ("A coffee, please.", target English): loading it (the
// phrase and its fit, the word buttons, the word timings of its audio), target at most 16 ms; and
// from the release of the record button to the final result for a 2 s utterance of the sentence,
// the model loaded, target at most 1.2 times the recognition of the same audio from its file with
// the same phrases (ReferenceFileRecognition, as bench_speech's RecognizeTwoSecondsWithPhrases).
#include "FixtureDatabases.h"

#include "exercises/LessonRViewController.h"
#include "server/ABTest.h"
#include "shell/ControllerManager.h"
#include "speech/SiriRecognizer.h"
#include "speech/SpeechRecognizer.h"

#include "kit/foundation/Clock.h"
#include "kit/media/AudioDecoder.h"
#include "kit/speech/MicrophoneInput.h"
#include "kit/speech/SpeechRecognizer.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <benchmark/benchmark.h>

namespace {

constexpr int kCafeLesson = 51;
constexpr int kSentence = 10224;

QString g_utterance;
QStringList g_phrases;

QVariantMap sentenceItem()
{
    return {{QStringLiteral("id"), 1}, {QStringLiteral("word_id"), kSentence}, {QStringLiteral("quiz_type"), 4}, {QStringLiteral("b"), false}};
}

using Page = BenchExercisePage<LessonRViewController>;

// Runs the app's event loop for `seconds` of real time.
void runFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

void LoadSpeakingPage(benchmark::State &state)
{
    Page page;
    for (auto _ : state) {
        LessonRViewController *screen = page.load(sentenceItem());
        benchmark::DoNotOptimize(screen->correctMotherItem());
        state.PauseTiming();
        page.unload();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    state.SetLabel("target: at most 16 ms");
}
BENCHMARK(LoadSpeakingPage)->Unit(benchmark::kMillisecond);

void ReleaseToFinalResult(benchmark::State &state)
{
    Page page;
    kit::MicrophoneInput::setTestInputFile(g_utterance);
    for (auto _ : state) {
        state.PauseTiming();
        LessonRViewController *screen = page.load(sentenceItem());
        kit::Button *record = screen->buttonRecord();
        screen->onRecordTouchDown(record);
        // The hold delay, then the whole utterance into the microphone.
        runFor(LessonRViewController::kHoldDelay + 2.2);
        if (!qobject_cast<SiriRecognizer *>(screen->speechRecognizer())) {
            state.SkipWithError("no device recogniser");
            break;
        }
        state.ResumeTiming();
        screen->onRecordTouchUp(record);
        while (screen->recordTries() == LessonRViewController::kRecordTries)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        state.PauseTiming();
        page.unload();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    kit::MicrophoneInput::setTestInputFile(QString());
    state.SetLabel("target: at most 1.2 x ReferenceFileRecognition");
}
BENCHMARK(ReleaseToFinalResult)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void ReferenceFileRecognition(benchmark::State &state)
{
    auto recognize = [] {
        QString text;
        auto task = kit::SpeechRecognizer(QStringLiteral("en-US")).recognizeFile(
            g_utterance, g_phrases, [&text](const kit::SpeechResult &result, const QString &) { text = result.bestTranscription().text; });
        kit::SpeechRecognitionTask::waitUntilIdle();
        return text;
    };
    recognize(); // the model is loaded before timing
    for (auto _ : state)
        benchmark::DoNotOptimize(recognize());
}
BENCHMARK(ReferenceFileRecognition)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir folder;
    if (!openSampleCourseWithRows(folder.path(), QStringLiteral("SELECT 1;"), 4, 1))
        return 1;
    // Speaking with the device recogniser, inside lesson 51.
    for (const auto &[test, active] : {std::pair{11, true}, std::pair{20, true}}) {
        ABTest stored;
        stored.setTargetLanguage(1);
        stored.setAbTestId(test);
        stored.setActive(active);
        ABTest::getObjectMergedWithObject(&stored).saveObject();
    }
    ControllerManager::sharedManager().setQuizList(ZivSQLiteHelper::readFromDBForUser(
        false, SQLStatement{QStringLiteral("SELECT id, lesson_id, quiz_id FROM lesson_quiz WHERE lesson_id = ?"), {kCafeLesson}}));

    const QString spoken = folder.filePath(QStringLiteral("spoken.wav"));
    g_utterance = folder.filePath(QStringLiteral("utterance.wav"));
    QProcess::execute(QStringLiteral("espeak-ng"), {"-v", "en-us", "-w", spoken, "A coffee, please."});
    // Exactly two seconds: the speech, then silence.
    QProcess::execute(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", spoken, "-af", "apad=whole_dur=2", "-t", "2", g_utterance});
    if (!kit::AudioDecoder::decodeFile(g_utterance, 16000, 1))
        return 1;
    {
        Page page;
        g_phrases = page.load(sentenceItem())->contextualPhrases();
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
