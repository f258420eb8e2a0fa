#include "support/SpokenAudio.h"

#include "support/Deadline.h"

#include "kit/foundation/AppPaths.h"
#include "kit/media/AudioDecoder.h"

#include <QProcess>
#include <deque>
#include <memory>
#include <utility>

namespace testsupport {

namespace {

// espeak-ng processes running at once: synthesis is quick, starting the process is most of it.
constexpr size_t kSpeakersAtOnce = 4;

QStringList espeakArguments(const Utterance &utterance, const QString &path)
{
    return {QStringLiteral("-v"), utterance.voice, QStringLiteral("-s"), QString::number(utterance.wordsPerMinute),
            QStringLiteral("-w"), path, utterance.text};
}

bool spokeWell(const QProcess &speaker)
{
    return speaker.error() == QProcess::UnknownError && speaker.state() == QProcess::NotRunning
        && speaker.exitStatus() == QProcess::NormalExit && speaker.exitCode() == 0;
}

} // namespace

QString speakToWav(const QString &text, const QString &fileName) { return speakAllToWav({Utterance{text, fileName}}).value(0); }

QStringList speakAllToWav(const QList<Utterance> &utterances)
{
    const QString folder = kit::AppPaths::temporaryDirectory();
    QStringList paths(utterances.size());
    // The oldest speaker is waited for (in real time, without turning the event loop) before
    // another starts once kSpeakersAtOnce are running; one that fails or times out leaves its
    // path null.
    std::deque<std::pair<qsizetype, std::unique_ptr<QProcess>>> running;
    const auto finishOldest = [&] {
        auto &[index, speaker] = running.front();
        if (!speaker->waitForFinished(kRealWaitMilliseconds) || !spokeWell(*speaker))
            paths[index] = QString();
        running.pop_front();
    };
    for (qsizetype i = 0; i < utterances.size(); ++i) {
        if (running.size() == kSpeakersAtOnce)
            finishOldest();
        paths[i] = folder + QLatin1Char('/') + utterances[i].fileName;
        auto speaker = std::make_unique<QProcess>();
        speaker->start(QStringLiteral("espeak-ng"), espeakArguments(utterances[i], paths[i]));
        running.emplace_back(i, std::move(speaker));
    }
    while (!running.empty())
        finishOldest();
    return paths;
}

double audioDuration(const QString &path)
{
    const auto pcm = kit::AudioDecoder::decodeFile(path, 16000, 1);
    return pcm ? pcm->duration() : 0.0;
}

} // namespace testsupport
