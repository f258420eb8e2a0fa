// The category screen's item pages on the built sample course and a migrated user database: the
// start/review bar and the stars by difficulty, locked lessons, page positions, what each start
// records (attempt log, started count, time counting) and presents, the chatbot page without a
// connection and the conversation's ring; screenshots on every device class (set
// ZENTRA_SCREENSHOT_DIR to keep the PNGs).
#include "HomeScreenTestSupport.h"
#include "server/ABTestSupport.h"
#include "server/ServerTestSupport.h"
#include "support/Alerts.h"
#include "support/Devices.h"
#include "support/LogCapture.h"
#include "support/Screenshots.h"

#include "AppServices.h"
#include "chatbot/ChatBotViewController.h"
#include "conversations/ConversationViewController.h"
#include "home/CategoryLessonViewController.h"
#include "home/ChatBotItemViewController.h"
#include "home/ConversationItemViewController.h"
#include "home/LessonItemViewController.h"
#include "home/VocabularyItemViewController.h"
#include "lesson/MainLessonViewController.h"
#include "progress/GameScore.h"
#include "progress/LearningUnitLog.h"
#include "progress/views/ProgressLabel.h"
#include "progress/views/ProgressSlider.h"
#include "server/Profile.h"
#include "shell/ControllerManager.h"
#include "store/CacheManager.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "vocabulary/LearningUnitReviewViewController.h"
#include "vocabulary/quiz/VocabularyViewController.h"

#include "kit/controls/Button.h"
#include "kit/foundation/Device.h"
#include "kit/images/ImageView.h"
#include "kit/screens/AlertView.h"
#include "kit/testing/Driver.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

namespace {

using Device = kit::Device::Class;
using hometest::kBeginner;
using hometest::kCategory;
constexpr int kIntermediate = 2;
// Category 1 of the sample course: lessons 11-13, conversation 1 with seven lines (101-107) and
// its vocabulary; category 3 has one lesson and no conversation.

// Records what the category screen hears from the screens its pages open.
struct DelegateProbe : PresentedViewControllerDelegate
{
    // Keeps the states in the order they arrive, so a test can check the number of calls along
    // with their values.
    void viewWillDismissWithState(qint32 state) override { states << state; }
    QList<qint32> states;
};

class CategoryItemPages : public hometest::CategoryScreenTest
{
protected:
    // Alerts and the category screen go first, while the fixture they live in is intact; the base
    // class is torn down last. The connection flag and the current log are process-wide, so they
    // are reset here: left set, they would carry over into the next test.
    void TearDown() override
    {
        dismissAlerts();
        close();
        Util::setInternetConnectionActive(false);
        ControllerManager::sharedManager().setCurrentLearningUnitLog(nullptr);
        hometest::CategoryScreenTest::TearDown();
    }

    // Marks conversation lines as recorded for German, the language the tests here read back. A
    // failed ASSERT leaves just this helper; the calling test is marked as failed but goes on with
    // its next statement.
    static void recordLines(int conversation, const QList<int> &lines)
    {
        for (int line : lines)
            ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
                {QStringLiteral("INSERT INTO conversation_item_recorded (target_language_id, conversation_id, conversation_item_id) "
                                "VALUES (?, ?, ?)"),
                 {LanguageTable::kGerman, conversation, line}}));
    }
    // Reads one number from a query that must name its result column n. No row gives -1, so a
    // missing row cannot pass for a count of 0. A SUM over an empty table does return a row,
    // holding NULL, which toInt() turns into 0.
    static int integer(const QString &sql, const QVariantList &values = {})
    {
        const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(true, SQLStatement{sql, values});
        return rows.isEmpty() ? -1 : rows.first().value(QStringLiteral("n")).toInt();
    }

    // The category screen, telling the home screen's stand-in how the screens its pages open end.
    void open(int category, bool chatBots = false, Device device = Device::Phone)
    {
        // home_ is a member of the fixture, so it still exists when TearDown() closes the screen
        // that was given its address.
        hometest::CategoryScreenTest::open(category, chatBots, device, &home_);
    }
    template <class Page>
    Page *page(int index) const
    {
        return qobject_cast<Page *>(screen_->pages().at(std::size_t(index)).get());
    }
    // Brings the page into view and taps the button with a real touch.
    void tapOnPage(int index, kit::Button *button)
    {
        // The scroll is not animated and a zero-length clock step comes before the touch, so the
        // button is in place when the touch lands. The second after it gives the presentation time
        // to finish, which lets callers read presented() directly.
        screen_->scrollToPage(index, false);
        clock_.advance(0);
        kit::testing::Driver(*window_).tap(button);
        clock_.advance(1);
    }
    template <class Screen>
    Screen *presented() const
    {
        // Gives nullptr when nothing is presented as well as when the screen is of another class,
        // so a single ASSERT_NE covers both.
        return qobject_cast<Screen *>(screen_->presentedViewController());
    }

    DelegateProbe home_;
};

