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
#include <QHash>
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
    QString checksum; // the MD5 of the archive as it stands, once written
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

// The lesson's exercises, one per word in the lesson's order.
QJsonArray lessonQuizzes(const Course &course, const QList<int> &words)
{
    QJsonArray quizzes;
    for (int i = 0; i < words.size(); ++i)
        quizzes.append(quizForWord(course, words[i], i));
    return quizzes;
}

// Every word the exercises show, each once: their own words and the other words they offer.
QList<int> wordsShownBy(const QJsonArray &quizzes)
{
    QList<int> used;
    for (const QJsonValue &value : quizzes) {
        const QJsonObject quiz = value.toObject();
        used.append(quiz.value(QStringLiteral("word_id")).toInt());
        for (const QJsonValue &other : quiz.value(QStringLiteral("other_words")).toArray())
            used.append(other.toInt());
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    return used;
}

// A lesson the server returns for one day or one week.
struct Periodic
{
    QString type;
    QString key;
    qint64 databaseId = 0;
    QList<int> words;
};

// The week's lesson: the first two words of each of its days.
QList<int> weekWordIds(const Course &course, const QDate &monday)
{
    QList<int> weekWords;
    for (int day = 0; day < 7; ++day) {
        const QList<int> dayWords = CourseSource::dailyWordIds(course, monday.addDays(day));
        for (int i = 0; i < qMin(2, int(dayWords.size())); ++i) {
            if (!weekWords.contains(dayWords[i]))
                weekWords.append(dayWords[i]);
        }
    }
    return weekWords;
}

// The lesson of every day from first to last that has words, and of every week those days touch.
QList<Periodic> periodicLessons(const Course &course, const QDate &first, const QDate &last)
{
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
        const QList<int> weekWords = weekWordIds(course, date.addDays(1 - date.dayOfWeek()));
        if (!weekWords.isEmpty())
            periodics.append(Periodic{QStringLiteral("weekly"), weekKey, weekYear * 100 + week, weekWords});
    }
    return periodics;
}

// The screens take these from the app itself: category 1's and the chatbots' backgrounds, the
// lesson background, the category thumbnails and the daily lesson's picture.
bool isAppsOwnImage(const QString &name)
{
    return name == QLatin1String("category_background_1.jpg") || name == QLatin1String("lesson_background_1.jpg")
           || name == QLatin1String("dialogue_background_1.jpg") || name == QLatin1String("dialogue_background_5.jpg")
           || name.startsWith(QLatin1String("chat_bot_")) || name == QLatin1String("daily_lesson_pin_image.jpg")
           || (name.startsWith(QLatin1String("category_")) && !name.startsWith(QLatin1String("category_background_")));
}

// Writes the archive's entries to `file`; returns what went wrong, or nothing.
QString zipEntries(const Archive &archive, const QString &file)
{
    ZipWriter zip(file);
    for (const auto &[entry, source] : archive.entries) {
        if (!zip.addFile(entry, source))
            return QStringLiteral("%1: cannot add %2").arg(archive.path, source);
    }
    if (!zip.close())
        return QStringLiteral("%1: cannot write the archive").arg(archive.path);
    return {};
}

// Archives are written beside their final name and renamed when complete.
void writeArchive(const QDir &server, Archive &archive)
{
    const QString path = server.filePath(archive.path);
    QDir().mkpath(QFileInfo(path).path());
    const QString partial = path + QStringLiteral(".part");
    QFile::remove(partial);
    archive.error = zipEntries(archive, partial);
    if (!archive.error.isEmpty())
        return;
    const QString written = md5OfFile(partial);
    // An archive that cannot be read back is no archive, whatever stood there before.
    if (written.isEmpty()) {
        archive.error = QStringLiteral("%1: cannot read the archive back").arg(archive.path);
        return;
    }
    if (written == md5OfFile(path)) {
        QFile::remove(partial); // unchanged: keep the old file and its date
        archive.checksum = written;
        return;
    }
    if ((QFile::exists(path) && !QFile::remove(path)) || !QFile::rename(partial, path))
        archive.error = QStringLiteral("%1: cannot replace the archive").arg(archive.path);
    else
        archive.checksum = written;
}

