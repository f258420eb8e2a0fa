/*
 * Checks how a lesson screen finds its material on disk and plays it, using real files in
 * temporary folders and a virtual clock. Each test writes small marker files whose colour, length
 * or path tells which folder they came from, then asks the screen by bare file name and compares
 * the answer. Two helpers put the screen in one of two states, a downloaded category or one built
 * into the app, and that state decides the folder searched first. Playback is observed through a
 * delegate that notes each finished path and its virtual time. The audio manager, the image cache
 * and the languages are shared by the whole process, so the fixture resets the first two around
 * every test.
 */
#include "server/ServerTestSupport.h"
#include "support/MediaFixtures.h"

#include "shell/SuperViewController.h"
#include "speech/AudioMng.h"
#include "speech/AudioManagerDelegate.h"

#include "kit/images/Image.h"
#include "kit/media/AudioDevices.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

using servertest::ServerTest;

namespace {

// Where a test puts a file: the app's resources, a language's downloads, the periodic lessons.
QString folderFor(const QString &where, const QString &resources)
{
    const QString documents = kit::AppPaths::documentsDirectory();
    if (where == QLatin1String("app"))
        return resources;
    if (where == QLatin1String("daily"))
        return documents + QStringLiteral("/DailyLesson");
    // Everything but the two fixed words is taken as a language tag, so "de" gives
    // Downloads/resources_de under the documents directory. A misspelt "app" or "daily" would
    // quietly become a language folder.
    return documents + QStringLiteral("/Downloads/resources_") + where; // a language tag
}

// Writes a one-byte file, enough for lookups that only ask whether a path exists. The folders are
// made first because QFile does not create missing ones. The path comes back so that a test can
// compare it with the answer.
QString touch(const QString &path)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write("x");
    return path;
}

// Writes a picture of a single colour, so the colour alone later tells which folder an image was
// read from. QImage picks the file format from the extension, which lets one helper make both the
// PNG and the JPEG files.
QString picture(const QString &path, const QColor &colour)
{
    QDir().mkpath(QFileInfo(path).path());
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(colour);
    image.save(path);
    return path;
}

// The picture's main colour: 'r', 'g' or 'b' (JPEG shifts the exact values), '-' for none.
char colourOf(const kit::Image &image)
{
    if (image.isNull())
        return '-';
    // A pixel from the middle of the 8 by 8 picture. The limit of 200 leaves room for JPEG's shift
    // from a pure 255, and a colour with no strong channel gives '?', which matches no
    // expectation.
    const QColor c = image.pixels().pixelColor(4, 4);
    return c.red() > 200 ? 'r' : c.green() > 200 ? 'g' : c.blue() > 200 ? 'b' : '?';
}

// Both lists grow together, so the path and the end time of one playback share an index. The time
// is read from the shared clock, which lets a test work out how long the playback took.
struct EndLog : AudioManagerDelegate
{
    void didFinishPlayingFromFilePath(const QString &path) override
    {
        played << path;
        at << kit::Clock::shared().now();
    }
    QStringList played;
    QList<double> at;
};

} // namespace

class LessonMaterial : public ServerTest
{
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        // The cache outlives a test, and the tests reuse names such as pin.png with different
        // colours. Without clearing, a picture from an earlier test could answer for this one's
        // file.
        kit::Image::clearCache();
        kit::AudioDevices::setEnabled(false);
        AudioMng::sharedInstance().setDelegate(&ends);
    }
    void TearDown() override
    {
        AudioMng::sharedInstance().stopAudio();
        AudioMng::sharedInstance().stopBackgroundAudio();
        // The manager is shared and outlives the fixture, so it must let go of `ends` before that
        // member is destroyed. The clock then runs on with no delegate set, so whatever audio work
        // is still waiting cannot report into this test.
        AudioMng::sharedInstance().setDelegate(nullptr);
        clock_.advance(100);
        kit::AudioDevices::setEnabled(true);
        kit::Image::clearCache();
        ServerTest::TearDown();
    }
    // Category 2 of German: downloaded. Category 1 of the default target language: built in.
    void downloaded(SuperViewController &screen)
    {
        MultiLang::setTargetLanguage(2);
        screen.setCategoryId(2);
    }
    void builtIn(SuperViewController &screen)
    {
        MultiLang::setTargetLanguage(14);
        screen.setCategoryId(1);
    }

    EndLog ends;
};

