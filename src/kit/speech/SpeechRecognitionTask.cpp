#include "kit/speech/SpeechRecognitionTask.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/PendingWork.h"
#include "kit/media/AudioDecoder.h"
#include "kit/speech/SpeechModel.h"

#include <QRegularExpression>
#include <QSet>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include <pocketsphinx.h>
#include <sphinxbase/fsg_model.h>
#include <sphinxbase/logmath.h>

namespace kit {

namespace {

// Units of work handed to decoders and not yet turned into posted results (waitUntilIdle).
std::mutex g_busyMutex;
std::condition_variable g_allIdle;
int g_busy = 0;

void addBusy(int units)
{
    std::lock_guard lock(g_busyMutex);
    g_busy += units;
    for (int unit = 0; unit < units; ++unit)
        PendingWork::begin();
    for (int unit = 0; unit > units; --unit)
        PendingWork::end();
    if (g_busy == 0)
        g_allIdle.notify_all();
}

QThreadPool *decodingPool()
{
    // Never destroyed: a live request waiting for audio must not hold up the end of the process.
    static QThreadPool *pool = [] {
        auto *p = new QThreadPool;
        p->setMaxThreadCount(8);
        return p;
    }();
    return pool;
}

constexpr const char *kContextSearch = "context";
constexpr const char *kOpenSearch = "_default";

// Words as the dictionary spells them: lower case, letters, digits and inner apostrophes.
QStringList dictionaryWords(const QString &phrase)
{
    static const QRegularExpression separators(QStringLiteral("[^\\w']+"));
    QStringList words;
    for (QString word : phrase.toLower().split(separators, Qt::SkipEmptyParts)) {
        while (word.startsWith(QLatin1Char('\'')))
            word.remove(0, 1);
        while (word.endsWith(QLatin1Char('\'')))
            word.chop(1);
        if (!word.isEmpty())
            words << word;
    }
    return words;
}

// How the expected phrases are listened for. A grammar of the phrases alone hears any speech as
// the nearest of them: "a tea please" comes out as "a coffee please" when only the latter is
// expected, and a learner who said the wrong word would be told it was right. So every phrase may
// carry one slip: one of its words said as another word of the vocabulary (the words the speaker
// may know), or left out. A slip costs a fixed penalty, so speech is heard as the phrase itself
// unless the sound of another word outweighs the penalty; a word the speaker really replaced
// differs by far more than that, a word the model merely hears a little better (such as "do" for
// "two") by less. The penalties, in nats of the grammar's probability scaled by the language
// weight, were chosen on the table of spoken sentences in tests/exercises/SpeakingJudgementTest.cpp:
// larger slip penalties hear more right sentences as right and fewer replaced words as replaced.
constexpr double kReplacedWordNats = 14.0;
constexpr double kLeftOutWordNats = 2.0;
// The decoder prunes a word ending that is worse than the best by more than its word beam (by
// default 7e-29, 65 nats), which a slip's penalty times the language weight (91 nats) exceeds at
// once: the grammar's search gets a beam wide enough to keep a slip alive.
constexpr double kSlipWordBeam = 1e-80;

// A word found in at least this share of the vocabulary's texts is a grammatical one ("the",
// "is", "please"), not one that carries what a sentence is about. The model confuses such short,
// unstressed words with each other far more often than a speaker does, so they are never taken as
// replaced; a word of the sentence said as another is looked for among the others.
constexpr double kCommonWordShare = 0.02;

// A word the speaker may say in place of another, with the ways the dictionary says it.
struct Substitute
{
    QString word;
    QSet<QString> pronunciations;
    bool common = false;
};

// Every word of the phrases and the vocabulary that the model knows, once, in the order first met;
// the common ones marked by how many of the vocabulary's texts hold them.
QList<Substitute> knownWords(const SpeechModel::Lease &lease, const QStringList &phrases, const QStringList &vocabulary)
{
    QHash<QString, int> textsHolding;
    for (const QString &text : vocabulary) {
        const QStringList words = dictionaryWords(text);
        for (const QString &word : QSet<QString>(words.begin(), words.end()))
            ++textsHolding[word];
    }
    const double commonFrom = std::max(2.0, kCommonWordShare * double(vocabulary.size()));
    QList<Substitute> words;
    QSet<QString> seen;
    for (const QString &text : phrases + vocabulary)
        for (const QString &word : dictionaryWords(text))
            if (!seen.contains(word)) {
                seen.insert(word);
                const QStringList pronunciations = lease.pronunciations(word);
                if (!pronunciations.isEmpty())
                    words << Substitute{word, QSet<QString>(pronunciations.begin(), pronunciations.end()),
                                        textsHolding.value(word) >= commonFrom};
            }
    return words;
}

// The grammar of the phrases, each with at most one slip. Per phrase of n words, the states a0..an
// follow the phrase word by word; b1..bn follow it after its slip; from each a(k-1) the next word
// may be left out (to bk) or replaced through the state rk by any other vocabulary word (to bk).
fsg_model_t *slipGrammar(ps_decoder_t *decoder, const QList<QStringList> &phrases, const QList<Substitute> &vocabulary,
                         const QHash<QString, const Substitute *> &byWord)
{
    logmath_t *logmath = ps_get_logmath(decoder);
    const float languageWeight = float(cmd_ln_float32_r(ps_get_config(decoder), "-lw"));
    const auto logProbability = [&](double probability) { return int32(logmath_log(logmath, probability) * languageWeight); };
    const auto penalty = [&](double nats) { return int32(logmath_ln_to_log(logmath, -nats) * languageWeight); };
    int states = 2;
    for (const QStringList &phrase : phrases)
        states += 3 * int(phrase.size()) + 1;
    fsg_model_t *grammar = fsg_model_init(kContextSearch, logmath, languageWeight, states);
    grammar->start_state = 0;
    grammar->final_state = 1;
    const auto wordId = [grammar](const QString &word) {
        const QByteArray utf8 = word.toUtf8();
        const int id = fsg_model_word_id(grammar, utf8.constData());
        return id >= 0 ? id : fsg_model_word_add(grammar, utf8.constData());
    };
    const int32 choosePhrase = logProbability(1.0 / double(phrases.size()));
    int next = 2;
    for (const QStringList &phrase : phrases) {
        int exact = next++;
        fsg_model_null_trans_add(grammar, 0, exact, choosePhrase);
        int slipped = -1;
        for (const QString &word : phrase) {
            const int id = wordId(word);
            // A word that sounds the same ("colour", "color") is the same word said: never a slip.
            const Substitute *sounds = byWord.value(word);
            const QSet<QString> sameSound = sounds ? sounds->pronunciations : QSet<QString>();
            const bool common = sounds && sounds->common;
            const int exactNext = next++, slippedNext = next++, replaced = next++;
            fsg_model_trans_add(grammar, exact, exactNext, 0, id);
            if (slipped >= 0)
                fsg_model_trans_add(grammar, slipped, slippedNext, 0, id);
            fsg_model_null_trans_add(grammar, exact, slippedNext, penalty(kLeftOutWordNats));
            if (!common)
                fsg_model_null_trans_add(grammar, exact, replaced, penalty(kReplacedWordNats));
            for (const Substitute &other : vocabulary)
                if (!common && !other.common && other.word != word && !other.pronunciations.intersects(sameSound))
                    fsg_model_trans_add(grammar, replaced, slippedNext, 0, wordId(other.word));
            exact = exactNext;
            slipped = slippedNext;
        }
        fsg_model_null_trans_add(grammar, exact, 1, 0);
        fsg_model_null_trans_add(grammar, slipped, 1, 0);
    }
    // Slips followed by the end of a phrase are chains of empty moves, which the search takes one at a time.
    glist_free(fsg_model_null_trans_closure(grammar, nullptr));
    return grammar;
}

// Phrases whose every word the model knows become the phrases of the grammar; the others cannot be
// recognised by a grammar at all and are left out. Without any, the search is open. The slips'
// words are the vocabulary's and the phrases' own, so a grammar never holds only what is expected.
// True when the phrases' grammar is the search (the library's own question for the search's name
// leaks a little memory at each asking).
bool chooseSearch(const SpeechModel::Lease &lease, const QStringList &phrases, const QStringList &vocabulary)
{
    ps_decoder_t *decoder = lease.decoder();
    const QList<Substitute> substitutes = phrases.isEmpty() ? QList<Substitute>() : knownWords(lease, phrases, vocabulary);
    QHash<QString, const Substitute *> byWord;
    for (const Substitute &substitute : substitutes)
        byWord.insert(substitute.word, &substitute);
    QList<QStringList> expected;
    for (const QString &phrase : phrases) {
        const QStringList words = dictionaryWords(phrase);
        bool known = !words.isEmpty();
        for (const QString &word : words)
            known = known && byWord.contains(word);
        if (known && !expected.contains(words))
            expected << words;
    }
    // Off the context search before it is replaced: the decoder must never point at a freed one.
    ps_set_search(decoder, kOpenSearch);
    if (expected.isEmpty())
        return false;
    fsg_model_t *grammar = slipGrammar(decoder, expected, substitutes, byWord);
    cmd_ln_t *config = ps_get_config(decoder);
    const double wordBeam = cmd_ln_float64_r(config, "-wbeam");
    cmd_ln_set_float_r(config, "-wbeam", kSlipWordBeam);
    const bool ready = ps_set_fsg(decoder, kContextSearch, grammar) == 0 && ps_set_search(decoder, kContextSearch) == 0;
    cmd_ln_set_float_r(config, "-wbeam", wordBeam);
    fsg_model_free(grammar); // the search holds its own reference
    if (!ready)
        ps_set_search(decoder, kOpenSearch);
    return ready;
}

// Silences and noises are "<sil>", "[NOISE]" or "+breath+"; a grammar's empty moves (a word left
// out) are "(NULL)".
bool isSpokenWord(const char *word)
{
    return word && *word && *word != '<' && *word != '[' && *word != '+' && *word != '(';
}

// "station(2)" is the dictionary's second pronunciation of "station".
QString spelling(const char *word)
{
    QString text = QString::fromUtf8(word);
    const int paren = int(text.indexOf(QLatin1Char('(')));
    return paren > 0 ? text.left(paren) : text;
}

QList<SpeechWordSegment> segmentsOf(ps_decoder_t *decoder, ps_seg_t *iterator)
{
    const double framesPerSecond = cmd_ln_int32_r(ps_get_config(decoder), "-frate");
    QList<SpeechWordSegment> segments;
    for (ps_seg_t *segment = iterator; segment; segment = ps_seg_next(segment)) {
        const char *word = ps_seg_word(segment);
        if (!isSpokenWord(word))
            continue;
        int first = 0, last = 0;
        ps_seg_frames(segment, &first, &last);
        segments << SpeechWordSegment{spelling(word), first / framesPerSecond, (last - first + 1) / framesPerSecond};
    }
    return segments;
}

QString cleanText(const char *hypothesis)
{
    if (!hypothesis)
        return QString(QLatin1String(""));
    QStringList words;
    for (const QByteArray &word : QByteArray(hypothesis).split(' '))
        if (isSpokenWord(word.constData()))
            words << spelling(word.constData());
    return words.join(QLatin1Char(' '));
}

SpeechResult currentResult(ps_decoder_t *decoder, bool isFinal, bool byPhrases)
{
    SpeechResult result;
    result.isFinal = isFinal;
    int32 score = 0;
    result.transcriptions << SpeechTranscription{cleanText(ps_get_hyp(decoder, &score)), segmentsOf(decoder, ps_seg_iter(decoder))};
    // The phrases' grammar has no further candidates worth telling: its lattice holds the heard
    // text many times over, slipped or not, and searching it for others can take seconds on noise.
    if (!isFinal || byPhrases)
        return result;
    // Further candidates from the lattice of open recognition, each text once, a handful at most.
    QStringList seen{result.transcriptions.first().text};
    int visited = 0;
    ps_nbest_t *nbest = ps_nbest(decoder);
    while (nbest && visited < 20 && result.transcriptions.size() < 5) {
        ++visited;
        int32 candidateScore = 0;
        const QString text = cleanText(ps_nbest_hyp(nbest, &candidateScore));
        if (!text.isEmpty() && !seen.contains(text)) {
            seen << text;
            result.transcriptions << SpeechTranscription{text, {}};
        }
        nbest = ps_nbest_next(nbest);
    }
    if (nbest)
        ps_nbest_free(nbest);
    return result;
}

} // namespace

struct SpeechRecognitionTask::State
{
    QString locale;
    QStringList phrases;
    QStringList vocabulary;
    bool reportPartialResults = false;
    Handler handler;        // main thread only
    bool finished = false;  // main thread only

    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::vector<int16_t>> chunks;
    bool ended = false;
    bool workerDone = false;
    int unitsQueued = 0; // counted in g_busy until handled
    std::atomic<bool> cancelled{false};

