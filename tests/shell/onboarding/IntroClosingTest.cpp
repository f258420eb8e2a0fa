// The intro's last pages on a real window at virtual time: the three category tables and what a
// tick stores, the notification page's permission request and where it leads, the last page's
// entrance, and the end that hands back to the presenter. The user database and the local server
// are real; the content is the small fixture course (with category rows a test adds) or, for the
// screenshots, the built sample course.
#include "server/LocalServerTest.h"
#include "support/Alerts.h"
#include "support/Screenshots.h"

#include "AppServices.h"
#include "server/InstallationAnalytics.h"
#include "shell/ChangesScreen.h"
#include "shell/ControllerManager.h"
#include "shell/HomeScreen.h"
#include "shell/onboarding/CategoriesTableView.h"
#include "shell/onboarding/IntroViewController.h"
#include "store/MultiLang.h"
#include "store/UserDefaultsManager.h"
#include "store/Util.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/UserDefaults.h"
#include "kit/screens/AlertView.h"
#include "kit/services/LocalNotificationCenter.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

#include <QColor>
#include <algorithm>
#include <optional>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

using Device = kit::Device::Class;
// Pages count from zero and page n starts at n times the page width in the scroll view. The
// categories take three pages, 5 to 7, and this is the first of them.
constexpr int kCategoriesPage = 5;
constexpr int kNotificationPage = 8;
constexpr int kLastPage = 9;

// A first-run screen stand-in: hears when the intro hands back.
class ChangingPresenter : public kit::ViewController, public ChangesScreen
{
public:
    void onChangeScreen() override { ++changes; }
    int changes = 0;
};

// Opens the intro over a presenter in a real window and offers the steps a learner takes: paging,
// ticking and waiting. Time moves only when a test advances the clock, so the waits can be checked
// to the hundredth of a second.
class IntroClosing : public servertest::LocalServerTest
{
protected:
    void SetUp() override
    {
        servertest::LocalServerTest::SetUp();
        // onSampleCourse is virtual and is asked here rather than in a constructor, so that a
        // derived fixture's answer counts.
        if (!onSampleCourse())
            useAppResources(); // the interface texts and pictures behind the fixture course
        AppServices::install();
        // The end of the intro asks for the home screen. This maker counts the requests and
        // returns null, so the tests see that it was asked for without building the real screen.
        HomeScreen::setMaker([this] {
            ++homesMade_;
            return std::shared_ptr<HomeScreen>();
        });
        savedDevice_ = kit::Device::current();
        MultiLang::setMotherLanguage(LanguageTable::kEnglish);
        manager().setCurrentInstallationAnalytics(InstallationAnalytics::getCurrentInstallationAnalytics());
        abGroupKey_ = UserDefaultsManager::getKeyNameForUserDefault(UserDefaultsManager::ABGroup);
        // The group flag is removed rather than set to false, because a flag that was never stored
        // is a case of its own in the tests below.
        UserDefaultsManager::sharedManager().userDefaults().removeObjectForKey(abGroupKey_);
        Util::setTutorialCompleted(false);
    }
    void TearDown() override
    {
        dismissAlerts();
        // The intro is released before its presenter, and the driver before the window, because
        // the driver was built on a reference to that window.
        intro_.reset();
        host_.reset();
        driver_.reset();
        window_.reset();
        // The request comes five seconds after the notification page settles, so six seconds are
        // sure to bring out one that is still waiting. Left alone, it would open its alert in the
        // middle of the next test.
        clock_.advance(6); // a pending permission request runs and its alert goes
        dismissAlerts();
        EXPECT_TRUE(waitForPendingWork(clock_));
        UserDefaultsManager::sharedManager().userDefaults().removeObjectForKey(abGroupKey_);
        // The permission status, the prepared system answer, the tutorial mark and the controller
        // manager are shared by the process. They are put back here so that no test depends on the
        // one before it.
        kit::LocalNotificationCenter::shared().setAuthorizationStatus(kit::LocalNotificationCenter::AuthorizationStatus::NotDetermined);
        kit::LocalNotificationCenter::shared().setDesktopAnswer(true);
        Util::setTutorialCompleted(false);
        ControllerManager::sharedManager().resetForTesting();
        AppServices::install();
        kit::Device::setCurrent(savedDevice_);
        servertest::LocalServerTest::TearDown();
    }

