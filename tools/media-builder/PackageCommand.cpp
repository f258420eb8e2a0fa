// media-builder package: puts the generated media where the app and the local server find them.
//
//   media-builder package <course folder> <media folder> <app resources folder> <server folder>
//                         <first date> <last date>
//
// The media folder holds what the other commands made (speech/, sounds/, pictures/). Into the app's
// resources go the sound effects and what ships with the app: category 1 for Korean learners (its
// pictures, its background sound and its words' audio in every language), the words the tutorial
// and intro name, and the app's own backgrounds. Into the server folder go:
//   resources/resources_<tag>_<category>.zip  a category's media for one target language, unpacked
//       by the app under "Downloads" into resources_<tag>/{P_images,images,lessons_audio,ambiental_sounds}
//   periodic/daily/<y-M-d>.json, periodic/weekly/<year-week>.json  the lesson the server returns,
//       with the address (relative to the server folder) and MD5 of its archive beside it (.zip),
//       which unpacks into the app's "DailyLesson" folder
//   resources-ios/v1/assets/brain_map_1.zip, brain_map_ipad_1.zip  the brain picture's frames
//       (made by the brain command into <media>/brain), which the app fetches from the asset host
//   manifest.json  every file with its size and MD5, and what each archive is for.

#include "Commands.h"
#include "CourseMedia.h"
#include "SpeechItem.h"
#include "ZipWriter.h"

#include "store/schema/ContentSchema.h"
#include "store/schema/CourseSource.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtConcurrent/QtConcurrentMap>

#include <cstdio>
#include <functional>

namespace {
QString md5OfFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

// Copies unless the target already has the same bytes, so unchanged files keep their dates.
bool copyIfChanged(const QString &from, const QString &to)
{
    QFile source(from);
    if (!source.open(QIODevice::ReadOnly))
        return false;
    const QByteArray data = source.readAll();
    QFile existing(to);
    if (existing.open(QIODevice::ReadOnly) && existing.size() == data.size() && existing.readAll() == data)
        return true;
    QDir().mkpath(QFileInfo(to).path());
    QSaveFile target(to);
    return target.open(QIODevice::WriteOnly) && target.write(data) == data.size() && target.commit();
}

bool writeJson(const QString &path, const QJsonObject &object)
{
    const QByteArray data = QJsonDocument(object).toJson(QJsonDocument::Indented);
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == data)
        return true;
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size() && file.commit();
}

// One archive to write: its entries (name in the archive -> source file).
struct Archive
{
    QString path; // relative to the server folder
    QList<QPair<QString, QString>> entries;
    QString error;
};

// The exercise a periodic lesson gives a word: the course's first exercise on that word, or a
// translation exercise when the course has none.
QJsonObject quizForWord(const Course &course, int wordId, int index)
{
    for (const CourseLesson &lesson : course.lessons) {
        for (const CourseQuiz &quiz : lesson.quizzes) {
            if (quiz.wordId != wordId)
                continue;
            QJsonArray others;
            for (int other : quiz.otherWordIds)
                others.append(other);
            return QJsonObject{{QStringLiteral("word_id"), wordId},
                               {QStringLiteral("quiz_type"), quiz.type},
                               {QStringLiteral("other_words"), others.isEmpty() ? QJsonValue() : QJsonValue(others)},
                               {QStringLiteral("reversed"), quiz.b}};
        }
    }
    return QJsonObject{{QStringLiteral("word_id"), wordId},
                       {QStringLiteral("quiz_type"), 1},
                       {QStringLiteral("other_words"), QJsonValue()},
                       {QStringLiteral("reversed"), index % 2 == 1}};
}

} // namespace

