/*
 * Runs a speaking exercise: the learner holds the record button, says the target phrase, and the
 * recognised text is judged. A press held past kHoldDelay starts the recogniser and lifting the
 * finger stops it; a shorter press cancels and shows a hint. The recogniser is requested on the
 * first press and then kept, with this page as its delegate. A final result is scored, shown in
 * the bubble and either ends the page or marks the words and allows another try. The flags
 * isPressed_, isRecording_, isRecordingCancelled_ and isAwaitingRecognizer_ tie these asynchronous
 * steps together, so the order in which they are set matters.
 */
#include "exercises/LessonRViewController.h"

#include "lesson/MainLessonViewController.h"
#include "lesson/SolutionValidator.h"
#include "shell/ControllerManager.h"
#include "speech/AudioMng.h"
#include "speech/SiriRecognizer.h"
#include "speech/SpeechError.h"
#include "speech/SpeechRecognitionResult.h"
#include "speech/SpeechRecognizer.h"
#include "store/MultiLang.h"
#include "store/ScreenResources.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/bars/AudioProgressView.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/controls/ImageViewIOUtilities.h"
#include "toolkit/controls/LoadingDotsView.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/AttributedStringIOUtilities.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include "kit/animation/BasicAnimation.h"
#include "kit/controls/Button.h"
#include "kit/foundation/AppPaths.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/layers/PulsingHaloLayer.h"
#include "kit/text/Label.h"

#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace {

// Seconds the button's shadow takes to change between the recording and the idle look.
constexpr double kRecordingLookDuration = 0.6;
constexpr double kHaloFadeIn = 0.8;
constexpr double kHaloFadeOut = 0.4;
constexpr double kDisabledAlpha = 0.2;
// Counted from the arrival of the final result, not from the end of the text transition.
constexpr double kRevealDelay = 1.2;
// Counted from the end of the transition that shows the answer, so the plain text is readable
// before its words are coloured.
constexpr double kMarkDelay = 0.6;
constexpr int kQuizType = 4;

// The halo: three rings a second apart, each growing from half the radius over three seconds.
constexpr int kHaloRings = 3;
constexpr double kHaloPulse = 3.0;
constexpr double kHaloStartRadius = 0.5;
constexpr double kHaloHalfOpacityAt = 0.1;
const QColor kHaloColour = QColor::fromRgbF(0.659f, 0.188f, 0.188f, 1.0f);

using ScreenResources::deviceImage;

// The frames of the page, by device.
struct Layout
{
    // All frames are in the coordinates of the page's root view, which starts at (0, 0).
    QRectF sound, question, bubble, userInput, dots, record, skip, logo;
    double questionFont, userInputFont, skipFont;
};

// Computes the frames from the page size. The record button, skip button and logo hang from the
// bottom edge, the rest from the top. On a page 320 wide on a phone, the question spans 56 to 274
// and the bubble starts at 280, which leaves a gap of 6.
Layout layoutFor(double w, double h)
{
    if (IOUtilitiesGlobals::isPad()) {
        const double record = 160;
        const double recordTop = h - 120 - record;
        return Layout{QRectF(0, 20, 80, 80), QRectF(100, 0, w - 100 - 90, 130), QRectF(w - 70, 30, 70, 70),
                      QRectF(0, 170, w, 140), QRectF(w / 2 - 50, 320, 100, 24), QRectF((w - record) / 2, recordTop, record, record),
                      QRectF(w / 2 - 220, h - 72, 440, 56), QRectF(w - 150, h - 130, 140, 48), 34, 32, 26};
    }
    const bool phone4 = IOUtilitiesGlobals::isPhone4();
    const double record = phone4 ? 80 : 100;
    // The button's bottom edge is 56 or 76 above the page's bottom and the skip row starts 40 or
    // 48 above it, so 16 or 28 points stay free between them.
    const double recordTop = h - (phone4 ? 56 : 76) - record;
    return Layout{QRectF(0, 16, 48, 48), QRectF(56, 0, w - 56 - 46, 84), QRectF(w - 40, 22, 40, 40),
                  QRectF(0, phone4 ? 88 : 100, w, phone4 ? 64 : 76), QRectF(w / 2 - 30, phone4 ? 156 : 182, 60, 14),
                  QRectF((w - record) / 2, recordTop, record, record), QRectF(0, h - (phone4 ? 40 : 48), w, 40),
                  QRectF(w - 84, h - (phone4 ? 40 : 48) - 30, 80, 26), 22, 22, 17};
}

} // namespace

// Both texts are looked up once, here, and reused for the life of the page.
LessonRViewController::LessonRViewController()
    : errorMessageTryAgain_(MultiLang::localizedStringForKey(QStringLiteral("Try again")))
    , errorMessageSkip_(MultiLang::localizedStringForKey(QStringLiteral("Let's move on for now!")))
{
}

