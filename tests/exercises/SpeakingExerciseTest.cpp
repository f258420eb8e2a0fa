// The speaking exercise: the device recogniser hearing espeak-ng's voice, the cloud recogniser
// talking to a speech service on 127.0.0.1, no recogniser at all, and the factory's choices.

#include "SpeakingPage.h"
#include "support/Deadline.h"
#include "support/LogCapture.h"
#include "support/LoopbackSpeechService.h"
#include "support/SpokenAudio.h"

#include "exercises/LessonRViewController.h"
#include "exercises/LessonT1ViewController.h"
#include "exercises/LessonT2ViewController.h"
#include "server/Profile.h"
#include "speech/Authorization.h"
#include "speech/SiriRecognizer.h"
#include "speech/SpeechRecognizer.h"
#include "speech/SpeechTargetLanguage.h"
#include "store/PreferencesManager.h"
#include "store/Util.h"
#include "toolkit/text/StringIOUtilities.h"

#include "kit/animation/BasicAnimation.h"
#include "kit/controls/Button.h"
#include "kit/foundation/AppPaths.h"
#include "kit/images/ImageView.h"
#include "kit/layers/PulsingHaloLayer.h"
#include "kit/speech/MicrophoneInput.h"
#include "kit/speech/SpeechAuthorization.h"
#include "kit/testing/Driver.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <cmath>

using namespace exercisetest;
using Device = kit::Device::Class;

namespace {

// ---- The device recogniser, for Spanish and Arabic learners of English ----

class SpeakingOnDevice : public SpeakingExercise, public ::testing::WithParamInterface<qint64>
{
protected:
    // The parameter is the learner's mother tongue, and English stays the target throughout. The
    // base fixture is set up first, so the language pair is chosen on top of what it prepared.
    void SetUp() override
    {
        SpeakingExercise::SetUp();
        useTarget(GetParam(), LanguageTable::kEnglish);
    }
    // The false argument selects the mother-tongue side of the word; tests that want the target
    // side pass true. The expected translation therefore follows the parameter, Spanish or Arabic,
    // without being spelled out here.
    QString motherText() const { return QuizWord::field(kSpeakingWord, false, QStringLiteral("text")); }
};

// Follows a correct answer from page load to the end of the page. The clock is stepped by hand, so
// each group of checks belongs to a moment counted from the final result.
TEST_P(SpeakingOnDevice, TheExpectedSentenceMatchesAndRevealsTheTranslation)
{
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen) << "the factory makes the speaking exercise while online with its test on";
    MainLessonViewController *page = container();
    EXPECT_EQ(title(page), localized("LESSON_R_TITLE"));
    EXPECT_EQ(screen->defaultLabelQuestion()->text(), QString()) << "the phrase lies in its word buttons";
    EXPECT_EQ(screen->correctMotherItem(), QStringLiteral("A coffee, please."));
    EXPECT_EQ(lastPlayed(), screen->getPathForAudioName(screen->audioFilePath())) << "the phrase plays as the page appears";

    // The helper presses, plays the file as microphone input and returns the partial texts heard
    // on the way. By the time it returns the final result has been counted, which is why the tries
    // can be read before the clock moves again.
    const QStringList partials = say(screen, spoken(QStringLiteral("A coffee, please."), QStringLiteral("coffee.wav")));
    EXPECT_FALSE(partials.isEmpty()) << "partial results while speaking";
    // A page starts with three tries and a final result uses one even when it is right, so 3
    // becomes 2.
    EXPECT_EQ(screen->recordTries(), 2);
    clock_.advance(0.35);
    EXPECT_EQ(title(page), localized("Match"));
    // Case is levelled before comparing. The expected text has no comma or full stop, so the label
    // holds what was recognised and not the stored phrase "A coffee, please."
    EXPECT_EQ(screen->labelUserInput()->text().toLower(), QStringLiteral("a coffee please"));
    EXPECT_EQ(screen->labelUserInput()->textColor(), screen->correctAnswerTextColor());
    EXPECT_DOUBLE_EQ(screen->buttonRecord()->alpha(), 0.0);
    EXPECT_DOUBLE_EQ(screen->buttonSkip()->alpha(), 0.0);
    EXPECT_FALSE(screen->buttonSkip()->isEnabled());
    EXPECT_TRUE(page->buttonContinue()->isEnabled());
    // 0.35 + 0.8 puts the clock at 1.15 s after the answer, just short of the 1.2 s change. The
    // next step of 0.6 s reaches 1.75 s, well past it, so the two checks enclose the moment of the
    // switch.
    clock_.advance(0.8);
    EXPECT_NE(screen->labelUserInput()->text(), motherText()) << "the translation follows 1.2 s after the answer";
    clock_.advance(0.6);
    EXPECT_EQ(screen->labelUserInput()->text(), motherText());
    EXPECT_EQ(screen->labelUserInput()->textColor(), screen->correctAnswerTextColor());

    // Continue moves on without a check: the lesson ends with every life.
    tapButton();
    // The two flags differ on purpose: a match leaves the quiz without a completed check, while
    // the page still counts as done and can be left.
    EXPECT_FALSE(screen->isQuizCompleted()) << "no check ran";
    EXPECT_TRUE(page->isQuizDone());
    EXPECT_EQ(manager().currentLivesCount(), 5);
}

// Covers a first wrong answer with tries left. The page goes through three stages: the title
// changes, then the words are coloured, then the button comes back. The checks at 0.35 s, 1.0 s
// and 1.4 s each look at one of them.
TEST_P(SpeakingOnDevice, AWrongSentenceMarksTheWordsAndLetsTheLearnerTryAgain)
{
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen);
    say(screen, spoken(QStringLiteral("A tea, please."), QStringLiteral("tea.wav")));
    EXPECT_EQ(screen->recordTries(), 2);
    EXPECT_FALSE(container()->buttonContinue()->isEnabled());
    EXPECT_FALSE(screen->buttonRecord()->isEnabled()) << "until the words are marked";
    clock_.advance(0.35);
    EXPECT_EQ(title(container()), localized("Try again"));
    EXPECT_EQ(screen->labelUserInput()->textColor(), QColor(Qt::white));
    clock_.advance(0.65);
    // The phrase is "A coffee, please." and "A tea, please." is heard: the first and last words
    // agree and only the middle one is marked wrong. Punctuation does not count against a word.
    const QList<MarkedWord> expected{{"a", true}, {"tea", false}, {"please", true}};
    // The marks are read back from the label by colour: the correct-answer colour passed in tells
    // right words from wrong ones. The loop below lowers the case so that the recogniser's capital
    // letters do not matter.
    QList<MarkedWord> marked = markedWords(screen->labelUserInput(), screen->correctAnswerTextColor());
    for (MarkedWord &word : marked)
        word.word = word.word.toLower();
    EXPECT_EQ(marked, expected);
    clock_.advance(0.4);
    EXPECT_TRUE(screen->buttonRecord()->isEnabled());
    EXPECT_DOUBLE_EQ(screen->buttonRecord()->alpha(), 1.0);
    EXPECT_DOUBLE_EQ(screen->labelUserInput()->alpha(), 1.0);
    EXPECT_TRUE(screen->buttonSkip()->isEnabled());
}

