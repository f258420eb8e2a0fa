/*
 * Shows a recording subclass of the base screen and checks which hooks run, in what order, and
 * which changed values set them off. The tests put their state into shared stores (the user
 * manager, the language settings and the time_spent table), then either display the screen in a
 * window and advance the test clock by zero, or call updateViewsAnimated directly. They compare
 * the screen's log afterwards, so any entries left by an earlier phase must be cleared first.
 */
#include "server/ServerTestSupport.h"

#include "shell/BaseViewController.h"

#include "kit/views/View.h"
#include "kit/views/Window.h"

using servertest::ServerTest;

namespace {

// A screen that writes down each hook it hears.
class RecordingScreen : public BaseViewController
{
public:
    explicit RecordingScreen(bool loadOnLoad) : loadOnLoad_(loadOnLoad) {}
    // Both flags are set before the base call, so they already hold for whatever the base does
    // while loading.
    void viewDidLoad() override
    {
        setLoadDataOnLoad(loadOnLoad_);
        setLoadViewsOnLoad(loadOnLoad_);
        BaseViewController::viewDidLoad();
    }
    void loadData() override { log << QStringLiteral("loadData"); }
    void loadViews() override { log << QStringLiteral("loadViews"); }
    void updateData() override { log << QStringLiteral("updateData"); }
    // The entry is written after the base returns, so any updateTexts or updateProgress the base
    // calls stands in the log ahead of its updateViews entry.
    void updateViewsAnimated(bool animated) override
    {
        BaseViewController::updateViewsAnimated(animated);
        log << QStringLiteral("updateViews(%1)").arg(animated ? "YES" : "NO");
    }
    void updateTexts() override { log << QStringLiteral("updateTexts"); }
    void updateProgress() override { log << QStringLiteral("updateProgress"); }

    QStringList log;
    // Matches whole entries only: count("updateViews") would give 0, because those entries carry
    // "(NO)" or "(YES)".
    int count(const char *hook) const { return int(log.count(QString::fromLatin1(hook))); }

private:
    bool loadOnLoad_;
};

// Each call adds a row, so totals build up: 10 and then 5 gives 15. Rows stay under language 2
// even in cases that switch to language 4, and the expected counts rely on the total not depending
// on the current language.
void addSeconds(double seconds)
{
    ZivSQLiteHelper::executeQuery({QStringLiteral("INSERT INTO time_spent (target_language_id, category_id, difficulty, lessons) "
                                                  "VALUES (2, 1, 1, ?)"),
                                   {seconds}});
}

} // namespace

class BaseScreens : public ServerTest
{
protected:
    // Every test here starts from target language 2 at difficulty 2, the values later changes are
    // measured against.
    void SetUp() override
    {
        ServerTest::SetUp();
        UserManager::sharedManager().createProfileWithTargetLanguage(2, 2);
    }
};

TEST_F(BaseScreens, HooksRunInTheirFixedOrderAroundTheFirstAppearance)
{
    addSeconds(30);
    UserManager::sharedManager().setLastUserDataSyncTimestamp(1.7e9);
    auto screen = std::make_shared<RecordingScreen>(true);
    kit::Window window(kit::Device::Class::Phone);
    window.setRootViewController(screen);
    window.makeKeyAndVisible();
    clock_.advance(0);

    // The first look finds everything new: one updateTexts for the mother language, then one
    // updateProgress each for target language, difficulty, total time and last sync. The later
    // animated call adds neither.
    EXPECT_EQ(screen->log, (QStringList{"loadData", "loadViews", "updateData", "updateTexts", "updateProgress", "updateProgress",
                                        "updateProgress", "updateProgress", "updateViews(NO)", "updateViews(YES)"}));
    EXPECT_EQ(screen->userManager(), &UserManager::sharedManager());
    EXPECT_TRUE(screen->updateDataOnAppear());
    EXPECT_TRUE(screen->updateViewsOnAppear());
    EXPECT_EQ(screen->lastMotherLanguage(), 1);
    EXPECT_EQ(screen->lastTargetLanguage(), 2);
    EXPECT_EQ(screen->lastDifficultyLevel(), 2);
    EXPECT_FLOAT_EQ(screen->lastTotalTimeSpent(), 30.0f);
    EXPECT_DOUBLE_EQ(screen->lastUserDataSyncTimestamp(), 1.7e9);
}

TEST_F(BaseScreens, AScreenWithoutLoadFlagsNeverHearsLoadDataOrLoadViews)
{
    auto screen = std::make_shared<RecordingScreen>(false);
    kit::Window window(kit::Device::Class::Phone);
    window.setRootViewController(screen);
    window.makeKeyAndVisible();
    clock_.advance(0);
    EXPECT_EQ(screen->count("loadData") + screen->count("loadViews"), 0);
    EXPECT_EQ(screen->count("updateData"), 1);
}

TEST_F(BaseScreens, NoUpdatesWhenTheOwnerSwitchesThemOff)
{
    auto screen = std::make_shared<RecordingScreen>(false);
    screen->view(); // loads: the flags are set YES here
    // These must follow view(), since loading turns both flags on and would overwrite an earlier
    // false.
    screen->setUpdateDataOnAppear(false);
    screen->setUpdateViewsOnAppear(false);
    kit::Window window(kit::Device::Class::Phone);
    window.setRootViewController(screen);
    window.makeKeyAndVisible();
    clock_.advance(0);
    EXPECT_TRUE(screen->log.isEmpty()) << screen->log.join(", ").toStdString();
}