// One run of the package command: where it reads and writes, and what it has made and found
// wrong so far.
class Packager
{
public:
    Packager(const Course &course, const QDir &media, const QDir &app, const QDir &server)
        : course_(course), media_(media), app_(app), server_(server),
          images_(media.filePath(QStringLiteral("pictures/images")))
    {
    }

    int run(const QDate &first, const QDate &last);

private:
    QString speechFile(const QString &tag, int wordId) const;
    bool hasText(const QString &tag, int wordId) const;
    void copy(const QString &from, const QString &to);

    QList<int> builtInWordIds() const;
    void copyAppResources();
    Archive categoryArchive(const QString &tag, const CourseCategory &category) const;
    void addCategoryArchives();
    Archive periodicArchive(const Periodic &periodic, const QList<int> &words) const;
    void addPeriodicArchives();
    void writeArchives();
    QString checksumOf(const QString &path) const;
    void writePeriodicReplies();
    QSet<QString> copyBrainArchives();
    QStringList removeFilesOfEarlierRuns(QSet<QString> expected) const;
    void writeManifest(const QStringList &files);
    int report() const;

    const Course &course_;
    const QDir media_;
    const QDir app_;
    const QDir server_;
    const QDir images_;
    QStringList problems_;
    QList<Archive> archives_;
    QHash<QString, QString> archiveChecksums_; // by path, of the archives written
    QJsonArray categoryList_;
    QList<Periodic> periodics_;
    QList<QJsonObject> periodicReplies_; // by periodic lesson, their checksums still missing
    QJsonArray periodicList_;
};

int Packager::run(const QDate &first, const QDate &last)
{
    copyAppResources();
    addCategoryArchives();
    periodics_ = periodicLessons(course_, first, last);
    addPeriodicArchives();
    writeArchives();
    writePeriodicReplies();
    writeManifest(removeFilesOfEarlierRuns(copyBrainArchives()));
    return report();
}

QString Packager::speechFile(const QString &tag, int wordId) const
{
    return media_.filePath(QStringLiteral("speech/lesson_%1/%2").arg(tag, SpeechItem::audioNameForWord(course_, wordId)));
}

bool Packager::hasText(const QString &tag, int wordId) const
{
    const CourseText *text = course_.text(wordId, tag);
    return text && !text->text.trimmed().isEmpty();
}

void Packager::copy(const QString &from, const QString &to)
{
    if (!copyIfChanged(from, to))
        problems_ << QStringLiteral("cannot copy %1 to %2").arg(from, to);
}

// Category 1's words and the words the tutorial and intro name.
QList<int> Packager::builtInWordIds() const
{
    QList<int> builtIn = CourseMedia::wordsOfCategory(course_, 1);
    for (int id : CourseSource::requiredWordIds()) {
        if (!builtIn.contains(id))
            builtIn.append(id);
    }
    std::sort(builtIn.begin(), builtIn.end());
    return builtIn;
}

void Packager::copyAppResources()
{
    for (const QString &name : QDir(media_.filePath(QStringLiteral("sounds/effects"))).entryList(QDir::Files))
        copy(media_.filePath(QStringLiteral("sounds/effects/") + name), app_.filePath(name));
    const QList<int> builtIn = builtInWordIds();
    for (const QString &tag : course_.contentTags) {
        for (int id : builtIn) {
            if (hasText(tag, id))
                copy(speechFile(tag, id), app_.filePath(QStringLiteral("lesson_%1/%2").arg(tag, SpeechItem::audioNameForWord(course_, id))));
        }
    }
    for (const QString &picture : CourseMedia::picturesOfWords(course_, builtIn))
        copy(media_.filePath(QStringLiteral("pictures/P_images/") + picture), app_.filePath(picture));
    for (const QString &sound : CourseMedia::soundsOfCategory(course_, 1))
        copy(media_.filePath(QStringLiteral("sounds/ambiental_sounds/") + sound), app_.filePath(sound));
    for (const QString &name : images_.entryList(QDir::Files)) {
        if (isAppsOwnImage(name))
            copy(images_.filePath(name), app_.filePath(name));
    }
}