LessonRViewController::~LessonRViewController()
{
    // Nothing the recogniser still has under way may reach this screen.
    if (speechRecognizer_) {
        // The delegate is cleared before the cancel, so whatever the cancel reports finds no
        // half-destroyed page to call.
        speechRecognizer_->setDelegate(nullptr);
        speechRecognizer_->cancel();
    }
}

// ---- Views ----

void LessonRViewController::loadView()
{
    WordExerciseViewController::loadView();
    kit::View *root = view();
    // The root must have its final size before layoutFor() runs, because every frame below is
    // derived from its bounds.
    root->setFrame(QRectF(QPointF(), MainLessonViewController::exerciseFrame().size()));
    const Layout layout = layoutFor(root->bounds().width(), root->bounds().height());

    soundPlayButton_ = new SoundPlayButton(layout.sound);
    root->addSubview(soundPlayButton_);

    // Kept as the starting size: loadData() returns to it before each fit, so a phrase shrunk
    // earlier does not hold a shorter one at the small size.
    phraseFontSize_ = layout.questionFont;
    defaultLabelQuestion_ = new DefaultLabel(layout.question);
    defaultLabelQuestion_->setNumberOfLines(2);
    defaultLabelQuestion_->setFont(KVXUtilities::lightFontWithSize(phraseFontSize_));
    defaultLabelQuestion_->setTextColor(Qt::white);
    root->addSubview(defaultLabelQuestion_);

    imageViewSpeechBubble_ = new kit::ImageView(layout.bubble);
    imageViewSpeechBubble_->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    imageViewSpeechBubble_->setImage(deviceImage(QStringLiteral("speech_bubble")));
    root->addSubview(imageViewSpeechBubble_);

    labelUserInput_ = new kit::Label(layout.userInput);
    labelUserInput_->setNumberOfLines(2);
    labelUserInput_->setTextAlignment(kit::TextAlignment::Center);
    labelUserInput_->setTextColor(Qt::white);
    labelUserInput_->setFont(KVXUtilities::lightFontWithSize(layout.userInputFont));
    // Long answers may shrink to half the size, for example from 22 to 11 points on a phone,
    // before they are cut off.
    labelUserInput_->setAdjustsFontSizeToFitWidth(true);
    labelUserInput_->setMinimumScaleFactor(0.5);
    root->addSubview(labelUserInput_);

    loadingDotsView_ = new LoadingDotsView(layout.dots);
    root->addSubview(loadingDotsView_);

    buttonRecord_ = new kit::Button(layout.record);
    root->addSubview(buttonRecord_);

    buttonSkip_ = new kit::Button(layout.skip);
    buttonSkip_->setTitleColor(Qt::white);
    buttonSkip_->titleLabel()->setFont(KVXUtilities::lightFontWithSize(layout.skipFont));
    root->addSubview(buttonSkip_);

    imageViewNuanceLogo_ = new kit::ImageView(layout.logo);
    imageViewNuanceLogo_->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    imageViewNuanceLogo_->setImage(deviceImage(QStringLiteral("speech_service_logo")));
    root->addSubview(imageViewNuanceLogo_);
}