// One screen is asked twice, first with a downloaded category and then with a built-in one, which
// shows that the folders follow the current category and languages. A null folder is the sign for
// "read from the app", and it applies to the target and the mother folder alike.
TEST_F(LessonMaterial, ResourceFoldersFollowTheCategoryAndTheLanguages)
{
    SuperViewController screen;
    LogCapture log;
    screen.setCategoryLessonId(2, 17, false);
    const QString downloads = kit::AppPaths::documentsDirectory() + QStringLiteral("/Downloads");
    EXPECT_EQ(screen.getCategoryId(), 2);
    EXPECT_EQ(screen.getLessonId(), 17);
    EXPECT_EQ(screen.resourceFolder(), downloads + QStringLiteral("/resources_de"));
    EXPECT_EQ(screen.motherResourceFolder(), downloads + QStringLiteral("/resources_en"));
    EXPECT_TRUE(log.contains(QStringLiteral("Set in super: 2")));

    builtIn(screen);
    EXPECT_TRUE(screen.resourceFolder().isNull());
    EXPECT_TRUE(screen.motherResourceFolder().isNull()) << "category 1 of the default language ships in the app, also in the mother language";
}

// One row of the lookup table: which files exist and which of them must be found. The folder may
// also be the word "target", which the test turns into the tag of the target language in force.
struct AudioPathCase
{
    const char *name;
    bool builtIn;
    QList<std::pair<const char *, const char *>> files; // folder ("app", "daily" or a language tag), relative path
    int expected;                                       // index into files, -1 for none
};

class AudioPaths : public LessonMaterial, public ::testing::WithParamInterface<AudioPathCase> {};

// The category is set before any file is made, because "target" is resolved through the language
// that step selects. `made` keeps the order of `files`, so the expected index points straight at
// the winning path.
TEST_P(AudioPaths, LessonAudioIsLookedForInItsFolderThenTheLanguageDownloadsThenThePeriodicLessons)
{
    SuperViewController screen;
    GetParam().builtIn ? builtIn(screen) : downloaded(screen);
    QStringList made;
    for (const auto &[where, relative] : GetParam().files) {
        const QString tag = QString::fromLatin1(where) == QLatin1String("target") ? MultiLang::getTargetLanguageShortDesc()
                                                                                   : QString::fromLatin1(where);
        made << touch(folderFor(tag, resources_) + QLatin1Char('/') + QString::fromLatin1(relative));
    }
    const QString path = screen.getPathForAudioName(QStringLiteral("w_12.mp3"));
    if (GetParam().expected < 0)
        EXPECT_TRUE(path.isNull()) << path.toStdString();
    else
        EXPECT_EQ(path, made.at(GetParam().expected));
}

// The order within `files` is only the order of creation, not of the search. In the first row the
// periodic file is made first, yet index 1, the download, must win. In "periodic_lessons_last" the
// file in the English folder must be passed over, since the target is German there. The last row
// puts a file with another name in the right folder, so an existing folder alone is not enough.
INSTANTIATE_TEST_SUITE_P(Folders, AudioPaths, ::testing::Values(
    AudioPathCase{"downloaded_category", false, {{"daily", "lessons_audio/w_12.mp3"}, {"target", "lessons_audio/w_12.mp3"}}, 1},
    AudioPathCase{"built_in_category_reads_the_app", true, {{"target", "lessons_audio/w_12.mp3"}, {"app", "w_12.mp3"}}, 1},
    AudioPathCase{"built_in_missing_falls_back_to_downloads", true, {{"target", "lessons_audio/w_12.mp3"}}, 0},
    AudioPathCase{"periodic_lessons_last", false, {{"daily", "lessons_audio/w_12.mp3"}, {"en", "lessons_audio/w_12.mp3"}}, 0},
    AudioPathCase{"downloaded_category_never_reads_the_app", false, {{"app", "w_12.mp3"}}, -1},
    AudioPathCase{"nowhere", true, {{"daily", "lessons_audio/other.mp3"}}, -1}),
    [](const auto &row) { return std::string(row.param.name); });

