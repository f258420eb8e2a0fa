/*
 * Runs one conversation with a chatbot, from the request that starts it to the quit alert. Loading
 * resets the conversation state, and the start reply is merged into currentChatBot_, which then
 * holds the bot's current lines and the suggestions. Each answer goes to the server and comes back
 * as the next step, as a fallback line or as a failure; the last two lead back to the same
 * question. Spoken lines form a chain through the single completion block of the shared audio
 * manager, so whoever replaces or clears that block also decides whether the chain goes on. Server
 * replies and animation ends check a QPointer, since the screen may be gone by then.
 */
#include "chatbot/ChatBotViewController.h"

#include "chatbot/InputTextField.h"
#include "server/ABTestingManager.h"
#include "server/Installation.h"
#include "server/ServerAddresses.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "shell/SuperViewController.h"
#include "speech/AudioMng.h"
#include "store/AlertViewKVXUtilities.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/text/StringIOUtilities.h"
#include "toolkit/views/CategoryLessonAnimator.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/media/StreamPlayer.h"
#include "kit/screens/AlertView.h"
#include "kit/text/Keyboard.h"

namespace {

// The A/B tests that put a language pair on typed answers: 18 switches it on, 19 lists the mother
// languages it applies to.
constexpr qint32 kTypedModeTest = 18;
constexpr qint32 kTypedModeMotherLanguagesTest = 19;
// The learner sees the answer they sent for at least this long before the bot reacts, however
// fast the server is.
constexpr double kMinimumSendTime = 1.0;

} // namespace

ChatBotViewController::ChatBotViewController()
    : animator_(std::make_shared<CategoryLessonAnimator>())
{
    setLoadDataOnLoad(true);
    setLoadViewsOnLoad(true);
    margin_ = IOUtilitiesGlobals::getValueByDeviceForPhone(10);
    // Asked for the animator of its own presentation, which starts before its view loads.
    setTransitioningDelegate(this);
}

ChatBotViewController::~ChatBotViewController() = default;

// ---- Loading and appearance ----

void ChatBotViewController::loadData()
{
    view()->setFrame(QRectF(QPointF(), kit::Device::screenSize()));
    audioMng_ = &AudioMng::sharedInstance();
    userManager_ = &UserManager::sharedManager();
    superViewController_ = std::make_unique<SuperViewController>();
    superViewController_->setCategoryId(1);

    const bool typed = isTypedModeForCurrentLanguages();
    emojiLabels_.clear();
    shouldShowTargetLanguage_ = true;

    // A fresh object drops everything merged during an earlier conversation. The identity and
    // language fields set below are what the start request takes along, so they must be in place
    // before startChatBot.
    currentChatBot_ = ChatBot();
    currentChatBot_.setBotId(chatBotId_);
    if (const Installation *installation = userManager_->currentInstallation())
        currentChatBot_.setBundleId(installation->bundleId());
    currentChatBot_.setMotherLanguage(int(MultiLang::getMotherLanguage()));
    currentChatBot_.setTargetLanguage(int(MultiLang::getTargetLanguage()));
    currentChatBot_.setIsTypeActive(typed);
    // Fallback replies are merged into this second object, so that they never overwrite the
    // question and suggestions held in currentChatBot_.
    fallbackChatBot_ = ChatBot();

    // Every opening counts as a start, also one closed at the introduction or one the server
    // never answers.
    ChatBotCompleted opened;
    // This object only serves as the key, made of target language and bot id, for looking up the
    // stored record. With a stored count of 3, this opening saves 4.
    opened.setTargetLanguage(int(MultiLang::getTargetLanguage()));
    opened.setUnitId(chatBotId_);
    chatBotCompleted_ = ChatBotCompleted::getDatabaseObjectForUniqueObject(&opened);
    chatBotCompleted_.setStartedCount(chatBotCompleted_.startedCount() + 1);
    chatBotCompleted_.saveObject();

    // Both handlers hold a bare this, so they rely on viewWillDisappear removing the observer
    // before the screen goes away.
    kit::NotificationCenter &center = kit::NotificationCenter::defaultCenter();
    center.addObserver(this, kit::Keyboard::WillShowNotification, [this](const kit::Notification &note) { keyboardWillShow(note.userInfo); });
    center.addObserver(this, kit::Keyboard::WillHideNotification, [this](const kit::Notification &note) { keyboardWillHide(note.userInfo); });
}