    void post(const SpeechResult &result, const QString &error, const std::shared_ptr<State> &self)
    {
        // The shared state, not the task, is captured: a destroyed task is cancelled, which
        // drops the result here.
        DispatchQueue::main().async([self, result, error] {
            if (self->cancelled || self->finished)
                return;
            if (result.isFinal || !error.isNull())
                self->finished = true;
            Handler current = self->handler; // the handler may end the task
            if (current)
                current(result, error);
        });
    }

    void unitDone()
    {
        {
            std::lock_guard lock(mutex);
            --unitsQueued;
        }
        addBusy(-1);
    }

    void retire()
    {
        int remaining = 0;
        {
            std::lock_guard lock(mutex);
            workerDone = true;
            remaining = unitsQueued;
            unitsQueued = 0;
            chunks.clear();
        }
        addBusy(-remaining);
    }
};

SpeechRecognitionTask::SpeechRecognitionTask(const QString &locale, const QStringList &phrases, const QStringList &vocabulary,
                                             bool reportPartialResults, Handler handler)
    : state_(std::make_shared<State>())
{
    state_->locale = locale;
    state_->phrases = phrases;
    state_->vocabulary = vocabulary;
    state_->reportPartialResults = reportPartialResults;
    state_->handler = std::move(handler);
}

SpeechRecognitionTask::~SpeechRecognitionTask() { cancel(); }

void SpeechRecognitionTask::appendAudio(const std::vector<int16_t> &samples)
{
    {
        std::lock_guard lock(state_->mutex);
        if (state_->ended || state_->workerDone || state_->cancelled)
            return;
        state_->chunks.push_back(samples);
        ++state_->unitsQueued;
        addBusy(1);
    }
    state_->wake.notify_one();
}

void SpeechRecognitionTask::endAudio()
{
    {
        std::lock_guard lock(state_->mutex);
        if (state_->ended || state_->workerDone || state_->cancelled)
            return;
        state_->ended = true;
        ++state_->unitsQueued;
        addBusy(1);
    }
    state_->wake.notify_one();
}

void SpeechRecognitionTask::cancel()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->cancelled = true;
    }
    state_->wake.notify_one();
}

