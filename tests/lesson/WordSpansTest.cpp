// The spans of the words of an exercise's solution audio, and of the other word's in a reversed
// quiz: read from the sample course's audio_segment table (category 1 with A/B test 25) or found
// by recognising the file on the device (A/B test 24), and one word played from its span at 0.7
// of the rate on the virtual clock.

#include "server/ABTestSupport.h"
#include "store/StoreTestSupport.h"
#include "support/Deadline.h"
#include "support/SpokenAudio.h"

#include "lesson/LessonViewController.h"
#include "shell/ControllerManager.h"
#include "speech/AudioMng.h"
#include "speech/SiriFileSpeechRecognizer.h"
#include "speech/SpeechTargetLanguage.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/LanguageTable.h"
#include "store/schema/SQLite.h"

#include "kit/foundation/Device.h"
#include "kit/media/AudioDevices.h"
#include "kit/speech/SpeechAuthorization.h"
#include "kit/testing/VirtualClock.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"

#include <QRegularExpression>
#include <ostream>

// Readable failure messages for the spans the tests compare.
inline void PrintTo(const AudioSegment &span, std::ostream *out)
{
    *out << '[' << span.start() << " + " << span.duration() << " = " << span.end() << ']';
}
// Writes the recognised text in quotes, then hands the timing to the overload above. GoogleTest
// finds PrintTo by argument-dependent lookup, so both overloads stay outside the unnamed namespace
// below.
inline void PrintTo(const ResultSegment &segment, std::ostream *out)
{
    *out << '"' << segment.text().toStdString() << "\" ";
    PrintTo(segment.audioSegment(), out);
}

namespace {

// Sample-course sentences of category 1.
constexpr int kThisIsMyFriend = 5158; // 이 사람은 제 친구예요. (four words)
// Mostly plays the part of the other word, which is why the tests pass a total of 2 with word type
// 1.
constexpr int kSeeYouTomorrow = 5157; // 내일 봐요! (two words)
// An id that is expected to have no audio_segment rows. It stands in for the solution in one test
// and for the other word in another.
constexpr int kNoSuchWord = 99999;

// The least exercise that shows a question and loads its audio the way the exercises do: the
// other word's id and file first, then the solution's file.
class SpokenQuestionExercise : public LessonViewController
{
public:
    // Has to run before wordCount, which reads the label's text. place calls it for each screen it
    // makes.
    void showQuestion(int wordId)
    {
        question = new kit::Label(QRectF(10, 20, 280, 60));
        question->setText(MultiLang::getTargetTextForWordId(wordId));
        view()->addSubview(question);
    }
    // The words of the question as the word buttons count them.
    int wordCount() const
    {
        // Skipping empty parts matters because separators can touch or end the sentence: "이 사람은 제
        // 친구예요." splits at three spaces and the full stop, and the empty piece after the stop is
        // dropped, leaving 4.
        static const QRegularExpression separators(QStringLiteral("[ .,?!]"));
        return int(question->text().split(separators, Qt::SkipEmptyParts).size());
    }
    // The order of the setters matters. The reversed flag decides whether the other word's path is
    // kept at all, and its id has to be known when its spans are looked up, so both precede the
    // paths. Spans found in the table or in the cache are there when this returns; recognised ones
    // arrive later.
    void loadAudio(bool reversed, int otherWordId, const QString &otherPath, const QString &solutionPath)
    {
        setQuizReversed(reversed);
        setOtherWordId(otherWordId);
        setOtherAudioFilePath(otherPath);
        setSolutionAudioFilePath(solutionPath);
    }

    // Null until showQuestion has run. The tap test also uses it as the parent whose subviews are
    // the word buttons.
    kit::Label *question = nullptr;
};

// The spans as the content table holds them, each number rounded to single precision.
QList<AudioSegment> storedSpans(int language, int wordId)
{
    QList<AudioSegment> spans;
    // Ordering by rowid gives the rows in the order they were inserted. The tests compare this
    // list with a screen's spans element by element, so another order would fail even with equal
    // contents.
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        false, SQLStatement{QStringLiteral("SELECT start, duration FROM audio_segment WHERE language_id = ? AND word_id = ? ORDER BY rowid"),
                            {language, wordId}});
    for (const SQLRow &row : rows)
        spans << AudioSegment::audioSegmentWithStart(double(float(row.value("start").toDouble())),
                                                     double(float(row.value("duration").toDouble())));
    return spans;
}

