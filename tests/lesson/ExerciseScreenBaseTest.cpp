// The base of every exercise screen, placed in a stand-in container as the lesson container
// places it: its buttons on the container's view, the first check, the alphabet hint, the bug
// report it makes and the staggered entrance of its cards.

#include "server/ServerTestSupport.h"
#include "support/MediaFixtures.h"

#include "ScreenInContainer.h"

#include "lesson/LessonViewController.h"
#include "settings/records/BugReport.h"
#include "shell/CoachMarkView.h"
#include "shell/ControllerManager.h"
#include "speech/AudioManagerDelegate.h"
#include "speech/AudioMng.h"
#include "store/CoachMark.h"

#include "kit/foundation/Device.h"
#include "kit/media/AudioDevices.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

namespace {

// An exercise that counts the phonetic toggles.
class CountingExercise : public LessonViewController
{
public:
    // Replaces the switching of the display with a count, so a test can tell one toggle from two.
    void phonetic() override { ++toggles; }
    int toggles = 0;
};

class ExerciseScreenBase : public PlacedScreenTest<CountingExercise>
{
protected:
    // The screen as the container places it: child first, then its view in the container's.
    CountingExercise &place(kit::Device::Class device = kit::Device::Class::Phone)
    {
        screen_ = std::make_shared<CountingExercise>();
        screen_->setQuizType(1);
        // Ids arrive as text, as in a database row. The empty entry between the commas is there on
        // purpose: the bug report must leave it out.
        screen_->setQuizItem({{"id", "7"}, {"word_id", "1001"}, {"quiz_type", "1"}, {"other_word_list", "1002,,1003"}, {"b", "0"}});
        screen_->setCategoryId(3);
        screen_->setLessonId(31);
        // Last, so that the quiz, category and lesson are known when the view is placed.
        placed_.place(screen_, device, QRectF(0, 0, 300, 465));
        return *screen_;
    }
    int hintsShown() const
    {
        int count = 0;
        // Looks in the container's view, where the hint is put, and not in the screen's own view.
        // The cast gives null for other views, so each hint adds one.
        for (kit::View *view : placed_.container->view()->subviews())
            count += qobject_cast<CoachMarkView *>(view) != nullptr;
        return count;
    }
};

} // namespace