// The pass with animated false settles how the start and the presentation meet. If the start has
// failed already, startHadError_ is set and the screen closes here; otherwise viewDidAppear_ is
// set and a later failure closes it from startChatBot. Whichever of the two comes second does the
// closing. The pass with animated true only looks after the introduction.
void ChatBotViewController::updateViewsAnimated(bool animated)
{
    BaseViewController::updateViewsAnimated(animated);
    if (!animated) {
        // A start that failed while the screen was still on its way in closes it now.
        if (startHadError_)
            dismissWithError();
        else
            viewDidAppear_ = true;
        return;
    }
    if (Util::isFirstTime(kIntroFirstTimeFlag))
        showIntroScreen();
}

void ChatBotViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    kit::NotificationCenter::defaultCenter().removeObserver(this);
}

// True only if the first test is active and the second one lists the mother language as a whole
// entry. For mother language 1, the entry " 1" matches after trimming but "14" does not. A missing
// or empty list gives false.
bool ChatBotViewController::isTypedModeForCurrentLanguages() const
{
    ABTestingManager &tests = ABTestingManager::sharedManager();
    if (!tests.isActiveABTestWithId(kTypedModeTest))
        return false;
    const std::optional<QStringList> motherLanguages = tests.getArrayForABTestWithId(kTypedModeMotherLanguagesTest);
    if (!motherLanguages)
        return false;
    const QString mother = QString::number(MultiLang::getMotherLanguage());
    return std::any_of(motherLanguages->begin(), motherLanguages->end(),
                       [&mother](const QString &entry) { return entry.trimmed() == mother; });
}

std::shared_ptr<kit::ViewControllerAnimatedTransitioning>
ChatBotViewController::animationControllerForPresented(kit::ViewController *, kit::ViewController *, kit::ViewController *)
{
    // Only the height is put back to the full screen; position and width stay as they are. The
    // animator handed out is the one made in the constructor, the same for every presentation.
    QRectF frame = view()->frame();
    frame.setHeight(kit::Device::screenSize().height());
    view()->setFrame(frame);
    return animator_;
}

// ---- The start ----

void ChatBotViewController::startChatBot()
{
    if (activityIndicatorLoading_)
        activityIndicatorLoading_->startAnimating();
    QPointer<ChatBotViewController> self(this);
    // The request gets the address of a member, so currentChatBot_ has to stay in place while the
    // request needs it. The callbacks go through self because the reply can come after the screen
    // was closed.
    userManager_->startChatBot(
        &currentChatBot_,
        [self](const ChatBot &reply, bool) {
            if (self)
                self->chatBotDidStart(reply);
        },
        [self](const QString &, const std::optional<RequestError> &) {
            if (!self)
                return;
            qInfo("Chatbot %d could not be started", self->chatBotId_);
            if (self->viewDidAppear_)
                self->dismissWithError();
            else
                self->startHadError_ = true;
        });
}