// Drops the texts so that spans can be compared with table rows. A missing value and a present but
// empty list both come out empty, so a test that must tell them apart also checks has_value.
QList<AudioSegment> segmentsOf(const std::optional<QList<ResultSegment>> &spans)
{
    QList<AudioSegment> segments;
    if (spans)
        for (const ResultSegment &span : *spans)
            segments << span.audioSegment();
    return segments;
}

// Puts exercise screens into a real window on the sample course and drives time by hand. Each test
// picks the A/B tests with setTests, makes a screen with place, then calls loadAudio. The audio
// manager, controller manager, speech authorisation and language provider are shared by the whole
// process, so SetUp and TearDown both put them into a known state.
class WordSpans : public storetest::MigratedStoreTest
{
protected:
    // StoredWordSpans further down leaves this alone and so runs on the small fixture course
    // instead.
    bool onSampleCourse() const override { return true; }
    // The base class goes first because the language settings and the provider's lookups work on
    // the store it prepares.
    void SetUp() override
    {
        storetest::MigratedStoreTest::SetUp();
        // Keeps playback independent of the machine's sound hardware. TearDown switches the
        // devices on again for later tests.
        kit::AudioDevices::setEnabled(false);
        kit::SpeechAuthorization::reset();
        ControllerManager::sharedManager().resetForTesting();
        // The recognisers hear the current target language, as the app wires them at start-up.
        SpeechTargetLanguage::setProvider([] {
            // The target language is read on each call and not captured, so a test that changes it
            // later gets recognisers for the new language without registering another provider. A
            // language without an info row yields empty codes.
            const qint64 target = MultiLang::getTargetLanguage();
            const std::optional<LanguageInfo> info = Util::getInfoForLanguage(target);
            return SpeechTargetLanguage{qint32(target), info ? info->languageCode : QString(), info ? info->languageISOTagName : QString()};
        });
        // The starting pair is English to Korean. The recognition tests change the target to
        // English afterwards.
        MultiLang::setMotherLanguage(LanguageTable::kEnglish);
        MultiLang::setTargetLanguage(LanguageTable::kKorean);
    }
    // Unwinds in a fixed order: background recognitions finish while their screens still exist,
    // then the screens, their container and the window go, then the shared objects are reset, and
    // the store is taken down last.
    void TearDown() override
    {
        EXPECT_TRUE(waitForPendingWork(clock_));
        screens_.clear();
        container_.reset();
        window_.reset();
        AudioMng::sharedInstance().stopAudio();
        // Lets timers due within the next second of virtual time run before the shared managers
        // are reset, so they don't carry over into the next test.
        clock_.advance(1);
        ControllerManager::sharedManager().resetForTesting();
        SpeechTargetLanguage::setProvider(nullptr);
        kit::SpeechAuthorization::reset();
        kit::AudioDevices::setEnabled(true);
        storetest::MigratedStoreTest::TearDown();
    }
    // Sets both tests on each call, so a row in a table-driven loop doesn't inherit the choice of
    // the row before. The arguments come in the order table (25), recognition (24).
    static void setTests(bool table, bool recognition)
    {
        abtests::storeTest(25, table);
        abtests::storeTest(24, recognition);
    }
    // A screen of the category showing the sentence, placed in a container on a phone.
    SpokenQuestionExercise &place(int category, int wordId)
    {
        // The window and container are made on the first call. Later calls in the same test add
        // further screens to the same container.
        if (!window_) {
            window_ = std::make_unique<kit::Window>(kit::Device::Class::Phone);
            container_ = std::make_shared<kit::ViewController>();
            window_->setRootViewController(container_);
            window_->makeKeyAndVisible();
        }
        auto screen = std::make_shared<SpokenQuestionExercise>();
        screen->setQuizType(2);
        // The word_id here is what the solution's table spans are looked up by, not the audio
        // path: with kNoSuchWord the solution has no spans even when its path names a real file.
        screen->setQuizItem({{"id", "1"}, {"word_id", QString::number(wordId)}, {"quiz_type", "2"}, {"other_word_list", ""}, {"b", "0"}});
        screen->setCategoryId(category);
        screen->setLessonId(11);
        // Follows the usual containment order: register the child, add its view, then tell it that
        // the move is complete.
        container_->addChildViewController(screen);
        screen->view()->setFrame(QRectF(0, 0, 300, 465));
        container_->view()->addSubview(screen->view());
        screen->didMoveToParentViewController(container_.get());
        screen->showQuestion(wordId);
        // Keeps the screen alive until TearDown. The returned reference stays valid when the
        // vector grows, because growth moves the shared pointers and not the screens.
        screens_.push_back(screen);
        return *screen;
    }
    // The built-in Korean audio of a category-1 sentence.
    static QString koreanAudio(const SpokenQuestionExercise &screen, int wordId)
    {
        // The result is null when the media file isn't there, which the first test checks for
        // before it relies on either path.
        return screen.getPathForAudioName(LessonViewController::getTargetAudioPath(wordId));
    }
    // Lets running recognitions finish and their results reach the main thread.
    void finishRecognitions() { ASSERT_TRUE(waitForPendingWork(clock_)); }

