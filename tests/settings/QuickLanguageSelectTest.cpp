// The quick language switcher as a host holds it: the cards of the stored profiles (order,
// shading, ring, streak badge), a switch to another language with its stored difficulty, hiding
// with and without a switch, the way to the choice of languages; screenshots with three cards.

#include "server/ServerTestSupport.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "server/Profile.h"
#include "settings/ChooseLangViewController.h"
#include "settings/LanguageInfoView.h"
#include "settings/QuickLanguageSelectViewController.h"
#include "settings/TargetLanguageSwitch.h"
#include "shell/BaseViewController.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/graphics/ColorKVXUtilities.h"

#include "kit/controls/Button.h"
#include "kit/controls/CircularProgressLabel.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/services/HomeScreenShortcuts.h"
#include "kit/testing/Driver.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

namespace {

using Device = kit::Device::Class;
using Switcher = QuickLanguageSelectViewController;

// The screen hosting the switcher, counting the redraws it is asked for.
class Host : public BaseViewController
{
public:
    // Only counts and doesn't call the base version, so whatever redraw BaseViewController does
    // stays out of these tests.
    void updateProgress() override { ++progressUpdates; }
    int progressUpdates = 0;
};

// Rows are written as brace lists, so the field order is part of the tests: {kGerman, 2, 175, 2,
// 0, 9} means difficulty 2, 175 points, level 2, streak kept up today, streak count 9. A field
// added in the middle would shift the values of such rows without an error; new ones belong at the
// end, with a default.
struct StoredProfile
{
    int language;
    int difficulty = 2;
    int score = 0;
    int level = 1;
    int daysSinceStreak = 0; // the streak was last kept up this many days ago
    int streakCount = 1;
};

// An English learner (mother 1); the fixture's levels begin at 0, 100 and 250 points (3 is the top).
class QuickLanguageSelectTest : public servertest::ServerTest
{
protected:
    // The first hook notes the target language at the moment it is called instead of a plain
    // count. The list therefore shows both how often the lessons were cleared and whether the new
    // language was already set by then. The hook captures this fixture, so it must not outlive it.
    void SetUp() override
    {
        servertest::ServerTest::SetUp();
        useAppResources();
        savedDevice_ = kit::Device::current();
        TargetLanguageSwitch::setPeriodicLessons({[this] { clearedWhileTarget << MultiLang::getTargetLanguage(); }, [] { return false; }});
    }
    // The order matters. The switcher was given a plain pointer to the host and the driver a
    // reference to the window, so each goes before what it points to. The clock then moves on
    // while the hooks are still in place, and only afterwards are they replaced by empty ones and
    // the device put back for the next test.
    void TearDown() override
    {
        switcher_.reset();
        host_.reset();
        driver_.reset();
        window_.reset();
        clock_.advance(1);
        TargetLanguageSwitch::setPeriodicLessons({});
        kit::Device::setCurrent(savedDevice_);
        servertest::ServerTest::TearDown();
    }

    // Stores the profiles; the first is the current language's.
    void store(const QList<StoredProfile> &profiles)
    {
        // Days are counted from the kit's clock, not the system's, so the stored dates fit the
        // time the tests advance by hand. Each streak date is the midnight that begins its day:
        // with 1 day, the start of yesterday.
        const QDate today = kit::Clock::shared().currentDateTime().date();
        for (const StoredProfile &stored : profiles) {
            Profile profile = Profile::profileWithLanguage(stored.language);
            profile.setDifficultyLevel(stored.difficulty);
            profile.setScore(stored.score);
            profile.setLevel(stored.level);
            profile.setStreakDate(today.addDays(-stored.daysSinceStreak).startOfDay());
            profile.setStreakCount(stored.streakCount);
            // A fatal failure in a helper leaves only the helper. The calling test would go on,
            // with the remaining profiles not stored and no current language set.
            ASSERT_TRUE(profile.saveObject());
        }
        // An empty list leaves the current language as it was. Otherwise the language setting and
        // the user manager are given the same first row, so that both agree on the current
        // language and its difficulty.
        if (!profiles.isEmpty()) {
            MultiLang::setTargetLanguage(profiles.first().language);
            UserManager::sharedManager().createProfileWithTargetLanguage(profiles.first().language, profiles.first().difficulty);
        }
    }

