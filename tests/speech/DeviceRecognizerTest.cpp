/*
 * Runs the file and live device recognisers over synthesised speech and checks their text, word
 * timings, caching, cancelling and errors. The fixture sets a target language and resets the
 * speech authorisation, both of which the recognisers consult. Recognition finishes
 * asynchronously, so tests call waitUntilIdle() before they read results from the delegate. Tests
 * that record live also advance a virtual clock, which plays the microphone's test input.
 */
#include "RecordingDelegate.h"

#include "speech/SiriFileSpeechRecognizer.h"
#include "speech/SiriLiveSpeechRecognizer.h"
#include "speech/SpeechTargetLanguage.h"
#include "support/SpokenAudio.h"

#include "kit/speech/MicrophoneInput.h"
#include "kit/speech/SpeechAuthorization.h"
#include "kit/speech/SpeechRecognitionTask.h"
#include "kit/testing/VirtualClock.h"

#include "kit/services/CrashReporter.h"
#include <gtest/gtest.h>

namespace {

// Given to the recognisers as contextual phrases. They have capitals and punctuation, while the
// results are expected in lower case without any, so the hints must not pass their spelling on to
// the recognised text.
const QStringList kExpectedAnswers{QStringLiteral("Where is the train station?"), QStringLiteral("Good morning!")};

// American English (19) unless a test switches to British English (1): both are heard by the
// same model, but they are different target languages for the result cache.
class DeviceRecognizers : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Authorisation is shared by the whole process, so it is reset both here and in TearDown;
        // some tests set it to Denied.
        kit::SpeechAuthorization::reset();
        useLanguage(19, "en-US");
    }
    void TearDown() override
    {
        kit::MicrophoneInput::setTestInputFile(QString());
        SpeechTargetLanguage::setProvider(nullptr);
        kit::SpeechAuthorization::reset();
    }
    static void useLanguage(qint32 id, const char *code)
    {
        const QString locale = QString::fromLatin1(code);
        // The provider is called long after this function has returned, so it captures its own
        // copies of the id and the locale.
        SpeechTargetLanguage::setProvider([id, locale] { return SpeechTargetLanguage{id, locale, QString()}; });
    }
};

// Checks that the segments match the words of the text one to one, lie within the audio and do not
// overlap. It expects words separated by single spaces, since an extra space would add an empty
// word to the split.
void expectOneSegmentPerWordInside(const SpeechRecognitionResult &result, double audioSeconds)
{
    ASSERT_TRUE(result.segments().has_value());
    const QStringList words = result.text().split(QLatin1Char(' '));
    // Must be fatal: the loop indexes the segments by word and would run past the end of a shorter
    // list.
    ASSERT_EQ(result.segments()->size(), words.size());
    for (int i = 0; i < words.size(); ++i) {
        const ResultSegment &segment = result.segments()->at(i);
        EXPECT_EQ(segment.text(), words[i]);
        EXPECT_GE(segment.audioSegment().start(), 0.0);
        EXPECT_GT(segment.audioSegment().duration(), 0.0);
        EXPECT_DOUBLE_EQ(segment.audioSegment().end(), segment.audioSegment().start() + segment.audioSegment().duration());
        // The last word may end up to 0.011 s after the audio, so with 1.500 s of sound an end of
        // 1.511 s is the limit.
        EXPECT_LE(segment.audioSegment().end(), audioSeconds + 0.011);
        if (i > 0) {
            // Words may touch but not overlap. The tiny slack absorbs rounding in the computed
            // end: a word at 0.1 lasting 0.2 ends at 0.30000000000000004 in doubles, so a next
            // word starting at 0.3 would otherwise fail.
            EXPECT_GE(segment.audioSegment().start(), result.segments()->at(i - 1).audioSegment().end() - 1e-9);
        }
    }
}

} // namespace

struct PhraseCase { const char *name; const char *text; };
class FileRecognizerPhrases : public DeviceRecognizers, public ::testing::WithParamInterface<PhraseCase> {};

