// The media the build generates for the course: what the content database and the screens name
// exists and decodes, the word timings fit their audio, the archives are sound and match their
// manifest, and the generators give the same bytes on every run.

#include "kit/BuildConfig.h"
#include "kit/media/AudioDecoder.h"
#include "store/schema/ContentSchema.h"
#include "store/schema/CourseSource.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/text/StringIOUtilities.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentMap>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <map>
#include <mutex>

namespace {

// Checks the build's media, server and app folders against the course source and the content
// database. The suite loads the course once, and a cached query supplies each word's audio and
// picture name; the file lookups for words are built from those names and the language tag. Speech
// is decoded once, in parallel, and the measured lengths serve both the speech test and the
// segment test. Archives are listed and tested by running the external unzip program, which must
// be on the path. The last test reruns the generators into a temporary folder and compares MD5
// sums with the build's output.
const QDir kMedia(QStringLiteral(ZENTRA_MEDIA_FILES));
const QDir kServer(QStringLiteral(ZENTRA_SERVER_FILES));
const QDir kApp(QStringLiteral(ZENTRA_GENERATED_RESOURCES));

// Walks two parallel arrays, so the tag and the id of a language must stand at the same index in
// both. An unknown tag gives 0, which the segment test would then use as the language id of its
// lookup.
int languageIdForTag(const QString &tag)
{
    for (size_t i = 0; i < ContentSchema::kLanguageTags.size(); ++i) {
        // The explicit length means the comparison does not depend on a terminating zero after the
        // tag.
        if (tag == QLatin1String(ContentSchema::kLanguageTags[i].data(), qsizetype(ContentSchema::kLanguageTags[i].size())))
            return ContentSchema::kLanguageIds[i];
    }
    return 0;
}

using Database = std::unique_ptr<sqlite3, int (*)(sqlite3 *)>;

// The built content database, opened read-only with its key.
Database openContentDatabase()
{
    sqlite3 *raw = nullptr;
    sqlite3_open_v2(qPrintable(kApp.filePath(QStringLiteral("appDataCrypt.sqlite"))), &raw, SQLITE_OPEN_READONLY, nullptr);
    // Wrapped straight after opening, because SQLite can hand back a handle even when opening
    // fails and that handle must still be closed. Closing a null handle does nothing.
    Database db(raw, sqlite3_close);
    // The key must be set before the first statement reads the file. A wrong key is not reported
    // here but by the first statement that is prepared or stepped, so callers look at the result
    // of their prepare.
    sqlite3_key(db.get(), ContentSchema::kPassphrase.data(), int(ContentSchema::kPassphrase.size()));
    return db;
}

// The audio and picture names of word_sentence_resource, by word id: what the screens look up.
struct Resource
{
    QString audio;
    QString image;
};
const std::map<int, Resource> &resources()
{
    // The query runs on the first call and its result stays for the whole process. If the prepare
    // fails, the empty map is kept too: each word then counts as having no audio, and the picture
    // test stops at its minimum count.
    static const std::map<int, Resource> rows = [] {
        std::map<int, Resource> result;
        Database db = openContentDatabase();
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(db.get(), "SELECT id, audio, image FROM word_sentence_resource", -1, &statement, nullptr) != SQLITE_OK)
            return result;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            // Copies the text into a QString at once, since SQLite's pointer is valid only until
            // the next step. A NULL column becomes an empty string, which the tests read as "no
            // name".
            auto text = [&](int column) { return QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, column))); };
            // If an id comes twice, the later row replaces the earlier one.
            result[sqlite3_column_int(statement, 0)] = Resource{text(1), text(2)};
        }
        // Must come before the connection goes out of scope: sqlite3_close refuses to close while
        // a statement is still open.
        sqlite3_finalize(statement);
        return result;
    }();
    return rows;
}

// One name serves all languages; the language is told apart by the folder the callers put before
// it. A word without a row gives an empty string, which the first test reports by word id.
QString audioName(const Course &, int wordId)
{
    const auto row = resources().find(wordId);
    return row == resources().end() ? QString() : row->second.audio;
}

// Gives lowercase hex digits, the form in which the manifest and the lesson replies are compared
// with it. A file that cannot be opened gives an empty string, which matches no real checksum.
QString md5(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}

