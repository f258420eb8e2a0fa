#pragma once

namespace kit {

class AlertView;

// Hears which button of an alert (or action sheet) the learner tapped: first the click, then the
// dismissal once the alert is gone.
class AlertViewDelegate
{
public:
    virtual ~AlertViewDelegate() = default;
    virtual void clickedButtonAtIndex(AlertView * /*alert*/, int /*buttonIndex*/) {}
    virtual void didDismissWithButtonIndex(AlertView * /*alert*/, int /*buttonIndex*/) {}
};

} // namespace kit