TEST_P(FileRecognizerPhrases, RecognisesTheSpokenPhraseWithTimedWords)
{
    const QString wav = testsupport::speakToWav(QString::fromLatin1(GetParam().text), QStringLiteral("phrase.wav"));
    ASSERT_FALSE(wav.isNull());
    auto recognizer = SiriFileSpeechRecognizer::create();
    ASSERT_NE(recognizer, nullptr);
    RecordingDelegate delegate;
    recognizer->setDelegate(&delegate);
    recognizer->setContextualPhrases(kExpectedAnswers);
    recognizer->recognizeFile(wav);
    kit::SpeechRecognitionTask::waitUntilIdle();
    // A file recognition reports no start event, unlike a live one, so the final is all there is.
    ASSERT_EQ(delegate.story(), QStringLiteral("final"));
    const SpeechRecognitionResult &result = delegate.finals.first();
    EXPECT_EQ(result.text(), QString::fromLatin1(GetParam().text));
    // value(0) gives an empty string for an empty list, so a missing candidate fails the
    // comparison instead of indexing out of range.
    EXPECT_EQ(result.alternatives().value(0), result.text());
    expectOneSegmentPerWordInside(result, testsupport::audioDuration(wav));
    // The recogniser also keeps the result it delivered, so it can be asked for after the
    // callback.
    EXPECT_EQ(recognizer->recognitionResult(), result);
}

