// The shared controller manager: registration, the unwinding passes on real modal chains at
// virtual time (which screens remain after each pass, the root's hooks and their order), kept
// screens, and the occurrence stacks.
#include "StandInScreens.h"

#include "kit/foundation/Device.h"
#include "kit/views/Window.h"
#include "kit/testing/VirtualClock.h"
#include "progress/LearningUnitLog.h"
#include "shell/ControllerManager.h"

#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using kit::ViewController;

// Gives each test a window with a root screen on virtual time. The window's root is not handed to
// the manager: a test that expects the root's hooks must call `setRootViewController` on the
// manager itself.
class ControllerManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The manager is shared by the whole process, so entries and flags left by another test
        // would otherwise still be there.
        manager().resetForTesting();
        window = std::make_unique<kit::Window>(kit::Device::Class::Phone);
        root = std::make_shared<standin::RootScreen>(QStringLiteral("root"));
        window->setRootViewController(root);
        window->makeKeyAndVisible();
    }
    // Runs before the fixture's members are destroyed, so the manager is reset while the window
    // and the screens still exist.
    void TearDown() override { manager().resetForTesting(); }
    static ControllerManager &manager() { return ControllerManager::sharedManager(); }

    // Presents each screen over the one before (the first over the root), without animation, and
    // registers it.
    void presentChain(const std::vector<ViewController::Ptr> &screens)
    {
        ViewController *presenter = root.get();
        for (const auto &screen : screens) {
            presenter->presentViewController(screen, false);
            // Stops the chain if a presentation was refused; otherwise the manager would hold a
            // screen that is not on show.
            ASSERT_EQ(presenter->presentedViewController(), screen.get());
            // Registered from the bottom of the chain to the top, so entry 0 is the screen
            // directly over the root. The passes depend on this order.
            manager().addController(screen);
            presenter = screen.get();
        }
    }
    std::vector<ViewController::Ptr> screens(std::initializer_list<const char *> names)
    {
        std::vector<ViewController::Ptr> out;
        for (const char *name : names)
            out.push_back(std::make_shared<standin::Screen>(QString::fromLatin1(name)));
        return out;
    }
    // Lists what is really presented, bottom first and starting with the root, independently of
    // the manager's own list.
    QStringList shownTitles() const
    {
        QStringList titles;
        for (ViewController *c : window->presentationChain())
            titles << c->title();
        return titles;
    }

    // Declared first, so virtual time is in place before the window is created and until after it
    // is gone.
    kit::testing::VirtualClock clock;
    std::unique_ptr<kit::Window> window;
    std::shared_ptr<standin::RootScreen> root;
};

