/*
 * Checks speech recognition from spoken audio to delivered text, with the microphone, the
 * permissions and the model loading around it. Most recognition tests synthesise a sentence, start
 * a task whose handler writes into a Heard, and call waitUntilIdle before they look at it. That
 * wait is what makes the results visible, and it also keeps the handler from running after its
 * Heard is gone. Microphone input, permissions and model folder are process-wide settings, so
 * tests that change them also put them back.
 */
#include "kit/foundation/AppPaths.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/media/AudioDecoder.h"
#include "kit/speech/MicrophoneInput.h"
#include "kit/speech/SpeechAuthorization.h"
#include "kit/speech/SpeechModel.h"
#include "kit/speech/SpeechRecognizer.h"
#include "kit/testing/VirtualClock.h"
#include "support/SpokenAudio.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <cstring>
#include <latch>
#include <set>
#include <thread>
#include <gtest/gtest.h>

namespace {

// Collects what a task delivers. An error and a result both add an entry to `times`, so its length
// is the number of deliveries.
struct Heard
{
    QList<kit::SpeechResult> results;
    QList<double> times; // virtual time of each delivery
    QString error;
};

// The handler keeps a reference to `heard`, which must therefore live until the task has delivered
// its last result. The tests see to that with waitUntilIdle.
kit::SpeechRecognitionTask::Handler recordInto(Heard &heard)
{
    return [&heard](const kit::SpeechResult &result, const QString &error) {
        // Tests for null rather than empty, so an error with an empty message would still be
        // recorded as an error and not as a result.
        if (!error.isNull())
            heard.error = error;
        else
            heard.results << result;
        heard.times << kit::Clock::shared().now();
    };
}

// Checks that the segments match the text word for word, follow one another without overlap and
// stay within the audio.
void expectWordsInside(const kit::SpeechTranscription &transcription, double audioSeconds)
{
    const QStringList words = transcription.text.split(QLatin1Char(' '));
    // Must stop here on a mismatch, because the loop indexes the segments by word. An empty text
    // splits into one empty word, so a transcription without text or segments fails too.
    ASSERT_EQ(transcription.segments.size(), words.size()) << qPrintable(transcription.text);
    double previousEnd = 0;
    for (int i = 0; i < words.size(); ++i) {
        const auto &segment = transcription.segments[i];
        EXPECT_EQ(segment.word, words[i]);
        // The slack of 1e-9 absorbs the rounding of start + duration when one word begins exactly
        // where the last one ended.
        EXPECT_GE(segment.start, previousEnd - 1e-9) << "words in spoken order";
        EXPECT_GT(segment.duration, 0.0);
        // The last word may end up to 11 ms after the audio, which leaves room for times that are
        // rounded to coarse steps.
        EXPECT_LE(segment.start + segment.duration, audioSeconds + 0.011) << qPrintable(segment.word);
        previousEnd = segment.start + segment.duration;
    }
}

// Stands in for a recording device: hands over the bytes a test gives it through readyRead, and
// notes when it is deleted while still announcing them (a real device touches itself after the
// signal, so that deletion crashes it).
class AnnouncingDevice : public QIODevice
{
public:
    // Opened at once, since QIODevice refuses to read from a device that is not open.
    explicit AnnouncingDevice(bool *deletedWhileAnnouncing) : deletedWhileAnnouncing_(deletedWhileAnnouncing)
    {
        open(QIODevice::ReadOnly);
    }
    // The verdict goes through a pointer to the test's own flag, because the members of this
    // object cannot be read after its deletion.
    ~AnnouncingDevice() override
    {
        if (announcing_)
            *deletedWhileAnnouncing_ = true;
    }
    // Appends the samples as raw bytes and emits readyRead, with `announcing_` set for as long as
    // the handlers run.
    void announce(const std::vector<int16_t> &samples)
    {
        pending_.append(reinterpret_cast<const char *>(samples.data()), qsizetype(samples.size() * sizeof(int16_t)));
        announcing_ = true;
        // A handler may delete this object during the signal. The QPointer then turns null, and
        // the flag is left alone instead of being written into freed memory.
        QPointer<AnnouncingDevice> alive(this);
        emit readyRead();
        if (alive)
            announcing_ = false;
    }

protected:
    // Hands over at most what is pending and drops it from the front, so no byte is read twice.
    // With nothing pending it returns 0, which means no data now, while -1 would report an error
    // or the end.
    qint64 readData(char *data, qint64 maxSize) override
    {
        const qint64 n = std::min<qint64>(maxSize, pending_.size());
        std::memcpy(data, pending_.constData(), size_t(n));
        pending_.remove(0, n);
        return n;
    }
    qint64 writeData(const char *, qint64) override { return -1; }
    // Adds the base class's count because QIODevice may already have moved bytes into its own
    // buffer, where `pending_` no longer shows them.
    qint64 bytesAvailable() const override { return pending_.size() + QIODevice::bytesAvailable(); }

private:
    // Owned by the test, and must outlive the device because the destructor may write to it.
    bool *deletedWhileAnnouncing_;
    bool announcing_ = false;
    QByteArray pending_;
};

// A model folder built of links to the installed model's files, one entry per locale folder name.
void linkModel(const QString &folder, const QString &name)
{
    // The same American files serve under whatever name is asked for, so a folder called "fr-fr"
    // still holds English words. The name appears in the folder and in the file names alike.
    // QFile::link fails on an existing name, so a locale can be linked once per folder.
    const QDir installed(QStringLiteral("/usr/share/pocketsphinx/model/en-us"));
    QDir(folder).mkpath(name);
    const QString into = folder + QLatin1Char('/') + name + QLatin1Char('/');
    ASSERT_TRUE(QFile::link(installed.filePath(QStringLiteral("en-us")), into + name));
    ASSERT_TRUE(QFile::link(installed.filePath(QStringLiteral("en-us.lm.bin")), into + name + QStringLiteral(".lm.bin")));
    ASSERT_TRUE(QFile::link(installed.filePath(QStringLiteral("cmudict-en-us.dict")),
                            into + QStringLiteral("cmudict-") + name + QStringLiteral(".dict")));
}

} // namespace