void ChatBotViewController::chatBotDidStart(const ChatBot &reply)
{
    // The merge comes first because the output text, the suggestions and the input mode below are
    // all taken from the merged state.
    currentChatBot_.mergeWithObject(&reply);
    // The reply may just have put this language pair on typed answers ("bot_type").
    const bool typed = isTypedModeForCurrentLanguages();
    currentChatBot_.setIsTypeActive(typed);
    if (typed) {
        // The typing field takes the toggle's place for the whole conversation.
        if (buttonToggleInputMode_)
            buttonToggleInputMode_->setHidden(true);
        if (viewInputFieldWrapper_ && viewContent_) {
            QRectF frame = viewInputFieldWrapper_->frame();
            // The field is stretched to the right margin: with a content width of 375, a left edge
            // at 50 and a margin of 10 it becomes 315 wide.
            frame.setWidth(viewContent_->frame().width() - frame.left() - margin_);
            viewInputFieldWrapper_->setFrame(frame);
        }
    }
    updateInputModeAnimated(false);
    currentOutputText_ = getTargetText(true, currentChatBot_.outputs());
    currentChatBot_.setShownSuggestions(getRandomSuggestions());

    if (activityIndicatorLoading_)
        activityIndicatorLoading_->stopAnimating();
    // The waiter grows from half size to 1.1 in 0.4 s and settles at full size in another 0.2 s.
    // Together that is the 0.6 s of the fade below, whose end starts the first item, so the bot
    // does not begin while its figure is still moving.
    if (kit::View *waiter = viewWaiterWrapper_) {
        waiter->setAlpha(0);
        waiter->setTransform(QTransform::fromScale(0.5, 0.5));
        kit::View::animateWithDuration(0.4, 0, kit::AnimationOption::CurveEaseIn,
                                       [waiter] {
                                           waiter->setAlpha(1);
                                           waiter->setTransform(QTransform::fromScale(1.1, 1.1));
                                       },
                                       [waiter](bool) {
                                           kit::View::animateWithDuration(0.2, 0, kit::AnimationOption::CurveEaseOut,
                                                                          [waiter] { waiter->setTransform(QTransform()); });
                                       });
    }
    QPointer<ChatBotViewController> self(this);
    kit::View::animateWithDuration(
        0.6,
        [this] {
            if (phoneticToggleButton_)
                phoneticToggleButton_->setAlpha(1);
            if (viewEmojisWrapper_)
                viewEmojisWrapper_->setAlpha(1);
            if (viewContent_)
                viewContent_->setAlpha(1);
        },
        [self](bool) {
            if (self)
                self->updateCurrentItem();
        });
}

void ChatBotViewController::dismissWithError()
{
    // A screen still on its way in cannot close yet (a start that fails during the presentation):
    // it closes as soon as the presentation has ended.
    QPointer<ChatBotViewController> self(this);
    afterTransitions(
        [self] {
            // The alert is shown from the completion of the dismissal, after this screen has
            // closed. That block captures nothing, so it does not depend on the screen still
            // existing.
            if (self)
                self->dismissViewController(true, [] { KVXUtilities::errorAlertView()->show(); });
        },
        this);
}

// ---- Sending an answer ----

bool ChatBotViewController::analyzeUserInput(const QString &text)
{
    // An empty answer is refused before any state changes. The return value only says whether a
    // request was sent, not how the answer was judged.
    if (text.isEmpty())
        return false;
    // Set before the request goes out and cleared where the learner gets the turn back, for
    // example at the end of a fallback. A new path that gives the turn back has to clear it too.
    isUserInputSending_ = true;
    setButtonEnabled(buttonSuggestionsReload_, false, true);
    showInputControlsEnabled(false, true);
    if (currentChatBot_.isTypeActive()) {
        if (inputTextField_)
            inputTextField_->resignFirstResponder();
        setButtonEnabled(buttonSend_, false, true);
    }
    currentChatBot_.setUserInput(text);
    if (labelInput_)
        IOUtilities::transitionWithText(labelInput_, text);
    // Taken before the request and copied into both callbacks, so the server's own time counts
    // towards the minimum.
    const double sentAt = kit::Clock::shared().now();

    QPointer<ChatBotViewController> self(this);
    userManager_->analyzeChatBot(
        &currentChatBot_,
        [self, sentAt](const ChatBot &reply, bool fallback) {
            if (self)
                self->answerDidArrive(reply, fallback, sentAt);
        },
        [self, sentAt](const QString &, const std::optional<RequestError> &) {
            if (self)
                self->answerDidFail(sentAt);
        });
    return true;
}

// Runs the step at once if the minimum has passed, otherwise after the remainder: a reply after
// 0.3 s waits another 0.7 s. Callers must therefore expect the step to run either before this
// method returns or later.
void ChatBotViewController::afterMinimumSendTime(double sentAt, std::function<void()> step)
{
    const double waited = kit::Clock::shared().now() - sentAt;
    if (waited >= kMinimumSendTime) {
        step();
        return;
    }
    kit::after(kMinimumSendTime - waited, std::move(step), this);
}