// The tries fall 2, 1, 0 over the three attempts, and Continue opens only with the last. Running
// out of tries must be treated as a pass, or a learner whose voice is not understood would lose a
// life.
TEST_P(SpeakingOnDevice, ThreeWrongAttemptsEndThePageAsCorrectWithoutCostingALife)
{
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen);
    const QString wav = spoken(QStringLiteral("A tea, please."), QStringLiteral("tea.wav"));
    for (int attempt = 1; attempt <= 3; ++attempt) {
        say(screen, wav);
        EXPECT_EQ(screen->recordTries(), 3 - attempt);
        // Long enough for the marking to end and the record button to be enabled again, which the
        // next pass needs before it can press. On the third pass it also covers the change to the
        // translation.
        clock_.advance(2.5);
        EXPECT_EQ(container()->buttonContinue()->isEnabled(), attempt == 3) << attempt;
    }
    EXPECT_EQ(screen->labelUserInput()->text(), motherText());
    EXPECT_DOUBLE_EQ(screen->buttonRecord()->alpha(), 0.0);
    // Unlike after a match, the button here runs a Check, so the quiz becomes completed. The lives
    // are read 3 s later, once the outcome of that Check has had time to show.
    tapButton();
    EXPECT_TRUE(screen->isQuizCompleted()) << "the Check ran";
    clock_.advance(3);
    EXPECT_EQ(manager().currentLivesCount(), 5);
}

// The lambda gives the cases readable names. It calls everything that is not Arabic "spanish", so
// a third language needs its own name: GoogleTest does not accept two cases with the same one.
INSTANTIATE_TEST_SUITE_P(Mothers, SpeakingOnDevice, ::testing::Values(LanguageTable::kSpanish, LanguageTable::kArabic),
                         [](const auto &row) { return row.param == LanguageTable::kArabic ? std::string("arabic") : std::string("spanish"); });

TEST_F(SpeakingExercise, APressOfHalfASecondOrLessNeverRecords)
{
    useTarget(LanguageTable::kSpanish, LanguageTable::kEnglish);
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen);
    // A sentence that would match is ready at the microphone. Had the press recorded anything, the
    // label and the tries would show it, so silence cannot be the reason for the empty result.
    kit::MicrophoneInput::setTestInputFile(spoken(QStringLiteral("A coffee, please."), QStringLiteral("coffee.wav")));
    kit::testing::Driver driver(*window());
    // 0.4 s is under the half second a press must last. The start that was due at 0.5 s has to be
    // dropped on release, and the later clock steps run well past that moment to prove it.
    driver.longPress(screen->buttonRecord(), 0.4);
    clock_.advance(0.3);
    ASSERT_TRUE(waitForPendingWork(clock_));
    clock_.advance(2);
    EXPECT_FALSE(screen->isRecording());
    EXPECT_TRUE(screen->labelUserInput()->text().isEmpty()) << "the recogniser never started";
    EXPECT_EQ(screen->recordTries(), 3);
    EXPECT_DOUBLE_EQ(screen->recordTapErrorView()->alpha(), 1.0) << "the hold hint";
    EXPECT_TRUE(screen->buttonRecord()->isEnabled());

    // The next press hides the hint again.
    driver.touchDown(driver.centerOf(screen->buttonRecord()));
    // A quarter of a second is enough for the hint to fade but too short to start recording, so
    // the touch below can be released without leaving a result to wait for.
    clock_.advance(0.25);
    EXPECT_DOUBLE_EQ(screen->recordTapErrorView()->alpha(), 0.0);
    driver.touchUp(driver.centerOf(screen->buttonRecord()));
}

// Measured from the tap, its delayed start is due at 0.5 s. The long press begins at 0.2 s and its
// own start is due at 0.7 s, so two starts fall inside a single hold.
TEST_F(SpeakingExercise, ATapThenAPressRecordsOnceTheRestartHasCancelledTheTapsRecording)
{
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen);
    const QString wav = spoken(QStringLiteral("A coffee, please."), QStringLiteral("coffee.wav"));
    kit::MicrophoneInput::setTestInputFile(wav);
    kit::testing::Driver driver(*window());
    const QPointF at = driver.centerOf(screen->buttonRecord());
    driver.touchDown(at);
    driver.touchUp(at);
    clock_.advance(0.2);
    // The tap's delayed start, 0.3 s into this press, records; the press's own start 0.2 s later
    // cancels that recording and starts again.
    hold(screen, LessonRViewController::kHoldDelay + testsupport::audioDuration(wav) + 0.3);
    // The cancelled recording must not report a result of its own. If it did, two tries would be
    // gone and the count would be 1.
    EXPECT_EQ(screen->recordTries(), 2) << "one final result";
    clock_.advance(0.35);
    EXPECT_EQ(title(container()), localized("Match"));
}

// ---- Without a recogniser ----

struct RefusalCase
{
    // Becomes the last part of the test's name, so it may hold only letters, digits and
    // underscores and must differ from row to row.
    const char *name;
    kit::SpeechAuthorization::RecordPermission record;
    qint64 target;
};

class SpeakingWithoutRecognizer : public SpeakingExercise, public ::testing::WithParamInterface<RefusalCase> {};

