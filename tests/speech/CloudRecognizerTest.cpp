/*
 * Runs the cloud recogniser against a loopback HTTP service and checks both the request it sends
 * and what its delegate hears back. The fixture writes a service configuration into a temporary
 * resource folder, points shared-a at the loopback service and fixes the target language, so a
 * recogniser finds its address and key through the same lookup that the table tests call directly.
 * Speech comes from a WAV installed as the microphone's test input. Recording time passes on a
 * virtual clock while replies arrive in real time, so tests install the input and the reply first,
 * then start, then let runUntil() drive both.
 */
#include "support/LoopbackSpeechService.h"
#include "RecordingDelegate.h"

#include "server/ABTestSupport.h"
#include "server/ABTestingManager.h"
#include "speech/NuanceKeyInfo.h"
#include "speech/NuanceSpeechRecognizer.h"
#include "speech/SpeechServiceSession.h"
#include "speech/SpeechTargetLanguage.h"
#include "support/Deadline.h"
#include "support/SpokenAudio.h"

#include "kit/foundation/AppPaths.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/media/AudioDecoder.h"
#include "kit/speech/MicrophoneInput.h"
#include "kit/testing/VirtualClock.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Service entries as a deployment would configure them, written to a resource folder of the test.
void writeServiceConfiguration(const QString &folder, const QString &sharedAUrl, const QString &sharedBUrl)
{
    QJsonObject entries;
    // Each shared entry gets a key of one repeated letter, so a key seen in a lookup or a request
    // header tells which entry it came from.
    entries.insert(QStringLiteral("shared-a"), QJsonObject{{"address", sharedAUrl}, {"key", QString(128, QLatin1Char('a'))}});
    entries.insert(QStringLiteral("shared-b"), QJsonObject{{"address", sharedBUrl}, {"key", QString(128, QLatin1Char('b'))}});
    entries.insert(QStringLiteral("language-7"), QJsonObject{{"address", QStringLiteral("http://127.0.0.1:9/ro")}, {"key", QStringLiteral("7")}});
    QFile file(folder + QStringLiteral("/speech-services.json"));
    // ASSERT macros return from the function they stand in, which must therefore be void.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is flushed and closed when it goes out of scope here, so the configuration is
    // complete on disk before SetUp goes on.
    file.write(QJsonDocument(QJsonObject{{"entries", entries}}).toJson());
}

class CloudRecognizer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        resources_ = kit::AppPaths::temporaryDirectory();
        // From here until TearDown clears the list, lookups read speech-services.json from the
        // temporary folder instead of the shipped one.
        kit::AppPaths::setResourceDirectories({resources_});
        // The live service has to sit behind shared-a, because the target language set below has
        // id 1 and that id maps to shared-a. The other entries only need addresses that can be
        // looked up.
        writeServiceConfiguration(resources_, service.url(), QStringLiteral("http://127.0.0.1:9/b"));
        // The id picks the service entry, while the third string is what the request carries in
        // its x-speech-language header.
        SpeechTargetLanguage::setProvider([] { return SpeechTargetLanguage{1, QStringLiteral("en-GB"), QStringLiteral("eng-GBR")}; });
        ASSERT_TRUE(abTests.opened());
    }
    void TearDown() override
    {
        // The input file, the resource folders and the language provider are set through static
        // functions and outlive the fixture, so values left behind would leak into the next test.
        kit::MicrophoneInput::setTestInputFile(QString());
        kit::AppPaths::setResourceDirectories({});
        SpeechTargetLanguage::setProvider(nullptr);
    }

    // Plays the microphone's stand-in to its end on the virtual clock (every recording has ended
    // and sent its request by then), then waits in real time until done: the service answers over
    // loopback, in its own time.
    bool runUntil(const std::function<bool()> &done)
    {
        // The duration is read from the installed input file, so setTestInputFile() must come
        // before this call. The extra half second takes the clock past the end: a 1.2 s recording
        // advances it by 1.7 s.
        advance(clock, testsupport::audioDuration(kit::MicrophoneInput::testInputFile()) + 0.5);
        return settleOn(clock, done);
    }

    // The stored A/B tests the recogniser reads.
    abtests::Database abTests;
    // Clock, service and delegate are fixture members, so they outlive the recogniser that a test
    // body makes as a local and that holds a pointer to the delegate.
    kit::testing::VirtualClock clock;
    LoopbackSpeechService service;
    RecordingDelegate delegate;
    // Kept so that a test can damage or remove the configuration that SetUp wrote there.
    QString resources_;
};

} // namespace

