/*
 * Drives the learner's statistics screen, a vertical stack of sections in a scroll view: a word
 * map, streak bubbles, daily lesson bubbles, a history chart and rows for the started languages.
 * One-time setup happens when the view loads; after that, a refresh rebuilds the sections whenever
 * the tab or the view appears, and leaving the tab drops part of them again. A per-section flag
 * records whether a section has been seen since it was last built, so its animation starts only
 * once it lies entirely on screen. One overlay is shared by two hints, and the map stays hidden
 * while missing words are computed in the background.
 */
#include "progress/views/StatisticsProfileViewController.h"

#include "progress/BrainMapDotButton.h"
#include "progress/views/BrainMapView.h"
#include "progress/views/DailyLessonBubblesView.h"
#include "progress/views/HistoryChartView.h"
#include "progress/views/ProgressLabelsView.h"
#include "progress/views/ProgressSlider.h"
#include "progress/views/SectionViewAnimating.h"
#include "progress/views/StreakBubblesView.h"
#include "server/UserManager.h"
#include "server/screens/AccountViewController.h"
#include "settings/ProfileViewController.h"
#include "settings/SettingsViewController.h"
#include "shell/CoachMarkView.h"
#include "shell/FirstRunScreen.h"
#include "store/CoachMark.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonIOUtilities.h"
#include "toolkit/controls/ImageViewKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/labels/LabelIOUtilities.h"
#include "toolkit/labels/LabelKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/Label.h"

#include <cmath>

namespace {

const QString kSliderThumb = QStringLiteral("progress_slider_handle");
const QString kSliderTrack = QStringLiteral("progress_slider_minimum_track");

// Taken off the screen height together with the tab bar height in loadViews, which gives the
// scroll view's visible height.
double headerHeight() { return IOUtilitiesGlobals::getValueByDeviceForPad(55, 44); }

// Accepts any view. The cast gives null both for a null pointer and for a view without the
// animating interface, so the language rows, for which getViewOfSection returns null, are passed
// over quietly.
void startSectionAnimation(kit::View *view)
{
    if (auto *section = dynamic_cast<SectionViewAnimating *>(view))
        section->startAnimation();
}

} // namespace

StatisticsProfileViewController::StatisticsProfileViewController()
    : userManager_(&UserManager::sharedManager()), rowMargin_(IOUtilitiesGlobals::getValueByDeviceForPad(18, 10))
{
}

// Deletes the overlay only when it sits outside this controller's own view. isViewLoaded() is
// tested before view() is called, and an overlay that lies inside the view is left to it.
StatisticsProfileViewController::~StatisticsProfileViewController()
{
    // The overlay lives in the home screen's view, which outlives this screen.
    if (coachMarkView_ && (!isViewLoaded() || !coachMarkView_->isDescendantOf(view()))) {
        coachMarkView_->removeFromSuperview();
        delete coachMarkView_.data();
    }
}

BrainMapView *StatisticsProfileViewController::wordsBrainMapView() const { return wordsBrainMapView_; }
// Null from resetViews until the next loadSections, as are the daily lesson view and the history
// chart. A refresh replaces these views, so look them up again rather than keeping the pointer
// across one.
StreakBubblesView *StatisticsProfileViewController::learningStreakBubblesView() const { return learningStreakBubblesView_; }
DailyLessonBubblesView *StatisticsProfileViewController::dailyLessonProgressBubblesView() const { return dailyLessonProgressBubblesView_; }
HistoryChartView *StatisticsProfileViewController::learningHistoryChartView() const { return learningHistoryChartView_; }
CoachMarkView *StatisticsProfileViewController::coachMarkView() const { return coachMarkView_; }

// ---- Home screen and life cycle ------------------------------------------------------------------

void StatisticsProfileViewController::tabBarViewDidAppear() { updateViews(); }

void StatisticsProfileViewController::tabBarViewDidDisappear() { resetViews(); }

void StatisticsProfileViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    loadViews();
}

// Refreshes only if this tab is the selected one; tabBarViewDidAppear refreshes without that test.
void StatisticsProfileViewController::viewDidAppear(bool animated)
{
    kit::ViewController::viewDidAppear(animated);
    if (isSelected_)
        updateViews();
}

void StatisticsProfileViewController::didReceiveMemoryWarning()
{
    kit::ViewController::didReceiveMemoryWarning();
    if (wordsBrainMapView_)
        wordsBrainMapView_->sendMemoryWarning();
}

// ---- Loading and refreshing ----------------------------------------------------------------------

