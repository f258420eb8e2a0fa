#pragma once

#include "shell/LessonFlowPlaceholderViewController.h"

// The conversation with one of the server's chatbots, started from a chatbot page. For now the
// unit's placeholder screen under the chatbot's name. Main thread only.
class ChatBotViewController : public LessonFlowPlaceholderViewController
{
    Q_OBJECT
public:
    ChatBotViewController();

    int chatBotId() const { return chatBotId_; }
    void setChatBotId(int chatBotId) { chatBotId_ = chatBotId; }

    // The title shows the chatbot's name.
    void loadView() override;

private:
    int chatBotId_ = 0;
};
