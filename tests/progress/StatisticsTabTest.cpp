// The statistics tab on the built sample course and a migrated user database: section entrances
// only for sections entirely on screen, the two hints, the per-language rows, the learned-words
// catch-up run once at a time, the title tap, the log-out and leaving the tab; screenshots on every
// device class (set ZENTRA_SCREENSHOT_DIR to keep the PNGs).
#include "server/ServerTestSupport.h"
#include "support/Deadline.h"
#include "support/Devices.h"
#include "support/LogCapture.h"
#include "support/Screenshots.h"

#include "progress/BrainMapDotButton.h"
#include "progress/ScoreLog.h"
#include "progress/views/BrainMapView.h"
#include "progress/views/DailyLessonBubblesView.h"
#include "progress/views/HistoryChartView.h"
#include "progress/views/ProgressLabel.h"
#include "progress/views/ProgressLabelsView.h"
#include "progress/views/ProgressSlider.h"
#include "progress/views/StatisticsProfileViewController.h"
#include "progress/views/StreakBubblesView.h"
#include "server/Profile.h"
#include "server/User.h"
#include "server/screens/AccountViewController.h"
#include "settings/SettingsViewController.h"
#include "shell/CoachMarkView.h"
#include "shell/FirstRunScreen.h"
#include "shell/onboarding/StartChooseLangViewController.h"
#include "store/CoachMark.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/screens/AlertView.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/testing/Driver.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace {

using Device = kit::Device::Class;
using Screen = StatisticsProfileViewController;
// Height given to setTabBarHeight in open(). The first-view test relies on the scroll view ending
// this many points above the window's bottom edge.
constexpr double kTabBar = 49;

// Counts the rows the query returns, so a query must yield one row per thing counted. With GROUP
// BY and HAVING COUNT(*) > 1 a row is a duplicated group, and 0 means that nothing is stored
// twice.
int countOf(const QString &sql)
{
    return int(ZivSQLiteHelper::readFromDBForUser(true, SQLStatement{sql, {}}).size());
}

// Fixture that owns one window and one screen per opening. A test first stores its lessons,
// profile and hint flags, then calls open(), and from there moves time by hand through clock_;
// data stored after open() shows once the screen is refreshed.
class StatisticsTab : public servertest::ServerTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        servertest::ServerTest::SetUp();
        // The current device class is global and open() changes it, so the value found here is
        // kept for TearDown to put back.
        savedDevice_ = kit::Device::current();
        kit::Device::setCurrent(Device::Phone);
        Util::setTutorialCompleted(true);
        // The hints' overlay takes the touches; the tests of a hint bring it back.
        setDone(Screen::kBrainDotCoachMark);
        setDone(Screen::kBrainSliderCoachMark);
    }
    // The order matters: the catch-up is awaited while the screen still exists, the screen and
    // window go next, the clock then runs a second with the base fixture still up, and the base
    // tear-down comes last.
    void TearDown() override
    {
        // The provider is static, so one installed by a test would otherwise still answer in the
        // tests after it.
        DailyLessonBubblesView::setLatestCompletedLessonsProvider(nullptr);
        Util::setInternetConnectionActive(false);
        // waitForCatchUp reads the screen, and a test that stopped before open() has none.
        if (screen_)
            waitForCatchUp();
        screen_.reset();
        window_.reset();
        clock_.advance(1);
        kit::Device::setCurrent(savedDevice_);
        servertest::ServerTest::TearDown();
    }

    // Stores the completion alone and computes no words, which leaves the language with work for
    // the screen's catch-up. A failed ASSERT in this helper ends the helper, not the calling test.
    static void finishLesson(int lesson, int language)
    {
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO lesson_complete (lesson_id, finished_count, target_language_id) VALUES (?, 1, ?)"), {lesson, language}}));
    }
    // Finished lessons of the language whose learned words are already computed.
    static void learnLessons(int language, std::initializer_list<int> lessons)
    {
        for (int lesson : lessons)
            finishLesson(lesson, language);
        // One computation after the loop covers all the lessons just inserted, so a screen opened
        // next finds nothing to catch up in this language.
        ASSERT_TRUE(Util::addLearnedTextResourcesForTargetLanguage(language));
    }
    // Saves the hint's flag in the store, where the tests also read it back. It has to be set
    // before the screen decides on the hint; passing false lets a hint appear that SetUp had
    // silenced.
    static void setDone(int coachMark, bool done = true)
    {
        CoachMark mark = CoachMark::getCoachMarkById(coachMark);
        mark.setDone(done);
        ASSERT_TRUE(mark.saveObject());
    }
    // Makes a German profile current; difficulty and level are fixed because no test here varies
    // them. The streak's date comes from the shared clock, so it agrees with the time the screen
    // sees.
    static void setProfile(int score, int streak, int record)
    {
        Profile profile;
        profile.setTargetLanguage(LanguageTable::kGerman);
        profile.setDifficultyLevel(1);
        profile.setScore(score);
        profile.setLevel(3);
        profile.setStreakCount(streak);
        profile.setStreakRecord(record);
        profile.setStreakDate(kit::Clock::shared().currentDateTime());
        UserManager::sharedManager().setCurrentProfile(profile);
    }

    // The tab as the window's root, selected, after its first refresh; `beforeShown` runs on the
    // loaded screen before it appears.
    void open(Device device = Device::Phone, const std::function<void()> &beforeShown = {})
    {
        // The device class is set before the window and the screen are made, so both are built for
        // the same device.
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        screen_ = std::make_shared<Screen>();
        // Tab bar height and selection are in place before view() loads the screen, as the first
        // layout and refresh come after them.
        screen_->setTabBarHeight(kTabBar);
        screen_->setIsSelected(true);
        // Asking for the view loads it, so that beforeShown can already reach child views such as
        // the scroll view.
        screen_->view();
        if (beforeShown)
            beforeShown();
        window_->setRootViewController(screen_);
        window_->makeKeyAndVisible();
        // A step of zero lets work that is already due run without moving time, so the section
        // fades are still ahead when open() returns.
        clock_.advance(0);
    }
    // Lets the running catch-up end and its continuation run on the main queue.
    void waitForCatchUp() { ASSERT_TRUE(settleOn(clock_, [&] { return !screen_->isLearnedWordsCatchUpRunning(); })); }
    // Ends the section fades (the map's frames, read on worker threads, arrive first).
    void endSectionFades() { advance(clock_, 2 * Screen::kSectionFadeDuration + 0.01); }
    // Real drags of the content (at most 250 points each) that end still, so the end-of-drag event
    // runs; a drag that still decelerates is followed to its end.
    void scrollBy(double dy)
    {
        kit::testing::Driver driver(*window_);
        kit::ScrollView *scroll = screen_->scrollViewContent();
        // A positive dy moves further down the content. 600 becomes drags of 250, 250 and 100, and
        // -300 becomes -250 and -50; a rest of half a point or less is dropped.
        while (std::abs(dy) > 0.5) {
            const double step = std::clamp(dy, -250.0, 250.0);
            // The finger starts at the end that leaves it room to travel. In a view 400 high, a
            // step of 250 runs from 340 up to 90, and a step of -250 from 40 down to 290.
            const double y = step > 0 ? scroll->bounds().height() * 0.85 : scroll->bounds().height() * 0.1;
            // The scroll view's own coordinates move with its content, so the offset is added to
            // reach a point on the visible part before converting to the window's coordinates.
            const QPointF from = scroll->convertPoint(QPointF(scroll->bounds().width() / 2, y + scroll->contentOffset().y()), nullptr);
            driver.touchDown(from);
            // Twenty moves of 0.02 seconds make a drag of 0.4 seconds; a full step advances 12.5
            // points per move.
            for (int i = 1; i <= 20; ++i) {
                driver.touchMove(from - QPointF(0, step * i / 20));
                clock_.advance(0.02);
            }
            clock_.advance(0.3); // the finger rests: no velocity left when it lifts
            driver.touchUp(from - QPointF(0, step));
            // The cap of 600 frames is ten seconds of test time, so a deceleration that does not
            // end cannot hang the test.
            for (int frames = 0; scroll->isDecelerating() && frames < 600; ++frames)
                clock_.advance(1.0 / 60);
            // What is subtracted is the distance asked for, not the distance the content moved, so
            // the loop also ends when the content has reached its edge.
            dy -= step;
        }
    }
    // Scrolls so that the section's container ends at the bottom of the scroll view.
    void scrollSectionIntoView(int section)
    {
        // The frame is in content coordinates. A section ending at 900 in a view 500 high needs
        // offset 400, so from offset 150 the drag is 250. For a section near the top the wanted
        // offset can be negative, and the content then comes to rest at its top.
        const QRectF frame = screen_->sectionViews()[section]->frame();
        const double wanted = frame.bottom() - screen_->scrollViewContent()->frame().height();
        scrollBy(wanted - screen_->scrollViewContent()->contentOffset().y());
    }

    Device savedDevice_ = Device::Phone;
    std::unique_ptr<kit::Window> window_;
    // Shared, because the window receives the same screen as its root controller; the tests keep
    // using this pointer after the window's root may have changed.
    std::shared_ptr<Screen> screen_;
};