void StatisticsProfileViewController::loadViews()
{
    // Setup must run once: a second pass would add another overlay to the host and register each
    // button's action twice.
    if (viewsLoaded_)
        return;
    viewsLoaded_ = true;
    view()->setFrame(QRectF(QPointF(), kit::Device::screenSize()));
    if (IOUtilitiesGlobals::isPhone4()) {
        QRectF frame = activityIndicatorViewLoading_->frame();
        frame.moveTop(197);
        activityIndicatorViewLoading_->setFrame(frame);
    }
    // The content stays hidden behind the loading indicator until the end of the first
    // updateViews, so half-filled sections are not seen.
    scrollViewContent_->setHidden(true);
    // One flag per entry of sectionViews_, under the same index. Until this line the list may be
    // empty, which is why the flag accessors check their range.
    viewedSections_ = QList<bool>(sectionViews_.size(), false);
    IOUtilities::setTapAction(labelTitle_, [this](kit::GestureRecognizer &) { onTitleTap(); });

    coachMarkView_ = CoachMarkView::view();
    // With a home screen the overlay goes into that screen's view, otherwise into this one. The
    // choice decides who has to remove it, see the destructor.
    kit::View *overlayHost = mainViewController_ ? mainViewController_->view() : view();
    overlayHost->addSubview(coachMarkView_);

    layoutContent();
    scrollViewContent_->setDelegate(this);
    const QSizeF screen = kit::Device::screenSize();
    QRectF scrollFrame = scrollViewContent_->frame();
    // This height is also the viewport that isEntirelyVisible measures against. With a screen 640
    // high, a header of 44 and a tab bar of 50, it is 546.
    scrollFrame.setHeight(screen.height() - headerHeight() - tabBarHeight_);
    scrollViewContent_->setFrame(scrollFrame);

    KVXUtilities::loadProfilePictureForUser(imageViewProfilePicture_, userManager_->currentUser(), 3);
    IOUtilities::setTapAction(viewProfilePictureWrapper_, [this](kit::GestureRecognizer &) { onProfilePictureTap(); });

    // The minimum track stretches between its rounded ends.
    progressSliderWordsBrainLessons_->setThumbImage(kit::Image::named(Util::getImageByDevice(kSliderThumb)).pixels());
    progressSliderWordsBrainLessons_->setMinimumTrackImage(kit::Image::named(Util::getImageByDevice(kSliderTrack)).pixels());
    progressSliderWordsBrainLessons_->setMaximumTrackTintColor(QColor(0, 0, 0, 51));

    languagesProgressViews_.clear();
    // Rows appear from two languages on, the same limit that reloadLanguagesProgressViews applies.
    if (startedTargetLanguagesIds_.size() >= 2)
        addLanguagesProgressViews();
    applyFonts();

    buttonSettings_->addTarget(this, [this](kit::Control *) { onSettingsTap(); }, kit::Control::TouchUpInside);
    buttonConnect_->addTarget(this, [this](kit::Control *) { onConnectTap(); }, kit::Control::TouchUpInside);
    createAccountButton_->addTarget(this, [this](kit::Control *) { onCreateAccountTap(); }, kit::Control::TouchUpInside);
    logInButton_->addTarget(this, [this](kit::Control *) { onLogInTap(); }, kit::Control::TouchUpInside);
}

void StatisticsProfileViewController::applyFonts()
{
    // Each label carries its own point size as a dynamic property. A label without that property
    // would yield 0, so new labels in these lists need it set.
    const auto sizeOf = [](const kit::Label *label) { return label->property(kFontSizeProperty).toDouble(); };
    for (kit::Label *label : std::as_const(labelsFontRegular_))
        label->setFont(KVXUtilities::regularFontWithSize(sizeOf(label)));
    for (kit::Label *label : std::as_const(labelsFontLight_))
        label->setFont(KVXUtilities::lightFontWithSize(sizeOf(label)));
    const double buttonFont = IOUtilitiesGlobals::getValueByDeviceForPad(18, 14);
    buttonConnect_->titleLabel()->setFont(KVXUtilities::lightFontWithSize(buttonFont));
    logInButton_->titleLabel()->setFont(KVXUtilities::lightFontWithSize(buttonFont));
}

// Stacks the sections without gaps in list order, keeping each one's height, and sizes the scroll
// content to the total. Heights of 200, 0 and 150 give tops of 0, 200 and 200, so a section of
// height 0 takes no room. Call it again whenever a section's height changes.
void StatisticsProfileViewController::layoutContent()
{
    double y = 0;
    for (kit::View *section : std::as_const(sectionViews_)) {
        QRectF frame = section->frame();
        frame.moveTop(y);
        section->setFrame(frame);
        // QRectF::bottom() is exactly top plus height, unlike QRect's, so the next section starts
        // flush.
        y = frame.bottom();
    }
    viewContent_->setFrame(QRectF(0, 0, kit::Device::screenSize().width(), y));
    scrollViewContent_->setContentSize(viewContent_->frame().size());
}