TEST_F(ExerciseScreenBase, ItsButtonsGoOnTheContainersViewByDevice)
{
    struct Row
    {
        const char *name;
        kit::Device::Class device;
        qint64 target;
        bool tutorial;
        bool phonetic;
        // Where the bug report button is expected, in the coordinates of the container's view.
        QRectF flag;
    };
    const QSizeF phone = kit::Device::screenSize(kit::Device::Class::Phone);
    const QSizeF phone4 = kit::Device::screenSize(kit::Device::Class::Phone4);
    const QSizeF pad = kit::Device::screenSize(kit::Device::Class::Pad);
    // The flag keeps an equal margin to the left and bottom edges: 26 + 10 gives the 36 on phones,
    // 40 + 20 the 60 on the pad. The last row shows that the tutorial hides the phonetic switch
    // even for a language that has one.
    const Row rows[] = {
        {"phone_english", kit::Device::Class::Phone, 2, false, false, QRectF(10, phone.height() - 36, 26, 26)},
        {"phone_korean", kit::Device::Class::Phone, 10, false, true, QRectF(10, phone.height() - 36, 26, 26)},
        {"phone4_korean", kit::Device::Class::Phone4, 10, false, true, QRectF(10, phone4.height() - 36, 26, 26)},
        {"pad_korean", kit::Device::Class::Pad, 10, false, true, QRectF(20, pad.height() - 60, 40, 40)},
        {"korean_in_the_tutorial", kit::Device::Class::Phone, 10, true, false, QRectF(10, phone.height() - 36, 26, 26)},
    };
    for (const Row &row : rows) {
        MultiLang::setTargetLanguage(row.target);
        ControllerManager::sharedManager().setIsTutorialIntro(row.tutorial);
        CountingExercise &screen = place(row.device);
        EXPECT_EQ(screen.shouldShowPhonetic(), row.phonetic) << row.name;
        EXPECT_EQ(bool(screen.phoneticButton()), row.phonetic) << row.name;
        ASSERT_TRUE(screen.bugReportButton()) << row.name;
        EXPECT_EQ(screen.bugReportButton()->superview(), placed_.container->view()) << row.name;
        EXPECT_EQ(screen.bugReportButton()->frame(), row.flag) << row.name;
        // Present from the start but invisible; the first check of an answer brings it in.
        EXPECT_EQ(screen.bugReportButton()->alpha(), 0) << row.name;
        if (row.phonetic) {
            // Outside a lesson's header the switch keeps the top right corner; the small phone's
            // is smaller, to leave its header's instruction room beside the stars.
            const bool isPad = row.device == kit::Device::Class::Pad;
            const bool isPhone4 = row.device == kit::Device::Class::Phone4;
            const QSizeF size = isPad ? QSizeF(100, 60) : isPhone4 ? QSizeF(45, 30) : QSizeF(60, 40);
            EXPECT_EQ(screen.phoneticButton()->superview(), placed_.container->view()) << row.name;
            // The right edge ends 5 short of the container's: in a container 320 wide, a 60 wide
            // switch starts at 320 - 60 - 5 = 255.
            EXPECT_EQ(screen.phoneticButton()->frame(),
                      QRectF(QPointF(placed_.container->view()->bounds().width() - size.width() - 5, isPad ? -4 : 2), size))
                << row.name;
            EXPECT_TRUE(screen.phoneticButton()->isSelected()) << row.name << ": phonetic until the learner turns it off";
        }
        // Lets go of the screen, its container and the window, so that no button of this row is
        // left when the next one is placed.
        screen_.reset();
        placed_.container.reset();
        placed_.window.reset();
    }
}

TEST_F(ExerciseScreenBase, TheFirstCheckMarksTheQuizCompletedAndShowsTheFlag)
{
    CountingExercise &screen = place();
    int completions = 0;
    // The callback stands for what an exercise does with a judged answer; the base must leave it
    // alone, so the count stays 0.
    screen.evaluateUserInput([&completions](bool) {
        ++completions;
        return 0.3f;
    });
    EXPECT_TRUE(screen.isQuizCompleted());
    clock_.advance(0.35);
    EXPECT_EQ(screen.bugReportButton()->alpha(), 1);
    EXPECT_EQ(completions, 0) << "the base never judges an answer";
}

TEST_F(ExerciseScreenBase, TheAlphabetHintShowsOnAnAnimatedAppearanceUntilItIsDone)
{
    // A language with a phonetic display; without it there would be no switch to tap and nothing
    // for the hint to explain.
    MultiLang::setTargetLanguage(10);
    CountingExercise &screen = place();
    // An appearance without animation must neither show the hint nor use it up, since the next
    // call still has to show it.
    screen.viewDidAppear(false);
    EXPECT_EQ(hintsShown(), 0);
    screen.viewDidAppear(true);
    ASSERT_EQ(hintsShown(), 1);
    clock_.advance(1);
    // Tapped through the window, as a finger would, so the hint lying over the screen takes part
    // in the tap.
    kit::testing::Driver(*placed_.window).tap(screen.phoneticButton());
    clock_.advance(2);
    EXPECT_EQ(screen.toggles, 1) << "completing the hint switches the display once";
    // The hint is recorded as done in the store, which is why the animated appearance below shows
    // none.
    EXPECT_TRUE(CoachMark::getCoachMarkById(1).done());
    EXPECT_EQ(hintsShown(), 0);
    screen.viewDidAppear(true);
    EXPECT_EQ(hintsShown(), 0);
}