// ---- Section entrances -----------------------------------------------------------------------------

TEST_F(StatisticsTab, AtAScrollEndOnlySectionsEntirelyOnScreenMakeTheirEntrance)
{
    learnLessons(LanguageTable::kGerman, {11, 12});
    setProfile(120, 4, 9);
    open();
    // The fades must be over first: a visible section is not marked as viewed during its fade
    // either, so an earlier check would prove nothing about its position.
    endSectionFades();
    // The phone's first screen holds the profile; the streak strip starts below its fold.
    ASSERT_FALSE(screen_->isSectionInView(Screen::StreakSection));
    EXPECT_FALSE(screen_->isSectionViewed(Screen::StreakSection));
    EXPECT_FALSE(screen_->learningStreakBubblesView()->isAnimating());

    scrollSectionIntoView(Screen::StreakSection);
    ASSERT_TRUE(screen_->isSectionInView(Screen::StreakSection));
    EXPECT_TRUE(screen_->isSectionViewed(Screen::StreakSection));
    EXPECT_TRUE(screen_->learningStreakBubblesView()->isAnimating()) << "the strip's entrance started";
    // Whether these two sections fit beside the strip depends on the layout, so the test compares
    // the two answers instead of expecting a fixed one.
    for (int section : {Screen::DailyLessonSection, Screen::HistorySection})
        EXPECT_EQ(screen_->isSectionViewed(section), screen_->isSectionInView(section)) << section;
    EXPECT_FALSE(screen_->isSectionInView(Screen::ProfileSection)) << "scrolled off the top";
}

