// The category screen on the built sample course: which lessons wait locked (A/B test 6), where it
// opens and moves after a finished lesson, the chatbot blend, the rating rule, the tab bar of a
// category without conversation, overscroll and parallax, the blurred picture cached as a JPEG
// (and made again when the file is damaged), cards handing their pages back; the grow transition;
// screenshots on every device class (set ZENTRA_SCREENSHOT_DIR to keep the PNGs).
#include "HomeScreenTestSupport.h"
#include "server/ABTestSupport.h"
#include "server/ServerTestSupport.h"
#include "support/Alerts.h"
#include "support/Devices.h"
#include "support/LogCapture.h"
#include "support/Screenshots.h"

#include "AppServices.h"
#include "home/CategoryLessonViewController.h"
#include "home/LessonItemViewController.h"
#include "home/MainScreenCategoryAnimator.h"
#include "progress/GameScore.h"
#include "server/Profile.h"
#include "store/CacheManager.h"
#include "store/UserDefaultsManager.h"
#include "store/Util.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/graphics/ImageKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/controls/PageControl.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/images/ImageView.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/screens/AlertView.h"
#include "kit/screens/ViewControllerTransitioningDelegate.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/services/UserActivity.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QLocale>
#include <gtest/gtest.h>

namespace {

using Device = kit::Device::Class;
using hometest::kCategory;
// Category 1 of the sample course: lessons 11-13, its conversation and its vocabulary (5 pages);
// category 3: one lesson, no conversation, its vocabulary.
constexpr int kWithoutConversation = 3;
// Listed in page order: entry i is the lesson on page i of kCategory, which lets the tests turn a
// page index into a lesson id and back.
const QList<int> kLessons{11, 12, 13};

class CategoryScreen : public hometest::CategoryScreenTest
{
protected:
    // Writes the score first and empties the caches after it, so that what the screen reads next
    // comes from the stored results. ASSERT_TRUE returns from this helper only: a failed write
    // marks the test as failed and skips the emptying, but the calling test runs on.
    static void complete(const QList<int> &lessons)
    {
        for (int lesson : lessons)
            ASSERT_TRUE(GameScore::setLessonComplete(lesson, 3));
        hometest::emptyCompletionCaches();
    }

    // Setting the offset of this scroll view is how the tests drag the cards. Page n rests at n *
    // pageWidth().
    kit::ScrollView *cards() const { return screen_->thirdScrollView()->scrollView(); }
    double pageWidth() const { return screen_->thirdScrollView()->pageSize().width(); }
    // Valid only for pages that hold a lesson. For the conversation or vocabulary page the cast
    // gives null, which the callers here do not check, and an index past the last page makes at()
    // throw.
    LessonItemViewController *lesson(int index) const
    {
        return qobject_cast<LessonItemViewController *>(screen_->pages().at(std::size_t(index)).get());
    }
    // One flag per entry of kLessons, read from the first three pages, so call it only while
    // kCategory is open in normal mode.
    QList<bool> lockedLessons() const
    {
        QList<bool> locked;
        for (int i = 0; i < kLessons.size(); ++i)
            locked << lesson(i)->isLocked();
        return locked;
    }
    // In the tab bar the tags go by group: 111, 112 and 113 are the buttons for lessons,
    // conversation and vocabulary, while 121, 122 and 123 are views whose alpha shows which group
    // is lit.
    kit::View *tagged(int tag) const { return screen_->view()->viewWithTag(tag); }
};

// ---- Locked lessons and where the screen opens ----

struct LockCase
{
    const char *name;
    bool abTestActive;
    // Lesson ids here, but page indexes in the fields below: lesson 12 is page 1.
    QList<int> completed;
    QList<bool> lockedAtOpen;
    int openedOn; // the page the screen moves to; -1 stays on page 0
    QList<bool> lockedAfterNext;
    int movesTo; // a second after the first lesson to do was finished
};

class LessonLocks : public CategoryScreen, public ::testing::WithParamInterface<LockCase> {};

// With the A/B test inactive a lesson is locked as long as one before it is still to do. In the
// first row nothing is done, so pages 1 and 2 are locked; finishing lesson 11 frees page 1, leaves
// page 2 locked and sends the cards to page 1 a second later.
TEST_P(LessonLocks, OpenUpToTheFirstLessonToDoAndFinishingItOpensTheNext)
{
    const LockCase &c = GetParam();
    // The A/B test and the completed lessons must be stored before open(), because the locks and
    // the opening page are worked out from them. The log capture also has to exist by then to
    // catch the line about the move.
    abtests::storeTest(6, c.abTestActive);
    complete(c.completed);
    LogCapture log;
    open(kCategory);
    EXPECT_EQ(lockedLessons(), c.lockedAtOpen);
    // Staying put and moving to page 0 give the same offset and the same dot. Only the log line
    // below, which carries the raw -1 or 0, tells the two apart.
    EXPECT_EQ(cards()->contentOffset().x(), c.openedOn < 0 ? 0 : c.openedOn * pageWidth());
    EXPECT_EQ(screen_->pageControl()->currentPage(), std::max(c.openedOn, 0));
    EXPECT_TRUE(log.lines().contains(QStringLiteral("Animate to: %1").arg(c.openedOn)));

    // The lesson to do is finished and its screen closes.
    const int toDo = std::max(c.openedOn, 0);
    // Stored before the dismissal is reported, since that call works out the locks and the next
    // page from the saved results. In the row where every lesson is done this stores lesson 11
    // again, and nothing may change or move.
    complete({kLessons.at(toDo)});
    screen_->viewWillDismissWithState(1);
    // The locks change within the call, while the scroll only gets a target: passCompleteLesson()
    // holds the page to move to, or -1 for none.
    EXPECT_EQ(lockedLessons(), c.lockedAfterNext);
    EXPECT_EQ(screen_->passCompleteLesson(), c.movesTo);
    const double before = cards()->contentOffset().x();
    clock_.advance(0.9);
    EXPECT_EQ(cards()->contentOffset().x(), before) << "not before a second";
    // Brings the total to 1.9 seconds, which leaves time for the one-second delay and for the
    // scroll animation that follows it.
    clock_.advance(1);
    EXPECT_EQ(cards()->contentOffset().x(), c.movesTo < 0 ? before : c.movesTo * pageWidth());
}

// The name function makes each row's name part of the test name, so names must be unique and hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Table, LessonLocks,
    ::testing::Values(LockCase{"test_6_inactive", false, {}, {false, true, true}, 0, {false, false, true}, 1},
                      LockCase{"test_6_active", true, {}, {false, false, false}, 0, {false, false, false}, 1},
                      // Lesson 13 done, 12 not: 13 waits behind 12, and opens with it.
                      LockCase{"done_one_behind_the_next", false, {11, 13}, {false, false, true}, 1, {false, false, false}, -1},
                      LockCase{"every_lesson_completed", false, {11, 12, 13}, {false, false, false}, -1, {false, false, false}, -1}),
    [](const auto &row) { return std::string(row.param.name); });

