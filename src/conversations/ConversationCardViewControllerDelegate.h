#pragma once

class ConversationCardViewController;

// What a conversation line card reports to the conversation screen. Main thread only.
class ConversationCardViewControllerDelegate
{
public:
    virtual ~ConversationCardViewControllerDelegate() = default;

    // The learner tapped a card that is not the selected one; the screen selects it.
    virtual void didTapConversationCardViewController(ConversationCardViewController *card) = 0;
    // Play the line's own audio (type 0) or the learner's recording of it (type 1).
    virtual void didTriggerSoundPlayWithType(int type, ConversationCardViewController *card) = 0;
};