// Can be called repeatedly, and must follow loadViews, which creates the overlay and the section
// flags. The order matters: language rows, sections, texts, the map's hidden state, and the hint
// at the very end.
void StatisticsProfileViewController::updateViews()
{
    view()->setFrame(QRectF(QPointF(), kit::Device::screenSize()));
    // Only a base style for the button. updateProfileInfo, reached through loadSections below,
    // then adapts shadow, border and background to the login state; the corner radius is set
    // nowhere else.
    kit::Layer *connect = buttonConnect_->layer();
    connect->setCornerRadius(4);
    connect->setShadowRadius(1);
    connect->setShadowOpacity(0.3);
    connect->setShadowOffset(QSizeF(0, 1));
    connect->setShadowColor(Qt::black);

    // Comes before loadSections because a new number of rows changes that section's height and
    // shifts the frames below it, and those frames later decide whether a section counts as being
    // in view.
    reloadLanguagesProgressViews();
    loadSections();

    KVXUtilities::transitionWithLocalizedText(labelTitle_, QStringLiteral("TAB_BAR_STATISTICS"));
    IOUtilities::transitionWithText(labelDifficultyLevel_, Util::getDifficultyLevelName(userManager_->getDifficultyLevel()));
    IOUtilities::transitionWithText(labelLearningStreakBubblesTitle_,
                                    Util::uppercaseFirstLetter(MultiLang::localizedStringForKey(QStringLiteral("SLIDE_STREAK_DESC"))));
    KVXUtilities::transitionWithLocalizedText(labelDailyLessonProgressTitle_, QStringLiteral("DAILY_LESSON_PROGRESS"));
    KVXUtilities::transitionWithLocalizedText(labelLearningHistoryTitle_, QStringLiteral("INTRO_4_TITLE"));
    // The captions under the numbers take the numbers' plural forms.
    IOUtilities::transitionWithText(labelXpText_,
                                    MultiLang::localizedStringForCount(QStringLiteral("INTRO_5_SUBTITLE_POINTS_COUNT"), userManager_->getScore()));
    IOUtilities::transitionWithText(labelStreakText_,
                                    MultiLang::localizedStringForCount(QStringLiteral("SLIDE_STREAK_DESC_COUNT"), userManager_->getCurrentStreak()));
    IOUtilities::transitionWithText(labelLevelText_, MultiLang::localizedStringForKey(QStringLiteral("LARGE_LEVEL")).toLower());

    KVXUtilities::loadProfilePictureForUser(imageViewProfilePicture_, userManager_->currentUser(), 3);

    for (kit::ImageView *icon : {imageViewXpIcon_, imageViewStreakIcon_, imageViewLevelIcon_}) {
        // Half the width as radius turns a square icon background into a circle.
        icon->layer()->setCornerRadius(icon->frame().width() / 2);
        icon->setBackgroundColor(QColor(0, 0, 0, 51));
    }
    labelXpNumber_->setText(MultiLang::localizedNumber(userManager_->getScore()));
    labelStreakNumber_->setText(MultiLang::localizedNumber(userManager_->getCurrentStreak()));
    labelLevelNumber_->setText(MultiLang::localizedNumber(userManager_->getLevel()));

    if (isSelected_) {
        const int target = int(MultiLang::getTargetLanguage());
        // A catch-up already running keeps the section hidden; its continuation shows it again.
        if (catchUpRunning_ || Util::isTextResourcesNotComputedInTargetLanguage(target)) {
            setWordsBrainMapSectionHidden(true);
            if (!catchUpRunning_)
                startLearnedWordsCatchUp(target);
        } else {
            setWordsBrainMapSectionHidden(false);
        }
    }

    activityIndicatorViewLoading_->stopAnimating();
    activityIndicatorViewLoading_->setHidden(true);
    scrollViewContent_->setHidden(false);

    // Must come last: it reads the loading state settled above and needs the map that loadSections
    // has just built.
    showBrainDotCoachMarkIfNeeded();
}