// State 0 stands for a lesson that was quit and state 1 for one that was finished. Only the latter
// refreshes the locks and plans a move.
TEST_F(CategoryScreen, AQuitLessonChangesNothingAndADisappearanceCancelsTheDelayedMove)
{
    abtests::storeTest(6, false);
    open(kCategory);
    // Completed only after the screen has opened, so the screen still shows the old locks. If
    // state 0 refreshed them, page 1 would now be open and the next check would fail.
    complete({11});
    screen_->viewWillDismissWithState(0);
    EXPECT_TRUE(lesson(1)->isLocked());
    EXPECT_EQ(screen_->passCompleteLesson(), -1);

    screen_->viewWillDismissWithState(1);
    ASSERT_EQ(screen_->passCompleteLesson(), 1);
    // The move to page 1 is planned but not yet due. Leaving the screen has to drop it, so after
    // two seconds the target is back at -1 and the cards have not moved.
    screen_->dismissViewController(false);
    clock_.advance(2);
    EXPECT_EQ(screen_->passCompleteLesson(), -1);
    EXPECT_EQ(cards()->contentOffset().x(), 0);
}

// ---- Chatbot mode ----

struct BlendCase
{
    const char *name;
    double pages; // the cards' offset in pages
    // One value per chatbot page. With a = 1 minus the distance from that page in pages, but at
    // least 0, the background alpha is a, the dot's scale 1 + a and the icon's alpha 0.2 + 0.6 *
    // a. Half a page away a is 0.5, which gives 0.5, 1.5 and 0.5.
    QList<double> backgrounds, scales, icons;
};

class ChatBotBlend : public CategoryScreen, public ::testing::WithParamInterface<BlendCase> {};