// Red marks the downloaded images, green the P_images folder and blue the app's own pictures.
// Names that exist in two colours show which folder takes precedence, and each colour checked
// below stands for a folder.
TEST_F(LessonMaterial, PicturesComeFromTheDownloadsUnlessTheCategoryOrTheNameIsTheAppsOwn)
{
    const QString de = folderFor(QStringLiteral("de"), resources_);
    picture(de + QStringLiteral("/images/pin.png"), Qt::red);
    picture(de + QStringLiteral("/P_images/p_3.png"), Qt::green);
    picture(de + QStringLiteral("/images/lesson_background_1.jpg"), Qt::red);
    picture(de + QStringLiteral("/images/dialogue_background_5.jpg"), Qt::red);
    // The app gets a blue copy of every name used in the downloads, so a wrong turn to the app
    // would show as 'b' instead of passing as a missing picture. The last two names exist in the
    // app alone.
    for (const char *name : {"pin.png", "p_3.png", "lesson_background_1.jpg", "dialogue_background_5.jpg", "dialogue_background_1.jpg",
                             "chat_bot_background_3.jpg"})
        picture(resources_ + QLatin1Char('/') + QString::fromLatin1(name), Qt::blue);

    SuperViewController screen;
    downloaded(screen);
    EXPECT_EQ(screen.getPathForImageWithName(QStringLiteral("pin.png")), de + QStringLiteral("/images/pin.png"));
    EXPECT_EQ(colourOf(screen.getImageWithName(QStringLiteral("pin.png"))), 'r');
    EXPECT_EQ(colourOf(screen.getIAPLessonImage(QStringLiteral("p_3.png"))), 'g');
    EXPECT_EQ(colourOf(screen.getImageForCategory(QStringLiteral("pin.png"))), 'r');
    EXPECT_EQ(colourOf(screen.getLessonBackgroundImage()), 'b') << "lesson backgrounds are the app's own";
    EXPECT_TRUE(screen.getImageWithName(QStringLiteral("missing.png")).isNull()) << "a downloaded category has no fallback";

    builtIn(screen);
    // For a built-in category the path is null although the picture exists. Callers that need the
    // picture itself must ask for the image, which is then found in the app by its name.
    EXPECT_TRUE(screen.getPathForImageWithName(QStringLiteral("pin.png")).isNull());
    EXPECT_EQ(colourOf(screen.getImageWithName(QStringLiteral("pin.png"))), 'b');
    // Counted after pin.png has been shown, so only the two lesson pictures that follow could
    // change the number. The sized request is included because it must leave the cache alone as
    // well.
    const int cached = kit::Image::cacheCount();
    EXPECT_EQ(colourOf(screen.getIAPLessonImage(QStringLiteral("p_3.png"))), 'b');
    EXPECT_EQ(colourOf(screen.getIAPLessonImage(QStringLiteral("p_3.png"), QSizeF(4, 4))), 'b');
    EXPECT_EQ(kit::Image::cacheCount(), cached) << "a lesson's picture is not kept once shown";

    // Category 0: the vocabulary looks in the downloads first, the conversation uses the app's picture.
    MultiLang::setTargetLanguage(2);
    screen.setCategoryId(0);
    EXPECT_EQ(colourOf(screen.getVocabularyBackgroundImage()), 'r');
    EXPECT_EQ(colourOf(screen.getConversationBackgroundImage()), 'b');
    // The app has no chat_bot_background_1.jpg here, so id 1 has to be answered with another of
    // the app's blue pictures, while id 3 has a file of its own.
    EXPECT_EQ(colourOf(screen.getBackgroundImageForChatBotWithId(1)), 'b');
    EXPECT_EQ(colourOf(screen.getBackgroundImageForChatBotWithId(3)), 'b');
}

