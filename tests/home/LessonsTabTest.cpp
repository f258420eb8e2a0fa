// The lessons tab on the built sample course, with the local server on 127.0.0.1 for category
// downloads and the virtual clock on fixed dates: the sections in slot order, the daily lessons'
// numbers and keys, the text pass (and a late one for languages no longer current), the search,
// and what a tap starts. Screenshots on every device class (set ZENTRA_SCREENSHOT_DIR to keep the
// PNGs).
#include "server/ContentServerTest.h"
#include "support/Alerts.h"
#include "support/CourseIds.h"
#include "support/Devices.h"
#include "support/LogCapture.h"
#include "support/Screenshots.h"

#include "conversations/ConversationViewController.h"
#include "conversations/DialoguePlayConversationViewController.h"
#include "home/CategoryLessonViewController.h"
#include "home/LessonsProgressViewController.h"
#include "home/MainScreenCategoryAnimator.h"
#include "home/SectionHeaderView.h"
#include "home/records/LearningUnit.h"
#include "lesson/MainLessonViewController.h"
#include "periodic/PeriodicLessonController.h"
#include "store/ZivSQLiteHelper.h"
#include "progress/LearningUnitLog.h"
#include "server/ResourcesDownloader.h"
#include "server/TimeSpentManager.h"
#include "server/UserManager.h"
#include "settings/ChooseLangViewController.h"
#include "shell/ControllerManager.h"
#include "store/MultiLang.h"
#include "store/schema/LanguageTable.h"
#include "toolkit/controls/LanguageToggleButton.h"
#include "toolkit/text/StringIOUtilities.h"
#include "vocabulary/quiz/VocabularyViewController.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/controls/ProgressView.h"
#include "kit/controls/SearchBar.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/screens/AlertView.h"
#include "kit/scrolling/TableView.h"
#include "kit/testing/Driver.h"
#include "kit/views/Window.h"

#include <QSemaphore>
#include <QThread>
#include <atomic>
#include <gtest/gtest.h>

namespace {

using Device = kit::Device::Class;
// The category whose archive the local server holds.
using courseids::kFood;
using servertest::kFoodArchivePath;
// The café: its vocabulary has "el café" in Spanish, and it has the course's conversation.
using courseids::kCafe;

// Ten in the morning by default, in local time, so the clock steps of a few seconds taken by the
// tests never carry the date past midnight. A test about midnight builds its own QDateTime.
QDateTime at(int year, int month, int day, int hour = 10) { return QDateTime(QDate(year, month, day), QTime(hour, 0)); }

// Holds the tab's text queue until released, so a test decides when a text pass may run.
struct TextQueueGate
{
    // Puts one blocking task at the end of the queue. Work queued after it waits until release(),
    // which holds only as long as the queue runs its tasks one at a time. Work queued earlier
    // still runs.
    explicit TextQueueGate(const kit::DispatchQueue &queue)
    {
        // The task keeps a pointer to the gate, so the gate has to stay where it is and outlive
        // the waiting task.
        queue.async([this] { semaphore.acquire(); });
    }
    // A test that fails before its own release() would otherwise leave the queue's thread blocked
    // for good.
    ~TextQueueGate() { release(); }
    void release()
    {
        // A test releases by hand and the destructor releases again. The flag makes the second
        // call do nothing, so exactly one permit is given for the one waiting task.
        if (!released) {
            released = true;
            semaphore.release();
        }
    }
    QSemaphore semaphore;
    bool released = false;
};

// A test normally calls open(), which is make(), show() and a wait for the first text pass. make()
// and show() can also be called apart, so that something can be put in place, such as a gate on
// the text queue, before the view loads. A test that needs no tab calls neither and leaves tab_
// null.
class LessonsTab : public servertest::ContentServerTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        servertest::ContentServerTest::SetUp();
        // The current device is global state that make() overwrites, so it is kept here and put
        // back in TearDown().
        savedDevice_ = kit::Device::current();
        Util::setTutorialCompleted(true);
        // The expected numbers of sections, day lists and date keys all follow from this date. A
        // test that needs another day calls setToday() again before open(), since the sections are
        // built for the date at loading.
        setToday(at(2017, 3, 15));
    }
    void TearDown() override
    {
        // The order matters: alerts and downloads are stopped first, then the text queue is let
        // go, then pending work runs out while the tab still exists, and only then are the window
        // and tab destroyed.
        dismissAlerts();
        // tab_ is null in tests that never call make(), such as the unit log cases.
        if (tab_ && tab_->resourcesDownloader())
            tab_->resourcesDownloader()->cancelDownload();
        // This must come before the wait below: with the gate still closed, the text queue could
        // not finish and the wait would fail.
        gate_.reset();
        EXPECT_TRUE(waitForPendingWork(clock_));
        clock_.advance(1);
        // The window goes first because it shows the tab as its root. The clock step and second
        // wait that follow let anything set off by the destruction finish before the device and
        // the base fixture are reset.
        window_.reset();
        tab_.reset();
        clock_.advance(1);
        EXPECT_TRUE(waitForPendingWork(clock_));
        // A lesson whose fetch answered during those waits has become the current one; the next
        // test starts with none.
        ControllerManager::sharedManager().resetForTesting();
        kit::Device::setCurrent(savedDevice_);
        servertest::ContentServerTest::TearDown();
    }

    static void setToday(const QDateTime &now) { kit::Clock::shared().setVirtual(true, now); }

    // The tab as the window's root, selected, its view loaded.
    void make(Device device = Device::Phone)
    {
        // The device is set before the window and the tab are created, so both are built for the
        // same class.
        kit::Device::setCurrent(device);
        window_ = std::make_unique<kit::Window>(device);
        tab_ = std::make_shared<LessonsProgressViewController>(nullptr);
        tab_->setIsSelected(true);
    }
    void show()
    {
        window_->setRootViewController(tab_);
        window_->makeKeyAndVisible();
        // Advancing by zero runs what is due now without moving the time, so a test on a chosen
        // date stays on it.
        clock_.advance(0);
    }
    // Shown, with the sections built and `passes` text passes applied.
    void open(Device device = Device::Phone, int passes = 1)
    {
        make(device);
        show();
        // A failed ASSERT only returns from this helper, not from the test, which is why callers
        // wrap open() in ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(waitForPasses(passes));
    }
    // The count runs from the tab's creation and is not reset. After open() has seen one pass, a
    // test that causes another waits for 2, not for 1.
    bool waitForPasses(int passes)
    {
        return settleOn(clock_, [&] { return tab_->isLoaded() && tab_->textPassesApplied() >= passes; });
    }
    // Gives C, from which the section indexes follow: 0 is category 1, 1 is today, 2 to C are the
    // categories with that same id, and C + 1 onwards are the months, newest first. So a category
    // id of 2 or more is also its section index, which is why tests write at(kCafe).
    static int categoryCount() { return int(MultiLang::localizedAllCategoryList().size()); }
    void search(const QString &text)
    {
        // Sets the text through the search bar, as typing would, so the tab's own handling runs
        // the search. The clock step of zero lets anything due at once happen before the caller
        // counts rows.
        tab_->searchController()->searchBar()->setText(text);
        clock_.advance(0);
    }
    int rowsShown() const
    {
        int rows = 0;
        // While a search is on, the results table is the visible one. Counting its rows instead of
        // the full table's makes the number match what the user sees.
        kit::TableView *table = tab_->tableViewSearchResults()->isHidden() ? tab_->tableViewContent() : tab_->tableViewSearchResults();
        for (int s = 0; s < table->numberOfSections(); ++s)
            rows += table->numberOfRowsInSection(s);
        return rows;
    }
    // Gives null both when nothing is presented and when the presented screen is of another type,
    // so a test that means "nothing" compares presentedViewController() itself.
    template <typename Screen>
    Screen *presented() const
    {
        return dynamic_cast<Screen *>(tab_->presentedViewController());
    }
    // The first unit of the type in the full list.
    std::shared_ptr<LearningUnit> firstUnit(int type, int categoryId = 0) const
    {
        // Looks through the full list, so a running search does not hide a unit. A categoryId of 0
        // accepts any category; daily lessons carry -1. The result is null when nothing matches.
        for (const auto &section : tab_->originalSections())
            for (const auto &unit : section->learningUnits)
                if (unit->type() == type && (categoryId == 0 || unit->categoryId() == categoryId))
                    return unit;
        return nullptr;
    }
    // Searches the list on display, not the full one, because the table's row indexes refer to
    // that list. Units are compared by pointer. A unit filtered out by a search gives {-1, -1}, so
    // look a row up only while it is shown.
    kit::IndexPath indexOf(const std::shared_ptr<LearningUnit> &unit) const
    {
        const LessonsSectionList &sections = tab_->sections();
        for (int s = 0; s < sections.size(); ++s)
            for (int r = 0; r < sections.at(s)->learningUnits.size(); ++r)
                if (sections.at(s)->learningUnits.at(r) == unit)
                    return kit::IndexPath{s, r};
        return kit::IndexPath{-1, -1};
    }
    // The query has to name its result n. No rows give 0, and so does a SUM over an empty table,
    // where SQL returns NULL and toInt() turns it into 0.
    static int userInteger(const QString &sql)
    {
        const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(true, sql);
        return rows.isEmpty() ? 0 : rows.first().value(QStringLiteral("n")).toInt();
    }

    Device savedDevice_ = Device::Phone;
    std::unique_ptr<kit::Window> window_;
    std::shared_ptr<LessonsProgressViewController> tab_;
    // Empty except in tests that hold back text passes. Declared after tab_, so it is also
    // destroyed before it.
    std::unique_ptr<TextQueueGate> gate_;
};