// Arrives at the offset through many small changes instead of one jump, because the blurred
// backgrounds and the dots may keep what an earlier step gave them.
TEST_P(ChatBotBlend, BackgroundsAndDotsFollowTheOffset)
{
    const BlendCase &c = GetParam();
    open(0, true);
    // Dragged there in small steps, as a finger moves.
    for (double p = 0; p < c.pages; p += 0.01)
        cards()->setContentOffset(QPointF(p * pageWidth(), 0));
    // The loop stops short of the target and adds up rounding errors on the way, so the exact
    // offset is set once more at the end.
    cards()->setContentOffset(QPointF(c.pages * pageWidth(), 0));
    // A dot left behind keeps the value of the last step that touched it.
    constexpr double step = 0.011;
    for (int i = 0; i < CategoryLessonViewController::kChatBotsCount; ++i) {
        SCOPED_TRACE(i);
        // The sharp backgrounds must match the offset exactly. The other values may lag by one
        // step of 0.01 page, which changes an alpha or a scale by at most 0.01; the tolerance of
        // 0.011 leaves a little room for rounding.
        EXPECT_NEAR(screen_->chatBotBackgroundImageViews().at(std::size_t(i))->alpha(), c.backgrounds.at(i), 1e-9);
        EXPECT_NEAR(screen_->blurredBackgroundImageViews().at(std::size_t(i))->alpha(), c.backgrounds.at(i), step);
        EXPECT_NEAR(screen_->thirdScrollView()->blurredBackgroundImageViews().at(std::size_t(i))->alpha(), c.backgrounds.at(i), step);
        PaginationDotView *dot = screen_->paginationDotsViews().at(std::size_t(i));
        EXPECT_NEAR(dot->transform().m11(), c.scales.at(i), step);
        EXPECT_NEAR(dot->iconImageView()->alpha(), c.icons.at(i), step);
    }
}

INSTANTIATE_TEST_SUITE_P(Offsets, ChatBotBlend,
                         ::testing::Values(BlendCase{"on_the_first", 0, {1, 0, 0}, {2, 1, 1}, {0.8, 0.2, 0.2}},
                                           BlendCase{"halfway_first_second", 0.5, {0.5, 0.5, 0}, {1.5, 1.5, 1}, {0.5, 0.5, 0.2}},
                                           BlendCase{"on_the_last", 2, {0, 0, 1}, {1, 1, 2}, {0.2, 0.2, 0.8}}),
                         [](const auto &row) { return std::string(row.param.name); });

// Chatbot mode is opened with category 0, so the pages and the title cannot come from a lesson
// category of the sample course.
TEST_F(CategoryScreen, ChatBotModeHasThreeChatBotPagesDotsAndNoTabBar)
{
    open(0, true);
    EXPECT_EQ(screen_->items(), 3);
    EXPECT_EQ(screen_->pages().size(), std::size_t(3));
    EXPECT_EQ(screen_->lblCategory()->text(), QStringLiteral("Chatbot"));
    EXPECT_TRUE(screen_->tabBar()->isHidden());
    ASSERT_EQ(screen_->paginationDotsViews().size(), std::size_t(3));
    const double side = PaginationDotView::getSize();
    // Centred as a row with 16-point gaps, 10 points below the tab bar's top.
    const double free = 375 - (3 * side + 2 * 16);
    // Checks the middle dot, whose centre must fall on the middle of the 375-point screen. If a
    // dot were 20 points wide, 283 points would be free and the dot would start at 141.5 + 20 + 16
    // = 177.5, with its centre at 187.5.
    EXPECT_EQ(screen_->paginationDotsViews().at(1)->frame().topLeft(), QPointF(free / 2 + side + 16, screen_->tabBar()->frame().top() + 10));

    // The tap is delivered by calling the handler directly. The second that follows lets the
    // animated scroll to the last page finish.
    screen_->didTapPaginationDotView(screen_->paginationDotsViews().at(2));
    clock_.advance(1);
    EXPECT_EQ(cards()->contentOffset().x(), 2 * pageWidth());
}

// ---- The rating prompt ----

struct RatingCase
{
    const char *name;
    bool rated, refused, postponed;
    // Counted back from the test clock's date, not the computer's.
    int daysSinceStart; // -1: no start date
    int units;
    bool asks;
};

class RatingRule : public CategoryScreen, public ::testing::WithParamInterface<RatingCase> {};

