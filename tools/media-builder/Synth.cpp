/*
 * Builds a sound by adding voices, sample by sample, into one buffer of doubles and then scaling
 * the sum to 16-bit samples. resize comes first: it sets the length and clears the buffer, and add
 * drops samples that fall outside it. loopFade, if wanted, follows the voices, and finish comes
 * last. Noise and scattered voices draw on one generator state, so adding, removing or reordering
 * such a voice changes the random values of those after it.
 */
#include "Synth.h"

#include <algorithm>

namespace {

constexpr double kTwoPi = 6.283185307179586;

} // namespace

Synth::Synth(int sampleRate, const QString &seedName)
    : m_rate(sampleRate)
{
    // FNV-1a of the name: a fixed seed per sound, independent of Qt's hash seeding.
    uint64_t hash = 1469598103934665603ull;
    for (const QChar c : seedName) {
        hash ^= c.unicode();
        hash *= 1099511628211ull;
    }
    // An xorshift state of zero stays zero, so the lowest bit is forced on.
    m_state = hash | 1;
}

double Synth::random()
{
    // xorshift64*
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    return double((m_state * 2685821657736338717ull) >> 11) / double(1ull << 53);
}

double Synth::randomSigned() { return random() * 2.0 - 1.0; }

void Synth::resize(double seconds) { m_buffer.assign(size_t(index(seconds)), 0.0); }

void Synth::bell(double at, double frequency, double length, double gain)
{
    // Each row holds a frequency ratio, a level and a decay rate, so the higher partials die
    // sooner. The fundamental has fallen to exp(-4), about 0.018, when the voice stops.
    const double partials[][3] = {{1.0, 1.0, 1.0}, {2.0, 0.35, 1.6}, {3.01, 0.12, 2.4}, {4.2, 0.06, 3.2}};
    const int start = index(at);
    const int count = index(length);
    for (int n = 0; n < count; ++n) {
        const double t = double(n) / m_rate;
        const double attack = std::min(1.0, t / 0.004);
        double value = 0;
        for (const auto &p : partials)
            value += p[1] * std::exp(-t * 4.0 * p[2] / length) * std::sin(kTwoPi * frequency * p[0] * t);
        add(start + n, gain * attack * value);
    }
}

void Synth::soft(double at, double frequency, double length, double gain)
{
    const int start = index(at);
    const int count = index(length);
    for (int n = 0; n < count; ++n) {
        const double t = double(n) / m_rate;
        // The factors are a 15 ms attack, a decay to exp(-3) and a release over the last 50 ms.
        // With a length of 0.5, the release factor at t = 0.475 is 0.5.
        const double envelope = std::min(1.0, t / 0.015) * std::exp(-t * 3.0 / length) *
                                std::min(1.0, (length - t) / 0.05);
        const double value = std::sin(kTwoPi * frequency * t) + 0.25 * std::sin(kTwoPi * 2 * frequency * t);
        add(start + n, gain * envelope * value);
    }
}

void Synth::drop(double at, double from, double to, double length, double gain)
{
    const int start = index(at);
    const int count = index(length);
    // The phase is summed per sample because the pitch moves; multiplying the current frequency by
    // t would give a wrong pitch.
    double phase = 0;
    for (int n = 0; n < count; ++n) {
        const double t = double(n) / m_rate;
        // The glide is even in musical steps: from 800 to 200 it passes 400 at half time. Both
        // ends must be above zero.
        const double frequency = from * std::pow(to / from, t / length);
        phase += kTwoPi * frequency / m_rate;
        const double envelope = std::min(1.0, t / 0.005) * std::pow(1.0 - t / length, 2.0);
        add(start + n, gain * envelope * std::sin(phase));
    }
}

void Synth::noiseBurst(double at, double length, double gain, double cutoff)
{
    const int start = index(at);
    const int count = index(length);
    // The share of the old value kept per sample: a lower cutoff brings it nearer 1 and smooths
    // more.
    const double a = std::exp(-kTwoPi * cutoff / m_rate);
    double low = 0;
    for (int n = 0; n < count; ++n) {
        low = a * low + (1 - a) * randomSigned();
        const double envelope = 1.0 - double(n) / count;
        add(start + n, gain * envelope * low * 3.0);
    }
}

void Synth::sparkle(double at, double length, double gain)
{
    // A span of 0.5 s gives 7 pings, and one under 1/14 s gives none. The last pings may ring past
    // the span.
    const int pings = int(length * 14);
    for (int i = 0; i < pings; ++i) {
        const double when = at + random() * length;
        const double frequency = 2200 + random() * 2600;
        bell(when, frequency, 0.18, gain * (0.5 + 0.5 * random()));
    }
}

void Synth::whoosh(double at, double length, double gain)
{
    const int start = index(at);
    const int count = index(length);
    double low = 0, band = 0;
    for (int n = 0; n < count; ++n) {
        const double x = double(n) / count;
        const double centre = 300 + 2500 * x * x;
        // State-variable band-pass with a moving centre.
        const double f = 2 * std::sin(M_PI * centre / m_rate);
        // This uses low and band from the previous sample, so the three filter lines must keep
        // their order. 0.7 is the damping: a larger value widens the band.
        const double high = randomSigned() - low - 0.7 * band;
        band += f * high;
        low += f * band;
        const double envelope = std::sin(M_PI * x) * std::sin(M_PI * x);
        add(start + n, gain * envelope * band);
    }
}