// ---- Sections ------------------------------------------------------------------------------------

TEST_F(LessonsTab, SectionsComeInSlotOrderOnTheFifteenthOfMarch)
{
    // Created before the tab, since the lines checked at the end are written during loading.
    LogCapture log;
    ASSERT_NO_FATAL_FAILURE(open());
    const int c = categoryCount();
    // Makes sure that a category stands on both sides of today's section and that the loop below
    // has something to check.
    ASSERT_GE(c, 3);
    const LessonsSectionList &sections = tab_->originalSections();
    // Category 1, today, categories 2..C, then 27 months from March 2017 back to January 2015.
    ASSERT_EQ(sections.size(), c + 28);
    EXPECT_EQ(sections.at(0)->type, 0);
    EXPECT_EQ(sections.at(0)->categoryId, 1);
    EXPECT_EQ(sections.at(0)->name, MultiLang::localizedAllCategoryList().first().value(QStringLiteral("name")));
    EXPECT_EQ(sections.at(1)->type, 1);
    ASSERT_EQ(sections.at(1)->learningUnits.size(), 1);
    EXPECT_EQ(sections.at(1)->learningUnits.first()->dailyLessonDateString(), QStringLiteral("2017-3-15"));
    EXPECT_TRUE(sections.at(1)->learningUnits.first()->isCurrentDailyLesson());
    // Today sits between categories 1 and 2 and so takes up index 1. From there on, section index
    // and category id are equal.
    for (int s = 2; s <= c; ++s) {
        EXPECT_EQ(sections.at(s)->type, 0);
        EXPECT_EQ(sections.at(s)->categoryId, s);
    }

    auto days = [](const LessonsSection &section) {
        QList<int> list;
        for (const auto &unit : section.learningUnits)
            list << unit->dailyLessonDate().date().day();
        return list;
    };
    // The current month holds only past days. The 15th has its own section, so the list begins
    // with the 14th and runs backwards to the 1st.
    const LessonsSection &march = *sections.at(c + 1);
    EXPECT_EQ(march.type, 1);
    EXPECT_EQ(days(march), (QList<int>{14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_FALSE(march.learningUnits.first()->isCurrentDailyLesson());
    const LessonsSection &february = *sections.at(c + 2);
    EXPECT_EQ(february.learningUnits.size(), 28);
    EXPECT_EQ(february.learningUnits.first()->dailyLessonDateString(), QStringLiteral("2017-2-28"));
    // Counting back from March 2017 at c + 1, January 2017 is at c + 3 and January 2016 twelve
    // months further, at c + 15.
    const LessonsSection &january2016 = *sections.at(c + 15);
    EXPECT_EQ(january2016.learningUnits.first()->dailyLessonDateString(), QStringLiteral("2016-1-31"));
    const LessonsSection &first = *sections.last();
    EXPECT_EQ(first.learningUnits.size(), 31);
    EXPECT_EQ(first.learningUnits.last()->dailyLessonDateString(), QStringLiteral("2015-1-1"));
    // Daily lessons are numbered from 1 January 2015, which is number 1, so the very last unit of
    // the list has the lowest number.
    EXPECT_EQ(first.learningUnits.last()->unitIndex(), 1);

    EXPECT_TRUE(log.lines().contains(QStringLiteral("DATA: LessonsProgressViewController:loadViews loaded sections")));
    EXPECT_TRUE(log.lines().contains(
        QStringLiteral("DATA: LessonsProgressViewController:loadTextResourcesFromSections loaded text resources")));
    EXPECT_FALSE(tab_->activityIndicatorViewLoading()->isAnimating());
}

// Several tabs loading at once (more loads than background threads) all finish: no load holds a
// background thread while the sections it waits for are queued behind it.
TEST_F(LessonsTab, MoreLoadsAtOnceThanBackgroundThreadsAllFinish)
{
    // Well above the number of threads on any machine: with 8 cores it gives 17 loads, with 2
    // cores the lower bound of 4 gives 9. If each load blocked its thread while waiting for its
    // sections, all threads would be taken and none could build them.
    const int loads = 2 * std::max(4, QThread::idealThreadCount()) + 1;
    const int categories = categoryCount();
    // Atomic because the completions may run on different threads while the test's thread reads
    // the counts.
    std::atomic<int> finished{0};
    std::atomic<int> complete{0};
    for (int n = 0; n < loads; ++n)
        kit::DispatchQueue::background().async([&finished, &complete, categories] {
            LessonsProgressViewController::loadSectionsForDate(at(2017, 3, 15), [&finished, &complete, categories](LessonsSectionList list) {
                // complete is raised before finished, so once finished has reached the number of
                // loads, complete has its final value too.
                if (list.size() == categories + 28)
                    ++complete;
                ++finished;
            });
        });
    // A deadlock shows here as a wait that runs out, and the message tells how many loads got
    // through.
    ASSERT_TRUE(waitFor([&] { return finished.load() == loads; })) << finished.load() << " of " << loads << " loads finished";
    EXPECT_EQ(complete.load(), loads);
}

TEST_F(LessonsTab, ACategorySectionListsLessonsThenConversationThenVocabulary)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const LessonsSection &cafe = *tab_->originalSections().at(kCafe);
    ASSERT_EQ(cafe.categoryId, kCafe);
    const int lessons = int(MultiLang::getLessonsOfCategory(kCafe).size());
    const int conversations = int(MultiLang::getConversationsOfCategory(kCafe).size());
    ASSERT_GT(lessons, 0);
    // Exactly one conversation is needed, because the code below takes the unit right after the
    // lessons as the conversation and the one after that as the vocabulary.
    ASSERT_EQ(conversations, 1);
    ASSERT_EQ(cafe.learningUnits.size(), lessons + conversations + 1);
    const QString lessonText = MultiLang::localizedStringForKey(QStringLiteral("CATEGORY_LESSON"));
    for (int i = 0; i < lessons; ++i) {
        const LearningUnit &unit = *cafe.learningUnits.at(i);
        EXPECT_EQ(unit.type(), LearningUnit::Lesson);
        // Units are numbered from 1 within the category, while the list index starts at 0; the
        // unit at index 0 reads as lesson 1.
        EXPECT_EQ(unit.unitIndex(), i + 1);
        EXPECT_EQ(unit.unitId(), MultiLang::getLessonsOfCategory(kCafe).at(i).value(QStringLiteral("id")).toInt());
        EXPECT_EQ(unit.unitText(), QStringLiteral("%1 %2").arg(lessonText).arg(i + 1));
    }
    const LearningUnit &conversation = *cafe.learningUnits.at(lessons);
    EXPECT_EQ(conversation.type(), LearningUnit::Conversation);
    EXPECT_EQ(conversation.unitText(), MultiLang::localizedStringForKey(QStringLiteral("CATEGORY_DIALOGUE")));
    const LearningUnit &vocabulary = *cafe.learningUnits.last();
    EXPECT_EQ(vocabulary.type(), LearningUnit::Vocabulary);
    // A category has a single vocabulary unit without an id of its own, so it carries the
    // category's id and the fixed number 1.
    EXPECT_EQ(vocabulary.unitId(), kCafe);
    EXPECT_EQ(vocabulary.unitIndex(), 1);
    EXPECT_FALSE(vocabulary.motherLanguageTextResources().isEmpty()) << "the text pass read its words";
}

TEST_F(LessonsTab, OnTheFirstOfAMonthItsSectionIsEmptyWithoutHeaderOrRows)
{
    // On the 1st the current month has no past days yet: today is in its own section and
    // everything else belongs to February or earlier.
    setToday(at(2017, 3, 1));
    ASSERT_NO_FATAL_FAILURE(open());
    const int c = categoryCount();
    // The empty month keeps its place in the list, so the total is the same as on the 15th and the
    // section indexes after it do not shift. It is hidden through zero rows, zero header height
    // and no header view.
    ASSERT_EQ(tab_->originalSections().size(), c + 28);
    const int march = c + 1;
    EXPECT_TRUE(tab_->originalSections().at(march)->learningUnits.isEmpty());
    kit::TableView *table = tab_->tableViewContent();
    EXPECT_EQ(table->numberOfRowsInSection(march), 0);
    EXPECT_EQ(tab_->heightForHeaderInSection(table, march), 0);
    EXPECT_EQ(tab_->viewForHeaderInSection(table, march), nullptr);
    EXPECT_EQ(tab_->heightForHeaderInSection(table, march + 1), 65) << "February has its days";
}

TEST_F(LessonsTab, HeadersAreTallerOnPads)
{
    ASSERT_NO_FATAL_FAILURE(open(Device::Pad));
    // Twice the 65 that a phone gives for a header with rows below it.
    EXPECT_EQ(tab_->heightForHeaderInSection(tab_->tableViewContent(), 0), 130);
    EXPECT_EQ(tab_->tableViewContent()->rowHeight(), 60);
}

// ---- Daily-lesson units and their logs -----------------------------------------------------------

struct DailyCase
{
    const char *name;
    QDate date;
    // Days counted from 1 January 2015, which is day 1.
    int index;
    // Written without leading zeros, unlike the log's unit id below. The two forms differ as text,
    // so they cannot stand in for each other in a lookup.
    const char *key;
    const char *logUnitId; // what createLogWithLearningUnit gives before the tab overwrites it
};

class TabDailyUnits : public LessonsTab, public ::testing::WithParamInterface<DailyCase> {};

TEST_P(TabDailyUnits, NumberKeyAndLog)
{
    const DailyCase &row = GetParam();
    // The tab is created but not shown: building a daily unit needs neither loaded sections nor a
    // text pass.
    make();
    const auto unit = tab_->createDailyLessonLearningUnitForDate(QDateTime(row.date, QTime(0, 0)));
    EXPECT_EQ(unit->type(), LearningUnit::DailyLesson);
    // Daily lessons belong to no category, which is marked with -1.
    EXPECT_EQ(unit->categoryId(), -1);
    EXPECT_EQ(unit->unitIndex(), row.index);
    EXPECT_EQ(unit->unitText(), QStringLiteral("%1 %2").arg(MultiLang::localizedStringForKey(QStringLiteral("DAILY_LESSON"))).arg(row.index));
    EXPECT_EQ(unit->dailyLessonDateString(), QLatin1String(row.key));
    EXPECT_EQ(unit->dayNumber(), QString::number(row.date.day()));
    const auto log = UserManager::sharedManager().createLogWithLearningUnit(unit.get());
    ASSERT_TRUE(log);
    EXPECT_EQ(log->unitId(), QLatin1String(row.logUnitId));
}

// 5 March 2017 is number 795: 365 days of 2015 and 366 of 2016 make 731, then 31 of January, 28 of
// February and 5 of March add 64. Leaving out the leap day would give 794.
INSTANTIATE_TEST_SUITE_P(Dates, TabDailyUnits,
                         ::testing::Values(DailyCase{"first_day", QDate(2015, 1, 1), 1, "2015-1-1", "2015-01-01"},
                                           DailyCase{"second_day", QDate(2015, 1, 2), 2, "2015-1-2", "2015-01-02"},
                                           DailyCase{"leap_year_passed", QDate(2017, 3, 5), 795, "2017-3-5", "2017-03-05"}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(LessonsTab, DailyTextsFollowTheMotherLanguage)
{
    // Set before the unit is created, because its texts are written in the current mother language
    // at that moment.
    MultiLang::setMotherLanguage(LanguageTable::kFrench);
    make();
    const auto unit = tab_->createDailyLessonLearningUnitForDate(QDateTime(QDate(2017, 3, 5), QTime(0, 0)));
    // 5 March 2017 was a Sunday. French writes the names of days and months in lower case.
    EXPECT_EQ(unit->dayName(), QStringLiteral("dimanche"));
    EXPECT_EQ(unit->cellDetailText(), QStringLiteral("5 mars"));
    EXPECT_EQ(unit->sectionHeaderText(), QStringLiteral("mars 2017"));
}

// The log's unit id is normally the unit's id as text. Two kinds differ: a unit of type 0 whose
// text is "tutorial" is logged under that word, and a unit of type 3 joins id and index with a
// hyphen, so 12 and 3456 become "12-3456".
struct LogCase
{
    const char *name;
    int type;
    int unitId;
    int unitIndex;
    const char *text;
    const char *expected;
};

class TabUnitLogs : public LessonsTab, public ::testing::WithParamInterface<LogCase> {};

TEST_P(TabUnitLogs, TheLogsUnitId)
{
    const LogCase &row = GetParam();
    // The unit is filled in by hand and no tab is made, so only createLogWithLearningUnit()
    // decides the result.
    LearningUnit unit = LearningUnit::unit();
    unit.setType(row.type);
    unit.setUnitId(row.unitId);
    unit.setUnitIndex(row.unitIndex);
    unit.setUnitText(QLatin1String(row.text));
    const auto log = UserManager::sharedManager().createLogWithLearningUnit(&unit);
    ASSERT_TRUE(log);
    EXPECT_EQ(log->unitId(), QLatin1String(row.expected));
    EXPECT_EQ(log->stars(), 0);
    EXPECT_EQ(log->score(), 0);
}

// The first two cases share type and id and differ only in text, which shows that the text alone
// picks the tutorial. An id of 0 is logged as "0", not as an empty string.
INSTANTIATE_TEST_SUITE_P(Units, TabUnitLogs,
                         ::testing::Values(LogCase{"tutorial", 0, 9, 0, "tutorial", "tutorial"},
                                           LogCase{"lesson", 0, 9, 0, "Lesson 1", "9"},
                                           LogCase{"unset_lesson", 0, 0, 0, "", "0"},
                                           LogCase{"conversation_line", 3, 12, 3456, "", "12-3456"}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Texts and languages -------------------------------------------------------------------------

TEST_F(LessonsTab, AMotherLanguageChangedElsewhereRelocalisesWithoutRebuilding)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // A copy of the list of pointers. Comparing it later checks that the same section objects are
    // still there, not merely sections with equal contents.
    const LessonsSectionList before = tab_->originalSections();
    const auto cafeVocabulary = firstUnit(LearningUnit::Vocabulary, kCafe);
    const auto march = tab_->originalSections().at(categoryCount() + 1)->learningUnits.first();

    MultiLang::setMotherLanguage(LanguageTable::kSpanish);
    // The language was changed without telling the tab. Its appearing is the moment when it
    // notices the change and starts a new text pass.
    tab_->tabBarViewDidAppear();
    // The first pass came from open(), so the second is the one in the new language.
    ASSERT_TRUE(waitForPasses(2));

    ASSERT_EQ(tab_->originalSections(), before) << "the same records";
    EXPECT_EQ(firstUnit(LearningUnit::Vocabulary, kCafe), cafeVocabulary) << "the same units";
    EXPECT_EQ(tab_->originalSections().at(kCafe)->name, QStringLiteral("En la cafetería"));
    EXPECT_EQ(cafeVocabulary->unitText(), QStringLiteral("Vocabulario"));
    EXPECT_TRUE(cafeVocabulary->motherLanguageTextResources().contains(QStringLiteral("el café")));
    EXPECT_EQ(march->unitText(), QStringLiteral("Lección diaria %1").arg(march->unitIndex()));
    EXPECT_EQ(march->dayName(), QStringLiteral("martes")) << "14 March 2017";
    EXPECT_EQ(tab_->lastSelectedMotherLanguage(), LanguageTable::kSpanish);
    // Spanish writes a language's name in lower case inside a sentence.
    EXPECT_EQ(tab_->searchController()->searchBar()->placeholder(), QStringLiteral("Escribe en español"));
}

TEST_F(LessonsTab, APassForLanguagesNoLongerCurrentIsDropped)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // Closed only after open(), whose own pass has to get through. It is the first of the two
    // applied passes counted below.
    gate_ = std::make_unique<TextQueueGate>(tab_->textQueue());
    MultiLang::setMotherLanguage(LanguageTable::kSpanish);
    // Asks for a Spanish pass that has to wait behind the gate. By the time it can run, the mother
    // language is French, so its texts must not reach the units.
    tab_->updateViews();
    MultiLang::setMotherLanguage(LanguageTable::kFrench);
    tab_->updateViews();
    gate_->release();
    // Every pass ends as either applied or dropped, so the sum tells when all three are done: the
    // one from open(), the Spanish and the French. Waiting for applied passes alone would not show
    // that the Spanish one had been dealt with.
    ASSERT_TRUE(settleOn(clock_, [&] { return tab_->textPassesApplied() + tab_->textPassesDropped() >= 3; }));
    EXPECT_EQ(tab_->textPassesDropped(), 1);
    EXPECT_EQ(tab_->textPassesApplied(), 2);
    EXPECT_EQ(tab_->originalSections().at(kCafe)->name, QStringLiteral("Au café")) << "the Spanish pass came late";
}

// ---- Search --------------------------------------------------------------------------------------

TEST_F(LessonsTab, SearchIgnoresCaseAndDiacriticsAndClearingShowsAll)
{
    // Set before open(), so the first text pass already reads the Spanish words.
    MultiLang::setMotherLanguage(LanguageTable::kSpanish);
    ASSERT_NO_FATAL_FAILURE(open());
    const int all = rowsShown();
    // Typed without the accent and in capitals, yet it has to find "el café".
    search(QStringLiteral("CAFE"));
    EXPECT_FALSE(tab_->tableViewSearchResults()->isHidden());
    EXPECT_TRUE(tab_->tableViewContent()->isHidden());
    // Sections without a hit stay in the filtered list with no units. That keeps its indexes equal
    // to those of the full list, so at(kCafe) below is the café in both.
    ASSERT_EQ(tab_->sections().size(), tab_->originalSections().size()) << "one record per section";
    const auto found = tab_->sections().at(kCafe)->learningUnits;
    ASSERT_FALSE(found.isEmpty());
    EXPECT_TRUE(found.contains(firstUnit(LearningUnit::Vocabulary, kCafe)));
    // Checks the other direction as well: each unit found has at least one text line that really
    // contains the word.
    for (const auto &unit : found) {
        const QStringList texts = unit->motherLanguageTextResources();
        EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                                [](const QString &line) { return IOUtilities::containsStringInsensitive(line, QStringLiteral("cafe")); }))
            << qPrintable(texts.join(QLatin1Char('|')));
    }
    EXPECT_EQ(tab_->sections().at(kCafe)->name, tab_->originalSections().at(kCafe)->name);
    EXPECT_LT(rowsShown(), all);

    search(QStringLiteral("zzqx"));
    EXPECT_EQ(rowsShown(), 0);
    // No section has a row left, so none may show a header either; otherwise the empty result
    // would be a column of headers.
    for (int s = 0; s < tab_->sections().size(); ++s)
        EXPECT_EQ(tab_->heightForHeaderInSection(tab_->tableViewSearchResults(), s), 0);

    // An empty text ends the search: the full table comes back, the list on display is the full
    // one again and the results table is emptied.
    search(QString());
    EXPECT_TRUE(tab_->tableViewSearchResults()->isHidden());
    EXPECT_FALSE(tab_->tableViewContent()->isHidden());
    EXPECT_EQ(tab_->sections(), tab_->originalSections());
    EXPECT_EQ(tab_->tableViewSearchResults()->numberOfSections(), 0);
    EXPECT_EQ(rowsShown(), all);
}

TEST_F(LessonsTab, TheToggleChoosesTheListButOnlyTheTextReruns)
{
    MultiLang::setMotherLanguage(LanguageTable::kSpanish);
    ASSERT_NO_FATAL_FAILURE(open());
    search(QStringLiteral("el café"));
    const int inSpanish = rowsShown();
    ASSERT_GT(inSpanish, 0);
    const QString spanishPlaceholder = tab_->searchController()->searchBar()->placeholder();

    LanguageToggleButton *toggle = tab_->languageToggleButton();
    // A real tap through the window, so the button has to be visible and reachable, not merely
    // wired up.
    kit::testing::Driver(*window_).tap(toggle);
    clock_.advance(1);
    ASSERT_FALSE(toggle->isMotherLanguageSelected());
    EXPECT_EQ(rowsShown(), inSpanish) << "toggling changes only the placeholder";
    EXPECT_NE(tab_->searchController()->searchBar()->placeholder(), spanishPlaceholder);
    EXPECT_EQ(tab_->searchController()->searchBar()->placeholder(), QStringLiteral("Escribe en inglés"));

    // The text has to change for the search to run again. "el caf" would still match the Spanish
    // "el café", so finding nothing proves that the English texts are now the ones searched.
    search(QStringLiteral("el caf"));
    EXPECT_EQ(rowsShown(), 0) << "English texts have no Spanish article";
    search(QStringLiteral("coffee"));
    EXPECT_GT(rowsShown(), 0);
}

TEST_F(LessonsTab, UnitsWhoseTextsAreNotReadYetAreNeverFound)
{
    MultiLang::setMotherLanguage(LanguageTable::kSpanish);
    make();
    // The gate goes between make() and show(), because showing the tab starts the loading that
    // queues the first text pass.
    gate_ = std::make_unique<TextQueueGate>(tab_->textQueue());
    show();
    // Waits for the sections only. waitForPasses() could not succeed here while the gate is
    // closed.
    ASSERT_TRUE(settleOn(clock_, [&] { return tab_->isLoaded(); }));
    // The word is in the café's vocabulary, but the units have no texts yet, so they count as no
    // match.
    search(QStringLiteral("café"));
    EXPECT_EQ(rowsShown(), 0);
    gate_->release();
    // The search text is not touched again: applying the pass has to run the search anew, or the
    // empty result would stay on screen.
    ASSERT_TRUE(waitForPasses(1));
    EXPECT_GT(rowsShown(), 0) << "the pass reran the search";
}

TEST_F(LessonsTab, LeavingClearsWhatTheRowsLastShowed)
{
    ASSERT_NO_FATAL_FAILURE(open());
    const auto unit = firstUnit(LearningUnit::Lesson);
    // Each value is set away from its default, so the checks after leaving can only pass if the
    // tab really reset it.
    unit->setIsCompleted(true);
    unit->setBeginnerStarsCount(2);
    unit->setAdvancedStarsCount(3);
    unit->setProgress(0.5f);
    tab_->tabBarViewDidDisappear();
    EXPECT_FALSE(unit->isCompleted());
    EXPECT_EQ(unit->beginnerStarsCount(), 0);
    EXPECT_EQ(unit->advancedStarsCount(), 0);
    EXPECT_EQ(unit->progress(), 0.0f);
}

// ---- Starting units ------------------------------------------------------------------------------

struct TabStartCase
{
    const char *name;
    int type;
    int categoryId;
    const char *startedTable; // whose started count grows, or none
    // What TimeSpentManager::screenSource() has to return once the unit has been started.
    int timeSource;
};

class TabUnitStarts : public LessonsTab, public ::testing::WithParamInterface<TabStartCase> {};

TEST_P(TabUnitStarts, ARowOpensItsScreenLogsAndCountsTime)
{
    const TabStartCase &row = GetParam();
    // Marks the category as already downloaded, so the tap opens the screen directly instead of
    // starting a download.
    ResourcesDownloader::markCategory(row.categoryId, LanguageTable::kEnglish, true);
    ASSERT_NO_FATAL_FAILURE(open());
    const auto unit = firstUnit(row.type, row.categoryId);
    ASSERT_TRUE(unit);
    tab_->didSelectRowAtIndexPath(tab_->tableViewContent(), indexOf(unit));
    clock_.advance(1);

    switch (row.type) {
    case LearningUnit::Lesson: {
        auto *lesson = presented<MainLessonViewController>();
        ASSERT_TRUE(lesson);
        EXPECT_EQ(lesson->getCategoryId(), row.categoryId);
        EXPECT_EQ(lesson->getLessonId(), unit->unitId());
        EXPECT_EQ(lesson->presentedViewControllerDelegate(), tab_.get());
        break;
    }
    case LearningUnit::Vocabulary: {
        auto *vocabulary = presented<VocabularyViewController>();
        ASSERT_TRUE(vocabulary);
        // The vocabulary screen's lessonId() holds the category id, unlike the conversation screen
        // below, where it is the unit's own id.
        EXPECT_EQ(vocabulary->lessonId(), row.categoryId);
        EXPECT_EQ(vocabulary->delegate(), tab_.get());
        break;
    }
    // Conversation is the only other type among the cases.
    default: {
        auto *conversation = presented<ConversationViewController>();
        ASSERT_TRUE(conversation);
        EXPECT_EQ(conversation->lessonId(), unit->unitId());
        break;
    }
    }
    const SQLRows logs = ZivSQLiteHelper::readFromDBForUser(true, QStringLiteral("SELECT unit_type, unit_id FROM %1").arg(LearningUnitLog::getTableName()));
    // Exactly one row: starting a unit must write its log once, not again when the screen appears.
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs.first().value(QStringLiteral("unit_type")).toInt(), row.type);
    EXPECT_EQ(logs.first().value(QStringLiteral("unit_id")), QString::number(unit->unitId()));
    ASSERT_TRUE(ControllerManager::sharedManager().currentLearningUnitLog());
    EXPECT_TRUE(ControllerManager::sharedManager().currentLearningUnitLog()->isSaved());
    // Adds up both tables, so a start counted in the wrong one, or in both, is noticed. A
    // conversation has no such table and must leave the sum at 0.
    const int starts = userInteger(QStringLiteral("SELECT SUM(started_count) AS n FROM lesson_complete"))
                       + userInteger(QStringLiteral("SELECT SUM(started_count) AS n FROM vocabulary_completed"));
    EXPECT_EQ(starts, row.startedTable ? 1 : 0);
    if (row.startedTable) {
        EXPECT_EQ(userInteger(QStringLiteral("SELECT SUM(started_count) AS n FROM %1").arg(QLatin1String(row.startedTable))), 1);
    }
    TimeSpentManager &time = TimeSpentManager::sharedTimeSpentManager();
    EXPECT_EQ(time.categoryId(), row.categoryId);
    EXPECT_EQ(time.screenSource(), row.timeSource);
    EXPECT_TRUE(time.shouldCount());
}

INSTANTIATE_TEST_SUITE_P(Types, TabUnitStarts,
                         ::testing::Values(TabStartCase{"lesson", LearningUnit::Lesson, kCafe, "lesson_complete", 0},
                                           TabStartCase{"vocabulary", LearningUnit::Vocabulary, kCafe, "vocabulary_completed", 5},
                                           TabStartCase{"conversation", LearningUnit::Conversation, kCafe, nullptr, 4}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(LessonsTab, ARowTappedWhileTheTabPresentsAScreenClosesItFirst)
{
    ResourcesDownloader::markCategory(kCafe, LanguageTable::kEnglish, true);
    ASSERT_NO_FATAL_FAILURE(open());
    // Puts a screen of the tab's own in the way of the row tap that follows.
    tab_->onDifficultyTap();
    clock_.advance(1);
    ASSERT_TRUE(presented<ChooseLangViewController>());
    const auto unit = firstUnit(LearningUnit::Lesson, kCafe);
    tab_->didSelectRowAtIndexPath(tab_->tableViewContent(), indexOf(unit));
    // Checked before the clock moves: the old screen is still there, and the lesson has to wait
    // until it has gone.
    EXPECT_TRUE(presented<ChooseLangViewController>()) << "still closing";
    // Long enough for the old screen to close and the lesson to open after it.
    clock_.advance(2);
    auto *lesson = presented<MainLessonViewController>();
    ASSERT_TRUE(lesson);
    EXPECT_EQ(lesson->getLessonId(), unit->unitId());
}

TEST_F(LessonsTab, AMissingCategoryIsDownloadedBehindTheAlertThenStarts)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // Makes sure that the category is really absent; otherwise the tap would open the lesson at
    // once and the download would go untested.
    ASSERT_FALSE(ResourcesDownloader::isResourcesAvailableForCategory(kFood));
    const auto unit = firstUnit(LearningUnit::Lesson, kFood);
    tab_->didSelectRowAtIndexPath(tab_->tableViewContent(), indexOf(unit));
    kit::AlertView *alert = tab_->progressAlert();
    ASSERT_TRUE(alert->isVisible());
    EXPECT_EQ(alert->buttonTitleAtIndex(0), QStringLiteral("Cancel"));
    // The archive comes from the local server in real time, so the test waits for the screen
    // itself instead of advancing the clock by a fixed amount.
    ASSERT_TRUE(settleOn(clock_, [&] { return presented<MainLessonViewController>() != nullptr; }));
    EXPECT_FALSE(alert->isVisible());
    // The bar is set back to empty, so the next download does not begin with a full one.
    EXPECT_EQ(tab_->progressBar()->progress(), 0.0);
    EXPECT_TRUE(ResourcesDownloader::isResourcesAvailableForCategory(kFood));
}

TEST_F(LessonsTab, AFailedDownloadLeavesTheTabAsItWas)
{
    // Set before the tap, so that the request for the archive is the one that gets the error.
    ASSERT_TRUE(server().setFault(kFoodArchivePath, QStringLiteral("status-500"), 1));
    ASSERT_NO_FATAL_FAILURE(open());
    const auto unit = firstUnit(LearningUnit::Lesson, kFood);
    tab_->didSelectRowAtIndexPath(tab_->tableViewContent(), indexOf(unit));
    ASSERT_TRUE(tab_->progressAlert()->isVisible());
    ASSERT_TRUE(settleOn(clock_, [&] { return !tab_->progressAlert()->isVisible(); }));
    // The alert closing is not yet the end of all work. Letting the rest finish gives a wrongly
    // started lesson the time to appear before the checks for "nothing" below.
    EXPECT_TRUE(waitForPendingWork(clock_));
    clock_.advance(1);
    EXPECT_EQ(tab_->progressBar()->progress(), 0.0);
    EXPECT_EQ(tab_->presentedViewController(), nullptr);
    // Neither a current log nor a saved row may remain, or a lesson that never opened would count
    // as started.
    EXPECT_EQ(ControllerManager::sharedManager().currentLearningUnitLog(), nullptr);
    EXPECT_EQ(userInteger(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(LearningUnitLog::getTableName())), 0);
}

TEST_F(LessonsTab, ADailyLessonStartsThroughThePeriodicControllerAndSavesItsLogThen)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // The month runs from the 14th down to the 1st, so index 9 is day 14 - 9 = 5.
    const auto unit = tab_->originalSections().at(categoryCount() + 1)->learningUnits.at(9); // 5 March
    ASSERT_EQ(unit->dailyLessonDateString(), QStringLiteral("2017-3-5"));
    // Called by hand in the order of a fetch: start shows the alert, progress moves the bar, stop
    // puts both back. The clock step afterwards lets the alert go before the row is tapped.
    tab_->startLoadingData();
    tab_->updatedLoadingDataWithProgress(0.5f);
    EXPECT_TRUE(tab_->progressAlert()->isVisible());
    EXPECT_EQ(tab_->progressBar()->progress(), 0.5);
    tab_->stopLoadingData();
    clock_.advance(1);

    // That day's lesson is on the device already: the controller starts it at once, offline too.
    PeriodicLessonController::checkForTableUpdates();
    // object_id uses the form without leading zeros, the same text as the unit's
    // dailyLessonDateString().
    ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
        QStringLiteral("INSERT INTO daily_lesson (object_id, database_id, date, valid) VALUES ('2017-3-5', 7, '2017-3-5', 1)")));
    tab_->didSelectRowAtIndexPath(tab_->tableViewContent(), indexOf(unit));
    // The chosen date is set during the tap itself, before the clock moves and the lesson opens.
    EXPECT_EQ(tab_->selectedDailyLessonDate(), unit->dailyLessonDate());
    clock_.advance(1);
    EXPECT_FALSE(tab_->progressAlert()->isVisible()) << "daily lessons are not category downloads";
    EXPECT_EQ(tab_->progressBar()->progress(), 0.0);
    auto *lesson = presented<MainLessonViewController>();
    ASSERT_TRUE(lesson);
    EXPECT_EQ(lesson->getCategoryId(), -1);
    EXPECT_EQ(lesson->periodicLessonDate(), unit->dailyLessonDate());
    auto log = ControllerManager::sharedManager().currentLearningUnitLog();
    ASSERT_TRUE(log);
    // The log was created with "2017-03-05", as the cases of TabDailyUnits show. By now the tab
    // has replaced that with the key without leading zeros.
    EXPECT_EQ(log->unitId(), QStringLiteral("2017-3-5"));
    EXPECT_TRUE(log->isSaved());
    EXPECT_EQ(TimeSpentManager::sharedTimeSpentManager().categoryId(), -1);
    EXPECT_EQ(TimeSpentManager::sharedTimeSpentManager().screenSource(), 2);
}