// Computes on the background queue and returns to the main queue for everything that touches this
// object or its views. The language is captured by value, so the continuation can tell whether the
// learner has switched since.
void StatisticsProfileViewController::startLearnedWordsCatchUp(int targetLanguage)
{
    // Set before the work is queued, so that no refresh can slip in between and queue it again.
    catchUpRunning_ = true;
    qInfo("Statistics: computing the learned words of language %d", targetLanguage);
    // The computation may outlast the screen. The guarded pointer is only tested on the main
    // queue, where it is also used.
    QPointer<StatisticsProfileViewController> self(this);
    kit::DispatchQueue::background().async([self, targetLanguage] {
        Util::addLearnedTextResourcesForTargetLanguage(targetLanguage);
        kit::DispatchQueue::main().async([self, targetLanguage] {
            if (!self)
                return;
            self->catchUpRunning_ = false;
            // Words computed for a language the learner has left are not shown on its map.
            if (MultiLang::getTargetLanguage() == targetLanguage) {
                // The present map was created before the words were ready, so it is built anew
                // before the section is shown.
                self->addWordsBrainMap();
                self->setWordsBrainMapSectionHidden(false);
            }
            // The list of languages with computed words may have changed, which can add a row or
            // bring up the rows for the first time.
            self->reloadLanguagesProgressViews();
        });
    });
}

// The map is kept and merely reset, while the three other animated views are thrown away and built
// again by the next refresh. The language rows stay, so that reloadLanguagesProgressViews can
// update them in place.
void StatisticsProfileViewController::resetViews()
{
    if (wordsBrainMapView_)
        wordsBrainMapView_->resetView();
    for (int index : {StreakSection, DailyLessonSection, HistorySection})
        clearSection(index);
}

// Every section built here starts again as not viewed, so its animation can play once more. The
// map is in place on return, whereas the other three arrive through the fade in transitionView.
void StatisticsProfileViewController::loadSections()
{
    addWordsBrainMap();
    addLearningStreakBubbles();
    addDailyLessonProgressBubbles();
    addLearningHistoryChart();
    updateProfileInfo();
    // The rows' figures: reloadLanguagesProgressViews, just before, has read them.
}

// ---- Sections ---------------------------------------------------------------------------------------

bool StatisticsProfileViewController::isSectionViewed(int index) const
{
    // An index out of range, or a call before loadViews has sized the list, counts as not viewed.
    return index >= 0 && index < viewedSections_.size() && viewedSections_[index];
}

void StatisticsProfileViewController::setSectionViewed(int index, bool viewed)
{
    if (index >= 0 && index < viewedSections_.size())
        viewedSections_[index] = viewed;
}

bool StatisticsProfileViewController::isSectionInView(int index) const
{
    // Section frames can be compared with the scroll offset directly because layoutContent places
    // the content view at the origin.
    return index >= 0 && index < sectionViews_.size() && isEntirelyVisible(sectionViews_[index]->frame());
}

bool StatisticsProfileViewController::isSubsectionInView(const kit::View *view) const
{
    // For views nested deeper than a section: the frame is first expressed relative to the scroll
    // view. A null view is never in view.
    return view && isEntirelyVisible(IOUtilities::getAbsoluteFrameInView(view, scrollViewContent_));
}

// True only if the whole frame fits in the viewport. With an offset of 300 and a viewport 500
// high, a frame at y 350 and 200 high has top 50 and ends at 250, so it passes; one at y 650 ends
// at 550 and fails. A frame taller than the viewport can never pass.
bool StatisticsProfileViewController::isEntirelyVisible(const QRectF &frameInContent) const
{
    const double top = frameInContent.y() - scrollViewContent_->contentOffset().y();
    return top >= 0 && top + frameInContent.height() <= scrollViewContent_->frame().height();
}

kit::View *StatisticsProfileViewController::getViewOfSection(int index) const
{
    switch (index) {
    case BrainMapSection:
        return wordsBrainMapView_;
    case StreakSection:
        return learningStreakBubblesView_;
    case DailyLessonSection:
        return dailyLessonProgressBubblesView_;
    case HistorySection:
        return learningHistoryChartView_;
    // The language rows have no single view of their own, so their index gives null.
    default:
        return nullptr;
    }
}

// The casts are unchecked: the caller has to pass a view of the type that belongs to the index, or
// null to forget the present one. Nothing is deleted here.
void StatisticsProfileViewController::replaceSectionView(int index, kit::View *view)
{
    switch (index) {
    case BrainMapSection:
        wordsBrainMapView_ = static_cast<BrainMapView *>(view);
        break;
    case StreakSection:
        learningStreakBubblesView_ = static_cast<StreakBubblesView *>(view);
        break;
    case DailyLessonSection:
        dailyLessonProgressBubblesView_ = static_cast<DailyLessonBubblesView *>(view);
        break;
    case HistorySection:
        learningHistoryChartView_ = static_cast<HistoryChartView *>(view);
        break;
    default:
        break;
    }
}

void StatisticsProfileViewController::clearSection(int index)
{
    kit::View *current = getViewOfSection(index);
    // The pointer is cleared before the view is discarded. A fade still running for that view then
    // finds it is no longer current and stops.
    replaceSectionView(index, nullptr);
    IOUtilities::discard(current);
}

