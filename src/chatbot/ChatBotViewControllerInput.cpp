#include "chatbot/ChatBotViewController.h"

#include "chatbot/InputTextField.h"
#include "shell/ControllerManager.h"
#include "speech/SpeechError.h"
#include "speech/SpeechRecognitionResult.h"
#include "store/AlertViewKVXUtilities.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/foundation/ArrayIOUtilities.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/images/Image.h"
#include "kit/screens/AlertView.h"

#include <algorithm>

namespace {

// A press must last longer than this to be an answer; listening starts once it has passed.
constexpr double kHoldDelay = 0.5;
constexpr double kSuggestionsClearDuration = 0.6;
constexpr double kSuggestionsRevealDelay = 0.3;
constexpr double kInputModeDuration = 0.3;
constexpr double kPanelTitleFadeDuration = 0.3;
constexpr double kDisabledRecordAlpha = 0.2;

} // namespace

// ---- Suggestions ----

QList<ChatBotSuggestion> ChatBotViewController::getRandomSuggestions()
{
    const QList<ChatBotSuggestion> all = currentChatBot_.suggestions();
    currentSuggestionsCount_ = int(std::min(labelsSuggestions_.size(), all.size()));
    const QList<ChatBotSuggestion> chosen = IOUtilities::getShuffledCopy(all).mid(0, currentSuggestionsCount_);
    currentChatBot_.setShownSuggestions(chosen);
    return chosen;
}

void ChatBotViewController::showSuggestionsWithCompletion(std::function<void()> completion)
{
    showSuggestionAtIndex(0, currentSuggestionsCount_, std::move(completion));
}

void ChatBotViewController::showSuggestionAtIndex(int index, int maxIndex, std::function<void()> completion)
{
    const QList<ChatBotSuggestion> shown = currentChatBot_.shownSuggestions();
    if (index >= maxIndex || index >= labelsSuggestions_.size() || index >= shown.size() || !labelsSuggestions_[index]) {
        if (completion)
            completion();
        return;
    }
    kit::Label *label = labelsSuggestions_[index];
    QRectF frame = label->frame();
    if (index + 1 == maxIndex) {
        // The last slot leaves room for the translation peek button, which stands beside it
        // however many slots this turn fills.
        const double peekWidth = buttonTranslationsPeek_ ? buttonTranslationsPeek_->frame().width() : 0;
        frame.moveLeft(margin_ + peekWidth + margin_);
        frame.setWidth(initialSuggestionWidth_ - 2 * (peekWidth + margin_));
        if (buttonTranslationsPeek_ && buttonTranslationsPeek_->superview() == label->superview()) {
            QRectF peek = buttonTranslationsPeek_->frame();
            peek.moveLeft(margin_);
            peek.moveTop(frame.center().y() - peek.height() / 2);
            buttonTranslationsPeek_->setFrame(peek);
        }
    } else {
        frame.moveLeft(margin_);
        frame.setWidth(initialSuggestionWidth_);
    }
    label->setFrame(frame);
    const QString text = getTargetText(true, shown[index]);
    QPointer<ChatBotViewController> self(this);
    // The next slot follows even when the dissolve was cut short, so the hand-over always comes.
    IOUtilities::transitionWithAnimations(label, [label, text] { label->setText(text); },
                                          [self, index, maxIndex, completion](bool) {
                                              if (self)
                                                  self->showSuggestionAtIndex(index + 1, maxIndex, completion);
                                          });
}

void ChatBotViewController::onSuggestionsReloadTap(kit::Button *)
{
    setButtonEnabled(buttonSuggestionsReload_, false, true);
    setButtonEnabled(buttonTranslationsPeek_, false, true);
    getRandomSuggestions();

    QPointer<ChatBotViewController> self(this);
    const auto reveal = [self] {
        kit::after(kSuggestionsRevealDelay, [self] {
            if (!self)
                return;
            self->showSuggestionsWithCompletion([self] {
                if (!self)
                    return;
                setButtonEnabled(self->buttonSuggestionsReload_, true, true);
                setButtonEnabled(self->buttonTranslationsPeek_, true, true);
            });
        }, self.data());
    };
    QList<kit::Label *> labels;
    for (const QPointer<kit::Label> &label : labelsSuggestions_) {
        if (label)
            labels << label.data();
    }
    if (labels.isEmpty()) {
        reveal();
        return;
    }
    // All labels clear together; the last one's end stands for all of them.
    for (qsizetype i = 0; i < labels.size(); ++i) {
        kit::Label *label = labels[i];
        IOUtilities::transitionWithDuration(label, kSuggestionsClearDuration, [label] { label->setText(QString()); },
                                            i + 1 == labels.size() ? kit::View::Completion([reveal](bool) { reveal(); })
                                                                   : kit::View::Completion());
    }
}

