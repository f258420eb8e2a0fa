// How the speaking page judges real speech. Every speaking sentence of the English course is said
// by espeak-ng: right, with one content word replaced by another word of the course, and with one
// content word left out; and each sentence's page also hears silence, noise, a cough and the
// sentence read in Spanish. Each recording is recognised on the device as the page has its
// recogniser listen (the page's phrases and the course's vocabulary) and judged by the page's own
// check. The speech is said by two voices, "en-us+f3" and the Klatt voice "en-us+klatt", each at a
// slow and a quick speed. The table is split by voice, and the sounds apart, so that its parts run
// side by side; within each part every kind of recording must reach its share on its own.
//
// The figures are printed, one line per voice and speed, with every miss and what was heard.

#include "SpeakingPage.h"
#include "support/Deadline.h"
#include "support/SpokenAudio.h"

#include "exercises/LessonRViewController.h"
#include "speech/SiriRecognizer.h"
#include "speech/SpeechTargetLanguage.h"
#include "store/ZivSQLiteHelper.h"

#include "kit/media/AudioDecoder.h"
#include "kit/speech/SpeechRecognizer.h"
#include "kit/testing/Driver.h"

#include <QRegularExpression>
#include <QSet>
#include <cmath>
#include <cstdio>
#include <memory>
#include <random>

using namespace exercisetest;

namespace {

// A speaking sentence of the course and its near misses, in the table (British or American
// English) whose course says it so.
struct Sentence
{
    int wordId;
    int language;
    const char *replaced; // one content word replaced by another word of the course
    const char *leftOut;  // one content word left out
};

constexpr int kBritish = LanguageTable::kEnglish;
constexpr int kAmerican = LanguageTable::kAmericanEnglish;

const Sentence kSentences[] = {
    {10224, kBritish, "A tea, please.", "A coffee."},
    {4982, kBritish, "The menu, please.", "The bill."},
    {4982, kAmerican, "The ticket, please.", "The check."},
    {4983, kBritish, "Can I see the map?", "Can I the menu?"},
    {5151, kBritish, "Good evening!", "Morning!"},
    {5156, kBritish, "Nice to see you!", "Nice to you!"},
    {5164, kBritish, "Very good, thank you!", "Very, thank you!"},
    {5253, kBritish, "I like tomatoes.", "I apples."},
    {5257, kBritish, "This is expensive!", "This is!"},
    {5259, kBritish, "Rice and meat, please.", "Rice and, please."},
    {5354, kBritish, "I love my children.", "I my parents."},
    {5451, kBritish, "I have two apples.", "I have children."},
    {5654, kBritish, "I'm looking for my passport.", "I'm for my hotel."},
    {5753, kBritish, "I'll eat it.", "I'll it."},
    {5852, kBritish, "What's your favourite film?", "What's your colour?"},
    {5852, kAmerican, "What's your favorite song?", "What's your favorite?"},
    {5951, kBritish, "I have a cat.", "I a dog."},
    {5954, kBritish, "Elephants are small.", "Elephants are."},
    {5957, kBritish, "Yes, I have a dog.", "Yes, I a cat."},
    {6053, kBritish, "Take an apple!", "An umbrella!"},
    {6153, kBritish, "I'm a doctor.", "I'm a."},
    {6253, kBritish, "Please close the door.", "Please the window."},
    {6353, kBritish, "Get well tomorrow!", "Get well!"},
    {6453, kBritish, "See you next month!", "See you week!"},
    {6551, kBritish, "I like football.", "I music."},
};

// The speeds, in words per minute: a learner's careful speech and a fluent one.
constexpr int kSpeeds[] = {140, 190};

QString tagOf(int language) { return language == kAmerican ? QStringLiteral("us") : QStringLiteral("en"); }

QString sentenceText(const Sentence &sentence) { return MultiLang::getTextInLanguageWithTag(tagOf(sentence.language), sentence.wordId); }

// Where the course asks for a sentence: its lesson's category, the lesson and the page.
struct SpeakingPlace
{
    int category = 0, lesson = 0, page = 0;
};

std::optional<SpeakingPlace> placeOf(int wordId)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        false, SQLStatement{QStringLiteral("SELECT l.category_id AS category, link.lesson_id AS lesson, "
                                           "(SELECT COUNT(*) FROM lesson_quiz o WHERE o.lesson_id = link.lesson_id AND o.id < link.id) AS page "
                                           "FROM lesson_quiz link JOIN quiz q ON q.id = link.quiz_id JOIN lesson l ON l.id = link.lesson_id "
                                           "WHERE q.quiz_type = 4 AND q.word_id = ?"),
                            {wordId}});
    if (rows.size() != 1)
        return std::nullopt;
    const SQLRow &row = rows.first();
    return SpeakingPlace{row.value(QStringLiteral("category")).toInt(), row.value(QStringLiteral("lesson")).toInt(),
                         row.value(QStringLiteral("page")).toInt()};
}