    // The host on screen with the switcher added as the home screen adds it, then shown.
    void open(Device device = Device::Phone)
    {
        // Set before anything is built, so that the window and the views are created under the
        // same device class.
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        host_ = std::make_shared<Host>();
        host_->view()->setBackgroundColor(QColor(22, 52, 78));
        window_->setRootViewController(host_);
        window_->makeKeyAndVisible();
        driver_ = std::make_unique<kit::testing::Driver>(*window_);

        switcher_ = std::make_shared<Switcher>();
        switcher_->setParentBaseViewController(host_.get());
        host_->addChildViewController(switcher_);
        switcher_->view()->setFrame(host_->view()->bounds());
        switcher_->view()->setAlpha(0);
        host_->view()->addSubview(switcher_->view());
        switcher_->didMoveToParentViewController(host_.get());
        // Counting starts here: redraws asked for while the switcher was being attached are
        // dropped, but one caused by show() itself would still count.
        host_->progressUpdates = 0;
        switcher_->show();
        // The small extra takes the clock past the end of the fade, so tests start with the panel
        // fully shown and not on the boundary.
        clock_.advance(Switcher::kFadeDuration + 0.01);
    }

    QList<int> cardLanguages() const
    {
        QList<int> languages;
        for (LanguageInfoView *card : switcher_->languageInfoViews())
            languages << card->profile().targetLanguage();
        return languages;
    }
    // Gives null when the language has no card. Look a card up again after a switch has faded out:
    // the cards are rebuilt then, so an earlier pointer can't be relied on.
    LanguageInfoView *cardOf(int language) const
    {
        for (LanguageInfoView *card : switcher_->languageInfoViews())
            if (card->profile().targetLanguage() == language)
                return card;
        return nullptr;
    }
    // Counts calls on a shared record, including those made during set-up, so the number means
    // something only after clearRecord().
    int shortcutUpdates() const { return int(kit::HomeScreenShortcuts::shared().callsNamed(QStringLiteral("setShortcutItems")).size()); }