bool SpeechRecognitionTask::isCancelled() const { return state_->cancelled; }

bool SpeechRecognitionTask::isFinished() const { return state_->finished; }

void SpeechRecognitionTask::waitUntilIdle()
{
    {
        std::unique_lock lock(g_busyMutex);
        g_allIdle.wait(lock, [] { return g_busy == 0; });
    }
    // The results wait on the main queue like any other posted work (advance(0) on a virtual clock).
    Clock::shared().runDue();
}

void SpeechRecognitionTask::startDecodingFile(const QString &path)
{
    std::shared_ptr<State> state = state_;
    {
        std::lock_guard lock(state->mutex);
        state->ended = true;
        ++state->unitsQueued;
        addBusy(1);
    }
    decodingPool()->start([state, path] {
        // The file first: an unreadable one need not wait for a model to load.
        QString error;
        std::optional<PcmBuffer> pcm = AudioDecoder::decodeFile(path, 16000, 1, &error);
        std::unique_ptr<SpeechModel::Lease> lease;
        if (pcm)
            lease = SpeechModel::acquire(state->locale, &error);
        if (!lease || !pcm) {
            state->post(SpeechResult(), error, state);
            state->retire();
            return;
        }
        ps_decoder_t *decoder = lease->decoder();
        const bool byPhrases = chooseSearch(*lease, state->phrases, state->vocabulary);
        lease->beginRequest();
        ps_start_utt(decoder);
        // In steps of a second, so that a cancelled request stops early.
        const auto &samples = pcm->samples;
        for (size_t at = 0; at < samples.size() && !state->cancelled; at += 16000)
            ps_process_raw(decoder, samples.data() + at, std::min<size_t>(16000, samples.size() - at), FALSE, FALSE);
        ps_end_utt(decoder);
        if (!state->cancelled)
            state->post(currentResult(decoder, true, byPhrases), QString(), state);
        state->retire();
    });
}

