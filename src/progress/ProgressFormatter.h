#pragma once

#include <QString>

// The text of a progress figure and, for a duration, of its unit: minutes below an hour ("59"),
// then hours and minutes ("1:02"). Every figure is rounded up.
class ProgressFormatter
{
public:
    static ProgressFormatter progressWithSeconds(float seconds);
    static ProgressFormatter progressWithRawValue(float value);
    // "+<change>" when the change rounds up to anything but 0, else the total.
    static ProgressFormatter progressWithRawDeltaValue(float delta, float total);

    void buildWithSeconds(float seconds);
    void buildWithRawValue(float value);
    void buildWithRawDeltaValue(float delta, float total);

    QString value() const { return value_; }
    // The localised unit of a duration; null for other figures.
    QString unit() const { return unit_; }

private:
    QString value_;
    QString unit_;
};