void ChatBotViewController::onSuggestionTap(kit::Label *label)
{
    if (isUserInputSending_)
        return;
    const QList<ChatBotSuggestion> shown = currentChatBot_.shownSuggestions();
    const int slot = int(labelsSuggestions_.indexOf(QPointer<kit::Label>(label)));
    if (slot < 0 || slot >= shown.size())
        return;
    // Taps on one suggestion alternate normal and slow; another suggestion starts at normal.
    if (slot == currentPlayedSuggestionIndex_) {
        currentSuggestionsSoundPlaySpeed_ = currentSuggestionsSoundPlaySpeed_ == 0 ? 1 : 0;
    } else {
        currentPlayedSuggestionIndex_ = slot;
        currentSuggestionsSoundPlaySpeed_ = 0;
    }
    const ChatBotSuggestion &suggestion = shown[slot];
    if (inputTextField_)
        inputTextField_->setText(getTargetText(true, suggestion));
    setButtonEnabled(buttonSend_, shouldInputSendBeEnabled(), true);
    IOUtilities::pop(label);
    // Straight to the outputs: a suggestion is a model answer, not the bot speaking, so the play
    // button does not pulse for it.
    playChatBotOutputs(suggestion, 0, currentSuggestionsSoundPlaySpeed_, {});
}

// ---- Answering by voice ----

void ChatBotViewController::onRecordTouchDown(kit::Button *)
{
    handleRecordStart();
}

void ChatBotViewController::onRecordTouchUpInside(kit::Button *)
{
    handleRecordEnd();
}

void ChatBotViewController::onRecordTouchUpOutside(kit::Button *)
{
    handleRecordEnd();
}

void ChatBotViewController::handleRecordStart()
{
    setRecordNotifyHidden(true);
    setRecordButtonRecording(false);
    if (recordTapErrorView_)
        IOUtilities::fadeOut(recordTapErrorView_);
    if (speechRecognizer_) {
        startRecording();
        return;
    }
    // Until a recogniser listens, a release of this press counts as a tap.
    recordPressStartDate_ = QDateTime();
    if (isAwaitingRecognizer_)
        return;
    isAwaitingRecognizer_ = true;
    QPointer<ChatBotViewController> self(this);
    // Permission prompts may answer later; then the press goes on only while the finger is down.
    SpeechRecognizer::speechRecognizerWithDelegate(this, [self](std::unique_ptr<SpeechRecognizer> recognizer) {
        if (self)
            self->useRecognizer(std::move(recognizer));
    });
}

void ChatBotViewController::useRecognizer(std::unique_ptr<SpeechRecognizer> recognizer)
{
    isAwaitingRecognizer_ = false;
    if (!recognizer) {
        // Nothing may listen: the press ends as a tap, which shows the hold hint.
        onRecordTouchUpInside(buttonRecord_);
        return;
    }
    speechRecognizer_ = std::move(recognizer);
    if (buttonRecord_ && buttonRecord_->isTracking())
        startRecording();
}

void ChatBotViewController::startRecording()
{
    isRecordingCancelled_ = false;
    recordPressStartDate_ = kit::Clock::shared().currentDateTime();
    QPointer<ChatBotViewController> self(this);
    kit::after(kHoldDelay, [self] {
        if (!self || self->isRecordingCancelled_)
            return;
        self->stopAudio();
        if (self->isRecording_) {
            // An earlier recognition still runs: it gives way to this one.
            self->isRecordingCancelled_ = true;
            if (self->speechRecognizer_)
                self->speechRecognizer_->cancel();
        }
        self->setRecordButtonRecording(true);
        if (self->speechRecognizer_)
            self->speechRecognizer_->start();
    }, this);
}