    // Declared ahead of the window, container and screens. Members are destroyed in reverse order,
    // so the clock outlives them.
    kit::testing::VirtualClock clock_{QDateTime(QDate(2026, 3, 2), QTime(9, 0))};
    std::unique_ptr<kit::Window> window_;
    kit::ViewController::Ptr container_;
    std::vector<std::shared_ptr<SpokenQuestionExercise>> screens_;
};

} // namespace

// Turns on both A/B tests to show that the table takes precedence: with rows for both words,
// neither recogniser is created.
TEST_F(WordSpans, CategoryOneWithTheTableTestReadsBothWordsFromTheTableAndStartsNoRecogniser)
{
    setTests(true, true);
    SpokenQuestionExercise &screen = place(1, kThisIsMyFriend);
    const QString solution = koreanAudio(screen, kThisIsMyFriend);
    const QString other = koreanAudio(screen, kSeeYouTomorrow);
    ASSERT_FALSE(solution.isNull()) << "build the course media first";
    ASSERT_FALSE(other.isNull());
    screen.loadAudio(true, kSeeYouTomorrow, other, solution);

    EXPECT_EQ(screen.solutionAudioFilePath(), solution);
    EXPECT_EQ(screen.otherAudioFilePath(), other);
    const QList<AudioSegment> solutionRows = storedSpans(LanguageTable::kKorean, kThisIsMyFriend);
    // Makes sure there is something to compare; two empty lists would otherwise pass the next
    // check.
    ASSERT_EQ(solutionRows.size(), 4);
    EXPECT_EQ(segmentsOf(screen.solutionTextResultSegments()), solutionRows);
    EXPECT_EQ(segmentsOf(screen.otherTextResultSegments()), storedSpans(LanguageTable::kKorean, kSeeYouTomorrow));
    // Spans from the table carry timing only. Text comes with recognised spans, so a null text
    // here also shows where these came from.
    for (const ResultSegment &span : *screen.solutionTextResultSegments())
        EXPECT_TRUE(span.text().isNull());
    EXPECT_EQ(screen.solutionTextSiriFileSpeechRecognizer(), nullptr);
    EXPECT_EQ(screen.otherTextSiriFileSpeechRecognizer(), nullptr);
    EXPECT_EQ(screen.wordCount(), 4);
}

// Changes one condition at a time. Recognition stays off in all three rows, so spans can come from
// nowhere but the table, and playing succeeds exactly where spans exist.
TEST_F(WordSpans, TableSpansNeedCategoryOneAndTheTableTest)
{
    struct Row
    {
        const char *name;
        int category;
        bool table;
        bool expectSpans;
    };
    const Row rows[] = {
        {"category_one_with_the_test", 1, true, true},
        {"category_one_without_the_test", 1, false, false},
        {"another_category_with_the_test", 2, true, false},
    };
    for (const Row &row : rows) {
        setTests(row.table, false);
        SpokenQuestionExercise &screen = place(row.category, kThisIsMyFriend);
        screen.loadAudio(true, kSeeYouTomorrow, koreanAudio(screen, kSeeYouTomorrow), koreanAudio(screen, kThisIsMyFriend));
        EXPECT_EQ(screen.solutionTextResultSegments().has_value(), row.expectSpans) << row.name;
        EXPECT_EQ(screen.otherTextResultSegments().has_value(), row.expectSpans) << row.name;
        EXPECT_EQ(screen.playAudioSegmentAtIndex(0, 4, 0), row.expectSpans) << row.name;
    }
}

