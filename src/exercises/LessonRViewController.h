#pragma once

#include "exercises/WordExerciseViewController.h"
#include "lesson/TutorialDataSource.h"
#include "lesson/TutorialDelegate.h"
#include "toolkit/controls/LoadingDotsView.h"

#include "kit/foundation/Clock.h"

#include <QDateTime>
#include <QPointer>
#include <memory>
#include <optional>

class SpeechRecognizer;
namespace kit {
class Button;
class ImageView;
class Label;
class PulsingHaloLayer;
class View;
}

// The speaking exercise (type code 4): the learner hears and reads a target-language phrase, holds
// the round record button for more than half a second and says it. A recogniser (on the device or
// the cloud service) turns the speech into text, and the answer validator judges the best
// transcription, then the other candidates. Three attempts; a wrong one marks the spoken words
// right or wrong by position. The page always reports a correct answer to the container, so it never
// costs a life; Skip brings the same page back as a word-token exercise. Main thread only.
class LessonRViewController : public WordExerciseViewController, public TutorialDataSource, public TutorialDelegate
{
    Q_OBJECT
public:
    // A press must last longer than this to be recorded; the recording starts this long after it.
    static constexpr double kHoldDelay = 0.5;
    static constexpr int kRecordTries = 3;

    LessonRViewController();
    ~LessonRViewController() override;

    // ---- Views ----
    kit::ImageView *imageViewSpeechBubble() const { return imageViewSpeechBubble_; }
    LoadingDotsView *loadingDotsView() const { return loadingDotsView_; }
    kit::Label *labelUserInput() const { return labelUserInput_; }
    kit::Button *buttonRecord() const { return buttonRecord_; }
    kit::Button *buttonSkip() const { return buttonSkip_; }
    kit::ImageView *imageViewNuanceLogo() const { return imageViewNuanceLogo_; }
    // The hold-to-record hint and the halo behind the record button.
    kit::View *recordTapErrorView() const { return recordTapErrorView_; }
    kit::PulsingHaloLayer *recordFeedbackAnimationLayer() const { return recordFeedbackAnimationLayer_; }

    // ---- The phrase ----
    QString correctMotherText() const { return correctMotherText_; }
    // The phrase as shown: the target text, or its phonetic form in phonetic display.
    QString correctMotherItem() const { return questionText(); }
    QString errorMessageTryAgain() const { return errorMessageTryAgain_; }
    QString errorMessageSkip() const { return errorMessageSkip_; }

    // ---- State ----
    int recordTries() const { return recordTries_; }
    double recordTapErrorFadeDuration() const { return recordTapErrorFadeDuration_; }
    SpeechRecognizer *speechRecognizer() const { return speechRecognizer_.get(); }
    bool isInternetErrorShown() const { return isInternetErrorShown_; }
    bool isRecordingCancelled() const { return isRecordingCancelled_; }
    bool isRecording() const { return isRecording_; }

    // ---- Hooks ----
    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void loadData() override;
    void updateQuizData() override;
    // Judged already: every check of this page counts as correct.
    void evaluateUserInput(CheckCompletion completion) override;
    void phonetic() override;

    // ---- Audio ----
    // Stops the phrase and resets the container's audio progress.
    void stopAudio();

    // ---- Recording ----
    void onRecordTouchDown(kit::Button *sender);
    void onRecordTouchUp(kit::Button *sender);
    // Starts the recogniser after the hold delay, unless the press is cancelled by then.
    void startRecording();
    // Enabled at alpha 1, disabled at 0.2.
    void setRecordButtonEnabled(bool enabled);
    // The listening look: halo, dots and the button's colour and shadow.
    void setRecordButtonRecording(bool recording);
    void onSkipTap(kit::Button *sender);

    // The check outcome of one transcription: 0 wrong, 1 accepted with tolerance, 2 exact.
    int getComparisonForAnswer(const QString &answer) const;
    // The container's title shows the skip message, its button follows `complete`, and the label
    // turns to `text` in the wrong colour.
    void showErrorLabelFor(const QString &text, bool complete);

    // ---- The recogniser's delegate ----
    void speechRecognizerDidStart(SpeechRecognizer *recognizer) override;
    void speechRecognizerDidRecognizePartial(SpeechRecognizer *recognizer, const SpeechRecognitionResult &result) override;
    void speechRecognizerDidRecognizeFinal(SpeechRecognizer *recognizer, const SpeechRecognitionResult &result) override;
    void speechRecognizerDidReceiveError(SpeechRecognizer *recognizer, const SpeechError &error) override;

    // ---- First-run tutorial ----
    QList<kit::View *> addMoreSteps() override;
    void tutorialIsOver() override;

    // The phrases the device recogniser listens for: the target texts of the running lesson's quiz
    // words, this page's first with its alternatives, so the right answer has real competitors.
    QStringList contextualPhrases() const;
    // Every word and sentence of the course in the target language: what a learner may say in
    // place of an expected word. The device recogniser hears such a slip as said, so a phrase said
    // with another word of the course is not taken for the phrase.
    static QStringList courseVocabulary();

private:
    void buildHint();
    void buildHalo();
    void centreHalo();
    void makeRecordFolder();
    void useRecognizer(std::unique_ptr<SpeechRecognizer> recognizer);
    // After a result that ends the page's attempts: the mother text replaces the spoken one.
    void revealTranslation();
    // After a wrong attempt: each spoken word in the correct or the wrong colour.
    void markWords(const QString &shown);

    QPointer<kit::ImageView> imageViewSpeechBubble_;
    QPointer<LoadingDotsView> loadingDotsView_;
    QPointer<kit::Label> labelUserInput_;
    QPointer<kit::Button> buttonRecord_;
    QPointer<kit::Button> buttonSkip_;
    QPointer<kit::ImageView> imageViewNuanceLogo_;
    QPointer<kit::View> recordTapErrorView_;
    kit::PulsingHaloLayer *recordFeedbackAnimationLayer_ = nullptr;

    QString correctMotherText_;
    QString errorMessageTryAgain_;
    QString errorMessageSkip_;
    double recordTapErrorFadeDuration_ = 0.2;
    double phraseFontSize_ = 22;
    int recordTries_ = kRecordTries;
    std::optional<double> recordPressStartDate_;
    std::unique_ptr<SpeechRecognizer> speechRecognizer_;
    bool isInternetErrorShown_ = false;
    bool isRecordingCancelled_ = false;
    bool isRecording_ = false;
    // A press is under way (touch down seen, touch up not yet), and a recogniser has been asked for.
    bool isPressed_ = false;
    bool isAwaitingRecognizer_ = false;
};