// Without permission no recogniser is made, and the page must stay usable all the same. Pressing
// twice shows that the first refusal leaves the second press behaving the same way.
TEST_P(SpeakingWithoutRecognizer, EveryPressShowsTheHintAndSkipStillLeads)
{
    useTarget(LanguageTable::kEnglish, GetParam().target);
    kit::SpeechAuthorization::setRecordPermission(GetParam().record);
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen);
    kit::testing::Driver driver(*window());
    for (int press = 0; press < 2; ++press) {
        // 1.5 s is far beyond the half second needed to record, so the hint that appears comes
        // from the missing recogniser and not from a short press.
        driver.longPress(screen->buttonRecord(), 1.5);
        clock_.advance(0.3);
        EXPECT_EQ(screen->speechRecognizer(), nullptr);
        EXPECT_DOUBLE_EQ(screen->recordTapErrorView()->alpha(), 1.0) << press;
        EXPECT_FALSE(screen->isRecording());
    }
    EXPECT_TRUE(screen->imageViewNuanceLogo()->isHidden());
    driver.tap(screen->buttonSkip());
    clock_.advance(2);
    EXPECT_TRUE(currentScreen<LessonT1ViewController>() != nullptr) << "the page comes back as a token exercise";
}

INSTANTIATE_TEST_SUITE_P(Refusals, SpeakingWithoutRecognizer, ::testing::Values(
    RefusalCase{"microphone_refused", kit::SpeechAuthorization::RecordPermission::Denied, LanguageTable::kEnglish}),
    [](const auto &row) { return std::string(row.param.name); });

// Skipping sets a flag for the rest of the lesson. The word and the page number stay the same:
// only the kind of exercise changes, and the learner does not jump ahead.
TEST_F(SpeakingExercise, SkipBringsThePageBackAsATokenExerciseUntilTheLessonEnds)
{
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen);
    kit::testing::Driver driver(*window());
    driver.tap(screen->buttonSkip());
    clock_.advance(2);
    EXPECT_TRUE(manager().noMic());
    auto *tokens = currentScreen<LessonT1ViewController>();
    ASSERT_TRUE(tokens);
    EXPECT_EQ(tokens->wordId(), kSpeakingWord);
    EXPECT_EQ(manager().getCurrentPage(), kSpeakingPage);
    // The page was replaced by the skip, so the current container is asked for again here.
    // Completing the lesson is what clears the flag; without that, speaking pages would stay away
    // in the lessons that follow.
    currentContainer()->goLessonComplete();
    EXPECT_FALSE(manager().noMic()) << "the next lesson may speak again";
}

// ---- The cloud recogniser ----

class SpeakingInTheCloud : public SpeakingExercise
{
protected:
    // The false argument turns the device recogniser's test off, which leaves the cloud as the way
    // to listen. Address and key must be stored before the record button is pressed, since the
    // press makes the recogniser.
    void useCloud(qint64 mother, qint64 target)
    {
        useTarget(mother, target, false);
        // The service's address and key as the A/B tests give them.
        abtests::storeTest(14, true, service.url());
        abtests::storeTest(15, true, QString(128, QLatin1Char('k')));
    }
    // Holds for a second and a half of speech, then waits for the service's answer.
    void speak(LessonRViewController *screen, const QByteArray &json, int status = 200)
    {
        // The reply has to be in place before the hold, because the request may reach the service
        // as soon as the button is released.
        service.setReply(status, json);
        // The spoken word is made once and kept for later calls in the same test. What it says has
        // no influence on the outcome, which comes entirely from the scripted reply.
        kit::MicrophoneInput::setTestInputFile(wav_.isEmpty() ? (wav_ = spoken(QStringLiteral("hola"), QStringLiteral("hola.wav"))) : wav_);
        // Both counts are taken before the press so that the wait can tell this attempt from
        // earlier ones in the same test.
        const int tries = screen->recordTries();
        const qsizetype requests = service.requests.size();
        hold(screen, 1.5);
        // A new request alone is not enough, because its answer may still be on the way. A used
        // try shows that the answer was handled. An offline error uses none, so the enabled record
        // button is accepted as the sign there.
        ASSERT_TRUE(settleOn(clock_, [&] { return service.requests.size() > requests && (screen->recordTries() != tries || screen->buttonRecord()->isEnabled()); })) << "the service answered";
        clock_.advance(0.35);
    }
    // GoogleTest makes a fresh fixture for each test, so recorded requests, held replies and the
    // kept audio file never carry over from one test to another.
    LoopbackSpeechService service;
    QString wav_;
};

// The cloud may send several readings of one recording. When the best one fails and another
// passes, the page accepts the answer with a softer title and colour, and it takes a Check to
// finish it.
TEST_F(SpeakingInTheCloud, AFailingBestTextWithAPassingAlternativeIsAlmostRight)
{
    useCloud(LanguageTable::kEnglish, LanguageTable::kSpanish);
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->imageViewNuanceLogo()->isHidden()) << "until a press makes the cloud recogniser";
    // "té" in place of "café" makes the best text fail. The first alternative repeats that text
    // and fails too, so the second has to be reached before the answer passes.
    speak(screen, R"({"transcription": "un té por favor", "alternatives": ["un té por favor", "un café por favor"]})");
    ASSERT_TRUE(screen->speechRecognizer());
    EXPECT_EQ(screen->speechRecognizer()->type(), SpeechRecognizer::kTypeCloud);
    EXPECT_EQ(title(container()), localized("LESSON_ALMOST_CORRECT"));
    // The label shows the alternative that passed and not the service's best text, so the learner
    // sees the phrase that was accepted.
    EXPECT_EQ(screen->labelUserInput()->text(), QStringLiteral("un café por favor"));
    EXPECT_EQ(screen->labelUserInput()->textColor(), screen->almostAnswerColor());
    EXPECT_TRUE(container()->buttonContinue()->isEnabled()) << "for a Check";
    // Hidden and transparent are separate states: the press unhides the mark and the answer fades
    // it. Checking only one of them would miss a mark that was never shown.
    EXPECT_DOUBLE_EQ(screen->imageViewNuanceLogo()->alpha(), 0.0) << "shown for the cloud, faded with the answer";
    EXPECT_FALSE(screen->imageViewNuanceLogo()->isHidden());
    clock_.advance(2);
    EXPECT_EQ(screen->labelUserInput()->text(), QStringLiteral("A coffee, please."));
    tapButton();
    EXPECT_TRUE(screen->isQuizCompleted());
    EXPECT_TRUE(screen->getTolerance() == false);
    clock_.advance(3);
    EXPECT_EQ(manager().currentLivesCount(), 5);
}