    QList<qint64> clearedWhileTarget;
    Device savedDevice_ = Device::Phone;
    std::unique_ptr<kit::Window> window_;
    std::unique_ptr<kit::testing::Driver> driver_;
    std::shared_ptr<Host> host_;
    std::shared_ptr<Switcher> switcher_;
};

// German's streak is 3 days old, which by date alone would put it between Italian (1) and Spanish
// (7). Its first place therefore shows that the current language goes ahead of the date order.
TEST_F(QuickLanguageSelectTest, TheCurrentLanguageComesFirstShadedAndTheOthersAlternate)
{
    // The others by their latest streak: Korean kept up today, Italian yesterday, Spanish last week.
    store({{LanguageTable::kGerman, 2, 0, 1, 3}, {LanguageTable::kSpanish, 1, 0, 1, 7}, {LanguageTable::kKorean, 3, 0, 1, 0}, {LanguageTable::kItalian, 2, 0, 1, 1}});
    open();

    EXPECT_EQ(cardLanguages(), (QList<int>{LanguageTable::kGerman, LanguageTable::kKorean, LanguageTable::kItalian, LanguageTable::kSpanish}));
    const QList<LanguageInfoView *> cards = switcher_->languageInfoViews();
    ASSERT_EQ(cards.size(), 4);
    EXPECT_EQ(switcher_->selectedLanguageInfoView(), cards[0]);
    // Alpha runs to 255, so 51 is black at 20 percent for the selected card and 15 is white at
    // about 6 percent for an unselected card at an even index; odd ones are clear. The size check
    // above keeps the loop within these four entries.
    const QColor expected[] = {QColor(0, 0, 0, 51), Qt::transparent, QColor(255, 255, 255, 15), Qt::transparent};
    for (int i = 0; i < cards.size(); ++i) {
        EXPECT_EQ(cards[i]->index(), i);
        EXPECT_EQ(cards[i]->isSelected(), i == 0) << "card " << i;
        EXPECT_EQ(cards[i]->backgroundColor(), expected[i]) << "card " << i;
        // The cards are stacked without gaps, so card 2 starts at exactly two card heights.
        EXPECT_DOUBLE_EQ(cards[i]->frame().top(), i * LanguageInfoView::cardSize().height()) << "card " << i;
    }
    EXPECT_EQ(cards[0]->labelLanguageName()->text(), MultiLang::getLanguageString(LanguageTable::kGerman));
    EXPECT_EQ(cards[1]->labelDifficultyLevelName()->text(), Util::getDifficultyLevelName(3));

    // The add button sits under the last card and closes the panel.
    const double column = 4 * LanguageInfoView::cardSize().height();
    EXPECT_DOUBLE_EQ(switcher_->viewLanguageInfoWrapper()->frame().height(), column);
    EXPECT_DOUBLE_EQ(switcher_->buttonAddNewLanguage()->frame().top(), column);
    EXPECT_DOUBLE_EQ(switcher_->viewPopup()->frame().height(), switcher_->buttonAddNewLanguage()->frame().bottom());
}

// Nothing is stored, so the column of cards has no height and the panel shrinks to its button.
TEST_F(QuickLanguageSelectTest, WithoutProfilesOnlyTheAddButtonShows)
{
    open();
    EXPECT_TRUE(switcher_->languageInfoViews().isEmpty());
    EXPECT_FALSE(switcher_->selectedLanguageInfoView());
    EXPECT_DOUBLE_EQ(switcher_->viewPopup()->frame().height(), switcher_->buttonAddNewLanguage()->frame().height());
}

// The three difficulties differ, so one carried over from German (2) or taken from Korean (1)
// would show. The checks up to the clock's advance cover what the tap does at once.
TEST_F(QuickLanguageSelectTest, ASwitchRunsTheStepsAndKeepsTheStoredDifficultyOfTheLanguage)
{
    store({{LanguageTable::kGerman, 2}, {LanguageTable::kSpanish, 3}, {LanguageTable::kKorean, 1}});
    open();
    driver_->tap(cardOf(LanguageTable::kSpanish));

    EXPECT_EQ(MultiLang::getTargetLanguage(), LanguageTable::kSpanish);
    EXPECT_EQ(clearedWhileTarget, (QList<qint64>{LanguageTable::kSpanish})) << "the periodic lessons go after the language is set";
    ASSERT_TRUE(UserManager::sharedManager().currentProfile());
    EXPECT_EQ(UserManager::sharedManager().currentProfile()->targetLanguage(), LanguageTable::kSpanish);
    EXPECT_EQ(UserManager::sharedManager().getDifficultyLevel(), 3);
    // Both records are read back from the store: switching must neither write German's 2 into
    // Spanish nor change German's own record.
    EXPECT_EQ(Profile::getObjectByLanguage(LanguageTable::kSpanish)->difficultyLevel(), 3);
    EXPECT_EQ(Profile::getObjectByLanguage(LanguageTable::kGerman)->difficultyLevel(), 2);
    EXPECT_EQ(switcher_->selectedLanguageInfoView(), cardOf(LanguageTable::kSpanish));
    EXPECT_FALSE(cardOf(LanguageTable::kGerman)->isSelected());
    // During the fade the old cards are still in their old places. German keeps index 0 but is no
    // longer selected, so it takes the shade of an unselected card 0.
    EXPECT_EQ(cardOf(LanguageTable::kGerman)->backgroundColor(), LanguageInfoView::backgroundColorFor(false, 0));

    clock_.advance(Switcher::kFadeDuration + 0.01);
    EXPECT_DOUBLE_EQ(switcher_->view()->alpha(), 0);
    EXPECT_EQ(cardLanguages().value(0), LanguageTable::kSpanish) << "rebuilt with the new language first";
    EXPECT_TRUE(switcher_->languageInfoViews().value(0)->isSelected());
}

// Hiding: after a switch the host redraws its progress and the last played category is
// forgotten; without one the quick actions are refreshed and the category stays.
struct HideCase
{
    // The redraw count is expected both right after the tap and after the fade; the category and
    // the quick actions are checked at the end. A category of 0 means it was forgotten.
    const char *name;
    bool switchLanguage;
    bool currentLanguageHasProfile;
    int progressUpdates;
    int lastPlayedCategory;
    int shortcutUpdates;
};

class HideAfter : public QuickLanguageSelectTest, public ::testing::WithParamInterface<HideCase> {};

TEST_P(HideAfter, TellsTheHostAndResetsTheCategoryOnlyForANewLanguage)
{
    const HideCase &row = GetParam();
    if (row.currentLanguageHasProfile) {
        store({{LanguageTable::kGerman, 2}, {LanguageTable::kKorean, 1}});
    } else {
        // Only another language was started: no card is the current one.
        store({{LanguageTable::kKorean, 1}});
        // Has to follow store(), which made Korean the current language; the user manager had been
        // told Korean too, so it is reset.
        MultiLang::setTargetLanguage(LanguageTable::kGerman);
        UserManager::sharedManager().reset();
    }
    Util::saveLastPlayedCategoryWithId(7);
    open();
    ASSERT_EQ(switcher_->selectedLanguageInfoView() != nullptr, row.currentLanguageHasProfile);
    // Drops the calls made while storing and opening, so that only hiding is counted.
    kit::HomeScreenShortcuts::shared().clearRecord();

    // The point lies 20 in from the background's bottom left corner. It has to miss the cards and
    // the add button, which would switch or open the choice of languages instead of just hiding.
    if (row.switchLanguage)
        driver_->tap(cardOf(LanguageTable::kKorean));
    else
        driver_->tap(switcher_->viewBackground()->frame().bottomLeft() + QPointF(20, -20));
    EXPECT_EQ(host_->progressUpdates, row.progressUpdates) << "told at once";
    EXPECT_EQ(shortcutUpdates(), 0) << "the quick actions wait for the fade";

    clock_.advance(Switcher::kFadeDuration + 0.01);
    EXPECT_DOUBLE_EQ(switcher_->view()->alpha(), 0);
    // Checked again after the fade, to catch a second redraw at its end.
    EXPECT_EQ(host_->progressUpdates, row.progressUpdates);
    EXPECT_EQ(Util::getLastPlayedCategoryId(), row.lastPlayedCategory);
    EXPECT_EQ(shortcutUpdates(), row.shortcutUpdates);
}

// The quick actions are refreshed once in all three rows, also after a switch; only the redraw and
// the category tell a switch from a plain hide.
INSTANTIATE_TEST_SUITE_P(Rows, HideAfter,
                         ::testing::Values(HideCase{"a_switch", true, true, 1, 0, 1}, HideCase{"a_background_tap", false, true, 0, 7, 1},
                                           HideCase{"no_card_of_the_current_language", false, false, 0, 7, 1}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(QuickLanguageSelectTest, TheCurrentCardAndTheAddButtonOpenTheLanguageChoiceWithoutSwitching)
{
    store({{LanguageTable::kGerman, 2}, {LanguageTable::kKorean, 1}});
    for (bool addButton : {false, true}) {
        SCOPED_TRACE(addButton ? "add button" : "current card");
        open();
        // The cast gives both branches a common pointer type, without which the conditional would
        // not compile.
        driver_->tap(addButton ? static_cast<kit::View *>(switcher_->buttonAddNewLanguage()) : cardOf(LanguageTable::kGerman));
        clock_.advance(1);
        EXPECT_TRUE(qobject_cast<ChooseLangViewController *>(host_->presentedViewController()));
        EXPECT_EQ(MultiLang::getTargetLanguage(), LanguageTable::kGerman);
        EXPECT_TRUE(clearedWhileTarget.isEmpty());
        EXPECT_DOUBLE_EQ(switcher_->view()->alpha(), 1) << "the switcher stays under the choice";
        // Dismissed without animation, and the clock moved on, so the choice is gone before the
        // next round builds a new host.
        host_->dismissViewController(false);
        clock_.advance(1);
    }
}

// The streak badge of a stored profile: green while the streak was kept up today; its number 0 once
// a whole day passed without a finished unit.
struct BadgeCase
{
    const char *name;
    int daysSinceStreak;
    bool red;
    const char *number;
};

class StreakBadge : public QuickLanguageSelectTest, public ::testing::WithParamInterface<BadgeCase> {};

TEST_P(StreakBadge, IsRedAfterAWholeDay)
{
    // A streak count of 12 makes a number that was kept distinguishable from one reset to 0.
    store({{LanguageTable::kGerman, 2, 0, 1, GetParam().daysSinceStreak, 12}});
    open();
    LanguageInfoView *card = cardOf(LanguageTable::kGerman);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->imageViewStreak()->backgroundColor(), GetParam().red ? KVXUtilities::getRedColor() : KVXUtilities::getVeryDarkGreenColor());
    EXPECT_EQ(card->labelStreakNumber()->text(), QLatin1String(GetParam().number));
}

// Since the dates are midnights, yesterday's is already a full day old and turns the badge red,
// yet the number stays 12. From two days ago a whole day lies in between, and the number drops to
// 0.
INSTANTIATE_TEST_SUITE_P(Rows, StreakBadge,
                         ::testing::Values(BadgeCase{"today", 0, false, "12"}, BadgeCase{"yesterday", 1, true, "12"},
                                           BadgeCase{"two_days_ago", 2, true, "0"}, BadgeCase{"last_week", 7, true, "0"}),
                         [](const auto &row) { return std::string(row.param.name); });

// Both times are passed in, so no fixture or clock is needed. From 23:30 to 9:00 is nine and a
// half hours: still green, although the date has changed. Exactly 24 hours is already red, so the
// limit itself counts as lapsed.
TEST(StreakBadgeColour, CountsWholeDaysOnlyAndAMissingDateAsLapsed)
{
    const QDateTime now(QDate(2026, 3, 2), QTime(9, 0));
    struct Row
    {
        const char *name;
        QDateTime date;
        bool red;
    };
    const Row rows[] = {
        {"an_hour_ago", now.addSecs(-3600), false},
        {"late_last_night", QDateTime(QDate(2026, 3, 1), QTime(23, 30)), false},
        {"exactly_a_day", now.addDays(-1), true},
        {"no_date", QDateTime(), true},
    };
    for (const Row &row : rows)
        EXPECT_EQ(LanguageInfoView::streakBadgeColor(row.date, now), row.red ? KVXUtilities::getRedColor() : KVXUtilities::getVeryDarkGreenColor())
            << row.name;
}

// The level ring from the fixture's thresholds (0, 100, 250; level 3 the highest).
struct RingCase
{
    const char *name;
    int level;
    int score;
    double progress;
};

class LevelRing : public QuickLanguageSelectTest, public ::testing::WithParamInterface<RingCase> {};

// Level and score are stored separately, so each row must give a pair that fits the thresholds.
TEST_P(LevelRing, ShowsTheWayToTheNextLevel)
{
    const RingCase &row = GetParam();
    store({{LanguageTable::kGerman, 2, row.score, row.level}});
    open();
    LeaderboardXPProgressView *ring = cardOf(LanguageTable::kGerman)->progressViewXP();
    EXPECT_EQ(ring->levelText(), QString::number(row.level));
    EXPECT_EQ(cardOf(LanguageTable::kGerman)->labelPointsNumber()->text(), QString::number(row.score));
    // The target is set at once, while the drawn value gets there only after the delay and the
    // duration, hence the second check once the clock has moved.
    EXPECT_DOUBLE_EQ(ring->progress()->targetProgress(), row.progress);
    clock_.advance(LanguageInfoView::kRingDelay + LanguageInfoView::kRingDuration);
    EXPECT_DOUBLE_EQ(ring->progress()->progress(), row.progress);
}

// Progress is the share of the current level's span: level 2 runs from 100 to 250, so 175 gives 75
// / 150 = 0.5, and 25 of the first 100 gives 0.25. The highest level has no next threshold and
// shows 0 whatever the score.
INSTANTIATE_TEST_SUITE_P(Rows, LevelRing,
                         ::testing::Values(RingCase{"on_a_threshold", 2, 100, 0.0}, RingCase{"half_way", 2, 175, 0.5},
                                           RingCase{"first_level", 1, 25, 0.25}, RingCase{"highest_level", 3, 400, 0.0}),
                         [](const auto &row) { return std::string(row.param.name); });

class SwitcherLooks : public QuickLanguageSelectTest, public ::testing::WithParamInterface<Device> {};

TEST_P(SwitcherLooks, ThreeCards)
{
    // The rows are picked to look different: a half-full ring with a green badge, the top level
    // with an empty ring and a red 4, and a streak lapsed for 5 days that shows 0.
    store({{LanguageTable::kGerman, 2, 175, 2, 0, 9}, {LanguageTable::kKorean, 3, 420, 3, 1, 4}, {LanguageTable::kItalian, 1, 40, 1, 5, 1}});
    open(GetParam());
    clock_.advance(1);
    const QString name = QStringLiteral("quick-language-select-%1").arg(kit::Device::name(GetParam()));
    // The picture is only saved, not compared with another; the test fails here just when it can't
    // be written. The device name in the file name keeps the three runs from overwriting each
    // other.
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(name)));
    // The panel stays on the screen.
    EXPECT_LE(switcher_->viewPopup()->frame().bottom(), kit::Device::screenSize().height());
    EXPECT_GE(switcher_->viewPopup()->frame().left(), 0);
}

INSTANTIATE_TEST_SUITE_P(Devices, SwitcherLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
