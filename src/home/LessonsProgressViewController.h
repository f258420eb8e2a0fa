#pragma once

#include "periodic/PeriodicLessonDelegate.h"
#include "shell/PresentedViewControllerDelegate.h"
#include "shell/TabBarButtonView.h"
#include "toolkit/controls/LanguageToggleButtonDelegate.h"

#include "kit/foundation/DateFormatter.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/screens/AlertViewDelegate.h"
#include "kit/screens/ViewController.h"
#include "kit/screens/ViewControllerTransitioningDelegate.h"
#include "kit/scrolling/TableViewDataSource.h"
#include "kit/scrolling/TableViewDelegate.h"

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace kit {
class ActivityIndicatorView;
class AlertView;
class Button;
class ImageView;
class Label;
class ProgressView;
class SearchController;
class TableView;
class View;
} // namespace kit

class LanguageToggleButton;
class LearningUnit;
class MainScreenCategoryAnimator;
class PeriodicLessonController;
class ResourcesDownloader;
class SectionHeaderView;

// One section of the lessons list: a category's lessons, conversation and vocabulary (type 0), or
// daily lessons (type 1: today's, or the past days of one month). Records and units are shared
// between the full list and the search results; after the build only the main thread changes them.
struct LessonsSection
{
    int type = 0;
    QString name;
    int categoryId = 0;
    QList<std::shared_ptr<LearningUnit>> learningUnits;

    // The units' search texts folded for comparison, one entry per unit once the texts are read
    // (empty before: such a unit is never found). Kept on the full list only.
    struct SearchTexts
    {
        QStringList mother;
        QStringList target;
    };
    QList<SearchTexts> searchTexts;
};
using LessonsSectionList = QList<std::shared_ptr<LessonsSection>>;