// Finishes the views made by loadView(). The halo has to exist before setRecordButtonRecording()
// is called at the end, since that method animates it without a null check.
void LessonRViewController::viewDidLoad()
{
    WordExerciseViewController::viewDidLoad();
    if (MainLessonViewController *container = mainLessonViewController())
        container->defaultLabelTitle()->setText(MultiLang::localizedStringForKey(QStringLiteral("LESSON_R_TITLE")));
    recordTapErrorFadeDuration_ = 0.2;
    // Final results and errors received while online each use up one try; at zero the page can be
    // completed whatever was said.
    recordTries_ = kRecordTries;
    buildHint();
    buildHalo();

    KVXUtilities::setNormalLocalizedText(buttonSkip_, QStringLiteral("LESSON_R_NO_USE_MICROPHONE"));
    buttonSkip_->titleLabel()->setAdjustsFontSizeToFitWidth(true);
    buttonSkip_->titleLabel()->setMinimumScaleFactor(0.5);
    // The callbacks hold a guarded pointer, so one that fires after the page is gone does nothing.
    QPointer<LessonRViewController> self(this);
    buttonSkip_->addTarget(this, [self](kit::Control *sender) {
        if (self)
            self->onSkipTap(qobject_cast<kit::Button *>(sender));
    }, kit::Control::TouchUpInside);

    loadingDotsView_->setNumberOfDots(3);
    loadingDotsView_->setMinAlpha(0.4);
    loadingDotsView_->setMaxAlpha(1.0);
    loadingDotsView_->setAnimationDuration(0.6);
    loadingDotsView_->build();

    loadData();

    kit::Layer *record = buttonRecord_->layer();
    record->setShadowOffset(QSizeF(0, 2));
    record->setShadowRadius(2);
    record->setShadowOpacity(0.25);
    IOUtilities::setRounded(buttonRecord_);
    buttonRecord_->setImage(deviceImage(QStringLiteral("microphone_small")));
    buttonRecord_->setAdjustsImageWhenHighlighted(false);
    // Recording follows the press itself: touching down begins it and the touch-up handler below
    // ends it, so a plain tap is too short to record.
    buttonRecord_->addTarget(this, [self](kit::Control *sender) {
        if (self)
            self->onRecordTouchDown(qobject_cast<kit::Button *>(sender));
    }, kit::Control::TouchDown);
    // A finger that slides off the button while speaking still ends the recording.
    buttonRecord_->addTarget(this, [self](kit::Control *sender) {
        if (self)
            self->onRecordTouchUp(qobject_cast<kit::Button *>(sender));
    }, kit::Control::Events(kit::Control::TouchUpInside) | kit::Control::TouchUpOutside | kit::Control::TouchCancel);

    soundPlayButton_->setDelegate(this);
    soundPlayButton_->setType(0);

    // Forces the look of a button that is not recording.
    isRecording_ = true;
    // The method returns at once when the state does not change, so the flag has to be true
    // beforehand for the idle colours and shadow to be applied.
    setRecordButtonRecording(false);
    // Stays hidden until useRecognizer() receives a recogniser of the cloud type.
    imageViewNuanceLogo_->setHidden(true);
    KVXUtilities::setLightFont(labelUserInput_.data());
    KVXUtilities::setLightFont(buttonSkip_.data());
}

// Builds the invisible hint that tells the learner to hold the button. Its alpha starts at 0; a
// press that was too short fades it in and the next press fades it out.
void LessonRViewController::buildHint()
{
    kit::View *root = view();
    const bool pad = IOUtilitiesGlobals::isPad();
    const double width = IOUtilitiesGlobals::getValueByDeviceForPhone(200);
    const double height = pad ? 60 : 40;
    // Centred, with its bottom edge 4 points above the record button: for a button top at 300, the
    // hint spans 256 to 296 on a phone and 236 to 296 on an iPad.
    auto *hint = new kit::View(QRectF((root->bounds().width() - width) / 2, buttonRecord_->frame().top() - 4 - height, width, height));
    hint->setBackgroundColor(Qt::white);
    hint->setAlpha(0);
    hint->layer()->setShadowOpacity(0.2);
    hint->layer()->setShadowOffset(QSizeF(0, 2));
    hint->layer()->setCornerRadius(4);
    const double inset = IOUtilitiesGlobals::getValueByDeviceForPhone(10) / 2;
    auto *label = IOUtilities::labelWithText<kit::Label>(MultiLang::localizedStringForKey(QStringLiteral("MICROPHONE_RECORD")),
                                                         hint->bounds().adjusted(inset, inset, -inset, -inset));
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setFont(KVXUtilities::regularFontWithSize(pad ? 22 : 15));
    hint->addSubview(label);
    root->addSubview(hint);
    recordTapErrorView_ = hint;
}

// Builds the pulsing rings around the record button. They start fully transparent, and
// setRecordButtonRecording() is what fades them in and out.
void LessonRViewController::buildHalo()
{
    auto *halo = new kit::PulsingHaloLayer(kHaloRings);
    halo->setRadius(IOUtilitiesGlobals::getValueByDeviceForPad(230, 115));
    halo->setFromValueForRadius(kHaloStartRadius);
    halo->setFromValueForAlpha(1.0);
    halo->setKeyTimeForHalfOpacity(kHaloHalfOpacityAt);
    halo->setAnimationDuration(kHaloPulse);
    halo->setHaloColor(kHaloColour);
    halo->setOpacity(0);
    recordFeedbackAnimationLayer_ = halo;
    centreHalo();
    // The rings go into the layer of the button's parent at index 0, so they are drawn behind the
    // button and not over it.
    buttonRecord_->superview()->layer()->insertSublayer(halo, 0);
}

// The button's centre is given in its parent's coordinates, which are also those of the halo, so
// no conversion is needed. This holds only while both share the same parent.
void LessonRViewController::centreHalo()
{
    if (recordFeedbackAnimationLayer_ && buttonRecord_)
        recordFeedbackAnimationLayer_->setPosition(buttonRecord_->center());
}

void LessonRViewController::viewWillAppear(bool animated)
{
    WordExerciseViewController::viewWillAppear(animated);
    if (IOUtilitiesGlobals::isPhone4())
        centreHalo();
}

// The phrase is spoken only for an animated appearance; without animation the page stays silent
// until the learner taps the sound button.
void LessonRViewController::viewDidAppear(bool animated)
{
    WordExerciseViewController::viewDidAppear(animated);
    if (animated)
        playQuestionSoundWithSpeed(0);
}