// The -Z1 option makes unzip print bare entry names, one per line, so splitting on newlines gives
// the list. Folder entries, if an archive has them, are listed as well and count towards its size.
// When unzip cannot be started the list is empty.
QStringList zipEntries(const QString &path)
{
    QProcess unzip;
    unzip.start(QStringLiteral("unzip"), {QStringLiteral("-Z1"), path});
    unzip.waitForFinished(30000);
    return QString::fromUtf8(unzip.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// The course and the decoded length of every spoken file (named as the content database names
// it), shared by the tests of this file.
class CourseMedia : public ::testing::Test
{
protected:
    // Runs once before the first test of the suite. The tests and the cached durations all work
    // from this one loaded course, so a test that changed it would affect those after it.
    static void SetUpTestSuite()
    {
        QStringList errors;
        course() = Course(); // reading appends: a repeated run starts from an empty course
        ASSERT_TRUE(CourseSource::loadFolder(QStringLiteral(ZENTRA_SOURCE_RESOURCES "/course"), course(), errors))
            << qPrintable(errors.join(QLatin1Char('\n')));
    }
    static Course &course()
    {
        static Course instance;
        return instance;
    }
    // Folds "no text" and "only blanks" into null. Callers take null to mean that the word is not
    // spoken in that language and expect no audio, segments or archive entry for it.
    static const CourseText *text(int wordId, const QString &tag)
    {
        const CourseText *found = course().text(wordId, tag);
        return found && !found->text.trimmed().isEmpty() ? found : nullptr;
    }
    // Decoded duration of each spoken file ("<tag>/<audio>"), or -1 where it does not decode.
    static const std::map<QString, double> &spokenDurations()
    {
        static std::map<QString, double> durations;
        static std::once_flag once;
        // The first caller pays for decoding everything and later callers get the finished map. It
        // needs the course to be loaded already, because the list of keys is built from it and is
        // never built again.
        std::call_once(once, [] {
            // The keys are gathered on one thread before the parallel part, so the workers touch
            // neither the course nor the database rows. Words that share an audio name produce the
            // same key, which is decoded again but ends in one entry.
            QStringList keys;
            for (const QString &tag : course().contentTags) {
                for (auto it = course().words.cbegin(); it != course().words.cend(); ++it) {
                    if (text(it.key(), tag))
                        keys << tag + QLatin1Char('/') + audioName(course(), it.key());
                }
            }
            std::mutex mutex;
            QtConcurrent::blockingMap(keys, [&](const QString &key) {
                // Takes the key apart again: "ar/x.mp3" gives the tag "ar" and the name "x.mp3",
                // hence the path speech/lesson_ar/x.mp3. The name runs from the first slash to the
                // end, so a further slash in it would survive.
                const QString tag = key.section(QLatin1Char('/'), 0, 0);
                const QString path = kMedia.filePath(QStringLiteral("speech/lesson_%1/%2").arg(tag, key.section(QLatin1Char('/'), 1)));
                const auto pcm = kit::AudioDecoder::decodeFile(path);
                // Locked only after decoding, so that files decode side by side and only the
                // insertion into the shared map is serialised.
                const std::lock_guard lock(mutex);
                // An entry is written even on failure or for a file with no frames. Each spoken
                // text therefore has a key, and the segment test can use at() without it throwing.
                durations[key] = pcm && pcm->frameCount() > 0 ? pcm->duration() : -1.0;
            });
        });
        return durations;
    }
};

TEST_F(CourseMedia, EveryWordIsSpokenInEveryContentLanguage)
{
    // Without this, an empty tag list would leave the duration loop with nothing to check and the
    // test would pass.
    ASSERT_FALSE(course().contentTags.isEmpty());
    for (auto it = course().words.cbegin(); it != course().words.cend(); ++it)
        EXPECT_FALSE(audioName(course(), it.key()).isEmpty()) << "word " << it.key() << " has no audio in word_sentence_resource";
    for (const auto &[key, duration] : spokenDurations()) {
        // The lower bound also catches the -1 stored for a file that did not decode.
        EXPECT_GT(duration, 0.1) << qPrintable(key) << " is missing, does not decode or is silent";
        EXPECT_LT(duration, 20.0) << qPrintable(key);
    }
}

TEST_F(CourseMedia, EverySentenceHasOneSegmentPerWordInsideItsAudio)
{
    Database db = openContentDatabase();
    sqlite3_stmt *statement = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db.get(), "SELECT language_id, word_id, start, duration FROM audio_segment", -1, &statement, nullptr), SQLITE_OK)
        << sqlite3_errmsg(db.get());
    // Groups the segments by language id and word id. Within a group they keep the order in which
    // the query returned them, and the overlap check below relies on that order being the order in
    // time.
    std::map<std::pair<int, int>, QList<std::pair<double, double>>> segments;
    while (sqlite3_step(statement) == SQLITE_ROW) {
        segments[{sqlite3_column_int(statement, 0), sqlite3_column_int(statement, 1)}].append(
            {sqlite3_column_double(statement, 2), sqlite3_column_double(statement, 3)});
    }
    // Done before the assertions in the loop, since a failing ASSERT leaves the test at once and
    // would skip a later finalize.
    sqlite3_finalize(statement);

    int sentences = 0;
    for (const QString &tag : course().contentTags) {
        const int languageId = languageIdForTag(tag);
        for (auto it = course().words.cbegin(); it != course().words.cend(); ++it) {
            const CourseText *shown = text(it.key(), tag);
            if (!shown)
                continue;
            // The expected number of segments comes from getWords, so the rule it uses to split a
            // text must agree with the one behind the stored segments. A single word needs exactly
            // one segment.
            const int words = int(IOUtilities::getWords(shown->text).size());
            const auto found = segments.find({languageId, it.key()});
            // Has to be an ASSERT: the next line dereferences the iterator.
            ASSERT_NE(found, segments.end()) << "no segments for word " << it.key() << " in " << qPrintable(tag);
            const QList<std::pair<double, double>> &spans = found->second;
            EXPECT_EQ(spans.size(), words) << "word " << it.key() << " in " << qPrintable(tag) << ": \"" << qPrintable(shown->text) << "\"";
            // The key is built exactly as in spokenDurations(), from the same text() filter, so it
            // is present. An undecodable file has length -1 and fails the end check below.
            const double length = spokenDurations().at(tag + QLatin1Char('/') + audioName(course(), it.key()));
            // Spans may leave gaps but may not overlap. With a clip of 0.9 s, the spans (0.0, 0.4)
            // and (0.4, 0.5) pass: the second starts where the first ended, and it ends at 0.9. A
            // second start of 0.3 would fail. The small tolerances absorb rounding, one
            // microsecond between spans and one millisecond at the end of the audio.
            double previousEnd = 0;
            for (const auto &[start, duration] : spans) {
                EXPECT_GE(start, previousEnd - 1e-6) << "word " << it.key() << " in " << qPrintable(tag);
                EXPECT_GT(duration, 0.0);
                EXPECT_LE(start + duration, length + 1e-3) << "word " << it.key() << " in " << qPrintable(tag);
                previousEnd = start + duration;
            }
            // Adds one for a text of two or more words, counted separately in each language. The
            // minimum after the loops shows that real sentences were checked and not just single
            // words.
            sentences += words > 1;
        }
    }
    EXPECT_GT(sentences, 100);
}