// The lessons tab of the home screen: every learning unit of the course in one list of sections
// (category 1, today's daily lesson, the other categories, then one section per month of past
// daily lessons back to January 2015), searchable by the words and phrases the units teach, in the
// mother or the target language. A tap starts a unit (downloading its category first when needed),
// a category header opens the category screen, today's header starts today's daily lesson.
//
// The sections are built once, off the main thread, when the view loads; their texts and search
// material come from a second pass on a serial background queue, which hands back new values that
// the main thread applies. Main thread only, apart from those two passes.
class LessonsProgressViewController : public kit::ViewController,
                                      public TabBarButtonView,
                                      public kit::TableViewDataSource,
                                      public kit::TableViewDelegate,
                                      public PeriodicLessonDelegate,
                                      public LanguageToggleButtonDelegate,
                                      public PresentedViewControllerDelegate,
                                      public kit::ViewControllerTransitioningDelegate,
                                      public kit::AlertViewDelegate
{
    Q_OBJECT
public:
    // `fromViewController`: the home screen, weak (it holds this screen).
    explicit LessonsProgressViewController(kit::ViewController *fromViewController);
    ~LessonsProgressViewController() override;

    kit::ViewController *fromViewController() const { return fromViewController_; }

    // ---- Life cycle
    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    // ---- TabBarButtonView
    bool isSelected() const override { return isSelected_; }
    void setIsSelected(bool selected) override { isSelected_ = selected; }
    void tabBarViewWillDisappear() override;
    void tabBarViewDidDisappear() override;
    void tabBarViewDidAppear() override;

    // ---- Sections
    // Builds every section of the list for today (`currentDailyLessonDate`), blocking the caller
    // until all are made. Never from the background queue (its threads make the sections).
    void loadSectionsWithCompletion(const std::function<void(LessonsSectionList)> &completion) const;
    // Builds the sections for the day `today` on the background queue, from any thread, without
    // waiting for them: `completion` runs on the background queue once all are made.
    static void loadSectionsForDate(const QDateTime &today, std::function<void(LessonsSectionList)> completion);
    // The daily-lesson unit of the date, with texts in the mother language.
    std::shared_ptr<LearningUnit> createDailyLessonLearningUnitForDate(const QDateTime &date) const;
    // Reads the names, unit texts and search material of the sections again (after a change of
    // language); the new values reach the sections on the main thread.
    void reloadTextResources();
    // Runs the search over the full list with the bar's text and reloads the results.
    void updateSearchResultsForSearchController();
    void updateSearchBarPlaceholderText();
    void didToggledToMotherLanguage(bool motherLanguage) override;
    // Clears what the rows and headers last showed, so the next appearance animates again.
    void resetLearningUnits();
    void update();
    void updateViews();
    void dismissSearchController();
    void onTitleTap();
    void onDifficultyTap();
    void onConversationsTap();

    // ---- Starting units
    void onSectionHeaderTap(SectionHeaderView *header);
    void presentLearningUnit(const std::shared_ptr<LearningUnit> &unit);
    void startLearningUnit(const std::shared_ptr<LearningUnit> &unit);
    void presentCategoryLessonForCategoryId(int categoryId, SectionHeaderView *header);

    // ---- PeriodicLessonDelegate
    void startLoadingData() override;
    void updatedLoadingDataWithProgress(float progress) override;
    void stopLoadingData() override;
    void startPeriodicLessonWithType(int type) override;

    // ---- The progress alert's button: the daily lesson's loading stops first.
    void clickedButtonAtIndex(kit::AlertView *alert, int buttonIndex) override;

    // ---- PresentedViewControllerDelegate: the screens opened here close themselves.
    void viewWillDismissWithState(qint32 state) override;

    // ---- Transitions: the category screen grows from the tapped header's picture.
    std::shared_ptr<kit::ViewControllerAnimatedTransitioning>
    animationControllerForPresented(kit::ViewController *presented, kit::ViewController *presenting,
                                    kit::ViewController *source) override;
    std::shared_ptr<kit::ViewControllerAnimatedTransitioning> animationControllerForDismissed(kit::ViewController *dismissed) override;

    // ---- Tables
    int numberOfSectionsInTableView(kit::TableView *table) override;
    int numberOfRowsInSection(kit::TableView *table, int section) override;
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath) override;
    double heightForHeaderInSection(kit::TableView *table, int section) override;
    kit::View *viewForHeaderInSection(kit::TableView *table, int section) override;
    void willDisplayCell(kit::TableView *table, kit::TableViewCell *cell, const kit::IndexPath &indexPath) override;
    void didSelectRowAtIndexPath(kit::TableView *table, const kit::IndexPath &indexPath) override;

    // ---- State
    const LessonsSectionList &sections() const { return sections_; }
    const LessonsSectionList &originalSections() const { return originalSections_; }
    const LessonsSectionList &searchResultsSections() const { return searchResultsSections_; }
    bool isLoaded() const { return loaded_; }
    QDateTime firstDailyLessonDate() const { return firstDailyLessonDate_; }
    QDateTime currentDailyLessonDate() const { return currentDailyLessonDate_; }
    QDateTime selectedDailyLessonDate() const { return selectedDailyLessonDate_; }
    int lastSelectedMotherLanguage() const { return lastSelectedMotherLanguage_; }
    int lastSelectedTargetLanguage() const { return lastSelectedTargetLanguage_; }
    // Text passes whose values were applied, and those dropped because the languages changed.
    int textPassesApplied() const { return textPassesApplied_; }
    int textPassesDropped() const { return textPassesDropped_; }
    // The serial queue the text passes run on, one after another.
    kit::DispatchQueue textQueue() const { return textQueue_; }

    // ---- Views
    kit::ImageView *imageViewBackground() const { return imageViewBackground_; }
    kit::View *viewHeader() const { return viewHeader_; }
    kit::Label *labelTitle() const { return labelTitle_; }
    kit::Button *buttonDifficulty() const { return buttonDifficulty_; }
    kit::Button *buttonConversations() const { return buttonConversations_; }
    kit::ActivityIndicatorView *activityIndicatorViewLoading() const { return activityIndicatorViewLoading_; }
    kit::TableView *tableViewContent() const { return tableViewContent_; }
    kit::TableView *tableViewSearchResults() const { return tableViewSearchResults_; }
    kit::SearchController *searchController() const { return searchController_.get(); }
    LanguageToggleButton *languageToggleButton() const { return languageToggleButton_; }
    kit::AlertView *progressAlert() const { return progressAlert_.get(); }
    kit::ProgressView *progressBar() const { return progressBar_; }
    kit::Label *progressViewLabel() const { return progressViewLabel_; }
    ResourcesDownloader *resourcesDownloader() const { return resourcesDownloader_.get(); }
    PeriodicLessonController *periodicLessonController() const { return periodicLessonController_.get(); }
    MainScreenCategoryAnimator *categoryAnimator() const { return categoryAnimator_.get(); }

