#include "chatbot/ChatBotViewController.h"

#include "chatbot/InputTextField.h"

void ChatBotViewController::loadView()
{
    BaseViewController::loadView();
}

void ChatBotViewController::loadViews() {}

InputTextField *ChatBotViewController::inputTextField() const
{
    return qobject_cast<InputTextField *>(inputTextField_.data());
}
