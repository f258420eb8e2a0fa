#pragma once

#include <QObject>
#include <functional>
#include <memory>

class SpeechRecognizerDelegate;

// The base of every recogniser, and the factory that hands a screen the device recogniser or the
// cloud one, once the permissions they need are granted. Screens hold the recogniser they get,
// start() when the record button goes down, stop() when it is released, cancel() when the press
// was too short or the screen goes away, and hear the result through their delegate.
class SpeechRecognizer : public QObject
{
    Q_OBJECT
public:
    // `type`: which engine.
    static constexpr qint32 kTypeDevice = 0;
    static constexpr qint32 kTypeCloud = 1;

    using Completion = std::function<void(std::unique_ptr<SpeechRecognizer> recognizer)>;
    using Answer = std::function<void(bool granted)>;

    ~SpeechRecognizer() override;

    // Hands the completion a new recogniser with the delegate set, or null when none may listen.
    // Permission prompts may be answered later: the completion then runs on the main thread
    // afterwards; when every answer is known it runs before this returns. The caller never waits.
    static void speechRecognizerWithDelegate(SpeechRecognizerDelegate *delegate, Completion completion);

    // Whether the recogniser this factory hands out, once permitted, can listen to the target
    // language: the device recogniser, when it is offered, has a model for the language; otherwise
    // the cloud service has an address for it. Permissions are not asked.
    static bool canRecognizeTargetLanguage();

    // Whether the microphone may be used, asking (with the app's pop-up on a refusal) when needed.
    static void requestAuthorizationIfNeeded(Answer answer);
    // Whether record permission is granted, without a pop-up of the app's own.
    static void isAuthorized(Answer answer);

    // Tells the delegate that listening starts; subclasses call this first.
    virtual void start();
    // Ends the learner's speech; the engine then finishes and reports.
    virtual void stop();
    // Abandons the recognition: no result follows.
    virtual void cancel();

    qint32 type() const { return type_; }
    void setType(qint32 type) { type_ = type; }
    // Not owned: the delegate (a screen) owns the recogniser and outlives it.
    SpeechRecognizerDelegate *delegate() const { return delegate_; }
    void setDelegate(SpeechRecognizerDelegate *delegate) { delegate_ = delegate; }

protected:
    SpeechRecognizer() = default;

private:
    qint32 type_ = kTypeDevice;
    SpeechRecognizerDelegate *delegate_ = nullptr;
};
