#pragma once

#include "lesson/LessonViewController.h"
#include "server/TimeSpentManagerDelegate.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "shell/ResetsViews.h"
#include "shell/SuperViewController.h"

#include "store/ZivSQLiteHelper.h"
#include "toolkit/bars/AudioProgressView.h"
#include "toolkit/bars/LDProgressView.h"
#include "toolkit/labels/DefaultLabel.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/screens/ViewControllerTransitioningDelegate.h"

#include <QDateTime>
#include <QPointer>
#include <functional>
#include <memory>

class CategoryLessonAnimator;

// The screen that runs a lesson, one page per instance: the header (progress bar, title, the three
// stars of the five lives, the assistant, quit), the page's exercise screen as a child in the
// middle, and one button that checks and then continues. Continuing presents the next page's
// container over this one; the lesson's state lives in the controller manager, so every page reads
// it afresh. The first-run tutorial's container derives from it. Main thread only.
class MainLessonViewController : public SuperViewController,
                                 public TimeSpentManagerDelegate,
                                 public kit::ViewControllerTransitioningDelegate,
                                 public ResetsViews
{
    Q_OBJECT
public:
    // The view of the header whose pulse shows the last life.
    static constexpr int kLastLifeTag = 800;

    MainLessonViewController();
    ~MainLessonViewController() override;

    // ---- Creating a lesson ----
    // Stores the ids; with `bInit` also reads the lesson's quiz links and starts it (lives 5,
    // page 0). Later pages and restarts pass false: the lesson stays as it is.
    void setCategoryLessonId(int categoryId, int lessonId, bool bInit);
    // Reads the stored daily (0) or weekly (1) lesson's quiz links and starts it. False when no
    // periodic lesson of the type is stored: nothing changes, and the caller must not present.
    bool loadQuizzesForPeriodicLessonWithType(int type);
    int lessonIndex() const { return lessonIndex_; }
    void setLessonIndex(int index) { lessonIndex_ = index; }
    PresentedViewControllerDelegate *presentedViewControllerDelegate() const { return presentedDelegate_; }
    void setPresentedViewControllerDelegate(PresentedViewControllerDelegate *delegate) { presentedDelegate_ = delegate; }
    QDateTime periodicLessonDate() const { return periodicLessonDate_; }
    void setPeriodicLessonDate(const QDateTime &date) { periodicLessonDate_ = date; }

    // ---- What the exercise screen reads and sends ----
    LessonViewController *lessonViewController() const { return lessonViewController_.get(); }
    bool isQuizDone() const { return quizDone_; }
    // Shows and enables the button (true), or hides and disables it.
    void enableBtnCheck(bool enable);
    // The next tap continues (when true); the title reads "Continue" either way.
    void enableBtnContinue(bool enable);
    // A tap on the button, for screens that move on by themselves.
    void continueQuiz();
    void setButtonTextCheck();
    void setButtonTextContinue();
    // The title's result: 2 "Match", 1 almost, 0 wrong; `text`, when given, replaces the outcome's.
    void updateTitleLabelForComparison(int outcome, const QString &text = QString());

    kit::View *headerBlur() const { return headerBlur_; }
    DefaultLabel *defaultLabelTitle() const { return defaultLabelTitle_; }
    AudioProgressView *viewAudioProgress() const { return viewAudioProgress_; }
    kit::Button *buttonContinue() const { return buttonContinue_; }
    kit::Button *btnQuit() const { return btnQuit_; }
    kit::ImageView *imageViewSpeechBubble() const { return imageViewSpeechBubble_; }
    kit::ImageView *imageViewAssistant() const { return imageViewAssistant_; }
    kit::View *lessonView() const { return lessonView_; }
    kit::View *viewLivesWrapper() const { return viewLivesWrapper_; }
    LDProgressView *progressView() const { return progressView_; }
    // The full-screen layer the header, the lesson view and the button lie in, and the lesson's
    // background picture beneath it.
    kit::View *viewContainer() const { return viewContainer_; }
    kit::ImageView *imageViewBackground() const { return imageViewBackground_; }
    // The answer was checked: the next tap on the button continues.
    bool isAnswerChecked() const { return showTooltip_; }
    void setAnswerChecked(bool checked) { showTooltip_ = checked; }
    const QList<kit::ImageView *> &livesImageViews() const { return livesImageViews_; }
    // The header views the tutorial's container animates.
    QList<kit::View *> getHeaderSubviews() const;

    // ---- Audio, with the audio bar ----
    void playIAPAudio(const QString &name);
    void playIAPAudio(const QString &name, int speedCode);
    void playIAPAudioWithSpeed(const QString &name, float speed);
    void playMotherAudioWithName(const QString &name);

    // ---- The button's cycle, lives and feedback ----
    virtual void onContinueTap(kit::Button *sender);
    // What the page's exercise screen calls once per check; returns the feedback's seconds (0.3
    // with sound effects off), -1 when nothing follows.
    float checkCompleted(bool correct);
    void loadLivesImageViews();
    // The picture of star `index` (0 to 2) for the lives and the stars shown: "star_on" or
    // "star_off", the first star in thirds for exactly 2 and 1 lives.
    static QString starImageName(int index, int lives, int shownLives);
    void pulseLastLife();
    void hideSpeechBubble();
    // Where the progress bar stands: the pages before this one (at the start), or with this one.
    void updateProgressBarAtStart(bool atStart);
    // The next page's container, presented 0.6 s after Continue.
    void loadNextLessonViewController();

    // ---- The end of a lesson ----
    // Continue on the last page: the points, the completion and the attempt's result are stored
    // in one transaction, then the result screen is presented.
    virtual void goLessonComplete();
    // The last life is gone: the out-of-lives screen lies over the page.
    void showLessonFail();
    // The quit button asks first; quitting unwinds the lesson and sends the attempt.
    void onClickQuit(kit::Button *sender);
    void quitAlertAnswered(int buttonIndex);
    // From the first page with full lives (the out-of-lives screen's redo).
    void restartLesson();
    // A new container for the same lesson and page.
    void reloadLesson();
    // The result screen of a periodic lesson and the record of its completion, which the periodic
    // lessons provide.
    struct PeriodicLessonEnd
    {
        std::function<std::shared_ptr<class LessonCompleteViewController>()> makeCompleteScreen;
        std::function<void(int type)> setCompletedLessonWithType;
    };
    static void setPeriodicLessonEnd(PeriodicLessonEnd end);

    // ---- Lifecycle ----
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void unloadViews() override;
    void resetViews() override;
    void didAddTimeSpentSeconds(double seconds) override;
    std::shared_ptr<kit::ViewControllerAnimatedTransitioning>
    animationControllerForPresented(kit::ViewController *presented, kit::ViewController *presenting, kit::ViewController *source) override;

    // The page's exercise frame by device: 300 x 377 on a 3.5-inch phone, 728 x 855 on a pad,
    // 300 x 465 on other phones.
    static QRectF exerciseFrame();
    // The lesson's activity: its web path is "/home/<category>/lessons/<category * 100 + index>".
    void loadUserActivity();

protected:
    // The next page's or a reloaded lesson's container: the same lesson, not started again.
    std::shared_ptr<MainLessonViewController> makeFollowingContainer() const;
    // Registers this page and presents the following container over it.
    void presentFollowingContainer(kit::ViewController::Completion completion);
    bool isTutorial() const;
    // Runs once the views exist, before the container sets them up and loads the page.
    virtual void containerViewsBuilt() {}
    // Puts the page's exercise screen into the lesson view (the set-up's last step).
    virtual void loadLesson();

private:
    void buildViews();
    void initialize();
    void clearLesson();
    void startLesson(const SQLRows &links, bool periodic, int type);
    void keyboardWillShow(const QVariantMap &info);
    void keyboardWillHide(const QVariantMap &info);
    void startContinuePulse();
    void showWrongAnswerStar(double wrongSoundSeconds);

    std::shared_ptr<LessonViewController> lessonViewController_;
    std::shared_ptr<CategoryLessonAnimator> animator_;
    PresentedViewControllerDelegate *presentedDelegate_ = nullptr;
    QDateTime periodicLessonDate_;
    int lessonIndex_ = 0;
    bool quizDone_ = false;
    bool showTooltip_ = false;
    double continueButtonDisabledAlpha_ = 0;
    QRectF originalViewFrame_;
    QRectF originalContinueButtonFrame_;
    QList<kit::ImageView *> livesImageViews_;

    QPointer<kit::ImageView> imageViewBackground_;
    QPointer<kit::View> viewContainer_;
    QPointer<kit::View> headerBlur_;
    QPointer<kit::Button> btnQuit_;
    QPointer<DefaultLabel> defaultLabelTitle_;
    QPointer<kit::View> viewLivesWrapper_;
    QPointer<kit::ImageView> imageViewAssistant_;
    QPointer<kit::View> speechBubbleView_;
    QPointer<kit::ImageView> imageViewSpeechBubble_;
    QPointer<kit::View> lessonView_;
    QPointer<kit::Button> buttonContinue_;
    QPointer<AudioProgressView> viewAudioProgress_;
    QPointer<LDProgressView> progressView_;
};