void ChatBotViewController::answerDidArrive(const ChatBot &reply, bool fallback, double sentAt)
{
    // The typed text is dropped only once a reply has arrived. After a failed request it stays in
    // the field, so the learner can send it again.
    if (inputTextField_)
        inputTextField_->setText(QString());
    if (!fallback) {
        // The new state is merged at once and only its display waits for the minimum time. The
        // text and the suggestions are derived after the merge, otherwise they would still belong
        // to the old question.
        currentChatBot_.mergeWithObject(&reply);
        currentOutputText_ = getTargetText(true, currentChatBot_.outputs());
        currentChatBot_.setShownSuggestions(getRandomSuggestions());
        afterMinimumSendTime(sentAt, [this] { updateCurrentItem(); });
        return;
    }
    fallbackChatBot_.mergeWithObject(&reply);
    afterMinimumSendTime(sentAt, [this] {
        if (!fallbackChatBot_.isOutputMatched()) {
            showFallbackForOutputs(fallbackChatBot_.outputs(), {});
            return;
        }
        // The learner repeated what the bot said: the bot stays silent and points to the
        // suggestions instead.
        if (labelInput_)
            labelInput_->setText(QString());
        setRecordButtonEnabled(true);
        if (inputTextField_)
            inputTextField_->setEnabled(true);
        showInputControlsEnabled(true, true);
        isUserInputSending_ = false;
        // The mark is set back to not done and saved before it is asked for, so that a learner who
        // has already dismissed it is pointed to the suggestions again.
        chatBotSuggestionsCoachMark_.setDone(false);
        chatBotSuggestionsCoachMark_.saveObject();
        showSuggestionsCoachMark();
    });
}

void ChatBotViewController::answerDidFail(double sentAt)
{
    afterMinimumSendTime(sentAt, [this] { resetUserInput(); });
    if (!Util::isInternetConnectionActive()) {
        KVXUtilities::internetErrorAlertView()->show();
        isUserInputSending_ = false;
        return;
    }
    // With a connection but no usable reply, the bot falls back on the default line that
    // currentChatBot_ already carries, which needs no further request. If there is none, the empty
    // list makes showFallbackForOutputs take the answer back.
    const std::optional<ChatBotOutput> fallback = currentChatBot_.defaultFallback();
    showFallbackForOutputs(fallback ? QList<ChatBotOutput>{*fallback} : QList<ChatBotOutput>(), {});
}

void ChatBotViewController::resetUserInput()
{
    // The label's transition carries the whole reset: its completion is also what enables the
    // record button and the text field again, so without a label nothing happens here.
    if (!labelInput_)
        return;
    QPointer<ChatBotViewController> self(this);
    IOUtilities::transitionWithDuration(labelInput_, IOUtilities::kStandardDuration, [this] { labelInput_->setText(QString()); },
                                        [self](bool) {
                                            if (!self)
                                                return;
                                            self->setRecordButtonEnabled(true);
                                            if (self->inputTextField_)
                                                self->inputTextField_->setEnabled(true);
                                            // A typed answer still in the field can go again once
                                            // nothing is being sent.
                                            setButtonEnabled(self->buttonSend_, self->shouldInputSendBeEnabled(), true);
                                        });
}

void ChatBotViewController::takeBackAnswerWithoutFallback()
{
    qInfo("Chatbot %d: no fallback line to say; the answer is taken back", chatBotId_);
    // Cleared before resetUserInput, whose completion asks shouldInputSendBeEnabled whether the
    // answer may be sent again.
    isUserInputSending_ = false;
    showInputControlsEnabled(true, true);
    resetUserInput();
}

// Covers only these three buttons. The record button, the text field, the send button and the
// reload of suggestions are switched separately, so callers that hand the turn back have to enable
// those themselves.
void ChatBotViewController::showInputControlsEnabled(bool enabled, bool animated)
{
    setButtonEnabled(buttonTranslationsPeek_, enabled, animated);
    setButtonEnabled(buttonInfo_, enabled, animated);
    setButtonEnabled(buttonToggleInputMode_, enabled, animated);
}

