#pragma once

#include "chatbot/records/ChatBot.h"
#include "chatbot/records/ChatBotCompleted.h"
#include "shell/BaseViewController.h"
#include "shell/CoachMarkView.h"
#include "speech/SoundPlayButton.h"
#include "speech/SoundPlayButtonDelegate.h"
#include "speech/SpeechRecognizer.h"
#include "speech/SpeechRecognizerDelegate.h"
#include "store/CoachMark.h"
#include "toolkit/bars/AudioProgressView.h"
#include "toolkit/controls/LoadingDotsView.h"
#include "toolkit/labels/DefaultLabel.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/animation/KeyframeAnimation.h"
#include "kit/layers/Layer.h"
#include "kit/layers/PulsingHaloLayer.h"
#include "kit/screens/ViewControllerTransitioningDelegate.h"
#include "kit/text/Label.h"
#include "kit/text/TextField.h"
#include "kit/views/View.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <functional>
#include <memory>

class AudioMng;
class CategoryLessonAnimator;
class InputTextField;
class PresentedViewControllerDelegate;
class SuperViewController;
class UserManager;

// The conversation with one of the server's chatbots, opened from a category's chatbot page.
//
// The screen asks the server for the bot's first turn, shows and plays what the bot says (its
// avatar, the line, an emoji that flies into the row at the top, the suggested answers) and lets
// the learner answer by holding the record button or, in typed mode, by typing. Each answer goes to
// the server, which reads it and sends the next turn, or a fallback line after which the bot asks
// its last question again. The last turn ends on a completion screen whose continue tells the
// opener state 4. Only the bot's start and finish counts are kept (ChatBotCompleted): no points,
// no stars, no attempt log. The very first conversation begins with an introduction.
//
// The parts of the screen live in several files: the conversation (ChatBotViewController.cpp),
// the presentation of a turn (ChatBotViewControllerTurn.cpp), the views, their looks and the hints
// (ChatBotViewControllerViews.cpp), the introduction and completion (ChatBotViewControllerIntro.cpp)
// and the learner's answer (ChatBotViewControllerInput.cpp). Main thread only.
class ChatBotViewController : public BaseViewController,
                              public SpeechRecognizerDelegate,
                              public SoundPlayButtonDelegate,
                              public kit::TextFieldDelegate,
                              public kit::ViewControllerTransitioningDelegate
{
    Q_OBJECT
public:
    // The state the completion's continue tells the opener.
    static constexpr qint32 kCompletedState = 4;
    // The hints' ids and the first-time flag of the introduction.
    static constexpr int kSuggestionsCoachMark = 10;
    static constexpr int kRecordCoachMark = 11;
    static constexpr int kTranslationsPeekCoachMark = 12;
    static constexpr int kIntroFirstTimeFlag = 4;

    ChatBotViewController();
    ~ChatBotViewController() override;

    // ---- Set by the opener before presenting ----
    int chatBotId() const { return chatBotId_; }
    void setChatBotId(int chatBotId) { chatBotId_ = chatBotId; }
    PresentedViewControllerDelegate *presentedViewControllerDelegate() const { return presentedViewControllerDelegate_; }
    void setPresentedViewControllerDelegate(PresentedViewControllerDelegate *delegate) { presentedViewControllerDelegate_ = delegate; }

    // ---- Hooks (ChatBotViewController.cpp; loadView and loadViews in ...Views.cpp) ----
    void loadView() override;
    void loadData() override;
    void loadViews() override;
    // Not animated: before the screen appears (a start that already failed closes it now).
    // Animated: after it appeared (the introduction starts while it was never left with continue).
    void updateViewsAnimated(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- The conversation (ChatBotViewController.cpp) ----
    // Asks the server for the bot's first turn and presents it; a failure closes the screen with
    // the error alert.
    void startChatBot();
    // Sends the learner's answer; false (and nothing happens) for an empty text.
    bool analyzeUserInput(const QString &text);
    // The bot says the given line, then its last question again; the controls come back after.
    void showFallbackForOutputs(const QList<ChatBotOutput> &outputs, std::function<void()> completion);
    // Plays the outputs one after another (speed 0 normal, 1 slow) with the play button pulsing;
    // `completion` runs after the last (at once for none). The second form starts at `index` and
    // leaves the pulse alone.
    void playChatBotOutputs(const QList<ChatBotOutput> &outputs, int speed, std::function<void()> completion);
    void playChatBotOutputs(const QList<ChatBotOutput> &outputs, int index, int speed, std::function<void()> completion);
    // Stops the bot's audio; nothing that was waiting for its end follows.
    void stopAudio();
    // The outputs' texts joined by blanks: target language (romanised in phonetic mode) when
    // `target`, else the mother language.
    QString getTargetText(bool target, const QList<ChatBotOutput> &outputs) const;
    // Takes the answer back: the input label clears, then the record button and the typing field
    // take input again.
    void resetUserInput();
    // Closes the screen, then shows the error alert; the opener is not told.
    void dismissWithError();
    // Whether the learner answers by typing in this language pair (A/B tests 18 and 19).
    bool isTypedModeForCurrentLanguages() const;
    // The address of an output's audio on the audio host.
    static QString audioURLForOutput(const ChatBotOutput &output);
    void onCloseTap(kit::Button *sender);
    std::shared_ptr<kit::ViewControllerAnimatedTransitioning> animationControllerForPresented(kit::ViewController *presented,
                                                                                             kit::ViewController *presenting,
                                                                                             kit::ViewController *source) override;

    // ---- A turn (ChatBotViewControllerTurn.cpp) ----
    // Shows the reading of the answer, the emoji, the bot's line with its audio and the
    // suggestions, then hands the controls back; the last turn leads to the completion instead.
    void updateCurrentItem();
    // Whether `count` emojis in the row reach `limit` (the left edge of the new emoji's bubble);
    // the new one then pushes the row one slot to the left.
    static bool isEmojiRowFull(int count, double emojiSize, double spacing, double limit);
    // The left edge of a slot of the emoji row.
    static double emojiSlotLeft(int index, double emojiSize, double spacing);

    // ---- Views, looks, keyboard and hints (ChatBotViewControllerViews.cpp) ----
    void setRecordButtonEnabled(bool enabled);
    void setRecordButtonRecording(bool recording);
    // false arms the record reminder 3 s later (once); true removes it.
    void setRecordNotifyHidden(bool hidden);
    void setSoundPlayButtonPlaying(bool playing);
    // Sets a button's enabled state and (over 0.3 s when animated) its look.
    static void setButtonEnabled(kit::Button *button, bool enabled, bool animated);
    void keyboardWillShow(const QVariantMap &userInfo);
    void keyboardWillHide(const QVariantMap &userInfo);
    // The first hint not yet done: suggestions, else record, else translation peek.
    void showNextCoachMark();
    void showSuggestionsCoachMark();
    void showRecordCoachMark();
    void showTranslationsPeekCoachMark();
    void onInfoTap(kit::Button *sender);
    // Per-device layout values.
    double margin() const { return margin_; }
    double emojiSpacing() const { return 4; }
    double inputLabelHeight() const;
    double emojiSize() const;
    double emojiLabelSize() const;
    double emojiInset() const;
    double suggestionSpacing() const;
    double suggestionLabelHeight() const;

    // ---- Introduction and completion (ChatBotViewControllerIntro.cpp) ----
    void loadIntro();
    void showIntroScreen();
    void onIntroContinueTap(kit::Button *sender);
    void loadComplete();
    void showCompleteScreen();
    void onCompleteContinueTap(kit::Button *sender);

    // ---- The learner's answer (ChatBotViewControllerInput.cpp) ----
    // A shuffled choice of the bot's suggestions, as many as there are labels.
    QList<ChatBotSuggestion> getRandomSuggestions();
    void showSuggestionsWithCompletion(std::function<void()> completion);
    void showSuggestionAtIndex(int index, int maxIndex, std::function<void()> completion);
    void onSuggestionsReloadTap(kit::Button *sender);
    void onSuggestionTap(kit::Label *label);
    void onRecordTouchDown(kit::Button *sender);
    void onRecordTouchUpInside(kit::Button *sender);
    void onRecordTouchUpOutside(kit::Button *sender);
    void handleRecordStart();
    void startRecording();
    void handleRecordEnd();
    // The send button and the return key act only while this holds.
    bool shouldInputSendBeEnabled() const;
    void textFieldEditingChanged(kit::TextField *field);
    void onSendTap(kit::Button *sender);
    void onToggleInputModeTap(kit::Button *sender);
    // Record button in voice mode, the typing field in typed mode.
    void updateInputModeAnimated(bool animated);
    void playCurrentChatBotOutput();
    void onOutputTap();
    void onWaiterTap(kit::Button *sender);
    void onTranslationPeekTouchDown(kit::Button *sender);
    void onTranslationPeekTouchUp(kit::Button *sender);
    // Output and suggestions in the target language (or romanised) or, while the peek is held,
    // in the mother language.
    void updateTranslations();
    void onPhoneticToggleTap(kit::Button *sender);
    void speechRecognizerDidRecognizePartial(SpeechRecognizer *recognizer, const SpeechRecognitionResult &result) override;
    void speechRecognizerDidRecognizeFinal(SpeechRecognizer *recognizer, const SpeechRecognitionResult &result) override;
    void speechRecognizerDidReceiveError(SpeechRecognizer *recognizer, const SpeechError &error) override;
    void didTapSoundPlayButtonWithSpeed(int speed) override;
    bool textFieldShouldReturn(kit::TextField &field) override;

    // ---- State, for tests ----
    const ChatBot &currentChatBot() const { return currentChatBot_; }
    const ChatBot &fallbackChatBot() const { return fallbackChatBot_; }
    const ChatBotCompleted &chatBotCompleted() const { return chatBotCompleted_; }
    QString currentOutputText() const { return currentOutputText_; }
    int currentSuggestionsCount() const { return currentSuggestionsCount_; }
    bool isUserInputSending() const { return isUserInputSending_; }
    bool isRecording() const { return isRecording_; }
    bool isRecordingCancelled() const { return isRecordingCancelled_; }
    int currentConsecutiveNuanceErrorsCount() const { return currentConsecutiveNuanceErrorsCount_; }
    int currentPlayedSuggestionIndex() const { return currentPlayedSuggestionIndex_; }
    int currentSuggestionsSoundPlaySpeed() const { return currentSuggestionsSoundPlaySpeed_; }
    bool shouldShowTargetLanguage() const { return shouldShowTargetLanguage_; }
    const QList<QPointer<kit::Label>> &emojiLabels() const { return emojiLabels_; }
    int extraEmojisCount() const { return extraEmojisCount_; }
    SpeechRecognizer *speechRecognizer() const { return speechRecognizer_.get(); }

    // ---- Views, for tests ----
    kit::ImageView *imageViewBackground() const { return imageViewBackground_; }
    kit::ActivityIndicatorView *activityIndicatorLoading() const { return activityIndicatorLoading_; }
    kit::View *viewHeader() const { return viewHeader_; }
    kit::Label *labelTitle() const { return labelTitle_; }
    kit::Button *buttonClose() const { return buttonClose_; }
    kit::Button *phoneticToggleButton() const { return phoneticToggleButton_; }
    AudioProgressView *audioProgressView() const { return audioProgressView_; }
    kit::View *viewEmojisWrapper() const { return viewEmojisWrapper_; }
    kit::View *viewContent() const { return viewContent_; }
    kit::View *viewWaiterWrapper() const { return viewWaiterWrapper_; }
    kit::Button *buttonWaiter() const { return buttonWaiter_; }
    SoundPlayButton *soundPlayButton() const { return soundPlayButton_; }
    kit::Label *labelOutput() const { return labelOutput_; }
    LoadingDotsView *loadingDotsView() const { return loadingDotsView_; }
    kit::Label *labelInput() const { return labelInput_; }
    kit::View *viewSuggestions() const { return viewSuggestions_; }
    DefaultLabel *defaultLabelSuggestionsTitle() const { return defaultLabelSuggestionsTitle_; }
    const QList<QPointer<kit::Label>> &labelsSuggestions() const { return labelsSuggestions_; }
    kit::Button *buttonSuggestionsReload() const { return buttonSuggestionsReload_; }
    kit::Button *buttonTranslationsPeek() const { return buttonTranslationsPeek_; }
    kit::Button *buttonRecord() const { return buttonRecord_; }
    kit::Button *buttonInfo() const { return buttonInfo_; }
    kit::View *viewInputFieldWrapper() const { return viewInputFieldWrapper_; }
    InputTextField *inputTextField() const;
    kit::Button *buttonSend() const { return buttonSend_; }
    kit::Button *buttonToggleInputMode() const { return buttonToggleInputMode_; }
    kit::View *recordTapErrorView() const { return recordTapErrorView_; }
    kit::PulsingHaloLayer *recordFeedbackAnimationLayer() const { return recordFeedbackAnimationLayer_; }
    kit::Layer *soundPlayButtonPulseLayer() const { return soundPlayButtonPulseLayer_; }
    CoachMarkView *coachMarkView() const { return coachMarkView_; }
    kit::View *viewIntro() const { return viewIntro_; }
    kit::Label *labelIntroTitleEmoji() const { return labelIntroTitleEmoji_; }
    kit::Label *labelIntroTitle() const { return labelIntroTitle_; }
    kit::Label *labelIntroSubtitle1() const { return labelIntroSubtitle1_; }
    kit::Label *labelIntroSubtitle2() const { return labelIntroSubtitle2_; }
    kit::Label *labelIntroSubtitle3() const { return labelIntroSubtitle3_; }
    kit::Button *buttonIntroContinue() const { return buttonIntroContinue_; }
    kit::View *viewComplete() const { return viewComplete_; }
    kit::ImageView *imageViewCompletePhoto() const { return imageViewCompletePhoto_; }
    kit::Label *labelCompleteTitle() const { return labelCompleteTitle_; }
    kit::Label *labelCompleteSubtitle() const { return labelCompleteSubtitle_; }
    kit::Button *buttonCompleteContinue() const { return buttonCompleteContinue_; }

private:
    // ---- ChatBotViewController.cpp ----
    // The answer was sent at `sentAt` (media clock); runs `step` once a second has passed since.
    void afterMinimumSendTime(double sentAt, std::function<void()> step);
    void showInputControlsEnabled(bool enabled, bool animated);
    void chatBotDidStart(const ChatBot &reply);
    void answerDidArrive(const ChatBot &reply, bool fallback, double sentAt);
    void answerDidFail(double sentAt);
    // With no line for the bot to say, the answer is taken back and the learner answers again.
    void takeBackAnswerWithoutFallback();
    // Runs the progress bar once the streamed line has arrived; a line that fails ends at once.
    void followStream(const QString &url, int speed);
    // The quit alert's quit: audio and recognition stop, the screen closes.
    void quit();

    // ---- ChatBotViewControllerTurn.cpp ----
    // What one presentation works on; its facts are taken when it starts.
    struct Turn;
    void showMatch(const std::shared_ptr<Turn> &turn);
    void showEmoji(const std::shared_ptr<Turn> &turn);
    void clearTexts(const std::shared_ptr<Turn> &turn);
    void moveEmojiToRow(const std::shared_ptr<Turn> &turn);
    void showOutput(const std::shared_ptr<Turn> &turn);
    void prepareSuggestions(const std::shared_ptr<Turn> &turn);
    void handOver(const std::shared_ptr<Turn> &turn);

    // ---- ChatBotViewControllerViews.cpp ----
    void buildViews();
    void initView();
    void loadBackgroundImage();
    void loadCoachMarks();
    void loadHeaderView();
    void loadOutputViews();
    void loadInputViews();
    void loadSuggestionsViews();
    void loadInputTextField();
    void loadRecordViews();
    void rememberInitialPositions();
    // Where the views sit on the current device.
    struct Layout;
    static Layout layoutFor(const QSizeF &screen, double margin);
    void buildContentViews(const Layout &layout);
    void buildSuggestionViews(const Layout &layout);
    void buildControls(const Layout &layout, double contentHeight);
    void buildIntroViews(const Layout &layout);
    void buildCompleteViews(const Layout &layout);
    void closeKeyboard();
    // Sets up the overlay for one hint (no second area, the text above the target).
    void prepareCoachMark(int type, kit::View *target, const QString &description, double lines);
    // Done and saved; the overlay hidden unless another hint follows at once.
    void completeCoachMark(CoachMark &mark, bool hide = true);
    // The slot of the suggestion label under the overlay's last tap (the last that holds it), or -1.
    int suggestionIndexAtCoachMarkTap();
    std::shared_ptr<kit::KeyframeAnimation> recordNotifyAnimation_;
    // The reminder waiting its 3 s (0: none).
    quint64 recordNotifyToken_ = 0;
    // A hint's hold has pressed a control that its end must release.
    bool coachMarkHoldPressed_ = false;
    class KeyboardTapFilter;
    std::shared_ptr<KeyboardTapFilter> keyboardTapFilter_;

    // ---- ChatBotViewControllerIntro.cpp ----
    // Subtitle `index` fades in, then the next; after the last the continue button.
    void showIntroSubtitle(int index);
    // Where the emoji's left edge was when the introduction began.
    double introEmojiLeft_ = 0;

    // ---- ChatBotViewControllerInput.cpp ----
    // Takes the recogniser the factory made (none: the press ends as a tap).
    void useRecognizer(std::unique_ptr<SpeechRecognizer> recognizer);
    // The factory was asked and has not answered yet (a permission prompt is open).
    bool isAwaitingRecognizer_ = false;

    // ---- Managers ----
    AudioMng *audioMng_ = nullptr;
    UserManager *userManager_ = nullptr;
    // Plays the audio and finds the bot's background (category 1).
    std::unique_ptr<SuperViewController> superViewController_;
    std::shared_ptr<CategoryLessonAnimator> animator_;

    // ---- The conversation ----
    int chatBotId_ = 0;
    PresentedViewControllerDelegate *presentedViewControllerDelegate_ = nullptr;
    ChatBot currentChatBot_;
    ChatBot fallbackChatBot_;
    ChatBotCompleted chatBotCompleted_;
    QString currentOutputText_;
    int currentSuggestionsCount_ = 0;
    bool isUserInputSending_ = false;
    bool viewDidAppear_ = false;
    bool startHadError_ = false;
    QList<QPointer<kit::Label>> emojiLabels_;
    int extraEmojisCount_ = 0;
    bool shouldShowTargetLanguage_ = true;

    // ---- The learner's answer ----
    std::shared_ptr<SpeechRecognizer> speechRecognizer_;
    bool isRecording_ = false;
    bool isRecordingCancelled_ = false;
    QDateTime recordPressStartDate_;
    int currentConsecutiveNuanceErrorsCount_ = 0;
    int currentPlayedSuggestionIndex_ = -1;
    int currentSuggestionsSoundPlaySpeed_ = 0;

    // ---- Views ----
    QPointer<kit::ImageView> imageViewBackground_;
    QPointer<kit::ActivityIndicatorView> activityIndicatorLoading_;
    QList<QPointer<kit::View>> labelsFontRegular_;
    QList<QPointer<kit::View>> labelsFontLight_;
    QPointer<kit::View> viewHeader_;
    QPointer<kit::Label> labelTitle_;
    QPointer<kit::Button> buttonClose_;
    QPointer<kit::Button> phoneticToggleButton_;
    QPointer<AudioProgressView> audioProgressView_;
    QPointer<kit::View> viewEmojisWrapper_;
    QPointer<kit::View> viewContent_;
    QPointer<kit::View> viewWaiterWrapper_;
    QPointer<kit::Button> buttonWaiter_;
    QPointer<SoundPlayButton> soundPlayButton_;
    QPointer<kit::Label> labelOutput_;
    QPointer<LoadingDotsView> loadingDotsView_;
    QPointer<kit::Label> labelInput_;
    QPointer<kit::View> viewSuggestions_;
    QPointer<DefaultLabel> defaultLabelSuggestionsTitle_;
    QList<QPointer<kit::Label>> labelsSuggestions_;
    QPointer<kit::Button> buttonSuggestionsReload_;
    QPointer<kit::Button> buttonTranslationsPeek_;
    QPointer<kit::Button> buttonRecord_;
    QPointer<kit::Button> buttonInfo_;
    QPointer<kit::View> viewInputFieldWrapper_;
    QPointer<kit::TextField> inputTextField_;
    QPointer<kit::Button> buttonSend_;
    QPointer<kit::Button> buttonToggleInputMode_;
    QPointer<kit::View> recordTapErrorView_;
    QPointer<kit::Layer> soundPlayButtonPulseLayer_;
    QPointer<kit::PulsingHaloLayer> recordFeedbackAnimationLayer_;
    QPointer<CoachMarkView> coachMarkView_;
    CoachMark chatBotSuggestionsCoachMark_;
    CoachMark chatBotRecordCoachMark_;
    CoachMark chatBotTranslationsPeekCoachMark_;
    QPointer<kit::View> viewIntro_;
    QPointer<kit::Label> labelIntroTitleEmoji_;
    QPointer<kit::Label> labelIntroTitle_;
    QPointer<kit::Label> labelIntroSubtitle1_;
    QPointer<kit::Label> labelIntroSubtitle2_;
    QPointer<kit::Label> labelIntroSubtitle3_;
    QPointer<kit::Button> buttonIntroContinue_;
    QPointer<kit::View> viewComplete_;
    QPointer<kit::ImageView> imageViewCompletePhoto_;
    QPointer<kit::Label> labelCompleteTitle_;
    QPointer<kit::Label> labelCompleteSubtitle_;
    QPointer<kit::Button> buttonCompleteContinue_;

    // ---- Positions the animations return to (taken at the end of loadViews) ----
    double initialOutputLabelTop_ = 0;
    double initialInputLabelTop_ = 0;
    double initialInputLabelLeft_ = 0;
    double initialInfoButtonTop_ = 0;
    double initialInputFieldTop_ = 0;
    double initialToggleInputModeButtonTop_ = 0;
    double initialSuggestionsViewTop_ = 0;
    double initialSuggestionsViewHeight_ = 0;
    double initialSuggestionWidth_ = 0;
    // Device value 10, taken at creation.
    double margin_ = 10;
};