QSet<QString> wordsOf(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[^\\w']+"));
    QSet<QString> words;
    for (const QString &word : text.toLower().split(separators, Qt::SkipEmptyParts))
        words.insert(word);
    return words;
}

// ---- What is said ----

enum class Said { Right, Replaced, LeftOut, Sound };

struct Kind
{
    const char *name;
    bool shouldMatch;
    double share; // of the recordings that must come out as they should
};

Kind kindOf(Said said)
{
    switch (said) {
    case Said::Right: return {"said right", true, 0.95};
    case Said::Replaced: return {"a word replaced", false, 0.95};
    case Said::LeftOut: return {"a word left out", false, 0.95};
    case Said::Sound: break;
    }
    return {"silence, noise, a cough or Spanish", false, 1.0};
}

constexpr int kRate = 16000;

std::vector<int16_t> silence(double seconds) { return std::vector<int16_t>(size_t(seconds * kRate), 0); }

std::vector<int16_t> whiteNoise(double seconds, unsigned seed, double level = 2500)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> sample(0, level);
    std::vector<int16_t> samples(size_t(seconds * kRate));
    for (int16_t &value : samples)
        value = int16_t(std::clamp(sample(random), -32768.0, 32767.0));
    return samples;
}

// A quiet room, as a microphone hears it between words.
std::vector<int16_t> quiet(double seconds, unsigned seed) { return whiteNoise(seconds, seed, 20); }

// A cough: a sharp attack, a decay of about 80 ms, the noise dulled by a low-pass; quiet around it.
std::vector<int16_t> cough(unsigned seed)
{
    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0, 1);
    std::vector<int16_t> samples = silence(1.5);
    double dulled = 0;
    const size_t start = size_t(0.3 * kRate);
    for (size_t i = 0; i < size_t(0.3 * kRate); ++i) {
        const double t = double(i) / kRate;
        dulled = 0.6 * dulled + 0.4 * noise(random);
        const double envelope = std::min(1.0, t / 0.01) * std::exp(-t / 0.08);
        samples[start + i] = int16_t(std::clamp(16000 * envelope * dulled, -32768.0, 32767.0));
    }
    return samples;
}

// One recording for one sentence's page.
struct Recording
{
    int sentence = 0;
    Said kind = Said::Sound;
    QString label;        // the voice and speed, or what the sound is
    QString said;         // the text spoken, empty for a sound
    QString file;         // the WAV espeak-ng wrote; empty for a sound made here
    std::vector<int16_t> samples;
};

// The recordings of every sentence for one part of the table: the sentence said right, with a word
// replaced and with a word left out by the voice at each speed; or, with no voice, the sounds.
QList<Recording> recordingsFor(const QString &voice)
{
    QList<Recording> recordings;
    QList<testsupport::Utterance> utterances;
    for (int index = 0; index < int(std::size(kSentences)); ++index) {
        const Sentence &sentence = kSentences[index];
        if (voice.isEmpty()) {
            recordings << Recording{index, Said::Sound, QStringLiteral("silence"), {}, {}, silence(1.5)}
                       << Recording{index, Said::Sound, QStringLiteral("noise"), {}, {}, whiteNoise(1.5, unsigned(index))}
                       << Recording{index, Said::Sound, QStringLiteral("cough"), {}, {}, cough(unsigned(index))};
            const QString text = MultiLang::getTextInLanguageWithTag(QStringLiteral("es"), sentence.wordId);
            const QString file = QStringLiteral("spanish-%1.wav").arg(index);
            recordings << Recording{index, Said::Sound, QStringLiteral("spanish"), text, file, {}};
            utterances << testsupport::Utterance{text, file, QStringLiteral("es")};
            continue;
        }
        const std::pair<Said, QString> texts[] = {{Said::Right, sentenceText(sentence)},
                                                  {Said::Replaced, QString::fromUtf8(sentence.replaced)},
                                                  {Said::LeftOut, QString::fromUtf8(sentence.leftOut)}};
        for (const auto &[said, text] : texts)
            for (const int speed : kSpeeds) {
                const QString file = QStringLiteral("%1-%2-%3-%4.wav").arg(index).arg(int(said)).arg(voice).arg(speed);
                recordings << Recording{index, said, QStringLiteral("%1 %2").arg(voice).arg(speed), text, file, {}};
                utterances << testsupport::Utterance{text, file, voice, speed};
            }
    }
    const QStringList paths = testsupport::speakAllToWav(utterances);
    qsizetype next = 0;
    for (Recording &recording : recordings) {
        if (recording.file.isEmpty())
            continue;
        const QString path = paths.value(next++);
        EXPECT_FALSE(path.isNull()) << "espeak-ng: " << qPrintable(recording.said);
        if (const auto pcm = path.isNull() ? std::nullopt : kit::AudioDecoder::decodeFile(path, kRate, 1)) {
            // As the microphone hears it: the button is held a moment before the speech and
            // released a moment after it.
            recording.samples = quiet(0.3, 1);
            recording.samples.insert(recording.samples.end(), pcm->samples.begin(), pcm->samples.end());
            const std::vector<int16_t> after = quiet(0.5, 2);
            recording.samples.insert(recording.samples.end(), after.begin(), after.end());
        }
    }
    return recordings;
}