TEST_F(ExerciseScreenBase, ABugReportNamesWhereTheExerciseRan)
{
    // Both tables start out empty; each row of the test then fills them as it needs.
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("CREATE TABLE daily_lesson (id INTEGER PRIMARY KEY, date TEXT, database_id INTEGER)")));
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("CREATE TABLE weekly_lesson (id INTEGER PRIMARY KEY, date TEXT, database_id INTEGER)")));
    struct Row
    {
        const char *name;
        bool tutorial, periodic;
        int type;
        bool storedDaily;
        int origin, periodicId;
    };
    // The origin is 0 for a lesson, 1 for the tutorial, 2 for a daily and 3 for a weekly lesson;
    // type 1 makes a periodic lesson weekly. The periodic id follows the stored daily lesson even
    // when an ordinary lesson or the tutorial runs, and is 0 when none is stored.
    const Row rows[] = {
        {"lesson_without_a_stored_daily_lesson", false, false, 0, false, 0, 0},
        {"lesson_with_a_stored_daily_lesson", false, false, 0, true, 0, 501},
        {"tutorial", true, false, 0, true, 1, 501},
        {"daily_lesson", false, true, 0, true, 2, 501},
        {"weekly_lesson", false, true, 1, true, 3, 902},
    };
    for (const Row &row : rows) {
        // Clears what the row before stored, so that a daily lesson cannot carry over.
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM daily_lesson")));
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("DELETE FROM weekly_lesson")));
        if (row.storedDaily) {
            ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("INSERT INTO daily_lesson (date, database_id) VALUES ('2026-3-2', 501)")));
        }
        // Stored for every row, so the rows that expect 0 or 501 also prove that the weekly id is
        // not picked up by mistake.
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(QStringLiteral("INSERT INTO weekly_lesson (date, database_id) VALUES ('2026-10', 902)")));
        ControllerManager &manager = ControllerManager::sharedManager();
        manager.setIsTutorialIntro(row.tutorial);
        manager.setIsPeriodicLesson(row.periodic);
        manager.setPeriodicLessonType(row.type);
        CountingExercise &screen = place();
        screen.setAnswer(QStringLiteral("hallo"));
        const BugReport report = screen.makeBugReport();
        EXPECT_EQ(report.origin(), row.origin) << row.name;
        EXPECT_EQ(report.periodicLessonId(), row.periodicId) << row.name;
        EXPECT_EQ(report.quizId(), 7) << row.name;
        EXPECT_EQ(report.wordId(), 1001) << row.name;
        EXPECT_EQ(report.quizType(), 1) << row.name;
        EXPECT_EQ(report.categoryId(), 3) << row.name;
        EXPECT_EQ(report.lessonId(), 31) << row.name;
        // "1002,,1003" gives two entries, not three.
        EXPECT_EQ(report.alternatives(), QStringList({"1002", "1003"})) << row.name;
        EXPECT_EQ(report.answer(), "hallo") << row.name;
        EXPECT_EQ(report.difficultyLevel(), 2) << row.name;
        EXPECT_FALSE(report.screenshot().isNull()) << row.name;
        screen_.reset();
        placed_.container.reset();
        placed_.window.reset();
    }
}

