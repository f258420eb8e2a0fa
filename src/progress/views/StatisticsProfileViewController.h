#pragma once

#include "server/screens/AccountViewControllerDelegate.h"
#include "shell/TabBarButtonView.h"

#include "kit/screens/ViewController.h"
#include "kit/scrolling/ScrollViewDelegate.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace kit {
class ActivityIndicatorView;
class Button;
class ImageView;
class Label;
class ScrollView;
class View;
} // namespace kit
class BrainMapView;
class CoachMarkView;
class DailyLessonBubblesView;
class HistoryChartView;
class ProgressLabelsView;
class ProgressSlider;
class StreakBubblesView;
class UserManager;

// The statistics tab of the home screen: the learner's profile block, then for the current target
// language the brain map with its rings and lessons slider, the streak bubbles, the daily-lesson
// bubbles and the history chart, and one row of rings per started language. Sections are rebuilt
// on every refresh and make their entrance only once entirely on screen; the tab also opens the
// settings, the profile and the account screens and logs the account out. Main thread only.
class StatisticsProfileViewController : public kit::ViewController,
                                        public kit::ScrollViewDelegate,
                                        public AccountViewControllerDelegate,
                                        public TabBarButtonView
{
    Q_OBJECT
public:
    // Section containers by index.
    enum Section { ProfileSection = 0, BrainMapSection = 1, StreakSection = 2, DailyLessonSection = 3, HistorySection = 4,
                   LanguagesSection = 5, SectionCount = 6 };
    static constexpr double kSectionFadeDuration = 0.15;
    static constexpr int kBrainDotCoachMark = 2;
    static constexpr int kBrainSliderCoachMark = 3;
    // The layout keeps each label's font size here; the face is set by `loadViews`.
    static constexpr const char *kFontSizeProperty = "fontSize";

    StatisticsProfileViewController();
    ~StatisticsProfileViewController() override;

    // The layout's name for this device ("StatisticsProfileViewController", "_ipad" on pads).
    static QString layoutName();

    // ---- Called by the home screen.
    // Weak: the home screen holds this screen. Its view receives the hint overlay.
    kit::ViewController *mainViewController() const { return mainViewController_; }
    void setMainViewController(kit::ViewController *controller) { mainViewController_ = controller; }
    // The home screen's tab bar, which the scrolling content ends above.
    double tabBarHeight() const { return tabBarHeight_; }
    void setTabBarHeight(double height) { tabBarHeight_ = height; }
    bool isSelected() const override { return isSelected_; }
    void setIsSelected(bool selected) override { isSelected_ = selected; }
    void tabBarViewDidAppear() override;
    void tabBarViewDidDisappear() override;

    // ---- Platform life cycle.
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void didReceiveMemoryWarning() override;

    // ---- Scrolling of the content.
    void scrollViewDidEndDragging(kit::ScrollView *scrollView, bool decelerate) override;
    void scrollViewDidEndDecelerating(kit::ScrollView *scrollView) override;

    // ---- The account screen.
    void didLogIn() override;
    void didSignUp() override;

    // ---- Actions of the controls.
    void onTitleTap();
    void onSettingsTap();
    void onProfilePictureTap();
    void onConnectTap();
    void onCreateAccountTap();
    void onLogInTap();

    // ---- Steps.
    void loadViews();
    void updateViews();
    void resetViews();
    void loadSections();
    void onScrollEnd();
    bool isSectionViewed(int index) const;
    void setSectionViewed(int index, bool viewed);
    bool isSectionInView(int index) const;
    bool isSubsectionInView(const kit::View *view) const;
    kit::View *getViewOfSection(int index) const;
    void clearSection(int index);
    void setWordsBrainMapSectionHidden(bool hidden);
    void addWordsBrainMap();
    void addLearningStreakBubbles();
    void addDailyLessonProgressBubbles();
    void addLearningHistoryChart();
    void addLanguagesProgressViews();
    void reloadLanguagesProgressViews();
    void updateLanguagesProgressViews();
    void updateProfileInfo();
    // Fades the host out, puts `view` in it (after emptying it, except for the language rows) and
    // fades it back in; the section's entrance starts then if it is entirely visible.
    void transitionView(kit::View *view, int section, kit::View *host);
    void connectInDoviriWithSignUp(bool signUp);
    void showAccountViewControllerWithSignUp(bool signUp);

    // ---- The layout's views.
    kit::View *viewHeader() const { return viewHeader_; }
    kit::Label *labelTitle() const { return labelTitle_; }
    kit::Button *buttonSettings() const { return buttonSettings_; }
    kit::ScrollView *scrollViewContent() const { return scrollViewContent_; }
    kit::View *viewContent() const { return viewContent_; }
    const QList<kit::View *> &sectionViews() const { return sectionViews_; }
    kit::ActivityIndicatorView *activityIndicatorViewLoading() const { return activityIndicatorViewLoading_; }
    kit::View *viewProfilePictureWrapper() const { return viewProfilePictureWrapper_; }
    kit::ImageView *imageViewProfilePicture() const { return imageViewProfilePicture_; }
    kit::Label *labelUserName() const { return labelUserName_; }
    kit::Label *labelDifficultyLevel() const { return labelDifficultyLevel_; }
    kit::Button *buttonConnect() const { return buttonConnect_; }
    kit::Button *createAccountButton() const { return createAccountButton_; }
    kit::Button *logInButton() const { return logInButton_; }
    kit::View *viewUserSectionBottomPart() const { return viewUserSectionBottomPart_; }
    kit::ImageView *imageViewXpIcon() const { return imageViewXpIcon_; }
    kit::Label *labelXpNumber() const { return labelXpNumber_; }
    kit::Label *labelXpText() const { return labelXpText_; }
    kit::ImageView *imageViewStreakIcon() const { return imageViewStreakIcon_; }
    kit::Label *labelStreakNumber() const { return labelStreakNumber_; }
    kit::Label *labelStreakText() const { return labelStreakText_; }
    kit::ImageView *imageViewLevelIcon() const { return imageViewLevelIcon_; }
    kit::Label *labelLevelNumber() const { return labelLevelNumber_; }
    kit::Label *labelLevelText() const { return labelLevelText_; }
    kit::View *viewWordsBrainMapBackground() const { return viewWordsBrainMapBackground_; }
    ProgressLabelsView *progressLabelsView() const { return progressLabelsView_; }
    ProgressSlider *progressSliderWordsBrainLessons() const { return progressSliderWordsBrainLessons_; }
    kit::ActivityIndicatorView *indicatorViewWordsBrainMapComputing() const { return indicatorViewWordsBrainMapComputing_; }
    const QList<kit::View *> &wordsBrainMapViews() const { return wordsBrainMapViews_; }
    kit::Label *labelLearningStreakBubblesTitle() const { return labelLearningStreakBubblesTitle_; }
    kit::View *viewLearningStreakBubbles() const { return viewLearningStreakBubbles_; }
    kit::Label *labelStreakRecord() const { return labelStreakRecord_; }
    kit::Label *labelDailyLessonProgressTitle() const { return labelDailyLessonProgressTitle_; }
    kit::View *viewDailyLessonProgressBubbles() const { return viewDailyLessonProgressBubbles_; }
    kit::Label *labelLearningHistoryTitle() const { return labelLearningHistoryTitle_; }
    kit::View *viewLearningHistoryChart() const { return viewLearningHistoryChart_; }

    // ---- State.
    UserManager *userManager() const { return userManager_; }
    bool isWordsBrainMapLoading() const { return isWordsBrainMapLoading_; }
    // Whether a learned-words catch-up started here is still running.
    bool isLearnedWordsCatchUpRunning() const { return catchUpRunning_; }
    double rowMargin() const { return rowMargin_; }
    BrainMapView *wordsBrainMapView() const;
    StreakBubblesView *learningStreakBubblesView() const;
    DailyLessonBubblesView *dailyLessonProgressBubblesView() const;
    HistoryChartView *learningHistoryChartView() const;
    const QStringList &startedTargetLanguagesIds() const { return startedTargetLanguagesIds_; }
    const QList<ProgressLabelsView *> &languagesProgressViews() const { return languagesProgressViews_; }
    CoachMarkView *coachMarkView() const;

private:
    void loadLayout();
    void loadProfileBlock(kit::View *section, double width);
    void loadBrainMapSection(kit::View *section, double width);
    double brainMapHeight(double layoutHeight, double sliderHeight) const;
    // The least part of the layout's map height the map may shrink to so the section fits.
    static constexpr double kLeastBrainMapShare = 0.6;
    void loadTitledSection(kit::View *section, double width, kit::Label *&title, kit::View *&host, double hostHeight);
    void layoutContent();
    void applyFonts();
    void startLearnedWordsCatchUp(int targetLanguage);
    void showBrainDotCoachMarkIfNeeded();
    void considerBrainSliderCoachMark(bool sectionJustVisible);
    void replaceSectionView(int index, kit::View *view);
    // Whether a frame in the content's coordinates lies wholly inside the scroll view's window.
    bool isEntirelyVisible(const QRectF &frameInContent) const;

    QPointer<kit::ViewController> mainViewController_;
    double tabBarHeight_ = 0;
    bool isSelected_ = false;
    UserManager *userManager_ = nullptr;
    QList<bool> viewedSections_;
    bool isWordsBrainMapLoading_ = false;
    bool catchUpRunning_ = false;
    bool viewsLoaded_ = false;
    double rowMargin_ = 10;

    kit::View *viewHeader_ = nullptr;
    kit::Label *labelTitle_ = nullptr;
    kit::Button *buttonSettings_ = nullptr;
    kit::ScrollView *scrollViewContent_ = nullptr;
    kit::View *viewContent_ = nullptr;
    QList<kit::View *> sectionViews_;
    kit::ActivityIndicatorView *activityIndicatorViewLoading_ = nullptr;
    kit::View *viewProfilePictureWrapper_ = nullptr;
    kit::ImageView *imageViewProfilePicture_ = nullptr;
    kit::Label *labelUserName_ = nullptr;
    kit::Label *labelDifficultyLevel_ = nullptr;
    kit::Button *buttonConnect_ = nullptr;
    kit::Button *createAccountButton_ = nullptr;
    kit::Button *logInButton_ = nullptr;
    kit::View *viewUserSectionBottomPart_ = nullptr;
    kit::ImageView *imageViewXpIcon_ = nullptr;
    kit::Label *labelXpNumber_ = nullptr;
    kit::Label *labelXpText_ = nullptr;
    kit::ImageView *imageViewStreakIcon_ = nullptr;
    kit::Label *labelStreakNumber_ = nullptr;
    kit::Label *labelStreakText_ = nullptr;
    kit::ImageView *imageViewLevelIcon_ = nullptr;
    kit::Label *labelLevelNumber_ = nullptr;
    kit::Label *labelLevelText_ = nullptr;
    kit::View *viewWordsBrainMapBackground_ = nullptr;
    ProgressLabelsView *progressLabelsView_ = nullptr;
    ProgressSlider *progressSliderWordsBrainLessons_ = nullptr;
    kit::ActivityIndicatorView *indicatorViewWordsBrainMapComputing_ = nullptr;
    QList<kit::View *> wordsBrainMapViews_;
    kit::Label *labelLearningStreakBubblesTitle_ = nullptr;
    kit::View *viewLearningStreakBubbles_ = nullptr;
    kit::Label *labelStreakRecord_ = nullptr;
    kit::Label *labelDailyLessonProgressTitle_ = nullptr;
    kit::View *viewDailyLessonProgressBubbles_ = nullptr;
    kit::Label *labelLearningHistoryTitle_ = nullptr;
    kit::View *viewLearningHistoryChart_ = nullptr;
    QList<kit::Label *> labelsFontRegular_;
    QList<kit::Label *> labelsFontLight_;

    // The current section views; a host owns its view while it holds it.
    QPointer<BrainMapView> wordsBrainMapView_;
    QPointer<StreakBubblesView> learningStreakBubblesView_;
    QPointer<DailyLessonBubblesView> dailyLessonProgressBubblesView_;
    QPointer<HistoryChartView> learningHistoryChartView_;
    QStringList startedTargetLanguagesIds_;
    QList<ProgressLabelsView *> languagesProgressViews_;
    QPointer<CoachMarkView> coachMarkView_;
};