// ---- The fallback ----

void ChatBotViewController::showFallbackForOutputs(const QList<ChatBotOutput> &outputs, std::function<void()> completion)
{
    // Without a line to say the learner must still be able to answer again.
    if (outputs.isEmpty()) {
        // The completion still runs in this case, so a caller waiting for the end of the fallback
        // is not left hanging.
        takeBackAnswerWithoutFallback();
        if (completion)
            completion();
        return;
    }
    const QString fallbackText = getTargetText(true, outputs);
    // The bot then asks its last question again.
    const QList<ChatBotOutput> current = currentChatBot_.outputs();
    // Only the last line is asked again: if the bot said a greeting, a remark and a question, just
    // the question returns. currentOutputText_ is rebuilt afterwards, so the label and the audio
    // show and say the same line.
    if (!current.isEmpty())
        currentChatBot_.setOutputs(QList<ChatBotOutput>{current.last()});
    currentOutputText_ = getTargetText(true, currentChatBot_.outputs());
    showInputControlsEnabled(false, true);

    // The steps are written in reverse because each lambda captures the one that follows it. They
    // run as: fallback text in the label, fallback audio, the question back in the label
    // (askAgain), then the question's audio and the controls (comeBack).
    QPointer<ChatBotViewController> self(this);
    auto comeBack = [self, completion] {
        if (!self)
            return;
        self->setRecordButtonEnabled(true);
        if (self->inputTextField_)
            self->inputTextField_->setEnabled(true);
        // The question is played with an empty completion and the controls open right after it
        // starts, so the learner may answer without hearing it out.
        self->playChatBotOutputs(self->currentChatBot_.outputs(), 0, {});
        self->showInputControlsEnabled(true, true);
        self->isUserInputSending_ = false;
        self->setRecordNotifyHidden(false);
        if (completion)
            completion();
    };
    auto askAgain = [self, comeBack] {
        if (!self || !self->labelOutput_)
            return;
        if (self->labelInput_)
            IOUtilities::transitionWithText(self->labelInput_, QString());
        kit::Label *output = self->labelOutput_;
        IOUtilities::transitionWithDuration(output, IOUtilities::kStandardDuration,
                                            [output, text = self->currentOutputText_] { output->setText(text); },
                                            [comeBack](bool) { comeBack(); });
    };
    kit::Label *output = labelOutput_;
    IOUtilities::transitionWithDuration(output, IOUtilities::kStandardDuration, [output, fallbackText] { output->setText(fallbackText); },
                                        [self, outputs, askAgain](bool) {
                                            if (self)
                                                self->playChatBotOutputs(outputs, 0, askAgain);
                                        });
}

// ---- The bot's audio ----

QString ChatBotViewController::audioURLForOutput(const ChatBotOutput &output)
{
    QString host = ServerAddresses::address(ServerAddresses::Service::ChatbotAudio).toString();
    // Trailing slashes are cut so that exactly one separates host and key: "host//" with the key
    // "a1" gives "host/a1".
    while (host.endsWith(QLatin1Char('/')))
        host.chop(1);
    return host + QLatin1Char('/') + output.audioKey();
}

// Starts the chain at the first line. The int of this overload is the speed, while the
// four-argument one takes the index first, so the 0 passed by the fallback is a speed and not a
// position.
void ChatBotViewController::playChatBotOutputs(const QList<ChatBotOutput> &outputs, int speed, std::function<void()> completion)
{
    setSoundPlayButtonPlaying(true);
    playChatBotOutputs(outputs, 0, speed, std::move(completion));
}