TEST_F(ExerciseScreenBase, CardsArriveOneAfterAnotherAndTheCompletionFollowsTheLast)
{
    CountingExercise &screen = place();
    QList<kit::View *> cards;
    for (int i = 0; i < 3; ++i) {
        auto *card = new kit::View(QRectF(0, 100 * i, 80, 80));
        // Starts unseen, so the final alpha of 1 can only come from the entrance.
        card->setAlpha(0);
        screen.view()->addSubview(card);
        cards << card;
    }
    // Negative until the completion runs, which lets the check at 1.07 s tell "not yet" from a
    // time.
    double completedAt = -1;
    const double start = clock_.now();
    screen.showViews(cards, [&] { completedAt = clock_.now() - start; });
    // Just short of the expected 1.08 s; the next step of 0.02 s goes to 1.09 s and so past it.
    clock_.advance(1.07);
    EXPECT_LT(completedAt, 0);
    clock_.advance(0.02);
    EXPECT_NEAR(completedAt, 1.08, 1e-6);
    for (kit::View *card : cards) {
        EXPECT_EQ(card->alpha(), 1);
        // The entrance must leave no shift or scaling behind, or later layout of the cards would
        // be off.
        EXPECT_EQ(card->transform(), QTransform());
    }
    bool noCards = false;
    screen.showViews({}, [&] { noCards = true; });
    // Runs what is due now without moving the time on: with no cards the completion must still
    // come, and without a delay.
    clock_.advance(0);
    EXPECT_TRUE(noCards);
}

namespace {

struct PlayedFiles : AudioManagerDelegate
{
    // Both recordings are called 1.mp3, so the folder is added to tell the languages apart, as in
    // "1.mp3@lesson_de".
    void didFinishPlayingFromFilePath(const QString &path) override { played << QFileInfo(path).fileName() + "@" + QFileInfo(path).dir().dirName(); }
    QStringList played;
};

} // namespace

TEST_F(ExerciseScreenBase, AWordPlaysInTheMotherLanguageThenTheTargetLanguageThenTheCompletionOnce)
{
    // Category 2 of German is downloaded; its audio lies in the downloads of each language.
    MultiLang::setTargetLanguage(2);
    const QString downloads = kit::AppPaths::documentsDirectory() + QStringLiteral("/Downloads/resources_");
    for (const char *folder : {"en/lessons_audio/lesson_en", "de/lessons_audio/lesson_de"})
        QDir().mkpath(downloads + QLatin1String(folder));
    // The tones last 0.4 s and 0.6 s, so both fit easily into the 3 s the clock runs below.
    ASSERT_FALSE(MediaFixtures::makeTone(downloads + QStringLiteral("en/lessons_audio/lesson_en/1.mp3"), 0.4).isNull());
    ASSERT_FALSE(MediaFixtures::makeTone(downloads + QStringLiteral("de/lessons_audio/lesson_de/1.mp3"), 0.6).isNull());
    EXPECT_EQ(LessonViewController::getMotherAudioPath(1), "lesson_en/1.mp3");
    EXPECT_EQ(LessonViewController::getTargetAudioPath(1), "lesson_de/1.mp3");
    // A null path, not an empty file name, is how a missing recording is told.
    EXPECT_TRUE(LessonViewController::getTargetAudioPath(999).isNull()) << "a word without a resource row";

    kit::AudioDevices::setEnabled(false);
    PlayedFiles files;
    AudioMng &audio = AudioMng::sharedInstance();
    audio.setDelegate(&files);
    CountingExercise &screen = place();
    // place() sets category 3, so the downloaded category has to be chosen after it.
    screen.setCategoryId(2);
    int completions = 0;
    screen.playMotherAndTargetAudioForWordId(1, &screen, [&completions] { ++completions; });
    clock_.advance(3);
    // The order matters as much as the files: mother language first, then the target language.
    EXPECT_EQ(files.played, QStringList({"1.mp3@lesson_en", "1.mp3@lesson_de"}));
    EXPECT_EQ(completions, 1);

    // Later audio neither plays the word again nor runs the completion again.
    screen.playIAPAudio(QStringLiteral("lesson_de/1.mp3"));
    clock_.advance(3);
    // Two files for the word and one for this call; a fourth would mean the sequence had started
    // again.
    EXPECT_EQ(files.played.size(), 3);
    EXPECT_EQ(completions, 1);
    // The audio manager outlives this test, while files and completions are locals. The delegate
    // and the finish block are cleared so that later audio cannot reach them.
    audio.setDelegate(nullptr);
    audio.setAudioAtPathFinishBlock({});
    kit::AudioDevices::setEnabled(true);
}
