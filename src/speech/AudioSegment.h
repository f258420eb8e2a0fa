#pragma once

// A stretch of an audio file in seconds from its beginning: where a word is spoken. Setting the
// start or the duration keeps end = start + duration; setting the end stores it as given.
class AudioSegment
{
public:
    AudioSegment() = default;
    static AudioSegment audioSegmentWithStart(double start, double duration)
    {
        AudioSegment segment;
        segment.start_ = start;
        segment.duration_ = duration;
        segment.calculateEnd();
        return segment;
    }

    double start() const { return start_; }
    double duration() const { return duration_; }
    double end() const { return end_; }
    void setStart(double start)
    {
        start_ = start;
        calculateEnd();
    }
    void setDuration(double duration)
    {
        duration_ = duration;
        calculateEnd();
    }
    void setEnd(double end) { end_ = end; }
    void calculateEnd() { end_ = start_ + duration_; }

private:
    double start_ = 0;
    double duration_ = 0;
    double end_ = 0;
};