// A refresh builds new section views and clears their viewed state. The sections fade out and in
// again, and the entrance has to wait for the end of both fades even though the section is on
// screen all along.
TEST_F(StatisticsTab, ARefreshStartsAVisibleSectionOnlyOnceItsFadeInHasEnded)
{
    learnLessons(LanguageTable::kGerman, {11});
    setProfile(50, 3, 3);
    open();
    endSectionFades();
    scrollSectionIntoView(Screen::StreakSection);
    ASSERT_TRUE(screen_->isSectionInView(Screen::StreakSection));

    screen_->updateViews();
    // Read after updateViews, because the refresh replaces the strip and an earlier pointer would
    // be the old one.
    StreakBubblesView *fresh = screen_->learningStreakBubblesView();
    EXPECT_FALSE(screen_->isSectionViewed(Screen::StreakSection)) << "a new view has not made its entrance";
    // This stops 0.02 seconds before the two fades end, and the next step of 0.04 lands 0.02 after
    // it, so the start of the entrance is pinned to that moment.
    clock_.advance(2 * Screen::kSectionFadeDuration - 0.02);
    EXPECT_FALSE(screen_->isSectionViewed(Screen::StreakSection));
    EXPECT_FALSE(fresh->isAnimating());
    clock_.advance(0.04);
    EXPECT_TRUE(screen_->isSectionViewed(Screen::StreakSection));
    EXPECT_TRUE(fresh->isAnimating());
    EXPECT_EQ(screen_->viewLearningStreakBubbles()->subviews().size(), 1u) << "the old strip left its host";
    EXPECT_DOUBLE_EQ(screen_->viewLearningStreakBubbles()->alpha(), 1.0);
}

// ---- The brain-dot hint ----------------------------------------------------------------------------

struct DotHintCase
{
    const char *name;
    bool done;
    bool scrolledDown;
    bool computing;   // a finished lesson still waits for its words
    bool words;       // the first dot holds words
    bool shown;
};

// Runs the hint's test once per row of conditions, on top of the shared fixture.
class DotHint : public StatisticsTab, public ::testing::WithParamInterface<DotHintCase> {};

// Builds the state the row describes, opens the tab and checks whether the overlay started, and if
// so that it is a tap hint aimed at the first dot.
TEST_P(DotHint, ShowsOnlyWhenEveryConditionHolds)
{
    const DotHintCase &row = GetParam();
    if (row.words)
        learnLessons(LanguageTable::kGerman, {11, 12, 13});
    // This comes after learnLessons, which computes the words of the whole language; a lesson
    // finished before it would no longer be waiting.
    if (row.computing)
        finishLesson(21, LanguageTable::kGerman);
    setDone(Screen::kBrainDotCoachMark, row.done);
    // The offset is set on the loaded screen before it appears, since the hint is decided as the
    // tab is shown; scrolling after open() would be too late to prevent it.
    open(Device::Phone, [&] {
        if (row.scrolledDown)
            screen_->scrollViewContent()->setContentOffset(QPointF(0, 120));
    });
    // Confirms that the offset survived the first layout, so that the scrolled row tests what it
    // claims.
    ASSERT_EQ(screen_->scrollViewContent()->contentOffset().y() > 0, row.scrolledDown);
    BrainMapDotButton *dot = screen_->wordsBrainMapView()->getFirstDotButton();
    // The dot's size is compared once it has loaded, so the wait has to come before the check of
    // the words.
    ASSERT_TRUE(settleOn(clock_, [&] { return dot->isLoaded(); }));
    ASSERT_EQ(dot && dot->initialSize() > 0, row.words) << "the fixture's first dot";
    CoachMarkView *overlay = screen_->coachMarkView();
    EXPECT_EQ(overlay->startedShow(), row.shown);
    if (row.shown) {
        EXPECT_EQ(overlay->coachMarkType(), CoachMarkView::Tap);
        EXPECT_EQ(overlay->targetView(), dot);
        // Half the width as corner radius makes the overlay's opening a circle around the round
        // dot.
        EXPECT_DOUBLE_EQ(overlay->targetCornerRadius(), dot->frame().width() / 2);
    }
}

// The first row meets all conditions, and the others differ from it in one field each, so a
// failure names the condition that was ignored.
INSTANTIATE_TEST_SUITE_P(Conditions, DotHint, ::testing::Values(
    DotHintCase{"all_hold", false, false, false, true, true},
    DotHintCase{"already_done", true, false, false, true, false},
    DotHintCase{"scrolled_down", false, true, false, true, false},
    DotHintCase{"words_computing", false, false, true, true, false},
    DotHintCase{"first_dot_empty", false, false, false, false, false}),
    [](const auto &row) { return std::string(row.param.name); });

// The tap lands on the dot while the overlay lies above it, so this covers both the touch being
// passed through and the hint being saved as done.
TEST_F(StatisticsTab, TappingTheDotHintOpensTheDotAndIsRemembered)
{
    learnLessons(LanguageTable::kGerman, {11, 12, 13});
    setDone(Screen::kBrainDotCoachMark, false);
    open();
    BrainMapDotButton *dot = screen_->wordsBrainMapView()->getFirstDotButton();
    ASSERT_TRUE(screen_->coachMarkView()->startedShow());
    int opened = 0;
    // A second listener on the dot counts the releases it receives; exactly one shows that the
    // touch was neither swallowed nor delivered twice.
    dot->addTarget(nullptr, [&](kit::Control *) { ++opened; }, kit::Control::TouchUpInside);
    // Gives the hint time to finish appearing before it is tapped.
    clock_.advance(1);
    kit::testing::Driver driver(*window_);
    driver.tap(dot);
    clock_.advance(0.5);
    EXPECT_EQ(opened, 1);
    // The mark is loaded from the store again, so this checks what was saved and not a flag held
    // by the screen.
    EXPECT_TRUE(CoachMark::getCoachMarkById(Screen::kBrainDotCoachMark).done());
}

// ---- The lessons-slider hint -----------------------------------------------------------------------

struct SlideCase
{
    const char *name;
    double move;            // from the recorded progress, as a fraction of the slider
    int touchUpOutside;     // events the slider gets at the release
};