// The limits depend on the earlier answer. Without one, three units are enough; after a refusal it
// takes five; after a postponement three units and two days; after both, five units and four days.
// Once the app is rated the prompt stays away, even with 50 units.
TEST_P(RatingRule, AsksAfterEnoughUnitsAndDays)
{
    const RatingCase &c = GetParam();
    kit::UserDefaults &defaults = kit::UserDefaults::standard();
    // All three flags are written in every row, also when false, so no row depends on what the
    // defaults held before.
    defaults.setBool(c.rated, QStringLiteral("RFRateCompleted"));
    defaults.setBool(c.refused, QStringLiteral("RFNoThanks"));
    defaults.setBool(c.postponed, QStringLiteral("RFRemindMeLater"));
    // The date is stored as text in the C locale, so the digits and the format do not change with
    // the computer's language. Without a start date the key is removed, which is a different case
    // from zero days.
    if (c.daysSinceStart >= 0)
        defaults.setObject(QLocale::c().toString(kit::Clock::shared().currentDateTime().date().addDays(-c.daysSinceStart), QStringLiteral("yyyy-MM-dd")),
                           QStringLiteral("RFStartDate"));
    else
        defaults.removeObjectForKey(QStringLiteral("RFStartDate"));
    UserDefaultsManager::sharedManager().setInteger(c.units, UserDefaultsManager::RatingCompletedUnits);
    open(kCategory);

    screen_->viewWillDismissWithState(3);
    // Checked before the clock moves: the counter goes back to 0 as soon as the screen decides to
    // ask, not when the alert appears. When it does not ask, the count is kept, so units go on
    // adding up towards the next prompt.
    EXPECT_EQ(UserDefaultsManager::sharedManager().getIntegerForUserDefault(UserDefaultsManager::RatingCompletedUnits), c.asks ? 0 : c.units);
    clock_.advance(0.4);
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty()) << "half a second later";
    // 0.6 seconds in all, just past the half second after which the alert is shown.
    clock_.advance(0.2);
    EXPECT_EQ(!kit::AlertView::visibleAlerts().empty(), c.asks);
}

