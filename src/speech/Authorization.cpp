/*
 * Answers permission requests from the system's stored decision where there is one, and otherwise
 * passes the question on to the system. The custom requests put a pop-up before certain refusals
 * and leave the remaining cases to the default ones. Both pop-ups go through present, which uses
 * the replaceable presenter if one is set and the app's own alert if not. Answers are called
 * without a check, so each request needs a callable one.
 */
#include "speech/Authorization.h"

#include "kit/screens/AlertView.h"
#include "kit/screens/Application.h"
#include "kit/speech/SpeechAuthorization.h"
#include "kit/speech/SpeechRecognizer.h"
#include "store/MultiLang.h"

#include <QDebug>

namespace {

using Permission = kit::SpeechAuthorization::RecordPermission;
using Status = kit::SpeechAuthorization::Status;

// The function-local static is built on first use, so a presenter can be set at any point of
// start-up. It is shared by the whole process, and an empty function means the app's alert.
std::function<void(const Authorization::Alert &)> &presenter()
{
    static std::function<void(const Authorization::Alert &)> function;
    return function;
}

// The app's one-button alert in the mother language; its button may lead to the system settings.
void showAlert(const Authorization::Alert &alert)
{
    auto view = kit::AlertView::make(MultiLang::localizedStringForKey(alert.titleKey),
                                     MultiLang::localizedStringForKey(alert.messageKey),
                                     MultiLang::localizedStringForKey(alert.buttonKey));
    // Without this handler the button has no action of its own here. The handler ignores which
    // button was clicked, as there is just one.
    if (alert.opensSettings)
        view->setClickedHandler([](int) { kit::Application::shared().openURL(kit::Application::openSettingsURL()); });
    view->show();
}

void present(const Authorization::Alert &alert)
{
    if (presenter())
        presenter()(alert);
    else
        showAlert(alert);
}

} // namespace

void Authorization::requestDefaultMicrophoneAuthorization(Answer answer)
{
    // A settled permission is answered inside this call. Undetermined leaves the switch and
    // reaches the system request below, as does a system that cannot report the permission at all.
    if (kit::SpeechAuthorization::reportsRecordPermission()) {
        switch (kit::SpeechAuthorization::recordPermission()) {
        case Permission::Granted:
            answer(true);
            return;
        case Permission::Denied:
            answer(false);
            return;
        case Permission::Undetermined:
            break;
        }
    }
    kit::SpeechAuthorization::requestRecordPermission(std::move(answer));
}

void Authorization::requestCustomMicrophoneAuthorization(Answer answer)
{
    if (kit::SpeechAuthorization::reportsRecordPermission()) {
        // An earlier denial is known without asking, so the pop-up is shown before the answer is
        // given. Granted and undetermined permissions go to the default request.
        if (kit::SpeechAuthorization::recordPermission() == Permission::Denied) {
            showMicrophonePopup();
            answer(false);
            return;
        }
        requestDefaultMicrophoneAuthorization(std::move(answer));
        return;
    }
    // The answer arrives on the main thread, so the pop-up is shown from there, before the caller
    // hears the refusal.
    kit::SpeechAuthorization::requestRecordPermission([answer = std::move(answer)](bool granted) {
        if (!granted)
            showMicrophonePopup();
        answer(granted);
    });
}

void Authorization::requestDefaultSpeechRecognitionAuthorization(Answer answer)
{
    // Support is checked before the status is read, so a device without recognition answers false
    // and the learner is never prompted.
    if (!kit::SpeechRecognizer::isSupported()) {
        answer(false);
        return;
    }
    switch (kit::SpeechAuthorization::speechRecognitionStatus()) {
    case Status::Authorized:
        answer(true);
        return;
    case Status::NotDetermined:
        // The prompt's outcome is reduced to a bool: anything but Authorized, including
        // Restricted, counts as a refusal.
        kit::SpeechAuthorization::requestSpeechRecognitionAuthorization(
            [answer = std::move(answer)](Status status) { answer(status == Status::Authorized); });
        return;
    case Status::Denied:
    case Status::Restricted:
        answer(false);
        return;
    }
}

void Authorization::requestCustomSpeechRecognitionAuthorization(Answer answer)
{
    if (!kit::SpeechRecognizer::isSupported()) {
        answer(false);
        return;
    }
    // Only Restricted brings the pop-up. A Denied status goes on to the default request, which
    // answers false without showing anything.
    if (kit::SpeechAuthorization::speechRecognitionStatus() == Status::Restricted) {
        showSpeechRecognitionPopup();
        answer(false);
        return;
    }
    requestDefaultSpeechRecognitionAuthorization(std::move(answer));
}

void Authorization::showMicrophonePopup()
{
    present(Alert{QStringLiteral("MICROPHONE_ACCESS_DENIED_TITLE"), QStringLiteral("MICROPHONE_ACCESS_DENIED_BODY"),
                  QStringLiteral("MESSAGE_OK"), true});
}

void Authorization::showSpeechRecognitionPopup()
{
    // The last value is false, so this alert's button does not open the system settings, unlike
    // the microphone one.
    present(Alert{QStringLiteral("MICROPHONE_ACCESS_DENIED_TITLE"), QStringLiteral("MICROPHONE_ACCESS_DENIED_BODY"),
                  QStringLiteral("MESSAGE_OK"), false});
}

// Passing an empty function brings the app's own alert back.
void Authorization::setAlertPresenter(std::function<void(const Alert &)> function) { presenter() = std::move(function); }