// One lookup. A null abAddress or abKey means that the A/B test is not stored at all, while ""
// stores it with an empty value. The expected entry is a configured name, "ab" for the pair of A/B
// values, or "none".
struct KeyCase { const char *name; qint32 language; const char *abAddress; const char *abKey; const char *expectedEntry; };
class ServiceEntries : public CloudRecognizer, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ServiceEntries, LanguagesShareEntriesAndBothABValuesReplaceThem)
{
    const auto &row = GetParam();
    // Test 14 carries the address and test 15 the key. They are stored before the lookup below,
    // which has to see them.
    if (row.abAddress)
        abtests::storeTest(14, true, QString::fromLatin1(row.abAddress));
    if (row.abKey)
        abtests::storeTest(15, true, QString::fromLatin1(row.abKey));
    const NuanceKeyInfo info = NuanceKeyInfo::nuanceKeyInfoForLanguage(row.language);
    EXPECT_EQ(info.abTestingManager(), &ABTestingManager::sharedManager());
    const QString expected = QString::fromLatin1(row.expectedEntry);
    if (expected == QLatin1String("none")) {
        // isNull() is stricter than isEmpty(): a language without an entry must give null strings,
        // not merely empty ones.
        EXPECT_TRUE(info.appURL().isNull());
        EXPECT_TRUE(info.appKey().isNull());
    } else if (expected == QLatin1String("ab")) {
        // Both values are compared, so an address from the A/B test paired with a key from the
        // configuration would fail.
        EXPECT_EQ(info.appURL(), QString::fromLatin1(row.abAddress));
        EXPECT_EQ(info.appKey(), QString::fromLatin1(row.abKey));
    } else {
        // The configured keys all differ, so the key alone proves which entry was chosen. For
        // language 3 the row says shared-a, so 128 times 'a' is expected although no entry is
        // named after that language.
        const QString key = expected == QLatin1String("shared-a") ? QString(128, QLatin1Char('a'))
                            : expected == QLatin1String("shared-b") ? QString(128, QLatin1Char('b'))
                                                                    : QStringLiteral("7");
        EXPECT_EQ(info.appKey(), key);
    }
}

// Languages 1, 3 and 5 resolve to shared-a, and 2, 4 and 19 to shared-b, while 7 has an entry of
// its own. The A/B values count only as a pair: with both set they replace shared-b for language 2
// and even supply language 26, which has no entry, but an address with a missing or empty key
// leaves language 1 on shared-a.
INSTANTIATE_TEST_SUITE_P(Table, ServiceEntries, ::testing::Values(
    KeyCase{"english", 1, nullptr, nullptr, "shared-a"},
    KeyCase{"italian_shares_english", 3, nullptr, nullptr, "shared-a"},
    KeyCase{"french_shares_english", 5, nullptr, nullptr, "shared-a"},
    KeyCase{"german", 2, nullptr, nullptr, "shared-b"},
    KeyCase{"spanish_shares_german", 4, nullptr, nullptr, "shared-b"},
    KeyCase{"american_shares_german", 19, nullptr, nullptr, "shared-b"},
    KeyCase{"romanian_own_entry", 7, nullptr, nullptr, "language-7"},
    KeyCase{"thai_has_none", 26, nullptr, nullptr, "none"},
    KeyCase{"unknown_id_has_none", 99, nullptr, nullptr, "none"},
    KeyCase{"both_ab_values_replace", 2, "http://127.0.0.1:9/ab", "abkey", "ab"},
    KeyCase{"both_ab_values_even_for_thai", 26, "http://127.0.0.1:9/ab", "abkey", "ab"},
    KeyCase{"address_alone_is_ignored", 1, "http://127.0.0.1:9/ab", nullptr, "shared-a"},
    KeyCase{"empty_key_is_ignored", 1, "http://127.0.0.1:9/ab", "", "shared-a"}),
    [](const auto &row) { return std::string(row.param.name); });