Archive Packager::categoryArchive(const QString &tag, const CourseCategory &category) const
{
    Archive archive;
    archive.path = QStringLiteral("resources/resources_%1_%2.zip").arg(tag).arg(category.id);
    const QString root = QStringLiteral("resources_%1/").arg(tag);
    const QList<int> words = CourseMedia::wordsOfCategory(course_, category.id);
    for (const QString &picture : CourseMedia::picturesOfWords(course_, words))
        archive.entries.append({root + QStringLiteral("P_images/") + picture, media_.filePath(QStringLiteral("pictures/P_images/") + picture)});
    for (const QString &name : {QStringLiteral("category_background_%1.jpg").arg(category.id),
                                QStringLiteral("dialogue_background_%1.jpg").arg(CourseMedia::dialogueBackgroundNumber(category.id))})
        archive.entries.append({root + QStringLiteral("images/") + name, images_.filePath(name)});
    for (int id : words) {
        if (hasText(tag, id))
            archive.entries.append({root + QStringLiteral("lessons_audio/lesson_%1/%2").arg(tag, SpeechItem::audioNameForWord(course_, id)),
                                    speechFile(tag, id)});
    }
    for (const QString &sound : CourseMedia::soundsOfCategory(course_, category.id))
        archive.entries.append({root + QStringLiteral("ambiental_sounds/") + sound,
                                media_.filePath(QStringLiteral("sounds/ambiental_sounds/") + sound)});
    return archive;
}

void Packager::addCategoryArchives()
{
    for (const QString &tag : course_.contentTags) {
        for (const CourseCategory &category : course_.categories) {
            if (category.id == 1 && tag == QLatin1String("ko"))
                continue; // ships with the app
            const Archive archive = categoryArchive(tag, category);
            categoryList_.append(QJsonObject{{QStringLiteral("tag"), tag},
                                             {QStringLiteral("language_id"), CourseMedia::languageIdForTag(tag)},
                                             {QStringLiteral("category_id"), category.id},
                                             {QStringLiteral("file"), archive.path}});
            archives_.append(archive);
        }
    }
}

// A periodic lesson's archive: its words' pictures and their audio in every language (the
// "DailyLesson" folder serves as the mother language's folder too).
Archive Packager::periodicArchive(const Periodic &periodic, const QList<int> &words) const
{
    Archive archive;
    archive.path = QStringLiteral("periodic/%1/%2.zip").arg(periodic.type, periodic.key);
    for (const QString &picture : CourseMedia::picturesOfWords(course_, words))
        archive.entries.append({QStringLiteral("P_images/") + picture, media_.filePath(QStringLiteral("pictures/P_images/") + picture)});
    for (const QString &tag : course_.contentTags) {
        for (int id : words) {
            if (hasText(tag, id))
                archive.entries.append({QStringLiteral("lessons_audio/lesson_%1/%2").arg(tag, SpeechItem::audioNameForWord(course_, id)),
                                        speechFile(tag, id)});
        }
    }
    return archive;
}

void Packager::addPeriodicArchives()
{
    for (const Periodic &periodic : periodics_) {
        const QJsonArray quizzes = lessonQuizzes(course_, periodic.words);
        const Archive archive = periodicArchive(periodic, wordsShownBy(quizzes));
        archives_.append(archive);
        periodicReplies_.append(QJsonObject{
            {QStringLiteral("lesson"), QJsonObject{{QStringLiteral("database_id"), periodic.databaseId},
                                                   {QStringLiteral("quizzes"), quizzes}}},
            {QStringLiteral("resource"), QJsonObject{{QStringLiteral("url"), archive.path}}}});
    }
}

void Packager::writeArchives()
{
    QtConcurrent::blockingMap(archives_, [this](Archive &archive) { writeArchive(server_, archive); });
    for (const Archive &archive : archives_) {
        if (!archive.error.isEmpty())
            problems_ << archive.error;
        else if (!archive.checksum.isEmpty())
            archiveChecksums_.insert(archive.path, archive.checksum);
    }
}