// Plays one line and lets the audio's end call it again with the next index. With two lines the
// indexes are 0, 1 and then 2, which equals the size and finishes the chain. An empty list
// finishes at once and still runs the completion.
void ChatBotViewController::playChatBotOutputs(const QList<ChatBotOutput> &outputs, int index, int speed, std::function<void()> completion)
{
    if (index < 0 || index >= outputs.size()) {
        setSoundPlayButtonPlaying(false);
        // Cleared before the completion runs, because the completion may start another chain, and
        // clearing afterwards would remove that chain's block.
        audioMng_->setAudioAtURLCompletionBlock({});
        if (completion)
            completion();
        return;
    }
    const QString url = audioURLForOutput(outputs.at(index));
    QPointer<ChatBotViewController> self(this);
    // Installed before playback starts, so even a line that ends immediately moves the chain on.
    // The list is captured by value and survives changes to the bot's outputs in the meantime.
    audioMng_->setAudioAtURLCompletionBlock([self, outputs, index, speed, completion] {
        if (self)
            self->playChatBotOutputs(outputs, index + 1, speed, completion);
    });
    superViewController_->playAudioAtURL(url, speed);
    // Called after playAudioAtURL because it attaches to whichever player the audio manager holds
    // at that moment.
    followStream(url, speed);
}

void ChatBotViewController::followStream(const QString &url, int speed)
{
    kit::StreamPlayer *player = audioMng_->audioPlayer();
    if (!player)
        return;
    // The line is fetched before it plays: its length is known, and the bar can run, only once it
    // has arrived. A line that cannot be fetched or decoded ends at once, so the turn goes on.
    QPointer<ChatBotViewController> self(this);
    connect(player, &kit::StreamPlayer::statusChanged, this, [self, player, url, speed] {
        // A late status from a player that has since been replaced is ignored; otherwise the
        // failure of an old line would cut the current one short.
        if (!self || self->audioMng_->audioPlayer() != player)
            return;
        if (player->status() == kit::StreamPlayer::Status::ReadyToPlay) {
            if (self->audioProgressView_)
                self->audioProgressView_->animateProgressWithDuration(self->superViewController_->getAudioDurationAtURL(url, speed));
            return;
        }
        if (player->status() != kit::StreamPlayer::Status::Failed)
            return;
        qInfo("Chatbot audio not played: %s", qPrintable(player->error()));
        // The block is copied before the call, since running it installs the next line's block or
        // clears it in the audio manager. A failed line thus takes the same way as a finished one,
        // and even if every line fails the chain reaches its completion.
        const AudioMng::Block end = self->audioMng_->audioAtURLCompletionBlock();
        if (end)
            end();
    });
}

void ChatBotViewController::stopAudio()
{
    // The block goes first, so nothing that stopping sets off can start the next line. The chain's
    // completion is dropped with it, so steps waiting for the end of the audio do not run.
    audioMng_->setAudioAtURLCompletionBlock({});
    audioMng_->stopAudio();
    if (audioProgressView_) {
        audioProgressView_->stopAnimation();
        audioProgressView_->resetProgress();
    }
    setSoundPlayButtonPlaying(false);
}

// Joins the lines with single spaces and trims the last one off: "Hallo." and "Und du?" become
// "Hallo. Und du?". The phonetic setting applies to the target language only, and an empty list
// gives an empty string.
QString ChatBotViewController::getTargetText(bool target, const QList<ChatBotOutput> &outputs) const
{
    const bool phonetic = ControllerManager::isPhonetic();
    QString text;
    for (const ChatBotOutput &output : outputs) {
        text += target ? (phonetic ? output.targetPhonetic() : output.targetText()) : output.motherText();
        text += QLatin1Char(' ');
    }
    IOUtilities::trim(text);
    return text;
}

// ---- Closing ----

void ChatBotViewController::onCloseTap(kit::Button *)
{
    std::shared_ptr<kit::AlertView> alert = SuperViewController::makeQuitAlert();
    QPointer<ChatBotViewController> self(this);
    alert->setClickedHandler([self](int buttonIndex) {
        // Only button 1 quits; any other choice leaves the conversation as it was, since nothing
        // was stopped before asking.
        if (self && buttonIndex == 1)
            self->quit();
    });
    alert->show();
}

void ChatBotViewController::quit()
{
    stopAudio();
    if (speechRecognizer_) {
        // Set before cancel(), so that anything the recognizer reports while cancelling already
        // finds the recording marked as cancelled.
        isRecordingCancelled_ = true;
        speechRecognizer_->cancel();
    }
    view()->layer()->removeAllAnimations();
    dismissViewController(true);
}