// ---- The table ----

// A part of the table: one voice's recordings, or the sounds.
struct Part
{
    const char *name;
    const char *voice; // null for the sounds
};

class SpeakingJudgement : public SpeakingExercise, public ::testing::WithParamInterface<Part>
{
protected:
    // The page's recogniser as the page sets it up on a first press: its phrases and vocabulary.
    struct Listening
    {
        QString locale;
        QStringList phrases;
        QStringList vocabulary;
    };

    LessonRViewController *showSentence(const Sentence &sentence)
    {
        useTarget(LanguageTable::kSpanish, sentence.language);
        abtests::storeTest(10, true); // categories 1 and 2 speak under this test
        const std::optional<SpeakingPlace> place = placeOf(sentence.wordId);
        if (!place)
            return nullptr;
        setLesson(place->category, place->lesson);
        return qobject_cast<LessonRViewController *>(showPage(place->page));
    }

    std::optional<Listening> listeningOf(LessonRViewController *screen)
    {
        kit::testing::Driver(*window()).tap(screen->buttonRecord());
        auto *device = qobject_cast<SiriRecognizer *>(screen->speechRecognizer());
        if (!device)
            return std::nullopt;
        return Listening{SpeechTargetLanguage::current().languageCode, device->contextualPhrases(), device->vocabulary()};
    }

    // Recognises the recordings as live speech, as the microphone would hand it over, a few side by
    // side (each holds a decoder of its own); the final result of each, in order.
    QList<kit::SpeechResult> recognise(const Listening &listening, const QList<const Recording *> &recordings)
    {
        constexpr qsizetype kAtOnce = 3;
        QList<kit::SpeechResult> finals;
        for (qsizetype first = 0; first < recordings.size(); first += kAtOnce)
            finals << recogniseTogether(listening, recordings.mid(first, kAtOnce));
        return finals;
    }

    QList<kit::SpeechResult> recogniseTogether(const Listening &listening, const QList<const Recording *> &recordings)
    {
        kit::SpeechRecognizer recognizer(listening.locale);
        recognizer.setVocabulary(listening.vocabulary);
        QList<kit::SpeechResult> finals(recordings.size());
        int done = 0;
        std::vector<std::unique_ptr<kit::SpeechRecognitionTask>> tasks;
        for (qsizetype i = 0; i < recordings.size(); ++i) {
            auto task = recognizer.startLiveRecognition(listening.phrases, [&finals, &done, i](const kit::SpeechResult &result, const QString &error) {
                if (result.isFinal || !error.isNull()) {
                    finals[i] = result;
                    ++done;
                }
            });
            const std::vector<int16_t> &samples = recordings[i]->samples;
            for (size_t at = 0; at < samples.size(); at += kRate / 10)
                task->appendAudio(std::vector<int16_t>(samples.begin() + qint64(at), samples.begin() + qint64(std::min(samples.size(), at + kRate / 10))));
            task->endAudio();
            tasks.push_back(std::move(task));
        }
        EXPECT_TRUE(settleOn(clock_, [&] { return done == recordings.size(); })) << "the decoder's results";
        return finals;
    }
};

// How many recordings of a kind came out as they should, per voice and speed or per sound.
struct Tally
{
    QMap<QString, std::pair<int, int>> byLabel; // label -> (as they should, all)
    QStringList misses;
    int almost = 0;
    int asTheyShould = 0, all = 0;
};