// `text` is both what is spoken and what must be heard, so it is written as the recogniser returns
// it: lower case, without punctuation.
struct SpokenCase { const char *name; const char *text; };
class FileRecognition : public ::testing::TestWithParam<SpokenCase> {};

TEST_P(FileRecognition, ExpectedPhraseIsRecognisedWithOneSegmentPerWord)
{
    const QString wav = testsupport::speakToWav(GetParam().text, QStringLiteral("spoken.wav"));
    ASSERT_FALSE(wav.isNull());
    kit::SpeechRecognizer recognizer(QStringLiteral("en-US"));
    ASSERT_TRUE(recognizer.isAvailable());
    Heard heard;
    // The phrases are given as a reader sees them, with capitals and punctuation, while the text
    // heard comes back without: "Good morning!" is heard as "good morning".
    auto task = recognizer.recognizeFile(wav, {QStringLiteral("Where is the train station?"), QStringLiteral("Good morning!")},
                                         recordInto(heard));
    kit::SpeechRecognitionTask::waitUntilIdle();
    ASSERT_TRUE(heard.error.isNull()) << qPrintable(heard.error);
    // A file gives a single, final result; partial ones are checked in the live test further down.
    ASSERT_EQ(heard.results.size(), 1);
    EXPECT_TRUE(heard.results[0].isFinal);
    EXPECT_TRUE(task->isFinished());
    const auto best = heard.results[0].bestTranscription();
    EXPECT_EQ(best.text, QString::fromUtf8(GetParam().text));
    expectWordsInside(best, testsupport::audioDuration(wav));
}