// ---- The start/review bar and the stars by difficulty ----

struct DifficultyCase
{
    const char *name;
    int difficulty;
    QString startTitle;
    bool reviewShown;
    int stars;
};

class PagesByDifficulty : public CategoryItemPages, public ::testing::WithParamInterface<DifficultyCase> {};

TEST_P(PagesByDifficulty, ALessonDoneAtBeginnerWithTwoStars)
{
    const DifficultyCase c = GetParam();
    // Scores are filed under the difficulty in force, so the lesson has to be completed before
    // setDifficulty(). In the intermediate case these same two stars must then not show.
    ASSERT_TRUE(GameScore::setLessonComplete(11, 2)); // at beginner
    setDifficulty(c.difficulty);
    // Started before open(), because the star lines are logged while the pages come up.
    LogCapture log;
    open(kCategory);

    auto *lesson = page<LessonItemViewController>(0);
    ASSERT_NE(lesson, nullptr);
    EXPECT_EQ(lesson->buttonStart()->titleForState(kit::Control::Normal), c.startTitle);
    EXPECT_EQ(!lesson->buttonReview()->isHidden(), c.reviewShown);
    EXPECT_EQ(lesson->starsCount(), c.stars);
    EXPECT_TRUE(log.lines().contains(QStringLiteral("STARS: starsCount: %1").arg(c.stars)));
    const double initial = lesson->initialStartButtonWidth();
    if (c.reviewShown) {
        // One bar split by the 3-point gap: start, gap, review fill the start button's first width.
        const double reviewWidth = lesson->buttonReview()->frame().width();
        // With first width W and review width R the start button shrinks to W - R - 3. Its right
        // edge plus the gap then meets the review button's left edge, and the bar as a whole keeps
        // its width.
        EXPECT_DOUBLE_EQ(lesson->buttonStart()->frame().width(), initial - reviewWidth - 3);
        EXPECT_DOUBLE_EQ(lesson->buttonStart()->frame().right() + 3, lesson->buttonReview()->frame().left());
        // The split bar gets its shape from a mask on the start button; the undivided one uses a
        // corner radius of 4 and no mask.
        EXPECT_NE(lesson->buttonStart()->layer()->mask(), nullptr);
        // The middle star has pictures of its own, marked big. With two stars the first and the
        // middle one are filled and the third is empty.
        EXPECT_EQ(lesson->getStarImageForStar(lesson->imageFirstStar(), true), QStringLiteral("star_fill"));
        EXPECT_EQ(lesson->getStarImageForStar(lesson->imageSecondStar(), true), QStringLiteral("star_fill_big"));
        EXPECT_EQ(lesson->getStarImageForStar(lesson->imageThirdStar(), true), QStringLiteral("star_empty"));
        EXPECT_TRUE(log.lines().contains(QStringLiteral("NAME: star_fill_big")));
    } else {
        EXPECT_DOUBLE_EQ(lesson->buttonStart()->frame().width(), initial);
        EXPECT_DOUBLE_EQ(lesson->buttonStart()->layer()->cornerRadius(), 4);
        EXPECT_EQ(lesson->buttonStart()->layer()->mask(), nullptr);
        // No stars: the layout's pictures stay and no picture name is logged.
        EXPECT_TRUE(log.lines().filter(QStringLiteral("NAME: ")).isEmpty());
    }
}

