#pragma once

// What the tutorial conversation's description view tells its owner. Both are optional: the
// default bodies do nothing, so an owner overrides only what it answers. Main thread only.
class TutorialIntroDescriptionDelegate
{
public:
    virtual ~TutorialIntroDescriptionDelegate() = default;

    virtual void tutorialIntroDescriptionDidShow() {}
    // The view has faded out; the conversation screen moves on to its next page.
    virtual void tutorialIntroDescriptionDidHide() {}
};