// ---- The phrase ----

void LessonRViewController::loadData()
{
    // Also runs after the phonetic toggle, on the same views. loadWordData() has to come before
    // quizWord() is read, and updateQuizData() before the label takes questionText().
    WordExerciseViewController::loadData();
    loadWordData();
    const QuizWord &word = quizWord();
    correctMotherText_ = word.motherText;
    qInfo().noquote() << QStringLiteral("Translation: %1").arg(correctMotherText_);
    // An empty name stays empty and is not turned into a path, so a word without audio can still
    // be told apart.
    setSolutionAudioFilePath(word.audioFilePath.isEmpty() ? QString() : getPathForAudioName(word.audioFilePath));
    makeRecordFolder();
    updateQuizData();
    if (defaultLabelQuestion_) {
        defaultLabelQuestion_->setFont(KVXUtilities::lightFontWithSize(phraseFontSize_));
        defaultLabelQuestion_->setText(questionText());
    }
    fitQuestion(phraseFontSize_);
    loadTranslations();
}

// Phonetic display changes only the question's text. The solution stays the target text, so
// switching the display does not alter what is accepted.
void LessonRViewController::updateQuizData()
{
    // The learner says the target phrase, whatever the direction.
    const QuizWord &word = quizWord();
    const bool phonetic = isPhonetic();
    setQuestionText(phonetic ? word.targetPhonetic : word.targetText);
    setSolutionText(word.targetText);
    setTranslationTargetText(word.targetText);
    setTranslationTargetPhonetic(word.targetPhonetic);
}

// Makes sure the folder for recordings exists under the documents directory. A failure is only
// logged or reported, and the page carries on.
void LessonRViewController::makeRecordFolder()
{
    const QString documents = kit::AppPaths::documentsDirectory();
    if (documents.isEmpty()) {
        Util::logFlurryEventFromMethod(QStringLiteral("loadData"), Util::Reporter(this));
        return;
    }
    const QString folder = QFileInfo(audioFilePath()).path();
    // The folder part of the audio path becomes a suffix: "a/b.mp3" gives "record_a". A bare
    // "b.mp3" has the folder ".", which is replaced by nothing and gives "record_".
    const QString path = QStringLiteral("%1/record_%2").arg(documents, folder == QLatin1String(".") ? QString() : folder);
    const QFileInfo existing(path);
    if (existing.isDir())
        return;
    // A plain file of the same name counts as a failure too; it is left in place and not replaced
    // by a folder.
    if (existing.exists() || !QDir().mkpath(path))
        qInfo().noquote() << QStringLiteral("%1:%2: Error: Create folder failed %3").arg(QStringLiteral("LessonRViewController"), QStringLiteral("loadData"), path);
}

// ---- Audio ----

void LessonRViewController::stopAudio()
{
    // Playback and the container's progress view are stopped together, so the progress does not
    // keep running without sound. Either may be absent.
    if (audioManager())
        audioManager()->stopAudio();
    if (MainLessonViewController *container = mainLessonViewController()) {
        if (AudioProgressView *progress = container->viewAudioProgress()) {
            progress->stopAnimation();
            progress->resetProgress();
        }
    }
}

// ---- Recording ----

void LessonRViewController::onRecordTouchDown(kit::Button *)
{
    // Set before the recogniser is requested, because useRecognizer() reads it to learn whether
    // the finger is still down when the answer arrives.
    isPressed_ = true;
    labelUserInput_->setText(QString());
    buttonRecord_->setBackgroundColor(KVXUtilities::getBlueColor());
    setRecordButtonRecording(false);
    if (recordTapErrorView_ && recordTapErrorView_->alpha() == 1.0)
        IOUtilities::fadeOutWithDuration(recordTapErrorView_, recordTapErrorFadeDuration_);
    if (speechRecognizer_) {
        startRecording();
        return;
    }
    // A second press during the request does not start another one; if it is still held when the
    // recogniser arrives, it is the press that records.
    if (isAwaitingRecognizer_)
        return;
    // The permission prompts may answer later; the press goes on meanwhile.
    isAwaitingRecognizer_ = true;
    QPointer<LessonRViewController> self(this);
    SpeechRecognizer::speechRecognizerWithDelegate(this, [self](std::unique_ptr<SpeechRecognizer> recognizer) {
        if (self)
            self->useRecognizer(std::move(recognizer));
    });
}

