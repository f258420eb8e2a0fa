// The weekly tab's pages of week cards on a migrated user database at fixed dates: where pages are
// cut, what each card shows for the lessons done, the year labels, paging by drag and by the two
// buttons, selection and its survival of a reload; screenshots on every device class (set
// ZENTRA_SCREENSHOT_DIR to keep the PNGs).
#include "store/StoreTestSupport.h"
#include "support/Devices.h"
#include "support/Screenshots.h"
#include "support/TimeZoneScope.h"

#include "periodic/WeeklyLessonCardPageView.h"
#include "periodic/WeeklyLessonCardView.h"
#include "periodic/WeeklyLessonsDelegate.h"
#include "periodic/WeeklyLessonsViewController.h"
#include "server/Profile.h"
#include "store/CacheManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/foundation/DateKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/screens/ViewController.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/testing/Driver.h"
#include "kit/testing/VirtualClock.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

#include <optional>

namespace {

using Device = kit::Device::Class;

// Local time, at midnight unless an hour is given. The page-cutting cases lean on this: at(2016,
// 2, 1) is the very first moment of a page.
QDateTime at(int year, int month, int day, int hour = 0, int minute = 0) { return QDateTime(QDate(year, month, day), QTime(hour, minute)); }
// The conversion to local time comes before the date is taken, because a Monday's midnight held in
// UTC can fall on the day before: 00:00 in Berlin in winter is 23:00 UTC on Sunday.
QDate dateOf(const QDateTime &date) { return date.toLocalTime().date(); }

// Remembers every card it is told of.
class SelectionRecorder : public WeeklyLessonsDelegate
{
public:
    // A null card is noted as an invalid date instead of being skipped, so an unexpected call
    // still shows up when the lists are compared.
    void didSelectCardView(WeeklyLessonCardView *card) override { mondays << (card ? dateOf(card->firstDayDate()) : QDate()); }
    // Order and repeats are kept, so tests can check how often the delegate was told as well as
    // what.
    QList<QDate> mondays;
};

// Tests put rows straight into the database and then either open the whole container or build a
// single card. setNow() has to come before open(), which advances a clock that does not exist
// until then.
class WeeklyLessonCards : public storetest::MigratedStoreTest
{
protected:
    void SetUp() override
    {
        MigratedStoreTest::SetUp();
        useAppResources();
        savedDevice_ = kit::Device::current();
        // Single cards are built without open(), so the device is fixed here for them too.
        kit::Device::setCurrent(Device::Phone);
        // Language 1 gives the English texts the tests expect, such as "Week" and "Today". German
        // is the language being learned, and rows in another language must not count.
        MultiLang::setMotherLanguage(1);
        MultiLang::setTargetLanguage(LanguageTable::kGerman);
        // The cache manager is shared and outlives a test, so days remembered from the previous
        // test's database are dropped here.
        CacheManager::sharedManager().invalidateCompletedDailyLessonsCache();
    }
    void TearDown() override
    {
        // The views go first, while the virtual clock still runs; the step of one second then lets
        // work they left behind come due before the clock itself is removed.
        screen_.reset();
        root_.reset();
        window_.reset();
        // The clock is missing when a test ended before calling setNow().
        if (clock_)
            clock_->advance(1);
        clock_.reset();
        CacheManager::sharedManager().invalidateCompletedDailyLessonsCache();
        kit::Device::setCurrent(savedDevice_);
        MigratedStoreTest::TearDown();
    }