void SpeechRecognitionTask::startWorker()
{
    std::shared_ptr<State> state = state_;
    decodingPool()->start([state] {
        QString error;
        auto lease = SpeechModel::acquire(state->locale, &error);
        if (!lease) {
            state->post(SpeechResult(), error, state);
            state->retire();
            return;
        }
        ps_decoder_t *decoder = lease->decoder();
        const bool byPhrases = chooseSearch(*lease, state->phrases, state->vocabulary);
        lease->beginRequest();
        ps_start_utt(decoder);
        QString lastPartial;
        while (true) {
            std::vector<int16_t> chunk;
            bool ending = false;
            {
                std::unique_lock lock(state->mutex);
                state->wake.wait(lock, [&] { return state->cancelled || !state->chunks.empty() || state->ended; });
                if (state->cancelled)
                    break;
                if (!state->chunks.empty()) {
                    chunk = std::move(state->chunks.front());
                    state->chunks.pop_front();
                } else {
                    ending = true;
                }
            }
            if (ending) {
                ps_end_utt(decoder);
                if (!state->cancelled)
                    state->post(currentResult(decoder, true, byPhrases), QString(), state);
                state->retire();
                return;
            }
            ps_process_raw(decoder, chunk.data(), chunk.size(), FALSE, FALSE);
            if (state->reportPartialResults) {
                int32 score = 0;
                const QString text = cleanText(ps_get_hyp(decoder, &score));
                if (!text.isEmpty() && text != lastPartial) {
                    lastPartial = text;
                    state->post(currentResult(decoder, false, byPhrases), QString(), state);
                }
            }
            state->unitDone();
        }
        ps_end_utt(decoder);
        state->retire();
    });
}

} // namespace kit