void ChatBotViewController::handleRecordEnd()
{
    const bool wasRecording = isRecording_;
    setRecordButtonRecording(false);
    const double held = recordPressStartDate_.isValid()
        ? recordPressStartDate_.msecsTo(kit::Clock::shared().currentDateTime()) / 1000.0
        : 0.0;
    if (held > kHoldDelay) {
        // A recognition that already ended (an error while the finger was down) gave the button
        // back; there is nothing to wait for.
        if (!wasRecording)
            return;
        setRecordButtonEnabled(false);
        if (speechRecognizer_)
            speechRecognizer_->stop();
        return;
    }
    // A tap is no answer: whatever was armed is abandoned and the learner is told to hold.
    isRecordingCancelled_ = true;
    if (speechRecognizer_)
        speechRecognizer_->cancel();
    if (recordTapErrorView_)
        IOUtilities::fadeIn(recordTapErrorView_);
}

void ChatBotViewController::speechRecognizerDidRecognizePartial(SpeechRecognizer *, const SpeechRecognitionResult &result)
{
    if (labelInput_)
        labelInput_->setText(result.text());
    if (loadingDotsView_)
        loadingDotsView_->hide();
}

void ChatBotViewController::speechRecognizerDidRecognizeFinal(SpeechRecognizer *recognizer, const SpeechRecognitionResult &result)
{
    const QString text = result.text();
    if (labelInput_)
        labelInput_->setText(text);
    if (recognizer && recognizer->type() == SpeechRecognizer::kTypeCloud)
        currentConsecutiveNuanceErrorsCount_ = 0;
    // A recogniser that ends by itself ends the press as if the learner had let go.
    onRecordTouchUpInside(buttonRecord_);
    setRecordButtonEnabled(false);
    setRecordButtonRecording(false);
    if (!analyzeUserInput(text)) {
        // Nothing was heard, so nothing was sent: the learner may answer again.
        setRecordButtonEnabled(true);
    }
}

void ChatBotViewController::speechRecognizerDidReceiveError(SpeechRecognizer *recognizer, const SpeechError &)
{
    // Only the cloud recogniser's errors count; equality, so switching back to voice later does
    // not switch to typing again on the next error.
    if (recognizer && recognizer->type() == SpeechRecognizer::kTypeCloud) {
        ++currentConsecutiveNuanceErrorsCount_;
        if (currentConsecutiveNuanceErrorsCount_ == currentChatBot_.botErrorCount()) {
            currentChatBot_.setIsTypeActive(true);
            updateInputModeAnimated(true);
        }
    }
    setRecordButtonEnabled(true);
    setRecordButtonRecording(false);
    if (isRecordingCancelled_)
        return;
    if (!Util::isInternetConnectionActive()) {
        KVXUtilities::internetErrorAlertView()->show();
        return;
    }
    // A bot without a fallback line has nothing to say: the answer is taken back all the same.
    const std::optional<ChatBotOutput> fallback = currentChatBot_.defaultFallback();
    showFallbackForOutputs(fallback ? QList<ChatBotOutput>{*fallback} : QList<ChatBotOutput>(), {});
}

// ---- Answering by typing ----

bool ChatBotViewController::shouldInputSendBeEnabled() const
{
    if (isUserInputSending_)
        return false;
    return inputTextField_ && !inputTextField_->text().isEmpty();
}

void ChatBotViewController::textFieldEditingChanged(kit::TextField *)
{
    setButtonEnabled(buttonSend_, shouldInputSendBeEnabled(), true);
}

bool ChatBotViewController::textFieldShouldReturn(kit::TextField &field)
{
    if (!shouldInputSendBeEnabled())
        return false;
    return analyzeUserInput(field.text());
}

void ChatBotViewController::onSendTap(kit::Button *)
{
    if (!shouldInputSendBeEnabled())
        return;
    inputTextField_->setEnabled(false);
    analyzeUserInput(inputTextField_->text());
}

// ---- Voice or typing ----