TEST_P(SpeakingJudgement, AsTheTableSays)
{
    const QList<Recording> recordings = recordingsFor(QString::fromUtf8(GetParam().voice ? GetParam().voice : ""));
    QMap<Said, Tally> tallies;
    for (int index = 0; index < int(std::size(kSentences)); ++index) {
        const Sentence &sentence = kSentences[index];
        LessonRViewController *screen = showSentence(sentence);
        ASSERT_TRUE(screen) << "the speaking page of word " << sentence.wordId;
        ASSERT_EQ(screen->correctMotherItem(), sentenceText(sentence));
        const std::optional<Listening> listening = listeningOf(screen);
        ASSERT_TRUE(listening) << "the device recogniser";
        QList<const Recording *> mine;
        for (const Recording &recording : recordings)
            if (recording.sentence == index)
                mine << &recording;
        const QList<kit::SpeechResult> finals = recognise(*listening, mine);
        for (qsizetype i = 0; i < mine.size(); ++i) {
            const Kind kind = kindOf(mine[i]->kind);
            Tally &tally = tallies[mine[i]->kind];
            const QString heard = finals[i].bestTranscription().text;
            const int outcome = screen->getComparisonForAnswer(heard);
            const bool matched = outcome == 2;
            bool almost = outcome == 1;
            for (qsizetype other = 1; other < finals[i].transcriptions.size() && !matched && !almost; ++other)
                almost = screen->getComparisonForAnswer(finals[i].transcriptions[other].text) != 0;
            const bool asItShould = matched == kind.shouldMatch;
            auto &count = tally.byLabel[mine[i]->label];
            count.first += asItShould;
            count.second += 1;
            tally.asTheyShould += asItShould;
            tally.all += 1;
            tally.almost += !matched && almost;
            if (!asItShould)
                tally.misses << QStringLiteral("  %1 (%2): said \"%3\", heard \"%4\"")
                                    .arg(sentenceText(sentence), mine[i]->label, mine[i]->said, heard);
        }
    }
    for (auto entry = tallies.cbegin(); entry != tallies.cend(); ++entry) {
        const Kind kind = kindOf(entry.key());
        const Tally &tally = entry.value();
        std::printf("%s: %d of %d as they should (%.1f %%); %d judged almost right\n", kind.name, tally.asTheyShould, tally.all,
                    100.0 * tally.asTheyShould / std::max(1, tally.all), tally.almost);
        for (auto label = tally.byLabel.cbegin(); label != tally.byLabel.cend(); ++label)
            std::printf("  %s: %d of %d\n", qPrintable(label.key()), label.value().first, label.value().second);
        for (const QString &miss : tally.misses)
            std::printf("%s\n", qPrintable(miss));
        EXPECT_GE(tally.asTheyShould, std::ceil(kind.share * tally.all)) << kind.name;
    }
}

INSTANTIATE_TEST_SUITE_P(English, SpeakingJudgement, ::testing::Values(
    Part{"voice_f3", "en-us+f3"},
    Part{"voice_klatt", "en-us+klatt"},
    Part{"silence_noise_cough_spanish", nullptr}),
    [](const auto &row) { return std::string(row.param.name); });

// The table follows the course: a speaking sentence added to the course, or a replacement word
// the course does not teach, is caught here rather than measured wrongly.
TEST_F(SpeakingExercise, TheJudgementTableHoldsEverySpeakingSentenceOfTheCourse)
{
    QSet<QString> inTable, inCourse;
    for (const Sentence &sentence : kSentences)
        inTable.insert(QStringLiteral("%1 %2").arg(sentence.wordId).arg(tagOf(sentence.language)));
    const SQLRows quizzes = ZivSQLiteHelper::readFromDBForUser(false, QStringLiteral("SELECT DISTINCT word_id FROM quiz WHERE quiz_type = 4"));
    ASSERT_FALSE(quizzes.isEmpty());
    for (const SQLRow &quiz : quizzes) {
        const int wordId = quiz.value(QStringLiteral("word_id")).toInt();
        inCourse.insert(QStringLiteral("%1 en").arg(wordId));
        if (MultiLang::getTextInLanguageWithTag(QStringLiteral("us"), wordId) != MultiLang::getTextInLanguageWithTag(QStringLiteral("en"), wordId))
            inCourse.insert(QStringLiteral("%1 us").arg(wordId));
    }
    EXPECT_EQ(inTable, inCourse);

    for (const Sentence &sentence : kSentences) {
        setLanguages(LanguageTable::kSpanish, sentence.language);
        QSet<QString> taught;
        for (const QString &text : LessonRViewController::courseVocabulary())
            taught.unite(wordsOf(text));
        const QSet<QString> said = wordsOf(sentenceText(sentence));
        const QSet<QString> replacement = wordsOf(QString::fromUtf8(sentence.replaced)) - said;
        EXPECT_EQ(replacement.size(), 1) << sentence.replaced;
        EXPECT_TRUE(taught.contains(replacement)) << sentence.replaced;
        const QSet<QString> left = wordsOf(QString::fromUtf8(sentence.leftOut));
        EXPECT_TRUE(said.contains(left) && said.size() == left.size() + 1) << sentence.leftOut;
        EXPECT_TRUE(placeOf(sentence.wordId)) << sentence.wordId;
    }
}

} // namespace