    // The intro presented over a stand-in of the first-run screen, as the first run presents it.
    void open(Device device = Device::Phone, bool changesScreen = true)
    {
        // The device goes first, since the window and the intro's layout are built for it. The
        // intro is then made to the size of the presenter's view, which exists once the window has
        // its root.
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        host_ = changesScreen ? std::make_shared<ChangingPresenter>() : std::make_shared<kit::ViewController>();
        window_->setRootViewController(host_);
        window_->makeKeyAndVisible();
        ControllerManager::sharedManager().setIsIntro(true);
        intro_ = std::make_shared<IntroViewController>(host_->view()->bounds());
        host_->presentViewController(intro_, false);
        driver_ = std::make_unique<kit::testing::Driver>(*window_);
        clock_.advance(0.1);
    }

    double width() const { return intro_->view()->frame().width(); }
    int shownPage() const { return intro_->pageControlContent()->currentPage(); }
    // The page the scroll view rests on, or -1 between pages.
    int restingPage() const
    {
        // With pages 400 wide, an offset of 3200 gives 8, while 3000 gives 7.5 and so -1. The
        // exact comparison works because a settled page lies on a whole multiple of the width.
        const double pages = intro_->scrollViewContent()->contentOffset().x() / width();
        return pages == std::floor(pages) ? int(pages) : -1;
    }
    // Scrolls to the page as the page buttons do and lets it settle.
    void goToPage(int page)
    {
        intro_->moveToPage(page);
        clock_.advance(0.5);
        // A failed ASSERT leaves only this helper and not the test that called it. The test is
        // still marked as failed, but its next lines run.
        ASSERT_EQ(restingPage(), page);
    }
    // Steps the clock in hundredths until the condition holds; the virtual time it took, or -1.
    double secondsUntil(const std::function<bool()> &done, double limit = 10)
    {
        const double start = clock_.now();
        // The result is rounded up to the 0.01 s step. Callers check for at least 0, since -1
        // means that the condition did not come true within the limit.
        return advanceUntil(clock_, done, limit, 0.01) ? clock_.now() - start : -1;
    }
    // Settles on the last page from the notification page and waits out its entrance.
    void finishEntrance()
    {
        // The permission request may already have moved the intro to the last page, and then there
        // is no need to page again. The entrance is awaited in both cases, because touches are off
        // until it is over.
        if (shownPage() != kLastPage)
            goToPage(kLastPage);
        ASSERT_GE(secondsUntil([this] { return intro_->isLastScreenAnimated(); }), 0);
    }

    CategoriesTableViewCell *cell(int page, int row) const
    {
        // The tables are numbered from 0, so page 6 is table 1. A missing table, a missing row or
        // a cell of another class all give null, which callers must check before use.
        CategoriesTableView *table = intro_->tableViewCategories(page - kCategoriesPage);
        return table ? qobject_cast<CategoriesTableViewCell *>(table->cellForRowAtIndexPath(kit::IndexPath::forRow(row, 0))) : nullptr;
    }
    // Ticks a category as the learner does: on its page, by a tap on its row.
    void tickCategory(int number)
    {
        // Categories count from 1 with five to a page: number 7 gives (7 - 1) / 5 = 1, so page 6,
        // and (7 - 1) % 5 = 1, so its second row.
        const int page = kCategoriesPage + (number - 1) / 5;
        // Paging is skipped when the page is already there, so several ticks on one page follow
        // each other directly.
        if (restingPage() != page)
            goToPage(page);
        CategoriesTableViewCell *row = cell(page, (number - 1) % 5);
        ASSERT_NE(row, nullptr);
        driver_->tap(row);
    }
    static QString storedIntroCategories()
    {
        const SQLRows rows = user(QStringLiteral("SELECT intro_categories FROM installation_analytics"));
        // The marker separates "nothing was saved" from a saved empty list, which a learner who
        // ticks nothing leaves behind.
        return rows.isEmpty() ? QStringLiteral("<no row>") : rows.first().value(QStringLiteral("intro_categories"));
    }
    static void setABGroup(bool value) { UserDefaultsManager::sharedManager().setBool(value, UserDefaultsManager::ABGroup); }

    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<kit::ViewController> host_;
    std::shared_ptr<IntroViewController> intro_;
    std::unique_ptr<kit::testing::Driver> driver_;
    int homesMade_ = 0;
    QString abGroupKey_;
    Device savedDevice_ = Device::Phone;
};

} // namespace

// ---- The category tables ----

