/*
 * Simulates the two permissions and their system prompts with one process-wide state. A request
 * whose answer is known calls back at once, inside the call; otherwise it counts a prompt and
 * schedules the callback on the kit clock, which stores the preset answer as the new permission
 * before passing it on. Later requests then find it settled.
 */
#include "kit/speech/SpeechAuthorization.h"

#include "kit/foundation/Clock.h"

namespace kit {

namespace {
// With these defaults both requests are granted at once and no prompt is counted.
struct Permissions
{
    SpeechAuthorization::RecordPermission record = SpeechAuthorization::RecordPermission::Granted;
    bool reportsRecord = true;
    SpeechAuthorization::Status speech = SpeechAuthorization::Status::Authorized;
    bool promptGrantsRecord = true;
    SpeechAuthorization::Status promptSpeech = SpeechAuthorization::Status::Authorized;
    int recordPrompts = 0;
    int speechPrompts = 0;
};

Permissions &permissions()
{
    static Permissions state;
    return state;
}
} // namespace

SpeechAuthorization::RecordPermission SpeechAuthorization::recordPermission() { return permissions().record; }

bool SpeechAuthorization::reportsRecordPermission() { return permissions().reportsRecord; }

void SpeechAuthorization::requestRecordPermission(std::function<void(bool)> answer)
{
    auto &state = permissions();
    // When the permission cannot be reported, even a granted one goes through the prompt, and does
    // so on every request.
    if (state.reportsRecord && state.record != RecordPermission::Undetermined) {
        answer(state.record == RecordPermission::Granted);
        return;
    }
    // The prompt: the learner answers some time later, never inside this call.
    ++state.recordPrompts;
    Clock::shared().schedule(0, [answer = std::move(answer)] {
        // The state is read again here, so prompt answers set after the request but before the
        // clock runs still count.
        auto &s = permissions();
        s.record = s.promptGrantsRecord ? RecordPermission::Granted : RecordPermission::Denied;
        answer(s.promptGrantsRecord);
    });
}

SpeechAuthorization::Status SpeechAuthorization::speechRecognitionStatus() { return permissions().speech; }

void SpeechAuthorization::requestSpeechRecognitionAuthorization(std::function<void(Status)> answer)
{
    auto &state = permissions();
    if (state.speech != Status::NotDetermined) {
        answer(state.speech);
        return;
    }
    // The status stays undetermined until the callback runs, so two requests made before that
    // count as two prompts.
    ++state.speechPrompts;
    Clock::shared().schedule(0, [answer = std::move(answer)] {
        auto &s = permissions();
        s.speech = s.promptSpeech;
        answer(s.speech);
    });
}

void SpeechAuthorization::setRecordPermission(RecordPermission permission) { permissions().record = permission; }
void SpeechAuthorization::setReportsRecordPermission(bool reports) { permissions().reportsRecord = reports; }
void SpeechAuthorization::setSpeechRecognitionStatus(Status status) { permissions().speech = status; }

void SpeechAuthorization::setPromptAnswers(bool recordGranted, Status speechStatus)
{
    permissions().promptGrantsRecord = recordGranted;
    permissions().promptSpeech = speechStatus;
}

int SpeechAuthorization::recordPromptCount() { return permissions().recordPrompts; }
int SpeechAuthorization::speechPromptCount() { return permissions().speechPrompts; }
// Also zeroes the prompt counts. A callback already scheduled is not cancelled; it runs later and
// answers from the defaults restored here, unless they are changed first.
void SpeechAuthorization::reset() { permissions() = Permissions(); }

} // namespace kit