    void setNow(const QDateTime &now)
    {
        // The old clock is destroyed before the new one starts, so two virtual clocks never
        // overlap when a test sets the time twice.
        clock_.reset();
        clock_.emplace(now);
    }
    static void markDailyDone(const QDate &day, int language = LanguageTable::kGerman)
    {
        // The date key comes from the same utility the app code offers, so the test does not spell
        // out the stored format itself.
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO daily_lessons_completed (target_language_id, date, finished_count) VALUES (?, ?, 1)"),
             {language, KVXUtilities::getDailyLessonDateString(QDateTime(day, QTime(0, 0)))}}));
        // Without this a card built next could be given the completed days cached before the
        // insert.
        CacheManager::sharedManager().invalidateCompletedDailyLessonsCache();
    }
    // Days are offsets from the Monday, 0 to 6: {0, 2} marks Monday and Wednesday.
    static void markWeekDone(const QDate &monday, const QList<int> &days)
    {
        for (int day : days)
            markDailyDone(monday.addDays(day));
    }
    static void markWeeklyDone(const QDate &monday)
    {
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
            {QStringLiteral("INSERT INTO weekly_lessons_completed (target_language_id, date, finished_count) VALUES (?, ?, 1)"),
             {LanguageTable::kGerman, KVXUtilities::getWeeklyLessonDateString(QDateTime(monday, QTime(0, 0)))}}));
    }

    // The container as a child of a plain screen of the popup's colour, in a window of the device.
    void open(Device device = Device::Phone)
    {
        // The device has to be current before the views are made, because the frame below is
        // computed from its screen size.
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        root_ = std::make_shared<kit::ViewController>();
        root_->view()->setBackgroundColor(QColor(40, 34, 44));
        screen_ = std::make_shared<WeeklyLessonsViewController>();
        // The delegate is set before the view is first asked for, so the selection made while the
        // pages are built is recorded too.
        screen_->setDelegate(&recorder_);
        root_->addChildViewController(screen_);
        kit::View *weekly = screen_->view();
        // The view keeps its own size and is centred across the screen: 300 points wide on a
        // screen of 320, it would start at x = 10.
        weekly->setFrame(QRectF(QPointF((kit::Device::screenSize().width() - weekly->bounds().width()) / 2, 120), weekly->bounds().size()));
        root_->view()->addSubview(weekly);
        window_->setRootViewController(root_);
        window_->makeKeyAndVisible();
        // A step of zero lets work that is already due run without moving the time.
        clock_->advance(0);
    }
    // Of the three pages the container keeps, the middle one is on show at rest, with a page on
    // either side to slide to.
    WeeklyLessonCardPageView *middlePage() const { return screen_->cardPages().at(1); }
    QDate middleStart() const { return dateOf(middlePage()->firstWeekFirstDayDate()); }
    QStringList yearTexts() const
    {
        QStringList texts;
        for (kit::Label *label : screen_->yearPages())
            texts << label->text();
        return texts;
    }
    void tap(const kit::View *view)
    {
        kit::testing::Driver(*window_).tap(view);
        clock_->advance(0);
    }
    // A learner's drag of the card pages by dx, held still before the finger lifts; then the pages
    // are left to come to rest.
    void dragCards(double dx, const std::function<void()> &midway = {})
    {
        kit::testing::Driver driver(*window_);
        kit::ScrollView *cards = screen_->scrollViewCardPages();
        // Content coordinates move with the scrolling, so the offset is added to reach the middle
        // of the part in view; the null target turns the point into window coordinates for the
        // driver.
        const QPointF from = cards->convertPoint(QPointF(cards->contentOffset().x() + cards->bounds().width() / 2, 10), nullptr);
        driver.touchDown(from);
        // Ten moves of a tenth of dx, 0.02 s apart, make a drag of 0.2 s: for dx = -210 the finger
        // goes 21 points to the left per move.
        for (int i = 1; i <= 10; ++i) {
            driver.touchMove(from + QPointF(dx * i / 10, 0));
            clock_->advance(0.02);
            // After the fifth move half the way is covered and the finger is still down, so the
            // callback sees the scroll view in mid-drag.
            if (i == 5 && midway)
                midway();
        }
        // The rest before lifting lets the finger's speed die away, so the distance and not a
        // fling decides where the pages settle.
        clock_->advance(0.3);
        driver.touchUp(from + QPointF(dx, 0));
        // At 60 frames a second the limit of 600 is 10 s of virtual time, so pages that never come
        // to rest end in a failed check and not in an endless loop.
        for (int frames = 0; (cards->isDecelerating() || cards->isDragging()) && frames < 600; ++frames)
            clock_->advance(1.0 / 60);
        clock_->advance(0);
    }

    // Optional, because the starting time differs from test to test and is known only when
    // setNow() is called.
    std::optional<kit::testing::VirtualClock> clock_;
    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<kit::ViewController> root_;
    std::shared_ptr<WeeklyLessonsViewController> screen_;
    // The screen is given this object's address. Members are destroyed in reverse order, the
    // recorder before the screen, so TearDown() releases the screen first.
    SelectionRecorder recorder_;
    Device savedDevice_ = Device::Phone;
};

// ---- Page cutting --------------------------------------------------------------------------------

struct CutCase
{
    // The name becomes part of the test's name, so it may hold just letters, digits and
    // underscores.
    const char *name;
    QDateTime date;
    // A whole number of 28-day steps from Monday 4 January 2016, counted backwards for earlier
    // dates.
    QDate middlePageStart;
};

class PageCutting : public WeeklyLessonCards, public ::testing::WithParamInterface<CutCase> {};

