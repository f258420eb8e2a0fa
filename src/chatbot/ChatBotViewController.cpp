#include "chatbot/ChatBotViewController.h"

#include "progress/GameScore.h"

#include "kit/text/Label.h"

ChatBotViewController::ChatBotViewController() : LessonFlowPlaceholderViewController(QString()) {}

void ChatBotViewController::loadView()
{
    LessonFlowPlaceholderViewController::loadView();
    titleLabel()->setText(GameScore::getNameForChatBotWithId(chatBotId_));
}