// Runs the slide test with a short and a long drag, neither of which reaches the slider's end.
class SliderHint : public StatisticsTab, public ::testing::WithParamInterface<SlideCase> {};

// Brings the hint up through a real scroll, drags the slider through the overlay's opening, and
// then checks the slider's resting value, the events it received and that the hint is still
// unfinished.
TEST_P(SliderHint, ReleasedBeforeTheEndStaysAndSendsTouchUpOutsideOnlyForALargeMove)
{
    learnLessons(LanguageTable::kGerman, {11, 12});
    setDone(Screen::kBrainSliderCoachMark, false);
    open();
    endSectionFades();
    // The section is already whole at this point, which shows that being visible is not enough:
    // this hint waits for the end of a scroll.
    ASSERT_FALSE(screen_->coachMarkView()->startedShow()) << "no scroll has ended yet";
    // The tab opens with the section whole; the learner scrolls part of it away (one drag) and
    // back (one drag, which ends with the section whole again).
    scrollBy(250);
    ASSERT_FALSE(screen_->isSectionInView(Screen::BrainMapSection));
    ASSERT_FALSE(screen_->coachMarkView()->startedShow()) << "the section is not entirely visible";
    scrollSectionIntoView(Screen::BrainMapSection);
    ASSERT_TRUE(screen_->isSectionInView(Screen::BrainMapSection));
    CoachMarkView *overlay = screen_->coachMarkView();
    // The content settles at the top in frames that may outlast the hint's fade-in: by then the
    // hint is shown rather than starting.
    ASSERT_TRUE(overlay->startedShow() || !overlay->isHidden());
    EXPECT_EQ(overlay->coachMarkType(), CoachMarkView::Slide);
    ProgressSlider *slider = screen_->progressSliderWordsBrainLessons();
    EXPECT_EQ(overlay->targetView(), slider);
    clock_.advance(1);

    int outside = 0;
    int inside = 0;
    slider->addTarget(nullptr, [&](kit::Control *) { ++outside; }, kit::Control::TouchUpOutside);
    slider->addTarget(nullptr, [&](kit::Control *) { ++inside; }, kit::Control::TouchUpInside);
    // The opening's frame is used in window coordinates, as the driver's touches are, and stands
    // in for the slider's track.
    const QRectF hole = overlay->targetAbsoluteFrame();
    const double recorded = slider->getInitialProgress();
    // Progress is turned into a position along the opening. With left 20, width 200 and recorded
    // progress 0.1, the touch begins at x 40, and a move of 0.3 ends it at x 100.
    const QPointF start(hole.left() + recorded * hole.width(), hole.center().y());
    const QPointF end(hole.left() + (recorded + GetParam().move) * hole.width(), hole.center().y());
    kit::testing::Driver driver(*window_);
    driver.touchDown(start);
    for (int i = 1; i <= 10; ++i) {
        driver.touchMove(start + (end - start) * i / 10.0);
        clock_.advance(0.02);
    }
    // The tolerance of 0.03 is half the small move, so a slider that had not followed the finger
    // would still fail here.
    EXPECT_NEAR(slider->value(), recorded + GetParam().move, 0.03);
    driver.touchUp(end);
    // Waits out the slider's own animation, so that the value read next is where it came to rest.
    clock_.advance(ProgressSlider::kMoveDuration + 0.1);

    // A large move is sent as a release outside, so the map takes the slider back to the learner's
    // progress; a small one leaves it where the finger let go.
    EXPECT_NEAR(slider->value(), GetParam().touchUpOutside ? recorded : recorded + GetParam().move, 0.03);
    EXPECT_EQ(outside, GetParam().touchUpOutside);
    EXPECT_EQ(inside, 0);
    EXPECT_TRUE(overlay->isVisible()) << "the hint stays to be slid again";
    EXPECT_FALSE(CoachMark::getCoachMarkById(Screen::kBrainSliderCoachMark).done());
}