// Passes a valid id and file for the other word but leaves the quiz unreversed. The path setter
// then keeps nothing, while the solution loads and plays as usual.
TEST_F(WordSpans, TheOtherWordIsKeptOnlyInAReversedQuiz)
{
    setTests(true, false);
    SpokenQuestionExercise &screen = place(1, kThisIsMyFriend);
    const QString other = koreanAudio(screen, kSeeYouTomorrow);
    screen.loadAudio(false, kSeeYouTomorrow, other, koreanAudio(screen, kThisIsMyFriend));
    EXPECT_TRUE(screen.otherAudioFilePath().isNull());
    EXPECT_FALSE(screen.playAudioSegmentAtIndex(0, 2, 1)) << "type 1 never plays in a quiz that is not reversed";
    EXPECT_TRUE(screen.playAudioSegmentAtIndex(0, 4, 0));
}

// The two words are looked up independently. The solution's id has no rows although its audio file
// is real, and recognition is on but isn't used for it in category 1. The other word still gets
// its two spans.
TEST_F(WordSpans, ASolutionWithoutRowsHasNoSpansWhileTheOtherWordStillLoads)
{
    setTests(true, true);
    SpokenQuestionExercise &screen = place(1, kNoSuchWord);
    screen.loadAudio(true, kSeeYouTomorrow, koreanAudio(screen, kSeeYouTomorrow), koreanAudio(screen, kThisIsMyFriend));
    EXPECT_FALSE(screen.solutionTextResultSegments().has_value());
    EXPECT_EQ(screen.solutionTextSiriFileSpeechRecognizer(), nullptr) << "the solution does not fall back to recognition";
    EXPECT_EQ(segmentsOf(screen.otherTextResultSegments()), storedSpans(LanguageTable::kKorean, kSeeYouTomorrow));
    EXPECT_FALSE(screen.playAudioSegmentAtIndex(0, 4, 0));
    EXPECT_TRUE(screen.playAudioSegmentAtIndex(1, 2, 1));
}

// Playing needs three things: a known word type (0 for the solution, 1 for the other word), a
// total equal to that word's number of spans, and an index from 0 to total - 1. The total guards
// against playing the wrong stretch when the sentence and its spans were divided differently.
TEST_F(WordSpans, AWordPlaysOnlyWhenTheSpansMatchTheWordsAndTheIndexIsOneOfThem)
{
    setTests(true, false);
    SpokenQuestionExercise &screen = place(1, kThisIsMyFriend);
    screen.loadAudio(true, kSeeYouTomorrow, koreanAudio(screen, kSeeYouTomorrow), koreanAudio(screen, kThisIsMyFriend));
    ASSERT_EQ(screen.solutionTextResultSegments()->size(), 4);
    struct Row
    {
        const char *name;
        int index, total, type;
        bool plays;
    };
    // The solution has four spans and the other word two. So index 1 of 2 plays for type 1, while
    // index 1 of 4 is refused there, even though 4 would be right for type 0.
    const Row rows[] = {
        {"five_words_four_spans", 0, 5, 0, false},
        {"three_words_four_spans", 0, 3, 0, false},
        {"fourth_of_four", 3, 4, 0, true},
        {"first_of_four", 0, 4, 0, true},
        {"index_past_the_end", 4, 4, 0, false},
        {"negative_index", -1, 4, 0, false},
        {"other_word", 1, 2, 1, true},
        {"other_word_with_the_solutions_total", 1, 4, 1, false},
        {"unknown_word_type", 0, 4, 2, false},
    };
    AudioMng &audio = AudioMng::sharedInstance();
    for (const Row &row : rows) {
        // Clears the player left by the row before. Without this, the refused index 4 would still
        // find the player that first_of_four started.
        audio.stopAudio();
        EXPECT_EQ(screen.playAudioSegmentAtIndex(row.index, row.total, row.type), row.plays) << row.name;
        EXPECT_EQ(audio.audioSegmentPlayer() != nullptr, row.plays) << row.name;
    }
}