INSTANTIATE_TEST_SUITE_P(Difficulties, PagesByDifficulty,
                         ::testing::Values(DifficultyCase{"beginner", kBeginner, QStringLiteral("Redo"), true, 2},
                                           DifficultyCase{"intermediate", kIntermediate, QStringLiteral("Start"), false, 0}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(CategoryItemPages, ADifficultyChangeShowsOnTheNextAppearance)
{
    ASSERT_TRUE(GameScore::setLessonComplete(11, 2));
    open(kCategory);
    auto *lesson = page<LessonItemViewController>(0);
    ASSERT_FALSE(lesson->buttonReview()->isHidden());

    // A unit screen over the category screen takes it off screen; coming back refreshes the pages.
    tapOnPage(0, lesson->buttonReview());
    ASSERT_NE(presented<LearningUnitReviewViewController>(), nullptr);
    // Changed while the review covers the category screen, so it is the appearance after the
    // dismissal that brings the new level to the pages. Lesson 11 has no score at this level and
    // must drop back to an undivided start button.
    setDifficulty(kIntermediate);
    screen_->dismissViewController(false);
    clock_.advance(1);
    EXPECT_EQ(lesson->buttonStart()->titleForState(kit::Control::Normal), QStringLiteral("Start"));
    EXPECT_TRUE(lesson->buttonReview()->isHidden());
    EXPECT_DOUBLE_EQ(lesson->buttonStart()->frame().width(), lesson->initialStartButtonWidth());
}

TEST_F(CategoryItemPages, OnAPadOneStarShowsThePadPictures)
{
    ASSERT_TRUE(GameScore::setLessonComplete(11, 1));
    LogCapture log;
    open(kCategory, false, Device::Pad);
    const QStringList names = log.lines().filter(QStringLiteral("NAME: "));
    // The first three names are compared, in star order, and more lines may follow them. The pad
    // suffix comes after big, and a single star leaves the middle one empty.
    ASSERT_GE(names.size(), 3);
    EXPECT_EQ(names.mid(0, 3), (QStringList{QStringLiteral("NAME: star_fill_ipad"), QStringLiteral("NAME: star_empty_big_ipad"),
                                            QStringLiteral("NAME: star_empty_ipad")}));
    // The pad's gap is 6 points.
    auto *lesson = page<LessonItemViewController>(0);
    EXPECT_DOUBLE_EQ(lesson->buttonStart()->frame().right() + 6, lesson->buttonReview()->frame().left());
}

// ---- Locked lessons ----

TEST_F(CategoryItemPages, LockedLessonsIgnoreTapsUntilUnlocked)
{
    // Lesson 12 is done but comes after lesson 11, which is not: while A/B test 6 is off both
    // later pages open locked.
    abtests::storeTest(6, false);
    ASSERT_TRUE(GameScore::setLessonComplete(12, 3));
    open(kCategory);
    auto *first = page<LessonItemViewController>(0);
    auto *second = page<LessonItemViewController>(1);
    auto *third = page<LessonItemViewController>(2);
    EXPECT_FALSE(first->isLocked());
    EXPECT_TRUE(first->buttonStart()->isEnabled());
    for (auto *locked : {second, third}) {
        EXPECT_TRUE(locked->isLocked());
        EXPECT_FALSE(locked->buttonStart()->isEnabled());
        EXPECT_DOUBLE_EQ(locked->buttonStart()->alpha(), KVXUtilities::kDisabledAlpha);
        // The title is set for the disabled state, so currentTitle() shows it as long as the
        // button is disabled and goes back to the normal title once the button is enabled.
        EXPECT_EQ(locked->buttonStart()->titleForState(kit::Control::Disabled), QStringLiteral("Locked"));
        EXPECT_EQ(locked->buttonStart()->currentTitle(), QStringLiteral("Locked"));
    }

    tapOnPage(2, third->buttonStart());
    EXPECT_EQ(screen_->presentedViewController(), nullptr);
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(LearningUnitLog::getTableName())), 0);

    // Lesson 11 finished (started from the first page): its screen reports state 1 and every
    // lesson up to the next one not done opens, fading in, each titled by its own completion.
    screen_->scrollToPage(0, false);
    ASSERT_TRUE(GameScore::setLessonComplete(11, 3));
    // Called directly in place of a real lesson screen ending. The score is stored first because
    // the pages read it in response to this call. Lesson 12 was already done, so the unlocking
    // passes over it and reaches lesson 13.
    screen_->viewWillDismissWithState(1);
    clock_.advance(0.15);
    // Read from the presentation layer, which holds the value drawn in mid-animation. At 0.15 s
    // the fade must be under way, between 0.2 and 1; at 0.65 s in all it must have ended at 1.
    const double shown = third->buttonStart()->layer()->presentation().opacity;
    EXPECT_GT(shown, 0.2);
    EXPECT_LT(shown, 1);
    clock_.advance(0.5);
    EXPECT_DOUBLE_EQ(third->buttonStart()->alpha(), 1);
    EXPECT_TRUE(third->buttonStart()->isEnabled());
    EXPECT_EQ(third->buttonStart()->currentTitle(), QStringLiteral("Start"));
    EXPECT_TRUE(second->buttonStart()->isEnabled());
    EXPECT_EQ(second->buttonStart()->currentTitle(), QStringLiteral("Redo"));
    EXPECT_EQ(first->buttonStart()->currentTitle(), QStringLiteral("Redo"));

    tapOnPage(2, third->buttonStart());
    auto *lesson = presented<MainLessonViewController>();
    ASSERT_NE(lesson, nullptr);
    EXPECT_EQ(lesson->getLessonId(), 13);
}

