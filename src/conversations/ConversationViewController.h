#pragma once

#include "conversations/ConversationCardViewController.h"
#include "conversations/ConversationCardViewControllerDelegate.h"
#include "conversations/ConversationControlsViewControllerDelegate.h"
#include "conversations/TutorialIntroDescriptionDelegate.h"
#include "server/TimeSpentManagerDelegate.h"
#include "shell/SuperViewController.h"
#include "speech/AudioManagerDelegate.h"
#include "shell/CoachMarkView.h"
#include "store/CoachMark.h"
#include "toolkit/bars/AudioProgressView.h"
#include "store/schema/SQLRow.h"

#include "kit/controls/Button.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/screens/ViewControllerTransitioningDelegate.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/Label.h"

#include <QList>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class CategoryLessonAnimator;
class ControllerManager;
class PreferencesManager;
class TimeSpentManager;
class TutorialIntroDescriptionView;
class UserManager;

// The screen of one conversation of a category: one card per line, stacked in a scroll view over
// the category's conversation picture, a header (title, close, background music) and the controls
// bar at the bottom.
//
// Record mode (the controls' state 0, where it opens): the cards are collapsed but the selected one.
// The first line without a recording is the current one; the learner hears it, holds the record
// button to say it, hears themselves back and goes on with the next button. A line can be chosen
// only once the line before it is recorded; when every line is, the play-all button shows.
// Play mode (state 1): every card is expanded and the conversation plays from the selected line to
// the end, each side in the learner's voice or the course's as the side controls say.
//
// A recording is converted to MP3 off the main thread; the line is stored as recorded, reported as
// a log of its own and played back once the MP3 is whole. A recording cut short (a short press, the
// screen closing or the app leaving the foreground mid-hold) leaves no file behind. The screen keeps the attempt's log up to
// date with the time spent and finishes it on close; four one-time hints teach the controls.
//
// The first-run tutorial embeds a variant: six fixed lines that play one after another in the
// course's voices, no controls, no hints, then a continue button.
//
// Opened by the category's conversation page and the lessons tab, which make the attempt's log
// current and start time counting first. Main thread only.
class ConversationViewController : public SuperViewController,
                                   public AudioManagerDelegate,
                                   public ConversationCardViewControllerDelegate,
                                   public ConversationControlsViewControllerDelegate,
                                   public TimeSpentManagerDelegate,
                                   public TutorialIntroDescriptionDelegate,
                                   public kit::ViewControllerTransitioningDelegate
{
    Q_OBJECT
public:
    // Sound types: the line's own audio from the course, the learner's recording of it.
    static constexpr int kSoundOriginal = 0;
    static constexpr int kSoundRecorded = 1;
    // Seconds: the mode change of the cards, the pause before the next line of play-all.
    static constexpr double kLayoutDuration = 0.6;
    static constexpr double kNextLineDelay = 0.3;
    // The hints' ids.
    static constexpr int kRecordCoachMark = 6;
    static constexpr int kPlayAllCoachMark = 7;
    static constexpr int kPlayAllRightPlayControlCoachMark = 8;
    static constexpr int kPlayAllControlCoachMark = 9;
    // The tutorial's conversation.
    static constexpr int kTutorialConversationId = 5;

    ConversationViewController();
    ~ConversationViewController() override;

    // ---- Set by the opener ----
    // 1-based position among the category's conversations; 0 when the opener does not say.
    int conversationIndex() const { return conversationIndex_; }
    void setConversationIndex(int index) { conversationIndex_ = index; }
    int categoryId() const { return getCategoryId(); }
    // The conversation's id.
    int lessonId() const { return getLessonId(); }
    // Tutorial: run when the learner taps the continue button after the last line.
    void setLastStepBlock(std::function<void()> block) { lastStepBlock_ = std::move(block); }

    // ---- For the tutorial screen ----
    int getConversationItemsCount() const { return int(conversationCardViewControllers_.size()); }
    // nullptr past the end.
    ConversationCardViewController *getConversationCardViewControllerAtIndex(int index) const;
    // A label over the word in the card's target phrase, which hides it there; nullptr when the
    // word is not in the phrase.
    kit::Label *createLabelForWord(const QString &word, ConversationCardViewController *card);
    void hideBackgroundImage();
    void setTitleText(const QString &text);

    // ---- Hooks ----
    void loadView() override;
    void viewDidLoad() override;
    void loadViews() override;
    void unloadViews() override;
    void viewDidAppear(bool animated) override;

    // ---- Cards ----
    // Centres the card and makes it the one the controls act on; nullptr is ignored.
    void selectConversationCardViewController(ConversationCardViewController *card, bool animated);
    void selectNextConversationCardViewController();
    bool hasNextConversationCardViewController() const { return getNextConversationCard() != nullptr; }
    ConversationCardViewController *getNextConversationCard() const;
    ConversationCardViewController *selectedConversationCardViewController() const { return selectedConversationCardViewController_; }
    ConversationCardViewController *currentConversationCardViewController() const { return currentConversationCardViewController_; }

    // ---- Sound ----
    // Seconds; 0 for a missing file or another type.
    double getSoundFileDuration(int type, ConversationCardViewController *card) const;
    void playSoundWithType(int type, ConversationCardViewController *card);
    // 0 normal, 1 slow: the speed of the next play of a line's own audio.
    int currentSoundPlaySpeed() const { return currentSoundPlaySpeed_; }

    // ---- Layout ----
    void collapseAllCards();
    void expandAllCards();
    void centerConversationCardViewController(ConversationCardViewController *card, bool animated);
    double recordScrollViewContentHeight() const { return recordScrollViewContentHeight_; }
    double playAllScrollViewContentHeight() const { return playAllScrollViewContentHeight_; }
    // The top of card `index` in the scroll view, in each mode.
    double recordPosition(int index) const;
    double playPosition(int index) const;

    // ---- Recording ----
    // Converts the finished recording to MP3; the line is stored, sent and replayed once it is whole.
    void convertFileToMP3(const QString &recordingPath);
    bool isRecordingCancelled() const { return isRecordingCancelled_; }
    // A recording is being converted; the record button takes no presses meanwhile.
    bool isConverting() const { return converting_; }

    // ---- Actions ----
    void onCloseTap(kit::Button *sender);
    void onBackgroundMusicTap(kit::Button *sender);

    // ---- Delegates ----
    void didTapConversationCardViewController(ConversationCardViewController *card) override;
    void didTriggerSoundPlayWithType(int type, ConversationCardViewController *card) override;
    void didChangeControlState(int state) override;
    void didChangeRecordState(int state) override;
    void didChangePlayAllState(int state) override;
    void didTapPlayControlWithType(int type, int style) override;
    void didTapNextButton() override;
    void didFinishPlayingFromFilePath(const QString &path) override;
    void didFinishRecordingAtFilePath(const QString &path) override;
    void didDiscardRecording() override;
    void didAddTimeSpentSeconds(double seconds) override;
    void tutorialIntroDescriptionDidHide() override;
    std::shared_ptr<kit::ViewControllerAnimatedTransitioning> animationControllerForPresented(kit::ViewController *presented,
                                                                                             kit::ViewController *presenting,
                                                                                             kit::ViewController *source) override;

    // ---- Parts, for tests ----
    kit::ImageView *imageViewBackground() const { return imageViewBackground_; }
    kit::View *viewHeader() const { return viewHeader_; }
    kit::ImageView *imageViewBlurredHeader() const { return imageViewBlurredHeader_; }
    kit::Button *buttonClose() const { return buttonClose_; }
    kit::Button *buttonBackgroundMusic() const { return buttonBackgroundMusic_; }
    kit::Label *labelTitle() const { return labelTitle_; }
    AudioProgressView *audioProgressView() const { return audioProgressView_; }
    kit::ScrollView *scrollViewContent() const { return scrollViewContent_; }
    CoachMarkView *coachMarkView() const { return coachMarkView_; }
    ConversationControlsViewController *conversationControlsViewController() const { return conversationControlsViewController_.get(); }
    TutorialIntroDescriptionView *tutorialIntroDescriptionView() const { return tutorialIntroDescriptionView_.get(); }
    kit::Button *continueButton() const { return continueButton_; }
    std::optional<SQLRow> conversationResourceItem() const { return conversationResourceItem_; }

private:
    // The card a recording's end concerns: the one being recorded, else the selected one.
    ConversationCardViewController *recordingCard() const;
    void buildViews();
    void loadDelegates();
    void loadBackgroundImage();
    void loadHeaderView();
    void loadControlsViewController();
    void loadContentScrollView();
    void loadConversationCards();
    void loadCoachMarks();
    void loadUserActivity();
    void loadTutorialIntro();
    void unloadAudioManager();
    bool isTutorial() const;
    int controlState() const;
    void updateNextButtonHidden();
    // The cards in their record-mode places with room under the selected one.
    void layoutRecordModeCards(const ConversationCardViewController *selected);
    bool allCardsRecorded() const;

    // Recording steps of the conversion's completion.
    void didConvertRecording(const std::shared_ptr<ConversationCardViewController> &card, bool ok, const QString &error);
    void showConversionError();

    // Hints.
    // A tap hint on the target; the learner's tap into it runs `onTap`. A corner radius below 0
    // keeps the target's own.
    void showTapCoachMark(kit::View *target, double padding, const QString &description, double cornerRadius,
                          std::function<void(ConversationViewController &)> onTap);
    void showRecordCoachMark();
    void showPlayAllCoachMark();
    void showPlayAllRightPlayControlCoachMark();
    void showPlayAllControlCoachMark();

    // Tutorial.
    void showContinueButton();

    ControllerManager *controllerManager_ = nullptr;
    PreferencesManager *preferencesManager_ = nullptr;
    TimeSpentManager *timeSpentManager_ = nullptr;
    UserManager *userManager_ = nullptr;
    std::shared_ptr<CategoryLessonAnimator> animator_;

    QPointer<kit::ImageView> imageViewBackground_;
    QPointer<kit::View> viewHeader_;
    QPointer<kit::ImageView> imageViewBlurredHeader_;
    kit::Image blurredImage_;
    QPointer<kit::Button> buttonClose_;
    QPointer<kit::Button> buttonBackgroundMusic_;
    QPointer<kit::Label> labelTitle_;
    QPointer<AudioProgressView> audioProgressView_;
    QPointer<kit::ScrollView> scrollViewContent_;
    QPointer<CoachMarkView> coachMarkView_;
    QPointer<kit::Button> continueButton_;

    std::optional<SQLRow> conversationResourceItem_;
    bool isRecordingCancelled_ = false;
    bool converting_ = false;
    double recordScrollViewContentHeight_ = 0;
    double playAllScrollViewContentHeight_ = 0;
    int currentSoundPlaySpeed_ = 0;
    QList<std::shared_ptr<ConversationCardViewController>> conversationCardViewControllers_;
    QPointer<ConversationCardViewController> selectedConversationCardViewController_;
    QPointer<ConversationCardViewController> currentConversationCardViewController_;
    // The card whose line is being recorded, kept until its conversion is done.
    std::shared_ptr<ConversationCardViewController> recordingConversationCardViewController_;
    std::shared_ptr<ConversationControlsViewController> conversationControlsViewController_;
    CoachMark conversationRecordCoachMark_;
    CoachMark conversationPlayAllCoachMark_;
    CoachMark conversationPlayAllRightPlayControlCoachMark_;
    CoachMark conversationPlayAllControlCoachMark_;
    // The record hint's hold pressed the record button, which must be released with it.
    bool coachMarkHoldPressed_ = false;
    std::unique_ptr<TutorialIntroDescriptionView> tutorialIntroDescriptionView_;
    int conversationIndex_ = 0;
    std::function<void()> lastStepBlock_;
    bool appeared_ = false;

    // Per-device spacings taken at creation.
    double continueButtonMargin_ = 10;
    double coachMarkSmallPadding_ = 4;
    double coachMarkLargePadding_ = 8;
};
