// Media throughput: decoding a 10 s MP3, and encoding a 10 s recording to MP3 as the conversations
// do (mono, variable bit rate), beside the lame command line on the same recording; the longest
// line a conversation records (20 s, two channels at 22,050 Hz) converted as the screen converts it,
// in CPU time (target: 50 ms at most), and what that costs the main thread (the encoder works on a
// worker thread, so only starting it).
#include "kit/media/AudioDecoder.h"
#include "kit/media/Mp3Encoder.h"
#include "kit/media/PcmFile.h"

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cmath>
#include <random>

namespace {

constexpr double kSeconds = 10.0;
constexpr double kLineSeconds = 20.0;

// Speech-like test material: a few wandering partials with noise, so the encoder has work to do.
kit::PcmBuffer recording(int rate, int channels, double seconds = kSeconds)
{
    kit::PcmBuffer pcm;
    pcm.sampleRate = rate;
    pcm.channels = channels;
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0, 600);
    const int frames = int(seconds * rate);
    for (int i = 0; i < frames; ++i) {
        const double t = double(i) / rate;
        const double f = 180 + 60 * std::sin(2 * M_PI * 0.7 * t);
        const double v = 5000 * std::sin(2 * M_PI * f * t) + 2500 * std::sin(2 * M_PI * 2.7 * f * t) + noise(random);
        for (int c = 0; c < channels; ++c)
            pcm.samples.push_back(int16_t(std::clamp(v, -32768.0, 32767.0)));
    }
    return pcm;
}

struct Files
{
    QTemporaryDir folder;
    QString mp3 = folder.path() + "/speech.mp3";
    QString caf = folder.path() + "/line.caf";
    QString wav = folder.path() + "/line.wav";
    QString longLine = folder.path() + "/long_line.caf";
    Files()
    {
        kit::PcmFile::write(longLine, recording(22050, 2, kLineSeconds));
        kit::Mp3Encoder::encode(recording(44100, 2), mp3, kit::Mp3Settings{2, 2, true, 2, 0});
        const auto line = recording(22050, 2);
        kit::PcmFile::write(caf, line);
        kit::PcmFile::write(wav, line);
    }
};

Files &files()
{
    static Files f;
    return f;
}

void realTime(benchmark::State &state)
{
    state.counters["x_real_time"] = benchmark::Counter(kSeconds * double(state.iterations()), benchmark::Counter::kIsRate);
}

} // namespace

static void DecodeMp3_10s(benchmark::State &state)
{
    for (auto _ : state) {
        auto pcm = kit::AudioDecoder::decodeFile(files().mp3);
        benchmark::DoNotOptimize(pcm);
    }
    realTime(state);
}
BENCHMARK(DecodeMp3_10s)->Unit(benchmark::kMillisecond)->UseRealTime();

static void EncodeRecordingToMp3_10s(benchmark::State &state)
{
    const QString out = files().folder.path() + "/kit.mp3";
    for (auto _ : state)
        kit::Mp3Encoder::encodeFile(files().caf, out, kit::Mp3Settings{});
    realTime(state);
}
BENCHMARK(EncodeRecordingToMp3_10s)->Unit(benchmark::kMillisecond)->UseRealTime();

// As the conversation screen keeps a recorded line: mono, LAME's fastest quality, default VBR.
kit::Mp3Settings lineSettings() { return kit::Mp3Settings{1, 9, true, 4, 0}; }

static void ConvertLongestLineToMp3_20s(benchmark::State &state)
{
    const QString out = files().folder.path() + "/long_line.mp3";
    for (auto _ : state)
        kit::Mp3Encoder::encodeFile(files().longLine, out, lineSettings());
}
BENCHMARK(ConvertLongestLineToMp3_20s)->Unit(benchmark::kMillisecond);

// The main thread's share: starting the conversion; the wait for it is not counted.
static void ConvertLongestLineMainThread_20s(benchmark::State &state)
{
    const QString out = files().folder.path() + "/long_line_async.mp3";
    for (auto _ : state) {
        QFuture<QString> done = kit::Mp3Encoder::encodeFileAsync(files().longLine, out, lineSettings(), {});
        state.PauseTiming();
        done.waitForFinished();
        state.ResumeTiming();
    }
}
BENCHMARK(ConvertLongestLineMainThread_20s)->Unit(benchmark::kMicrosecond)->Iterations(20);

// The same work by the lame tool (process start included): quality 9, VBR 4, mono.
static void LameCommandLine_10s(benchmark::State &state)
{
    const QString out = files().folder.path() + "/cli.mp3";
    for (auto _ : state) {
        QProcess lame;
        lame.start("lame", {"--quiet", "-q", "9", "-V", "4", "-m", "m", files().wav, out});
        lame.waitForFinished(60000);
        if (lame.exitCode() != 0)
            state.SkipWithError("the lame command failed");
    }
    realTime(state);
}
BENCHMARK(LameCommandLine_10s)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