// Takes ownership of the recogniser that arrived, or null when there is none. The waiting flag is
// cleared in both cases, so after a null answer the next press asks again.
void LessonRViewController::useRecognizer(std::unique_ptr<SpeechRecognizer> recognizer)
{
    isAwaitingRecognizer_ = false;
    if (!recognizer) {
        // Nothing may listen: the press ends as a short one, with the hint.
        if (isPressed_)
            buttonRecord_->sendActionsForControlEvents(kit::Control::TouchUpInside);
        return;
    }
    speechRecognizer_ = std::move(recognizer);
    if (auto *device = qobject_cast<SiriRecognizer *>(speechRecognizer_.get())) {
        // The hints are handed over once, before the first start, and only to the recogniser type
        // that takes them; for another type the cast gives null and this is skipped.
        device->setContextualPhrases(contextualPhrases());
        device->setVocabulary(courseVocabulary());
    }
    if (speechRecognizer_->type() == SpeechRecognizer::kTypeCloud)
        imageViewNuanceLogo_->setHidden(false);
    // A finger already lifted keeps the recogniser for its next press.
    if (isPressed_)
        startRecording();
}

// Arms the recording but does not start it yet. The work waits kHoldDelay, and a touch-up before
// that sets isRecordingCancelled_, which makes the delayed block return without touching the
// microphone.
void LessonRViewController::startRecording()
{
    isRecordingCancelled_ = false;
    recordPressStartDate_ = kit::Clock::shared().now();
    QPointer<LessonRViewController> self(this);
    kit::after(kHoldDelay, [self] {
        if (!self || self->isRecordingCancelled_)
            return;
        // Playback is silenced before the recogniser starts, so the phrase being played is not
        // picked up as the learner's answer.
        self->stopAudio();
        if (self->isRecording_) {
            // An earlier recording still runs: it gives way to this one.
            self->isRecordingCancelled_ = true;
            if (self->speechRecognizer_)
                self->speechRecognizer_->cancel();
        }
        self->setRecordButtonRecording(true);
        if (self->speechRecognizer_)
            self->speechRecognizer_->start();
    }, this);
}

// Ends a press in one of two ways: a long one stops the recogniser and waits for its result, a
// short one cancels it and shows the hint.
void LessonRViewController::onRecordTouchUp(kit::Button *)
{
    isPressed_ = false;
    buttonRecord_->setBackgroundColor(selectedOptionColor());
    // Without a start date the press counts as 0 seconds and takes the short path. That is what
    // happens when the finger lifts before the first recogniser has arrived, or when none is
    // given.
    const double held = recordPressStartDate_ ? std::abs(kit::Clock::shared().now() - *recordPressStartDate_) : 0.0;
    if (held > kHoldDelay) {
        setRecordButtonRecording(false);
        // The button stays disabled while the result is pending, so no new recording can begin. An
        // error, or the end of the marking after a wrong answer, enables it again.
        setRecordButtonEnabled(false);
        if (speechRecognizer_)
            speechRecognizer_->stop();
        return;
    }
    // Set before the cancel, so an error reported because of it returns early in the error handler
    // and does not cost a try.
    isRecordingCancelled_ = true;
    if (speechRecognizer_)
        speechRecognizer_->cancel();
    if (recordTapErrorView_)
        IOUtilities::fadeInWithDuration(recordTapErrorView_, recordTapErrorFadeDuration_);
}

void LessonRViewController::setRecordButtonEnabled(bool enabled)
{
    buttonRecord_->setEnabled(enabled);
    buttonRecord_->setAlpha(enabled ? 1.0 : kDisabledAlpha);
}

// Switches the button, dots and halo between the recording and the idle look. A call with the
// current state does nothing, so the animations do not restart.
void LessonRViewController::setRecordButtonRecording(bool recording)
{
    if (recording == isRecording_)
        return;
    isRecording_ = recording;
    buttonRecord_->setSelected(recording);
    if (recording) {
        loadingDotsView_->setLoadingType(LoadingDotsView::LoadingTypePulse);
        loadingDotsView_->show();
        buttonRecord_->setBackgroundColor(wrongAnswerBackgroundColor());
        KVXUtilities::setShadowWithColor(buttonRecord_, wrongAnswerBackgroundColor(), kRecordingLookDuration);
    } else {
        // Leaving the recording does not hide the dots: they change to hopping while the result is
        // awaited, and the result and error handlers hide them.
        loadingDotsView_->setLoadingType(LoadingDotsView::LoadingTypeHop);
        buttonRecord_->setBackgroundColor(selectedOptionColor());
        KVXUtilities::setShadowWithColor(buttonRecord_, std::nullopt, kRecordingLookDuration);
    }
    auto fade = kit::BasicAnimation::make(QStringLiteral("opacity"));
    fade->setFromValue(recording ? 0.0 : 1.0);
    fade->setToValue(recording ? 1.0 : 0.0);
    fade->setDuration(recording ? kHaloFadeIn : kHaloFadeOut);
    recordFeedbackAnimationLayer_->addAnimation(fade, QStringLiteral("opacity"));
    // The animation covers only the change; the layer's own opacity is set as well, so the halo
    // keeps the end value once the animation is over.
    recordFeedbackAnimationLayer_->setOpacity(recording ? 1.0 : 0.0);
}