// In a zone with daylight-saving time, so that a change of the clocks lies between the anchor and
// later dates.
TEST_P(PageCutting, TheMiddlePageHoldsTheDatesWeekOnTheFourWeekGridFromTheAnchor)
{
    // In Berlin the clocks went forward on 27 March 2016, so midnight of 28 March comes one hour
    // short of 84 full days after the anchor. Counting elapsed time in whole days would give 83
    // and the page before; counting calendar days gives 84 = 3 x 28, a page start.
    TimeZoneScope zone("Europe/Berlin");
    // Today is the same for the whole table, so a page that followed the clock instead of the
    // given date would be caught.
    setNow(at(2026, 12, 16, 10));
    const CutCase &row = GetParam();
    // The static calculation is checked first, without a view; the container must then cut its
    // pages at the same place.
    EXPECT_EQ(dateOf(WeeklyLessonsViewController::pageStartForDate(row.date)), row.middlePageStart);

    open();
    // open() has already cut pages around today, so this call also covers replacing existing
    // pages.
    screen_->initCardPagesWithDate(row.date);
    ASSERT_EQ(screen_->cardPages().size(), 3);
    for (int i = 0; i < 3; ++i) {
        // The factor i - 1 gives -28, 0 and 28 days: around 4 January 2016 the pages start on 7
        // December, 4 January and 1 February.
        EXPECT_EQ(dateOf(screen_->cardPages()[i]->firstWeekFirstDayDate()), row.middlePageStart.addDays(28 * (i - 1))) << i;
        EXPECT_EQ(screen_->cardPages()[i]->index(), i);
    }
    // The date's own week is one of the middle page's cards.
    const QDate monday = row.date.date().addDays(1 - row.date.date().dayOfWeek());
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday, so the Monday above is found by going
    // back: Sunday 3 January 2016 goes back 6 days to 28 December 2015.
    bool found = false;
    for (WeeklyLessonCardView *card : middlePage()->cardViews())
        found = found || dateOf(card->firstDayDate()) == monday;
    EXPECT_TRUE(found);
}

