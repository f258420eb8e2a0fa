#pragma once

#include <QString>
#include <functional>

// The microphone and speech-recognition permissions, and the pop-ups that send the learner to the
// settings after a refusal. Every request answers through a callback on the main thread; when the
// system must ask the learner, the answer comes after the prompt, and the caller never waits.
class Authorization
{
public:
    using Answer = std::function<void(bool granted)>;

    // An alert to show: texts are keys of the interface texts in the mother language.
    struct Alert
    {
        QString titleKey;
        QString messageKey;
        QString buttonKey;
        bool opensSettings = false; // the button opens the app's page in the system settings
    };

    static void requestDefaultMicrophoneAuthorization(Answer answer);
    // As the default request, but a refusal shows the microphone pop-up first.
    static void requestCustomMicrophoneAuthorization(Answer answer);
    static void requestDefaultSpeechRecognitionAuthorization(Answer answer);
    // As the default request, but a restricted recogniser shows the speech pop-up first.
    static void requestCustomSpeechRecognitionAuthorization(Answer answer);

    static void showMicrophonePopup();
    static void showSpeechRecognitionPopup();

    // Who shows the pop-ups; by default the app's alert over the key window's current screen.
    static void setAlertPresenter(std::function<void(const Alert &alert)> presenter);
};
