/*
 * Turns a text into mono PCM with word times through espeak-ng. open must succeed before speak;
 * during speak the library calls back with samples and word events, which land in the result
 * g_current points to. speak then trims and pads the silence and shifts the times to count from
 * the start of the buffer. The library and g_current are process-wide, so utterances must not
 * overlap.
 */
#include "SpeechSynthesiser.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// The utterance being synthesised; the callback has no other way to reach it.
SpeechResult *g_current = nullptr;
int g_sampleRate = 0;

// Returning 1 tells espeak-ng to stop, 0 to go on. A call without samples can still carry events.
int synthCallback(short *wav, int count, espeak_EVENT *events)
{
    if (!g_current)
        return 1;
    if (wav && count > 0)
        g_current->pcm.samples.insert(g_current->pcm.samples.end(), wav, wav + count);
    for (espeak_EVENT *event = events; event && event->type != espeakEVENT_LIST_TERMINATED; ++event) {
        // espeak-ng counts characters from 1 and time in milliseconds: position 7 at 420 becomes 6
        // at 0.42 s.
        if (event->type == espeakEVENT_WORD)
            g_current->words.append(SpeechWordEvent{qMax(0, event->text_position - 1), event->audio_position / 1000.0});
    }
    return 0;
}

// Leading and trailing quiet added around every utterance, so players that start late or stop
// early do not cut a sound.
constexpr double kLeadIn = 0.08;
constexpr double kTail = 0.15;

} // namespace

SpeechSynthesiser::~SpeechSynthesiser()
{
    if (m_open)
        espeak_Terminate();
}

bool SpeechSynthesiser::open(const QString &voice, QString *error)
{
    m_sampleRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
    if (m_sampleRate <= 0) {
        *error = QStringLiteral("espeak-ng could not start (no voice data?)");
        return false;
    }
    // Set before the voice is chosen, so the destructor also shuts the library down when the voice
    // is missing.
    m_open = true;
    g_sampleRate = m_sampleRate;
    espeak_SetSynthCallback(synthCallback);
    if (espeak_SetVoiceByName(voice.toUtf8().constData()) != EE_OK) {
        *error = QStringLiteral("espeak-ng has no voice \"%1\"").arg(voice);
        return false;
    }
    // A little slower than conversation, for learners; a steady pitch.
    espeak_SetParameter(espeakRATE, 140, 0);
    espeak_SetParameter(espeakVOLUME, 110, 0);
    return true;
}

bool SpeechSynthesiser::speak(const QString &text, SpeechResult &result, QString *error)
{
    result = SpeechResult();
    result.pcm.sampleRate = m_sampleRate;
    result.pcm.channels = 1;
    const int leadFrames = int(kLeadIn * m_sampleRate);
    // The callback appends behind this silence; at 22,050 Hz it is 1764 samples.
    result.pcm.samples.assign(size_t(leadFrames), 0);

    g_current = &result;
    const QByteArray utf8 = text.toUtf8();
    // The size includes the terminating zero.
    const espeak_ERROR status =
        espeak_Synth(utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, nullptr);
    espeak_Synchronize();
    g_current = nullptr;
    if (status != EE_OK) {
        *error = QStringLiteral("espeak-ng failed (%1)").arg(int(status));
        return false;
    }
    for (SpeechWordEvent &word : result.words)
        word.time += kLeadIn;

    // Trim the synthesiser's own trailing silence, then add a fixed tail.
    size_t last = result.pcm.samples.size();
    // Both scans stop at the lead-in, so an utterance that is quiet throughout ends with last
    // equal to leadFrames and is reported below.
    while (last > size_t(leadFrames) && std::abs(int(result.pcm.samples[last - 1])) < 200)
        --last;
    size_t first = size_t(leadFrames);
    while (first < last && std::abs(int(result.pcm.samples[first])) < 200)
        ++first;
    // Starts 20 ms before the first loud sample, but never inside the lead-in: a sound at 0.16 s
    // gives 0.14.
    result.speechStart = std::max(kLeadIn, double(first) / m_sampleRate - 0.02);
    result.pcm.samples.resize(last);
    // Taken before the tail is added, so the last word does not include it.
    result.speechEnd = double(last) / m_sampleRate;
    result.pcm.samples.resize(last + size_t(kTail * m_sampleRate), 0);
    if (last <= size_t(leadFrames)) {
        *error = QStringLiteral("espeak-ng produced no sound for \"%1\"").arg(text);
        return false;
    }
    return true;
}