TEST_F(IntroClosing, EachTableShowsFiveCategoriesOfItsPageAndTicksSeveral)
{
    open();
    for (int page = 5; page <= 7; ++page) {
        CategoriesTableView *table = intro_->tableViewCategories(page - kCategoriesPage);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->page(), page);
        EXPECT_EQ(table->numberOfRowsInSection(0), 5);
        EXPECT_EQ(table->frame().x(), page * width());
        for (int row = 0; row < 5; ++row) {
            ASSERT_NE(cell(page, row), nullptr) << page << ' ' << row;
            // The numbers run on from table to table: page 5, row 0 gives 0 + 25 - 24 = 1, and
            // page 7, row 4 gives 4 + 35 - 24 = 15.
            EXPECT_EQ(cell(page, row)->categoryNumber(), row + 5 * page - 24) << page << ' ' << row;
            EXPECT_FALSE(cell(page, row)->imageView()->image().isNull()) << "category_" << row + 5 * page - 24 << ".jpg";
        }
    }

    goToPage(6);
    // Rows 0 and 3 of page 6 are categories 6 and 9. Each table keeps its own selection, so the
    // first table must still be empty at the end.
    driver_->tap(cell(6, 0));
    driver_->tap(cell(6, 3));
    EXPECT_EQ(intro_->tableViewCategories(1)->selectedCategoryNumbers(), (QList<int>{6, 9}));
    EXPECT_EQ(restingPage(), 6) << "a tap on a row does not page";
    driver_->tap(cell(6, 0));
    EXPECT_EQ(intro_->tableViewCategories(1)->selectedCategoryNumbers(), (QList<int>{9})) << "a second tap unticks";
    EXPECT_TRUE(intro_->tableViewCategories(0)->selectedCategoryNumbers().isEmpty());
}

namespace {

// `stored` is the name put into the course and `shown` the text expected in the cell. A null
// `stored` leaves the course without a row for that category.
struct NameCase
{
    const char *name;
    int category;
    QString stored; // null: the category has no row
    QString shown;
};

class IntroCategoryNames : public IntroClosing, public ::testing::WithParamInterface<NameCase>
{};

} // namespace

TEST_P(IntroCategoryNames, ShowTheCategoryNameWithoutItsNumberOne)
{
    const NameCase &c = GetParam();
    // The name goes into the content before the intro is opened, so that the tables find it when
    // they are built. INSERT OR REPLACE also works where the course already has that category.
    if (!c.stored.isNull())
        storetest::changeContent(
            {SQLStatement{QStringLiteral("INSERT OR REPLACE INTO category_en (id, name) VALUES (?, ?)"), {c.category, c.stored}}});
    open();
    const int page = kCategoriesPage + (c.category - 1) / 5;
    CategoriesTableViewCell *row = cell(page, (c.category - 1) % 5);
    ASSERT_NE(row, nullptr);
    // For the category without a row an empty label is expected. QString treats null and empty as
    // equal, so either passes.
    EXPECT_EQ(row->labelText()->text(), c.shown);
}