// Follows one word through its whole playback: the seek to its start, the slower rate, and the
// stop at its end, which the virtual clock makes exact.
TEST_F(WordSpans, OneWordPlaysFromItsStartAtSevenTenthsOfTheRateAndStopsAfterItsStretch)
{
    setTests(true, false);
    SpokenQuestionExercise &screen = place(1, kThisIsMyFriend);
    const QString solution = koreanAudio(screen, kThisIsMyFriend);
    screen.loadAudio(false, 0, QString(), solution);
    // The last word is used because its start lies after zero, so the position check below fails
    // if the player begins at the start of the file.
    const AudioSegment fourth = screen.solutionTextResultSegments()->at(3).audioSegment();
    ASSERT_GT(fourth.start(), 0);
    ASSERT_GT(fourth.duration(), 0);

    AudioMng &audio = AudioMng::sharedInstance();
    // Gets ordinary lesson audio going first, so that the null player after the word starts proves
    // it was stopped.
    screen.playIAPAudio(LessonViewController::getTargetAudioPath(kSeeYouTomorrow));
    ASSERT_TRUE(audio.getAudioPlayer() && audio.getAudioPlayer()->isPlaying());

    ASSERT_TRUE(screen.playAudioSegmentAtIndex(3, screen.wordCount(), 0));
    EXPECT_EQ(audio.getAudioPlayer(), nullptr) << "other lesson audio stops first";
    kit::AudioPlayer *player = audio.audioSegmentPlayer();
    ASSERT_TRUE(player);
    EXPECT_EQ(player->path(), solution);
    EXPECT_FLOAT_EQ(player->rate(), 0.7f);
    EXPECT_NEAR(player->currentTime(), fourth.start(), 1e-6);
    EXPECT_TRUE(player->isPlaying());

    // At 0.7 of the rate a span lasts longer on the clock than in the file: 0.35 s of audio takes
    // 0.35 / 0.7 = 0.5 s.
    const double stretch = fourth.duration() / 0.7;
    clock_.advance(stretch - 0.01);
    EXPECT_TRUE(player->isPlaying());
    // The position in the file advances by clock time times the rate, so 0.01 s before the end the
    // player is 0.007 s short of the span's end.
    EXPECT_NEAR(player->currentTime(), fourth.start() + (stretch - 0.01) * 0.7, 1e-3);
    // Moves from 0.01 s before the expected stop to 0.01 s after it, which pins the stop to that
    // window.
    clock_.advance(0.02);
    EXPECT_FALSE(player->isPlaying());
}

// The spans come from the table and don't depend on the file, so they are present here. The
// refusal comes from the playing step, which leaves no segment player behind.
TEST_F(WordSpans, AMissingAudioFileAnswersNo)
{
    setTests(true, false);
    SpokenQuestionExercise &screen = place(1, kThisIsMyFriend);
    screen.loadAudio(false, 0, QString(), kit::AppPaths::temporaryDirectory() + QStringLiteral("/gone.mp3"));
    ASSERT_TRUE(screen.solutionTextResultSegments().has_value());
    EXPECT_FALSE(screen.playAudioSegmentAtIndex(0, 4, 0));
    EXPECT_EQ(AudioMng::sharedInstance().audioSegmentPlayer(), nullptr);
}

// ---- Recognition (A/B test 24) on the device recogniser's English model ----

