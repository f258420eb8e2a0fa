#pragma once

// What the conversation controls report to the conversation screen. Main thread only.
class ConversationControlsViewControllerDelegate
{
public:
    virtual ~ConversationControlsViewControllerDelegate() = default;

    // 0 record mode, 1 play mode; sent once the two big buttons have finished moving.
    virtual void didChangeControlState(int state) = 0;
    // 0 start recording, 1 stop and keep, 2 stop and throw away.
    virtual void didChangeRecordState(int state) = 0;
    // 0 playing, 1 paused.
    virtual void didChangePlayAllState(int state) = 0;
    // Type 0 the left play control, 1 the right one; the style is the side's new status in play
    // mode (0 the course's audio, 1 the learner's recordings) and the control's own in record mode.
    virtual void didTapPlayControlWithType(int type, int style) = 0;
    virtual void didTapNextButton() = 0;
};