TEST_F(CategoryItemPages, AQuitUnitChangesNothingAndClosingTellsTheHomeScreen)
{
    abtests::storeTest(6, false);
    open(kCategory);
    auto *third = page<LessonItemViewController>(2);
    ASSERT_TRUE(GameScore::setLessonComplete(11, 3));
    ASSERT_TRUE(GameScore::setLessonComplete(12, 3));
    // State 0 means that the unit was quit. The scores stored above would unlock lesson 13, so a
    // page that is still locked shows that the reported state, not the store, decides whether this
    // call refreshes the pages.
    screen_->viewWillDismissWithState(0);
    clock_.advance(1);
    EXPECT_TRUE(third->isLocked());

    kit::testing::Driver(*window_).tap(screen_->btnBack());
    clock_.advance(1);
    // Compared as a whole list: the home screen must hear once, on closing, and not also of the
    // quit unit reported above.
    EXPECT_EQ(home_.states, QList<qint32>{0});
    EXPECT_EQ(root_->presentedViewController(), nullptr);
}

// ---- Positions ----

struct PositionsCase
{
    const char *name;
    int category;
    QStringList positions;
};

class PagePositions : public CategoryItemPages, public ::testing::WithParamInterface<PositionsCase> {};

TEST_P(PagePositions, LessonsThenTheConversationThenTheVocabulary)
{
    const PositionsCase c = GetParam();
    open(c.category);
    QStringList positions;
    // Collected in page order, so the comparison covers both the labels and the sequence. A page
    // of another kind adds no entry and shows up as a list that is too short.
    for (const auto &page : screen_->pages()) {
        if (auto *lesson = qobject_cast<LessonItemViewController *>(page.get()))
            positions << QStringLiteral("L ") + lesson->lblLessonId()->text();
        else if (auto *conversation = qobject_cast<ConversationItemViewController *>(page.get()))
            positions << QStringLiteral("C ") + conversation->labelConversationId()->text();
        else if (auto *vocabulary = qobject_cast<VocabularyItemViewController *>(page.get()))
            positions << QStringLiteral("V ") + vocabulary->lblVocabularyID()->text();
    }
    EXPECT_EQ(positions, c.positions);
}