TEST_F(LessonsTab, CancelDuringADailyLessonFetchCancelsTheControllerFirst)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // Starts today's lesson, for which this test has put no row on the device, so the controller
    // is still busy when Cancel is tapped.
    tab_->startLearningUnit(tab_->originalSections().at(1)->learningUnits.first());
    tab_->startLoadingData();
    // The tap goes to the button's place on screen, so the alert first has to finish appearing.
    clock_.advance(kit::AlertView::appearDuration);
    ASSERT_FALSE(tab_->periodicLessonController()->isCancelled());
    kit::testing::Driver(*window_).tap(tab_->progressAlert()->buttonView(0));
    // Checked before the clock moves, while the alert is still closing: the cancelling must not
    // wait for the alert to be gone.
    EXPECT_TRUE(tab_->periodicLessonController()->isCancelled());
    clock_.advance(1);
    EXPECT_FALSE(tab_->progressAlert()->isVisible());
    EXPECT_EQ(tab_->progressBar()->progress(), 0.0);
}

// One case for each kind of section header. At most one of the two flags is set, and a past month
// sets neither.
struct HeaderCase
{
    const char *name;
    int section; // -1: the first month of past days
    bool opensCategory;
    bool startsDailyLesson;
};

class TabHeaderTaps : public LessonsTab, public ::testing::WithParamInterface<HeaderCase> {};

