#include "kit/speech/SpeechRecognitionTask.h"

#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/PendingWork.h"
#include "kit/media/AudioDecoder.h"
#include "kit/speech/SpeechModel.h"

#include <QRegularExpression>
#include <QThreadPool>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>

#include <pocketsphinx.h>

namespace kit {

namespace {

// Units of work handed to decoders and not yet turned into posted results (waitUntilIdle).
std::mutex g_busyMutex;
std::condition_variable g_idle;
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
        g_idle.notify_all();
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

// Phrases whose every word the model knows become the alternatives of a grammar; the others
// cannot be recognised by a grammar at all and are left out. Without any, the search is open.
void chooseSearch(const SpeechModel::Lease &lease, const QStringList &phrases)
{
    ps_decoder_t *decoder = lease.decoder();
    QStringList alternatives;
    for (const QString &phrase : phrases) {
        const QStringList words = dictionaryWords(phrase);
        bool known = !words.isEmpty();
        for (const QString &word : words)
            known = known && lease.knowsWord(word);
        const QString line = words.join(QLatin1Char(' '));
        if (known && !alternatives.contains(line))
            alternatives << line;
    }
    // Off the context search before it is replaced: the decoder must never point at a freed one.
    ps_set_search(decoder, kOpenSearch);
    if (!alternatives.isEmpty()) {
        const QByteArray grammar = QStringLiteral("#JSGF V1.0;\ngrammar context;\npublic <phrase> = %1;\n")
                                       .arg(alternatives.join(QStringLiteral(" | ")))
                                       .toUtf8();
        if (ps_set_jsgf_string(decoder, kContextSearch, grammar.constData()) == 0
            && ps_set_search(decoder, kContextSearch) == 0)
            return;
        ps_set_search(decoder, kOpenSearch);
    }
}

bool isSpokenWord(const char *word)
{
    return word && *word && *word != '<' && *word != '[' && *word != '+';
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

SpeechResult currentResult(ps_decoder_t *decoder, bool isFinal)
{
    SpeechResult result;
    result.isFinal = isFinal;
    int32 score = 0;
    result.transcriptions << SpeechTranscription{cleanText(ps_get_hyp(decoder, &score)), segmentsOf(decoder, ps_seg_iter(decoder))};
    if (!isFinal)
        return result;
    // Further candidates from the lattice, each text once, a handful at most.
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
            Handler handler = self->handler; // the handler may end the task
            if (handler)
                handler(result, error);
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

SpeechRecognitionTask::SpeechRecognitionTask(const QString &locale, const QStringList &phrases, bool reportPartialResults,
                                             Handler handler)
    : state_(std::make_shared<State>())
{
    state_->locale = locale;
    state_->phrases = phrases;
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
        g_idle.wait(lock, [] { return g_busy == 0; });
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
        chooseSearch(*lease, state->phrases);
        lease->beginRequest();
        ps_start_utt(decoder);
        // In steps of a second, so that a cancelled request stops early.
        const auto &samples = pcm->samples;
        for (size_t at = 0; at < samples.size() && !state->cancelled; at += 16000)
            ps_process_raw(decoder, samples.data() + at, std::min<size_t>(16000, samples.size() - at), FALSE, FALSE);
        ps_end_utt(decoder);
        if (!state->cancelled)
            state->post(currentResult(decoder, true), QString(), state);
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
        chooseSearch(*lease, state->phrases);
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
                    state->post(currentResult(decoder, true), QString(), state);
                state->retire();
                return;
            }
            ps_process_raw(decoder, chunk.data(), chunk.size(), FALSE, FALSE);
            if (state->reportPartialResults) {
                int32 score = 0;
                const QString text = cleanText(ps_get_hyp(decoder, &score));
                if (!text.isEmpty() && text != lastPartial) {
                    lastPartial = text;
                    state->post(currentResult(decoder, false), QString(), state);
                }
            }
            state->unitDone();
        }
        ps_end_utt(decoder);
        state->retire();
    });
}

} // namespace kit