// Pages are numbered across the kinds: three lessons, a conversation and a vocabulary make five.
// Without a conversation the vocabulary moves up, so after one lesson it is 2 of 2.
INSTANTIATE_TEST_SUITE_P(
    Categories, PagePositions,
    ::testing::Values(PositionsCase{"three_lessons", 2, {"L 1/5", "L 2/5", "L 3/5", "C 4/5", "V 5/5"}},
                      PositionsCase{"one_lesson_no_conversation", 3, {"L 1/2", "V 2/2"}}),
    [](const auto &row) { return std::string(row.param.name); });

// ---- Starts ----

struct StartCase
{
    const char *name;
    // Index on the category screen: lessons 0 to 2, the conversation 3, the vocabulary 4.
    int page;
    int unitType;
    int unitId;
    // The completion table whose started count grows, or none.
    const char *startedTable;
    const char *startedColumn;
    // Numbered differently from unitType: a conversation is unit type 5 but time source 4, a
    // vocabulary unit type 4 but time source 5. Mixing them up would book the time in the other
    // one's column.
    int timeSource;
    const char *timeColumn;
};

class UnitStarts : public CategoryItemPages, public ::testing::WithParamInterface<StartCase> {};

TEST_P(UnitStarts, PresentLogCountAndCountTime)
{
    const StartCase c = GetParam();
    open(kCategory);
    // The button is looked up through the page's concrete class. The last cast takes whatever is
    // left for a vocabulary page, so StartCase::page must point at one of these three kinds.
    auto *button = [&]() -> kit::Button * {
        kit::ViewController *p = screen_->pages().at(std::size_t(c.page)).get();
        if (auto *lesson = qobject_cast<LessonItemViewController *>(p))
            return lesson->buttonStart();
        if (auto *conversation = qobject_cast<ConversationItemViewController *>(p))
            return conversation->buttonStart();
        return qobject_cast<VocabularyItemViewController *>(p)->buttonStart();
    }();
    tapOnPage(c.page, button);

    // The unit's screen, set up for the unit.
    switch (c.unitType) {
    case 0: {
        auto *lesson = presented<MainLessonViewController>();
        ASSERT_NE(lesson, nullptr);
        // Indexes count from 1 within a kind, not over the pages: the conversation on page 3 and
        // the vocabulary on page 4 are expected to have index 1 as well.
        EXPECT_EQ(lesson->lessonIndex(), 1);
        EXPECT_EQ(lesson->getCategoryId(), kCategory);
        EXPECT_EQ(lesson->getLessonId(), 11);
        EXPECT_EQ(lesson->presentedViewControllerDelegate(), screen_.get());
        break;
    }
    case 4: {
        auto *vocabulary = presented<VocabularyViewController>();
        ASSERT_NE(vocabulary, nullptr);
        EXPECT_EQ(vocabulary->vocabularyIndex(), 1);
        EXPECT_EQ(vocabulary->categoryId(), kCategory);
        EXPECT_EQ(vocabulary->lessonId(), kCategory); // the vocabulary's id is its category's
        EXPECT_EQ(vocabulary->delegate(), screen_.get());
        break;
    }
    // Reached by unit type 5, the conversation, the one type in the table without a case label of
    // its own.
    default: {
        auto *conversation = presented<ConversationViewController>();
        ASSERT_NE(conversation, nullptr);
        EXPECT_EQ(conversation->conversationIndex(), 1);
        EXPECT_EQ(conversation->lessonId(), 1);
        break;
    }
    }

    // The attempt's log, saved and current.
    const SQLRows logs = ZivSQLiteHelper::readFromDBForUser(true, QStringLiteral("SELECT unit_type, unit_id FROM %1").arg(LearningUnitLog::getTableName()));
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs.first().value(QStringLiteral("unit_type")).toInt(), c.unitType);
    EXPECT_EQ(logs.first().value(QStringLiteral("unit_id")), QString::number(c.unitId));
    ASSERT_NE(ControllerManager::sharedManager().currentLearningUnitLog(), nullptr);
    EXPECT_EQ(ControllerManager::sharedManager().currentLearningUnitLog()->unitType(), c.unitType);

    // The started count: lessons and vocabularies only.
    const int lessonStarts = integer(QStringLiteral("SELECT SUM(started_count) AS n FROM lesson_complete"));
    const int vocabularyStarts = integer(QStringLiteral("SELECT SUM(started_count) AS n FROM vocabulary_completed"));
    if (c.startedTable) {
        // Table and column names cannot be bound as SQL parameters, so they are put into the text;
        // the id and the language are bound.
        EXPECT_EQ(integer(QStringLiteral("SELECT started_count AS n FROM %1 WHERE %2 = ? AND target_language_id = ?")
                              .arg(QLatin1String(c.startedTable), QLatin1String(c.startedColumn)),
                          {c.unitId, LanguageTable::kGerman}),
                  1);
    }
    // Adds up both tables: with the row above at 1, a further count in either table would make the
    // total 2. A conversation has no started table and must leave the total at 0.
    EXPECT_EQ(lessonStarts + vocabularyStarts, c.startedTable ? 1 : 0);

    // Time counting under the category and the unit's source; 30 s land in the source's column.
    TimeSpentManager &time = TimeSpentManager::sharedTimeSpentManager();
    EXPECT_EQ(time.categoryId(), kCategory);
    EXPECT_EQ(time.screenSource(), c.timeSource);
    EXPECT_TRUE(time.shouldCount());
    clock_.advance(30);
    // stop() comes first, so the running span is stored before the column is read. The tolerance
    // of 1.5 s takes in the second that tapOnPage() lets pass after the touch.
    time.stop();
    EXPECT_NEAR(column(QLatin1String(c.timeColumn), LanguageTable::kGerman, kCategory, kBeginner), 30, 1.5);
}