// The MD5 of a served file: an archive's as it was written, any other read from the file.
QString Packager::checksumOf(const QString &path) const
{
    const QString written = archiveChecksums_.value(path);
    return written.isEmpty() ? md5OfFile(server_.filePath(path)) : written;
}

// The periodic replies name their archive's checksum.
void Packager::writePeriodicReplies()
{
    for (int i = 0; i < periodics_.size(); ++i) {
        QJsonObject reply = periodicReplies_[i];
        QJsonObject resource = reply.value(QStringLiteral("resource")).toObject();
        resource.insert(QStringLiteral("checksum"), checksumOf(resource.value(QStringLiteral("url")).toString()));
        reply.insert(QStringLiteral("resource"), resource);
        const QString replyPath = QStringLiteral("periodic/%1/%2.json").arg(periodics_[i].type, periodics_[i].key);
        if (!writeJson(server_.filePath(replyPath), reply))
            problems_ << QStringLiteral("cannot write %1").arg(replyPath);
        periodicList_.append(QJsonObject{{QStringLiteral("type"), periodics_[i].type},
                                         {QStringLiteral("key"), periodics_[i].key},
                                         {QStringLiteral("file"), replyPath}});
    }
}

// The brain picture's archives, served from the asset path; returns where they went.
QSet<QString> Packager::copyBrainArchives()
{
    QSet<QString> copied;
    const QDir brain(media_.filePath(QStringLiteral("brain")));
    for (const QString &name : brain.entryList({QStringLiteral("*.zip")}, QDir::Files, QDir::Name)) {
        const QString path = QStringLiteral("resources-ios/v1/assets/") + name;
        copy(brain.filePath(name), server_.filePath(path));
        copied.insert(path);
    }
    return copied;
}

// Removes the served files of an earlier run that this one did not make; returns the ones left,
// sorted.
QStringList Packager::removeFilesOfEarlierRuns(QSet<QString> expected) const
{
    for (const Archive &archive : archives_)
        expected.insert(archive.path);
    for (const QJsonValue &entry : periodicList_)
        expected.insert(entry.toObject().value(QStringLiteral("file")).toString());
    QStringList files;
    for (const QString &folder : {QStringLiteral("resources"), QStringLiteral("periodic"), QStringLiteral("resources-ios")}) {
        QDirIterator it(server_.filePath(folder), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = server_.relativeFilePath(it.next());
            if (expected.contains(path))
                files << path;
            else
                QFile::remove(server_.filePath(path));
        }
    }
    files.sort();
    return files;
}

void Packager::writeManifest(const QStringList &files)
{
    QJsonObject fileList;
    for (const QString &path : files) {
        fileList.insert(path, QJsonObject{{QStringLiteral("size"), QFileInfo(server_.filePath(path)).size()},
                                          {QStringLiteral("md5"), checksumOf(path)}});
    }
    const QJsonObject manifest{{QStringLiteral("content_version"), course_.version},
                               {QStringLiteral("files"), fileList},
                               {QStringLiteral("category_resources"), categoryList_},
                               {QStringLiteral("periodic_lessons"), periodicList_}};
    if (!writeJson(server_.filePath(QStringLiteral("manifest.json")), manifest))
        problems_ << QStringLiteral("cannot write the manifest");
}

int Packager::report() const
{
    if (!problems_.isEmpty()) {
        for (const QString &problem : problems_)
            std::fprintf(stderr, "media-builder package: %s\n", qPrintable(problem));
        return 1;
    }
    std::printf("media-builder package: %lld archives, %lld periodic lessons\n", qlonglong(archives_.size()),
                qlonglong(periodics_.size()));
    return 0;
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
    if (!CourseMedia::loadCourse(args[0], course))
        return 1;
    const QDate first = QDate::fromString(args[4], Qt::ISODate);
    const QDate last = QDate::fromString(args[5], Qt::ISODate);
    if (!first.isValid() || !last.isValid() || last < first) {
        std::fprintf(stderr, "media-builder package: bad date range %s to %s\n", qPrintable(args[4]), qPrintable(args[5]));
        return 2;
    }
    Packager packager(course, QDir(args[1]), QDir(args[2]), QDir(args[3]));
    return packager.run(first, last);
}