TEST_F(ControllerManagerTest, UnwindingFiveScreensTakesThreePassesAndClosesThemAll)
{
    presentChain(screens({"s0", "s1", "s2", "s3", "s4"}));
    manager().setRootViewController(root);
    manager().setIsIntro(true);
    manager().setIsTutorialIntro(true);
    ASSERT_EQ(shownTitles(), QStringList({"root", "s0", "s1", "s2", "s3", "s4"}));

    // Pass one drops s0, s2 and s4 and leaves s1 and s3; pass two drops s1; pass three drops s3.
    // The hooks name what is left after each pass.
    manager().removeControllers();
    // Each pass drops entries 0, 2, 4... of the list as it stood; the root hears resetViews and then
    // onChangeScreen (with the lesson flags already cleared) after every pass.
    EXPECT_EQ(root->hooks, QStringList({"reset:s1,s3", "change:", "reset:s3", "change:", "reset:", "change:"}));
    EXPECT_TRUE(manager().controllers().empty());
    EXPECT_FALSE(manager().isIntro());
    EXPECT_FALSE(manager().isTutorialIntro());

    // The list is empty as soon as the call returns, but the screens need virtual time to close,
    // so the chain is checked only afterwards.
    clock.advance(1.0);
    EXPECT_EQ(shownTitles(), QStringList({"root"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST_F(ControllerManagerTest, KeptScreensLeaveTheListButStayPresented)
{
    // A category screen at the bottom: the screens above it close in two passes, one after the
    // other, and the category screen stays on top of the root.
    auto category = std::make_shared<standin::CategoryLessonViewController>(QStringLiteral("category"));
    auto lesson = std::make_shared<standin::Screen>(QStringLiteral("lesson"));
    auto complete = std::make_shared<standin::Screen>(QStringLiteral("complete"));
    presentChain({category, lesson, complete});
    manager().setRootViewController(root);

    // Pass one drops entries 0 and 2, the category and the complete screen, and leaves the lesson
    // for pass two. Leaving the list does not dismiss the category screen.
    manager().removeControllers();
    EXPECT_EQ(root->hooks, QStringList({"reset:lesson", "change:", "reset:", "change:"}));
    clock.advance(2.0);
    EXPECT_EQ(shownTitles(), QStringList({"root", "category"}));
    EXPECT_TRUE(manager().controllers().empty());
}

TEST_F(ControllerManagerTest, HomeScreenInTheListIsNotDismissed)
{
    auto home = std::make_shared<standin::MainViewController>(QStringLiteral("home"));
    presentChain({home});
    // One entry means a single pass. No root was given to the manager in this test, and the entry
    // is still removed.
    manager().removeControllers();
    clock.advance(1.0);
    EXPECT_EQ(shownTitles(), QStringList({"root", "home"}));
    EXPECT_TRUE(manager().controllers().empty());
}

TEST_F(ControllerManagerTest, EmptyListAndRootWithoutHooksDoNothing)
{
    manager().setRootViewController(root);
    manager().removeControllers();
    // An empty list means no pass at all, and the hooks are called once per pass.
    EXPECT_TRUE(root->hooks.isEmpty());

    // A root without hooks is left alone; the screens still close.
    auto plainRoot = std::make_shared<standin::Screen>(QStringLiteral("plain"));
    // Only the manager's root changes. The window keeps the fixture's root, which is why the chain
    // below still begins with "root".
    manager().setRootViewController(plainRoot);
    manager().setIsIntro(true);
    presentChain(screens({"a", "b"}));
    manager().removeControllers();
    clock.advance(1.0);
    EXPECT_EQ(shownTitles(), QStringList({"root"}));
    // The flag survives here, whereas unwinding with a root that has the hooks clears it.
    EXPECT_TRUE(manager().isIntro());
}

TEST_F(ControllerManagerTest, RegisteringTwiceKeepsOneEntryAndResetsBothTimes)
{
    auto screen = std::make_shared<standin::ResettingScreen>(QStringLiteral("lesson"));
    manager().addController(screen);
    manager().addController(screen);
    EXPECT_EQ(manager().controllers().size(), 1u);
    // The second registration adds no entry but still resets the screen, so a screen shown again
    // starts fresh.
    EXPECT_EQ(screen->resets, 2);

    manager().resetControllers();
    EXPECT_TRUE(manager().controllers().empty());
}

TEST_F(ControllerManagerTest, ResetControllersDismissesNothing)
{
    presentChain(screens({"a", "b"}));
    // Empties the list without closing anything, so the removal that follows has no entries to
    // dismiss.
    manager().resetControllers();
    manager().removeControllers();
    clock.advance(1.0);
    EXPECT_EQ(shownTitles(), QStringList({"root", "a", "b"}));
}

// Another screen's transition is running when the unwinding is asked for: kit refuses the
// dismissals then, so they must run once it has ended.
struct ForeignTransitionCase
{
    const char *name;
    // Starts the transition; `top` is the last registered screen.
    void (*start)(ViewController &top, const ViewController::Ptr &extra);
};

// The base is already a test fixture, so only the parameter interface is added; `TestWithParam`
// would bring in a second `Test` base.
class UnwindingDuringTransitionTest : public ControllerManagerTest,
                                      public ::testing::WithParamInterface<ForeignTransitionCase>
{
};

TEST_P(UnwindingDuringTransitionTest, RemovalWaitsForTheRunningTransitionThenClosesEverything)
{
    presentChain(screens({"a", "b"}));
    manager().setRootViewController(root);
    auto extra = std::make_shared<standin::Screen>(QStringLiteral("unregistered"));
    // The back of the chain is "b", the last one registered. The extra screen lies above it and is
    // unknown to the manager, yet it has to go as well when the screens beneath it close.
    GetParam().start(*window->presentationChain().back(), extra);
    clock.advance(0.1);
    // Confirms that the transition is still running after 0.1 s; without that, nothing would have
    // to wait.
    ASSERT_TRUE(ViewController::isTransitionRunning());

    manager().removeControllers();
    EXPECT_TRUE(manager().controllers().empty());
    // The passes and the hooks run at once, even during the transition: the first leaves "b", the
    // second nothing. Only the dismissals are put off.
    EXPECT_EQ(root->hooks, QStringList({"reset:b", "change:", "reset:", "change:"}));

    // Leaves time for the running transition to end and for the waiting dismissals to follow it.
    clock.advance(3.0);
    EXPECT_FALSE(ViewController::isTransitionRunning());
    EXPECT_EQ(shownTitles(), QStringList({"root"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

const ForeignTransitionCase kForeignTransitions[] = {
    {"PresentationAnimating",
     [](ViewController &top, const ViewController::Ptr &extra) { top.presentViewController(extra, true); }},
    {"DismissalAnimating",
     [](ViewController &top, const ViewController::Ptr &extra) {
         // Presented without animation, so that the dismissal on the next line is the transition
         // that is running.
         top.presentViewController(extra, false);
         extra->dismissViewController(true);
     }},
};

INSTANTIATE_TEST_SUITE_P(Transitions, UnwindingDuringTransitionTest, ::testing::ValuesIn(kForeignTransitions),
                         [](const auto &row) { return std::string(row.param.name); });

struct StackCase
{
    const char *name;
    const char *key;
    // Whether the key selects the stack P; every other key in the table leads to the same second
    // stack.
    bool inP;
};

class OccurrenceStackTest : public ::testing::TestWithParam<StackCase>
{
protected:
    void SetUp() override { ControllerManager::sharedManager().resetForTesting(); }
    void TearDown() override { ControllerManager::sharedManager().resetForTesting(); }
};

TEST_P(OccurrenceStackTest, OnlyPSelectsStackP)
{
    ControllerManager &m = ControllerManager::sharedManager();
    const QString key = QString::fromLatin1(GetParam().key);
    m.addToStack(key, 42);
    // Both stacks take mixed types, here a number and a string.
    m.addToStack(key, QStringLiteral("word"));
    const bool inP = GetParam().inP;
    EXPECT_EQ(m.checkForObject(42, QStringLiteral("P")), inP);
    EXPECT_EQ(m.checkForObject(QStringLiteral("word"), QStringLiteral("Q")), !inP);
    // A key that was never used for adding finds the value whenever the row's key is not "P". For
    // the empty key, 42 is therefore found under "other" but not under "P".
    EXPECT_EQ(m.checkForObject(42, QStringLiteral("other")), !inP);
    EXPECT_FALSE(m.checkForObject(43, key));
    // The stack returns its values in the order they were added.
    EXPECT_EQ(m.getStack(key), QVariantList({42, QStringLiteral("word")}));

    m.removeAllObjectsFromStack(key);
    EXPECT_TRUE(m.getStack(key).isEmpty());
}

// The empty and the lower-case key show that only an exact "P" selects that stack.
const StackCase kStackCases[] = {
    {"P", "P", true},
    {"Q", "Q", false},
    {"Empty", "", false},
    {"LowerP", "p", false},
};

INSTANTIATE_TEST_SUITE_P(Keys, OccurrenceStackTest, ::testing::ValuesIn(kStackCases),
                         [](const auto &row) { return std::string(row.param.name); });

TEST(ControllerManagerStateTest, OneSharedInstanceHoldsTheUnitLogAndABState)
{
    ControllerManager &m = ControllerManager::sharedManager();
    // This test has no fixture, so it resets the shared manager itself, here and at its end.
    m.resetForTesting();
    EXPECT_EQ(&m, &ControllerManager::sharedManager());
    EXPECT_EQ(m.currentLearningUnitLog(), nullptr);

    auto log = std::make_shared<LearningUnitLog>();
    log->setUnitId(QStringLiteral("tutorial"));
    m.setCurrentLearningUnitLog(log);
    m.setIsIntroABTestActive(true);
    m.setCurrentABCounterStep(17);
    // Read through a new call of `sharedManager()`, to show that the state belongs to the shared
    // instance.
    EXPECT_EQ(ControllerManager::sharedManager().currentLearningUnitLog()->unitId(), QStringLiteral("tutorial"));
    EXPECT_TRUE(ControllerManager::sharedManager().isIntroABTestActive());
    EXPECT_EQ(ControllerManager::sharedManager().currentABCounterStep(), 17);
    // Setting null is the way to drop the current log, and the getter then returns null again.
    m.setCurrentLearningUnitLog(nullptr);
    EXPECT_EQ(m.currentLearningUnitLog(), nullptr);
    m.resetForTesting();
}

} // namespace