TEST_F(CourseMedia, EveryPictureOfTheCourseExistsAndLoads)
{
    // A set, because several words may share a picture and each file need be loaded only once.
    QSet<QString> names;
    for (const auto &[id, row] : resources()) {
        if (!row.image.isEmpty())
            names.insert(row.image);
    }
    // Stops the test when the database gave few or no names, which would otherwise let the loop
    // pass with little checked.
    ASSERT_GT(names.size(), 50);
    for (const QString &name : names) {
        const QImage image(kMedia.filePath(QStringLiteral("pictures/P_images/") + name));
        // A null image means missing or undecodable. Its width and height are both 0, so such a
        // file fails here and not a second time in the check for square pictures.
        EXPECT_FALSE(image.isNull()) << qPrintable(name);
        EXPECT_EQ(image.width(), image.height()) << qPrintable(name);
    }
    for (const CourseCategory &category : course().categories) {
        for (const QString &name : {QStringLiteral("category_background_%1.jpg"), QStringLiteral("dialogue_background_%1.jpg"),
                                    QStringLiteral("category_%1.jpg")}) {
            // The category id replaces %1, so category 5 needs category_background_5.jpg,
            // dialogue_background_5.jpg and category_5.jpg.
            EXPECT_FALSE(QImage(kMedia.filePath(QStringLiteral("pictures/images/") + name.arg(category.id))).isNull())
                << qPrintable(name.arg(category.id));
        }
    }
}