struct ChangeCase
{
    // Becomes part of the generated test name, so it must be unique and use only letters, digits
    // and underscores.
    const char *name;
    // Runs inside the test body after the first look, not when the table is built, so the
    // fixture's profile already exists.
    std::function<void()> change;
    // Calls expected from a single updateViewsAnimated(false) after the change; progress counts
    // the same way.
    int texts;
    int progress;
    bool motherChanged;
    bool targetChanged;
};

class ChangeCheck : public BaseScreens, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangeCheck, EachChangeSinceTheLastLookCallsItsUpdate)
{
    addSeconds(10);
    auto screen = std::make_shared<RecordingScreen>(false);
    screen->view();
    screen->updateViewsAnimated(false); // the first look takes every value
    screen->log.clear();

    GetParam().change();
    // The animated call must also leave the change unconsumed, or the unanimated look that follows
    // would find nothing.
    screen->updateViewsAnimated(true);
    EXPECT_EQ(screen->count("updateTexts") + screen->count("updateProgress"), 0) << "after the appearance nothing is checked";
    screen->updateViewsAnimated(false);
    EXPECT_EQ(screen->count("updateTexts"), GetParam().texts);
    EXPECT_EQ(screen->count("updateProgress"), GetParam().progress);
    EXPECT_EQ(screen->isMotherLanguageChanged(), GetParam().motherChanged);
    EXPECT_EQ(screen->isTargetLanguageChanged(), GetParam().targetChanged);

    screen->log.clear();
    screen->updateViewsAnimated(false);
    // Comparing the whole log shows that the previous look stored the new values, so no change is
    // reported twice.
    EXPECT_TRUE(screen->log == QStringList{"updateViews(NO)"}) << "a second look sees nothing new";
}

// Progress calls are not merged: each changed value adds one. The target_language row keeps
// difficulty 2 and so expects 1, while time_spent moves the total only from 10 to 10.5 and still
// counts.
INSTANTIATE_TEST_SUITE_P(Changes, ChangeCheck, ::testing::Values(
    ChangeCase{"nothing", [] {}, 0, 0, false, false},
    ChangeCase{"mother_language", [] { MultiLang::setMotherLanguage(4); }, 1, 0, true, false},
    ChangeCase{"target_language", [] { MultiLang::setTargetLanguage(4); UserManager::sharedManager().createProfileWithTargetLanguage(4, 2); },
               0, 1, false, true},
    ChangeCase{"difficulty_only", [] { UserManager::sharedManager().createProfileWithTargetLanguage(2, 3); }, 0, 1, false, false},
    ChangeCase{"time_spent", [] { addSeconds(0.5); }, 0, 1, false, false},
    ChangeCase{"last_sync", [] { UserManager::sharedManager().setLastUserDataSyncTimestamp(1.7e9 + 0.25); }, 0, 1, false, false},
    ChangeCase{"target_difficulty_time_and_sync", [] {
        // Target goes from 2 to 4, difficulty from 2 to 1, total time from 10 to 15, and the sync
        // time becomes 42: four progress calls, with no text call because the mother language
        // stays.
        MultiLang::setTargetLanguage(4);
        UserManager::sharedManager().createProfileWithTargetLanguage(4, 1);
        addSeconds(5);
        UserManager::sharedManager().setLastUserDataSyncTimestamp(42);
    }, 0, 4, false, true},
    ChangeCase{"everything", [] {
        // The mother language adds the single updateTexts; the other four changes give the four
        // progress calls.
        MultiLang::setMotherLanguage(2);
        MultiLang::setTargetLanguage(4);
        UserManager::sharedManager().createProfileWithTargetLanguage(4, 3);
        addSeconds(5);
        UserManager::sharedManager().setLastUserDataSyncTimestamp(42);
    }, 1, 4, true, true}),
    [](const auto &row) { return std::string(row.param.name); });

TEST_F(BaseScreens, AScreenKeptAliveNoticesAChangeMadeWhileAnotherScreenCoveredIt)
{
    auto home = std::make_shared<RecordingScreen>(false);
    kit::Window window(kit::Device::Class::Phone);
    window.setRootViewController(home);
    window.makeKeyAndVisible();
    clock_.advance(0);
    auto other = std::make_shared<RecordingScreen>(false);
    home->presentViewController(other, false);
    clock_.advance(0);
    // Drops the entries from the first appearance, leaving only what the return to this screen
    // causes.
    home->log.clear();

    UserManager::sharedManager().createProfileWithTargetLanguage(2, 3); // chosen on the covering screen
    other->dismissViewController(false);
    clock_.advance(0);
    // Only difficulty moved, from 2 to 3, hence one updateProgress and no updateTexts. updateData
    // runs again because it belongs to each appearance, not to a change.
    EXPECT_EQ(home->log, (QStringList{"updateData", "updateProgress", "updateViews(NO)", "updateViews(YES)"}));
}

TEST_F(BaseScreens, TheNibNameFollowsTheDevice)
{
    RecordingScreen screen(false);
    kit::Device::setCurrent(kit::Device::Class::Pad);
    // The name is worked out at the call, so one screen gives both results as the device changes.
    // Adding Q_OBJECT to RecordingScreen would give it its own class name and break both
    // expectations.
    EXPECT_EQ(screen.getNibName(), QStringLiteral("BaseViewController_ipad")) << "a subclass without its own meta-object reads the base's";
    kit::Device::setCurrent(kit::Device::Class::Phone);
    EXPECT_EQ(screen.getNibName(), QStringLiteral("BaseViewController"));
}
