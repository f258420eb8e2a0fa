// On-device recognition of a 2 s utterance, with the model already loaded and with its loading.
// The RTF counter is the real-time factor: seconds of wall time per second of audio.
#include "kit/media/AudioDecoder.h"
#include "kit/speech/SpeechModel.h"
#include "kit/speech/SpeechRecognizer.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QString g_utterance;
double g_seconds = 0;
const QStringList kPhrases{QStringLiteral("where is the train station please"), QStringLiteral("good morning")};

void recognizeOnce(const QStringList &phrases)
{
    QString text;
    auto task = kit::SpeechRecognizer(QStringLiteral("en-US")).recognizeFile(
        g_utterance, phrases, [&text](const kit::SpeechResult &result, const QString &) { text = result.bestTranscription().text; });
    kit::SpeechRecognitionTask::waitUntilIdle();
    benchmark::DoNotOptimize(text);
}

void setRealTimeFactor(benchmark::State &state)
{
    state.counters["RTF"] = benchmark::Counter(g_seconds, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void RecognizeTwoSecondsWithPhrases(benchmark::State &state)
{
    recognizeOnce(kPhrases); // the model is loaded before timing
    for (auto _ : state)
        recognizeOnce(kPhrases);
    setRealTimeFactor(state);
}

void RecognizeTwoSecondsOpen(benchmark::State &state)
{
    recognizeOnce({});
    for (auto _ : state)
        recognizeOnce({});
    setRealTimeFactor(state);
}

void RecognizeTwoSecondsIncludingModelLoad(benchmark::State &state)
{
    for (auto _ : state) {
        kit::SpeechModel::unloadIdle();
        recognizeOnce(kPhrases);
    }
    setRealTimeFactor(state);
}

} // namespace

BENCHMARK(RecognizeTwoSecondsWithPhrases)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RecognizeTwoSecondsOpen)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RecognizeTwoSecondsIncludingModelLoad)->UseRealTime()->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    const QString spoken = folder.filePath(QStringLiteral("spoken.wav"));
    g_utterance = folder.filePath(QStringLiteral("utterance.wav"));
    QProcess::execute(QStringLiteral("espeak-ng"), {"-v", "en-us", "-w", spoken, "where is the train station please"});
    // Exactly two seconds: the speech, then silence.
    QProcess::execute(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", spoken, "-af", "apad=whole_dur=2", "-t", "2", g_utterance});
    const auto pcm = kit::AudioDecoder::decodeFile(g_utterance, 16000, 1);
    if (!pcm)
        return 1;
    g_seconds = pcm->duration();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