// The app's own art: every line of art.txt is a PNG for phones and one for pads, at scale 2.
TEST_F(CourseMedia, EveryPieceOfArtIsDrawnForPhoneAndPad)
{
    QFile list(QStringLiteral(ZENTRA_SOURCE_RESOURCES "/art/art.txt"));
    ASSERT_TRUE(list.open(QIODevice::ReadOnly | QIODevice::Text));
    int items = 0;
    for (const QString &line : QString::fromUtf8(list.readAll()).split(QLatin1Char('\n'))) {
        // Collapsing runs of spaces first keeps empty fields out of the split. Field 0 is the
        // name, field 2 the phone size and field 3 the pad size; field 1 is not looked at.
        const QStringList fields = line.simplified().split(QLatin1Char(' '));
        // A line counts as a comment only if '#' is its very first character. Lines with fewer
        // than four fields are passed over, which also keeps the indexing below in range.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')) || fields.size() < 4)
            continue;
        ++items;
        for (const auto &[suffix, size] : {std::pair{QString(), fields[2]}, std::pair{QStringLiteral("_ipad"), fields[3]}}) {
            const QImage image(kApp.filePath(fields[0] + suffix + QStringLiteral("@2x.png")));
            ASSERT_FALSE(image.isNull()) << qPrintable(fields[0] + suffix);
            // Sizes in the list are in points and the files have twice as many pixels. A line
            // ending in "40x30 80x60" needs an 80 by 60 image for phones and a 160 by 120 one with
            // the suffix "_ipad".
            EXPECT_EQ(image.width(), 2 * size.section(QLatin1Char('x'), 0, 0).toInt()) << qPrintable(fields[0] + suffix);
            EXPECT_EQ(image.height(), 2 * size.section(QLatin1Char('x'), 1, 1).toInt()) << qPrintable(fields[0] + suffix);
            EXPECT_TRUE(image.hasAlphaChannel()) << qPrintable(fields[0] + suffix);
        }
    }
    // Shows that the list was really parsed: if its format changed so that lines were skipped, the
    // loop alone would still pass.
    EXPECT_GT(items, 100);
}

