/*
 * Finds the time span of each spoken word in an exercise's audio and plays one on request. Storing
 * the solution's path starts the loading: the spans are either read from the database at once or
 * arrive later through takeRecognitionResult. Both routes then go on to the other word, so its
 * path has to be stored before that point if recognition is to be used for it. Playback reads the
 * lists and paths kept here and refuses while either is missing.
 */
#include "lesson/SolutionWordSpans.h"

#include "lesson/LessonViewController.h"

#include "server/ABTestingManager.h"
#include "speech/AudioMng.h"
#include "speech/SiriFileSpeechRecognizer.h"
#include "speech/SpeechRecognitionResult.h"
#include "store/MultiLang.h"
#include "store/ZivSQLiteHelper.h"

#include <QFileInfo>
#include <cmath>

namespace {

// The only category whose sentences have word timings in the content database.
constexpr int kTimedCategory = 1;
constexpr qint32 kRecognitionTest = 24;
constexpr qint32 kTableTest = 25;

// A stored number as the player takes it: read as a double and rounded to single precision.
std::optional<double> storedSeconds(const QString &text)
{
    bool ok = false;
    const double value = text.toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return double(float(value));
}

} // namespace

SolutionWordSpans::SolutionWordSpans(LessonViewController &screen) : screen_(screen) {}

SolutionWordSpans::~SolutionWordSpans() = default;

bool SolutionWordSpans::tableSpansOn() const
{
    return screen_.getCategoryId() == kTimedCategory && screen_.abTestingManager().isActiveABTestWithId(kTableTest);
}

bool SolutionWordSpans::recognitionOn() const { return screen_.abTestingManager().isActiveABTestWithId(kRecognitionTest); }

void SolutionWordSpans::setSolutionAudioFilePath(const QString &path)
{
    solutionAudioFilePath_ = path;
    // With the table in use the solution's spans come from it alone: when it yields no list,
    // recognition is not tried for the solution, only for the other word.
    if (tableSpansOn()) {
        solutionTextResultSegments_ = getDatabaseAudioSegmentsForWordId(screen_.getQuizItem().value(QStringLiteral("word_id")).toInt());
        loadOtherTextSiriFileSPeechRecognizer();
        return;
    }
    if (recognitionOn())
        recognize(solutionRecognizer_, solutionAudioFilePath_);
}

void SolutionWordSpans::setOtherAudioFilePath(const QString &path)
{
    if (screen_.quizReversed())
        otherAudioFilePath_ = path;
}

void SolutionWordSpans::loadOtherTextSiriFileSPeechRecognizer()
{
    if (tableSpansOn()) {
        if (std::optional<QList<ResultSegment>> spans = getDatabaseAudioSegmentsForWordId(screen_.otherWordId())) {
            otherTextResultSegments_ = std::move(spans);
            return;
        }
    }
    // An existing recogniser blocks a second start, so repeated calls recognise the other file
    // once. If none could be made the slot stays null and a later call tries again.
    if (recognitionOn() && !otherRecognizer_ && !otherAudioFilePath_.isNull())
        recognize(otherRecognizer_, otherAudioFilePath_);
}

void SolutionWordSpans::recognize(std::unique_ptr<SiriFileSpeechRecognizer> &slot, const QString &path)
{
    // Without a model for the target language there is no recogniser, so no spans: nothing plays.
    slot = SiriFileSpeechRecognizer::create();
    if (!slot)
        return;
    slot->setDelegate(&screen_);
    slot->recognizeFile(path);
}

std::optional<QList<ResultSegment>> SolutionWordSpans::getDatabaseAudioSegmentsForWordId(qint32 wordId)
{
    const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
        false, SQLStatement{QStringLiteral("SELECT start, duration FROM audio_segment WHERE language_id = ? AND word_id = ?"),
                            {qint64(MultiLang::getTargetLanguage()), wordId}});
    if (rows.isEmpty())
        return std::nullopt;
    QList<ResultSegment> spans;
    spans.reserve(rows.size());
    for (const SQLRow &row : rows) {
        const std::optional<double> start = storedSeconds(row.value(QStringLiteral("start")));
        const std::optional<double> duration = storedSeconds(row.value(QStringLiteral("duration")));
        // One bad row discards the whole list, because spans are found by position: dropping row 1
        // of three would put the third word's span at index 1.
        if (!start || !duration)
            return std::nullopt;
        spans.append(ResultSegment(QString(), AudioSegment::audioSegmentWithStart(*start, *duration)));
    }
    return spans;
}

bool SolutionWordSpans::takeRecognitionResult(SpeechRecognizer *recognizer, const SpeechRecognitionResult &result)
{
    // A slot without a recogniser holds null, so a null argument would match it below and
    // overwrite that word's spans.
    if (!recognizer)
        return false;
    if (recognizer == solutionRecognizer_.get()) {
        solutionTextResultSegments_ = result.segments();
        // The other word's turn comes only now, so the two files are recognised one after the
        // other.
        loadOtherTextSiriFileSPeechRecognizer();
        return true;
    }
    if (recognizer == otherRecognizer_.get()) {
        otherTextResultSegments_ = result.segments();
        return true;
    }
    return false;
}

// A negative index needs no test of its own: cast to unsigned, -1 becomes 4294967295 and fails the
// range check.
bool SolutionWordSpans::playAudioSegmentAtIndex(qint32 index, qint32 total, qint32 learningUnitWordType)
{
    const std::optional<QList<ResultSegment>> *spans = nullptr;
    QString file;
    switch (learningUnitWordType) {
    case kSolutionWord:
        spans = &solutionTextResultSegments_;
        file = solutionAudioFilePath_;
        break;
    case kOtherWord:
        spans = &otherTextResultSegments_;
        file = otherAudioFilePath_;
        break;
    default:
        return false;
    }
    // A count that differs from the caller's words means the spans belong to other words.
    if (!spans->has_value() || total != (*spans)->size() || quint32(index) >= quint32((*spans)->size()) || file.isEmpty())
        return false;
    if (!QFileInfo(file).isFile())
        return false;
    AudioMng *audio = screen_.audioManager();
    if (!audio)
        return false;
    // Stopping comes after the checks above, so a request refused by them leaves the current audio
    // running.
    audio->stopAudio();
    audio->playAudio(file, (*spans)->at(index).audioSegment());
    // The manager makes no player for a file it cannot open.
    return audio->audioSegmentPlayer() != nullptr;
}
