#include "support/SpokenAudio.h"

#include "support/Deadline.h"

#include "kit/foundation/AppPaths.h"
#include "kit/media/AudioDecoder.h"

#include <QProcess>
#include <memory>
#include <vector>

namespace testsupport {

namespace {

// espeak-ng processes running at once: synthesis is quick, starting the process is most of it.
constexpr int kSpeakersAtOnce = 4;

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

QString speakToWav(const QString &text, const QString &fileName)
{
    const QString path = kit::AppPaths::temporaryDirectory() + QLatin1Char('/') + fileName;
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), espeakArguments(Utterance{text, fileName}, path));
    if (!espeak.waitForFinished(30000) || !spokeWell(espeak))
        return QString();
    return path;
}

QStringList speakAllToWav(const QList<Utterance> &utterances)
{
    const QString folder = kit::AppPaths::temporaryDirectory();
    QStringList paths;
    // Before the processes: one still running at a timeout is killed as they go, and tells.
    qsizetype started = 0, finished = 0;
    std::vector<std::unique_ptr<QProcess>> speakers(size_t(utterances.size()));
    const auto startNext = [&] {
        const Utterance &utterance = utterances[started];
        const QString path = folder + QLatin1Char('/') + utterance.fileName;
        paths << path;
        auto &speaker = speakers[size_t(started)];
        speaker = std::make_unique<QProcess>();
        QObject::connect(speaker.get(), &QProcess::finished, [&finished] { ++finished; });
        QObject::connect(speaker.get(), &QProcess::errorOccurred, [&finished](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart)
                ++finished;
        });
        speaker->start(QStringLiteral("espeak-ng"), espeakArguments(utterance, path));
        ++started;
    };
    while (finished < utterances.size()) {
        while (started < utterances.size() && started - finished < kSpeakersAtOnce)
            startNext();
        const qsizetype before = finished;
        if (!waitFor([&] { return finished > before; }))
            break;
    }
    for (qsizetype i = 0; i < paths.size(); ++i)
        if (!spokeWell(*speakers[size_t(i)]))
            paths[i] = QString();
    while (paths.size() < utterances.size())
        paths << QString();
    return paths;
}

double audioDuration(const QString &path)
{
    const auto pcm = kit::AudioDecoder::decodeFile(path, 16000, 1);
    return pcm ? pcm->duration() : 0.0;
}

} // namespace testsupport