// Counts the tries down through three kinds of error: a failed status, unreadable JSON, and valid
// JSON without a transcription. They go 3, 2, 1, 0, and Continue opens at 0.
TEST_F(SpeakingInTheCloud, AnOnlineErrorCostsATryAndLaterSpeakingPagesBecomeTokenPages)
{
    useCloud(LanguageTable::kEnglish, LanguageTable::kSpanish);
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen);
    speak(screen, "{}", 500);
    EXPECT_EQ(screen->recordTries(), 2);
    EXPECT_TRUE(manager().noMic());
    EXPECT_TRUE(screen->buttonRecord()->isEnabled()) << "this page stays usable";
    EXPECT_FALSE(screen->isRecording());
    // The factory is asked for the same page again without showing it. The flag set by the error
    // turns the new one into a token page, while the speaking page already on screen keeps
    // working.
    const kit::ViewController::Ptr later = manager().getLessonViewControllerForCategory(kCafeCategory, 1, kSpeakingPage);
    EXPECT_TRUE(qobject_cast<LessonT1ViewController *>(later.get()));

    // Broken JSON is an error too; the third error uses up the tries and opens the way on.
    speak(screen, "{ broken");
    EXPECT_EQ(screen->recordTries(), 1);
    EXPECT_FALSE(container()->buttonContinue()->isEnabled());
    // The reply arrives with status 200 and parses, but it has no transcription field. That counts
    // as an error, unlike a transcription that is present and empty.
    speak(screen, "{}");
    EXPECT_EQ(screen->recordTries(), 0);
    EXPECT_TRUE(container()->buttonContinue()->isEnabled());

    // Another attempt has no try left: its wrong answer ends the page instead of taking the way
    // on away again.
    speak(screen, R"({"transcription": "un té por favor", "alternatives": []})");
    EXPECT_TRUE(container()->buttonContinue()->isEnabled());
    // With the tries used up, the wrong answer ends as the last of three does: the translation
    // replaces the text and the record button fades out.
    clock_.advance(2);
    EXPECT_EQ(screen->labelUserInput()->text(), QStringLiteral("A coffee, please."));
    EXPECT_DOUBLE_EQ(screen->buttonRecord()->alpha(), 0.0);
}

// An empty transcription is a proper result and not an error: it costs a try and asks for another
// attempt, but does not turn the microphone off.
TEST_F(SpeakingInTheCloud, AnEmptyAnswerMarksNothingAndFreesTheButtonAtOnce)
{
    useCloud(LanguageTable::kEnglish, LanguageTable::kSpanish);
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen);
    speak(screen, R"({"transcription": "", "alternatives": []})");
    EXPECT_EQ(screen->recordTries(), 2);
    EXPECT_EQ(title(container()), localized("Try again"));
    // Together with the 0.35 s inside the helper this is 0.95 s after the answer. There are no
    // words to colour, so the button need not wait for the marking stage that a wrong sentence
    // goes through.
    clock_.advance(0.6);
    EXPECT_TRUE(screen->buttonRecord()->isEnabled());
    EXPECT_TRUE(screen->labelUserInput()->text().isEmpty());
}

// The order matters: the request must have reached the service, then the learner leaves, and only
// then is the reply let go. Releasing it earlier would test an ordinary answer.
TEST_F(SpeakingInTheCloud, SkipWhileTheServiceIsStillAnsweringLeavesThatAnswerUnheard)
{
    useCloud(LanguageTable::kEnglish, LanguageTable::kSpanish);
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen);
    service.setHoldReplies(true);
    // The held reply is a correct one. If the page that was left still listened, it would use a
    // try and play the success sound, which are the two things checked below.
    service.setReply(200, R"({"transcription": "un café por favor", "alternatives": []})");
    kit::MicrophoneInput::setTestInputFile(spoken(QStringLiteral("hola"), QStringLiteral("hola.wav")));
    hold(screen, 1.5);
    ASSERT_TRUE(waitFor([&] { return !service.requests.isEmpty(); }));
    kit::testing::Driver(*window()).tap(screen->buttonSkip());
    service.releaseHeldReplies();
    // The reply travels over a real socket, so the event loop needs real time to deliver it.
    // Moving the test clock alone would not bring it in, and the checks would pass without having
    // tested anything.
    spin(300);
    clock_.advance(2);
    EXPECT_EQ(screen->recordTries(), 3) << "the page that was left heard nothing";
    EXPECT_FALSE(playing().endsWith(QStringLiteral("correct.mp3")));
    EXPECT_TRUE(currentScreen<LessonT1ViewController>() != nullptr);
}

TEST_F(SpeakingInTheCloud, AnOfflineErrorThenASecondErrorShowsTheSkipMessage)
{
    useCloud(LanguageTable::kEnglish, LanguageTable::kSpanish);
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen);
    // The connection goes down only after the page is up, because the factory makes a token page
    // in place of the speaking one when it is offline.
    Util::setInternetConnectionActive(false);
    speak(screen, "{}", 503);
    EXPECT_TRUE(screen->isInternetErrorShown());
    EXPECT_EQ(screen->recordTries(), 3) << "an offline error costs no try";
    EXPECT_TRUE(screen->labelUserInput()->text().isEmpty()) << "nothing shown for the first";
    EXPECT_FALSE(container()->buttonContinue()->isEnabled());
    // The first offline error was only remembered. The second finds it remembered, shows the
    // message in both title and label, and opens Continue, so a learner without a connection is
    // not held on the page.
    speak(screen, "{}", 503);
    EXPECT_EQ(title(container()), localized("Let's move on for now!"));
    EXPECT_EQ(screen->labelUserInput()->text(), localized("Let's move on for now!"));
    EXPECT_EQ(screen->labelUserInput()->textColor(), screen->wrongAnswerTextColor());
    EXPECT_TRUE(container()->buttonContinue()->isEnabled());
}

// The service answers in Hangul while the page shows the romanised phrase. The match must still
// succeed, and the recognised text must be converted before it is displayed.
TEST_F(SpeakingInTheCloud, PhoneticDisplayShowsTheRecognisedTextRomanised)
{
    useCloud(LanguageTable::kEnglish, LanguageTable::kKorean);
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen);
    ASSERT_TRUE(screen->isPhonetic()) << "Korean is shown romanised unless the learner turned it off";
    EXPECT_EQ(screen->correctMotherItem(), QuizWord::field(kSpeakingWord, true, QStringLiteral("phonetic")));
    const QString hangul = QuizWord::field(kSpeakingWord, true, QStringLiteral("text"));
    // The Korean text is pasted into the JSON without escaping, so the stored phrase must not
    // contain quotation marks or backslashes.
    speak(screen, QStringLiteral(R"({"transcription": "%1", "alternatives": []})").arg(hangul).toUtf8());
    EXPECT_EQ(title(container()), localized("Match"));
    const QString shown = screen->labelUserInput()->text();
    EXPECT_EQ(shown, IOUtilities::getTransliteratedCopy(hangul));
    // The range is the Unicode block of Hangul syllables. The comparison above would also hold if
    // the conversion returned its input unchanged; this check rules that out.
    EXPECT_FALSE(shown.contains(QRegularExpression(QStringLiteral("[\\x{AC00}-\\x{D7AF}]")))) << qPrintable(shown);
}