TEST_F(WordSpans, TheSolutionIsRecognisedThenTheOtherWordAndASecondScreenGetsItsSpansFromTheCache)
{
    // Replaces the fixture's Korean target, for which the device recogniser has no model in these
    // tests.
    MultiLang::setTargetLanguage(LanguageTable::kEnglish);
    setTests(false, true);
    const QString solution = testsupport::speakToWav(QStringLiteral("where is the train station"), QStringLiteral("solution.wav"));
    const QString other = testsupport::speakToWav(QStringLiteral("good morning"), QStringLiteral("other.wav"));
    ASSERT_FALSE(solution.isNull());
    ASSERT_FALSE(other.isNull());

    // Category 2 with the table test off leaves recognition as the one source of spans for both
    // words.
    SpokenQuestionExercise &first = place(2, kThisIsMyFriend);
    first.loadAudio(true, kSeeYouTomorrow, other, solution);
    ASSERT_NE(first.solutionTextSiriFileSpeechRecognizer(), nullptr);
    EXPECT_EQ(first.otherTextSiriFileSpeechRecognizer(), nullptr) << "the other word waits for the solution's spans";
    EXPECT_FALSE(first.solutionTextResultSegments().has_value());
    EXPECT_FALSE(first.playAudioSegmentAtIndex(0, 5, 0)) << "nothing plays until the spans arrive";

    // Repeats the drain because the work comes in two stages: the other word's recognition starts
    // once the solution's spans have arrived, so the first pass may end before the second result
    // is in.
    ASSERT_TRUE(waitFor([&] {
        finishRecognitions();
        return first.otherTextResultSegments().has_value();
    }));
    const std::optional<SpeechRecognitionResult> &heard = first.solutionTextSiriFileSpeechRecognizer()->recognitionResult();
    ASSERT_TRUE(heard.has_value());
    EXPECT_EQ(first.solutionTextResultSegments(), heard->segments());
    ASSERT_NE(first.otherTextSiriFileSpeechRecognizer(), nullptr);
    EXPECT_EQ(first.otherTextResultSegments(), first.otherTextSiriFileSpeechRecognizer()->recognitionResult()->segments());
    // The number of spans depends on what the model hears, so the checks take the count from the
    // result and don't assume the five spoken words.
    const int spans = int(first.solutionTextResultSegments()->size());
    ASSERT_GT(spans, 0);
    EXPECT_TRUE(first.playAudioSegmentAtIndex(spans - 1, spans, 0));
    EXPECT_FALSE(first.playAudioSegmentAtIndex(0, spans + 1, 0));

    // Loads the same two files on a new screen and checks at once, with no wait in between. Both
    // sets of spans must therefore be in place when loadAudio returns.
    SpokenQuestionExercise &second = place(2, kThisIsMyFriend);
    second.loadAudio(true, kSeeYouTomorrow, other, solution);
    EXPECT_EQ(second.solutionTextResultSegments(), first.solutionTextResultSegments()) << "answered inside the setter";
    EXPECT_EQ(second.otherTextResultSegments(), first.otherTextResultSegments());
}

// In category 1 the two words differ when rows are missing: the solution goes without spans, but
// the other word falls back to recognition if that test is on.
TEST_F(WordSpans, InCategoryOneTheOtherWordWithoutRowsIsRecognised)
{
    MultiLang::setTargetLanguage(LanguageTable::kEnglish);
    setTests(true, true);
    const QString other = testsupport::speakToWav(QStringLiteral("good morning"), QStringLiteral("other.wav"));
    ASSERT_FALSE(other.isNull());
    SpokenQuestionExercise &screen = place(1, kThisIsMyFriend);
    // This test never creates the solution file, which doesn't matter because the solution's spans
    // are read from the table by word id.
    screen.loadAudio(true, kNoSuchWord, other, kit::AppPaths::temporaryDirectory() + QStringLiteral("/solution.mp3"));
    EXPECT_EQ(segmentsOf(screen.solutionTextResultSegments()), storedSpans(LanguageTable::kEnglish, kThisIsMyFriend));
    EXPECT_EQ(screen.solutionTextSiriFileSpeechRecognizer(), nullptr);
    ASSERT_NE(screen.otherTextSiriFileSpeechRecognizer(), nullptr);
    ASSERT_TRUE(waitFor([&] {
        finishRecognitions();
        return screen.otherTextResultSegments().has_value();
    }));
    EXPECT_EQ(screen.otherTextResultSegments(), screen.otherTextSiriFileSpeechRecognizer()->recognitionResult()->segments());
}

