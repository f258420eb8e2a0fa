// On-device recognition of a 2 s utterance, with the model already loaded and with its loading.
// The RTF counter is the real-time factor: seconds of wall time per second of audio. Each request
// is decoded on one thread, so it is the factor on one core.
//
// The speaking page's way of listening: the phrases, each allowed one word replaced by a word of
// the course's English texts or left out. Its RTF is the figure (target: at most 0.5, well under
// real time); `floor_RTF` is the same utterance heard through the phrases alone in the same run,
// and `ratio` what the slips cost against it.
#include "kit/media/AudioDecoder.h"
#include "kit/speech/SpeechModel.h"
#include "kit/speech/SpeechRecognizer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

QString g_utterance;
double g_seconds = 0;
const QStringList kPhrases{QStringLiteral("where is the train station please"), QStringLiteral("good morning")};

QStringList g_courseTexts;

// The English texts of the course's sources ("  en = A coffee, please.").
QStringList courseTexts()
{
    static const QRegularExpression english(QStringLiteral("^\\s+en = (.+)$"), QRegularExpression::MultilineOption);
    QStringList texts;
    const QDir folder(QStringLiteral(ZENTRA_BENCH_COURSE));
    for (const QString &name : folder.entryList({QStringLiteral("*.txt")}, QDir::Files, QDir::Name)) {
        QFile file(folder.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (auto match = english.globalMatch(QString::fromUtf8(file.readAll())); match.hasNext();)
            texts << match.next().captured(1);
    }
    return texts;
}

void recognizeOnce(const QStringList &phrases, const QStringList &vocabulary = {})
{
    QString text;
    kit::SpeechRecognizer recognizer(QStringLiteral("en-US"));
    recognizer.setVocabulary(vocabulary);
    auto task = recognizer.recognizeFile(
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

void RecognizeTwoSecondsWithSlips(benchmark::State &state)
{
    recognizeOnce(kPhrases, g_courseTexts);
    double slips = 0, phrasesAlone = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        recognizeOnce(kPhrases, g_courseTexts);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        slips += seconds;
        state.SetIterationTime(seconds);
        timer.restart();
        recognizeOnce(kPhrases);
        phrasesAlone += double(timer.nsecsElapsed()) / 1e9;
    }
    const double n = double(state.iterations());
    state.counters["RTF"] = slips / n / g_seconds;
    state.counters["floor_RTF"] = phrasesAlone / n / g_seconds;
    state.counters["ratio"] = slips / phrasesAlone;
    state.counters["course_texts"] = double(g_courseTexts.size());
    state.SetLabel("target: RTF at most 0.5 (phrases with one slip each, the course's English texts as substitutes)");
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
BENCHMARK(RecognizeTwoSecondsWithSlips)->UseManualTime()->Unit(benchmark::kMillisecond);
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
    g_courseTexts = courseTexts();
    if (g_courseTexts.isEmpty())
        return 1;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
