#pragma once

#include <QString>

namespace devserver {

class Server;

// The chatbots: chatbot/start and chatbot/analyze below /v1/ios/ play the scripts of the course
// (Options::courseDir), one conversation per account and bot kept in the store; the spoken lines
// their outputs name ("speech/lesson_<tag>/<file>") are served from Options::mediaDir. The start
// reply carries "bot_type" for the bots and target languages listed under "chatbotTyped" in ab-tests.json.
void installChatbot(Server &server);

} // namespace devserver