TEST_P(TabHeaderTaps, CategoryOpensTodayStartsAMonthDoesNothing)
{
    const HeaderCase &row = GetParam();
    ResourcesDownloader::markCategory(kCafe, LanguageTable::kEnglish, true);
    ASSERT_NO_FATAL_FAILURE(open());
    // The index of the month depends on the number of categories, which is known only once the
    // course is loaded. The cases are set up before that, so they carry -1 and it is worked out
    // here.
    const int section = row.section >= 0 ? row.section : categoryCount() + 1;
    std::unique_ptr<SectionHeaderView> header(SectionHeaderView::header());
    // The tab gets everything it needs to know from the header's unit, so the section's first unit
    // is enough to stand for the section.
    header->setLearningUnit(tab_->originalSections().at(section)->learningUnits.first());
    header->build();
    tab_->onSectionHeaderTap(header.get());
    if (row.opensCategory) {
        auto *category = presented<CategoryLessonViewController>();
        ASSERT_TRUE(category);
        EXPECT_EQ(category->getCategoryId(), kCafe);
        EXPECT_EQ(category->transitioningDelegate(), tab_.get());
        // The tab supplies the animation for the opening category, and the animator must be set to
        // open, not to return.
        EXPECT_TRUE(tab_->categoryAnimator()->isForward());
    } else {
        EXPECT_EQ(tab_->presentedViewController(), nullptr);
    }
    auto log = ControllerManager::sharedManager().currentLearningUnitLog();
    // Opening a category does not start a unit, so only today's header may leave a current log
    // behind.
    EXPECT_EQ(log != nullptr, row.startsDailyLesson);
    if (log) {
        EXPECT_EQ(log->unitId(), QStringLiteral("2017-3-15"));
    }
    // Lets the category's opening animation end, with a little to spare, before TearDown() takes
    // the window apart.
    clock_.advance(MainScreenCategoryAnimator::kDuration + 0.1);
}

