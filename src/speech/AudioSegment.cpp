/*
 * Every change of start or duration here recalculates the end, which discards an end that was set
 * on its own.
 */
#include "speech/AudioSegment.h"

AudioSegment AudioSegment::audioSegmentWithStart(double start, double duration)
{
    AudioSegment segment;
    segment.start_ = start;
    segment.duration_ = duration;
    segment.calculateEnd();
    return segment;
}

void AudioSegment::setStart(double start)
{
    start_ = start;
    calculateEnd();
}

void AudioSegment::setDuration(double duration)
{
    duration_ = duration;
    calculateEnd();
}