// "Greetings 1" loses both the number and the space before it, while a name without the number
// stays as it is. Category 12 sits on page 7 in row 1.
INSTANTIATE_TEST_SUITE_P(Intro, IntroCategoryNames,
                         ::testing::Values(NameCase{"EndsInOne", 6, QStringLiteral("Greetings 1"), QStringLiteral("Greetings")},
                                           NameCase{"WithoutOne", 9, QStringLiteral("Numbers"), QStringLiteral("Numbers")},
                                           NameCase{"NoRow", 12, QString(), QString()}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(IntroClosing, NamesFollowTheMotherLanguagesDirection)
{
    open();
    EXPECT_EQ(cell(5, 0)->labelText()->textAlignment(), kit::TextAlignment::Left);
    intro_.reset();
    host_.reset();
    window_.reset();

    // Arabic is written from right to left, so its names align right. The first intro is released
    // and a new one opened after the change, since the test asks only how a freshly built cell is
    // aligned.
    MultiLang::setMotherLanguage(LanguageTable::kArabic);
    open();
    EXPECT_EQ(cell(5, 0)->labelText()->textAlignment(), kit::TextAlignment::Right);
}

namespace {

// The plate's x, y and height are used as they stand, but its width field is the amount taken off
// the row's width. On the phone that is 16, the margin of 8 on both sides.
struct CellCase
{
    const char *name;
    Device device;
    QRectF plate;   // width: inset from the row's width
    QRectF picture;
};

class IntroCategoryCells : public IntroClosing, public ::testing::WithParamInterface<CellCase>
{};

} // namespace

TEST_P(IntroCategoryCells, APlateWithARoundPictureThatTurnsGreenWhenTicked)
{
    const CellCase &c = GetParam();
    open(c.device);
    goToPage(5);
    CategoriesTableViewCell *row = cell(5, 2);
    ASSERT_NE(row, nullptr);
    const double rowWidth = row->bounds().width();
    // For a phone row 320 wide the plate would be 320 - 16 = 304 wide. The row's height is the
    // plate plus its margin above and below: 48 + 2 × 4 = 56.
    const QRectF plate(c.plate.x(), c.plate.y(), rowWidth - c.plate.width(), c.plate.height());
    EXPECT_EQ(row->bounds().height(), c.plate.height() + 2 * c.plate.y());
    EXPECT_EQ(row->viewContent()->frame(), plate);
    EXPECT_EQ(row->imageView()->frame(), c.picture);
    // A corner radius of half the width turns the square picture into a circle: 20 for the
    // 40-point picture, 40 for the 80-point one.
    EXPECT_EQ(row->imageView()->layer()->cornerRadius(), c.picture.width() / 2);
    EXPECT_GT(row->labelText()->frame().left(), c.picture.right());
    EXPECT_LT(row->labelText()->frame().right(), plate.right());
    EXPECT_TRUE(row->selectedBackgroundView()->isHidden());

    driver_->tap(row);
    EXPECT_FALSE(row->selectedBackgroundView()->isHidden());
    // The green covers just the plate, so the margins between the rows keep their own background
    // when a row is ticked.
    EXPECT_EQ(row->selectedBackgroundView()->frame(), plate);
    EXPECT_EQ(row->selectedBackgroundView()->backgroundColor(), QColor(0x30, 0xbf, 0x58));
}

INSTANTIATE_TEST_SUITE_P(Intro, IntroCategoryCells,
                         ::testing::Values(CellCase{"Phone", Device::Phone, QRectF(8, 4, 16, 48), QRectF(12, 8, 40, 40)},
                                           CellCase{"Pad", Device::Pad, QRectF(16, 8, 32, 96), QRectF(24, 16, 80, 80)}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(IntroClosing, TheCategoriesTitleAndButtonStayOnScreenOverTheFirstTwoTablesOnly)
{
    open();
    goToPage(5);
    kit::Label *title = intro_->labelCategoriesTitle();
    kit::Button *button = intro_->buttonCategoriesContinue();
    ASSERT_NE(title, nullptr);
    ASSERT_NE(button, nullptr);
    // The title and the button lie in the scrolling content, so their x includes the pages before
    // them. Taking off five page widths gives their place on the screen, which the checks below
    // expect to stay the same.
    const double titleOnScreen = title->frame().x() - 5 * width();
    const double buttonOnScreen = button->frame().x() - 5 * width();
    EXPECT_EQ(titleOnScreen, 20 + IntroLayout::current().titleSideInset);

    // Halfway to page 6 and on it, both keep their place on the screen.
    intro_->moveToPage(6);
    clock_.advance(0.15);
    const double offset = intro_->scrollViewContent()->contentOffset().x();
    // Makes sure the scroll really is under way. If it had already arrived, the two checks that
    // follow would say nothing about the movement between the pages.
    ASSERT_GT(offset, 5 * width());
    ASSERT_LT(offset, 6 * width());
    // To stand still on the screen, an item in scrolling content has to move by the same amount as
    // the offset. That means a new position for every step of the scroll and not only at its end.
    EXPECT_EQ(title->frame().x(), offset + titleOnScreen);
    EXPECT_EQ(button->frame().x(), offset + buttonOnScreen);
    clock_.advance(0.4);
    EXPECT_EQ(title->frame().x(), 6 * width() + titleOnScreen);

    // The button leads on; from page 7 to 8 both leave with page 7.
    driver_->tap(button);
    clock_.advance(0.5);
    EXPECT_EQ(restingPage(), 7);
    goToPage(8);
    // By page 8 the title and the button must end left of that page's edge. They stay behind with
    // page 7 instead of following the offset any further.
    EXPECT_LT(title->frame().right(), 8 * width());
    EXPECT_LT(button->frame().right(), 8 * width());
}

// ---- The notification page ----

namespace {

// Two questions can follow each other: the app's own alert and, if that is accepted, the system's
// prompt. The last two values differ only in the answer prepared for the system.
enum class Answer { Deny, AcceptThenSystemRefuses, AcceptThenSystemAllows };

struct PermissionCase
{
    const char *name;
    Answer answer;
};

class IntroPermissionRequest : public IntroClosing, public ::testing::WithParamInterface<PermissionCase>
{};

} // namespace

TEST_P(IntroPermissionRequest, ComesFiveSecondsAfterTheNotificationPageAndTheIntroGoesOnWhateverTheAnswer)
{
    kit::LocalNotificationCenter::shared().setDesktopAnswer(GetParam().answer == Answer::AcceptThenSystemAllows);
    open();
    goToPage(7);
    intro_->moveToPage(kNotificationPage);
    // The wait is measured from the moment the page has settled, which isAlertShown reports, and
    // not from the start of the scroll. The test therefore pages without the fixed half second of
    // goToPage.
    ASSERT_GE(secondsUntil([this] { return intro_->isAlertShown(); }), 0);
    EXPECT_EQ(restingPage(), kNotificationPage);

    // Checks both sides of the limit: nothing at 4.99 s and exactly one alert at 5.01 s.
    clock_.advance(4.99);
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
    EXPECT_EQ(restingPage(), kNotificationPage);
    clock_.advance(0.02);
    ASSERT_EQ(kit::AlertView::visibleAlerts().size(), 1u);
    const std::shared_ptr<kit::AlertView> alert = kit::AlertView::visibleAlerts().front();
    EXPECT_EQ(alert->title(), MultiLang::localizedStringForKey(QStringLiteral("PUSH_ALERT_TITLE")));

    // The intro is already on its way to the last page; the answer changes nothing of that.
    const int accept = alert->cancelButtonIndex();
    alert->dismissWithClickedButtonIndex(GetParam().answer == Answer::Deny ? 1 - accept : accept, false);
    // The back button is switched off when the entrance starts, so this serves as the signal for
    // it. The scroll to the last page must take no more than 0.35 s.
    const double toEntrance = secondsUntil([this] { return !intro_->buttonBackPage()->isEnabled(); }, 1);
    ASSERT_GE(toEntrance, 0);
    EXPECT_LE(toEntrance, 0.35);
    EXPECT_EQ(restingPage(), kLastPage);
    const double entrance = secondsUntil([this] { return intro_->isLastScreenAnimated(); });
    // The entrance lasts about 3.5 s. The narrow range would catch a step that was dropped or
    // added, and it has to hold after all three answers.
    EXPECT_GE(entrance, 3.45);
    EXPECT_LE(entrance, 3.6);
}

INSTANTIATE_TEST_SUITE_P(Intro, IntroPermissionRequest,
                         ::testing::Values(PermissionCase{"AppAlertDenied", Answer::Deny},
                                           PermissionCase{"SystemPromptRefused", Answer::AcceptThenSystemRefuses},
                                           PermissionCase{"SystemPromptAllowed", Answer::AcceptThenSystemAllows}),
                         [](const auto &row) { return std::string(row.param.name); });

namespace {

struct GroupCase
{
    const char *name;
    // Empty means that the flag was never stored, which is expected to behave like a stored false.
    std::optional<bool> abGroup;
    bool backToSeven;
    int endPage;
};

class IntroAfterTheRequest : public IntroClosing, public ::testing::WithParamInterface<GroupCase>
{};

} // namespace

TEST_P(IntroAfterTheRequest, TheIntroMovesToTheLastPageUnlessTheGroupFlagIsSetAndTheLearnerLeft)
{
    const GroupCase &c = GetParam();
    if (c.abGroup)
        setABGroup(*c.abGroup);
    open();
    goToPage(7);
    intro_->moveToPage(kNotificationPage);
    ASSERT_GE(secondsUntil([this] { return intro_->isAlertShown(); }), 0);
    // The learner leaves after one second, while the request is still waiting. Going back does not
    // cancel it, as the alert count below shows. Only where the intro ends up depends on the flag.
    if (c.backToSeven) {
        clock_.advance(1);
        driver_->tap(intro_->buttonBackPage());
        clock_.advance(0.5);
        ASSERT_EQ(restingPage(), 7);
    }
    // Six seconds cover the rest of the five and the scroll that follows, so the intro is at rest
    // again when the page is read.
    clock_.advance(6);
    EXPECT_EQ(kit::AlertView::visibleAlerts().size(), 1u) << "the request comes in every case";
    EXPECT_EQ(restingPage(), c.endPage);
    EXPECT_EQ(shownPage(), c.endPage);
}

// Only a set flag together with a learner who has left keeps the intro on page 7. The other four
// rows end on the last page, even where the learner had gone back.
INSTANTIATE_TEST_SUITE_P(Intro, IntroAfterTheRequest,
                         ::testing::Values(GroupCase{"NoFlagStayed", std::nullopt, false, kLastPage},
                                           GroupCase{"NoFlagLeft", std::nullopt, true, kLastPage},
                                           GroupCase{"FlagNoLeft", false, true, kLastPage},
                                           GroupCase{"FlagYesStayed", true, false, kLastPage},
                                           GroupCase{"FlagYesLeft", true, true, 7}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(IntroClosing, TheAllowButtonLeadsOnAtOnceAndTheRequestStillWaitsItsFiveSeconds)
{
    setABGroup(true);
    open();
    goToPage(7);
    intro_->moveToPage(kNotificationPage);
    ASSERT_GE(secondsUntil([this] { return intro_->isAlertShown(); }), 0);
    clock_.advance(1);
    kit::Button *allow = nullptr;
    // The allow button is found by its type among the views of the wrapper. The check on its lower
    // edge then confirms that it stands at the very bottom of that wrapper.
    for (kit::View *view : intro_->viewAlertWrapper()->subviews())
        if (auto *button = qobject_cast<kit::Button *>(view))
            allow = button;
    ASSERT_NE(allow, nullptr);
    EXPECT_EQ(allow->frame().bottom(), intro_->viewAlertWrapper()->bounds().height());
    driver_->tap(allow);
    clock_.advance(0.5);
    EXPECT_EQ(restingPage(), kLastPage);
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());

    // The 0.6 stands for the half second above plus about a tenth that the tap takes on the clock.
    // Together with the first second this leads to 4.99 s after the page settled, and the next
    // advance to 5.01 s.
    clock_.advance(5 - 1 - 0.6 - 0.01);
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
    clock_.advance(0.02);
    EXPECT_EQ(kit::AlertView::visibleAlerts().size(), 1u);
    EXPECT_EQ(restingPage(), kLastPage) << "the flag keeps the intro where it is";
}

// The second visit starts while the first request is still waiting, so this covers a learner who
// pages back and forth. It must not queue another request.
TEST_F(IntroClosing, SettlingOnTheNotificationPageAgainAsksOnce)
{
    open();
    goToPage(7);
    goToPage(kNotificationPage);
    goToPage(7);
    goToPage(kNotificationPage);
    clock_.advance(5);
    ASSERT_EQ(kit::AlertView::visibleAlerts().size(), 1u);
    kit::AlertView::visibleAlerts().front()->dismissWithClickedButtonIndex(0, false);
    // Six more seconds are longer than the whole waiting time, so a second request queued by the
    // later visit would have appeared by now.
    clock_.advance(6);
    EXPECT_TRUE(kit::AlertView::visibleAlerts().empty());
}

// ---- The last page ----

TEST_F(IntroClosing, TheEntranceRunsOnceInHalfSecondStepsWithTouchesOff)
{
    open();
    goToPage(kNotificationPage);
    // The last page's title is its header.
    const QString headerText = MultiLang::localizedStringForKey(QStringLiteral("INTRO_LAST_SCREEN_TITLE"));
    kit::Label *header = nullptr;
    // The header is searched for by its text and by a position on the last page. Both must match,
    // so a label with the same text on an earlier page would not be taken.
    for (kit::View *view : intro_->scrollViewContent()->subviews()) {
        auto *label = qobject_cast<kit::Label *>(view);
        if (label && label->frame().x() >= kLastPage * width() && label->text() == headerText)
            header = label;
    }
    ASSERT_NE(header, nullptr);
    const QList<QPointer<kit::View>> &rows = intro_->lastScreenInfoViews();
    ASSERT_EQ(rows.size(), 4);
    kit::Button *button = intro_->lastScreenContinueButton();
    // The starting places are read before the entrance, because the final places are checked as a
    // distance from them.
    const double headerY = header->frame().y();
    const double rowX = rows.first()->frame().x();
    const double buttonY = button->frame().y();
    EXPECT_EQ(header->alpha(), 0);
    // The rows wait half a screen to the left of their final x of 10. On a screen 400 wide that
    // would be 10 - 200 = -190.
    EXPECT_EQ(rowX, 10 - kit::Device::screenSize().width() / 2);

    // The permission request leads on to the last page.
    clock_.advance(5);
    ASSERT_EQ(kit::AlertView::visibleAlerts().size(), 1u);
    kit::AlertView::visibleAlerts().front()->dismissWithClickedButtonIndex(0, false);
    ASSERT_GE(secondsUntil([this] { return !intro_->buttonBackPage()->isEnabled(); }, 1), 0);
    EXPECT_EQ(restingPage(), kLastPage);
    EXPECT_FALSE(intro_->scrollViewContent()->isUserInteractionEnabled());
    // The button cannot be tapped while the rows come in.
    clock_.advance(3.2);
    driver_->tap(button);
    EXPECT_EQ(host_->presentedViewController(), intro_.get());
    EXPECT_FALSE(intro_->isLastScreenAnimated());
    EXPECT_FALSE(intro_->buttonBackPage()->isEnabled());

    clock_.advance(0.3);
    ASSERT_TRUE(intro_->isLastScreenAnimated());
    EXPECT_TRUE(intro_->buttonBackPage()->isEnabled());
    EXPECT_TRUE(intro_->scrollViewContent()->isUserInteractionEnabled());
    EXPECT_EQ(header->alpha(), 1);
    // The header ends 20 points lower than it began, the rows stop at x 10 and the button rises by
    // the layout's edge margin. All of them are fully opaque by then.
    EXPECT_EQ(header->frame().y(), headerY + 20);
    for (const QPointer<kit::View> &row : rows) {
        EXPECT_EQ(row->alpha(), 1);
        EXPECT_EQ(row->frame().x(), 10);
    }
    EXPECT_EQ(button->alpha(), 1);
    EXPECT_EQ(button->frame().y(), buttonY - IntroLayout::current().edgeMargin);

    // Back and forth: the page shows as it was left, nothing comes in again.
    driver_->tap(intro_->buttonBackPage());
    clock_.advance(0.5);
    EXPECT_EQ(restingPage(), kNotificationPage);
    goToPage(kLastPage);
    // The back button would be off again if the entrance had started a second time. The header
    // would also have moved on from its resting place, so the same values as before show that
    // nothing ran.
    EXPECT_TRUE(intro_->buttonBackPage()->isEnabled());
    EXPECT_EQ(header->frame().y(), headerY + 20);
    EXPECT_EQ(rows.first()->frame().x(), 10);
    EXPECT_EQ(button->alpha(), 1);
}

// ---- The end ----

namespace {

struct StoredCase
{
    const char *name;
    QList<int> ticked; // in ticking order
    QString stored;
};

class IntroStoredCategories : public IntroClosing, public ::testing::WithParamInterface<StoredCase>
{};

} // namespace

// The ticks are made in the listed order, paging backwards where needed, and the result is sorted
// by category number. "Continue" is what saves it, so the check comes after the tap.
TEST_P(IntroStoredCategories, InTableOrderWhateverTheOrderOfTicking)
{
    open();
    for (int number : GetParam().ticked)
        tickCategory(number);
    goToPage(kNotificationPage);
    finishEntrance();
    driver_->tap(intro_->lastScreenContinueButton());
    // The value is compared both in the record in memory and in the database row, since a change
    // that was never saved would pass the first check alone.
    EXPECT_EQ(manager().currentInstallationAnalytics()->introCategories(), GetParam().stored);
    EXPECT_EQ(storedIntroCategories(), GetParam().stored);
}

// Ticking 8 and then 2 stores "2,8". Numbers from different tables are joined into one list, and
// with nothing ticked the row exists but its text is empty.
INSTANTIATE_TEST_SUITE_P(Intro, IntroStoredCategories,
                         ::testing::Values(StoredCase{"NoneTicked", {}, QStringLiteral("")},
                                           StoredCase{"EightThenTwo", {8, 2}, QStringLiteral("2,8")},
                                           StoredCase{"OnePerTableBackwards", {15, 7, 1}, QStringLiteral("1,7,15")},
                                           StoredCase{"TwoOfOneTable", {4, 3}, QStringLiteral("3,4")}),
                         [](const auto &row) { return std::string(row.param.name); });

namespace {

struct EndCase
{
    const char *name;
    // Chooses the presenter: one that implements ChangesScreen, or a plain view controller that
    // does not.
    bool changesScreen;
};

class IntroEnd : public IntroClosing, public ::testing::WithParamInterface<EndCase>
{};

} // namespace

TEST_P(IntroEnd, HandsBackToAPresenterThatChangesScreenElseStoresTheTutorialCompleted)
{
    open(Device::Phone, GetParam().changesScreen);
    goToPage(kNotificationPage);
    finishEntrance();
    kit::Button *button = intro_->lastScreenContinueButton();
    driver_->tap(button);

    // The button gives up its title for a spinner in its centre, so the learner sees that the tap
    // was taken while the next screen is prepared.
    EXPECT_TRUE(button->titleForState(kit::Control::Normal).isEmpty());
    kit::ActivityIndicatorView *spinner = nullptr;
    for (kit::View *view : button->subviews())
        if (auto *indicator = qobject_cast<kit::ActivityIndicatorView *>(view))
            spinner = indicator;
    ASSERT_NE(spinner, nullptr);
    EXPECT_TRUE(spinner->isAnimating());
    EXPECT_EQ(spinner->center(), button->bounds().center());

    // The home screen is requested once even though the maker returns null here. By the same
    // moment the intro flag is cleared and the intro is no longer presented.
    EXPECT_EQ(homesMade_, 1);
    EXPECT_FALSE(ControllerManager::sharedManager().isIntro());
    EXPECT_EQ(host_->presentedViewController(), nullptr);
    EXPECT_EQ(intro_->modalTransitionStyle(), kit::ViewController::ModalTransitionStyle::CrossDissolve);
    EXPECT_EQ(manager().currentInstallationAnalytics()->tutorialStep(), QStringLiteral("Complete"));
    if (GetParam().changesScreen) {
        // The cast is valid only in this branch, because open() makes a ChangingPresenter just
        // when changesScreen is true. Such a presenter is told once and the tutorial mark is left
        // alone, while otherwise the intro sets the mark itself.
        EXPECT_EQ(static_cast<ChangingPresenter *>(host_.get())->changes, 1);
        EXPECT_FALSE(Util::isTutorialCompleted());
    } else {
        EXPECT_TRUE(Util::isTutorialCompleted());
    }
}

INSTANTIATE_TEST_SUITE_P(Intro, IntroEnd,
                         ::testing::Values(EndCase{"ToTheFirstRunScreen", true}, EndCase{"ToAnotherScreen", false}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- How the pages look ----

namespace {

class IntroClosingLooks : public IntroClosing, public ::testing::WithParamInterface<ScreenCase>
{
protected:
    // SetUp asks this before choosing the content, so the pages are drawn with the built sample
    // course instead of the small fixture one.
    bool onSampleCourse() const override { return true; }
};

} // namespace

TEST_P(IntroClosingLooks, CategoriesNotificationAndLastPage)
{
    const ScreenCase &c = GetParam();
    MultiLang::setMotherLanguage(c.mother);
    open(c.device);
    // The case's name goes into every file name, so the pictures of one device and language do not
    // overwrite those of another.
    const QString suffix = QLatin1Char('-') + c.name();

    goToPage(kCategoriesPage);
    // Two rows are ticked so that the picture shows both states of a row next to each other.
    tickCategory(2);
    tickCategory(4);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("intro-page5") + suffix)));
    for (int row = 0; row < 5; ++row)
        EXPECT_FALSE(cell(kCategoriesPage, row)->labelText()->text().isEmpty()) << row;

    goToPage(kNotificationPage);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("intro-page8") + suffix)));
    // Texts differ in length between languages, so the page is also measured: the wrapper with the
    // allow button must end within the window.
    EXPECT_LE(intro_->viewAlertWrapper()->frame().bottom(), window_->view()->bounds().height());

    finishEntrance();
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("intro-page9") + suffix)));
    // The button lies in the scrolling content, so its own frame counts from there. It is
    // converted to the window's view before it is compared with what is visible.
    const QRectF buttonOnScreen = IOUtilities::getAbsoluteFrameInView(intro_->lastScreenContinueButton(), window_->view());
    EXPECT_TRUE(window_->view()->bounds().contains(buttonOnScreen));
    const QRectF lastRow = IOUtilities::getAbsoluteFrameInView(intro_->lastScreenInfoViews().last(), window_->view());
    EXPECT_LE(lastRow.bottom(), buttonOnScreen.top()) << "the rows end above the button";
}

INSTANTIATE_TEST_SUITE_P(Intro, IntroClosingLooks, ::testing::ValuesIn(screenCases()), screenCaseName);