// Many cases sit on either side of a page edge. Before the anchor the division has to round down
// and not towards zero: 3 January 2016 is one day before the anchor and belongs to the page from 7
// December, while rounding towards zero would put it on the anchor's page. Likewise 31 January
// 23:59 is day 27 and stays on the first page, and 1 February is day 28 and opens the second.
INSTANTIATE_TEST_SUITE_P(
    Dates, PageCutting,
    ::testing::Values(CutCase{"anchor_monday", at(2016, 1, 4), QDate(2016, 1, 4)},
                      CutCase{"sunday_before_anchor", at(2016, 1, 3), QDate(2015, 12, 7)},
                      CutCase{"monday_before_anchor_page_start", at(2015, 12, 7), QDate(2015, 12, 7)},
                      CutCase{"sunday_evening_ending_a_page_before_anchor", at(2015, 12, 6, 23, 30), QDate(2015, 11, 9)},
                      CutCase{"late_december_before_anchor", at(2015, 12, 28, 12), QDate(2015, 12, 7)},
                      CutCase{"years_before_anchor", at(2014, 6, 15, 8), QDate(2014, 5, 26)},
                      CutCase{"last_minute_of_first_page", at(2016, 1, 31, 23, 59), QDate(2016, 1, 4)},
                      CutCase{"second_page_start", at(2016, 2, 1), QDate(2016, 2, 1)},
                      CutCase{"monday_after_the_clocks_went_forward", at(2016, 3, 28), QDate(2016, 3, 28)},
                      CutCase{"late_december_week_of_next_year", at(2018, 12, 31), QDate(2018, 12, 31)},
                      CutCase{"new_years_day_in_last_years_week", at(2027, 1, 1, 9), QDate(2026, 12, 21)},
                      CutCase{"today", at(2026, 12, 16, 10), QDate(2026, 11, 23)}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- What a card shows -----------------------------------------------------------------------------

// Circles: v check, x cross, o orange (today, not done), - dimmed. Icon: its colour and image.
struct CardCase
{
    const char *name;
    QDateTime now;
    QDate monday;
    // Offsets from the Monday, 0 to 6.
    QList<int> daysDone;
    bool weeklyDone;
    // As the cases below use it: 0 is a week before the anchor, 1 a past week, 2 the current week
    // and 3 a week to come.
    int state;
    const char *circles;
    // Colour and mark separated by a space, in the form iconOf() returns.
    const char *icon;
};

class CardLooks : public WeeklyLessonCards, public ::testing::WithParamInterface<CardCase>
{
protected:
    // Images are compared by their pixels. An image that fails to load matches nothing; otherwise
    // an empty circle could pass for one whose picture is missing.
    static bool shows(const kit::ImageView *view, const char *name)
    {
        const kit::Image image = kit::Image::named(Util::getImageByDevice(QLatin1String(name)));
        return !image.isNull() && view->image().pixels() == image.pixels();
    }
    // Pictures are tested before colours, since the colour tells something only for a circle
    // without a picture. Whatever fits no rule becomes a question mark, which no expected string
    // contains, so it fails the comparison visibly.
    static QString circlesOf(const WeeklyLessonCardView &card)
    {
        QString text;
        for (const kit::ImageView *circle : card.imageViewsDailyLessonCircle()) {
            if (shows(circle, "daily_check_small"))
                text += QLatin1Char('v');
            else if (shows(circle, "daily_cross_small"))
                text += QLatin1Char('x');
            else if (!circle->image().isNull())
                text += QLatin1Char('?');
            else if (circle->backgroundColor() == WeeklyLessonCardView::orangeColor())
                text += QLatin1Char('o');
            else if (circle->backgroundColor() == WeeklyLessonCardView::dimmedColor())
                text += QLatin1Char('-');
            else
                text += QLatin1Char('?');
        }
        return text;
    }
    static QString iconOf(const WeeklyLessonCardView &card)
    {
        // A colour outside the four known ones is written as its hex value, so the failure message
        // shows what was really drawn.
        const QColor colour = card.viewProgressIconWrapper()->backgroundColor();
        const QString name = colour == WeeklyLessonCardView::greenColor()    ? QStringLiteral("green")
                             : colour == WeeklyLessonCardView::orangeColor() ? QStringLiteral("orange")
                             : colour == WeeklyLessonCardView::redColor()    ? QStringLiteral("red")
                             : colour == WeeklyLessonCardView::dimmedColor() ? QStringLiteral("dimmed")
                                                                             : colour.name(QColor::HexArgb);
        const kit::ImageView *image = card.imageViewProgressIcon();
        const QString mark = shows(image, "daily_check_week")   ? QStringLiteral("check")
                             : shows(image, "daily_cross_week") ? QStringLiteral("cross")
                             : image->image().isNull()          ? QStringLiteral("none")
                                                                : QStringLiteral("?");
        return name + QLatin1Char(' ') + mark;
    }
};

TEST_P(CardLooks, StateCirclesAndIconFollowTheLessonsDone)
{
    const CardCase &row = GetParam();
    setNow(row.now);
    // The rows are written before the card is built, because buildView() turns the stored lessons
    // into circles and icon.
    markWeekDone(row.monday, row.daysDone);
    if (row.weeklyDone)
        markWeeklyDone(row.monday);
    // Another language's lessons never count.
    for (int day = 0; day < 7; ++day)
        markDailyDone(row.monday.addDays(day), 4);

    // card() hands over a plain pointer; with no parent view here, the unique_ptr takes care of
    // deleting it.
    std::unique_ptr<WeeklyLessonCardView> card(WeeklyLessonCardView::card());
    // The first day comes before buildView(), since the week decides everything the card draws.
    card->setFirstDayDate(QDateTime(row.monday, QTime(0, 0)));
    card->buildView();

    EXPECT_EQ(card->getCardState(), row.state);
    EXPECT_EQ(circlesOf(*card), QLatin1String(row.circles));
    EXPECT_EQ(iconOf(*card), QLatin1String(row.icon));
    // Being active depends on the seven days alone: the week before the anchor has them all and is
    // active, though it is disabled and its circles are dimmed.
    EXPECT_EQ(card->isActive(), row.daysDone.size() == 7);
    EXPECT_EQ(card->isWeeklyLessonCompleted(), row.weeklyDone);
    // Past and current weeks can be tapped; weeks before the anchor and weeks to come cannot.
    EXPECT_EQ(card->isEnabled(), row.state == 1 || row.state == 2);
    // A week before the anchor fades as a whole, while a week to come keeps its full alpha and
    // fades just its number, as the next check shows.
    EXPECT_EQ(card->alpha(), row.state == 0 ? 0.5 : 1.0);
    EXPECT_EQ(card->labelWeekNumber()->alpha(), row.state == 3 ? 0.5 : 1.0);
    // The card of the current week comes out of buildView() already selected, without the
    // container's help.
    EXPECT_EQ(card->isSelected(), row.state == 2);
}

// Wednesday is the third day of the week from 14 December, which leaves done, missed and coming
// days to tell apart. The Sunday evening lies in the same week and lets it be complete while still
// current.
const QDateTime kWednesday = at(2026, 12, 16, 10);
const QDateTime kSundayEvening = at(2026, 12, 20, 21);

// On Wednesday with Tuesday and Wednesday done the circles read "xvv----": Monday is missed, today
// is a check and no longer orange, and four days are to come. A complete week without its weekly
// lesson has an orange cross while it is current and a red one once it is past. The week of 15
// December 2025 has number 51, like the current week, so a card comparing week numbers without the
// year would take it for the current one.
INSTANTIATE_TEST_SUITE_P(
    Weeks, CardLooks,
    ::testing::Values(
        CardCase{"current_week_today_not_done", kWednesday, QDate(2026, 12, 14), {0, 1}, false, 2, "vvo----", "dimmed none"},
        CardCase{"current_week_today_done", kWednesday, QDate(2026, 12, 14), {1, 2}, false, 2, "xvv----", "dimmed none"},
        CardCase{"current_week_complete_weekly_not_done", kSundayEvening, QDate(2026, 12, 14), {0, 1, 2, 3, 4, 5, 6}, false, 2,
                 "vvvvvvv", "orange cross"},
        CardCase{"current_week_weekly_done", kSundayEvening, QDate(2026, 12, 14), {0, 1, 2, 3, 4, 5, 6}, true, 2, "vvvvvvv",
                 "green check"},
        CardCase{"past_week_missing_days", kWednesday, QDate(2026, 11, 30), {0, 2, 3, 4, 5, 6}, false, 1, "vxvvvvv", "red cross"},
        CardCase{"past_week_complete_weekly_not_done", kWednesday, QDate(2026, 12, 7), {0, 1, 2, 3, 4, 5, 6}, false, 1, "vvvvvvv",
                 "red cross"},
        CardCase{"past_week_weekly_done", kWednesday, QDate(2026, 12, 7), {0, 1, 2, 3, 4, 5, 6}, true, 1, "vvvvvvv", "green check"},
        CardCase{"same_week_number_a_year_earlier", kWednesday, QDate(2025, 12, 15), {}, false, 1, "xxxxxxx", "red cross"},
        CardCase{"future_week", kWednesday, QDate(2026, 12, 21), {}, false, 3, "-------", "dimmed none"},
        CardCase{"week_before_anchor", kWednesday, QDate(2015, 12, 28), {0, 1, 2, 3, 4, 5, 6}, true, 0, "-------", "dimmed none"},
        CardCase{"anchor_week", kWednesday, QDate(2016, 1, 4), {}, false, 1, "xxxxxxx", "red cross"}),
    [](const auto &row) { return std::string(row.param.name); });

// Derived from CardLooks for its circle and icon readers. The test below is a plain TEST_F, so it
// has no parameter and must not call GetParam().
class CardsOfANewLearner : public CardLooks
{
};

// A learner who started German on Wednesday 9 December 2026: no crosses and no failed week before.
TEST_F(CardsOfANewLearner, DaysBeforeTheFirstDayAreDimmed)
{
    setNow(at(2026, 12, 9, 18));
    // The profile is created and saved while the clock stands at 9 December, which makes that the
    // learner's first day; the clock moves on to the 16th afterwards.
    ASSERT_TRUE(Profile::profileWithLanguage(LanguageTable::kGerman).saveObject());
    setNow(kWednesday);
    // Offsets 2 and 3 are Wednesday 9 and Thursday 10 December. Monday and Tuesday lie before the
    // start and are dimmed, and Friday to Sunday were missed, hence "--vvxxx".
    markWeekDone(QDate(2026, 12, 7), {2, 3});
    const struct
    {
        const char *name;
        QDate monday;
        const char *circles;
        const char *icon;
    } rows[] = {
        {"week_before_the_start", QDate(2026, 11, 30), "-------", "dimmed none"},
        {"week_of_the_start", QDate(2026, 12, 7), "--vvxxx", "red cross"},
        {"current_week", QDate(2026, 12, 14), "xxo----", "dimmed none"},
    };
    for (const auto &row : rows) {
        std::unique_ptr<WeeklyLessonCardView> card(WeeklyLessonCardView::card());
        card->setFirstDayDate(QDateTime(row.monday, QTime(0, 0)));
        card->buildView();
        EXPECT_EQ(circlesOf(*card), QLatin1String(row.circles)) << row.name;
        EXPECT_EQ(iconOf(*card), QLatin1String(row.icon)) << row.name;
        EXPECT_TRUE(card->isEnabled()) << row.name << ": its lessons can still be played";
    }
}

TEST_F(WeeklyLessonCards, CardNamesItsWeekAndDaysInTheMotherLanguage)
{
    setNow(kWednesday);
    struct Row { qint64 mother; QDate monday; const char *week; const char *number; const char *days; };
    // The first week runs over New Year and is number 53, so neither the number nor the interval
    // may start afresh on 1 January. The second has a month name outside ASCII.
    for (const Row &row : {Row{1, QDate(2026, 12, 28), "Week", "53", "Dec 28 - Jan 3"},
                           Row{2, QDate(2026, 3, 2), "Woche", "10", "März 2 - März 8"}}) {
        MultiLang::setMotherLanguage(row.mother);
        std::unique_ptr<WeeklyLessonCardView> card(WeeklyLessonCardView::card());
        card->setFirstDayDate(QDateTime(row.monday, QTime(0, 0)));
        card->buildView();
        EXPECT_EQ(card->labelWeek()->text(), QLatin1String(row.week));
        EXPECT_EQ(card->labelWeekNumber()->text(), QLatin1String(row.number));
        // The interval is read as UTF-8, because "ä" takes two bytes there and Latin-1 would make
        // two characters of them.
        EXPECT_EQ(card->labelWeekDaysInterval()->text(), QString::fromUtf8(row.days));
    }
}

// ---- The container -------------------------------------------------------------------------------

TEST_F(WeeklyLessonCards, OpensOnTodaysPagesWithTheCurrentWeekSelected)
{
    setNow(kWednesday);
    open();
    // The page of 23 November covers four weeks, and 21 days after its start comes 14 December,
    // the current week: the card at index 3.
    EXPECT_EQ(middleStart(), QDate(2026, 11, 23));
    EXPECT_EQ(yearTexts(), (QStringList{"2026", "2026", "2026"}));
    // An offset of one page width means that the middle page is in view; the year labels have to
    // rest on their own middle page too.
    EXPECT_EQ(screen_->scrollViewCardPages()->contentOffset().x(), screen_->scrollViewCardPages()->bounds().width());
    EXPECT_EQ(screen_->scrollViewYearPages()->contentOffset().x(), screen_->scrollViewYearPages()->bounds().width());
    ASSERT_TRUE(screen_->selectedCardView());
    EXPECT_EQ(screen_->selectedCardView(), middlePage()->getWeeklyLessonCardViewAtIndex(3));
    // Opening tells the delegate exactly once, although three pages are built.
    EXPECT_EQ(recorder_.mondays, QList<QDate>{QDate(2026, 12, 14)});
    // A page has four cards, and an index past the last gives null.
    EXPECT_EQ(middlePage()->getWeeklyLessonCardViewAtIndex(4), nullptr);
    EXPECT_EQ(screen_->buttonToday()->currentTitle(), QStringLiteral("Today"));
}

TEST_F(WeeklyLessonCards, TheYearLabelShowsTheWeekBasedYearOfThePagesFirstMonday)
{
    setNow(kWednesday);
    open();
    // The middle page begins on Monday 31 December 2018, in week 1 of 2019.
    screen_->initCardPagesWithDate(at(2019, 1, 10));
    EXPECT_EQ(middleStart(), QDate(2018, 12, 31));
    // The pages begin on 3 December 2018, 31 December 2018 and 28 January 2019. The calendar year
    // of the second would be 2018, but its week already belongs to 2019.
    EXPECT_EQ(yearTexts(), (QStringList{"2018", "2019", "2019"}));
}

TEST_F(WeeklyLessonCards, TappingSelectsEnabledCardsOnlyAndTellsTheDelegate)
{
    setNow(kWednesday);
    open();
    WeeklyLessonCardView *current = middlePage()->getWeeklyLessonCardViewAtIndex(3);
    WeeklyLessonCardView *past = middlePage()->getWeeklyLessonCardViewAtIndex(1);
    WeeklyLessonCardView *future = screen_->cardPages()[2]->getFirstWeeklyLessonCardView();
    // Opening selects the current week and starts its border animation; waiting it out leaves the
    // tap below as the sole cause of the widths measured.
    clock_->advance(WeeklyLessonCardView::kSelectionDuration);

    tap(past);
    EXPECT_EQ(screen_->selectedCardView(), past);
    EXPECT_TRUE(past->isSelected());
    EXPECT_FALSE(current->isSelected());
    // The white border comes and goes over 0.3 s.
    clock_->advance(WeeklyLessonCardView::kSelectionDuration / 2);
    // The layer's own width holds the final value from the start, and the presentation shows what
    // is on screen. Halfway through, that must lie between nothing and the full border, while the
    // card losing the selection still shows part of its own.
    EXPECT_GT(past->layer()->presentation().borderWidth, 0);
    EXPECT_LT(past->layer()->presentation().borderWidth, past->layer()->borderWidth());
    EXPECT_GT(current->layer()->presentation().borderWidth, 0);
    clock_->advance(WeeklyLessonCardView::kSelectionDuration / 2 + 0.01);
    EXPECT_EQ(past->layer()->presentation().borderWidth, past->layer()->borderWidth());
    EXPECT_EQ(past->layer()->borderColor(), QColor(Qt::white));
    EXPECT_EQ(current->layer()->presentation().borderWidth, 0);

    // A week to come cannot be chosen: the selection stays.
    screen_->scrollViewCardPages()->setContentOffset(QPointF(2 * screen_->scrollViewCardPages()->bounds().width(), 0));
    // The offset set above brings the third page into view, as the tap has to land on the card
    // itself.
    tap(future);
    EXPECT_EQ(screen_->selectedCardView(), past);
    EXPECT_FALSE(future->isSelected());
    // Two entries, for opening and for the past week: the refused tap told the delegate nothing.
    EXPECT_EQ(recorder_.mondays, (QList<QDate>{QDate(2026, 12, 14), QDate(2026, 11, 30)}));
}

TEST_F(WeeklyLessonCards, ReloadKeepsTheChosenWeekAndShowsNewProgress)
{
    setNow(kWednesday);
    open();
    tap(middlePage()->getWeeklyLessonCardViewAtIndex(1));
    ASSERT_EQ(dateOf(screen_->selectedCardView()->firstDayDate()), QDate(2026, 11, 30));
    EXPECT_FALSE(screen_->selectedCardView()->isActive());

    // The rows are written after the card was built, so the screen can learn of them only through
    // the reload.
    markWeekDone(QDate(2026, 11, 30), {0, 1, 2, 3, 4, 5, 6});
    screen_->reloadView();

    WeeklyLessonCardView *selected = screen_->selectedCardView();
    ASSERT_TRUE(selected);
    // The selection has to be the card now on the page, not one left from before the reload.
    EXPECT_EQ(selected, middlePage()->getWeeklyLessonCardViewAtIndex(1));
    EXPECT_TRUE(selected->isActive());
    EXPECT_TRUE(selected->isSelected());
    // The current week is what opening selects, so a reload that forgot the choice would light up
    // this card.
    EXPECT_FALSE(middlePage()->getWeeklyLessonCardViewAtIndex(3)->isSelected());
    EXPECT_EQ(recorder_.mondays.last(), QDate(2026, 11, 30));
}

TEST_F(WeeklyLessonCards, TwoPagesBackThenTodayReturnsToTodaysPages)
{
    setNow(kWednesday);
    open();
    // Each press goes back 28 days: from 23 November to 26 October, then to 28 September.
    for (QDate expected : {QDate(2026, 10, 26), QDate(2026, 9, 28)}) {
        tap(screen_->buttonPreviousPage());
        // The pages slide to the first page, then are cut again around it.
        EXPECT_FALSE(screen_->view()->isUserInteractionEnabled());
        // Half a second outlasts the slide, after which the pages are cut and touches are let in
        // again.
        clock_->advance(0.5);
        EXPECT_TRUE(screen_->view()->isUserInteractionEnabled());
        EXPECT_EQ(middleStart(), expected);
        // The offset returns to the middle page after the cut, which leaves a page on the left for
        // the next press.
        EXPECT_EQ(screen_->scrollViewCardPages()->contentOffset().x(), screen_->scrollViewCardPages()->bounds().width());
    }
    EXPECT_EQ(dateOf(screen_->cardPages()[0]->firstWeekFirstDayDate()), QDate(2026, 8, 31));
    // The current week's card is gone from the pages (deleted with them, as the run loop would),
    // but stays the selection.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Reading the date after the deferred deletes have run proves that the selection does not hang
    // on the deleted page.
    ASSERT_TRUE(screen_->selectedCardView());
    EXPECT_EQ(dateOf(screen_->selectedCardView()->firstDayDate()), QDate(2026, 12, 14));

    // tap() moves the time by nothing, so the jump to today has to be complete without a slide.
    tap(screen_->buttonToday());
    EXPECT_EQ(middleStart(), QDate(2026, 11, 23));
    EXPECT_EQ(screen_->selectedCardView(), middlePage()->getWeeklyLessonCardViewAtIndex(3));
    // The second entry comes from going back to today; the two pages back told the delegate
    // nothing.
    EXPECT_EQ(recorder_.mondays, (QList<QDate>{QDate(2026, 12, 14), QDate(2026, 12, 14)}));
}

TEST_F(WeeklyLessonCards, PagesBuiltAgainDuringThePreviousPageSlideTakeTouchesAgain)
{
    setNow(kWednesday);
    open();
    tap(screen_->buttonPreviousPage());
    clock_->advance(0.1);
    // The popup appears again mid-slide and reloads its cards.
    screen_->reloadView();
    // The slide would have ended by now. Its end must neither leave the view deaf to touches nor
    // cut a page back, so the middle stays on 23 November.
    clock_->advance(0.5);
    EXPECT_TRUE(screen_->view()->isUserInteractionEnabled());
    EXPECT_EQ(middleStart(), QDate(2026, 11, 23));
    // One more press shows that paging still works and moves by a single page.
    tap(screen_->buttonPreviousPage());
    clock_->advance(0.5);
    EXPECT_EQ(middleStart(), QDate(2026, 10, 26));
}

TEST_F(WeeklyLessonCards, DraggingPagesMovesTheYearsAlongAndCutsANewPage)
{
    setNow(kWednesday);
    open();
    kit::ScrollView *cards = screen_->scrollViewCardPages();
    kit::ScrollView *years = screen_->scrollViewYearPages();
    const double width = cards->bounds().width();
    // The two scroll views differ in width, so the years follow in proportion: with widths of 300
    // and 100, cards at 450 put the years at 150, both halfway between two pages.
    const double ratio = years->bounds().width() / width;

    // Dragging left by 0.7 of the width goes past the halfway point, so the pages settle on the
    // next one.
    dragCards(-0.7 * width, [&] {
        EXPECT_GT(cards->contentOffset().x(), width);
        EXPECT_DOUBLE_EQ(years->contentOffset().x(), ratio * cards->contentOffset().x());
        EXPECT_FALSE(cards->isUserInteractionEnabled());
    });
    EXPECT_EQ(middleStart(), QDate(2026, 12, 21));
    EXPECT_EQ(dateOf(screen_->cardPages()[2]->firstWeekFirstDayDate()), QDate(2027, 1, 18));
    // The third page starts on 18 January 2027, which brings the new year's label in on the right.
    EXPECT_EQ(yearTexts(), (QStringList{"2026", "2026", "2027"}));
    EXPECT_EQ(cards->contentOffset().x(), width);
    EXPECT_DOUBLE_EQ(years->contentOffset().x(), years->bounds().width());
    EXPECT_TRUE(cards->isUserInteractionEnabled());
    // Pages are moved over when a new one is cut, so frames and indexes have to be set again to
    // match their places.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(screen_->cardPages()[i]->frame().x(), i * width) << i;
        EXPECT_EQ(screen_->cardPages()[i]->index(), i) << i;
        EXPECT_EQ(screen_->yearPages()[i]->frame().x(), i * years->bounds().width()) << i;
    }

    // A short drag springs back: nothing is cut again.
    dragCards(0.1 * width);
    EXPECT_EQ(middleStart(), QDate(2026, 12, 21));

    // Two drags to the right go from 21 December to 23 November and on to 26 October.
    dragCards(0.7 * width);
    dragCards(0.7 * width);
    EXPECT_EQ(middleStart(), QDate(2026, 10, 26));
    EXPECT_EQ(yearTexts(), (QStringList{"2026", "2026", "2026"}));
    // The current week's page was only moved, never built again: the selection is the first one.
    EXPECT_EQ(recorder_.mondays, QList<QDate>{QDate(2026, 12, 14)});
}

TEST_F(WeeklyLessonCards, ANewSizeCutsThePagesForItOnTheSameWeeks)
{
    setNow(kWednesday);
    open();
    screen_->scrollViewCardPages()->setContentOffset(QPointF(0, 0));
    // Offset 0 puts the previous page in view, and direction 0 cuts the pages around it. The
    // middle then starts on 26 October, and its card at index 2 is the week of 9 November.
    screen_->scrollWithDirection(0);
    tap(middlePage()->getWeeklyLessonCardViewAtIndex(2));
    ASSERT_EQ(dateOf(screen_->selectedCardView()->firstDayDate()), QDate(2026, 11, 9));

    kit::View *weekly = screen_->view();
    // The corner stays and the size changes; the layout is then forced so that the checks need not
    // wait for a later turn.
    weekly->setFrame(QRectF(weekly->frame().topLeft(), QSizeF(300, 260)));
    weekly->layoutIfNeeded();

    EXPECT_EQ(screen_->scrollViewCardPages()->bounds().width(), 300);
    EXPECT_EQ(screen_->scrollViewCardPages()->contentOffset().x(), 300);
    // The weeks in view stay as they were: cutting for the new size must not jump back to today's
    // page.
    EXPECT_EQ(middleStart(), QDate(2026, 10, 26));
    for (int i = 0; i < 3; ++i) {
        // With a width of 300 the pages lie at 0, 300 and 600.
        EXPECT_EQ(screen_->cardPages()[i]->frame(), QRectF(i * 300, 0, 300, screen_->scrollViewCardPages()->bounds().height())) << i;
        EXPECT_LE(middlePage()->getWeeklyLessonCardViewAtIndex(i)->frame().right(), 300) << i;
    }
    // The choice of 9 November has to carry over to the card cut for the new size.
    EXPECT_EQ(screen_->selectedCardView(), middlePage()->getWeeklyLessonCardViewAtIndex(2));
}

// ---- Screenshots ---------------------------------------------------------------------------------

class WeeklyLessonCardsLooks : public WeeklyLessonCards, public ::testing::WithParamInterface<Device> {};

TEST_P(WeeklyLessonCardsLooks, TodaysPagesWithProgress)
{
    setNow(kWednesday);
    // The four weeks in view all differ: the first lacks its Thursday, the second has its weekly
    // lesson done, the third has its seven days but no weekly lesson, and the fourth is the
    // current week with two days done.
    markWeekDone(QDate(2026, 11, 23), {0, 1, 2, 4, 5, 6});
    markWeekDone(QDate(2026, 11, 30), {0, 1, 2, 3, 4, 5, 6});
    markWeeklyDone(QDate(2026, 11, 30));
    markWeekDone(QDate(2026, 12, 7), {0, 1, 2, 3, 4, 5, 6});
    markWeekDone(QDate(2026, 12, 14), {0, 1});
    open(GetParam());
    // One second lets the border of the selected card finish before the picture is taken.
    clock_->advance(1);
    const QString name = kit::Device::name(GetParam());
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("weekly-cards-") + name)));
    // The next page, weeks still to come.
    kit::ScrollView *cards = screen_->scrollViewCardPages();
    // The offset is set directly, so the third page is in view without a drag.
    cards->setContentOffset(QPointF(2 * cards->bounds().width(), 0));
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("weekly-cards-future-") + name)));

    // The first weeks with weekly lessons, and before them the dimmed weeks of December 2015.
    screen_->initCardPagesWithDate(at(2016, 1, 10));
    // 10 January 2016 is the Sunday of the anchor's week, so the middle page starts on 4 January
    // and the page before it on 7 December 2015, which offset 0 shows next.
    clock_->advance(1);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("weekly-cards-anchor-") + name)));
    cards->setContentOffset(QPointF(0, 0));
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("weekly-cards-before-anchor-") + name)));
}

// Four pictures for each device class, with the device name at the end of the file name.
INSTANTIATE_TEST_SUITE_P(Devices, WeeklyLessonCardsLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