void StatisticsProfileViewController::setWordsBrainMapSectionHidden(bool hidden)
{
    // Repeating the present state does nothing, so the indicator is not restarted by each refresh.
    if (hidden == isWordsBrainMapLoading_)
        return;
    // Both hints read this flag and hold back while the map is hidden.
    isWordsBrainMapLoading_ = hidden;
    if (hidden)
        indicatorViewWordsBrainMapComputing_->startAnimating();
    else
        indicatorViewWordsBrainMapComputing_->stopAnimating();
    indicatorViewWordsBrainMapComputing_->setHidden(!hidden);
    for (kit::View *view : std::as_const(wordsBrainMapViews_))
        view->setHidden(hidden);
}

void StatisticsProfileViewController::addWordsBrainMap()
{
    clearSection(BrainMapSection);
    // Although the map starts animating at once, it still counts as not viewed; onScrollEnd needs
    // that to notice it coming into view and to offer the slider hint.
    setSectionViewed(BrainMapSection, false);
    // Sized from the background's bounds, since the map is placed inside it as a subview.
    BrainMapView *map = BrainMapView::viewWithSize(viewWordsBrainMapBackground_->bounds().size());
    map->setParentView(view());
    map->setParentHeaderView(viewHeader_);
    map->setParentContentView(scrollViewContent_);
    map->setParentLessonsProgressSlider(progressSliderWordsBrainLessons_);
    map->setParentProgressLabelsView(progressLabelsView_);
    map->setIsFromStatistics(true);
    map->createWordCloud();
    viewWordsBrainMapBackground_->addSubview(map);
    wordsBrainMapView_ = map;
    map->startAnimation();
}

void StatisticsProfileViewController::addLearningStreakBubbles()
{
    // The bubbles get the host's bounds, as do the lesson view and the chart below, because
    // transitionView adds each as a child of that host.
    auto *bubbles = new StreakBubblesView(viewLearningStreakBubbles_->bounds());
    bubbles->buildWithBubblesCount(7);
    labelStreakRecord_->setText(QStringLiteral("%1 %2").arg(MultiLang::localizedStringForKey(QStringLiteral("STATISTICS_RECORD")))
                                    .arg(userManager_->getRecordStreak()));
    transitionView(bubbles, StreakSection, viewLearningStreakBubbles_);
}

void StatisticsProfileViewController::addDailyLessonProgressBubbles()
{
    transitionView(new DailyLessonBubblesView(viewDailyLessonProgressBubbles_->bounds()), DailyLessonSection,
                   viewDailyLessonProgressBubbles_);
}

void StatisticsProfileViewController::addLearningHistoryChart()
{
    transitionView(new HistoryChartView(viewLearningHistoryChart_->bounds()), HistorySection, viewLearningHistoryChart_);
}

// Swaps a section's content in two fades. The host fades out with the old view still in it, the
// old view is discarded and the new one unhidden while nothing can be seen, then the host fades
// in. Only after that may the section's own animation start.
void StatisticsProfileViewController::transitionView(kit::View *view, int section, kit::View *host)
{
    setSectionViewed(section, false);
    // Stored at once rather than after the fade: being the current view is what both callbacks
    // check to learn whether they are still wanted.
    replaceSectionView(section, view);
    // The new view waits hidden in its host, which owns it from now on.
    view->setHidden(true);
    host->addSubview(view);
    QPointer<StatisticsProfileViewController> self(this);
    QPointer<kit::View> incoming(view);
    IOUtilities::transitionWithDuration(host, kSectionFadeDuration, [host] { host->setAlpha(0); }, [self, incoming, section, host](bool) {
        // A later refresh replaced the view meanwhile: its own transition finishes the host.
        if (!self || !incoming || self->getViewOfSection(section) != incoming)
            return;
        if (section != LanguagesSection) {
            // Works on a copy, since discarding changes the host's children. It also clears up
            // after overtaken refreshes: if views A, B and C are added in quick succession, the
            // callbacks of A and B return early and that of C removes both.
            const std::vector<kit::View *> old = host->subviews();
            for (kit::View *subview : old)
                if (subview != incoming)
                    IOUtilities::discard(subview);
        }
        incoming->setHidden(false);
        IOUtilities::transitionWithDuration(host, kSectionFadeDuration, [host] { host->setAlpha(1); }, [self, incoming, section](bool) {
            // A section outside the viewport keeps its flag false, so onScrollEnd starts the
            // animation when it is scrolled into view.
            if (!self || !incoming || self->getViewOfSection(section) != incoming || !self->isSectionInView(section))
                return;
            self->setSectionViewed(section, true);
            startSectionAnimation(incoming);
        });
    });
}