INSTANTIATE_TEST_SUITE_P(Headers, TabHeaderTaps,
                         ::testing::Values(HeaderCase{"category", kCafe, true, false}, HeaderCase{"today", 1, false, true},
                                           HeaderCase{"month", -1, false, false}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(LessonsTab, TodaysHeaderBuiltBeforeMidnightDoesNothingAfterIt)
{
    // One minute before midnight, so the sections are built with the 15th as today.
    setToday(QDateTime(QDate(2017, 3, 15), QTime(23, 59)));
    ASSERT_NO_FATAL_FAILURE(open());
    // Two minutes later it is 00:01 on the 16th. The section still holds the unit of the 15th,
    // which is no longer the current daily lesson, so the tap must not start it.
    clock_.advance(120);
    std::unique_ptr<SectionHeaderView> header(SectionHeaderView::header());
    header->setLearningUnit(tab_->originalSections().at(1)->learningUnits.first());
    tab_->onSectionHeaderTap(header.get());
    EXPECT_EQ(ControllerManager::sharedManager().currentLearningUnitLog(), nullptr);
}

TEST_F(LessonsTab, TheRecordingsButtonOpensTheRecordingsList)
{
    ASSERT_NO_FATAL_FAILURE(open());
    // A search is left open on purpose, so the button has to close it before the recordings
    // appear.
    search(QStringLiteral("cafe"));
    kit::testing::Driver(*window_).tap(tab_->buttonConversations());
    clock_.advance(1);
    EXPECT_TRUE(presented<DialoguePlayConversationViewController>());
    EXPECT_TRUE(tab_->searchController()->searchBar()->text().isEmpty()) << "the search closed first";
    // Closes the list without animation, so that no screen is still presented when TearDown()
    // begins.
    tab_->dismissViewController(false);
    clock_.advance(1);
}

// ---- Looks ---------------------------------------------------------------------------------------

class LessonsTabLooks : public LessonsTab, public ::testing::WithParamInterface<Device> {};

TEST_P(LessonsTabLooks, CategoryTodayAndMonthSectionsAndSearchResults)
{
    MultiLang::setMotherLanguage(LanguageTable::kSpanish);
    ASSERT_NO_FATAL_FAILURE(open(GetParam()));
    // Called by hand because no tab bar is there to do it; the two seconds let the view come to
    // rest before the picture is taken.
    tab_->tabBarViewDidAppear();
    clock_.advance(2);
    const QString name = kit::Device::name(GetParam());
    // Only the saving is checked, not the pixels: the pictures are for looking at. The device name
    // in the file name keeps the three cases from overwriting each other's pictures.
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("lessons-tab-top-") + name)));

    kit::TableView *table = tab_->tableViewContent();
    const int march = categoryCount() + 1;
    // Scrolls without animation, so the content offset read in the next step is already the final
    // one.
    table->scrollToRowAtIndexPath(kit::IndexPath{march, 0}, kit::TableView::ScrollPosition::Top, false);
    // Back by a category's last rows, so its rows, the month header and its days show together.
    table->setContentOffset(table->contentOffset() - QPointF(0, 3 * table->rowHeight() + 65));
    clock_.advance(2);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("lessons-tab-month-") + name)));

    search(QStringLiteral("cafe"));
    clock_.advance(2);
    ASSERT_TRUE(window_->renderImage().save(screenshotPath(QStringLiteral("lessons-tab-search-") + name)));
}

INSTANTIATE_TEST_SUITE_P(Devices, LessonsTabLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
