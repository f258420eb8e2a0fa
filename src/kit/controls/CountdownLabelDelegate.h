#pragma once

#include <QString>

namespace kit {

class CountdownLabel;

// Hears a countdown label: may give the text of each tick, and learns when the count reaches zero.
class CountdownLabelDelegate
{
public:
    virtual ~CountdownLabelDelegate() = default;
    // The text shown for `remaining` seconds; a null string keeps the label's own time format.
    virtual QString countdownLabelTextForRemainingTime(CountdownLabel & /*label*/, double /*remaining*/) { return {}; }
    // The count reached zero and stopped; the label shows the text of zero.
    virtual void countdownLabelDidFinish(CountdownLabel & /*label*/) {}
};

} // namespace kit