// The other word's recognition depends on the solution's spans. Each row stops the solution for a
// different reason, and the other word must then stay without a recogniser and without spans.
TEST_F(WordSpans, WithoutSpansFromRecognitionNothingPlaysAndTheOtherWordIsNeverRecognised)
{
    struct Row
    {
        const char *name;
        int target;
        bool recognition;
        bool authorised;
        bool readableFile;
    };
    // Each row breaks a single condition: the A/B test, the language model, the permission or the
    // file. With everything else in order, the failure can be put down to that one cause.
    const Row rows[] = {
        {"neither_test", LanguageTable::kEnglish, false, true, true},
        {"no_model_for_the_target_language", LanguageTable::kKorean, true, true, true},
        {"recognition_not_authorised", LanguageTable::kEnglish, true, false, true},
        {"unreadable_file", LanguageTable::kEnglish, true, true, false},
    };
    const QString spoken = testsupport::speakToWav(QStringLiteral("good morning"), QStringLiteral("spoken.wav"));
    ASSERT_FALSE(spoken.isNull());
    for (const Row &row : rows) {
        MultiLang::setTargetLanguage(row.target);
        setTests(false, row.recognition);
        // Set for each row, so the denied status doesn't reach the unreadable_file row after it.
        kit::SpeechAuthorization::setSpeechRecognitionStatus(row.authorised ? kit::SpeechAuthorization::Status::Authorized
                                                                            : kit::SpeechAuthorization::Status::Denied);
        SpokenQuestionExercise &screen = place(2, kThisIsMyFriend);
        const QString solution = row.readableFile ? spoken : kit::AppPaths::temporaryDirectory() + QStringLiteral("/missing.wav");
        // The other word's file is the readable recording in all rows, so its missing spans are
        // due to the solution and not to its own audio.
        screen.loadAudio(true, kSeeYouTomorrow, spoken, solution);
        finishRecognitions();
        EXPECT_FALSE(screen.solutionTextResultSegments().has_value()) << row.name;
        EXPECT_FALSE(screen.otherTextResultSegments().has_value()) << row.name;
        EXPECT_EQ(screen.otherTextSiriFileSpeechRecognizer(), nullptr) << row.name;
        EXPECT_FALSE(screen.playAudioSegmentAtIndex(0, 2, 0)) << row.name;
        EXPECT_FALSE(screen.playAudioSegmentAtIndex(0, 2, 1)) << row.name;
    }
}

// ---- Rows the table should not hold ----

namespace {

// The store's fixture course with extra audio_segment rows written into its copy.
class StoredWordSpans : public storetest::MigratedStoreTest
{
protected:
    // Adds the rows before the content database is opened again. The base class has to run first,
    // since it fills in resources_, the folder that holds this test's copy.
    void SetUp() override
    {
        storetest::MigratedStoreTest::SetUp();
        const QString path = resources_ + QLatin1Char('/') + ZivSQLiteHelper::contentDatabaseFileName();
        QString error;
        sqlite3 *db = sqlite::openKeyed(path, ZivSQLiteHelper::kPassphrase, sqlite::OpenMode::ReadWrite, &error);
        ASSERT_TRUE(db) << qPrintable(error);
        // The columns are language, word, start and duration. Word 53 has two rows for language 2,
        // deliberately not sorted by start, and one for language 3 that must be left out.
        const char *rows[] = {
            "(2, 50, 'soon', 0.3)", "(2, 51, NULL, 0.2)", "(2, 52, 0.1, 0.2)", "(2, 52, 0.3, '')",
            "(2, 53, 0.5, 0.25)",   "(2, 53, 0.0, 0.5)",  "(3, 53, 9.0, 9.0)",  "(2, 54, 'inf', 0.2)",
        };
        // The values go into the statement as SQL literals, so text, NULL and the empty string are
        // stored as such and reach the reader unconverted.
        for (const char *values : rows)
            ASSERT_TRUE(sqlite::run(db, SQLStatement{QStringLiteral("INSERT INTO audio_segment VALUES %1").arg(QLatin1String(values)), {}}));
        sqlite3_close(db);
        // Reopening starts a new content cache.
        ASSERT_TRUE(ZivSQLiteHelper::initializeSQLiteDBForUser(false));
        // Selects the language that the added rows belong to, apart from the one stray row for
        // language 3.
        MultiLang::setTargetLanguage(2);
    }
};

} // namespace

// Reading is all or nothing. Word 52 has a good row (0.1, 0.2) and one with an empty duration, and
// gets no spans at all; a shortened list would no longer line up with the words. Word 53 keeps its
// stored order, 0.5 before 0.0.
TEST_F(StoredWordSpans, RowsAreReadInTheirOrderAndAnyUnreadableNumberGivesNoSpans)
{
    struct Row
    {
        const char *name;
        int wordId;
        QList<AudioSegment> spans;
        bool known;
    };
    const Row rows[] = {
        {"text_start", 50, {}, false},
        {"null_start", 51, {}, false},
        {"one_good_row_one_empty_duration", 52, {}, false},
        {"infinite_start", 54, {}, false},
        {"no_rows", 55, {}, false},
        {"rows_in_table_order_of_the_target_language", 53,
         {AudioSegment::audioSegmentWithStart(0.5, 0.25), AudioSegment::audioSegmentWithStart(0.0, 0.5)}, true},
    };
    for (const Row &row : rows) {
        // The lookup is static and takes its language from MultiLang, so no screen is needed here.
        const std::optional<QList<ResultSegment>> spans = LessonViewController::getDatabaseAudioSegmentsForWordId(row.wordId);
        EXPECT_EQ(spans.has_value(), row.known) << row.name;
        EXPECT_EQ(segmentsOf(spans), row.spans) << row.name;
    }
}