// From the recorded progress, 0.06 counts as a small move and sends no event, while 0.3 counts as
// large and sends one release outside.
INSTANTIATE_TEST_SUITE_P(Moves, SliderHint, ::testing::Values(
    SlideCase{"small_move", 0.06, 0},
    SlideCase{"large_move", 0.3, 1}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- Per-language rows -----------------------------------------------------------------------------

TEST_F(StatisticsTab, OneLanguageHasNoRowsAndMoreHaveOneEachTintedAtOddIndices)
{
    // With a single language the section collapses to no height and no subviews. As the last
    // section it also sets where the content ends, so the content height is checked against its
    // bottom edge in both states.
    learnLessons(LanguageTable::kGerman, {11});
    open();
    EXPECT_EQ(screen_->startedTargetLanguagesIds(), QStringList{"2"});
    EXPECT_TRUE(screen_->languagesProgressViews().isEmpty());
    kit::View *container = screen_->sectionViews()[Screen::LanguagesSection];
    EXPECT_EQ(container->frame().height(), 0);
    EXPECT_TRUE(container->subviews().empty());
    EXPECT_DOUBLE_EQ(screen_->viewContent()->frame().height(), container->frame().bottom());

    // Spanish is learned before French and both after German, and the list and the rows are
    // expected in the order of their ids.
    learnLessons(LanguageTable::kSpanish, {11});
    learnLessons(LanguageTable::kFrench, {12});
    screen_->updateViews();
    ASSERT_EQ(screen_->startedTargetLanguagesIds(), (QStringList{"2", "4", "5"}));
    ASSERT_EQ(screen_->languagesProgressViews().size(), 3);
    const double rowHeight = ProgressLabelsView::getSize();
    const double margin = screen_->rowMargin();
    EXPECT_DOUBLE_EQ(margin, 10);
    // Each row has a margin above and below its rings. With rings 100 high and a margin of 10 the
    // section is 360 high, and its rows start at 0, 120 and 240.
    EXPECT_DOUBLE_EQ(container->frame().height(), 3 * rowHeight + 3 * 2 * margin);
    for (int i = 0; i < 3; ++i) {
        ProgressLabelsView *rings = screen_->languagesProgressViews()[i];
        kit::View *row = rings->superview();
        EXPECT_EQ(rings->language(), QStringList({"2", "4", "5"})[i].toInt());
        EXPECT_DOUBLE_EQ(row->frame().y(), i * (rowHeight + 2 * margin)) << i;
        EXPECT_DOUBLE_EQ(rings->frame().y(), margin);
        const QColor tint = row->backgroundColor();
        // An untinted row may have no colour at all or a fully transparent one; both count as no
        // tint here.
        EXPECT_EQ(tint.isValid() && tint.alpha() > 0, i % 2 == 1) << i;
        if (i % 2 == 1) {
            // An alpha of 0.1 on the 0 to 255 scale is 25.5, rounded up to 26.
            EXPECT_EQ(tint, QColor(255, 255, 255, 26)) << "white at alpha 0.1";
        }
    }
    EXPECT_DOUBLE_EQ(screen_->viewContent()->frame().height(), container->frame().bottom());
    EXPECT_DOUBLE_EQ(screen_->scrollViewContent()->contentSize().height(), container->frame().bottom());

    // The same languages later: the rows stay and show the new figures.
    ProgressLabelsView *spanish = screen_->languagesProgressViews()[1];
    // Copied before the new lesson is learned, because the same view is updated in place and its
    // old figure would be gone.
    const float words = spanish->progressLabelWords()->initialValue();
    learnLessons(LanguageTable::kSpanish, {12});
    screen_->reloadLanguagesProgressViews();
    // The same pointer proves that the row was kept and refilled, not rebuilt; this holds while
    // the set of languages is unchanged.
    EXPECT_EQ(screen_->languagesProgressViews()[1], spanish);
    EXPECT_GT(spanish->progressLabelWords()->initialValue(), words);
}

// ---- The learned-words catch-up --------------------------------------------------------------------

TEST_F(StatisticsTab, TwoQuickRefreshesRunOneCatchUpAndAddNoRowTwice)
{
    // The lessons are finished without computing their words, so opening the tab has a catch-up to
    // start.
    for (int lesson : {11, 12, 13, 21, 22, 23})
        finishLesson(lesson, LanguageTable::kGerman);
    // Capturing starts before open(), since the first refresh is what logs the line counted below.
    LogCapture log;
    open();
    // The refresh and the tab's appearance follow open() with no clock step in between, so they
    // ask for the words again while the first run may still be working.
    screen_->updateViews();
    screen_->tabBarViewDidAppear();
    waitForCatchUp();
    EXPECT_FALSE(screen_->isWordsBrainMapLoading()) << "shown again for the same language";
    EXPECT_FALSE(screen_->indicatorViewWordsBrainMapComputing()->isAnimating());
    EXPECT_EQ(log.lines().filter(QStringLiteral("Statistics: computing the learned words")).size(), 1);
    EXPECT_FALSE(Util::isTextResourcesNotComputedInTargetLanguage(LanguageTable::kGerman));
    // Checks that words were stored at all; without it the two duplicate checks below would also
    // pass on empty tables.
    EXPECT_GT(countOf(QStringLiteral("SELECT id FROM learned_word WHERE target_language_id = 2")), 0);
    EXPECT_EQ(countOf(QStringLiteral("SELECT text FROM learned_word GROUP BY target_language_id, text HAVING COUNT(*) > 1")), 0);
    EXPECT_EQ(countOf(QStringLiteral("SELECT word_id FROM learned_phrase GROUP BY target_language_id, word_id HAVING COUNT(*) > 1")), 0);
}

TEST_F(StatisticsTab, ACatchUpEndingAfterALanguageSwitchReloadsOnlyTheRows)
{
    // Spanish is fully learned and German is only finished, so the catch-up has German to compute
    // while Spanish already has its row data.
    learnLessons(LanguageTable::kSpanish, {11});
    finishLesson(11, LanguageTable::kGerman);
    finishLesson(12, LanguageTable::kGerman);
    BrainMapView *before = nullptr;
    {
        // While this thread holds the user connection, the catch-up waits for it.
        ZivSQLiteHelper::Transaction holding;
        ASSERT_TRUE(holding.isActive());
        open();
        // The run has started but cannot finish while the transaction is held, which makes the
        // language switch below fall inside it for certain.
        ASSERT_TRUE(screen_->isLearnedWordsCatchUpRunning());
        before = screen_->wordsBrainMapView();
        // German is missing from the list until its words are stored, so its later presence shows
        // that the catch-up did its work.
        EXPECT_EQ(screen_->startedTargetLanguagesIds(), QStringList{"4"});
        MultiLang::setTargetLanguage(LanguageTable::kSpanish);
        // The commit frees the connection for the waiting catch-up; waiting for it inside this
        // block would not end.
        ASSERT_TRUE(holding.commit());
    }
    waitForCatchUp();
    EXPECT_EQ(screen_->wordsBrainMapView(), before) << "no map rebuilt for the language left";
    // The map stays in its loading state, because the run that ended belonged to German and
    // Spanish is now the target language.
    EXPECT_TRUE(screen_->isWordsBrainMapLoading());
    EXPECT_EQ(screen_->startedTargetLanguagesIds(), (QStringList{"2", "4"}));
    EXPECT_EQ(screen_->languagesProgressViews().size(), 2);
}

// ---- Title, account, leaving ------------------------------------------------------------------------

TEST_F(StatisticsTab, TappingTheTitleScrollsBackToTheTop)
{
    learnLessons(LanguageTable::kGerman, {11});
    open();
    endSectionFades();
    scrollBy(300);
    // Makes sure the content really moved, as the final check for offset 0 would otherwise pass
    // without any scroll back.
    ASSERT_GT(screen_->scrollViewContent()->contentOffset().y(), 200);
    kit::testing::Driver driver(*window_);
    driver.tap(screen_->labelTitle());
    clock_.advance(1);
    EXPECT_DOUBLE_EQ(screen_->scrollViewContent()->contentOffset().y(), 0);
}

// One answer to the log-out alert: confirm picks the button that is not the cancel button.
struct LogOutCase
{
    const char *name;
    bool confirm;
};

class LogOut : public StatisticsTab, public ::testing::WithParamInterface<LogOutCase> {};

// Follows the log-out from the button through the alert. Confirming must clear the user and the
// tutorial flag and replace the window's root; cancelling must leave all three as they were.
TEST_P(LogOut, ConfirmedItClearsTheTutorialFlagAndMakesTheFirstRunScreenTheRoot)
{
    // The start-up registers the first-run screen's maker; this test runs without the start-up.
    FirstRunScreen::setMaker([] { return std::make_shared<StartChooseLangViewController>(); });
    learnLessons(LanguageTable::kGerman, {11});
    // A current user is set before open(), so the tab shows the name and offers signing out where
    // a guest would get the account screen.
    User user;
    user.setName(QStringLiteral("Mira Holt"));
    user.setState(1);
    UserManager::sharedManager().setCurrentUser(user);
    open();
    EXPECT_EQ(screen_->labelUserName()->text(), QStringLiteral("Mira Holt"));
    EXPECT_EQ(screen_->buttonConnect()->titleForState(kit::Control::Normal), MultiLang::localizedStringForKey(QStringLiteral("SETTING_SIGNOUT")));

    kit::testing::Driver driver(*window_);
    driver.tap(screen_->buttonConnect());
    clock_.advance(0.5);
    const auto alerts = kit::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front()->title(), MultiLang::localizedStringForKey(QStringLiteral("APP_QUIT")));
    const int cancel = alerts.front()->cancelButtonIndex();
    // The alert has two buttons, so 1 - cancel is the index of the other one: 0 gives 1, and 1
    // gives 0.
    driver.tap(alerts.front()->buttonView(GetParam().confirm ? 1 - cancel : cancel));
    clock_.advance(2);

    EXPECT_EQ(Util::isTutorialCompleted(), !GetParam().confirm);
    auto *root = window_->rootViewController();
    if (GetParam().confirm) {
        EXPECT_NE(dynamic_cast<StartChooseLangViewController *>(root), nullptr);
        EXPECT_FALSE(UserManager::sharedManager().isUserLoggedInDoviri());
    } else {
        // After a cancel the root must be the very same screen object, not a new one of the same
        // kind.
        EXPECT_EQ(root, screen_.get());
        EXPECT_TRUE(UserManager::sharedManager().isUserLoggedInDoviri());
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, LogOut, ::testing::Values(LogOutCase{"ok", true}, LogOutCase{"cancel", false}),
                         [](const auto &row) { return std::string(row.param.name); });

// No user is set, so the tab treats the learner as a guest. The log-in button must open the
// account screen for logging in and the connect button the same screen for signing up.
TEST_F(StatisticsTab, AGuestWithoutASavedCredentialGetsTheAccountScreenOnItsTab)
{
    learnLessons(LanguageTable::kGerman, {11});
    // The connection is reported as active for this test; TearDown switches it off again.
    Util::setInternetConnectionActive(true);
    open();
    EXPECT_EQ(screen_->labelUserName()->text(), MultiLang::localizedStringForKey(QStringLiteral("NOT_CONNECTED")));
    kit::testing::Driver driver(*window_);
    driver.tap(screen_->logInButton());
    clock_.advance(1);
    auto *account = dynamic_cast<AccountViewController *>(screen_->presentedViewController());
    ASSERT_NE(account, nullptr);
    EXPECT_FALSE(account->signUp());
    EXPECT_EQ(account->delegate(), screen_.get());
    // The first account screen is dismissed and given a second to leave, so that the connect
    // button below is uncovered and can present its own.
    account->dismissViewController(true);
    clock_.advance(1);

    driver.tap(screen_->buttonConnect());
    clock_.advance(1);
    account = dynamic_cast<AccountViewController *>(screen_->presentedViewController());
    ASSERT_NE(account, nullptr);
    EXPECT_TRUE(account->signUp());
    // This time the screen is closed by its own button, which must leave nothing presented before
    // the settings are opened.
    driver.tap(account->closeButton());
    clock_.advance(1);
    EXPECT_EQ(screen_->presentedViewController(), nullptr);

    driver.tap(screen_->buttonSettings());
    clock_.advance(1);
    EXPECT_NE(dynamic_cast<SettingsViewController *>(screen_->presentedViewController()), nullptr);
}

// Leaving drops the views that are rebuilt on the next visit, while the brain map remains the same
// object in its host.
TEST_F(StatisticsTab, LeavingTheTabRemovesTheBubblesAndTheChartAndKeepsTheResetMap)
{
    learnLessons(LanguageTable::kGerman, {11});
    open();
    endSectionFades();
    BrainMapView *map = screen_->wordsBrainMapView();
    screen_->tabBarViewDidDisappear();
    EXPECT_EQ(screen_->learningStreakBubblesView(), nullptr);
    EXPECT_EQ(screen_->dailyLessonProgressBubblesView(), nullptr);
    EXPECT_EQ(screen_->learningHistoryChartView(), nullptr);
    // Cleared accessors are not enough: the views must also have left their hosts, or old and new
    // ones would pile up when the tab is shown again.
    for (kit::View *host : {screen_->viewLearningStreakBubbles(), screen_->viewDailyLessonProgressBubbles(), screen_->viewLearningHistoryChart()})
        EXPECT_TRUE(host->subviews().empty());
    EXPECT_EQ(screen_->wordsBrainMapView(), map);
    EXPECT_EQ(map->superview(), screen_->viewWordsBrainMapBackground());
}

// ---- Texts that must fit ---------------------------------------------------------------------------

class StatisticsLogInTitle : public StatisticsTab, public ::testing::WithParamInterface<int> {};

// The small phone's narrow log-in button keeps its title whole in every interface language.
TEST_P(StatisticsLogInTitle, IsWholeOnTheSmallPhone)
{
    // The app's own texts are chosen, and the mother language set, before the screen is built, so
    // the button is laid out with the title under test.
    useAppResources();
    MultiLang::setMotherLanguage(GetParam());
    open(Device::Phone4);
    endSectionFades();
    kit::Button *logIn = screen_->logInButton();
    ASSERT_FALSE(logIn->isHidden()) << "a guest is offered the log-in";
    // An empty title is never cut short, so it is ruled out before the truncation check.
    EXPECT_FALSE(logIn->titleLabel()->text().isEmpty());
    EXPECT_FALSE(logIn->titleLabel()->textFrame().isTruncated()) << logIn->titleLabel()->text().toStdString();
}

// The parameters are mother-language ids, so a language added to the interface needs its id here
// to be covered.
INSTANTIATE_TEST_SUITE_P(InterfaceLanguages, StatisticsLogInTitle, ::testing::Values(1, 2, 4, 5, 14, 17, 22));

// The captions under the points and the streak take their numbers' forms in the mother language.
TEST_F(StatisticsTab, TheCaptionsUnderTheNumbersTakeTheirForms)
{
    useAppResources();
    // One mother language and one count, with the caption expected for the points and the one for
    // the streak; the same count is used for both numbers.
    struct Row
    {
        int mother;
        int count;
        const char *points;
        const char *streak;
    };
    const Row rows[] = {{LanguageTable::kSpanish, 1, "punto", "día seguido"},
                        {LanguageTable::kSpanish, 2, "puntos", "días seguidos"},
                        {LanguageTable::kGerman, 1, "Punkt", "Tag in Folge"}};
    // The screen is built anew for each row, because the mother language and the profile are set
    // before it loads.
    for (const Row &row : rows) {
        MultiLang::setMotherLanguage(row.mother);
        setProfile(row.count, row.count, row.count);
        open();
        endSectionFades();
        EXPECT_EQ(screen_->labelXpText()->text(), QString::fromUtf8(row.points)) << row.count;
        EXPECT_EQ(screen_->labelStreakText()->text(), QString::fromUtf8(row.streak)) << row.count;
        // The same order as in TearDown: the catch-up has to end while the screen is still there
        // to be asked, and then the screen and window are released.
        waitForCatchUp();
        screen_.reset();
        window_.reset();
        clock_.advance(1);
    }
}

// ---- Screenshots -----------------------------------------------------------------------------------

class StatisticsLooks : public StatisticsTab, public ::testing::WithParamInterface<Device> {};

// Fills the sections with figures for a whole week and two languages, then saves three pictures:
// the top, the history section and the last section.
TEST_P(StatisticsLooks, TheTabAtTheTopAndScrolledWithRealFigures)
{
    const Device device = GetParam();
    learnLessons(LanguageTable::kGerman, {11, 12, 13, 21});
    learnLessons(LanguageTable::kSpanish, {11, 12});
    setProfile(1480, 6, 11);
    const QDate today = kit::Clock::shared().currentDateTime().date();
    // Oldest day first: index 0 is six days ago and index 6 is today, so 40 belongs to the first
    // day and 150 to the current one.
    const int scores[] = {40, 0, 120, 80, 200, 60, 150};
    for (int n = 0; n < 7; ++n) {
        ScoreLog row = ScoreLog::scoreLogWithLanguage(LanguageTable::kGerman);
        // Noon keeps each entry well inside its day.
        row.setDate(QDateTime(today.addDays(n - 6), QTime(12, 0)));
        row.setScore(scores[n]);
        ASSERT_TRUE(row.saveObject());
    }
    // Must be installed before open(). The date is captured by value because the lambda stays
    // installed after this test body has returned, until TearDown removes it.
    DailyLessonBubblesView::setLatestCompletedLessonsProvider([today] {
        QMap<QDateTime, bool> week;
        const bool done[] = {true, false, true, true, false, true, true};
        for (int n = 0; n < 7; ++n)
            week.insert(QDateTime(today.addDays(n - 6), QTime(12, 0)), done[n]);
        return week;
    });
    open(device);
    // Leaves the fades and the entrances time to finish, so that the labels and the picture show
    // final figures.
    clock_.advance(3.5);
    const QString name = kit::Device::name(device);
    EXPECT_EQ(screen_->labelXpNumber()->text(), QStringLiteral("1480"));
    EXPECT_EQ(screen_->labelStreakNumber()->text(), QStringLiteral("6"));
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("statistics-top-") + name)));

    scrollSectionIntoView(Screen::HistorySection);
    // The scroll's end starts the entrances of the sections it uncovered, so they are given the
    // same time again before the picture.
    clock_.advance(3.5);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("statistics-scrolled-") + name)));
    scrollSectionIntoView(Screen::LanguagesSection);
    clock_.advance(1);
    EXPECT_EQ(screen_->languagesProgressViews().size(), 2);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("statistics-bottom-") + name)));
}