// Every picture a screen names by a pattern, over the range the screen fills in, is drawn for
// phones and pads and decodes.
TEST_F(CourseMedia, EveryImageTheScreensNameIsDrawn)
{
    QStringList languageIcons, phoneticTags;
    for (const LanguageTable::Row &row : LanguageTable::kRows) {
        languageIcons << QString::fromUtf8(row.countryAppIconName.data(), qsizetype(row.countryAppIconName.size()));
        // The languages shown with a romanised spelling have the phonetic toggle.
        if (QList<int>{10, 14, 17, 20, 22, 23, 24, 25, 28, 30, 33}.contains(row.id))
            phoneticTags << QString::fromUtf8(row.languageTagName.data(), qsizetype(row.languageTagName.size()));
    }
    // These two counts tie the test to the language table. The second proves that each of the
    // eleven ids above was found, so a renumbered language is noticed; adding a language means
    // raising the first.
    ASSERT_EQ(languageIcons.size(), 34);
    ASSERT_EQ(phoneticTags.size(), 11);
    // The chatbot screen has one page and one dot per chatbot: bots 1 to 3.
    const QStringList chatbots = {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
    const QStringList speakers = {QStringLiteral("computer"), QStringLiteral("man"), QStringLiteral("woman")};
    // Holds one empty string rather than nothing, so the inner loop still runs once for a family
    // with a single list. With an empty list the whole family would be skipped.
    const QStringList none = {QString()};
    const struct
    {
        const char *what;
        QString pattern; // %1 and %2 take every value of the two lists
        QStringList first;
        QStringList second;
    } families[] = {
        {"chatbot start buttons", QStringLiteral("chat_bot_start_%1"), chatbots, none},
        {"chatbot dot icons", QStringLiteral("chat_bot_icon_%1"), chatbots, none},
        {"chatbot avatars", QStringLiteral("waiter_%1"), chatbots, none},
        {"intro features", QStringLiteral("feature_%1"), {"brain", "suitcase", "game", "clock"}, none},
        {"conversation card icons", QStringLiteral("%1_card_%2"), speakers, {"white", "black"}},
        {"conversation play controls", QStringLiteral("%1_%2"), speakers, {"empty", "fill"}},
        {"brain-map glows", QStringLiteral("%1_glow"), {"blue", "yellow", "green", "red"}, none},
        {"profile placeholders", QStringLiteral("%1"), {"add-picture", "avatar_small", "avatar_medium", "avatar_large", "avatar_toggle"}, none},
        {"phonetic toggles", QStringLiteral("phonetic_%1_%2"), phoneticTags, {"1", "2"}},
        {"tab bar", QStringLiteral("tab_bar_button_%1"), {"categories", "lessons", "statistics", "leaderboard"}, none},
        {"difficulty", QStringLiteral("difficulty_icon_%1"), {"beginner", "intermediate", "advanced"}, none},
        {"settings profile box", QStringLiteral("kids_profile_image_signed_%1"), {"in", "out"}, none},
        {"language icons and flags", QStringLiteral("%1%2"), languageIcons, {"", "_flag"}},
        {"country flags", QStringLiteral("%1"), {"zz", "de", "us", "gb", "kr", "at", "be", "ie", "ng"}, none},
        {"single pictures", QStringLiteral("%1"),
         {"intro_leaderboard", "brain_zoomed", "brain_map_still", "top_line", "arrow", "facebook-icon", "google-icon"}, none},
    };
    for (const auto &family : families) {
        for (const QString &first : family.first) {
            for (const QString &second : family.second) {
                // A pattern without %2 gets one argument only, as Qt warns about an argument that
                // has no place in the string.
                const QString name = family.pattern.contains(QLatin1String("%2")) ? family.pattern.arg(first, second)
                                                                                  : family.pattern.arg(first);
                const QImage phone(kApp.filePath(name + QStringLiteral("@2x.png")));
                const QImage pad(kApp.filePath(name + QStringLiteral("_ipad@2x.png")));
                // EXPECT rather than ASSERT, so one run lists all the missing pictures. The pixel
                // scan is therefore guarded by its own null check.
                EXPECT_FALSE(phone.isNull()) << family.what << ": " << qPrintable(name);
                EXPECT_FALSE(pad.isNull()) << family.what << ": " << qPrintable(name) << "_ipad";
                if (!phone.isNull() && !pad.isNull()) {
                    // Something is drawn: not a blank (fully transparent) image.
                    bool anyPixel = false;
                    // Both loops stop at the first pixel that is not fully transparent. Only the
                    // phone image is scanned, and an image without an alpha channel counts as
                    // drawn because its pixels read as opaque.
                    for (int y = 0; y < phone.height() && !anyPixel; ++y)
                        for (int x = 0; x < phone.width() && !anyPixel; ++x)
                            anyPixel = qAlpha(phone.pixel(x, y)) > 0;
                    EXPECT_TRUE(anyPixel) << family.what << ": " << qPrintable(name) << " is blank";
                }
            }
        }
    }
}

// What the app plays and shows without a download: the sound effects, and category 1 for Korean
// learners with its words in every language (the mother language's audio comes from the app too).
TEST_F(CourseMedia, TheAppCarriesItsSoundsAndTheBuiltInCategory)
{
    for (const char *name : {"correct.mp3", "wrong.mp3", "complete_alert.mp3", "wrong_selection.mp3", "yay.mp3", "pop.mp3",
                             "end_lesson_win.mp3", "end_game_lose.mp3", "select.mp3", "background.mp3",
                             "word_cloud_zoom_sound.mp3", "word_cloud_background_sound.mp3", "app_notification.mp3"}) {
        const auto pcm = kit::AudioDecoder::decodeFile(kApp.filePath(QLatin1String(name)));
        // Stops the test here because the following lines dereference the decoded audio.
        ASSERT_TRUE(pcm) << name;
        EXPECT_GT(pcm->duration(), 0.05) << name;
        EXPECT_LT(pcm->duration(), 30.0) << name;
    }
    // The conversations' background sounds are looked for in the media folder, not among the app's
    // own files as the effects above are.
    for (const CourseConversation &conversation : course().conversations) {
        EXPECT_TRUE(kit::AudioDecoder::decodeFile(kMedia.filePath(QStringLiteral("sounds/ambiental_sounds/") + conversation.backgroundSound)))
            << qPrintable(conversation.backgroundSound);
    }
    for (const char *name : {"category_background_1.jpg", "lesson_background_1.jpg", "dialogue_background_1.jpg",
                             "dialogue_background_5.jpg", "daily_lesson_pin_image.jpg", "category_15.jpg", "chat_bot_1.jpg"})
        EXPECT_FALSE(QImage(kApp.filePath(QLatin1String(name))).isNull()) << name;
    // Starts from the words that are always required and adds the answer and the other choices of
    // each quiz in category 1's lessons. An id that occurs more than once is just checked again.
    QList<int> builtIn = CourseSource::requiredWordIds();
    for (const CourseLesson &lesson : course().lessons) {
        if (lesson.categoryId == 1) {
            for (const CourseQuiz &quiz : lesson.quizzes)
                builtIn << quiz.wordId << quiz.otherWordIds;
        }
    }
    for (int id : builtIn) {
        for (const QString &tag : course().contentTags) {
            if (text(id, tag)) {
                // Inside the app the lesson folders lie directly at the top, without the "speech"
                // folder they have in the media output.
                EXPECT_TRUE(kApp.exists(QStringLiteral("lesson_%1/%2").arg(tag, audioName(course(), id)))) << id << " " << qPrintable(tag);
            }
        }
        // The picture name is taken from the course itself here, not from the database rows.
        if (!course().words[id].image.isEmpty()) {
            EXPECT_TRUE(kApp.exists(course().words[id].image)) << id;
        }
    }
}

TEST_F(CourseMedia, EveryServedFileMatchesTheManifest)
{
    QFile file(kServer.filePath(QStringLiteral("manifest.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Unreadable JSON gives an empty object rather than an error. The version then reads as 0 and
    // the minimum number of files below stops the test.
    const QJsonObject manifest = QJsonDocument::fromJson(file.readAll()).object();
    EXPECT_EQ(manifest.value(QStringLiteral("content_version")).toInt(), course().version);
    const QJsonObject files = manifest.value(QStringLiteral("files")).toObject();
    ASSERT_GT(files.size(), 100);
    QStringList archives;
    // Each key is a path relative to the server folder. A listed file that does not exist has an
    // empty MD5 and size 0, so it fails against its entry.
    for (auto it = files.begin(); it != files.end(); ++it) {
        const QString path = kServer.filePath(it.key());
        EXPECT_EQ(md5(path), it.value().toObject().value(QStringLiteral("md5")).toString()) << qPrintable(it.key());
        EXPECT_EQ(QFileInfo(path).size(), it.value().toObject().value(QStringLiteral("size")).toInteger()) << qPrintable(it.key());
        if (it.key().endsWith(QLatin1String(".zip")))
            archives << path;
    }
    // Nothing is served that the manifest does not list.
    QDirIterator served(kServer.path(), QDir::Files, QDirIterator::Subdirectories);
    // The opposite direction to the loop above, walking the disk instead of the list. The manifest
    // is the one exception, as it does not list itself.
    while (served.hasNext()) {
        const QString path = kServer.relativeFilePath(served.next());
        EXPECT_TRUE(path == QLatin1String("manifest.json") || files.contains(path)) << qPrintable(path);
    }
    QList<int> failures(archives.size());
    // Archives are tested in parallel, each worker with its own process. The blocking wait needs
    // no event loop, so this works on pool threads.
    QtConcurrent::blockingMap(archives, [&](const QString &path) {
        QProcess unzip;
        // The -t option unpacks each entry in memory and checks its CRC, which finds damage that
        // listing the names would not. The -qq part only silences the output.
        unzip.start(QStringLiteral("unzip"), {QStringLiteral("-tqq"), path});
        unzip.waitForFinished(60000);
        if (unzip.exitStatus() != QProcess::NormalExit || unzip.exitCode() != 0) {
            // Static, so that all workers share one lock and report their failures one at a time.
            static std::mutex mutex;
            const std::lock_guard lock(mutex);
            ADD_FAILURE() << "unzip -t fails on " << qPrintable(path);
        }
    });
}

// A category archive unpacks under "Downloads" into resources_<tag>/ with the picture the
// downloader looks for, and holds the category's pictures, audio and background sounds.
TEST_F(CourseMedia, CategoryArchivesHoldWhatTheCategoryNeeds)
{
    for (const QString &tag : course().contentTags) {
        for (const CourseCategory &category : course().categories) {
            const QString path = kServer.filePath(QStringLiteral("resources/resources_%1_%2.zip").arg(tag).arg(category.id));
            // For Korean, resources_ko_1.zip must be absent, while category 1 is still required as
            // an archive for the other languages.
            if (category.id == 1 && tag == QLatin1String("ko")) {
                EXPECT_FALSE(QFile::exists(path)) << "category 1 ships with the app for Korean";
                continue;
            }
            const QStringList entries = zipEntries(path);
            ASSERT_FALSE(entries.isEmpty()) << qPrintable(path);
            const QString root = QStringLiteral("resources_%1/").arg(tag);
            for (const QString &entry : entries) {
                // Each entry has to stay below resources_<tag>/ when unpacked, so a path that
                // climbs out with ".." or starts at the root fails.
                EXPECT_TRUE(entry.startsWith(root) && !entry.contains(QLatin1String("..")) && !entry.startsWith(QLatin1Char('/')))
                    << qPrintable(entry);
                // For "resources_ar/P_images/x.jpg" the root is cut off and the first part left is
                // "P_images". A bare entry for the root folder would leave an empty name and fail,
                // so archives must not contain one.
                const QString folder = entry.mid(root.size()).section(QLatin1Char('/'), 0, 0);
                EXPECT_TRUE(QStringList({"P_images", "images", "lessons_audio", "ambiental_sounds"}).contains(folder)) << qPrintable(entry);
            }
            EXPECT_TRUE(entries.contains(root + QStringLiteral("images/category_background_%1.jpg").arg(category.id))) << qPrintable(path);
            // Audio is required for the whole vocabulary in this language, without first asking
            // whether the word has a text in it.
            for (int id : category.vocabulary) {
                EXPECT_TRUE(entries.contains(root + QStringLiteral("lessons_audio/lesson_%1/%2").arg(tag, audioName(course(), id))))
                    << qPrintable(path) << " lacks word " << id;
                if (!course().words[id].image.isEmpty()) {
                    EXPECT_TRUE(entries.contains(root + QStringLiteral("P_images/") + course().words[id].image)) << qPrintable(path);
                }
            }
        }
    }
}

// The periodic lessons: each reply names its archive by a checksum that matches, its exercises
// use words of the course, and the archive has their audio in every language.
TEST_F(CourseMedia, PeriodicLessonsMatchTheirArchives)
{
    QFile file(kServer.filePath(QStringLiteral("manifest.json")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonArray lessons = QJsonDocument::fromJson(file.readAll()).object().value(QStringLiteral("periodic_lessons")).toArray();
    int daily = 0, weekly = 0;
    for (const QJsonValue &value : lessons) {
        const QJsonObject entry = value.toObject();
        (entry.value(QStringLiteral("type")).toString() == QLatin1String("daily") ? daily : weekly)++;
        QFile replyFile(kServer.filePath(entry.value(QStringLiteral("file")).toString()));
        ASSERT_TRUE(replyFile.open(QIODevice::ReadOnly)) << qPrintable(replyFile.fileName());
        const QJsonObject reply = QJsonDocument::fromJson(replyFile.readAll()).object();
        const QJsonObject resource = reply.value(QStringLiteral("resource")).toObject();
        // The reply's url is resolved as a path relative to the server folder, and its checksum is
        // the MD5 of the archive found there.
        const QString archive = kServer.filePath(resource.value(QStringLiteral("url")).toString());
        EXPECT_EQ(md5(archive), resource.value(QStringLiteral("checksum")).toString()) << qPrintable(archive);
        const QStringList entries = zipEntries(archive);
        const QJsonArray quizzes = reply.value(QStringLiteral("lesson")).toObject().value(QStringLiteral("quizzes")).toArray();
        EXPECT_FALSE(quizzes.isEmpty());
        for (const QJsonValue &quiz : quizzes) {
            const int wordId = quiz.toObject().value(QStringLiteral("word_id")).toInt();
            // A quiz without a word id reads as 0 and is stopped here unless the course has a word
            // 0.
            ASSERT_TRUE(course().words.contains(wordId)) << wordId;
            for (const QString &tag : course().contentTags) {
                if (text(wordId, tag)) {
                    // These archives have no resources_<tag>/ folder at the top. One archive
                    // serves all languages, with a lesson folder for each.
                    EXPECT_TRUE(entries.contains(QStringLiteral("lessons_audio/lesson_%1/%2").arg(tag, audioName(course(), wordId))))
                        << qPrintable(archive) << " " << wordId;
                }
            }
        }
    }
    EXPECT_GT(daily, 7);
    EXPECT_GT(weekly, 1);
}

// The brain picture: 47 frames "01.png" to "47.png" for phones and for pads, on the asset path.
TEST_F(CourseMedia, BrainPictureArchivesHoldTheirFrames)
{
    for (const char *name : {"brain_map_1.zip", "brain_map_ipad_1.zip"}) {
        const QStringList entries = zipEntries(kServer.filePath(QStringLiteral("resources-ios/v1/assets/") + QLatin1String(name)));
        // Together with the loop below this fixes the contents exactly: 47 entries and 47
        // different names found among them leave no room for an extra file.
        ASSERT_EQ(entries.size(), 47) << name;
        // The number is padded to two digits with zeros, so 7 becomes "07.png".
        for (int i = 1; i <= 47; ++i)
            EXPECT_TRUE(entries.contains(QStringLiteral("%1.png").arg(i, 2, 10, QLatin1Char('0')))) << name << " " << i;
    }
}

// Running a generator again gives byte for byte what the build made.
TEST_F(CourseMedia, GeneratorsAreDeterministic)
{
    // The generator program is expected beside the app's resource folder, in the parent directory
    // they share.
    const QString tool = QFileInfo(kApp.path()).dir().filePath(QStringLiteral("media-builder"));
    ASSERT_TRUE(QFile::exists(tool));
    // Removed with everything in it when the test ends, also after a failed ASSERT.
    QTemporaryDir scratch;
    const QString courseFolder = QStringLiteral(ZENTRA_SOURCE_RESOURCES "/course");
    // For each run, the arguments for the tool, the folder the build filled, and the folder this
    // run fills. The speech run writes to "speech" but is compared one level down, in lesson_ar,
    // because only that language is generated again.
    const struct
    {
        QStringList args;
        QString built;
        QString fresh;
    } runs[] = {
        {{QStringLiteral("sounds"), courseFolder, scratch.filePath(QStringLiteral("sounds"))}, kMedia.filePath(QStringLiteral("sounds")),
         scratch.filePath(QStringLiteral("sounds"))},
        {{QStringLiteral("pictures"), courseFolder, QStringLiteral(ZENTRA_SOURCE_RESOURCES "/media/pictures.txt"),
          scratch.filePath(QStringLiteral("pictures"))},
         kMedia.filePath(QStringLiteral("pictures")), scratch.filePath(QStringLiteral("pictures"))},
        {{QStringLiteral("art"), QStringLiteral(ZENTRA_SOURCE_RESOURCES "/art"), QStringLiteral(ZENTRA_SOURCE_RESOURCES "/media/pictures.txt"),
          scratch.filePath(QStringLiteral("art"))},
         kApp.path(), scratch.filePath(QStringLiteral("art"))},
        {{QStringLiteral("speech"), courseFolder, QStringLiteral("ar"), scratch.filePath(QStringLiteral("speech"))},
         kMedia.filePath(QStringLiteral("speech/lesson_ar")), scratch.filePath(QStringLiteral("speech/lesson_ar"))},
    };
    for (const auto &run : runs) {
        QProcess process;
        process.start(tool, run.args);
        // False on a timeout after 110 seconds and also when the tool could not be started.
        ASSERT_TRUE(process.waitForFinished(110000)) << qPrintable(run.args.first());
        ASSERT_EQ(process.exitCode(), 0) << qPrintable(QString::fromUtf8(process.readAllStandardError()));
        int compared = 0;
        // Walks the fresh output and looks up each file's counterpart in the build. It cannot go
        // the other way round for the art run, since the app folder also holds files that come
        // from elsewhere, such as the database and the sounds.
        QDirIterator it(run.fresh, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString fresh = it.next();
            if (QFileInfo(fresh).fileName().startsWith(QLatin1Char('.')))
                continue;
            // The path below the fresh folder is reused below the built one: images/category_1.jpg
            // in the new pictures is compared with images/category_1.jpg in the media folder's
            // pictures.
            const QString built = QDir(run.built).filePath(QDir(run.fresh).relativeFilePath(fresh));
            EXPECT_EQ(md5(fresh), md5(built)) << qPrintable(built);
            ++compared;
        }
        // A generator that exits with 0 but writes nothing would give the loop no files, so at
        // least eleven must have been compared.
        EXPECT_GT(compared, 10) << qPrintable(run.args.first());
    }
}

} // namespace