INSTANTIATE_TEST_SUITE_P(Units, UnitStarts,
                         ::testing::Values(StartCase{"lesson", 0, 0, 11, "lesson_complete", "lesson_id", 0, "lessons"},
                                           StartCase{"conversation", 3, 5, 1, nullptr, nullptr, 4, "conversations"},
                                           StartCase{"vocabulary", 4, 4, kCategory, "vocabulary_completed", "vocabulary_id", 5,
                                                     "vocabularies"}),
                         [](const auto &row) { return std::string(row.param.name); });

struct ReviewCase
{
    const char *name;
    int page;
    int unitType;
    int unitId;
};

class UnitReviews : public CategoryItemPages, public ::testing::WithParamInterface<ReviewCase> {};

TEST_P(UnitReviews, ACompletedUnitOpensItsReview)
{
    const ReviewCase c = GetParam();
    ASSERT_TRUE(GameScore::setLessonComplete(11, 3));
    ASSERT_TRUE(GameScore::setVocabularyComplete(kCategory, 2));
    // The conversation offers its review once its seven lines are recorded, so the list has to be
    // full. The three completions are stored before open(), since the pages take their state from
    // the store when they appear.
    recordLines(1, {101, 102, 103, 104, 105, 106, 107});
    open(kCategory);
    kit::ViewController *p = screen_->pages().at(std::size_t(c.page)).get();
    kit::Button *review = nullptr;
    if (auto *lesson = qobject_cast<LessonItemViewController *>(p))
        review = lesson->buttonReview();
    else if (auto *conversation = qobject_cast<ConversationItemViewController *>(p))
        review = conversation->buttonReview();
    else
        review = qobject_cast<VocabularyItemViewController *>(p)->buttonReview();
    ASSERT_FALSE(review->isHidden());
    tapOnPage(c.page, review);

    auto *screen = presented<LearningUnitReviewViewController>();
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->categoryId(), kCategory);
    EXPECT_EQ(screen->learningUnitType(), c.unitType);
    EXPECT_EQ(screen->learningUnitId(), c.unitId);
    // Unlike a start, opening a review must leave the attempt log empty.
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(LearningUnitLog::getTableName())), 0);
}