INSTANTIATE_TEST_SUITE_P(Devices, StatisticsLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

class StatisticsFirstView : public StatisticsTab, public ::testing::WithParamInterface<Device> {};

// The tab opens on the profile and the brain section above the tab bar. On the phone and the pad
// the map, its rings, the slider and its percent labels all show; on the 3.5-inch phone the map
// fills the rest of the view and the rings begin at the tab bar: nothing is cut in two. The map
// shows the brain before any frame of its animated picture has come (here none comes).
TEST_P(StatisticsFirstView, ShowsTheBrainAndCutsNoPartOfItsSection)
{
    const Device device = GetParam();
    learnLessons(LanguageTable::kGerman, {11, 12});
    open(device);
    endSectionFades();
    clock_.advance(1);
    kit::ScrollView *scroll = screen_->scrollViewContent();
    // The positions below are meant for the first view, so the content must not have been
    // scrolled.
    ASSERT_EQ(scroll->contentOffset().y(), 0);
    // Converting the bounds gives the visible part in window coordinates, the same space that
    // inWindow uses for the parts.
    const QRectF visible = scroll->convertRect(scroll->bounds(), nullptr);
    ASSERT_NEAR(visible.bottom(), window_->bounds().height() - kTabBar, 0.5);
    const auto inWindow = [](const kit::View *view) { return view->convertRect(view->bounds(), nullptr); };

    ProgressSlider *slider = screen_->progressSliderWordsBrainLessons();
    std::vector<std::pair<std::string, kit::View *>> parts = {{"the map", screen_->viewWordsBrainMapBackground()},
                                                              {"the rings", screen_->progressLabelsView()},
                                                              {"the slider", slider}};
    for (kit::Label *label : {slider->labelStartPercent(), slider->labelEndPercent()})
        parts.emplace_back("a percent label", label);
    for (const auto &[what, view] : parts) {
        const QRectF frame = inWindow(view);
        // Half a point of slack on each side absorbs rounding in the layout. With the bar at 500,
        // a part at 400-480 is whole and one at 500-560 is below; one at 480-520 is neither and
        // fails.
        const bool whole = visible.adjusted(-0.5, -0.5, 0.5, 0.5).contains(frame);
        const bool below = frame.top() >= visible.bottom() - 0.5;
        EXPECT_TRUE(whole || below) << what << " spans " << frame.top() << "-" << frame.bottom() << " across the tab bar at " << visible.bottom();
        if (device != Device::Phone4) {
            EXPECT_TRUE(whole) << what << " at " << frame.top() << "-" << frame.bottom() << " is not on the first view";
        }
    }
    // The map has to be whole on all three devices; being below the bar, which the loop accepts on
    // the 3.5-inch phone, is not enough for it.
    EXPECT_TRUE(visible.adjusted(-0.5, -0.5, 0.5, 0.5).contains(inWindow(screen_->viewWordsBrainMapBackground())));

    // The brain's outline: pixels of the map, off its dots, that are not the tab's background.
    BrainMapView *map = screen_->wordsBrainMapView();
    ASSERT_TRUE(map);
    const QImage image = window_->renderImage().copy();
    ASSERT_TRUE(image.save(screenshotPath(QStringLiteral("statistics-first-view-") + kit::Device::name(device))));
    // Pixels per point: an image 750 wide for a window of 375 points gives 2. Frames are in points
    // and the image is read in pixels, so both directions are converted below.
    const double scale = image.width() / window_->bounds().width();
    QList<QRectF> dots;
    // The dots of all four areas are collected so that they can be left out; they would otherwise
    // count as drawn pixels even with no brain behind them.
    for (int area = 0; area < 4; ++area)
        for (BrainMapDotButton *dot : map->dotButtonsInArea(area))
            dots << inWindow(dot);
    // Limited to the visible part, so that pixels of the tab bar are not taken for the map.
    const QRectF area = inWindow(map).intersected(visible);
    // The background is sampled two points inside the map's top left corner, so the check depends
    // on that corner holding neither outline nor dot.
    const QColor background = image.pixelColor(QPointF(area.left() + 2, area.top() + 2).toPoint() * scale);
    int drawn = 0;
    // Every second pixel in both directions is read, a quarter of the area, which keeps the scan
    // short.
    for (int y = int(area.top() * scale); y < int(area.bottom() * scale); y += 2)
        for (int x = int(area.left() * scale); x < int(area.right() * scale); x += 2) {
            const QPointF point(x / scale, y / scale);
            if (std::any_of(dots.begin(), dots.end(), [&](const QRectF &dot) { return dot.contains(point); }))
                continue;
            const QColor c = image.pixelColor(x, y);
            // The three channel differences are added up. A shift of 10 in each gives 30 and is
            // ignored, while 15 in each gives 45 and counts as drawn.
            if (std::abs(c.red() - background.red()) + std::abs(c.green() - background.green()) + std::abs(c.blue() - background.blue()) > 40)
                ++drawn;
        }
    // As one pixel in four is sampled, more than 100 hits stand for roughly 400 drawn pixels, well
    // beyond a few stray ones.
    EXPECT_GT(drawn, 100) << "the map shows no brain";
}

INSTANTIATE_TEST_SUITE_P(Devices, StatisticsFirstView, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad), deviceName);

} // namespace