// Language 1 has an entry in the intact file, so a null address here can only come from the damage
// done to the file.
TEST_F(CloudRecognizer, MissingOrBrokenConfigurationLeavesTheEntryEmpty)
{
    QFile file(resources_ + QStringLiteral("/speech-services.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("{ \"entries\": { broken");
    // Closing flushes the buffered bytes; without it the lookup could read an empty file instead
    // of the broken JSON.
    file.close();
    EXPECT_TRUE(NuanceKeyInfo::nuanceKeyInfoForLanguage(1).appURL().isNull());
    // The second case is a file that is absent rather than unparsable.
    QFile::remove(file.fileName());
    EXPECT_TRUE(NuanceKeyInfo::nuanceKeyInfoForLanguage(1).appURL().isNull());
}

// Compares two answers for each id from 1 to 35: whether the language maps to an entry name, and
// whether the lookup finds an address. They must agree in both directions, so a mapped name
// missing from the configuration fails, and so does an address for an unmapped language.
TEST_F(CloudRecognizer, ShippedConfigurationHasAnEntryForEveryLanguageThatNeedsOne)
{
    // Dropping the fixture's folder makes the lookup read the shipped configuration.
    kit::AppPaths::setResourceDirectories({});
    for (qint32 language = 1; language <= 35; ++language) {
        const NuanceKeyInfo info = NuanceKeyInfo::nuanceKeyInfoForLanguage(language);
        const bool needsEntry = !NuanceKeyInfo::serviceEntryForLanguage(language).isNull();
        EXPECT_EQ(!info.appURL().isNull(), needsEntry) << language;
        if (needsEntry) {
            EXPECT_TRUE(QUrl(info.appURL()).host() == QLatin1String("127.0.0.1")) << "placeholders stay on this machine";
            EXPECT_EQ(info.appKey().size(), 128);
        }
    }
}

TEST_F(CloudRecognizer, RoundTripSendsTheSpeechAndDeliversOneFinalResult)
{
    const QString wav = testsupport::speakToWav(QStringLiteral("good morning"), QStringLiteral("cloud.wav"));
    kit::MicrophoneInput::setTestInputFile(wav);
    service.setReply(200, R"({"transcription": "good morning", "alternatives": ["good morning", "good mourning", "could morning"]})");
    NuanceSpeechRecognizer recognizer;
    EXPECT_EQ(recognizer.type(), 1);
    recognizer.setDelegate(&delegate);
    recognizer.start();
    // Waiting for an error as well as a final ends the wait as soon as anything goes wrong, and
    // the story check below then shows which of the two arrived.
    ASSERT_TRUE(runUntil([&] { return !delegate.finals.isEmpty() || !delegate.errors.isEmpty(); }));
    ASSERT_EQ(delegate.story(), QStringLiteral("start final"));
    const SpeechRecognitionResult &result = delegate.finals.first();
    EXPECT_EQ(result.text(), QStringLiteral("good morning"));
    EXPECT_EQ(result.alternatives(), (QStringList{"good morning", "good mourning", "could morning"}));
    // The cloud reply has no word timings, so the list is absent. An empty list would mean
    // something else: a device result without words.
    EXPECT_FALSE(result.segments().has_value());

    ASSERT_EQ(service.requests.size(), 1);
    const auto &request = service.requests.first();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/recognize");
    EXPECT_EQ(request.headers.value("x-speech-language"), "eng-GBR");
    // The 'a' key shows that the request was built from the shared-a entry, in line with language
    // id 1.
    EXPECT_EQ(request.headers.value("x-speech-application-key"), QByteArray(128, 'a'));
    EXPECT_EQ(request.headers.value("x-speech-recognition-type"), "dictation");
    EXPECT_EQ(request.headers.value("content-type"), "audio/wav");
    // The body is a 16 kHz mono WAV holding the whole utterance.
    const QString sent = kit::AppPaths::temporaryDirectory() + QStringLiteral("/sent.wav");
    // The body goes through a file because the decoder takes a path. Decoding it proves that the
    // header and samples form a readable WAV, which comparing byte counts would not.
    QFile out(sent);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(request.body);
    out.close();
    const auto pcm = kit::AudioDecoder::decodeFile(sent);
    ASSERT_TRUE(pcm);
    EXPECT_EQ(pcm->sampleRate, 16000);
    EXPECT_EQ(pcm->channels, 1);
    // Up to 0.11 s of difference is accepted, so for a 1.00 s input anything from 0.89 s to 1.11 s
    // passes, but a body that lost a word does not.
    EXPECT_NEAR(pcm->duration(), testsupport::audioDuration(wav), 0.11);
}

TEST_F(CloudRecognizer, EndOfSpeechStopsRecordingAfterTheSilence)
{
    // Speech followed by five seconds of silence: the long detection ends it two seconds in.
    const QString spoken = testsupport::speakToWav(QStringLiteral("good morning"), QStringLiteral("speech.wav"));
    const QString padded = kit::AppPaths::temporaryDirectory() + QStringLiteral("/padded.wav");
    QProcess ffmpeg;
    // The apad filter appends five seconds of silence to the speech, and -y lets ffmpeg overwrite
    // a file of that name from an earlier run. The test needs ffmpeg on the path.
    ffmpeg.start(QStringLiteral("ffmpeg"), {"-v", "error", "-y", "-i", spoken, "-af", "apad=pad_dur=5", padded});
    ASSERT_TRUE(ffmpeg.waitForFinished(30000));
    kit::MicrophoneInput::setTestInputFile(padded);
    service.setReply(200, R"({"transcription": "good morning", "alternatives": []})");
    NuanceSpeechRecognizer recognizer;
    recognizer.setDelegate(&delegate);
    recognizer.start();
    // stop() is not called, so the recogniser has to end the recording itself. The clock runs
    // through the whole padded file, which gives a recogniser that misses the silence time to
    // record all of it.
    ASSERT_TRUE(runUntil([&] { return !delegate.finals.isEmpty(); }));
    ASSERT_EQ(service.requests.size(), 1);
    // Takes off the 44-byte WAV header and divides by 16000 samples of 2 bytes each per second. A
    // body of 96044 bytes is therefore 3.0 s of sound.
    const double sentSeconds = double(service.requests.first().body.size() - 44) / 32000.0;
    const double speechSeconds = testsupport::audioDuration(spoken);
    // For 1.0 s of speech the recording must last between 2.5 s and 3.5 s. Recording the padded
    // file to its end would give about 6.0 s.
    EXPECT_GT(sentSeconds, speechSeconds + 1.5);
    EXPECT_LT(sentSeconds, speechSeconds + 2.5) << "recording ended by the silence, not by the input";
}

// One reply of the service and the error expected from it. The code is the one the delegate sees,
// which can differ from the HTTP status, and the message is only a fragment that has to occur in
// the reported text.
struct ServiceErrorCase { const char *name; int status; const char *body; int code; const char *message; };
class CloudServiceErrors : public CloudRecognizer, public ::testing::WithParamInterface<ServiceErrorCase> {};

TEST_P(CloudServiceErrors, ReachTheDelegateAsErrors)
{
    kit::MicrophoneInput::setTestInputFile(testsupport::speakToWav(QStringLiteral("good morning"), QStringLiteral("err.wav")));
    service.setReply(GetParam().status, GetParam().body);
    NuanceSpeechRecognizer recognizer;
    recognizer.setDelegate(&delegate);
    recognizer.start();
    // Stopped before the clock has moved. A request must still go out, because the errors in the
    // table all depend on the service's reply.
    recognizer.stop();
    ASSERT_TRUE(runUntil([&] { return !delegate.errors.isEmpty() || !delegate.finals.isEmpty(); }));
    ASSERT_EQ(delegate.story(), QStringLiteral("start error"));
    EXPECT_EQ(delegate.errors.first().domain, QStringLiteral("SpeechService"));
    EXPECT_EQ(delegate.errors.first().code, GetParam().code);
    EXPECT_TRUE(delegate.errors.first().message.contains(QString::fromLatin1(GetParam().message))) << qPrintable(delegate.errors.first().message);
}

// An error object in the body wins over the status, so the 503 reply is reported as code 12.
// Without one the HTTP status becomes the code, as with 500. A reply with status 200 whose JSON is
// cut short is still an error, with code 3.
INSTANTIATE_TEST_SUITE_P(Replies, CloudServiceErrors, ::testing::Values(
    ServiceErrorCase{"service_error", 503, R"({"error": {"code": 12, "message": "No recognizer for language"}})", 12, "No recognizer"},
    ServiceErrorCase{"bare_http_error", 500, "oops", 500, "HTTP 500"},
    ServiceErrorCase{"unreadable_reply", 200, "{\"transcript", 3, "Unreadable"}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(CloudRecognizer, NoServiceEntryIsAnErrorNotACrash)
{
    // Language 26 has no service entry, so there is no address to send to. The failure must reach
    // the delegate as an error, and the loopback service must see no request.
    SpeechTargetLanguage::setProvider([] { return SpeechTargetLanguage{26, QStringLiteral("th-TH"), QStringLiteral("tha-THA")}; });
    kit::MicrophoneInput::setTestInputFile(testsupport::speakToWav(QStringLiteral("hello"), QStringLiteral("thai.wav")));
    NuanceSpeechRecognizer recognizer;
    recognizer.setDelegate(&delegate);
    recognizer.start();
    ASSERT_TRUE(runUntil([&] { return !delegate.errors.isEmpty(); }));
    EXPECT_EQ(delegate.story(), QStringLiteral("start error"));
    EXPECT_TRUE(service.requests.isEmpty());
}

TEST_F(CloudRecognizer, FailureAtTheStartWaitsForTheMainQueueLikeOtherPostedWork)
{
    SpeechTargetLanguage::setProvider([] { return SpeechTargetLanguage{26, QStringLiteral("th-TH"), QStringLiteral("tha-THA")}; });
    kit::MicrophoneInput::setTestInputFile(testsupport::speakToWav(QStringLiteral("hello"), QStringLiteral("thai.wav")));
    NuanceSpeechRecognizer recognizer;
    recognizer.setDelegate(&delegate);
    QString storyWhenEarlierWorkRan;
    // Posted before start(), so it shows the order on the main queue: it records the story at the
    // moment it runs, which must be before the failure is delivered.
    kit::DispatchQueue::main().async([&] { storyWhenEarlierWorkRan = delegate.story(); });
    recognizer.start();
    EXPECT_EQ(delegate.story(), QStringLiteral("start")) << "the caller has the transaction in hand first";
    // Advancing by zero runs the work already posted without letting any recording time pass.
    clock.advance(0);
    EXPECT_EQ(delegate.story(), QStringLiteral("start error"));
    EXPECT_EQ(storyWhenEarlierWorkRan, QStringLiteral("start")) << "work posted before the failure runs before it";
}

TEST_F(CloudRecognizer, CancelWhileTheServiceIsAnsweringMeansNoAnswer)
{
    kit::MicrophoneInput::setTestInputFile(testsupport::speakToWav(QStringLiteral("good morning"), QStringLiteral("cancel.wav")));
    service.setReply(200, R"({"transcription": "good morning", "alternatives": []})");
    // Held replies keep the transaction between its request and its answer, which is the moment
    // this test wants to cancel in.
    service.setHoldReplies(true);
    NuanceSpeechRecognizer recognizer;
    recognizer.setDelegate(&delegate);
    recognizer.start();
    clock.advance(0.5);
    recognizer.stop();
    // Waits for the request only. The reply is being held, so waiting for a final here would not
    // end.
    ASSERT_TRUE(runUntil([&] { return !service.requests.isEmpty(); }));
    recognizer.cancel();
    service.setReply(200, R"({"transcription": "too late", "alternatives": []})");
    service.releaseHeldReplies();
    // The learner tries again at once. That answer comes after the cancelled one would have, so
    // once it is in, the cancelled one has had every chance to show up.
    service.setHoldReplies(false);
    service.setReply(200, R"({"transcription": "good morning", "alternatives": []})");
    recognizer.start();
    recognizer.stop();
    ASSERT_TRUE(runUntil([&] { return !delegate.finals.isEmpty() || !delegate.errors.isEmpty(); }));
    // The full event list is compared because story() names repeated events once and would hide
    // the second start.
    EXPECT_EQ(delegate.events, QStringList({"start", "start", "final"}));
    EXPECT_EQ(delegate.finals.first().text(), QStringLiteral("good morning"));
}

TEST_F(CloudRecognizer, CancelWhileRecordingSendsNothing)
{
    kit::MicrophoneInput::setTestInputFile(testsupport::speakToWav(QStringLiteral("good morning"), QStringLiteral("early.wav")));
    NuanceSpeechRecognizer recognizer;
    recognizer.setDelegate(&delegate);
    recognizer.start();
    clock.advance(0.3);
    recognizer.cancel();
    // The rest of the recording plays out: a transaction still listening would send it now.
    clock.advance(testsupport::audioDuration(kit::MicrophoneInput::testInputFile()) + 0.2);
    // The learner tries again, in American English, so the service can tell the two apart; the
    // first request it sees must be this one.
    SpeechTargetLanguage::setProvider([] { return SpeechTargetLanguage{1, QStringLiteral("en-US"), QStringLiteral("eng-USA")}; });
    service.setReply(200, R"({"transcription": "good morning", "alternatives": []})");
    recognizer.start();
    recognizer.stop();
    ASSERT_TRUE(runUntil([&] { return !delegate.finals.isEmpty() || !delegate.errors.isEmpty(); }));
    // Had the cancelled recording been sent, there would be two requests, or the first would carry
    // eng-GBR.
    ASSERT_EQ(service.requests.size(), 1);
    EXPECT_EQ(service.requests.first().headers.value("x-speech-language"), "eng-USA");
    EXPECT_EQ(delegate.events, QStringList({"start", "start", "final"}));
}

TEST_F(CloudRecognizer, SecondStartLeavesTheFirstTransactionToAnswer)
{
    kit::MicrophoneInput::setTestInputFile(testsupport::speakToWav(QStringLiteral("good morning"), QStringLiteral("twice.wav")));
    service.setReply(200, R"({"transcription": "good morning", "alternatives": []})");
    NuanceSpeechRecognizer recognizer;
    recognizer.setDelegate(&delegate);
    recognizer.start();
    // Kept only to compare addresses: the second start must make a transaction of its own instead
    // of reusing the running one.
    SpeechServiceTransaction *first = recognizer.speechTransaction();
    recognizer.start();
    EXPECT_NE(recognizer.speechTransaction(), first);
    // Each of the two transactions delivers its own final, so a restart here does not cancel as it
    // does in the live device recogniser.
    ASSERT_TRUE(runUntil([&] { return delegate.finals.size() == 2; }));
    // Two starts and two finals read as "start final", since story() names repeats once.
    EXPECT_EQ(delegate.story(), QStringLiteral("start final"));
}