INSTANTIATE_TEST_SUITE_P(Units, UnitReviews,
                         ::testing::Values(ReviewCase{"lesson", 0, 0, 11}, ReviewCase{"conversation", 3, 5, kCategory},
                                           ReviewCase{"vocabulary", 4, 4, kCategory}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(CategoryItemPages, AFinishedVocabularyShowsWhenTheScreenHearsOfIt)
{
    open(kCategory);
    auto *vocabulary = page<VocabularyItemViewController>(4);
    EXPECT_TRUE(vocabulary->buttonReview()->isHidden());
    // Vocabulary stars are the best over the difficulties.
    setDifficulty(3);
    // Stored at level 3 while the screen is shown at beginner, where this vocabulary has no score,
    // so the two stars below can come from level 3 alone.
    ASSERT_TRUE(GameScore::setVocabularyComplete(kCategory, 2));
    setDifficulty(kBeginner);
    // No clock step follows, so the page must be up to date when the call returns.
    screen_->viewWillDismissWithState(3);
    EXPECT_FALSE(vocabulary->buttonReview()->isHidden());
    EXPECT_EQ(vocabulary->buttonStart()->titleForState(kit::Control::Normal), QStringLiteral("Redo"));
    EXPECT_EQ(vocabulary->starsCount(), 2);
    EXPECT_EQ(vocabulary->getStarImageForStar(vocabulary->imageViewSecondStar(), true), QStringLiteral("star_fill_big"));
}

// ---- Chatbot pages ----

TEST_F(CategoryItemPages, AChatBotNeedsAConnection)
{
    open(kCategory, true);
    ASSERT_EQ(screen_->pages().size(), std::size_t(CategoryLessonViewController::kChatBotsCount));
    // Page indexes start at 0 and chatbot ids at 1, hence page 1 shows 2/3 and opens chatbot 2.
    auto *bot = page<ChatBotItemViewController>(1);
    EXPECT_EQ(bot->labelIndex()->text(), QStringLiteral("2/3"));
    EXPECT_EQ(bot->labelTitle()->text(), GameScore::getNameForChatBotWithId(2));
    EXPECT_EQ(bot->buttonStart()->currentTitle(), QStringLiteral("Start"));
    EXPECT_TRUE(bot->buttonStart()->isEnabled());
    EXPECT_FALSE(bot->buttonStart()->backgroundImageForState(kit::Control::Normal).isNull());

    Util::setInternetConnectionActive(false);
    tapOnPage(1, bot->buttonStart());
    const auto alerts = kit::AlertView::visibleAlerts();
    ASSERT_EQ(alerts.size(), std::size_t(1));
    EXPECT_EQ(alerts.front()->message(), MultiLang::localizedStringForKey(QStringLiteral("MESSAGE_NO_INTERNET_CONNECTION")));
    EXPECT_EQ(screen_->presentedViewController(), nullptr);
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(LearningUnitLog::getTableName())), 0);
    EXPECT_FALSE(TimeSpentManager::sharedTimeSpentManager().shouldCount());
    // The alert lies over the pages and would get in the way of the next tap, so it is closed
    // before the retry.
    alerts.front()->dismissWithClickedButtonIndex(0, false);
    clock_.advance(1);

    Util::setInternetConnectionActive(true);
    tapOnPage(1, bot->buttonStart());
    auto *chatBot = presented<ChatBotViewController>();
    ASSERT_NE(chatBot, nullptr);
    EXPECT_EQ(chatBot->chatBotId(), 2);
    EXPECT_EQ(chatBot->presentedViewControllerDelegate(), screen_.get());
    // Even a chat that does open writes no attempt row and starts no time counting here, unlike
    // the units above.
    EXPECT_EQ(integer(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(LearningUnitLog::getTableName())), 0);
    EXPECT_FALSE(TimeSpentManager::sharedTimeSpentManager().shouldCount());
}

TEST_F(CategoryItemPages, AChatBotPageSetsItsButtonAgainOnEveryAppearance)
{
    open(kCategory, true);
    auto *bot = page<ChatBotItemViewController>(0);
    // Changes the button by hand, then makes the page appear again by covering and uncovering the
    // category screen. A chatbot screen without any set-up will do as the cover; its content plays
    // no part.
    bot->buttonStart()->setEnabled(false);
    bot->buttonStart()->setAlpha(0.2);
    Util::setInternetConnectionActive(true);
    screen_->presentViewController(std::make_shared<ChatBotViewController>(), false);
    screen_->dismissViewController(false);
    clock_.advance(1);
    EXPECT_TRUE(bot->buttonStart()->isEnabled());
    EXPECT_DOUBLE_EQ(bot->buttonStart()->alpha(), 1);
    EXPECT_EQ(bot->buttonStart()->currentTitle(), QStringLiteral("Start"));
}