// ---- Scrolling and hints ----------------------------------------------------------------------------

void StatisticsProfileViewController::scrollViewDidEndDragging(kit::ScrollView *, bool decelerate)
{
    // If the content keeps gliding, scrollViewDidEndDecelerating reports the end instead, so each
    // scroll is handled once, at its final offset.
    if (!decelerate)
        onScrollEnd();
}

void StatisticsProfileViewController::scrollViewDidEndDecelerating(kit::ScrollView *) { onScrollEnd(); }

// Looks at the sections not yet viewed and starts those now entirely visible. Once flagged, a
// section is skipped until it is rebuilt.
void StatisticsProfileViewController::onScrollEnd()
{
    for (int index = 0; index < sectionViews_.size(); ++index) {
        if (isSectionViewed(index))
            continue;
        const bool visible = isSectionInView(index);
        if (visible) {
            setSectionViewed(index, true);
            // The brain map animates from its creation.
            if (index != BrainMapSection)
                startSectionAnimation(getViewOfSection(index));
        }
        // Runs after every scroll until the map has been seen in full, including the pass that
        // first finds it visible. A false argument still matters on small phones, where the hint
        // has a looser condition.
        if (index == BrainMapSection)
            considerBrainSliderCoachMark(visible);
    }
}

void StatisticsProfileViewController::showBrainDotCoachMarkIfNeeded()
{
    // startedShow() keeps the two hints from taking over the shared overlay from each other.
    if (!isSelected_ || !coachMarkView_ || coachMarkView_->startedShow())
        return;
    CoachMark mark = CoachMark::getCoachMarkById(kBrainDotCoachMark);
    // The hint requires the content to be scrolled to the top, with the map present and not hidden
    // by a running computation.
    if (mark.done() || scrollViewContent_->contentOffset().y() > 0 || isWordsBrainMapLoading_ || !wordsBrainMapView_)
        return;
    QPointer<BrainMapDotButton> dot = wordsBrainMapView_->getFirstDotButton();
    if (dot && !dot->isLoaded()) {
        // The dot counts its words off the main thread: decide once it knows them.
        QPointer<StatisticsProfileViewController> self(this);
        // The whole method runs again later instead of going on from here, because by then the
        // learner may have scrolled, left the tab or seen the other hint.
        dot->whenLoaded([self] {
            if (self)
                self->showBrainDotCoachMarkIfNeeded();
        });
        return;
    }
    // With no dot, or one of size 0, there is nothing to point at. The mark is not set as done, so
    // a later refresh can try again.
    if (!dot || dot->initialSize() <= 0)
        return;
    // Clears what the slider hint may have left behind, such as its target frame and padding; the
    // padding is set again here only on pads.
    coachMarkView_->resetProperties();
    coachMarkView_->setCoachMarkType(CoachMarkView::Tap);
    coachMarkView_->setTargetView(dot);
    if (IOUtilitiesGlobals::isPad())
        coachMarkView_->setTargetPadding(8);
    // Half the width as radius makes the highlight round, matching the dot.
    coachMarkView_->setTargetCornerRadius(dot->frame().width() / 2);
    coachMarkView_->setTargetDescription(MultiLang::localizedStringForKey(QStringLiteral("COACHMARK_BRAIN_DOT")));
    QPointer<CoachMarkView> overlay = coachMarkView_;
    // The lambda is mutable because it changes its own copy of the mark. If the hint ends without
    // being completed, the mark stays open and the hint can appear again. Overlay and dot are
    // guarded, as a refresh can replace the map in the meantime.
    coachMarkView_->showWithDelay(0, {}, {}, [overlay, dot, mark](bool completed) mutable {
        if (!completed)
            return;
        if (overlay)
            overlay->hide();
        // Passes the tap on, so that completing the hint also does what tapping the dot itself
        // does.
        if (dot)
            dot->sendActionsForControlEvents(kit::Control::TouchUpInside);
        mark.setDone(true);
        mark.saveObject();
    });
}