// ---- Target languages no recogniser listens to ----

struct ListenerCase
{
    const char *name;
    qint64 target;
    bool deviceRecognizer; // the device recogniser's test on, else the cloud recogniser's way
    bool cloudAddress;     // the cloud service has an address for the target
    // The expected outcome: true when the factory should make the speaking page, false when the
    // token page should stand in for it.
    bool speaking;
};

class SpeakingListener : public SpeakingInTheCloud, public ::testing::WithParamInterface<ListenerCase>
{
protected:
    // The row is turned into settings before any page is made. A fatal failure here, such as a
    // file that cannot be opened, keeps the test body from running on half-made settings.
    void SetUp() override
    {
        SpeakingInTheCloud::SetUp();
        const ListenerCase &row = GetParam();
        // Mother tongue and target must differ: English is learned from Spanish, and the other
        // targets from English.
        const qint64 mother = row.target == LanguageTable::kEnglish ? LanguageTable::kSpanish : LanguageTable::kEnglish;
        // The device setting is looked at first. In a row with both flags true the cloud's address
        // and key are not stored; the second flag then only means that the service list is left as
        // it is.
        if (row.deviceRecognizer)
            useTarget(mother, row.target);
        else if (row.cloudAddress)
            useCloud(mother, row.target);
        else
            useTarget(mother, row.target, false);
        if (!row.cloudAddress) {
            // A deployment whose speech services serve no language at all.
            const QString folder = kit::AppPaths::temporaryDirectory() + QStringLiteral("/no-speech-services");
            QDir().mkpath(folder);
            QFile file(folder + QStringLiteral("/speech-services.json"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(R"({"entries": {}})");
            file.close();
            // The folder goes to the front of the search list, so its empty service list is found
            // before the regular one. The other folders stay behind it because the page still
            // needs their resources.
            kit::AppPaths::setResourceDirectories(QStringList{folder} + kit::AppPaths::resourceDirectories());
        }
    }
};

// The speaking page of a target language that neither the device's models nor the cloud service
// covers could only show its hint, press after press: the token page takes its place, as when the
// microphone is turned off, and the rest of the lesson plays as usual.
TEST_P(SpeakingListener, WithoutAListenerTheSpeakingPageIsATokenPage)
{
    // The page is taken as a plain view controller, because which class the factory chose is the
    // very thing under test.
    kit::ViewController *screen = showPage(kSpeakingPage);
    EXPECT_EQ(qobject_cast<LessonRViewController *>(screen) != nullptr, GetParam().speaking);
    if (GetParam().speaking)
        return;
    auto *tokens = qobject_cast<LessonT1ViewController *>(screen);
    ASSERT_TRUE(tokens) << "the token page in its place";
    EXPECT_EQ(tokens->wordId(), kSpeakingWord);
    EXPECT_FALSE(manager().noMic()) << "the microphone is not turned off for a later target language";
    const qsizetype pages = manager().getQuizList().size();
    // Makes sure the loop below really reaches the speaking page. With a shorter list it would
    // pass without having looked at it.
    ASSERT_GT(pages, kSpeakingPage);
    for (int page = 0; page < pages; ++page) {
        const kit::ViewController::Ptr made = manager().getLessonViewControllerForCategory(kCafeCategory, 1, page);
        ASSERT_TRUE(made) << page;
        EXPECT_FALSE(qobject_cast<LessonRViewController *>(made.get())) << page;
    }
}

// In the Spanish, Korean and German device rows the service list does cover the language, and the
// token page is expected even so: while the device recogniser's test is on, an address in that
// list does not bring the speaking page back.
INSTANTIATE_TEST_SUITE_P(Targets, SpeakingListener, ::testing::Values(
    ListenerCase{"english_on_the_device", LanguageTable::kEnglish, true, true, true},
    ListenerCase{"spanish_device_without_a_model", LanguageTable::kSpanish, true, true, false},
    ListenerCase{"korean_device_without_a_model", LanguageTable::kKorean, true, true, false},
    ListenerCase{"german_device_without_a_model", LanguageTable::kGerman, true, true, false},
    ListenerCase{"spanish_in_the_cloud", LanguageTable::kSpanish, false, true, true},
    ListenerCase{"spanish_cloud_without_an_address", LanguageTable::kSpanish, false, false, false},
    ListenerCase{"korean_device_and_no_cloud", LanguageTable::kKorean, true, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- The factory ----

TEST_F(SpeakingExercise, SpeakingPagesFollowTheirCategorysTestAndTheConnection)
{
    struct Row
    {
        const char *name;
        int category, lesson, page;
        bool test10, test11, online;
        bool speaking;
    };
    const Row rows[] = {
        {"category_1_test_10", 1, 11, 7, true, false, true, true},
        {"category_1_only_test_11", 1, 11, 7, false, true, true, false},
        {"category_5_test_11", kCafeCategory, kCafeLesson, kSpeakingPage, false, true, true, true},
        {"category_5_only_test_10", kCafeCategory, kCafeLesson, kSpeakingPage, true, false, true, false},
        {"offline", kCafeCategory, kCafeLesson, kSpeakingPage, true, true, false, false},
    };
    for (const Row &row : rows) {
        // Both tests and the connection are written for every row, also when false, so nothing is
        // left over from the row before.
        abtests::storeTest(10, row.test10);
        abtests::storeTest(11, row.test11);
        Util::setInternetConnectionActive(row.online);
        setLesson(row.category, row.lesson);
        kit::ViewController *screen = showPage(row.page);
        EXPECT_EQ(qobject_cast<LessonRViewController *>(screen) != nullptr, row.speaking) << row.name;
        if (!row.speaking) {
            EXPECT_TRUE(qobject_cast<LessonT1ViewController *>(screen)) << row.name;
        }
        // Lets the page's transition and audio run out before the next row replaces it.
        clock_.advance(5);
    }
}

class SpeakingWithAlternativesInTheText : public SpeakingExercise
{
protected:
    // Lesson 51's speaking quiz asks for a phrase with a choice in brackets.
    QString extraContent() const override
    {
        // The same id in both language tables ties the phrase to its translation. The update then
        // points the café lesson's quizzes of type 4 for the usual speaking word to this phrase
        // and leaves other lessons alone.
        return QStringLiteral("INSERT INTO word_sentence_en (id, text, phonetic, category) VALUES (990030, 'A coffee (with milk), please.', NULL, 'sentence');"
                              "INSERT INTO word_sentence_es (id, text, phonetic, category) VALUES (990030, 'Un café (con leche), por favor.', NULL, 'sentence');"
                              "UPDATE quiz SET word_id = 990030 WHERE quiz_type = 4 AND word_id = %1 AND id IN (SELECT quiz_id FROM lesson_quiz WHERE lesson_id = %2);")
            .arg(kSpeakingWord)
            .arg(kCafeLesson);
    }
};

// A phrase with a choice in brackets gets no speaking page. Difficulty decides what comes instead:
// tokens at 1, reversed tokens at 2 and reversed typing at 3.
TEST_F(SpeakingWithAlternativesInTheText, TheFactoryMakesTokenOrTypingPagesByDifficulty)
{
    struct Row
    {
        int difficulty;
        bool typing;
        bool reversed;
    };
    for (const Row &row : {Row{1, false, false}, Row{2, false, true}, Row{3, true, true}}) {
        // The profile must be current before the page is made, since the page's class and
        // direction are settled at that point.
        Profile profile;
        profile.setDifficultyLevel(row.difficulty);
        UserManager::sharedManager().setCurrentProfile(profile);
        kit::ViewController *screen = showPage(kSpeakingPage);
        if (row.typing) {
            auto *typing = qobject_cast<LessonT2ViewController *>(screen);
            ASSERT_TRUE(typing) << row.difficulty;
            EXPECT_EQ(typing->quizReversed(), row.reversed);
            EXPECT_EQ(typing->wordId(), 990030);
        } else {
            auto *tokens = qobject_cast<LessonT1ViewController *>(screen);
            ASSERT_TRUE(tokens) << row.difficulty;
            EXPECT_EQ(tokens->quizReversed(), row.reversed) << row.difficulty;
            EXPECT_EQ(tokens->wordId(), 990030);
        }
        clock_.advance(5);
    }
}


// ---- The page's views and the recording look ----

struct LookCase
{
    const char *name;
    Device device;
    // The expected size of the hold hint. The pad's is twice as wide and one and a half times as
    // high as the phone's, so it is not one scale factor applied to both sides.
    QSizeF hint;
    double haloRadius;
};

class SpeakingLook : public SpeakingExercise, public ::testing::WithParamInterface<LookCase> {};

// Checks the page at rest, before any touch: hint and halo already exist but are transparent, so a
// press only has to fade them in.
TEST_P(SpeakingLook, TheHintAndTheHaloAreBuiltForTheDevice)
{
    auto *screen = showSpeaking(GetParam().device);
    ASSERT_TRUE(screen);
    const kit::View *hint = screen->recordTapErrorView();
    const kit::Button *record = screen->buttonRecord();
    EXPECT_EQ(hint->frame().size(), GetParam().hint);
    EXPECT_DOUBLE_EQ(hint->frame().center().x(), screen->view()->bounds().center().x());
    EXPECT_DOUBLE_EQ(hint->frame().bottom(), record->frame().top() - 4);
    EXPECT_DOUBLE_EQ(hint->alpha(), 0.0);

    kit::PulsingHaloLayer *halo = screen->recordFeedbackAnimationLayer();
    // The first sublayer is drawn first, so the halo spreads out behind the button and the other
    // views instead of covering them.
    EXPECT_EQ(record->superview()->layer()->sublayers().front(), halo) << "behind everything";
    EXPECT_EQ(halo->position(), record->center());
    EXPECT_DOUBLE_EQ(halo->radius(), GetParam().haloRadius);
    // Three rings started 1 s apart fill the 3 s that one ring lasts: they begin at 0, 1 and 2 s,
    // and the first is finished as the third second ends.
    EXPECT_EQ(halo->haloCount(), 3);
    EXPECT_DOUBLE_EQ(halo->instanceDelay(), 1.0);
    EXPECT_DOUBLE_EQ(halo->animationDuration(), 3.0);
    EXPECT_DOUBLE_EQ(halo->fromValueForRadius(), 0.5);
    EXPECT_DOUBLE_EQ(halo->keyTimeForHalfOpacity(), 0.1);
    EXPECT_DOUBLE_EQ(halo->opacity(), 0.0);

    // A corner radius of half the width makes the square button a circle.
    EXPECT_DOUBLE_EQ(record->layer()->cornerRadius(), record->bounds().width() / 2);
    EXPECT_EQ(record->backgroundColor(), screen->selectedOptionColor());
    EXPECT_TRUE(screen->imageViewNuanceLogo()->isHidden());
    EXPECT_EQ(screen->buttonSkip()->currentTitle(), localized("LESSON_R_NO_USE_MICROPHONE"));
}

INSTANTIATE_TEST_SUITE_P(Devices, SpeakingLook, ::testing::Values(
    LookCase{"phone", Device::Phone, QSizeF(200, 40), 115},
    LookCase{"phone4", Device::Phone4, QSizeF(200, 40), 115},
    LookCase{"pad", Device::Pad, QSizeF(400, 60), 230}),
    [](const auto &row) { return std::string(row.param.name); });

// Walks through one press. It is held for 0.45 + 0.1 + 1.0 = 1.55 s, with the recording starting
// between the first two steps, at half a second.
TEST_F(SpeakingExercise, HoldingTheButtonListensAndReleasingItWaits)
{
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen);
    kit::MicrophoneInput::setTestInputFile(spoken(QStringLiteral("A coffee, please."), QStringLiteral("coffee.wav")));
    kit::testing::Driver driver(*window());
    const QPointF at = driver.centerOf(screen->buttonRecord());
    kit::PulsingHaloLayer *halo = screen->recordFeedbackAnimationLayer();

    driver.touchDown(at);
    EXPECT_EQ(screen->buttonRecord()->backgroundColor(), QColor(38, 112, 207)) << "pressed";
    EXPECT_FALSE(screen->isRecording());
    clock_.advance(0.45);
    EXPECT_FALSE(screen->isRecording()) << "nothing is recorded for half a second";
    clock_.advance(0.1);
    ASSERT_TRUE(screen->isRecording());
    EXPECT_EQ(screen->buttonRecord()->backgroundColor(), screen->wrongAnswerBackgroundColor());
    EXPECT_EQ(screen->loadingDotsView()->loadingType(), LoadingDotsView::LoadingTypePulse);
    EXPECT_GT(screen->loadingDotsView()->alpha(), 0.0);
    // The layer returns a general animation. The cast gives null for another kind or for none at
    // all, and the ASSERT stops the test before its values are read.
    auto fadeIn = std::dynamic_pointer_cast<kit::BasicAnimation>(halo->animationForKey(QStringLiteral("opacity")));
    ASSERT_TRUE(fadeIn);
    EXPECT_EQ(fadeIn->fromValue().toDouble(), 0.0);
    EXPECT_EQ(fadeIn->toValue().toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(fadeIn->duration(), 0.8);
    // The layer's own value is already the final one while the animation is still fading towards
    // it. Without that, the halo would drop back to transparent when the fade ends.
    EXPECT_DOUBLE_EQ(halo->opacity(), 1.0);

    clock_.advance(1.0);
    driver.touchUp(at);
    EXPECT_FALSE(screen->isRecording());
    // Releasing ends the recording, but the result is still to come. The button stays disabled and
    // dimmed in between so that a second press cannot start over it.
    EXPECT_FALSE(screen->buttonRecord()->isEnabled()) << "waiting for the result";
    EXPECT_DOUBLE_EQ(screen->buttonRecord()->alpha(), 0.2);
    EXPECT_EQ(screen->buttonRecord()->backgroundColor(), screen->selectedOptionColor());
    auto fadeOut = std::dynamic_pointer_cast<kit::BasicAnimation>(halo->animationForKey(QStringLiteral("opacity")));
    ASSERT_TRUE(fadeOut);
    EXPECT_EQ(fadeOut->fromValue().toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(fadeOut->duration(), 0.4);
    EXPECT_DOUBLE_EQ(halo->opacity(), 0.0);
    ASSERT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(screen->recordTries(), 2) << "the final result of what was said";
}

// The recogniser is made by the first press and not with the page, so a short tap is enough to
// inspect its phrase list; nothing has to be recorded.
TEST_F(SpeakingExercise, TheDeviceRecogniserListensForTheLessonsPhrasesWithTheAnswerFirst)
{
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen);
    kit::testing::Driver driver(*window());
    driver.tap(screen->buttonRecord());
    auto *device = qobject_cast<SiriRecognizer *>(screen->speechRecognizer());
    ASSERT_TRUE(device) << "the device recogniser with its test on";
    const QStringList phrases = device->contextualPhrases();
    ASSERT_FALSE(phrases.isEmpty());
    EXPECT_EQ(phrases.first(), QStringLiteral("A coffee, please."));
    EXPECT_TRUE(phrases.contains(QStringLiteral("A tea, please."))) << "a competitor from the same lesson";
    // The answer is put in front of the lesson's phrases, where it also occurs. It must be listed
    // once and not a second time in its old place.
    EXPECT_EQ(phrases.count(QStringLiteral("A coffee, please.")), 1);
    EXPECT_TRUE(screen->imageViewNuanceLogo()->isHidden()) << "the device recogniser shows no service's mark";
}

TEST_F(SpeakingExercise, ThePhoneticToggleSwitchesThePhrasesScript)
{
    // The device recogniser is turned off because it has no Korean model: with it on, the factory
    // would make a token page and there would be nothing to toggle.
    useTarget(LanguageTable::kEnglish, LanguageTable::kKorean, false);
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen);
    const QString hangul = QuizWord::field(kSpeakingWord, true, QStringLiteral("text"));
    const QString romanised = QuizWord::field(kSpeakingWord, true, QStringLiteral("phonetic"));
    ASSERT_TRUE(screen->isPhonetic());
    EXPECT_EQ(screen->correctMotherItem(), romanised);
    screen->phonetic();
    EXPECT_FALSE(screen->isPhonetic());
    EXPECT_EQ(screen->correctMotherItem(), hangul);
    EXPECT_EQ(screen->solutionText(), hangul) << "the answer is always the target text";
    // The script is at Hangul when the page is marked as finished. A toggle that still worked
    // would make it romanised again, so the unchanged value shows that the call was ignored.
    screen->setIsQuizCompleted(true);
    screen->phonetic();
    EXPECT_FALSE(screen->isPhonetic()) << "a finished page keeps its script";
}

TEST_F(SpeakingExercise, TheTutorialPointsAtTheRecordButtonAndEndsAsARelease)
{
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen);
    EXPECT_EQ(screen->addMoreSteps(), QList<kit::View *>{screen->buttonRecord()});
    kit::MicrophoneInput::setTestInputFile(spoken(QStringLiteral("A coffee, please."), QStringLiteral("coffee.wav")));
    kit::testing::Driver driver(*window());
    driver.touchDown(driver.centerOf(screen->buttonRecord()));
    clock_.advance(2.5);
    // No touch is lifted here. The call itself has to end the recording as a release would;
    // otherwise the page would go on listening once the tutorial is gone.
    screen->tutorialIsOver();
    EXPECT_FALSE(screen->buttonRecord()->isEnabled()) << "released after a long hold: waiting for the result";
    ASSERT_TRUE(waitForPendingWork(clock_));
    EXPECT_EQ(screen->recordTries(), 2);
}

TEST_F(SpeakingExercise, TheRecordingFolderIsMadeAndAFailureOnlyLogs)
{
    const QString folder = kit::AppPaths::documentsDirectory() + QStringLiteral("/record_lesson_en");
    // Removed first, so that finding the folder afterwards proves that loading the page made it.
    QDir(folder).removeRecursively();
    {
        auto *screen = showSpeaking();
        ASSERT_TRUE(screen);
        EXPECT_TRUE(QFileInfo(folder).isDir());
    }
    clock_.advance(5);
    ASSERT_TRUE(QDir(folder).removeRecursively());
    // An ordinary file now takes the folder's name, so the folder cannot be created. This makes
    // the failure certain without relying on file permissions.
    QFile plain(folder);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The capture starts before the page loads, since the message is written during loading.
    LogCapture log;
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen) << "loading goes on";
    EXPECT_TRUE(log.lines().contains(QStringLiteral("LessonRViewController:loadData: Error: Create folder failed %1").arg(folder)));
    EXPECT_EQ(screen->correctMotherItem(), QStringLiteral("A coffee, please."));
}

// ---- Phrases the content gets wrong ----

class SpeakingOddPhrases : public SpeakingExercise
{
protected:
    QString extraContent() const override
    {
        // The phrase is 54 characters long with its closing space, so thirty copies come to 1620:
        // far more than fits even at the smallest size allowed.
        const QString endless = QStringLiteral("Coffee with milk and sugar and cream and honey please ").repeated(30);
        return QStringLiteral("INSERT INTO word_sentence_en (id, text, phonetic, category) VALUES "
                              "(990040, 'A coffee with milk and two sugars and a glass of water and a small cake, please.', NULL, 'sentence'), "
                              "(990041, '%1', NULL, 'sentence');"
                              "INSERT INTO word_sentence_es (id, text, phonetic, category) VALUES (990042, 'Sin inglés.', NULL, 'sentence');")
            .arg(endless);
    }
    LessonRViewController *showWord(int wordId) { return show<LessonRViewController>(4, quizItem(wordId, false, 4)); }
    static double fontSize(const LessonRViewController *screen) { return kit::Font::size(screen->defaultLabelQuestion()->font()); }
};

TEST_F(SpeakingOddPhrases, ALongPhraseShrinksToFitButNeverBelowHalfTheSize)
{
    auto *fits = showWord(kSpeakingWord);
    ASSERT_TRUE(fits);
    // The short café phrase fits without shrinking, so its size stands for the layout's own. The
    // limits are worked out from it and hold if the layout changes.
    const double layout = fontSize(fits);
    auto *longer = showWord(990040);
    ASSERT_TRUE(longer);
    const double shrunk = fontSize(longer);
    EXPECT_LT(shrunk, layout);
    EXPECT_GE(shrunk, layout / 2);
    auto *endless = showWord(990041);
    ASSERT_TRUE(endless);
    // Half the size is rounded up to a whole number: a layout size of 17 would give 9 and not 8.5.
    EXPECT_DOUBLE_EQ(fontSize(endless), std::ceil(layout / 2)) << "the floor";
}

TEST_F(SpeakingOddPhrases, AWordWithoutATargetRowCannotBeSaidButSkipLeadsOn)
{
    auto *screen = showWord(990042);
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->correctMotherItem().isEmpty());
    EXPECT_EQ(screen->getComparisonForAnswer(QStringLiteral("a coffee please")), 0);
    // With no target text an empty answer equals the phrase exactly. It must still score 0, or
    // silence would count as a correct answer.
    EXPECT_EQ(screen->getComparisonForAnswer(QString()), 0);
    kit::testing::Driver driver(*window());
    driver.tap(screen->buttonSkip());
    clock_.advance(2);
    EXPECT_TRUE(manager().noMic());
    EXPECT_NE(currentContainer(), container()) << "a fresh page";
}


// The system's prompt is answered some time after the press, so the recogniser can turn up when
// the finger is already gone. It must then be kept for later and not start recording by itself.
TEST_F(SpeakingExercise, APermissionAnsweredLaterStartsTheHeldPressOrWaitsForTheNext)
{
    kit::SpeechAuthorization::setRecordPermission(kit::SpeechAuthorization::RecordPermission::Undetermined);
    kit::SpeechAuthorization::setPromptAnswers(true, kit::SpeechAuthorization::Status::Authorized);
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen);
    const QString wav = spoken(QStringLiteral("A coffee, please."), QStringLiteral("coffee.wav"));
    kit::MicrophoneInput::setTestInputFile(wav);