// Most rows come in pairs on either side of a limit, such as four and five units after a refusal.
// A changed threshold therefore fails in the row that names it.
INSTANTIATE_TEST_SUITE_P(Table, RatingRule,
                         ::testing::Values(RatingCase{"rated", true, false, false, 30, 50, false},
                                           RatingCase{"new_two_units", false, false, false, -1, 2, false},
                                           RatingCase{"new_three_units", false, false, false, -1, 3, true},
                                           RatingCase{"refused_four_units", false, true, false, 30, 4, false},
                                           RatingCase{"refused_five_units", false, true, false, 30, 5, true},
                                           RatingCase{"postponed_one_day", false, false, true, 1, 3, false},
                                           RatingCase{"postponed_two_days", false, false, true, 2, 3, true},
                                           RatingCase{"postponed_after_refusal_three_days", false, true, true, 3, 5, false},
                                           RatingCase{"postponed_after_refusal_four_days", false, true, true, 4, 5, true},
                                           RatingCase{"postponed_after_refusal_four_units", false, true, true, 9, 4, false}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Tab bar, scrolling and parallax ----

struct TabCase
{
    const char *name;
    int category;
    bool conversation, vocabulary;
    // Lessons plus one page each for the conversation and the vocabulary: 3 + 1 + 1 = 5 for
    // category 1, and 1 + 0 + 1 = 2 for category 3.
    int items;
};

class TabBar : public CategoryScreen, public ::testing::WithParamInterface<TabCase> {};

// Each group beyond the lessons has two controls, 112 and 132 for the conversation, 113 and 133
// for the vocabulary, and both must be switched off together.
TEST_P(TabBar, ButtonsOfWhatTheCategoryLacksAreOff)
{
    const TabCase &c = GetParam();
    open(c.category);
    const auto enabled = [&](int tag) { return qobject_cast<kit::Control *>(tagged(tag))->isEnabled(); };
    EXPECT_TRUE(enabled(111));
    EXPECT_EQ(enabled(112), c.conversation);
    EXPECT_EQ(enabled(132), c.conversation);
    EXPECT_EQ(enabled(113), c.vocabulary);
    EXPECT_EQ(enabled(133), c.vocabulary);
    EXPECT_EQ(screen_->items(), c.items);
    // The background layer is wider by one page for the vocabulary, whether it exists or not.
    EXPECT_EQ(screen_->firstScrollView()->contentSize().width(), int(375 * 1.4 * 0.25 * c.items));

    // The last page lights the vocabulary button, the lessons light the lessons button.
    const int last = int(screen_->pages().size()) - 1;
    // Called directly with a page index, without scrolling, so only the mapping from page to group
    // is tested. A lit group has alpha 1 and a dimmed one 0.5.
    screen_->highlightButtonByIndex(last);
    EXPECT_EQ(tagged(123)->alpha(), c.vocabulary ? 1.0 : 0.5);
    EXPECT_EQ(tagged(121)->alpha(), c.vocabulary ? 0.5 : 1.0);
    screen_->highlightButtonByIndex(0);
    EXPECT_EQ(tagged(121)->alpha(), 1.0);
    EXPECT_TRUE(qobject_cast<kit::Button *>(tagged(111))->isSelected());
}

INSTANTIATE_TEST_SUITE_P(Categories, TabBar,
                         ::testing::Values(TabCase{"everything", kCategory, true, true, 5},
                                           TabCase{"without_conversation", kWithoutConversation, false, true, 2}),
                         [](const auto &row) { return std::string(row.param.name); });

// The pages run lessons 0 to 2, conversation 3, vocabulary 4. With lesson 11 done the lessons
// button must lead to page 1, not to page 0. Going from the back to the front makes every tap a
// real move, and the second after each tap lets the scroll finish.
TEST_F(CategoryScreen, TheTabBarJumpsToEachGroup)
{
    complete({11});
    open(kCategory);
    screen_->showVocabulary(qobject_cast<kit::Button *>(tagged(113)));
    clock_.advance(1);
    EXPECT_EQ(cards()->contentOffset().x(), 4 * pageWidth());
    screen_->showConversation(qobject_cast<kit::Button *>(tagged(112)));
    clock_.advance(1);
    EXPECT_EQ(cards()->contentOffset().x(), 3 * pageWidth());
    EXPECT_EQ(tagged(122)->alpha(), 1.0);
    screen_->showLessons(qobject_cast<kit::Button *>(tagged(111)));
    clock_.advance(1);
    EXPECT_EQ(cards()->contentOffset().x(), 1 * pageWidth()) << "the first lesson to do";
}

struct OverscrollCase
{
    const char *name;
    // A negative offset pulls the first page to the right, and a positive one with fromEnd pulls
    // the last page to the left.
    double offset, expected; // in points past the first page's start (or the last page's)
    bool fromEnd;
};

class Overscroll : public CategoryScreen, public ::testing::WithParamInterface<OverscrollCase> {};

// The limit and the parallax are applied while the offset is being set, so the clock need not
// advance. Dragging to -300 leaves the cards at -100 and both background layers at -100 * 0.32 =
// -32, computed from the limited offset and not from the requested one.
TEST_P(Overscroll, StopsAHundredPointsPastEitherEndAndTheBackgroundFollows)
{
    const OverscrollCase &c = GetParam();
    open(kCategory);
    const double end = c.fromEnd ? 4 * pageWidth() : 0;
    cards()->setContentOffset(QPointF(end + c.offset, 0));
    const double x = end + c.expected;
    EXPECT_EQ(cards()->contentOffset().x(), x);
    EXPECT_DOUBLE_EQ(screen_->firstScrollView()->contentOffset().x(), x * 0.32);
    EXPECT_DOUBLE_EQ(screen_->thirdScrollView()->paralaxScrollView()->contentOffset().x(), x * 0.32);
}

// The middle row moves 130 points into the content. That is more than the limit of 100, but it is
// not past an end, so it must go through unchanged.
INSTANTIATE_TEST_SUITE_P(Offsets, Overscroll,
                         ::testing::Values(OverscrollCase{"start_within", -60, -60, false}, OverscrollCase{"start_beyond", -300, -100, false},
                                           OverscrollCase{"end_within", 100, 100, true}, OverscrollCase{"end_beyond", 250, 100, true},
                                           OverscrollCase{"middle", 130, 130, false}),
                         [](const auto &row) { return std::string(row.param.name); });

struct CoverCase
{
    const char *name;
    Device device;
    int category;
};

class PictureCover : public CategoryScreen, public ::testing::WithParamInterface<CoverCase> {};

// Wherever the cards are dragged, from the first page's overscroll to the last page's, the
// category's picture and its frosted copy under the cards lie over the whole screen width.
TEST_P(PictureCover, ThePictureSpansTheScreenOnEveryPageAndPastBothEnds)
{
    // The device has to be given to open(), because the page width and the size of the picture
    // follow from the screen.
    open(GetParam().category, false, GetParam().device);
    kit::ImageView *picture = screen_->background();
    kit::ImageView *frosted = screen_->thirdScrollView()->blurredBackgroundImageView();
    ASSERT_TRUE(picture && frosted);
    const double width = window_->bounds().width();
    const int last = int(screen_->pages().size()) - 1;
    // The two extremes come first, a full overscroll before the first page and after the last, and
    // then the resting place of every page.
    QList<double> offsets{-CategoryLessonViewController::kOverscroll, last * pageWidth() + CategoryLessonViewController::kOverscroll};
    for (int page = 0; page <= last; ++page)
        offsets << page * pageWidth();
    for (double offset : std::as_const(offsets)) {
        cards()->setContentOffset(QPointF(offset, 0));
        for (kit::ImageView *view : {picture, frosted}) {
            // The bounds are converted to window coordinates, which takes in the scroll offsets of
            // all the layers above. A left edge at or below 0 and a right edge at or past the
            // width mean that no gap shows on either side.
            const QRectF frame = view->convertRect(view->bounds(), nullptr);
            EXPECT_LE(frame.left(), 0) << offset;
            EXPECT_GE(frame.right(), width) << offset;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Categories, PictureCover,
                         ::testing::Values(CoverCase{"five_pages_phone", Device::Phone, kCategory},
                                           CoverCase{"five_pages_pad", Device::Pad, kCategory},
                                           CoverCase{"two_pages_phone4", Device::Phone4, kWithoutConversation}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(CategoryScreen, PagesOutliveTheCardsTheCarouselLetsGo)
{
    open(kCategory);
    // A QPointer turns null when the view is deleted, so the ASSERT_TRUE(first) checks below test
    // that the page's view is still alive.
    QPointer<kit::View> first = screen_->pages().front()->view();
    // Far enough that the first page's card is dropped, then a rebuild deletes the queued cards.
    cards()->setContentOffset(QPointF(4 * pageWidth(), 0));
    // Makes sure that the first card really is gone. If it were still there, the rest of the test
    // would pass without showing anything about pages that outlive their cards.
    ASSERT_EQ(screen_->thirdScrollView()->cells().front(), nullptr);
    screen_->thirdScrollView()->reloadData();
    clock_.advance(0);
    screen_->view()->layoutIfNeeded();
    // Checked only after the clock step and the layout pass, because a deletion that was put off
    // until then would go unnoticed earlier.
    ASSERT_TRUE(first);
    cards()->setContentOffset(QPointF(0, 0));
    ASSERT_TRUE(first);
    // Being alive is not enough: back on page 0 the same view must sit in the newly made card and
    // belong to the window again.
    EXPECT_EQ(first->superview(), screen_->thirdScrollView()->cells().front());
    EXPECT_TRUE(first->window());
}

TEST_F(CategoryScreen, OpeningCategoryOneMarksItsFirstTimeFlagAndPublishesTheActivity)
{
    // The flag must still be set beforehand, or the check after opening would prove nothing. The
    // flags count from 0, so category 1 has index 0.
    ASSERT_TRUE(Util::isFirstTime(0));
    open(kCategory);
    EXPECT_FALSE(Util::isFirstTime(0));
    // The activity is optional, hence the ASSERT before it is read. Of the web address only the
    // ending is compared, which leaves the host open.
    const std::optional<kit::UserActivity> activity = kit::UserActivity::current();
    ASSERT_TRUE(activity);
    EXPECT_EQ(activity->activityType, QStringLiteral("com.kvxlabs.activity.category"));
    EXPECT_EQ(activity->userInfo.value(QStringLiteral("categoryId")).toInt(), kCategory);
    EXPECT_EQ(activity->title, screen_->lblCategory()->text());
    EXPECT_TRUE(activity->webpageURL.toString().endsWith(QStringLiteral("/home/1")));
}

// ---- The blurred picture ----

TEST_F(CategoryScreen, TheBlurredPictureIsWrittenOnceThenReadBack)
{
    const QString path = Util::getBlurredImagePathForCategory(kCategory);
    // A picture left over from an earlier test would be read back instead of being made, so the
    // file is removed first.
    QFile::remove(path);
    open(kCategory);
    ASSERT_TRUE(QFile::exists(path));
    QImageReader reader(path);
    // The format is asked for before read(), while the reader still has the image ahead of it.
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_FALSE(reader.read().isNull());
    ASSERT_FALSE(screen_->thirdScrollView()->blurredBackgroundImage().isNull());
    close();

    // What lies in the file is what the next screen shows.
    QImage marker(40, 60, QImage::Format_RGB32);
    // A small, plain red picture takes the place of the cached one. Its odd size of 40 by 60 shows
    // that the second screen read the file and did not blur the category's picture again.
    marker.fill(QColor(200, 20, 20));
    ASSERT_TRUE(marker.save(path, "jpg", 75));
    open(kCategory);
    const QImage shown = screen_->thirdScrollView()->blurredBackgroundImage().pixels();
    ASSERT_EQ(shown.size(), QSize(40, 60));
    // JPEG is lossy, so the red of 200 is only required to stay above 180. The pixel lies in the
    // middle, away from the edges.
    EXPECT_GT(qRed(shown.pixel(20, 30)), 180);
    EXPECT_EQ(screen_->blurredBackgroundImageView()->image().pixels().size(), QSize(40, 60));
}

TEST_F(CategoryScreen, ADamagedBlurredFileIsMadeAgainAndRewritten)
{
    const QString path = Util::getBlurredImagePathForCategory(kCategory);
    {
        // The inner block closes the file before the screen opens, so the bytes are on disk by the
        // time they are read.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("\xff\xd8\xff\xe0 not a picture");
    }
    // The file exists but cannot be decoded, so finding it is not enough: the screen has to fall
    // back to making the picture, and the check with a new reader shows that the file was replaced
    // too.
    open(kCategory);
    EXPECT_FALSE(screen_->thirdScrollView()->blurredBackgroundImage().isNull());
    EXPECT_FALSE(QImageReader(path).read().isNull());
}

// An empty source gives an empty result and must leave no file behind, since a file at that path
// would be taken for a finished picture the next time.
TEST_F(CategoryScreen, AFailedBlurLeavesThePictureSharp)
{
    const QString path = QDir(Util::getBlurredImagesPath()).filePath(QStringLiteral("nothing.jpg"));
    EXPECT_TRUE(KVXUtilities::blurredImageCachedAt(path, kit::Image()).isNull());
    EXPECT_FALSE(QFile::exists(path));
}

// ---- The grow transition ----

// A root that presents a plain screen with the animator, as the home screen does.
struct AnimatorHost : kit::ViewControllerTransitioningDelegate
{
    // One animator serves both directions, so the frame set before presenting is still known when
    // the screen shrinks back into it.
    std::shared_ptr<MainScreenCategoryAnimator> animator = std::make_shared<MainScreenCategoryAnimator>();
    std::shared_ptr<kit::ViewControllerAnimatedTransitioning> animationControllerForPresented(kit::ViewController *, kit::ViewController *,
                                                                                             kit::ViewController *) override
    {
        return animator;
    }
    std::shared_ptr<kit::ViewControllerAnimatedTransitioning> animationControllerForDismissed(kit::ViewController *) override { return animator; }
};

class GrowTransition : public CategoryScreen
{
protected:
    // The base set-up comes first because the clock and the other shared parts must exist. The
    // window and the plain root made here then stand in for the usual screen, so only the
    // transition is under test.
    void SetUp() override
    {
        CategoryScreen::SetUp();
        window_ = std::make_unique<kit::Window>(Device::Phone);
        root_ = std::make_shared<kit::ViewController>();
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        presented_ = std::make_shared<kit::ViewController>();
        presented_->setTransitioningDelegate(&host_);
        clock_.advance(0);
    }
    // The presented screen is released before the base class clears away the window and the root.
    void TearDown() override
    {
        presented_.reset();
        CategoryScreen::TearDown();
    }
    // Null when the layer has no mask, so the tests also use it to see whether the transition is
    // still running.
    kit::ShapeLayer *mask() const { return qobject_cast<kit::ShapeLayer *>(presented_->view()->layer()->mask()); }

    // The presented screen is given the address of this object, so it is declared first and
    // thereby destroyed after presented_.
    AnimatorHost host_;
    std::shared_ptr<kit::ViewController> presented_;
};

// The transition lasts half a second. The new screen is uncovered by a growing mask while the
// root's opacity is animated, and the dismissal runs the same steps backwards.
TEST_F(GrowTransition, GrowsFromThePinAndShrinksBackIntoIt)
{
    const QRectF pin(100, 200, 60, 40);
    const double h = 667;
    host_.animator->setTappedViewAbsoluteFrame(pin);
    root_->presentViewController(presented_, true);
    EXPECT_TRUE(host_.animator->isForward());
    ASSERT_TRUE(mask());
    EXPECT_TRUE(mask()->animationForKey(QStringLiteral("maskAnimation")));
    EXPECT_TRUE(root_->view()->layer()->animationForKey(QStringLiteral("opacity")));
    EXPECT_EQ(host_.animator->fromPath().boundingRect(), QRectF(pin.center(), QSizeF(0, 0)));
    // The end shape is the pin's frame widened by the screen height on every side: from (100, 200,
    // 60, 40) to (-567, -467, 1394, 1374). The centre stays at (130, 220), so the shape grows
    // evenly around the pin.
    EXPECT_EQ(host_.animator->toPath().boundingRect(), pin.adjusted(-h, -h, h, h));
    clock_.advance(0.25);
    const QRectF half = mask()->presentation().path.boundingRect();
    // Half of 1394 is 697. The timing curve need not pass exactly through the middle, so a
    // deviation of 20 percent of the full width, about 279 points, is accepted.
    EXPECT_NEAR(half.width(), (pin.width() + 2 * h) / 2, (pin.width() + 2 * h) * 0.2) << "about half grown (eased)";
    EXPECT_NEAR(half.center().x(), pin.center().x(), 1e-6);
    // The layer's own opacity stays at 1 and only the animation changes what is seen, so nothing
    // has to be restored if the animation is removed.
    EXPECT_EQ(root_->view()->layer()->opacity(), 1.0) << "only animated";
    clock_.advance(0.3);
    EXPECT_EQ(presented_->presentingViewController(), root_.get());
    EXPECT_FALSE(presented_->view()->layer()->mask()) << "the mask goes at the end";

    // Now the target is the point at the pin's centre, and the alpha values run from 0 to 1
    // because the root fades back in.
    root_->dismissViewController(true);
    EXPECT_FALSE(host_.animator->isForward());
    EXPECT_EQ(host_.animator->toPath().boundingRect(), QRectF(pin.center(), QSizeF(0, 0)));
    EXPECT_EQ(host_.animator->fromAlpha(), 0);
    EXPECT_EQ(host_.animator->toAlpha(), 1);
    // Just before the end of the half second the mask must still exist and be narrower than 6
    // percent of 1394, about 84 points, so the screen shrinks away instead of disappearing in one
    // jump.
    clock_.advance(0.49);
    ASSERT_TRUE(mask());
    const QRectF last = mask()->presentation().path.boundingRect();
    EXPECT_LT(last.width(), 0.06 * (pin.width() + 2 * h)) << "vanishing";
    EXPECT_NEAR(last.center().x(), pin.center().x(), 1e-6) << "at the pin's centre";
    EXPECT_NEAR(last.center().y(), pin.center().y(), 1e-6);
    clock_.advance(0.1);
    EXPECT_EQ(presented_->presentingViewController(), nullptr);
    // Reads the presentation value, which is what is drawn, and then checks that the animation is
    // gone, so that no leftover keeps the root transparent.
    EXPECT_EQ(root_->view()->layer()->presentation().opacity, 1.0) << "the home screen opaque";
    EXPECT_FALSE(root_->view()->layer()->animationForKey(QStringLiteral("opacity")));
}

// When no frame was set, an empty one at (0, 0) is used. The transition must still run to its end,
// with a target that reaches 667 points in each direction from the origin.
TEST_F(GrowTransition, WithoutATappedViewTheCircleStartsAtTheOrigin)
{
    root_->presentViewController(presented_, true);
    EXPECT_EQ(host_.animator->fromPath().boundingRect(), QRectF(0, 0, 0, 0));
    EXPECT_EQ(host_.animator->toPath().boundingRect(), QRectF(-667, -667, 2 * 667, 2 * 667));
    clock_.advance(0.6);
    EXPECT_EQ(presented_->presentingViewController(), root_.get());
}

// ---- Looks ----

class CategoryScreenLooks : public CategoryScreen, public ::testing::WithParamInterface<Device>
{
protected:
    // Draws whatever window_ holds at that moment, so a test that replaces the window must do so
    // before calling this. The device name in the file name keeps the pictures of different
    // devices apart.
    void shoot(const QString &name)
    {
        ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("category-screen-%1-%2").arg(name, kit::Device::name(GetParam())))));
    }
};

TEST_P(CategoryScreenLooks, NormalChatBotsAndTheTransitionHalfway)
{
    complete({11});
    open(kCategory, false, GetParam());
    // Lesson 11 is done, so the screen moves to page 1 on opening. The picture is taken once that
    // move is over.
    clock_.advance(1);
    shoot(QStringLiteral("normal"));
    // Between two cards: the neighbours shrink and the background has moved less than the cards.
    cards()->setContentOffset(QPointF(2.5 * pageWidth(), 0));
    clock_.advance(0);
    shoot(QStringLiteral("scrolled"));
    close();

    open(0, true, GetParam());
    shoot(QStringLiteral("chatbots"));
    cards()->setContentOffset(QPointF(0.5 * pageWidth(), 0));
    clock_.advance(0);
    shoot(QStringLiteral("chatbots-halfway"));
    close();

    // Growing from a pin-sized spot over a plain root.
    kit::Device::setCurrent(GetParam());
    window_ = std::make_unique<kit::Window>(GetParam());
    root_ = std::make_shared<kit::ViewController>();
    window_->setRootViewController(root_);
    window_->makeKeyAndVisible();
    root_->view()->setBackgroundColor(QColor(70, 150, 210));
    // The screen keeps a pointer to this local object, so the transition must be over and the
    // screen closed before the test returns.
    AnimatorHost host;
    const QSizeF size = kit::Device::screenSize(GetParam());
    // The position is a share of the screen size, so the spot lies in the same region on each
    // device. On a 375 by 667 screen it starts at (112.5, 266.8).
    host.animator->setTappedViewAbsoluteFrame(QRectF(size.width() * 0.3, size.height() * 0.4, 60, 60));
    // Stored in the fixture's own member so that close() at the end takes down this screen like
    // any other.
    screen_ = std::make_shared<CategoryLessonViewController>();
    screen_->setCategoryLessonId(kCategory, 0, false);
    screen_->setTransitioningDelegate(&host);
    root_->presentViewController(screen_, true);
    clock_.advance(0.25);
    shoot(QStringLiteral("transition-halfway"));
    // Runs past the remaining quarter of a second, so the transition has ended before the screen
    // is closed.
    clock_.advance(0.5);
    close();
}

// Five pictures for each of the three devices, 15 in all.
INSTANTIATE_TEST_SUITE_P(Devices, CategoryScreenLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
