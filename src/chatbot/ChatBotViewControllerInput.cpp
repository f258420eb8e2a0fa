#include "chatbot/ChatBotViewController.h"

void ChatBotViewController::speechRecognizerDidRecognizePartial(SpeechRecognizer *, const SpeechRecognitionResult &) {}

void ChatBotViewController::speechRecognizerDidRecognizeFinal(SpeechRecognizer *, const SpeechRecognitionResult &) {}

void ChatBotViewController::speechRecognizerDidReceiveError(SpeechRecognizer *, const SpeechError &) {}

void ChatBotViewController::didTapSoundPlayButtonWithSpeed(int) {}

bool ChatBotViewController::textFieldShouldReturn(kit::TextField &)
{
    return false;
}