// ---- The conversation's ring ----

struct RingCase
{
    const char *name;
    QList<int> lines;
    // Recorded lines over the conversation's seven: three give 3 / 7, about 0.43.
    double progress;
    bool checkmark;
};

class ConversationRing : public CategoryItemPages, public ::testing::WithParamInterface<RingCase> {};

TEST_P(ConversationRing, ShowsTheRecordedFractionOrTheCheckMark)
{
    const RingCase c = GetParam();
    recordLines(1, c.lines);
    open(kCategory);
    auto *conversation = page<ConversationItemViewController>(3);
    // Gives the ring time to reach its value, so the check sees the final fraction and not one on
    // the way.
    clock_.advance(2);
    EXPECT_NEAR(conversation->progressLabel()->progress(), c.progress, 1e-6);
    // Ring and check mark trade places: one is at alpha 1 while the other is at 0, and the review
    // button goes with the check mark. Three of seven lines still count as not completed.
    EXPECT_DOUBLE_EQ(conversation->imageViewCheckmark()->alpha(), c.checkmark ? 1 : 0);
    EXPECT_DOUBLE_EQ(conversation->progressLabel()->alpha(), c.checkmark ? 0 : 1);
    EXPECT_EQ(!conversation->buttonReview()->isHidden(), c.checkmark);
    EXPECT_DOUBLE_EQ(conversation->progressLabel()->trackWidth(), 4);
    EXPECT_DOUBLE_EQ(conversation->progressLabel()->progressWidth(), 3);
}

INSTANTIATE_TEST_SUITE_P(Recordings, ConversationRing,
                         ::testing::Values(RingCase{"all_lines", {101, 102, 103, 104, 105, 106, 107}, 1.0, true},
                                           RingCase{"three_of_seven", {101, 102, 103}, 3.0 / 7.0, false},
                                           RingCase{"none", {}, 0.0, false}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Looks ----

class ItemPagesLooks : public CategoryItemPages, public ::testing::WithParamInterface<Device>
{
protected:
    // The device's name ends the file name, so the runs for the three devices do not overwrite
    // each other's pictures. The assertion covers the writing of the picture, not its content.
    void shoot(int page, const QString &name)
    {
        screen_->scrollToPage(page, false);
        clock_.advance(1);
        ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("item-page-%1-%2").arg(name, kit::Device::name(GetParam())))));
    }
};

TEST_P(ItemPagesLooks, EachPageOpenAndLockedThenCompleted)
{
    abtests::storeTest(6, false);
    recordLines(1, {101, 102, 103});
    open(kCategory, false, GetParam());
    shoot(0, QStringLiteral("lesson-open"));
    shoot(1, QStringLiteral("lesson-locked"));
    shoot(3, QStringLiteral("conversation-partly"));
    shoot(4, QStringLiteral("vocabulary-new"));
    // Closed before the scores change, so the second round builds its pages from the completed
    // state. The lines recorded next add to the first three: 3 + 4 = 7, a full conversation.
    close();

    ASSERT_TRUE(GameScore::setLessonComplete(11, 3));
    ASSERT_TRUE(GameScore::setLessonComplete(12, 2));
    ASSERT_TRUE(GameScore::setVocabularyComplete(kCategory, 2));
    recordLines(1, {104, 105, 106, 107});
    open(kCategory, false, GetParam());
    shoot(0, QStringLiteral("lesson-completed"));
    shoot(1, QStringLiteral("lesson-two-stars"));
    shoot(3, QStringLiteral("conversation-completed"));
    shoot(4, QStringLiteral("vocabulary-completed"));
    close();

    open(kCategory, true, GetParam());
    shoot(0, QStringLiteral("chatbot-1"));
    shoot(2, QStringLiteral("chatbot-3"));
}

INSTANTIATE_TEST_SUITE_P(Devices, ItemPagesLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