INSTANTIATE_TEST_SUITE_P(Espeak, FileRecognition, ::testing::Values(
    SpokenCase{"train_station", "where is the train station"},
    SpokenCase{"good_morning", "good morning"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(SpeechRecognizer, OnlyLocalesWithAModelAreAvailable)
{
    EXPECT_TRUE(kit::SpeechRecognizer::supportedLocales().contains(QStringLiteral("en-US")));
    EXPECT_TRUE(kit::SpeechRecognizer(QStringLiteral("en-US")).isAvailable());
    EXPECT_TRUE(kit::SpeechRecognizer(QStringLiteral("en-GB")).isAvailable()) << "served by the American model";
    EXPECT_FALSE(kit::SpeechRecognizer(QStringLiteral("ko-KR")).isAvailable());
    EXPECT_FALSE(kit::SpeechRecognizer(QString()).isAvailable());

    Heard heard;
    const QString wav = testsupport::speakToWav(QStringLiteral("good morning"), QStringLiteral("korean.wav"));
    // The recogniser is a temporary and is gone once this statement ends, so the task has to go on
    // without it. The missing model is reported through the handler, just as a failure during the
    // work would be.
    auto task = kit::SpeechRecognizer(QStringLiteral("ko-KR")).recognizeFile(wav, {}, recordInto(heard));
    kit::SpeechRecognitionTask::waitUntilIdle();
    EXPECT_TRUE(heard.results.isEmpty());
    EXPECT_TRUE(heard.error.contains(QStringLiteral("ko-KR"))) << qPrintable(heard.error);
}

TEST(SpeechRecognizer, UnreadableFileIsAnErrorNotAResult)
{
    Heard heard;
    // The error must name the file, so that the message tells which recording could not be read.
    auto task = kit::SpeechRecognizer(QStringLiteral("en-US")).recognizeFile(QStringLiteral("/nonexistent/answer.wav"), {},
                                                                             recordInto(heard));
    kit::SpeechRecognitionTask::waitUntilIdle();
    EXPECT_TRUE(heard.results.isEmpty());
    EXPECT_TRUE(heard.error.contains(QStringLiteral("answer.wav"))) << qPrintable(heard.error);
}

TEST(SpeechRecognizer, OpenRecognitionWithoutPhrasesStillGivesText)
{
    const QString wav = testsupport::speakToWav(QStringLiteral("good morning"), QStringLiteral("open.wav"));
    Heard heard;
    auto task = kit::SpeechRecognizer(QStringLiteral("en-US")).recognizeFile(wav, {}, recordInto(heard));
    kit::SpeechRecognitionTask::waitUntilIdle();
    ASSERT_EQ(heard.results.size(), 1);
    // The open model is not exact on synthetic speech, but it hears words and times them.
    EXPECT_FALSE(heard.results[0].bestTranscription().text.isEmpty());
    expectWordsInside(heard.results[0].bestTranscription(), testsupport::audioDuration(wav));
}

TEST(SpeechRecognizer, PhrasesWithUnknownWordsFallBackToOpenRecognition)
{
    const QString wav = testsupport::speakToWav(QStringLiteral("good morning"), QStringLiteral("unknown.wav"));
    Heard heard;
    // Neither made-up word is one the model can pronounce, so no grammar can be built from the
    // phrase. The request must still end in one result rather than an error.
    auto task = kit::SpeechRecognizer(QStringLiteral("en-US")).recognizeFile(wav, {QStringLiteral("zqxv blorptastic")}, recordInto(heard));
    kit::SpeechRecognitionTask::waitUntilIdle();
    ASSERT_EQ(heard.results.size(), 1);
    EXPECT_NE(heard.results[0].bestTranscription().text, QStringLiteral("zqxv blorptastic"));
}

// Speech that is not the expected phrase must not be heard as it: a grammar of the phrases alone
// snaps "a tea please" onto "a coffee please". Said by espeak-ng's voice "en-us+f3", which the model
// hears about as well as it hears people (its plain male voice it hears far worse).
struct SlipCase
{
    // One sentence spoken to a recogniser that expects kPhrases, with or without extra vocabulary,
    // and what should come of it.
    const char *name;
    const char *said;
    bool withVocabulary;
    const char *heard; // what is heard, or null: anything but the expected phrase
};
class PhraseSlips : public ::testing::TestWithParam<SlipCase>
{
protected:
    // Shared by the test and by describeMiss, so that the second hearing runs with the same
    // expected phrases as the first.
    inline static const QStringList kPhrases{QStringLiteral("A coffee, please."), QStringLiteral("Good morning!")};

    // What a miss needs to be told apart: the words' timings, the file's bytes, and whether the
    // same recogniser hears the same file alike a second time.
    static QString describeMiss(const kit::SpeechRecognizer &recognizer, const QString &wav, const kit::SpeechTranscription &best)
    {
        QStringList words;
        // Each word is written as start+duration in seconds, such as "tea 0.52+0.31".
        for (const kit::SpeechWordSegment &segment : best.segments)
            words << QStringLiteral("%1 %2+%3").arg(segment.word).arg(segment.start, 0, 'f', 2).arg(segment.duration, 0, 'f', 2);
        QFile file(wav);
        // A file that cannot be opened counts as 0 bytes, which the message then shows, instead of
        // failing inside the diagnosis.
        const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        Heard again;
        auto task = recognizer.recognizeFile(wav, kPhrases, recordInto(again));
        kit::SpeechRecognitionTask::waitUntilIdle();
        // The hash tells whether two runs heard the same audio: equal hashes with different texts
        // point to the recogniser, different hashes to the speech synthesis. If the second hearing
        // gave no result, its error stands in place of the text.
        return QStringLiteral("heard [%1]; %2 bytes, MD5 %3; heard again: \"%4\"")
            .arg(words.join(QStringLiteral(", ")))
            .arg(bytes.size())
            .arg(QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Md5).toHex()),
                 again.results.isEmpty() ? again.error : again.results[0].bestTranscription().text);
    }
};

TEST_P(PhraseSlips, SpeechIsHeardAsSaidNotAsTheNearestPhrase)
{
    // value(0) gives a null string when no file was made, which the assertion below catches.
    const QString wav = testsupport::speakAllToWav({{QString::fromUtf8(GetParam().said), QStringLiteral("slip.wav"),
                                                     QStringLiteral("en-us+f3")}})
                            .value(0);
    ASSERT_FALSE(wav.isNull());
    kit::SpeechRecognizer recognizer(QStringLiteral("en-US"));
    // The vocabulary belongs to the recogniser and is set before the request. It may mix single
    // words with whole phrases.
    if (GetParam().withVocabulary)
        recognizer.setVocabulary({QStringLiteral("tea"), QStringLiteral("water"), QStringLiteral("milk"), QStringLiteral("The bill, please.")});
    Heard heard;
    auto task = recognizer.recognizeFile(wav, kPhrases, recordInto(heard));
    kit::SpeechRecognitionTask::waitUntilIdle();
    ASSERT_EQ(heard.results.size(), 1) << qPrintable(heard.error);
    const kit::SpeechTranscription best = heard.results[0].bestTranscription();
    if (GetParam().heard) {
        // The message is built only when the comparison fails, so the second recognition costs a
        // passing test nothing.
        EXPECT_EQ(best.text, QString::fromUtf8(GetParam().heard)) << qPrintable(describeMiss(recognizer, wav, best));
    } else {
        EXPECT_NE(best.text, QStringLiteral("a coffee please"));
    }
    expectWordsInside(best, testsupport::audioDuration(wav));
}

// The first case shows that the vocabulary does not hinder the expected phrase, and the next two
// that a changed or missing word is not filled in from it. Without a vocabulary "tea" is not on
// offer, so the last case asks only that the coffee phrase is not heard.
INSTANTIATE_TEST_SUITE_P(Espeak, PhraseSlips, ::testing::Values(
    SlipCase{"the_phrase", "a coffee please", true, "a coffee please"},
    SlipCase{"a_word_of_the_vocabulary_in_its_place", "a tea please", true, "a tea please"},
    SlipCase{"a_word_left_out", "a coffee", true, "a coffee"},
    SlipCase{"without_vocabulary_the_phrases_own_words", "a tea please", false, nullptr}),
    [](const auto &row) { return std::string(row.param.name); });

TEST(LiveSpeechRecognition, WavInPlaceOfTheMicrophoneGivesPartialsInOrderThenTheFinal)
{
    kit::testing::VirtualClock clock;
    const QString wav = testsupport::speakToWav(QStringLiteral("where is the train station"), QStringLiteral("live.wav"));
    // Set before start(), so that the input plays this file and the test needs no recording
    // hardware.
    kit::MicrophoneInput::setTestInputFile(wav);
    kit::MicrophoneInput input;
    Heard heard;
    auto task = kit::SpeechRecognizer(QStringLiteral("en-US")).startLiveRecognition({QStringLiteral("where is the train station")},
                                                                                    recordInto(heard));
    bool ended = false;
    // The input pushes its samples straight into the task. Its end merely sets a flag, so that the
    // test itself decides when the task's audio is over.
    ASSERT_TRUE(input.start([&](const std::vector<int16_t> &samples) { task->appendAudio(samples); }, [&] { ended = true; }));
    // The stand-in plays a 0.1 s chunk per 0.1 s of virtual time and ends with its last chunk.
    const double seconds = testsupport::audioDuration(wav);
    // Runs past the end of the file, so that a last chunk shorter than 0.1 s is played as well.
    // For 1.75 s of audio the loop makes 19 steps, 1.9 s of virtual time, while 18 chunks hold all
    // of it.
    for (double played = 0; played < seconds + 0.1; played += 0.1) {
        clock.advance(0.1);
        // Waits in each step, so that a partial result is stamped with the time at which its audio
        // was played. One wait after the loop would give them all the same time.
        kit::SpeechRecognitionTask::waitUntilIdle();
    }
    ASSERT_TRUE(ended);
    // The input has ended, but the task has not been told so. What makes a result final is
    // endAudio, not a lack of new samples.
    EXPECT_TRUE(std::none_of(heard.results.begin(), heard.results.end(), [](const auto &r) { return r.isFinal; }))
        << "nothing final before the audio ends";
    task->endAudio();
    kit::SpeechRecognitionTask::waitUntilIdle();
    // The setting is static and would otherwise feed this file to inputs made by later tests.
    kit::MicrophoneInput::setTestInputFile(QString());

    // At least one partial result and the final one; without a partial, the comparison of times
    // below would prove nothing.
    ASSERT_GE(heard.results.size(), 2);
    EXPECT_TRUE(heard.results.last().isFinal);
    EXPECT_EQ(heard.results.last().bestTranscription().text, QStringLiteral("where is the train station"));
    for (int i = 1; i < heard.times.size(); ++i)
        EXPECT_LE(heard.times[i - 1], heard.times[i]);
    EXPECT_LT(heard.times.first(), heard.times.last()) << "partials arrive while the audio plays";
}

TEST(LiveSpeechRecognition, CancelledTaskReportsNothing)
{
    const QString wav = testsupport::speakToWav(QStringLiteral("good morning"), QStringLiteral("cancel.wav"));
    // Decoded to 16 kHz mono, the form in which the live tasks here take their samples.
    const auto pcm = kit::AudioDecoder::decodeFile(wav, 16000, 1);
    ASSERT_TRUE(pcm);
    Heard heard;
    auto task = kit::SpeechRecognizer(QStringLiteral("en-US")).startLiveRecognition({}, recordInto(heard));
    // Cancelled before audio arrives, so the calls that follow must be accepted and lead to
    // neither a result nor an error.
    task->cancel();
    task->appendAudio(pcm->samples);
    task->endAudio();
    kit::SpeechRecognitionTask::waitUntilIdle();
    EXPECT_TRUE(heard.results.isEmpty());
    EXPECT_TRUE(heard.error.isNull());
}

TEST(MicrophoneInput, HandlerThatStopsTheInputDoesNotDeleteTheSourceUnderItsSignal)
{
    bool deletedWhileAnnouncing = false;
    QPointer<AnnouncingDevice> device;
    // start() calls this to get its device. The QPointer watches the device without owning it, so
    // the test can see when the input lets it go.
    kit::MicrophoneInput::setTestLiveDevice([&] {
        device = new AnnouncingDevice(&deletedWhileAnnouncing);
        return device.data();
    });
    kit::MicrophoneInput input;
    std::vector<int16_t> heard;
    const bool started = input.start(
        [&](const std::vector<int16_t> &samples) {
            heard.insert(heard.end(), samples.begin(), samples.end());
            // Stops the input from within its own sample handler, while the device's readyRead is
            // still on the stack. This is the moment at which deleting the device directly would
            // do harm.
            input.stop(); // the speech is over
        },
        {});
    // The device already exists, so the factory can go now and does not reach later tests, even if
    // an assertion below ends this one early.
    kit::MicrophoneInput::setTestLiveDevice({});
    ASSERT_TRUE(started);
    ASSERT_TRUE(device);
    // 1600 samples go in and the same number must come out, which shows that the whole block was
    // read before the stop took effect.
    device->announce(std::vector<int16_t>(1600, 1200));
    ASSERT_FALSE(deletedWhileAnnouncing);
    EXPECT_EQ(heard.size(), 1600u);
    EXPECT_FALSE(input.isRunning());

    ASSERT_TRUE(device) << "still there until its signal has returned";
    // The stopped device still exists and signals again, but the count must stay at 1600: stop()
    // has to cut the connection at once, not when the device is finally deleted.
    device->announce(std::vector<int16_t>(1600, 1200));
    EXPECT_EQ(heard.size(), 1600u) << "nothing is heard after the stop";
    // Deferred deletions normally wait for the event loop, which does not run here, so they are
    // carried out by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(device.isNull()) << "the stopped source is not kept";
}

TEST(MicrophoneInput, WithoutADeviceStartFailsWithAReason)
{
    kit::MicrophoneInput::setTestInputFile(QString());
    kit::MicrophoneInput input;
    if (kit::MicrophoneInput::hasInput())
        GTEST_SKIP() << "this machine has a microphone";
    QString error;
    EXPECT_FALSE(input.start([](const std::vector<int16_t> &) {}, {}, &error));
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(input.isRunning());
}

TEST(SpeechAuthorization, UndeterminedPermissionsAreAskedAndAnsweredLater)
{
    kit::testing::VirtualClock clock;
    // The permissions are shared by the whole process, so the test resets them both before and
    // after its own changes.
    kit::SpeechAuthorization::reset();
    kit::SpeechAuthorization::setRecordPermission(kit::SpeechAuthorization::RecordPermission::Undetermined);
    kit::SpeechAuthorization::setSpeechRecognitionStatus(kit::SpeechAuthorization::Status::NotDetermined);
    // The two answers differ in kind, granted for recording and restricted for speech, so an
    // answer passed to the wrong request would show.
    kit::SpeechAuthorization::setPromptAnswers(true, kit::SpeechAuthorization::Status::Restricted);
    std::optional<bool> record;
    std::optional<kit::SpeechAuthorization::Status> speech;
    kit::SpeechAuthorization::requestRecordPermission([&](bool granted) { record = granted; });
    kit::SpeechAuthorization::requestSpeechRecognitionAuthorization([&](auto status) { speech = status; });
    // An empty optional means that the handler has not run. Had it run already, `record` would
    // hold a value and convert to true, whatever the answer was.
    EXPECT_FALSE(record) << "the caller is never held up by the prompt";
    EXPECT_FALSE(speech);
    // The answers are due at once but wait for the clock to be pumped, so advancing by 0 delivers
    // them.
    clock.advance(0);
    EXPECT_EQ(record, true);
    EXPECT_EQ(speech, kit::SpeechAuthorization::Status::Restricted);
    EXPECT_EQ(kit::SpeechAuthorization::recordPermission(), kit::SpeechAuthorization::RecordPermission::Granted);
    EXPECT_EQ(kit::SpeechAuthorization::recordPromptCount(), 1);
    kit::SpeechAuthorization::reset();
}

TEST(SpeechRecognizer, EachRequestIsIndependentOfWhatTheDecoderHeardBefore)
{
    // The same loaded decoder serves one request after another: an open recognition first must not
    // spoil the grammar recognition that follows it.
    const QString morning = testsupport::speakToWav(QStringLiteral("good morning"), QStringLiteral("first.wav"));
    // Decoded once, outside the loop, so both rounds feed exactly the same samples.
    const auto station = kit::AudioDecoder::decodeFile(
        testsupport::speakToWav(QStringLiteral("where is the train station"), QStringLiteral("second.wav")), 16000, 1);
    ASSERT_TRUE(station);
    kit::SpeechRecognizer recognizer(QStringLiteral("en-US"));
    // The second round also puts an open recognition after a grammar one, so a change of mode is
    // tested in both directions.
    for (int round = 0; round < 2; ++round) {
        Heard open;
        auto first = recognizer.recognizeFile(morning, {}, recordInto(open));
        kit::SpeechRecognitionTask::waitUntilIdle();
        ASSERT_EQ(open.results.size(), 1);

        Heard live;
        auto second = recognizer.startLiveRecognition({QStringLiteral("where is the train station"), QStringLiteral("good morning")},
                                                      recordInto(live));
        // Gives the audio in pieces of 1600 samples, 0.1 s each, as a microphone would. The min()
        // shortens the last piece to what is left.
        for (size_t at = 0; at < station->samples.size(); at += 1600)
            second->appendAudio(std::vector<int16_t>(station->samples.begin() + qsizetype(at),
                                                     station->samples.begin() + qsizetype(std::min(at + 1600, station->samples.size()))));
        second->endAudio();
        kit::SpeechRecognitionTask::waitUntilIdle();
        ASSERT_FALSE(live.results.isEmpty());
        EXPECT_EQ(live.results.last().bestTranscription().text, QStringLiteral("where is the train station")) << "round " << round;
    }
}

TEST(SpeechRecognizer, ResultsJoinTheMainQueueInPostingOrder)
{
    kit::testing::VirtualClock clock;
    QStringList order;
    // Queued first, and the missing file makes the task fail almost at once. If the error were
    // delivered directly instead of through the main queue, it could get ahead of this entry.
    kit::DispatchQueue::main().async([&] { order << QStringLiteral("posted before"); });
    auto task = kit::SpeechRecognizer(QStringLiteral("en-US")).recognizeFile(
        QStringLiteral("/nonexistent/answer.wav"), {},
        [&](const kit::SpeechResult &, const QString &error) { order << (error.isNull() ? QStringLiteral("result") : QStringLiteral("error")); });
    kit::SpeechRecognitionTask::waitUntilIdle();
    EXPECT_EQ(order, (QStringList{QStringLiteral("posted before"), QStringLiteral("error")}));
}

TEST(SpeechModel, ThreadsAskingAtOnceEachGetADecoderOfTheirOwn)
{
    // No decoder is idle and every thread keeps its lease until all have one, so each thread's
    // request loads a decoder while the others load theirs.
    kit::SpeechModel::unloadIdle();
    constexpr int kThreads = 6;
    // `ready` makes the requests overlap. `holding` lets no thread go on until each has made its
    // request, so a decoder cannot be returned and lent again in between.
    std::latch ready(kThreads), holding(kThreads);
    // Sized before the threads start, and each thread writes to its own slot, so the vectors need
    // no lock.
    std::vector<std::unique_ptr<kit::SpeechModel::Lease>> leases(kThreads);
    std::vector<QString> errors(kThreads);
    std::vector<std::thread> threads;
    for (int i = 0; i < kThreads; ++i)
        threads.emplace_back([&, i] {
            ready.arrive_and_wait(); // all ask at the same moment
            // A failed request leaves a null lease and still arrives at `holding`, so the other
            // threads are not left waiting. The check comes after the join, in the test's own
            // thread.
            leases[size_t(i)] = kit::SpeechModel::acquire(QStringLiteral("en-US"), &errors[size_t(i)]);
            holding.arrive_and_wait();
        });
    for (std::thread &thread : threads)
        thread.join();

    // A set keeps one entry per decoder: if two leases shared one, it would hold 5 instead of 6.
    std::set<ps_decoder_s *> decoders;
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_NE(leases[size_t(i)], nullptr) << i << ": " << qPrintable(errors[size_t(i)]);
        decoders.insert(leases[size_t(i)]->decoder());
        EXPECT_TRUE(leases[size_t(i)]->knowsWord(QStringLiteral("morning"))) << i;
    }
    EXPECT_EQ(decoders.size(), size_t(kThreads)) << "no decoder is lent twice";
    // Gives the decoders back, so that the recognition below can use one of them.
    leases.clear();

    // The decoders now idle serve recognitions as usual.
    const QString wav = testsupport::speakToWav(QStringLiteral("good morning"), QStringLiteral("after.wav"));
    Heard heard;
    auto task = kit::SpeechRecognizer(QStringLiteral("en-US")).recognizeFile(wav, {QStringLiteral("good morning")}, recordInto(heard));
    kit::SpeechRecognitionTask::waitUntilIdle();
    ASSERT_EQ(heard.results.size(), 1) << qPrintable(heard.error);
    EXPECT_EQ(heard.results[0].bestTranscription().text, QStringLiteral("good morning"));
}