void StatisticsProfileViewController::considerBrainSliderCoachMark(bool sectionJustVisible)
{
    if (!coachMarkView_ || coachMarkView_->startedShow() || isWordsBrainMapLoading_)
        return;
    CoachMark mark = CoachMark::getCoachMarkById(kBrainSliderCoachMark);
    if (mark.done())
        return;
    const bool phone4 = IOUtilitiesGlobals::isPhone4() && !IOUtilitiesGlobals::isPad();
    ProgressSlider *slider = progressSliderWordsBrainLessons_;
    // Normally the whole section must have come into view. On the small phone it is enough that
    // the progress labels and the slider are both entirely visible.
    if (!sectionJustVisible && !(phone4 && isSubsectionInView(progressLabelsView_) && isSubsectionInView(slider)))
        return;
    // The highlight is as high as the slider's thumb, not its frame, and the radius of half that
    // height rounds its ends. A thumb 30 high gives 30 and a radius of 15, or 28 and 14 on the
    // small phone.
    double height = kit::Image::named(Util::getImageByDevice(kSliderThumb)).size().height();
    QRectF target = slider->frame().translated(0, -1);
    if (phone4)
        height -= 2;
    if (IOUtilitiesGlobals::isPad())
        target.translate(0, -9);
    target.setHeight(height);
    coachMarkView_->resetProperties();
    coachMarkView_->setCoachMarkType(CoachMarkView::Slide);
    coachMarkView_->setTargetView(slider);
    coachMarkView_->setTargetFrame(target);
    coachMarkView_->setTargetPadding(4);
    coachMarkView_->setTargetCornerRadius(height / 2);
    coachMarkView_->setTargetDescription(MultiLang::localizedStringForKey(QStringLiteral("COACHMARK_BRAIN_SLIDER")));
    QPointer<CoachMarkView> overlay = coachMarkView_;
    QPointer<ProgressSlider> guardedSlider(slider);
    // Moves the real slider along with the gesture made on the overlay. The event is sent
    // explicitly so that the slider's listeners follow as they would in a normal drag.
    const auto progress = [guardedSlider](double fraction) {
        if (!guardedSlider)
            return;
        guardedSlider->setValue(fraction);
        guardedSlider->sendActionsForControlEvents(kit::Control::ValueChanged);
    };
    // Runs for a completed and for an abandoned gesture, but only a completed one hides the
    // overlay and saves the mark. The release event depends on the distance: with a recorded
    // progress of 0.4, letting go at 0.55 sends it, letting go at 0.45 does not.
    const auto completion = [overlay, guardedSlider, mark](bool completed) mutable {
        if (completed) {
            if (overlay)
                overlay->hide();
            mark.setDone(true);
            mark.saveObject();
        }
        // Released away from its recorded progress: the map animates back to it.
        if (guardedSlider && std::abs(guardedSlider->value() - guardedSlider->getInitialProgress()) > 0.1)
            guardedSlider->sendActionsForControlEvents(completed ? kit::Control::TouchUpInside : kit::Control::TouchUpOutside);
    };
    coachMarkView_->showWithDelay(0, {}, progress, completion);
}

// ---- Per-language rows ------------------------------------------------------------------------------

void StatisticsProfileViewController::reloadLanguagesProgressViews()
{
    // Kept before the list is overwritten, to tell below whether the languages or their order have
    // changed.
    const QStringList previous = startedTargetLanguagesIds_;
    startedTargetLanguagesIds_ = MultiLang::getStartedAndTextResourcesComputedTargetLanguages();
    const qsizetype count = startedTargetLanguagesIds_.size();
    // The same languages keep their rows with their figures read again: rows made anew would look
    // the same and cost a few milliseconds each.
    if (count >= 2 && startedTargetLanguagesIds_ == previous && languagesProgressViews_.size() == count) {
        updateLanguagesProgressViews();
        return;
    }
    const double rowHeight = ProgressLabelsView::getSize();
    kit::View *container = sectionViews_[LanguagesSection];
    QRectF frame = container->frame();
    // Each row takes its height plus a margin above and below. Three languages with rows of 60 and
    // a margin of 10 need 3 * 60 + 3 * 2 * 10 = 240. Below two languages the height is 0 and the
    // section disappears from the stack.
    frame.setHeight(count >= 2 ? count * rowHeight + count * 2 * rowMargin_ : 0);
    container->setFrame(frame);
    layoutContent();
    // These pointers refer to views inside the container, which is emptied in either branch below,
    // so they are dropped first.
    languagesProgressViews_.clear();
    if (count >= 2)
        addLanguagesProgressViews();
    else
        IOUtilities::empty(container);
}

