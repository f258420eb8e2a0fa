#pragma once

#include <functional>

namespace kit {

// Whether the app may record and recognise speech. On the desktop both are granted; tests set any
// state, and what the system prompt answers when one is needed. Answers to requests always arrive
// on the main thread and never block the caller.
class SpeechAuthorization
{
public:
    enum class RecordPermission { Undetermined, Denied, Granted };
    // Numbered as the speech framework numbers them.
    enum class Status { NotDetermined = 0, Denied = 1, Restricted = 2, Authorized = 3 };

    static RecordPermission recordPermission();
    // Whether the system can tell the record permission without asking (true on the desktop).
    static bool reportsRecordPermission();
    // Asks the learner when the permission is undetermined (or cannot be reported); answers at once
    // when it is known. The answer is delivered later on the main thread when a prompt was needed.
    static void requestRecordPermission(std::function<void(bool granted)> answer);

    static Status speechRecognitionStatus();
    static void requestSpeechRecognitionAuthorization(std::function<void(Status status)> answer);

    // Testing: states, the prompts' answers, and how many prompts were shown.
    static void setRecordPermission(RecordPermission permission);
    static void setReportsRecordPermission(bool reports);
    static void setSpeechRecognitionStatus(Status status);
    static void setPromptAnswers(bool recordGranted, Status speechStatus);
    static int recordPromptCount();
    static int speechPromptCount();
    static void reset();
};

} // namespace kit