int runPackage(const QStringList &args)
{
    if (args.size() != 6) {
        std::fprintf(stderr, "usage: media-builder package <course folder> <media folder> <app resources folder> "
                             "<server folder> <first date> <last date>\n");
        return 2;
    }
    Course course;
    QStringList errors;
    if (!CourseSource::loadFolder(args[0], course, errors)) {
        for (const QString &error : errors)
            std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }
    const QDir media(args[1]);
    const QDir app(args[2]);
    const QDir server(args[3]);
    const QDate first = QDate::fromString(args[4], Qt::ISODate);
    const QDate last = QDate::fromString(args[5], Qt::ISODate);
    if (!first.isValid() || !last.isValid() || last < first) {
        std::fprintf(stderr, "media-builder package: bad date range %s to %s\n", qPrintable(args[4]), qPrintable(args[5]));
        return 2;
    }
    auto speechFile = [&](const QString &tag, int wordId) {
        return media.filePath(QStringLiteral("speech/lesson_%1/%2").arg(tag, SpeechItem::audioNameForWord(course, wordId)));
    };
    auto hasText = [&](const QString &tag, int wordId) {
        const CourseText *text = course.text(wordId, tag);
        return text && !text->text.trimmed().isEmpty();
    };
    QStringList problems;
    auto copy = [&](const QString &from, const QString &to) {
        if (!copyIfChanged(from, to))
            problems << QStringLiteral("cannot copy %1 to %2").arg(from, to);
    };

    // --- The app's own resources.
    for (const QString &name : QDir(media.filePath(QStringLiteral("sounds/effects"))).entryList(QDir::Files))
        copy(media.filePath(QStringLiteral("sounds/effects/") + name), app.filePath(name));
    QList<int> builtIn = CourseMedia::wordsOfCategory(course, 1);
    for (int id : CourseSource::requiredWordIds()) {
        if (!builtIn.contains(id))
            builtIn.append(id);
    }
    std::sort(builtIn.begin(), builtIn.end());
    for (const QString &tag : course.contentTags) {
        for (int id : builtIn) {
            if (hasText(tag, id))
                copy(speechFile(tag, id), app.filePath(QStringLiteral("lesson_%1/%2").arg(tag, SpeechItem::audioNameForWord(course, id))));
        }
    }
    for (const QString &picture : CourseMedia::picturesOfWords(course, builtIn))
        copy(media.filePath(QStringLiteral("pictures/P_images/") + picture), app.filePath(picture));
    for (const QString &sound : CourseMedia::soundsOfCategory(course, 1))
        copy(media.filePath(QStringLiteral("sounds/ambiental_sounds/") + sound), app.filePath(sound));
    const QDir images(media.filePath(QStringLiteral("pictures/images")));
    for (const QString &name : images.entryList(QDir::Files)) {
        // The screens take these from the app itself: category 1's and the chatbots' backgrounds,
        // the lesson background, the category thumbnails and the daily lesson's picture.
        const bool own = name == QLatin1String("category_background_1.jpg") || name == QLatin1String("lesson_background_1.jpg")
                         || name == QLatin1String("dialogue_background_1.jpg") || name == QLatin1String("dialogue_background_5.jpg")
                         || name.startsWith(QLatin1String("chat_bot_")) || name == QLatin1String("daily_lesson_pin_image.jpg")
                         || (name.startsWith(QLatin1String("category_")) && !name.startsWith(QLatin1String("category_background_")));
        if (own)
            copy(images.filePath(name), app.filePath(name));
    }

    // --- Category archives.
    QList<Archive> archives;
    QJsonArray categoryList;
    for (const QString &tag : course.contentTags) {
        for (const CourseCategory &category : course.categories) {
            if (category.id == 1 && tag == QLatin1String("ko"))
                continue; // ships with the app
            Archive archive;
            archive.path = QStringLiteral("resources/resources_%1_%2.zip").arg(tag).arg(category.id);
            const QString root = QStringLiteral("resources_%1/").arg(tag);
            const QList<int> words = CourseMedia::wordsOfCategory(course, category.id);
            for (const QString &picture : CourseMedia::picturesOfWords(course, words))
                archive.entries.append({root + QStringLiteral("P_images/") + picture, media.filePath(QStringLiteral("pictures/P_images/") + picture)});
            for (const QString &name : {QStringLiteral("category_background_%1.jpg").arg(category.id),
                                        QStringLiteral("dialogue_background_%1.jpg").arg(CourseMedia::dialogueBackgroundNumber(category.id))})
                archive.entries.append({root + QStringLiteral("images/") + name, images.filePath(name)});
            for (int id : words) {
                if (hasText(tag, id))
                    archive.entries.append({root + QStringLiteral("lessons_audio/lesson_%1/%2").arg(tag, SpeechItem::audioNameForWord(course, id)),
                                            speechFile(tag, id)});
            }
            for (const QString &sound : CourseMedia::soundsOfCategory(course, category.id))
                archive.entries.append({root + QStringLiteral("ambiental_sounds/") + sound,
                                        media.filePath(QStringLiteral("sounds/ambiental_sounds/") + sound)});
            categoryList.append(QJsonObject{{QStringLiteral("tag"), tag},
                                            {QStringLiteral("language_id"), CourseMedia::languageIdForTag(tag)},
                                            {QStringLiteral("category_id"), category.id},
                                            {QStringLiteral("file"), archive.path}});
            archives.append(archive);
        }
    }

    // --- Periodic lessons: one archive per lesson with its words' pictures and the audio in every
    // language (the "DailyLesson" folder serves as the mother language's folder too).
    struct Periodic
    {
        QString type;
        QString key;
        qint64 databaseId = 0;
        QList<int> words;
    };
    QList<Periodic> periodics;
    QSet<QString> weeks;
    for (QDate date = first; date <= last; date = date.addDays(1)) {
        const QList<int> words = CourseSource::dailyWordIds(course, date);
        if (!words.isEmpty())
            periodics.append(Periodic{QStringLiteral("daily"), date.toString(QStringLiteral("yyyy-M-d")),
                                      date.year() * 10000 + date.month() * 100 + date.day(), words});
        int weekYear = 0;
        const int week = date.weekNumber(&weekYear);
        const QString weekKey = QStringLiteral("%1-%2").arg(weekYear).arg(week, 2, 10, QLatin1Char('0'));
        if (weeks.contains(weekKey))
            continue;
        weeks.insert(weekKey);
        // The week's lesson: the first two words of each of its days.
        const QDate monday = date.addDays(1 - date.dayOfWeek());
        QList<int> weekWords;
        for (int day = 0; day < 7; ++day) {
            const QList<int> dayWords = CourseSource::dailyWordIds(course, monday.addDays(day));
            for (int i = 0; i < qMin(2, int(dayWords.size())); ++i) {
                if (!weekWords.contains(dayWords[i]))
                    weekWords.append(dayWords[i]);
            }
        }
        if (!weekWords.isEmpty())
            periodics.append(Periodic{QStringLiteral("weekly"), weekKey, weekYear * 100 + week, weekWords});
    }
    QList<QJsonObject> periodicReplies;
    for (const Periodic &periodic : periodics) {
        QJsonArray quizzes;
        QList<int> used;
        for (int i = 0; i < periodic.words.size(); ++i) {
            const QJsonObject quiz = quizForWord(course, periodic.words[i], i);
            quizzes.append(quiz);
            used.append(periodic.words[i]);
            for (const QJsonValue &other : quiz.value(QStringLiteral("other_words")).toArray())
                used.append(other.toInt());
        }
        std::sort(used.begin(), used.end());
        used.erase(std::unique(used.begin(), used.end()), used.end());
        Archive archive;
        archive.path = QStringLiteral("periodic/%1/%2.zip").arg(periodic.type, periodic.key);
        for (const QString &picture : CourseMedia::picturesOfWords(course, used))
            archive.entries.append({QStringLiteral("P_images/") + picture, media.filePath(QStringLiteral("pictures/P_images/") + picture)});
        for (const QString &tag : course.contentTags) {
            for (int id : used) {
                if (hasText(tag, id))
                    archive.entries.append({QStringLiteral("lessons_audio/lesson_%1/%2").arg(tag, SpeechItem::audioNameForWord(course, id)),
                                            speechFile(tag, id)});
            }
        }
        archives.append(archive);
        periodicReplies.append(QJsonObject{
            {QStringLiteral("lesson"), QJsonObject{{QStringLiteral("database_id"), periodic.databaseId},
                                                   {QStringLiteral("quizzes"), quizzes}}},
            {QStringLiteral("resource"), QJsonObject{{QStringLiteral("url"), archive.path}}}});
    }

    // Archives are written beside their final name and renamed when complete.
    QtConcurrent::blockingMap(archives, [&](Archive &archive) {
        const QString path = server.filePath(archive.path);
        QDir().mkpath(QFileInfo(path).path());
        const QString partial = path + QStringLiteral(".part");
        QFile::remove(partial);
        {
            ZipWriter zip(partial);
            for (const auto &[entry, source] : archive.entries) {
                if (!zip.addFile(entry, source)) {
                    archive.error = QStringLiteral("%1: cannot add %2").arg(archive.path, source);
                    break;
                }
            }
            if (archive.error.isEmpty() && !zip.close())
                archive.error = QStringLiteral("%1: cannot write the archive").arg(archive.path);
        }
        if (archive.error.isEmpty() && md5OfFile(partial) == md5OfFile(path)) {
            QFile::remove(partial); // unchanged: keep the old file and its date
            return;
        }
        if (archive.error.isEmpty() && ((QFile::exists(path) && !QFile::remove(path)) || !QFile::rename(partial, path)))
            archive.error = QStringLiteral("%1: cannot replace the archive").arg(archive.path);
    });
    for (const Archive &archive : archives) {
        if (!archive.error.isEmpty())
            problems << archive.error;
    }

    // The periodic replies name their archive's checksum.
    QJsonArray periodicList;
    for (int i = 0; i < periodics.size(); ++i) {
        QJsonObject reply = periodicReplies[i];
        QJsonObject resource = reply.value(QStringLiteral("resource")).toObject();
        resource.insert(QStringLiteral("checksum"), md5OfFile(server.filePath(resource.value(QStringLiteral("url")).toString())));
        reply.insert(QStringLiteral("resource"), resource);
        const QString replyPath = QStringLiteral("periodic/%1/%2.json").arg(periodics[i].type, periodics[i].key);
        if (!writeJson(server.filePath(replyPath), reply))
            problems << QStringLiteral("cannot write %1").arg(replyPath);
        periodicList.append(QJsonObject{{QStringLiteral("type"), periodics[i].type},
                                        {QStringLiteral("key"), periodics[i].key},
                                        {QStringLiteral("file"), replyPath}});
    }

    // The brain picture's archives, served from the asset path.
    QSet<QString> expected;
    const QDir brain(media.filePath(QStringLiteral("brain")));
    for (const QString &name : brain.entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name)) {
        const QString path = QStringLiteral("resources-ios/v1/assets/") + name;
        copy(brain.filePath(name), server.filePath(path));
        expected.insert(path);
    }

    // Files of an earlier run that this one did not make.
    for (const Archive &archive : archives)
        expected.insert(archive.path);
    for (const QJsonValue &entry : periodicList)
        expected.insert(entry.toObject().value(QStringLiteral("file")).toString());
    QStringList files;
    for (const QString &folder : {QStringLiteral("resources"), QStringLiteral("periodic"), QStringLiteral("resources-ios")}) {
        QDirIterator it(server.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = server.relativeFilePath(it.next());
            if (expected.contains(path))
                files << path;
            else
                QFile::remove(server.filePath(path));
        }
    }
    files.sort();
    QJsonObject fileList;
    for (const QString &path : files) {
        fileList.insert(path, QJsonObject{{QStringLiteral("size"), QFileInfo(server.filePath(path)).size()},
                                          {QStringLiteral("md5"), md5OfFile(server.filePath(path))}});
    }
    const QJsonObject manifest{{QStringLiteral("content_version"), course.version},
                               {QStringLiteral("files"), fileList},
                               {QStringLiteral("category_resources"), categoryList},
                               {QStringLiteral("periodic_lessons"), periodicList}};
    if (!writeJson(server.filePath(QStringLiteral("manifest.json")), manifest))
        problems << QStringLiteral("cannot write the manifest");

    if (!problems.isEmpty()) {
        for (const QString &problem : problems)
            std::fprintf(stderr, "media-builder package: %s\n", qPrintable(problem));
        return 1;
    }
    std::printf("media-builder package: %lld archives, %lld periodic lessons\n", qlonglong(archives.size()),
                qlonglong(periodics.size()));
    return 0;
}