// Leaves the exercise without speaking: cancels any recognition, disables the microphone and has
// the container reload the lesson. Without a container it does nothing, as there is no lesson to
// move on.
void LessonRViewController::onSkipTap(kit::Button *)
{
    MainLessonViewController *container = mainLessonViewController();
    if (!container)
        return;
    // The learner has left this page: nothing it was still hearing may sound over the next one.
    if (speechRecognizer_) {
        isRecordingCancelled_ = true;
        speechRecognizer_->cancel();
    }
    controllerManager().disableMic();
    container->reloadLesson();
}

// ---- Judging ----

int LessonRViewController::getComparisonForAnswer(const QString &answer) const
{
    // Returns the validator's score, which the callers read as 2 for a match, 1 for almost and 0
    // for wrong. Each call builds its own validator, so judging several alternatives in a row
    // shares no state between them.
    std::unique_ptr<SolutionValidator> validator = SolutionValidator::validator();
    const QuizWord &word = quizWord();
    validator->setWordId(word.wordId);
    validator->setMotherText(correctMotherText_);
    validator->setSolutionText(word.targetText);
    validator->setSolutionPhonetic(word.targetPhonetic);
    validator->setQuizReversed(quizReversed());
    validator->setSolutionLanguage(MultiLang::getTargetLanguage());
    validator->setQuizType(kQuizType);
    return validator->validateForText(answer);
}

// The page's own recogniser needs no action here, since startRecording() has already changed the
// look; other recognisers are passed to the base class.
void LessonRViewController::speechRecognizerDidStart(SpeechRecognizer *recognizer)
{
    if (recognizer != speechRecognizer_.get())
        WordExerciseViewController::speechRecognizerDidStart(recognizer);
}

// Each partial result replaces the whole text shown, and the dots give way as soon as there are
// words to read. Nothing is judged yet.
void LessonRViewController::speechRecognizerDidRecognizePartial(SpeechRecognizer *, const SpeechRecognitionResult &result)
{
    labelUserInput_->setText(result.text());
    IOUtilities::fadeOutIfNeeded(loadingDotsView_);
}

// Judges the finished answer, shows it and decides whether the page is over. After an accepted
// answer the controls fade out and the translation follows; after a wrong one with tries left the
// words are marked and the button comes back.
void LessonRViewController::speechRecognizerDidRecognizeFinal(SpeechRecognizer *recognizer, const SpeechRecognitionResult &result)
{
    if (recognizer != speechRecognizer_.get()) {
        WordExerciseViewController::speechRecognizerDidRecognizeFinal(recognizer, result);
        return;
    }
    qInfo().noquote() << QStringLiteral("RECOGNIZER: result: %1").arg(result.text());
    setRecordButtonEnabled(true);
    // Every final result costs a try, whatever its score. With one try left, a wrong answer brings
    // the count to 0 and ends the page below.
    recordTries_ -= 1;

    MainLessonViewController *container = mainLessonViewController();
    const int outcome = getComparisonForAnswer(result.text());
    QString shown = result.text();
    QColor colour;
    bool accepted = false;
    // Shared by a main text that scores 1 and by a passing alternative. It writes colour and
    // accepted by reference, so both cases leave the same state behind.
    auto almost = [&] {
        colour = almostAnswerColor();
        buttonSkip_->setEnabled(false);
        if (container)
            container->updateTitleLabelForComparison(1, MultiLang::localizedStringForKey(QStringLiteral("LESSON_ALMOST_CORRECT")));
        IOUtilities::transitionWithImage(imageViewSpeechBubble_, deviceImage(QStringLiteral("speech_bubble_correct")));
        accepted = true;
    };
    if (outcome == 2) {
        colour = correctAnswerTextColor();
        if (container)
            container->enableBtnContinue(true);
        buttonSkip_->setEnabled(false);
        audioManager()->playSoundEffect(QStringLiteral("correct.mp3"));
        if (container)
            container->updateTitleLabelForComparison(2, MultiLang::localizedStringForKey(QStringLiteral("Match")));
        IOUtilities::transitionWithImage(imageViewSpeechBubble_, deviceImage(QStringLiteral("speech_bubble_correct")));
        accepted = true;
    } else if (outcome == 1) {
        almost();
    } else {
        // Alternatives are consulted only when the main text scores 0. The first one that does not
        // score 0 is shown and counts as almost, even if it would score 2: with scores 0, 2 and 1
        // the second is taken.
        const QStringList alternatives = result.alternatives();
        const auto passing = std::find_if(alternatives.begin(), alternatives.end(),
                                          [this](const QString &alternative) { return getComparisonForAnswer(alternative) != 0; });
        if (passing != alternatives.end()) {
            shown = *passing;
            almost();
        } else {
            colour = wrongAnswerTextColor();
            if (container)
                container->updateTitleLabelForComparison(0, errorMessageTryAgain_);
            IOUtilities::transitionWithImage(imageViewSpeechBubble_, deviceImage(QStringLiteral("speech_bubble_wrong")));
            // No attempts left (errors may have used some up): the page ends here.
            accepted = recordTries_ <= 0;
        }
    }
    // Here accepted means that the page is over, not that the answer was right: it is also true
    // for a wrong answer that used up the last try.
    if (container)
        container->enableBtnCheck(accepted);
    // Done after the judging, so only the display is transliterated and the score rests on the
    // recognised text.
    if (isPhonetic())
        shown = IOUtilities::getTransliteratedCopy(shown);
    // Locked again while the answer is shown. After a wrong answer markWords() unlocks it; once
    // the page is over it stays locked.
    setRecordButtonEnabled(false);
    loadingDotsView_->hide();
    if (accepted) {
        QPointer<kit::Button> record(buttonRecord_), skip(buttonSkip_);
        QPointer<kit::ImageView> logo(imageViewNuanceLogo_);
        IOUtilities::animateWithAnimations([record, skip, logo] {
            for (kit::View *view : {static_cast<kit::View *>(record), static_cast<kit::View *>(skip), static_cast<kit::View *>(logo)})
                if (view)
                    view->setAlpha(0);
        });
    }
    QPointer<LessonRViewController> self(this);
    kit::Label *label = labelUserInput_;
    // A wrong answer with tries left appears in white first, because markWords() colours it word
    // by word later. In the other cases the colour chosen above applies to the whole text.
    const QColor textColour = accepted ? colour : QColor(Qt::white);
    IOUtilities::transitionWithAnimations(label, [label, shown, textColour] {
        label->setText(shown);
        label->setTextColor(textColour);
    }, [self, accepted, shown](bool) {
        if (self && !accepted)
            kit::after(kMarkDelay, [self, shown] {
                if (self)
                    self->markWords(shown);
            }, self);
    });
    // Runs also when the last try failed, so the learner sees the translation either way.
    if (accepted)
        kit::after(kRevealDelay, [self] {
            if (self)
                self->revealTranslation();
        }, this);
}