void ChatBotViewController::onToggleInputModeTap(kit::Button *)
{
    if (inputTextField_)
        inputTextField_->resignFirstResponder();
    currentChatBot_.setIsTypeActive(!currentChatBot_.isTypeActive());
    if (recordTapErrorView_)
        IOUtilities::fadeOut(recordTapErrorView_);
    updateInputModeAnimated(true);
}

void ChatBotViewController::updateInputModeAnimated(bool animated)
{
    const bool typed = currentChatBot_.isTypeActive();
    QPointer<kit::Button> record = buttonRecord_;
    QPointer<kit::View> wrapper = viewInputFieldWrapper_;
    const auto apply = [typed, record, wrapper] {
        if (record)
            record->setAlpha(typed ? 0.0 : (record->isEnabled() ? 1.0 : kDisabledRecordAlpha));
        if (wrapper)
            wrapper->setAlpha(typed ? 1.0 : 0.0);
    };
    if (animated)
        kit::View::animateWithDuration(kInputModeDuration, apply);
    else
        apply();
    if (buttonToggleInputMode_) {
        const QString image = typed ? QStringLiteral("microphone_icon") : QStringLiteral("keyboard_icon");
        buttonToggleInputMode_->setImage(kit::Image::named(Util::getImageByDevice(image)), kit::Control::Normal);
    }
}

// ---- Hearing the bot again ----

void ChatBotViewController::didTapSoundPlayButtonWithSpeed(int speed)
{
    QPointer<ChatBotViewController> self(this);
    playChatBotOutputs(currentChatBot_.outputs(), speed, [self] {
        if (self)
            self->setRecordNotifyHidden(false);
    });
}

void ChatBotViewController::playCurrentChatBotOutput()
{
    const int speed = soundPlayButton_ ? soundPlayButton_->getCurrentSoundPlaySpeed() : 0;
    QPointer<ChatBotViewController> self(this);
    playChatBotOutputs(currentChatBot_.outputs(), speed, [self] {
        if (self)
            self->setRecordNotifyHidden(false);
    });
    // These taps and the play button's own alternate the speed together.
    if (soundPlayButton_)
        soundPlayButton_->toggleSoundPlaySpeed();
}

void ChatBotViewController::onOutputTap()
{
    playCurrentChatBotOutput();
}

void ChatBotViewController::onWaiterTap(kit::Button *)
{
    playCurrentChatBotOutput();
}

// ---- Translations and the romanised spelling ----

void ChatBotViewController::onTranslationPeekTouchDown(kit::Button *)
{
    shouldShowTargetLanguage_ = false;
    updateTranslations();
}

void ChatBotViewController::onTranslationPeekTouchUp(kit::Button *)
{
    shouldShowTargetLanguage_ = true;
    updateTranslations();
}

void ChatBotViewController::updateTranslations()
{
    const bool target = shouldShowTargetLanguage_;
    if (QPointer<DefaultLabel> title = defaultLabelSuggestionsTitle_) {
        kit::View::animateWithDuration(kPanelTitleFadeDuration, [title, target] {
            if (title)
                title->setAlpha(target ? 1.0 : 0.0);
        });
    }
    currentOutputText_ = getTargetText(target, currentChatBot_.outputs());
    if (labelOutput_)
        IOUtilities::transitionWithText(labelOutput_, currentOutputText_);
    const QList<ChatBotSuggestion> shown = currentChatBot_.shownSuggestions();
    const qsizetype count = std::min(labelsSuggestions_.size(), shown.size());
    for (qsizetype i = 0; i < count; ++i) {
        if (labelsSuggestions_[i])
            IOUtilities::transitionWithText(labelsSuggestions_[i], getTargetText(target, shown[i]));
    }
}

void ChatBotViewController::onPhoneticToggleTap(kit::Button *sender)
{
    kit::Button *button = sender ? sender : phoneticToggleButton_.data();
    if (!button)
        return;
    const bool phonetic = !button->isSelected();
    button->setSelected(phonetic);
    ControllerManager::setPhonetic(phonetic);
    updateTranslations();
    if (inputTextField_) {
        inputTextField_->setTextAlignment(!phonetic && MultiLang::isTargetRTL() ? kit::TextAlignment::Right
                                                                                  : kit::TextAlignment::Left);
    }
}