void Synth::pad(const QList<int> &semitones, double at, double length, double gain)
{
    const int start = index(at);
    const int count = index(length);
    for (int semitone : semitones) {
        // Semitone 12 gives 880 Hz and -12 gives 220 Hz. Each note is added at full gain, so
        // larger chords are louder until finish rescales them.
        const double frequency = 440.0 * std::pow(2.0, semitone / 12.0);
        for (int n = 0; n < count; ++n) {
            const double t = double(n) / m_rate;
            const double x = t / length;
            const double envelope = std::sin(M_PI * x) * (0.85 + 0.15 * std::sin(kTwoPi * 0.5 * t));
            const double value = std::sin(kTwoPi * frequency * t) + 0.3 * std::sin(kTwoPi * frequency * 2.003 * t) +
                                 0.12 * std::sin(kTwoPi * frequency * 0.5 * t);
            add(start + n, gain * envelope * value);
        }
    }
}

void Synth::air(double gain, double cutoff)
{
    const double a = std::exp(-kTwoPi * cutoff / m_rate);
    double low = 0, slow = 0;
    for (size_t n = 0; n < m_buffer.size(); ++n) {
        low = a * low + (1 - a) * randomSigned();
        // A far slower filter, averaging over some 20000 samples, makes the level drift around
        // 4.0.
        slow = 0.99995 * slow + 0.00005 * randomSigned();
        m_buffer[n] += gain * low * (4.0 + 60.0 * slow);
    }
}

void Synth::passingCars(double gain)
{
    const double seconds = double(m_buffer.size()) / m_rate;
    // Cars start 3.5 to 6.5 s apart and last 3 s, so they don't overlap, and each ends inside the
    // buffer. A buffer of 4 s or less gets none.
    for (double at = 1.0 + random() * 2; at < seconds - 3; at += 3.5 + random() * 3) {
        const int start = index(at);
        const int count = index(3.0);
        const double a = std::exp(-kTwoPi * (250 + random() * 200) / m_rate);
        double low = 0;
        for (int n = 0; n < count; ++n) {
            low = a * low + (1 - a) * randomSigned();
            const double x = double(n) / count;
            add(start + n, gain * 8.0 * low * std::pow(std::sin(M_PI * x), 3.0));
        }
    }
}

void Synth::birds(double gain)
{
    const double seconds = double(m_buffer.size()) / m_rate;
    for (double at = 0.6 + random(); at < seconds - 1; at += 1.2 + random() * 2.5) {
        const double base = 2600 + random() * 1800;
        const int chirps = 2 + int(random() * 4);
        for (int c = 0; c < chirps; ++c) {
            // Chirps of 0.09 s every 0.13 s leave gaps. Five, the largest number, take 0.61 s,
            // which fits in the last second that the outer loop keeps free.
            const int start = index(at + c * 0.13);
            const int count = index(0.09);
            double phase = 0;
            for (int n = 0; n < count; ++n) {
                const double x = double(n) / count;
                const double frequency = base * (1.0 + 0.35 * std::sin(M_PI * x)) + 300 * std::sin(kTwoPi * 40 * x);
                phase += kTwoPi * frequency / m_rate;
                add(start + n, gain * std::sin(M_PI * x) * std::sin(phase));
            }
        }
    }
}

void Synth::murmur(double gain)
{
    double low = 0, band = 0, syllable = 0;
    const double f = 2 * std::sin(M_PI * 500.0 / m_rate);
    for (size_t n = 0; n < m_buffer.size(); ++n) {
        const double high = randomSigned() - low - 1.2 * band;
        band += f * high;
        low += f * band;
        // Averaged coin flips climb from 0 to hover near 0.5, so the level factor rises from 0.4
        // to about 1.15 and then wavers.
        syllable = 0.9997 * syllable + 0.0003 * (random() > 0.5 ? 1.0 : 0.0);
        m_buffer[n] += gain * band * (0.4 + 1.5 * syllable);
    }
}

void Synth::clinks(double gain, int count)
{
    const double seconds = double(m_buffer.size()) / m_rate;
    for (int i = 0; i < count; ++i) {
        // Spreads the clinks from 1 s to 1.5 s before the end, which needs a buffer longer than
        // 2.5 s.
        const double at = 1.0 + random() * (seconds - 2.5);
        bell(at, 1800 + random() * 1600, 0.35, gain);
        if (random() > 0.5)
            bell(at + 0.09, 2100 + random() * 1500, 0.25, gain * 0.6);
    }
}

void Synth::loopFade(double seconds)
{
    // Capping at half the buffer keeps the two fades apart, so no sample is scaled twice. Voices
    // added afterwards would not be faded.
    const int count = std::min(index(seconds), int(m_buffer.size()) / 2);
    for (int n = 0; n < count; ++n) {
        const double g = double(n) / count;
        m_buffer[size_t(n)] *= g;
        m_buffer[m_buffer.size() - 1 - size_t(n)] *= g;
    }
}

void Synth::finish(double wantedPeak)
{
    // A short fade at the very end avoids a click.
    const int tail = std::min(index(0.01), int(m_buffer.size()));
    for (int n = 0; n < tail; ++n)
        m_buffer[m_buffer.size() - 1 - size_t(n)] *= double(n) / tail;
    double peak = 0;
    for (double v : m_buffer)
        peak = std::max(peak, std::abs(v));
    // A peak of 2.5 with 0.8 wanted gives 0.32. A silent buffer gets 0 instead of a division by
    // zero.
    const double scale = peak > 0 ? wantedPeak / peak : 0.0;
    m_pcm.sampleRate = m_rate;
    m_pcm.channels = 1;
    m_pcm.samples.resize(m_buffer.size());
    for (size_t n = 0; n < m_buffer.size(); ++n)
        m_pcm.samples[n] = int16_t(std::lround(std::clamp(m_buffer[n] * scale, -1.0, 1.0) * 32767));
}