// The German tone lasts about 1.0 s and the English one 0.6 s under the same file name, so both
// the finished path and the duration tell which folder was used.
TEST_F(LessonMaterial, AudioPlaysFromTheCategoryFolderAtNormalOrSlowSpeed)
{
    const QString de = folderFor(QStringLiteral("de"), resources_);
    QDir().mkpath(de + QStringLiteral("/lessons_audio"));
    QDir().mkpath(folderFor(QStringLiteral("en"), resources_) + QStringLiteral("/lessons_audio"));
    const QString line = MediaFixtures::makeTone(de + QStringLiteral("/lessons_audio/line.mp3"), 1.0);
    const QString mother = MediaFixtures::makeTone(folderFor(QStringLiteral("en"), resources_) + QStringLiteral("/lessons_audio/line.mp3"), 0.6);
    ASSERT_FALSE(line.isNull());
    ASSERT_FALSE(mother.isNull());
    SuperViewController screen;
    downloaded(screen);
    // Encoding as MP3 can change a tone's length a little, so the later checks use the duration
    // the screen reports rather than the requested 1.0 s. The assertion makes sure that this
    // number is plausible first.
    const float duration = screen.audioDurationIAP(QStringLiteral("line.mp3"));
    ASSERT_GT(duration, 0.9f);

    LogCapture log;
    double start = clock_.now();
    screen.playIAPAudio(QStringLiteral("line.mp3"), 0);
    clock_.advance(3);
    ASSERT_EQ(ends.played, QStringList{line});
    EXPECT_NEAR(ends.at.last() - start, duration, 0.05);
    EXPECT_TRUE(log.contains(QStringLiteral("PATH AUDIO: SuperViewController:playIAPAudio: audioName: ") + line));

    start = clock_.now();
    screen.playIAPAudio(QStringLiteral("line.mp3"), 1);
    // Three seconds cover the slow playback too: 1.0 s at rate 0.7 takes about 1.43 s. The
    // reported slow duration has to be stretched in the same way.
    clock_.advance(3);
    ASSERT_EQ(ends.played.size(), 2);
    EXPECT_NEAR(ends.at.last() - start, duration / 0.7, 0.05) << "slow is 0.7";
    EXPECT_NEAR(screen.audioDurationIAP(QStringLiteral("line.mp3"), 1), duration / 0.7f, 0.001);

    screen.playIAPAudio(QStringLiteral("line.mp3"), 2);
    clock_.advance(3);
    // The count stays at the two playbacks above. A third end within the three seconds would mean
    // that the code had started something.
    EXPECT_EQ(ends.played.size(), 2) << "speed code 2 plays nothing";

    screen.playMotherAudioWithName(QStringLiteral("line.mp3"));
    clock_.advance(3);
    EXPECT_EQ(ends.played.last(), mother);
    EXPECT_NEAR(screen.motherAudioDuration(QStringLiteral("line.mp3")), 0.6, 0.06);
}

TEST_F(LessonMaterial, BuiltInCategoriesPlayTheAppsAudioAndBackgroundsLoopUntilStopped)
{
    const QString app = MediaFixtures::makeTone(resources_ + QStringLiteral("/line.mp3"), 0.5);
    const QString ambient = MediaFixtures::makeTone(resources_ + QStringLiteral("/forest.mp3"), 0.4);
    ASSERT_FALSE(app.isNull());
    ASSERT_FALSE(ambient.isNull());
    SuperViewController screen;
    builtIn(screen);
    screen.playIAPAudio(QStringLiteral("line.mp3"));
    clock_.advance(2);
    ASSERT_EQ(ends.played.size(), 1);
    // The same file may be reached through differently spelled paths, for instance by a symbolic
    // link, so both sides are reduced to their canonical form before comparing.
    EXPECT_EQ(QFileInfo(ends.played.first()).canonicalFilePath(), QFileInfo(app).canonicalFilePath());
    EXPECT_NEAR(screen.audioDurationIAP(QStringLiteral("line.mp3")), 0.5, 0.06);

    screen.playIAPBackground(QStringLiteral("forest.mp3"));
    // Two seconds are five rounds of the 0.4 s tone, so audio that played only once would have
    // ended long ago. The screen's stopAudio must then end the background as well as the lesson's
    // line.
    clock_.advance(2);
    EXPECT_TRUE(AudioMng::sharedInstance().isPlayingBackgroundAudio()) << "still looping";
    screen.stopAudio();
    EXPECT_FALSE(AudioMng::sharedInstance().isPlayingBackgroundAudio());
}