    // The finger is up before the prompt is answered: the recogniser waits for the next press.
    kit::testing::Driver driver(*window());
    const QPointF at = driver.centerOf(screen->buttonRecord());
    driver.touchDown(at);
    driver.touchUp(at);
    EXPECT_EQ(screen->speechRecognizer(), nullptr) << "the prompt is still open";
    // Moving the clock lets the prompt be answered. The recogniser appears, yet nothing records,
    // because no finger is on the button any more.
    clock_.advance(1);
    ASSERT_TRUE(screen->speechRecognizer());
    EXPECT_FALSE(screen->isRecording());
    EXPECT_DOUBLE_EQ(screen->recordTapErrorView()->alpha(), 1.0) << "a short press";
    say(screen, wav);
    EXPECT_EQ(screen->recordTries(), 2);
    // Two presses but a single prompt: the second uses the permission already given.
    EXPECT_EQ(kit::SpeechAuthorization::recordPromptCount(), 1) << "asked once";
}

// Here the button stays down while the prompt is answered, so the recording has to start within
// that same press. One try used shows that it was heard to the end.
TEST_F(SpeakingExercise, APermissionAnsweredWhileTheButtonIsHeldRecordsThatPress)
{
    kit::SpeechAuthorization::setRecordPermission(kit::SpeechAuthorization::RecordPermission::Undetermined);
    kit::SpeechAuthorization::setPromptAnswers(true, kit::SpeechAuthorization::Status::Authorized);
    auto *screen = showSpeaking();
    ASSERT_TRUE(screen);
    say(screen, spoken(QStringLiteral("A coffee, please."), QStringLiteral("coffee.wav")));
    EXPECT_EQ(screen->recordTries(), 2);
    EXPECT_EQ(kit::SpeechAuthorization::recordPromptCount(), 1);
}

TEST_F(SpeakingExercise, AnExactAnswerPlaysTheSoundOnlyWithSoundEffectsOn)
{
    for (const bool effects : {true, false}) {
        // The setting is stored before each page is made and pressed. The sound is the only
        // difference between the two passes; the answer counts and Continue opens in both.
        PreferencesManager::sharedManager().setPreferenceWithId(kSoundEffects, effects);
        auto *screen = showSpeaking();
        ASSERT_TRUE(screen);
        clock_.advance(5); // the phrase's own audio ends
        say(screen, spoken(QStringLiteral("A coffee, please."), QStringLiteral("coffee.wav")));
        EXPECT_EQ(playing().endsWith(QStringLiteral("correct.mp3")), effects) << effects;
        EXPECT_TRUE(container()->buttonContinue()->isEnabled()) << effects;
        // The success sound of the first pass must be over before the second begins, or it could
        // be taken for a sound played with effects off.
        clock_.advance(5);
    }
}

} // namespace