// Replaces the spoken text with the phrase's translation in the mother language. Values are copied
// into the closure, so it does not depend on the page's members.
void LessonRViewController::revealTranslation()
{
    kit::Label *label = labelUserInput_;
    const QString mother = correctMotherText_;
    const QColor colour = correctAnswerTextColor();
    IOUtilities::swapContentShrinkingToLeftEdge(label, [label, mother, colour] {
        label->setText(mother);
        label->setTextColor(colour);
    });
}

// Colours each spoken word by whether it matches the solution's word at the same position, then
// lets the learner try again. Each way out has to enable the record button, which the result
// handler left disabled.
void LessonRViewController::markWords(const QString &shown)
{
    if (IOUtilities::isEmpty(shown)) {
        setRecordButtonEnabled(true);
        return;
    }
    const QStringList solution = IOUtilities::getWords(quizWord().targetText);
    const QStringList spoken = IOUtilities::getWords(shown);
    // Both sides go through the same transliteration and stripping, so a text already
    // transliterated for phonetic display can still be compared with the target text.
    const auto comparable = [](const QString &word) { return IOUtilities::getStrippedCopy(IOUtilities::getTransliteratedCopy(word)); };
    kit::AttributedString marked = IOUtilities::attributedString();
    const QFont font = labelUserInput_->font();
    for (qsizetype i = 0; i < spoken.size(); ++i) {
        // The comparison goes strictly by position. For the solution "the red car" and the answer
        // "red car", "red" meets "the" and "car" meets "red", so both are marked wrong. Words
        // beyond the solution's length are wrong too.
        const bool right = i < solution.size() && comparable(solution[i]) == comparable(spoken[i]);
        IOUtilities::appendText(marked, spoken[i], font, right ? correctAnswerTextColor() : wrongAnswerTextColor());
        IOUtilities::appendText(marked, QStringLiteral(" "));
    }
    kit::Label *label = labelUserInput_;
    label->setAttributedText(marked);
    QPointer<LessonRViewController> self(this);
    IOUtilities::animateWithAnimations([label] {
        label->setAlpha(0);
        label->setAlpha(1);
    }, [self](bool) {
        if (!self)
            return;
        self->labelUserInput_->setAlpha(1);
        self->setRecordButtonEnabled(true);
        KVXUtilities::jiggleWithDirection(self->labelUserInput_, 0);
    });
}