// A model folder of the test's own; the installed one comes back afterwards.
class SpeechModelFolder : public ::testing::Test
{
protected:
    // Runs even when an assertion has ended the test early, so the folder of links does not stay
    // in force for later tests.
    void TearDown() override { kit::SpeechModel::setModelDirectory(QString()); }
};

TEST_F(SpeechModelFolder, IsReadOnceUntilItIsSetAgain)
{
    const QString folder = kit::AppPaths::temporaryDirectory() + QStringLiteral("/models");
    // An ASSERT inside a helper leaves only the helper. This wrapper ends the test as well, before
    // it goes on with half a model.
    ASSERT_NO_FATAL_FAILURE(linkModel(folder, QStringLiteral("en-us")));
    kit::SpeechModel::setModelDirectory(folder);
    // The folder name "en-us" is reported in locale form as "en-US".
    EXPECT_EQ(kit::SpeechRecognizer::supportedLocales(), QStringList{QStringLiteral("en-US")});

    ASSERT_NO_FATAL_FAILURE(linkModel(folder, QStringLiteral("fr-fr")));
    // The French model is on disk by now, but the folder's contents were read for the check above.
    // Both the availability and acquire() must keep to that first reading.
    EXPECT_FALSE(kit::SpeechRecognizer(QStringLiteral("fr-FR")).isAvailable()) << "the folder was read before";
    QString error;
    EXPECT_FALSE(kit::SpeechModel::acquire(QStringLiteral("fr-FR"), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("fr-FR"))) << qPrintable(error);

    // Setting the same path again is enough to have the folder read anew; the path need not
    // change.
    kit::SpeechModel::setModelDirectory(folder);
    EXPECT_TRUE(kit::SpeechRecognizer(QStringLiteral("fr-FR")).isAvailable());
    EXPECT_EQ(kit::SpeechRecognizer::supportedLocales(), (QStringList{QStringLiteral("en-US"), QStringLiteral("fr-FR")}));
    auto lease = kit::SpeechModel::acquire(QStringLiteral("fr-FR"), &error);
    // `error` may still hold the message of the refused request above, so success is judged by the
    // lease and not by the string.
    ASSERT_NE(lease, nullptr) << qPrintable(error);
    // An English word is the right check here, because the French folder links to the American
    // dictionary. It shows that the files were really loaded under the new name.
    EXPECT_TRUE(lease->knowsWord(QStringLiteral("morning")));
}
