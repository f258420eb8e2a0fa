#pragma once

// Hears the step bar's taps and is asked before the learner moves forward. Both operations are
// optional: the defaults behave as if the delegate did not answer (a tap forward goes ahead).
class ARBSegmentButtonDelegate
{
public:
    virtual ~ARBSegmentButtonDelegate() = default;
    // A step button was tapped and is now the selected step.
    virtual void didTapButtonAtIndex(int index) { (void)index; }
    // Asked when the learner taps a step to the right of the selected one; false cancels the tap.
    virtual bool canContinueToNextStep() { return true; }
};