INSTANTIATE_TEST_SUITE_P(Espeak, FileRecognizerPhrases, ::testing::Values(
    PhraseCase{"train_station", "where is the train station"}, PhraseCase{"good_morning", "good morning"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(DeviceRecognizers, SecondFileRecognitionIsAnsweredFromTheCachePerLanguage)
{
    const QString wav = testsupport::speakToWav(QStringLiteral("good morning"), QStringLiteral("cached.wav"));
    auto recognizer = SiriFileSpeechRecognizer::create();
    ASSERT_NE(recognizer, nullptr);
    RecordingDelegate delegate;
    recognizer->setDelegate(&delegate);
    recognizer->setContextualPhrases(kExpectedAnswers);
    recognizer->recognizeFile(wav);
    kit::SpeechRecognitionTask::waitUntilIdle();
    ASSERT_EQ(delegate.finals.size(), 1);

    // There is no waitUntilIdle() between this call and the check, so the second final can only
    // come from the cache.
    recognizer->recognizeFile(wav);
    ASSERT_EQ(delegate.finals.size(), 2) << "answered inside the call";
    EXPECT_EQ(delegate.finals[1], delegate.finals[0]);

    // Same recogniser and same file, but language id 1 instead of 19. The cached answer must not
    // be used, so the count stays at 2 until the new recognition has finished.
    useLanguage(1, "en-GB");
    recognizer->recognizeFile(wav);
    EXPECT_EQ(delegate.finals.size(), 2) << "another target language is recognised again";
    kit::SpeechRecognitionTask::waitUntilIdle();
    EXPECT_EQ(delegate.finals.size(), 3);
}

TEST_F(DeviceRecognizers, FileRecognitionDoesNothingWithoutPathOrAuthorisation)
{
    const QString wav = testsupport::speakToWav(QStringLiteral("good morning"), QStringLiteral("quiet.wav"));
    auto recognizer = SiriFileSpeechRecognizer::create();
    ASSERT_NE(recognizer, nullptr);
    RecordingDelegate delegate;
    recognizer->setDelegate(&delegate);
    // A null path is tried while nothing has been denied, so only the path can be what stops it.
    recognizer->recognizeFile(QString());
    // Now the path is good and speech recognition is denied. Recording is granted, so the refusal
    // cannot be put down to the microphone. Neither call may report anything, not even an error.
    kit::SpeechAuthorization::setSpeechRecognitionStatus(kit::SpeechAuthorization::Status::Denied);
    kit::SpeechAuthorization::setRecordPermission(kit::SpeechAuthorization::RecordPermission::Granted);
    recognizer->recognizeFile(wav);
    kit::SpeechRecognitionTask::waitUntilIdle();
    EXPECT_TRUE(delegate.events.isEmpty());
}

TEST_F(DeviceRecognizers, UnreadableFileIsReportedAndNotCached)
{
    auto recognizer = SiriFileSpeechRecognizer::create();
    ASSERT_NE(recognizer, nullptr);
    RecordingDelegate delegate;
    recognizer->setDelegate(&delegate);
    recognizer->recognizeFile(QStringLiteral("/nonexistent/lesson.mp3"));
    kit::SpeechRecognitionTask::waitUntilIdle();
    // Asks again for the same path. Had the failure been cached as a result, a final would arrive
    // inside this call and the story would read "error final".
    recognizer->recognizeFile(QStringLiteral("/nonexistent/lesson.mp3"));
    EXPECT_EQ(delegate.story(), QStringLiteral("error")) << "not answered from the cache";
    kit::SpeechRecognitionTask::waitUntilIdle();
    // Each attempt fails by itself, so a file that becomes readable later is not blocked by an
    // earlier error.
    EXPECT_EQ(delegate.errors.size(), 2);
}

TEST_F(DeviceRecognizers, TargetLanguageWithoutAModelMakesNoRecogniser)
{
    useLanguage(14, "ko-KR");
    // Without a model for the language, create() returns null instead of a recogniser that fails
    // later, so callers have to check the pointer.
    EXPECT_EQ(SiriFileSpeechRecognizer::create(), nullptr);
    EXPECT_EQ(SiriLiveSpeechRecognizer::create(), nullptr);
}

TEST_F(DeviceRecognizers, LiveRecogniserFedTheWavGivesPartialsThenTheFinalAfterStop)
{
    kit::testing::VirtualClock clock;
    const QString wav = testsupport::speakToWav(QStringLiteral("where is the train station"), QStringLiteral("live.wav"));
    const double seconds = testsupport::audioDuration(wav);
    kit::MicrophoneInput::setTestInputFile(wav);
    auto recognizer = SiriLiveSpeechRecognizer::create();
    ASSERT_NE(recognizer, nullptr);
    RecordingDelegate delegate;
    recognizer->setDelegate(&delegate);
    recognizer->setContextualPhrases(kExpectedAnswers);
    // Clearing the record first makes the count below cover only the breadcrumbs left by this
    // start().
    kit::CrashReporter::shared().clearRecord();
    recognizer->start();
    const auto breadcrumbs = kit::CrashReporter::shared().callsNamed(QStringLiteral("leaveBreadcrumb"));
    ASSERT_EQ(breadcrumbs.size(), 2);
    EXPECT_EQ(breadcrumbs[0].arguments.value(0).toString(), QStringLiteral("siri > recording format > channel count '1'"));
    EXPECT_EQ(breadcrumbs[1].arguments.value(0).toString(),
              QStringLiteral("siri > recording format > sample rate '16000.000000'"));
    // The sound is fed in steps of 0.1 s, and the recogniser catches up after each one, so
    // partials get times spread over the recording. The loop runs 0.3 s beyond the end: 2.0 s of
    // speech takes about 23 steps.
    for (double t = 0; t < seconds + 0.3; t += 0.1) {
        clock.advance(0.1);
        kit::SpeechRecognitionTask::waitUntilIdle();
    }
    // All the sound has been heard by now, yet only stop() may bring the final. Several partials
    // show up as one word in the story.
    EXPECT_EQ(delegate.story(), QStringLiteral("start partial")) << "nothing final while the button is held";
    recognizer->stop();
    kit::SpeechRecognitionTask::waitUntilIdle();

    ASSERT_EQ(delegate.story(), QStringLiteral("start partial final"));
    EXPECT_GE(delegate.partials.size(), 2);
    for (int i = 1; i < delegate.times.size(); ++i)
        EXPECT_LE(delegate.times[i - 1], delegate.times[i]);
    // Index 1 is the first event after the start, so it is the first partial. It must be strictly
    // earlier than the final, which rules out everything arriving at once at the end.
    EXPECT_LT(delegate.times[1], delegate.times.last()) << "partials arrive while the learner speaks";
    const SpeechRecognitionResult &final = delegate.finals.first();
    EXPECT_EQ(final.text(), QStringLiteral("where is the train station"));
    expectOneSegmentPerWordInside(final, seconds);
}

TEST_F(DeviceRecognizers, RestartCancelsTheRunningRecognition)
{
    kit::testing::VirtualClock clock;
    const QString wav = testsupport::speakToWav(QStringLiteral("good morning"), QStringLiteral("restart.wav"));
    kit::MicrophoneInput::setTestInputFile(wav);
    auto recognizer = SiriLiveSpeechRecognizer::create();
    ASSERT_NE(recognizer, nullptr);
    RecordingDelegate delegate;
    recognizer->setDelegate(&delegate);
    recognizer->setContextualPhrases(kExpectedAnswers);
    recognizer->start();
    clock.advance(0.3);
    recognizer->stop();   // the first one's final result is now on its way...
    recognizer->start();  // ...and is dropped by the restart
    // Fifteen steps of 0.1 s give the second recognition 1.5 s of recording.
    for (int i = 0; i < 15; ++i) {
        clock.advance(0.1);
        kit::SpeechRecognitionTask::waitUntilIdle();
    }
    recognizer->stop();
    kit::SpeechRecognitionTask::waitUntilIdle();
    // A second final here would be the first recognition's answer getting through despite the
    // restart.
    ASSERT_EQ(delegate.finals.size(), 1);
    EXPECT_EQ(delegate.finals.first().text(), QStringLiteral("good morning"));
}

TEST_F(DeviceRecognizers, CancelBeforeStopMeansNoResult)
{
    kit::testing::VirtualClock clock;
    kit::MicrophoneInput::setTestInputFile(testsupport::speakToWav(QStringLiteral("good morning"), QStringLiteral("short.wav")));
    auto recognizer = SiriLiveSpeechRecognizer::create();
    ASSERT_NE(recognizer, nullptr);
    RecordingDelegate delegate;
    recognizer->setDelegate(&delegate);
    recognizer->start();
    clock.advance(0.5);
    recognizer->cancel();
    // Stopping after a cancel must not revive the recognition. The clock and the idle wait below
    // leave time for a late result or error to appear.
    recognizer->stop();
    clock.advance(1);
    kit::SpeechRecognitionTask::waitUntilIdle();
    EXPECT_TRUE(delegate.finals.isEmpty());
    EXPECT_TRUE(delegate.errors.isEmpty());
}

// One failing start. hasInput tells whether a WAV stands in for the microphone; without it, the
// case relies on the machine having no input of its own.
struct LiveStartCase { const char *name; kit::SpeechAuthorization::Status status; bool hasInput; const char *domain; int code; };
class LiveStartErrors : public DeviceRecognizers, public ::testing::WithParamInterface<LiveStartCase> {};

TEST_P(LiveStartErrors, StartTellsTheDelegateThenReportsTheError)
{
    // With a real microphone the missing-input error cannot be provoked, so the row is skipped
    // rather than failed.
    if (!GetParam().hasInput && kit::MicrophoneInput::hasInput())
        GTEST_SKIP() << "this machine has a microphone";
    auto recognizer = SiriLiveSpeechRecognizer::create();
    ASSERT_NE(recognizer, nullptr);
    // Set after create(), so the recogniser already exists and the refusal has to show up in
    // start().
    kit::SpeechAuthorization::setSpeechRecognitionStatus(GetParam().status);
    if (GetParam().hasInput) {
        kit::MicrophoneInput::setTestInputFile(testsupport::speakToWav(QStringLiteral("hello"), QStringLiteral("hello.wav")));
    }
    RecordingDelegate delegate;
    recognizer->setDelegate(&delegate);
    recognizer->start();
    // Neither a clock nor waitUntilIdle() is used, so both events must have been delivered by the
    // time start() returns. The cloud recogniser, in contrast, posts such a failure to the main
    // queue.
    ASSERT_EQ(delegate.story(), QStringLiteral("start error"));
    EXPECT_EQ(delegate.errors.first().domain, QString::fromLatin1(GetParam().domain));
    EXPECT_EQ(delegate.errors.first().code, GetParam().code);
}

// Each row leaves one thing wrong: the first has input but no authorisation, the second has
// authorisation but no input.
INSTANTIATE_TEST_SUITE_P(Start, LiveStartErrors, ::testing::Values(
    LiveStartCase{"not_authorised", kit::SpeechAuthorization::Status::Denied, true, "Speech recognition not authorized", 4},
    LiveStartCase{"no_microphone", kit::SpeechAuthorization::Status::Authorized, false, "Audio engine has no input node", 1}),
    [](const auto &row) { return std::string(row.param.name); });