private:
    struct TextPass;

    void loadViews();
    void loadSearch();
    void createResourcesDownloadProgressAlert();
    void startSectionLoad();
    void sectionsLoaded(LessonsSectionList sections);
    void startTextPass();
    void applyTextPass(const TextPass &pass);
    kit::TableView *visibleTable() const;
    std::shared_ptr<LearningUnit> unitAt(int section, int row) const;
    // Downloads the category's resources behind the progress alert, then runs `then` on success.
    void downloadCategoryThen(int categoryId, std::function<void()> then);
    // What this screen (through its home screen) presents now, or nullptr.
    kit::ViewController *presentedScreen() const;
    // Dismisses what is presented, then runs `then`; at once when nothing is.
    void afterDismissingPresented(std::function<void()> then);
    bool isToday(const QDateTime &date) const;

    kit::ViewController *fromViewController_ = nullptr;
    bool isSelected_ = false;
    bool viewsLoaded_ = false;
    bool loaded_ = false;

    // Views.
    kit::ImageView *imageViewBackground_ = nullptr;
    kit::View *viewHeader_ = nullptr;
    kit::ImageView *imageViewSeparator_ = nullptr;
    kit::Label *labelTitle_ = nullptr;
    kit::Button *buttonDifficulty_ = nullptr;
    kit::Button *buttonConversations_ = nullptr;
    kit::ActivityIndicatorView *activityIndicatorViewLoading_ = nullptr;
    kit::TableView *tableViewContent_ = nullptr;
    kit::TableView *tableViewSearchResults_ = nullptr;
    kit::View *viewSearch_ = nullptr;
    LanguageToggleButton *languageToggleButton_ = nullptr;
    std::unique_ptr<kit::SearchController> searchController_;
    std::shared_ptr<kit::AlertView> progressAlert_;
    kit::ProgressView *progressBar_ = nullptr;
    kit::Label *progressViewLabel_ = nullptr;
    QPointer<kit::ImageView> tappedCategoryImageView_;

    // Services.
    std::shared_ptr<MainScreenCategoryAnimator> categoryAnimator_;
    std::unique_ptr<ResourcesDownloader> resourcesDownloader_;
    std::unique_ptr<PeriodicLessonController> periodicLessonController_;
    kit::DateFormatter dateFormatter_;
    kit::DispatchQueue textQueue_;
    std::shared_ptr<std::atomic<bool>> textPassesWanted_ = std::make_shared<std::atomic<bool>>(true);

    // Data.
    LessonsSectionList sections_;
    LessonsSectionList originalSections_;
    LessonsSectionList searchResultsSections_;
    int lastSelectedMotherLanguage_ = 0;
    int lastSelectedTargetLanguage_ = 0;
    int textPassesApplied_ = 0;
    int textPassesDropped_ = 0;
    QDateTime firstDailyLessonDate_;
    QDateTime currentDailyLessonDate_;
    QDateTime selectedDailyLessonDate_;
};