// Resets the controls after a failed recognition and decides what the failure costs. An error
// while online uses up a try; the first one while offline is only remembered.
void LessonRViewController::speechRecognizerDidReceiveError(SpeechRecognizer *recognizer, const SpeechError &error)
{
    if (recognizer != speechRecognizer_.get()) {
        WordExerciseViewController::speechRecognizerDidReceiveError(recognizer, error);
        return;
    }
    qInfo().noquote() << QStringLiteral("RECOGNIZER: error: %1").arg(error.message);
    loadingDotsView_->hide();
    setRecordButtonEnabled(true);
    setRecordButtonRecording(false);
    // The reset above is needed for a cancelled recording as well, but a cancellation is not a
    // failed attempt and ends here.
    if (isRecordingCancelled_)
        return;
    const bool online = Util::isInternetConnectionActive();
    // After one offline error, any further error lets the learner move on, even if the connection
    // is back and tries are left.
    if (isInternetErrorShown_) {
        showErrorLabelFor(errorMessageSkip_, true);
        return;
    }
    if (online)
        recordTries_ -= 1;
    else
        isInternetErrorShown_ = true;
    controllerManager().disableMic();
    // With one try left, an online error brings the count to 0 and enables both buttons. A first
    // offline error leaves the count as it was, so it does not open them by itself.
    if (recordTries_ <= 0) {
        if (MainLessonViewController *container = mainLessonViewController()) {
            container->enableBtnContinue(true);
            container->enableBtnCheck(true);
        }
    }
}

// Shows a message in place of the spoken text; complete decides whether the Check button is
// enabled with it.
void LessonRViewController::showErrorLabelFor(const QString &text, bool complete)
{
    if (MainLessonViewController *container = mainLessonViewController()) {
        container->updateTitleLabelForComparison(0, errorMessageSkip_);
        container->enableBtnCheck(complete);
    }
    kit::Label *label = labelUserInput_;
    const QColor colour = wrongAnswerTextColor();
    IOUtilities::transitionWithAnimations(label, [label, text, colour] {
        label->setText(text);
        label->setTextColor(colour);
    });
}

// ---- The container's hooks ----

void LessonRViewController::evaluateUserInput(CheckCompletion completion)
{
    // The spoken answer was already judged when the final result came in, so there is nothing left
    // to compare and the completion gets true at once, even after the last try failed.
    WordExerciseViewController::evaluateUserInput(completion);
    if (completion)
        completion(true);
}

// Ignored once the quiz is completed, so the finished page is not rebuilt. Otherwise loadData()
// refreshes the question in the other script and leaves the tries as they are.
void LessonRViewController::phonetic()
{
    if (isQuizCompleted())
        return;
    setPhonetic(!isPhonetic());
    qInfo("Phonetic on: %d", int(isPhonetic()));
    loadData();
}

QList<kit::View *> LessonRViewController::addMoreSteps() { return {buttonRecord_.data()}; }

// Takes the same path as a lifted finger. If no recording was ever begun, the held time is 0, so
// the button returns to its idle colour and the hint fades in.
void LessonRViewController::tutorialIsOver() { onRecordTouchUp(buttonRecord_); }

// Collects the phrases the recogniser should expect: this page's target text first, then its
// alternate variants, then the target words of the lesson's pages. Empty and repeated phrases are
// dropped and the order of first appearance is kept.
QStringList LessonRViewController::contextualPhrases() const
{
    const QuizWord &word = quizWord();
    QStringList phrases;
    auto add = [&phrases](const QString &phrase) {
        if (!IOUtilities::isEmpty(phrase) && !phrases.contains(phrase))
            phrases << phrase;
    };
    add(word.targetText);
    for (const QString &alternative : SolutionValidator::validator()->getAlternateVariants(word.wordId, true))
        add(alternative);
    ControllerManager &manager = controllerManager();
    const qsizetype pages = manager.getQuizList().size();
    // The loop covers the current page too; its word is already in the list, so add() skips it.
    // Pages without an item are passed over.
    for (int page = 0; page < pages; ++page)
        if (const std::optional<QVariantMap> item = manager.quizItemForPage(page))
            add(QuizWord::field(item->value(QStringLiteral("word_id")).toInt(), true, QStringLiteral("text")));
    return phrases;
}

// Reads every text of the target language's content table. The table is named after the language's
// short form, and when it does not exist the list is empty and no query is run.
QStringList LessonRViewController::courseVocabulary()
{
    const QString table = QStringLiteral("word_sentence_") + MultiLang::getTargetLanguageShortDesc();
    if (!ZivSQLiteHelper::hasContentTable(table))
        return {};
    QStringList texts;
    for (const SQLRow &row : ZivSQLiteHelper::readFromDBForUser(false, QStringLiteral("SELECT text FROM %1").arg(table)))
        texts << row.value(QStringLiteral("text"));
    return texts;
}
