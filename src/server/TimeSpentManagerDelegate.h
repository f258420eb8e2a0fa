#pragma once

// Hears each interval of learning time the time-spent counter stored (the screens running a unit
// add it to the attempt's log). Optional: the default does nothing.
class TimeSpentManagerDelegate
{
public:
    virtual ~TimeSpentManagerDelegate() = default;
    virtual void didAddTimeSpentSeconds(double seconds) { (void)seconds; }
};