// Rebuilds all rows from startedTargetLanguagesIds_. The container must already have its final
// width, as the rings are laid out to it.
void StatisticsProfileViewController::addLanguagesProgressViews()
{
    kit::View *container = sectionViews_[LanguagesSection];
    IOUtilities::empty(container);
    languagesProgressViews_.clear();
    const double rowHeight = ProgressLabelsView::getSize();
    for (int i = 0; i < startedTargetLanguagesIds_.size(); ++i) {
        ProgressLabelsView *rings = ProgressLabelsView::view(container->bounds().width());
        rings->setLanguage(startedTargetLanguagesIds_[i].toInt());
        rings->build();
        rings->setToInitialProgresses();
        // The offset follows the same sum as the section height: with rows of 60 and a margin of
        // 10, row 1 starts at 80 and row 2 at 160.
        auto *row = new kit::View(QRectF(0, i * rowHeight + i * 2 * rowMargin_, rings->frame().width(), rings->frame().height() + 2 * rowMargin_));
        // Every second row gets a faint white tint, about 10 percent opaque, to set neighbours
        // apart.
        if (i % 2 == 1)
            row->setBackgroundColor(QColor(255, 255, 255, 26));
        // Moves the rings down by one margin inside the row, leaving the other margin below them.
        rings->setFrame(QRectF(QPointF(0, rowMargin_), rings->frame().size()));
        row->addSubview(rings);
        container->addSubview(row);
        languagesProgressViews_ << rings;
    }
}

void StatisticsProfileViewController::updateLanguagesProgressViews()
{
    // The figures are read again before the rings are set to them; the views and their layout stay
    // as they are.
    for (ProgressLabelsView *rings : std::as_const(languagesProgressViews_)) {
        rings->updateInitialValues();
        rings->setToInitialProgresses();
    }
}

// ---- Profile and account --------------------------------------------------------------------------

void StatisticsProfileViewController::updateProfileInfo()
{
    // The same button serves both login states, so each branch has to undo what the other has set:
    // the border drawn for a logged-in user is removed with width 0, and the shadow is switched
    // off and on through its opacity.
    kit::Layer *connect = buttonConnect_->layer();
    if (userManager_->isUserLoggedInDoviri()) {
        const User *user = userManager_->currentUser();
        // A missing user object gives an empty name instead of a null access.
        labelUserName_->setText(user ? user->name() : QString());
        connect->setBackgroundColor(Qt::transparent);
        connect->setShadowOpacity(0);
        IOUtilities::setBorderWithColor(buttonConnect_, QColor(255, 255, 255, 153));
        buttonConnect_->setTitle(MultiLang::localizedStringForKey(QStringLiteral("SETTING_SIGNOUT")));
        logInButton_->setHidden(true);
    } else {
        labelUserName_->setText(MultiLang::localizedStringForKey(QStringLiteral("NOT_CONNECTED")));
        connect->setShadowRadius(1);
        connect->setShadowOpacity(0.3);
        connect->setShadowOffset(QSizeF(0, 1));
        connect->setShadowColor(Qt::black);
        connect->setBackgroundColor(KVXUtilities::getVeryDarkGreenColor());
        connect->setBorderWidth(0);
        buttonConnect_->setTitle(MultiLang::localizedStringForKey(QStringLiteral("LOGIN_POPUP_CREATE_ACCOUNT")));
        logInButton_->setTitle(MultiLang::localizedStringForKey(QStringLiteral("LOGIN_POPUP_LOGIN")));
        logInButton_->setHidden(false);
    }
}

// Only the profile area changes right away; the sections keep their figures until the next
// updateViews.
void StatisticsProfileViewController::didLogIn() { updateProfileInfo(); }

void StatisticsProfileViewController::didSignUp() { updateProfileInfo(); }

void StatisticsProfileViewController::onTitleTap() { scrollViewContent_->setContentOffset(QPointF(0, 0), true); }

void StatisticsProfileViewController::onSettingsTap() { presentViewController(std::make_shared<SettingsViewController>(), true); }

void StatisticsProfileViewController::onProfilePictureTap()
{
    if (userManager_->isUserLoggedInDoviri()) {
        presentViewController(std::make_shared<ProfileViewController>(), true);
        return;
    }
    // Without a login there is no profile to open, so the picture leads to signing up.
    showAccountViewControllerWithSignUp(true);
}

// One button with two roles, matching the title set in updateProfileInfo: it creates an account
// when logged out and signs out when logged in.
void StatisticsProfileViewController::onConnectTap()
{
    if (!userManager_->isUserLoggedInDoviri()) {
        connectInDoviriWithSignUp(true);
        return;
    }
    FirstRunScreen::signOutFrom(this, mainViewController_ ? mainViewController_.data() : nullptr);
}

void StatisticsProfileViewController::onCreateAccountTap() { connectInDoviriWithSignUp(true); }

void StatisticsProfileViewController::onLogInTap() { connectInDoviriWithSignUp(false); }

void StatisticsProfileViewController::connectInDoviriWithSignUp(bool signUp) { AccountViewController::connectInDoviri(this, this, signUp); }

void StatisticsProfileViewController::showAccountViewControllerWithSignUp(bool signUp) { AccountViewController::presentOver(this, this, signUp); }