// Pins the rounding that storedSpans repeats. If the reader kept full double precision, the exact
// comparisons in the tests above could fail.
TEST_F(StoredWordSpans, NumbersAreRoundedToSinglePrecision)
{
    MultiLang::setTargetLanguage(1);
    const std::optional<QList<ResultSegment>> spans = LessonViewController::getDatabaseAudioSegmentsForWordId(4);
    ASSERT_TRUE(spans.has_value());
    ASSERT_EQ(spans->size(), 2);
    const AudioSegment second = spans->at(1).audioSegment();
    // 0.4 has no exact binary form, so its single-precision value widened to double differs from
    // the double 0.4. The pair of checks shows that the rounding really took place; 0.25 is exact
    // in both and couldn't show it.
    EXPECT_EQ(second.start(), double(0.4f));
    EXPECT_NE(second.start(), 0.4);
    EXPECT_EQ(second.duration(), double(0.25f));
    // The end is the sum of the two rounded numbers, added in double precision and not rounded
    // again.
    EXPECT_EQ(second.end(), double(0.4f) + double(0.25f));
}

// Goes through the word button itself: a tap has to pass the button's index and the sentence's
// word count on to the player, and the button pulses only if the word plays.
TEST_F(WordSpans, ATappedWordButtonPlaysItsSpanAndPulses)
{
    setTests(true, false);
    struct Row
    {
        const char *name;
        bool reversed;
        bool plays;
    };
    for (const Row &row : {Row{"target_sentence", false, true}, Row{"mother_sentence", true, false}}) {
        SpokenQuestionExercise &screen = place(1, kThisIsMyFriend);
        // Both rows load unreversed at first, so their buttons are built under the same
        // conditions.
        screen.loadAudio(false, kSeeYouTomorrow, koreanAudio(screen, kSeeYouTomorrow), koreanAudio(screen, kThisIsMyFriend));
        const QString sentence = screen.question->text();
        screen.setTranslationTargetText(sentence);
        screen.loadTranslateButtonsData();
        screen.createTranslateButtonFromTarget(sentence, screen.question);
        ASSERT_EQ(screen.dictionaryWordsCount(), 4) << row.name;
        kit::Button *last = nullptr;
        // Button tags count words from zero, so tag 3 is the fourth and last word of the sentence.
        for (kit::View *view : screen.question->subviews())
            if (auto *button = qobject_cast<kit::Button *>(view); button && button->tag() == 3)
                last = button;
        ASSERT_TRUE(last) << row.name;
        // Removes the segment player the first row started, which would otherwise make the second
        // row look as if it had played.
        AudioMng::sharedInstance().stopAudio();
        // Reverses the quiz after the buttons exist, so the rows differ just in what the tap
        // finds.
        if (row.reversed)
            screen.loadAudio(true, kSeeYouTomorrow, koreanAudio(screen, kSeeYouTomorrow), koreanAudio(screen, kThisIsMyFriend));
        screen.onWordTap(last);
        EXPECT_EQ(AudioMng::sharedInstance().audioSegmentPlayer() != nullptr, row.plays) << row.name;
        clock_.advance(0.15); // growing: the model holds the pulse's scale
        // The horizontal scale. The pulse widens the button by 4 units whatever its size: a button
        // 80 wide grows to 1 + 4 / 80 = 1.05. When nothing plays, the scale stays exactly 1.
        const double scale = last->transform().m11();
        if (row.plays)
            EXPECT_NEAR(scale, 1 + 4 / last->bounds().width(), 1e-6) << row.name;
        else
            EXPECT_EQ(scale, 1) << row.name;
        // By now 0.75 s have passed since the tap, enough for the pulse to grow and shrink back to
        // the plain scale.
        clock_.advance(0.6);
        EXPECT_EQ(last->transform().m11(), 1) << row.name;
    }
}
