// media-builder speech: speaks every word and sentence of the course in one language with
// espeak-ng, encodes it to MP3 and writes the word timings of each item.
//
//   media-builder speech <course folder> <language tag> <output folder>
//
// Writes <output>/lesson_<tag>/<audio name> and <output>/segments_<tag>.tsv (rows "language id,
// word id, start, duration" for the content database's audio_segment table). espeak-ng keeps one
// global synthesiser per process, so one language runs per process (the build starts one per
// language) while the MP3 encoding of that language runs on a thread pool. Items whose text and
// voice did not change since the last run keep their audio and timings.

#include "SpeechItem.h"
#include "SpeechSynthesiser.h"

#include "Commands.h"
#include "CourseAudio.h"
#include "CourseMedia.h"
#include "store/schema/ContentSchema.h"
#include "store/schema/CourseSource.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QTextStream>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>

namespace {
// The cache of the previous run: audio name -> key and timings.
struct CachedItem
{
    QString key;
    QString segments; // "start duration;start duration;..."
};

QMap<QString, CachedItem> readCache(const QString &path)
{
    QMap<QString, CachedItem> cache;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return cache;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList fields = in.readLine().split(QLatin1Char('\t'));
        if (fields.size() == 3)
            cache.insert(fields[0], CachedItem{fields[1], fields[2]});
    }
    return cache;
}

QString segmentsText(const QList<SpeechSegment> &segments)
{
    QStringList parts;
    for (const SpeechSegment &segment : segments)
        parts << QStringLiteral("%1 %2").arg(segment.start, 0, 'f', 3).arg(segment.duration, 0, 'f', 3);
    return parts.join(QLatin1Char(';'));
}

QList<SpeechSegment> segmentsFromText(const QString &text)
{
    QList<SpeechSegment> segments;
    for (const QString &part : text.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const QStringList numbers = part.split(QLatin1Char(' '));
        if (numbers.size() == 2)
            segments.append(SpeechSegment{numbers[0].toDouble(), numbers[1].toDouble()});
    }
    return segments;
}

} // namespace

int runSpeech(const QStringList &args)
{
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: media-builder speech <course folder> <language tag> <output folder>\n");
        return 2;
    }
    const QString tag = args[1];
    const QDir out(args[2]);
    const int languageId = CourseMedia::languageIdForTag(tag);
    if (languageId == 0) {
        std::fprintf(stderr, "media-builder speech: unknown language tag \"%s\"\n", qPrintable(tag));
        return 2;
    }

    Course course;
    if (!CourseMedia::loadCourse(args[0], course))
        return 1;

    const QList<SpeechItem> items = SpeechItem::itemsForLanguage(course, tag);
    const QString audioFolder = out.filePath(QStringLiteral("lesson_") + tag);
    QDir().mkpath(audioFolder);
    const QString cachePath = out.filePath(QStringLiteral(".speech_%1.cache").arg(tag));
    const QMap<QString, CachedItem> cache = readCache(cachePath);

    // Synthesis is serial (one espeak-ng per process); encoding runs beside it on the pool.
    SpeechSynthesiser synthesiser;
    QString error;
    if (!synthesiser.open(SpeechItem::voiceForTag(tag), &error)) {
        std::fprintf(stderr, "media-builder speech: %s\n", qPrintable(error));
        return 1;
    }

    struct Job
    {
        SpeechItem item;
        kit::PcmBuffer pcm;
        QList<SpeechSegment> segments;
        bool reused = false;
        QString error;
    };
    QList<Job> jobs;
    jobs.reserve(items.size());
    int spoken = 0;
    for (const SpeechItem &item : items) {
        Job job;
        job.item = item;
        const auto cached = cache.constFind(item.audioName);
        if (cached != cache.cend() && cached->key == item.cacheKey()
            && QFile::exists(QDir(audioFolder).filePath(item.audioName))) {
            job.segments = segmentsFromText(cached->segments);
            job.reused = job.segments.size() == item.tokenRanges.size();
        }
        if (!job.reused) {
            SpeechResult result;
            if (!synthesiser.speak(item.spokenText, result, &error)) {
                std::fprintf(stderr, "media-builder speech: word %d (%s): %s\n", item.wordId, qPrintable(tag),
                             qPrintable(error));
                return 1;
            }
            job.pcm = std::move(result.pcm);
            job.segments = SpeechItem::alignSegments(item, result);
            ++spoken;
        }
        jobs.append(std::move(job));
    }

    QtConcurrent::blockingMap(jobs, [&](Job &job) {
        if (job.reused)
            return;
        QString encodeError;
        if (!kit::Mp3Encoder::encode(job.pcm, QDir(audioFolder).filePath(job.item.audioName), courseMp3Settings(kSpeechKbps),
                                     &encodeError))
            job.error = encodeError;
        job.pcm = {};
    });

    QSaveFile segmentsFile(out.filePath(QStringLiteral("segments_%1.tsv").arg(tag)));
    QSaveFile cacheFile(cachePath);
    if (!segmentsFile.open(QIODevice::WriteOnly | QIODevice::Text) || !cacheFile.open(QIODevice::WriteOnly | QIODevice::Text)) {
        std::fprintf(stderr, "media-builder speech: cannot write into %s\n", qPrintable(out.path()));
        return 1;
    }
    QTextStream segmentsOut(&segmentsFile);
    QTextStream cacheOut(&cacheFile);
    QSet<QString> written;
    for (const Job &job : jobs) {
        if (!job.error.isEmpty()) {
            std::fprintf(stderr, "media-builder speech: word %d (%s): %s\n", job.item.wordId, qPrintable(tag),
                         qPrintable(job.error));
            return 1;
        }
        written.insert(job.item.audioName);
        for (const SpeechSegment &segment : job.segments)
            segmentsOut << languageId << '\t' << job.item.wordId << '\t' << QString::number(segment.start, 'f', 3)
                        << '\t' << QString::number(segment.duration, 'f', 3) << '\n';
        cacheOut << job.item.audioName << '\t' << job.item.cacheKey() << '\t' << segmentsText(job.segments) << '\n';
    }
    segmentsOut.flush();
    cacheOut.flush();
    if (!segmentsFile.commit() || !cacheFile.commit()) {
        std::fprintf(stderr, "media-builder speech: cannot write into %s\n", qPrintable(out.path()));
        return 1;
    }

    // Audio of words the course no longer has would otherwise ship in the archives.
    for (const QString &name : QDir(audioFolder).entryList(QDir::Files)) {
        if (!written.contains(name))
            QFile::remove(QDir(audioFolder).filePath(name));
    }
    std::printf("media-builder speech: %s: %lld items, %d spoken\n", qPrintable(tag), qlonglong(jobs.size()), spoken);
    return 0;
}
