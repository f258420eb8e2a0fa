#pragma once

// A stretch of an audio file in seconds from its beginning. Setting the start or the duration
// keeps end = start + duration; setting the end stores it alone.
class AudioSegment
{
public:
    AudioSegment() = default;
    static AudioSegment audioSegmentWithStart(double start, double duration);

    double start() const { return start_; }
    double duration() const { return duration_; }
    double end() const { return end_; }
    void setStart(double start);
    void setDuration(double duration);
    void setEnd(double end) { end_ = end; }
    void calculateEnd() { end_ = start_ + duration_; }

    bool operator==(const AudioSegment &other) const = default;

private:
    double start_ = 0;
    double duration_ = 0;
    double end_ = 0;
};
