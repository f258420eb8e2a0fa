#include "support/SpokenAudio.h"

#include "kit/foundation/AppPaths.h"
#include "kit/media/AudioDecoder.h"

#include <QProcess>

namespace testsupport {

QString speakToWav(const QString &text, const QString &fileName)
{
    const QString path = kit::AppPaths::temporaryDirectory() + QLatin1Char('/') + fileName;
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"), {QStringLiteral("-v"), QStringLiteral("en-us"), QStringLiteral("-w"), path, text});
    if (!espeak.waitForFinished(30000) || espeak.exitStatus() != QProcess::NormalExit || espeak.exitCode() != 0)
        return QString();
    return path;
}

double audioDuration(const QString &path)
{
    const auto pcm = kit::AudioDecoder::decodeFile(path, 16000, 1);
    return pcm ? pcm->duration() : 0.0;
}

} // namespace testsupport
