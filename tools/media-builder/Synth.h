#pragma once

#include "kit/media/AudioDecoder.h"

#include <QList>
#include <QString>

#include <cmath>
#include <cstdint>
#include <vector>

// A small mono synthesiser for sound effects and ambiences: voices are added into a float
// buffer, then `finish` normalises it to 16-bit PCM. Noise comes from a seeded generator, so a
// recipe always gives the same samples.
class Synth
{
public:
    Synth(int sampleRate, const QString &seedName);

    void resize(double seconds);

    // Struck bell: a few inharmonic partials with exponential decay.
    void bell(double at, double frequency, double length, double gain);
    // Rounded tone (sine with a soft second harmonic) with an attack and a release.
    void soft(double at, double frequency, double length, double gain);
    // A tone gliding from one pitch to another, fading out.
    void drop(double at, double from, double to, double length, double gain);
    // Short burst of low-passed noise.
    void noiseBurst(double at, double length, double gain, double cutoff);
    // Tiny high bell pings scattered over a time span.
    void sparkle(double at, double length, double gain);
    // Noise swept through a band-pass filter rising in pitch.
    void whoosh(double at, double length, double gain);
    // A sustained chord (semitones from A4) with slow swells.
    void pad(const QList<int> &semitones, double at, double length, double gain);
    // Low-passed noise over the whole buffer (wind, room tone).
    void air(double gain, double cutoff);
    // Cars passing: swelling low noise.
    void passingCars(double gain);
    // Bird calls: quick frequency-modulated chirps.
    void birds(double gain);
    // Voices far away: band-passed noise with syllable-rate swells.
    void murmur(double gain);
    // Cups and plates touching.
    void clinks(double gain, int count);
    // Fades both ends so a looping player joins them without a click.
    void loopFade(double seconds);

    // Scales the loudest sample to `peak` (full scale 1).
    void finish(double peak);
    const kit::PcmBuffer &pcm() const { return m_pcm; }

private:
    double random();         // [0, 1)
    double randomSigned();   // [-1, 1)
    int index(double seconds) const { return int(std::lround(seconds * m_rate)); }
    void add(int i, double value)
    {
        if (i >= 0 && i < int(m_buffer.size()))
            m_buffer[size_t(i)] += value;
    }

    int m_rate;
    uint64_t m_state;
    std::vector<double> m_buffer;
    kit::PcmBuffer m_pcm;
};
