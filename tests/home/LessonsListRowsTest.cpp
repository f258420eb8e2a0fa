// The lessons list's rows and section headers on the built sample course and a migrated user
// database: stars that fill in turn once and then show at once, the daily dots, the conversation's
// ring and check mark, the category header's totals, progress and estimate, today's header with
// its countdown to midnight, and screenshots of a small list on every device class (set
// ZENTRA_SCREENSHOT_DIR to keep the PNGs).
#include "HomeScreenTestSupport.h"
#include "server/ServerTestSupport.h"
#include "support/Devices.h"
#include "support/Screenshots.h"

#include "AppServices.h"
#include "home/LearningUnitTableViewCell.h"
#include "home/SectionHeaderView.h"
#include "home/records/LearningUnit.h"
#include "periodic/records/DailyLessonCompleted.h"
#include "progress/ContentUtil.h"
#include "progress/GameScore.h"
#include "progress/views/ProgressLabel.h"
#include "progress/views/ProgressSlider.h"
#include "server/Profile.h"
#include "store/CacheManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/LanguageTable.h"
#include "store/schema/SQLite.h"
#include "toolkit/bars/LDProgressView.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/CountdownLabel.h"
#include "kit/foundation/AppPaths.h"
#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/scrolling/TableView.h"
#include "kit/scrolling/TableViewDataSource.h"
#include "kit/scrolling/TableViewDelegate.h"
#include "kit/screens/ViewController.h"
#include "kit/text/Label.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <memory>
#include <vector>

namespace {

using Device = kit::Device::Class;
using hometest::kBeginner;
using hometest::kCategory;
// Category 1 of the sample course: lessons 11-13, conversation 1 and its vocabulary.
constexpr int kLesson = 11;
// Conversations the tests add to the course: twelve lines, and none.
constexpr int kTwelveLines = 501;
constexpr int kNoLines = 502;

// Reads the presentation layer, which holds the values shown mid-animation, so this is true only
// while the view's transform is away from the identity. A bounce has to be given some time first,
// which is why the tests advance the clock by 0.05 before asking.
bool bouncing(const kit::View *view)
{
    return view->layer()->presentation().transform != QTransform();
}

kit::Image star(bool filled, bool big)
{
    // The name is put together from two parts, so star(true, true) asks for small_star_fill_big
    // and star(false, false) for small_star_empty, each passed through the device lookup.
    return kit::Image::named(Util::getImageByDevice(QStringLiteral("small_star_%1%2").arg(filled ? "fill" : "empty", big ? "_big" : "")));
}

// Which of the three stars show filled.
QList<bool> filledStars(const LearningUnitTableViewCell *cell)
{
    // Compares images and not a flag on the cell. The middle star (index 1) is the big one, so it
    // is matched against the big picture; a small filled star there would count as not filled. The
    // cell must already have its three stars.
    QList<bool> filled;
    for (int i = 0; i < 3; ++i)
        filled << (cell->stars().at(i)->image() == star(true, i == 1));
    return filled;
}

// Owns the rows, headers and table that a test makes and drives them by hand, without a list on
// screen. What a row or header has already shown is kept in the LearningUnit and not in the view,
// so a test checks a redraw by passing the same unit to drawRow again.
class LessonsListRows : public hometest::GermanLearnerTest
{
protected:
    void SetUp() override
    {
        hometest::GermanLearnerTest::SetUp();
        kit::Device::setCurrent(Device::Phone);
        // Comes after the base set-up because it works with the inherited resource folders. From
        // here on each test has a content database that it may change.
        useOwnCourseCopy();
        table_ = std::make_unique<kit::TableView>(QRectF(0, 0, 375, 600));
    }
    void TearDown() override
    {
        // Rows and headers go before the table that the rows were made for. The clock then moves
        // on a second, so that timed work still due in that span runs while the base fixture is
        // standing.
        cells_.clear();
        headers_.clear();
        table_.reset();
        clock_.advance(1);
        hometest::GermanLearnerTest::TearDown();
    }

    // Recorded line ids run from 9001, while addConversations numbers its lines from 90001. The
    // progress the tests expect, such as 3 of 12, therefore rests on the number of lines and not
    // on matching ids. A failed insert ends this helper but not the calling test.
    static void recordLines(int conversation, int count)
    {
        for (int line = 1; line <= count; ++line)
            ASSERT_TRUE(ZivSQLiteHelper::executeQuery(
                {QStringLiteral("INSERT INTO conversation_item_recorded (target_language_id, conversation_id, conversation_item_id) "
                                "VALUES (?, ?, ?)"),
                 {LanguageTable::kGerman, conversation, 9000 + line}}));
    }
    // The key has to be the unit's dailyLessonDateString, as this is the text that a row's day is
    // looked up by. Call it before drawing the row or building the header that should show the day
    // as done.
    static void completeDailyLesson(const QString &key)
    {
        DailyLessonCompleted day;
        day.setTargetLanguage(LanguageTable::kGerman);
        day.setDate(key);
        day.setFinishedCount(1);
        ASSERT_TRUE(day.saveObject());
        // The completed days are cached, so without this a view drawn next could still see the
        // list from before the save.
        CacheManager::sharedManager().invalidateCompletedDailyLessonsCache();
    }
    // The sample course's content database copied into the test's folder, in front of the app's
    // resources, so that tests may add to it.
    void useOwnCourseCopy()
    {
        const QString name = ZivSQLiteHelper::contentDatabaseFileName();
        QDir().mkpath(resources_);
        // The source path is looked up before the resource directories change, so it still leads
        // to the shared database. QFile::copy does not overwrite, so a file left in the folder
        // would make this fail.
        ASSERT_TRUE(QFile::copy(kit::AppPaths::pathForResource(name), resources_ + QLatin1Char('/') + name));
        // The test's folder is put first and the saved ones stay behind it, so the course is found
        // in the copy and other resources are still found where they were. The database is then
        // opened again to pick up the copy.
        kit::AppPaths::setResourceDirectories(QStringList{resources_} + savedResources_);
        ASSERT_TRUE(ZivSQLiteHelper::initializeSQLiteDBForUser(false));
    }
    // Changes the test's copy of the content database; the app reads it afresh.
    static void changeContent(const QList<SQLStatement> &statements)
    {
        storetest::changeContent(statements);
        ASSERT_TRUE(ZivSQLiteHelper::initializeSQLiteDBForUser(false));
    }
    // Conversation kTwelveLines with twelve lines and kNoLines without any, in category 1.
    static void addConversations()
    {
        // Conversations live in a table per language, named with the language's short form, while
        // their lines share the one table dialogue_item.
        const QString tag = MultiLang::getLanguageShortDesc(LanguageTable::kGerman);
        QList<SQLStatement> statements;
        for (const int id : {kTwelveLines, kNoLines})
            statements << SQLStatement{QStringLiteral("INSERT INTO dialogue_%1 (id, category_id, name) VALUES (?, ?, ?)").arg(tag),
                                       {id, kCategory, QStringLiteral("Conversation %1").arg(id)}};
        // All twelve lines point at sentence 1, since the tests need only their number: it is the
        // denominator of the conversation's progress.
        for (int line = 1; line <= 12; ++line)
            statements << SQLStatement{QStringLiteral("INSERT INTO dialogue_item (id, dialogue_id, sentence_id) VALUES (?, ?, ?)"),
                                       {90000 + line, kTwelveLines, 1}};
        changeContent(statements);
    }

    // Daily lessons belong to no category and get -1; the other types start in kCategory. Tests
    // that need another category's header overwrite it afterwards with setCategoryId.
    static std::shared_ptr<LearningUnit> unitOf(int type, int unitId, const QString &text)
    {
        auto unit = std::make_shared<LearningUnit>(LearningUnit::unit());
        unit->setType(type);
        unit->setCategoryId(type == LearningUnit::DailyLesson ? -1 : kCategory);
        unit->setUnitId(unitId);
        unit->setUnitIndex(1);
        unit->setUnitText(text);
        return unit;
    }
    static std::shared_ptr<LearningUnit> dailyUnit(const QDate &day, bool today)
    {
        // Days are numbered from 1 on 1 January 2015, so 1 February 2015 is 31 days later and
        // becomes "Daily lesson 32".
        auto unit = unitOf(LearningUnit::DailyLesson, 0, QStringLiteral("Daily lesson %1").arg(QDate(2015, 1, 1).daysTo(day) + 1));
        unit->setDailyLessonDate(QDateTime(day, QTime(0, 0)));
        // Month and day are written without leading zeros, for example 2015-3-7.
        // completeDailyLesson stores this same text, so a padded form on one side only would leave
        // the day looking unfinished.
        unit->setDailyLessonDateString(QStringLiteral("%1-%2-%3").arg(day.year()).arg(day.month()).arg(day.day()));
        unit->setCellDetailText(QLocale(QLocale::English).toString(day, QStringLiteral("MMM d")));
        unit->setDayName(QLocale(QLocale::English).toString(day, QStringLiteral("dddd")));
        unit->setDayNumber(QString::number(day.day()));
        unit->setSectionHeaderText(QLocale(QLocale::English).toString(day, QStringLiteral("MMMM yyyy")));
        unit->setIsCurrentDailyLesson(today);
        return unit;
    }
    // Takes the date from the app's clock and not from the system, so it follows the time that the
    // tests move. After an advance past midnight it returns the next day.
    QDate today() const { return kit::Clock::shared().currentDateTime().date(); }
    // Moves the clock to that time of today, on the whole second.
    void advanceTo(const QTime &time)
    {
        const QDateTime now = kit::Clock::shared().currentDateTime();
        // The difference is taken in milliseconds, so any fraction of a second in the current time
        // is evened out and later countdown checks meet whole seconds. The step is negative if the
        // time has already passed today.
        clock_.advance(double(now.msecsTo(QDateTime(now.date(), time))) / 1000.0);
    }

    // The row for the unit, drawn as the list draws it before showing it.
    LearningUnitTableViewCell *drawRow(const std::shared_ptr<LearningUnit> &unit, int row = 0)
    {
        LearningUnitTableViewCell *cell = LearningUnitTableViewCell::cellInTable(table_.get());
        // The fixture takes ownership, so the returned pointer stays good until TearDown, also
        // after further rows are drawn. The unit is set before willDisplayForRowAtIndexPath, the
        // same order in which SmallList serves the table.
        cells_.emplace_back(cell);
        cell->setFrame(QRectF(0, 0, 375, 40));
        cell->setLearningUnit(unit);
        cell->willDisplayForRowAtIndexPath(row);
        return cell;
    }
    // The header reads its unit while building, so the unit has to be complete and its results
    // stored before this call. The returned header belongs to the fixture.
    SectionHeaderView *buildHeader(const std::shared_ptr<LearningUnit> &unit)
    {
        SectionHeaderView *header = SectionHeaderView::header();
        headers_.emplace_back(header);
        header->setLearningUnit(unit);
        header->build();
        return header;
    }

    std::unique_ptr<kit::TableView> table_;
    std::vector<std::unique_ptr<LearningUnitTableViewCell>> cells_;
    std::vector<std::unique_ptr<SectionHeaderView>> headers_;
};

// ---- Stars ----

TEST_F(LessonsListRows, BestStarsFillOneAfterAnotherWithABounceThenShowAtOnce)
{
    ASSERT_TRUE(GameScore::setLessonComplete(kLesson, 2));
    auto unit = unitOf(LearningUnit::Lesson, kLesson, QStringLiteral("Lesson 1"));
    LearningUnitTableViewCell *cell = drawRow(unit);

    ASSERT_EQ(cell->stars().size(), 3);
    EXPECT_EQ(cell->originalStarsCount(), 2);
    EXPECT_EQ(unit->beginnerStarsCount(), 2) << "the unit remembers what the row showed";
    // A short step into the first bounce: star 0 is filled and moving, and star 1 is still empty
    // because it starts only when its turn comes.
    clock_.advance(0.05);
    EXPECT_EQ(filledStars(cell), QList<bool>({true, false, false})) << "the second waits for the first's bounce";
    EXPECT_TRUE(bouncing(cell->stars().at(0)));
    EXPECT_FALSE(bouncing(cell->stars().at(1)));

    // At 0.45 seconds in all, the first bounce is over and the second is under way.
    clock_.advance(0.4);
    EXPECT_EQ(filledStars(cell), QList<bool>({true, true, false}));
    EXPECT_FALSE(bouncing(cell->stars().at(0)));
    EXPECT_TRUE(bouncing(cell->stars().at(1)));

    // Leaves ample time for a third star to fill. With two stars earned it must stay empty and
    // still.
    clock_.advance(1);
    EXPECT_EQ(filledStars(cell), QList<bool>({true, true, false})) << "the chain stops at the first empty star";
    EXPECT_FALSE(bouncing(cell->stars().at(2)));

    // Drawn again (the same unit, another row object): the stars are there at once, still.
    LearningUnitTableViewCell *again = drawRow(unit);
    // Checked before the clock moves, so stars that filled through the chain again would fail
    // here. The unit already remembers two beginner stars, which is what turns the animation off
    // for the new row.
    EXPECT_EQ(filledStars(again), QList<bool>({true, true, false}));
    clock_.advance(0.05);
    for (kit::ImageView *s : again->stars())
        EXPECT_FALSE(bouncing(s));
}

TEST_F(LessonsListRows, ARedrawMidChainLeavesTheOldStarsAlone)
{
    ASSERT_TRUE(GameScore::setLessonComplete(kLesson, 3));
    auto unit = unitOf(LearningUnit::Lesson, kLesson, QStringLiteral("Lesson 1"));
    LearningUnitTableViewCell *cell = drawRow(unit);
    clock_.advance(0.05);
    // The same row object reused for the unit before its chain ends: a fresh accessory, drawn at once.
    cell->willDisplayForRowAtIndexPath(0);
    // The unit recorded its three stars on the first draw, so the second draw fills them without
    // waiting, although the first chain had got no further than its first star.
    EXPECT_EQ(filledStars(cell), QList<bool>({true, true, true}));
    // Gives the rest of the interrupted chain time to run out. Steps still pending from the old
    // stars must not disturb the new ones.
    clock_.advance(2);
    EXPECT_EQ(filledStars(cell), QList<bool>({true, true, true}));
}

// The last three numbers are the star counts the unit should remember for each difficulty after
// one draw. Only the current difficulty's count is set, and difficulty 0 (unset) counts as
// beginner.
struct RowDifficultyCase
{
    const char *name;
    int difficulty;
    int beginner;
    int intermediate;
    int advanced;
};

class VocabularyStarsByDifficulty : public LessonsListRows, public ::testing::WithParamInterface<RowDifficultyCase> {};

TEST_P(VocabularyStarsByDifficulty, ThreeStarsAtEveryDifficulty)
{
    const RowDifficultyCase c = GetParam();
    ASSERT_TRUE(GameScore::setVocabularyComplete(kCategory, 3)); // at beginner
    // Set after the result was stored, so the vocabulary was finished at beginner but is drawn at
    // the case's difficulty. The three stars must show all the same.
    setDifficulty(c.difficulty);
    auto unit = unitOf(LearningUnit::Vocabulary, kCategory, QStringLiteral("Vocabulary"));
    LearningUnitTableViewCell *cell = drawRow(unit);
    clock_.advance(2);
    EXPECT_EQ(filledStars(cell), QList<bool>({true, true, true}));
    EXPECT_EQ(unit->beginnerStarsCount(), c.beginner);
    EXPECT_EQ(unit->intermediateStarsCount(), c.intermediate);
    EXPECT_EQ(unit->advancedStarsCount(), c.advanced);
}

INSTANTIATE_TEST_SUITE_P(Difficulties, VocabularyStarsByDifficulty,
                         ::testing::Values(RowDifficultyCase{"unset", 0, 3, 0, 0}, RowDifficultyCase{"beginner", 1, 3, 0, 0},
                                           RowDifficultyCase{"intermediate", 2, 0, 3, 0}, RowDifficultyCase{"advanced", 3, 0, 0, 3}),
                         [](const auto &row) { return std::string(row.param.name); });

// ---- Daily lessons ----

struct DotCase
{
    const char *name;
    bool today;
    bool completed;
    // Kept as a function and called inside the test, so the colour is not needed while the
    // parameter list is being built.
    QColor (*colour)();
};

class DailyDot : public LessonsListRows, public ::testing::WithParamInterface<DotCase> {};

TEST_P(DailyDot, ColourAndShortDate)
{
    const DotCase c = GetParam();
    const QDate day = c.today ? today() : today().addDays(-3);
    auto unit = dailyUnit(day, c.today);
    // The day has to be stored before the row is drawn, since drawing is what decides the dot's
    // colour and marks the unit as completed.
    if (c.completed)
        completeDailyLesson(unit->dailyLessonDateString());
    LearningUnitTableViewCell *cell = drawRow(unit, 1);

    ASSERT_NE(cell->dotView(), nullptr);
    // The colour is final as soon as the row is drawn; only the bounce takes time. A day not done
    // is red in the past and orange today, and a finished day is green either way.
    EXPECT_EQ(cell->dotView()->backgroundColor(), c.colour());
    EXPECT_EQ(cell->dotView()->bounds().width(), 17);
    EXPECT_EQ(cell->dotLabel()->text(), unit->cellDetailText());
    // The date stands to the left of the dot and may touch it but not overlap it.
    EXPECT_LE(cell->dotLabel()->frame().right(), cell->dotView()->frame().left());
    EXPECT_TRUE(cell->stars().isEmpty());
    EXPECT_EQ(unit->isCompleted(), c.completed);
    clock_.advance(0.05);
    EXPECT_EQ(bouncing(cell->dotView()), c.completed) << "a dot bounces when it turns green";

    // Highlighting the row keeps the dot's colour.
    cell->setHighlighted(true);
    // Table cells commonly recolour their subviews when highlighted or selected, which would wipe
    // out the dot's meaning.
    cell->setSelected(true);
    EXPECT_EQ(cell->dotView()->backgroundColor(), c.colour());

    // Drawn again: the same dot without a bounce.
    LearningUnitTableViewCell *again = drawRow(unit, 1);
    clock_.advance(0.05);
    EXPECT_EQ(again->dotView()->backgroundColor(), c.colour());
    EXPECT_FALSE(bouncing(again->dotView()));
}

INSTANTIATE_TEST_SUITE_P(Days, DailyDot,
                         ::testing::Values(DotCase{"past_not_done_red", false, false, &KVXUtilities::getRedColor},
                                           DotCase{"today_not_done_orange", true, false, &KVXUtilities::getOrangeColor},
                                           DotCase{"past_done_green", false, true, &KVXUtilities::getGreenColor},
                                           DotCase{"today_done_green", true, true, &KVXUtilities::getGreenColor}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(LessonsListRows, OddRowsGetAFaintBackground)
{
    auto unit = unitOf(LearningUnit::Lesson, kLesson, QStringLiteral("Lesson 1"));
    // Rows 0 and 2 count as even and row 1 as odd: an even row is fully transparent, while an odd
    // one gets white at 2 percent.
    EXPECT_EQ(drawRow(unit, 0)->backgroundColor().alpha(), 0);
    EXPECT_EQ(drawRow(unit, 1)->backgroundColor(), QColor::fromRgbF(1, 1, 1, 0.02));
    LearningUnitTableViewCell *cell = drawRow(unit, 2);
    EXPECT_EQ(cell->titleLabel()->text(), QStringLiteral("Lesson 1"));
    EXPECT_EQ(cell->titleLabel()->textColor(), QColor(Qt::white));
}

// ---- Conversations ----

TEST_F(LessonsListRows, ConversationRingThenACheckMarkThatBouncesOnce)
{
    addConversations();
    recordLines(kTwelveLines, 3);
    auto unit = unitOf(LearningUnit::Conversation, kTwelveLines, QStringLiteral("Conversation"));
    LearningUnitTableViewCell *cell = drawRow(unit);

    ASSERT_NE(cell->progressLabel(), nullptr);
    EXPECT_EQ(cell->checkmarkImageView(), nullptr);
    EXPECT_EQ(cell->progressLabel()->type(), 3);
    EXPECT_EQ(cell->progressLabel()->learningUnitId(), kTwelveLines);
    // Three of twelve lines give 3 / 12 = 0.25. The unit holds the final value at once, while the
    // ring on screen still has to grow to it.
    EXPECT_FLOAT_EQ(unit->progress(), 0.25f);
    clock_.advance(0.01);
    EXPECT_LT(cell->progressLabel()->progress(), 0.25) << "the ring fills from zero";
    clock_.advance(1);
    EXPECT_DOUBLE_EQ(cell->progressLabel()->progress(), 0.25);

    // Drawn again unchanged: the ring stands at its fraction at once.
    LearningUnitTableViewCell *again = drawRow(unit);
    // No clock step comes before this check: the unit already holds 0.25, so an unchanged fraction
    // is not animated a second time.
    EXPECT_DOUBLE_EQ(again->progressLabel()->progress(), 0.25);

    recordLines(kTwelveLines, 12);
    LearningUnitTableViewCell *done = drawRow(unit);
    ASSERT_NE(done->checkmarkImageView(), nullptr);
    EXPECT_EQ(done->progressLabel(), nullptr);
    EXPECT_TRUE(unit->isCompleted());
    clock_.advance(0.05);
    EXPECT_TRUE(bouncing(done->checkmarkImageView()));
    clock_.advance(1);

    // A new row object with the same unit: the unit is already marked as completed, and that is
    // what keeps the check mark still.
    LearningUnitTableViewCell *later = drawRow(unit);
    clock_.advance(0.05);
    ASSERT_NE(later->checkmarkImageView(), nullptr);
    EXPECT_FALSE(bouncing(later->checkmarkImageView())) << "the check mark bounces only when it first appears";
}

TEST_F(LessonsListRows, ConversationWithoutLinesShowsTheCheckMark)
{
    addConversations();
    // None recorded out of none counts as finished, so the row shows the check mark and no empty
    // ring.
    LearningUnitTableViewCell *cell = drawRow(unitOf(LearningUnit::Conversation, kNoLines, QStringLiteral("Conversation")));
    EXPECT_NE(cell->checkmarkImageView(), nullptr);
    EXPECT_EQ(cell->progressLabel(), nullptr);
}

TEST_F(LessonsListRows, ConversationLineRowIsLeftAsItWas)
{
    auto unit = unitOf(LearningUnit::ConversationItem, 1, QStringLiteral("A line"));
    LearningUnitTableViewCell *cell = drawRow(unit);
    // The unit does carry a text, yet drawing gives this type neither an accessory nor a title.
    EXPECT_EQ(cell->accessoryView(), nullptr);
    EXPECT_TRUE(cell->titleLabel()->text().isEmpty());
}

// ---- Section headers ----

struct TotalsCase
{
    const char *name;
    int category;
    int extraRows; // more rows for the pair than the course has
    // True only if exactly one row exists for the language and category. With no row, or with two,
    // the header falls back to zeros.
    bool expectCourseValues;
};

class HeaderTotals : public LessonsListRows, public ::testing::WithParamInterface<TotalsCase> {};

TEST_P(HeaderTotals, WordsAndPhrasesFromTheCourse)
{
    const TotalsCase c = GetParam();
    // Runs once for the two_rows case and not at all for the others. The values 7 and 8 must not
    // turn up in the header, because a doubled pair is shown as 0.
    for (int n = 0; n < c.extraRows; ++n)
        changeContent({{QStringLiteral("INSERT INTO total_text_resource (target_language_id, category_id, phrases, words) VALUES (?, ?, ?, ?)"),
                        {LanguageTable::kGerman, c.category, 7, 8}}});
    // The expected numbers are read from the same database and not written into the test, so it
    // still holds if the sample course gets other totals.
    const SQLRows course = ZivSQLiteHelper::readFromDBForUser(
        false, SQLStatement{QStringLiteral("SELECT phrases, words FROM total_text_resource WHERE target_language_id = ? AND category_id = ?"),
                            {LanguageTable::kGerman, c.category}});
    const QString words = c.expectCourseValues ? course.value(0).value(QStringLiteral("words")) : QStringLiteral("0");
    const QString phrases = c.expectCourseValues ? course.value(0).value(QStringLiteral("phrases")) : QStringLiteral("0");
    if (c.expectCourseValues) {
        // A course total of 0 would look just like the fallback, and the one_row case would then
        // prove nothing.
        ASSERT_NE(words.toInt(), 0);
    }

    auto unit = unitOf(LearningUnit::Lesson, kLesson, QStringLiteral("Lesson 1"));
    unit->setCategoryId(c.category);
    SectionHeaderView *header = buildHeader(unit);
    EXPECT_FALSE(header->viewCategoryContent()->isHidden());
    EXPECT_TRUE(header->viewDailyLessonContent()->isHidden());
    EXPECT_TRUE(header->viewDailyLessonsContent()->isHidden());
    EXPECT_EQ(header->labelWordsCount()->text(), words + QLatin1Char(' ') + MultiLang::localizedStringForKey(QStringLiteral("STATISTICS_WORDS")));
    EXPECT_EQ(header->labelPhrasesCount()->text(),
              phrases + QLatin1Char(' ') + MultiLang::localizedStringForKey(QStringLiteral("STATISTICS_PHRASES")));
}

INSTANTIATE_TEST_SUITE_P(Categories, HeaderTotals,
                         ::testing::Values(TotalsCase{"one_row", kCategory, 0, true}, TotalsCase{"no_row", 99, 0, false},
                                           TotalsCase{"two_rows", kCategory, 1, false}),
                         [](const auto &row) { return std::string(row.param.name); });

TEST_F(LessonsListRows, CategoryHeaderEstimatesUntilEverythingIsDone)
{
    constexpr int category = 3;
    auto unit = unitOf(LearningUnit::Lesson, 0, QStringLiteral("Lesson 1"));
    unit->setCategoryId(category);
    // Nothing in this category has been completed yet, so progress is 0 and the line with the
    // estimated time is there.
    SectionHeaderView *header = buildHeader(unit);
    header->setCategoryName(QStringLiteral("Travel"));
    EXPECT_EQ(header->labelCategoryName()->text(), QStringLiteral("Travel"));
    ASSERT_NE(header->labelEstimatedProgress(), nullptr);
    EXPECT_TRUE(header->labelEstimatedProgress()->text().startsWith(MultiLang::localizedStringForKey(QStringLiteral("LESSONS_ESTIMATED_TIME"))));
    EXPECT_EQ(header->progressViewCategoryProgress()->type(), unsigned(LDProgressView::NoOverlay));
    EXPECT_EQ(header->progressViewCategoryProgress()->categoryId(), category);
    EXPECT_DOUBLE_EQ(header->progressViewCategoryProgress()->progress(), 0);

    // Three stars for each lesson and for the vocabulary bring the category to 1. The assertion on
    // getProgressForCategory confirms this first, so that a failure further down points to the
    // header and not to the preparation.
    for (const SQLRow &lesson : MultiLang::getLessonsOfCategory(category))
        ASSERT_TRUE(GameScore::setLessonComplete(lesson.value(QStringLiteral("id")).toInt(), 3));
    ASSERT_TRUE(GameScore::setVocabularyComplete(category, 3));
    ASSERT_FLOAT_EQ(ContentUtil::getProgressForCategory(category, kBeginner), 1.0f);
    // A second header is built because the estimate line is decided while building; the first one
    // keeps the line it was given.
    SectionHeaderView *done = buildHeader(unit);
    EXPECT_EQ(done->labelEstimatedProgress(), nullptr) << "no estimated-time line at progress 1";
    // The missing estimate label has to be left out of the list too, or code that walks through
    // labels() would meet a null pointer.
    EXPECT_FALSE(done->labels().contains(nullptr));
    EXPECT_DOUBLE_EQ(done->progressViewCategoryProgress()->progress(), 1);
}

TEST_F(LessonsListRows, PastMonthHeader)
{
    // The header has three alternative contents: a category, today's lesson and a month of past
    // lessons. A daily unit that is not today's selects the last, titled with the unit's month and
    // year.
    auto unit = dailyUnit(today().addMonths(-2), false);
    SectionHeaderView *header = buildHeader(unit);
    EXPECT_FALSE(header->viewDailyLessonsContent()->isHidden());
    EXPECT_TRUE(header->viewCategoryContent()->isHidden());
    EXPECT_TRUE(header->viewDailyLessonImageOverlay()->isHidden());
    EXPECT_EQ(header->labelDailyLessonsTitle()->text(), MultiLang::localizedStringForKey(QStringLiteral("DAILY_LESSON")));
    EXPECT_EQ(header->labelDailyLessonsDate()->text(), unit->sectionHeaderText());
}

TEST_F(LessonsListRows, TodaysHeaderBeforeTheDailyLessonShowsTheStartBlock)
{
    SectionHeaderView *header = buildHeader(dailyUnit(today(), true));
    EXPECT_FALSE(header->viewDailyLessonContent()->isHidden());
    EXPECT_FALSE(header->viewDailyLessonImageOverlay()->isHidden());
    EXPECT_EQ(header->viewDailyLessonImageOverlay()->layer()->borderColor(), QColor(0xF7, 0xC9, 0x4F));
    EXPECT_FALSE(header->viewDailyLessonStart()->isHidden());
    EXPECT_TRUE(header->viewDailyLessonCompleted()->isHidden());
    // The countdown runs only once today's lesson is done; until then the start block takes its
    // place.
    EXPECT_FALSE(header->timerLabelCountdown()->isCounting());
    EXPECT_EQ(header->labelDailyLessonStart()->text(), MultiLang::localizedStringForKey(QStringLiteral("DAILY_LESSON_READY")));
}

TEST_F(LessonsListRows, TodaysHeaderAfterTheDailyLessonCountsDownToMidnight)
{
    // From 16:18:51 to midnight is 7 h 41 min 9 s, or 25200 + 2460 + 9 = 27669 seconds. The time
    // must be set before the header is built, as the countdown starts from it.
    advanceTo(QTime(16, 18, 51));
    auto unit = dailyUnit(today(), true);
    completeDailyLesson(unit->dailyLessonDateString());
    SectionHeaderView *header = buildHeader(unit);

    EXPECT_EQ(header->labelDailyLessonName()->text(), unit->dayName());
    EXPECT_EQ(header->labelDailyLessonNumber()->text(), QString::number(today().day()));
    EXPECT_TRUE(header->viewDailyLessonStart()->isHidden());
    EXPECT_FALSE(header->viewDailyLessonCompleted()->isHidden());
    EXPECT_EQ(header->labelCountdown()->text(), QStringLiteral("07  41   09"));
    EXPECT_EQ(header->labelCompletedTextFirst()->text(), MultiLang::localizedStringForKey(QStringLiteral("DAILY_LESSON_READY_IN_FIRST")));
    EXPECT_EQ(header->labelCompletedTextLast()->text(), MultiLang::localizedStringForKey(QStringLiteral("DAILY_LESSON_READY_IN_LAST")));

    // 3661 seconds are 1 h 1 min 1 s, so all three fields change together: 07 41 09 becomes 06 40
    // 08.
    clock_.advance(3661);
    EXPECT_EQ(header->labelCountdown()->text(), QStringLiteral("06  40   08"));
    // Goes to one second before midnight, where the completed block must still be showing. The
    // last second then brings the change back to the start block.
    clock_.advance(27669 - 3661 - 1);
    EXPECT_EQ(header->labelCountdown()->text(), QStringLiteral("00  00   01"));
    EXPECT_FALSE(header->viewDailyLessonCompleted()->isHidden());
    clock_.advance(1);
    EXPECT_EQ(header->labelCountdown()->text(), QStringLiteral("00  00   00"));
    EXPECT_FALSE(header->viewDailyLessonStart()->isHidden()) << "the start block is back at midnight";
    EXPECT_TRUE(header->viewDailyLessonCompleted()->isHidden());
}

TEST_F(LessonsListRows, AHeaderLeavingTheListPausesItsCountdown)
{
    auto unit = dailyUnit(today(), true);
    completeDailyLesson(unit->dailyLessonDateString());
    kit::View list(QRectF(0, 0, 375, 600));
    SectionHeaderView *header = SectionHeaderView::header();
    // The header needs a superview before it is built, since leaving one is what pauses the
    // countdown here.
    list.addSubview(header);
    header->setLearningUnit(unit);
    header->build();
    // Without a running countdown the check after the removal would pass for no reason.
    ASSERT_TRUE(header->timerLabelCountdown()->isCounting());
    header->removeFromSuperview();
    // The fixture takes the header over once it has left the list, which is a local view and is
    // gone before TearDown clears headers_.
    headers_.emplace_back(header);
    EXPECT_FALSE(header->timerLabelCountdown()->isCounting());
    const QString shown = header->labelCountdown()->text();
    // A countdown still running would show ten seconds less by now.
    clock_.advance(10);
    EXPECT_EQ(header->labelCountdown()->text(), shown);
}

TEST(CountdownText, TwoBlanksThenThree)
{
    EXPECT_EQ(SectionHeaderView::countdownText(27669), QStringLiteral("07  41   09"));
    // Fractions are cut off and not rounded. Rounding 86399.9 up would give 86400 seconds, a full
    // 24 hours.
    EXPECT_EQ(SectionHeaderView::countdownText(86399.9), QStringLiteral("23  59   59"));
    EXPECT_EQ(SectionHeaderView::countdownText(0), QStringLiteral("00  00   00"));
}

// ---- Looks ----

// A small list with the real rows and headers: a category, today and a past month.
class SmallList : public kit::TableViewDataSource, public kit::TableViewDelegate
{
public:
    struct Section
    {
        QString name;
        QList<std::shared_ptr<LearningUnit>> units;
    };
    // Must be filled before reloadData, since the table asks for its counts, rows and headers from
    // here.
    QList<Section> sections;

    int numberOfSectionsInTableView(kit::TableView *) override { return int(sections.size()); }
    int numberOfRowsInSection(kit::TableView *, int section) override { return int(sections.at(section).units.size()); }
    kit::TableViewCell *cellForRowAtIndexPath(kit::TableView *table, const kit::IndexPath &path) override
    {
        LearningUnitTableViewCell *cell = LearningUnitTableViewCell::cellInTable(table);
        // Only the unit is set here; the drawing waits for willDisplayCell. The stars, dots and
        // rings start there, as they do in drawRow.
        cell->setLearningUnit(sections.at(path.section).units.at(path.row));
        return cell;
    }
    void willDisplayCell(kit::TableView *, kit::TableViewCell *cell, const kit::IndexPath &path) override
    {
        // The cast holds because cellForRowAtIndexPath makes no other kind of cell.
        static_cast<LearningUnitTableViewCell *>(cell)->willDisplayForRowAtIndexPath(path.row);
    }
    double heightForRowAtIndexPath(kit::TableView *, const kit::IndexPath &) override
    {
        return IOUtilitiesGlobals::getValueByDeviceForPad(60, 40);
    }
    double heightForHeaderInSection(kit::TableView *, int) override { return IOUtilitiesGlobals::getValueByDeviceForPad(130, 65); }
    kit::View *viewForHeaderInSection(kit::TableView *table, int section) override
    {
        SectionHeaderView *header = SectionHeaderView::header();
        // On a pad the header takes the table's width, and it does so before build so that the
        // contents are laid out for that width.
        if (IOUtilitiesGlobals::isPad())
            header->set(table->frame().width(), IOUtilities::FrameWidth);
        // The section's first unit decides which kind of header is built, so a section must hold
        // at least one unit: first() may not be called on an empty list.
        header->setLearningUnit(sections.at(section).units.first());
        header->build();
        header->setCategoryName(sections.at(section).name);
        return header;
    }
};

class LessonsListLooks : public LessonsListRows, public ::testing::WithParamInterface<Device> {};

TEST_P(LessonsListLooks, EachKindOfRowAndHeader)
{
    const Device device = GetParam();
    // Replaces the phone chosen in SetUp. It has to come before any view is made, because sizes
    // and image names are picked by device.
    kit::Device::setCurrent(device);
    addConversations();
    // A fixed time keeps the countdown in the pictures the same on each run.
    advanceTo(QTime(16, 18, 51));
    // The results differ so that one picture shows many states: three, two and no stars on the
    // lessons, one on the vocabulary, a quarter ring, a check mark, and a red and a green dot for
    // the past days.
    ASSERT_TRUE(GameScore::setLessonComplete(11, 3));
    ASSERT_TRUE(GameScore::setLessonComplete(12, 2));
    ASSERT_TRUE(GameScore::setVocabularyComplete(kCategory, 1));
    recordLines(kTwelveLines, 3);
    const QDate day = today();
    // Only the date text of these temporary units is used. The list below gets new units that have
    // shown nothing yet, so its rows still go through their animations.
    completeDailyLesson(dailyUnit(day, true)->dailyLessonDateString());
    completeDailyLesson(dailyUnit(day.addDays(-2), false)->dailyLessonDateString());

    SmallList list;
    const auto lesson = [](int id, int index) { return unitOf(LearningUnit::Lesson, id, QStringLiteral("Lesson %1").arg(index)); };
    list.sections = {
        {QStringLiteral("Basics"),
         {lesson(11, 1), lesson(12, 2), lesson(13, 3), unitOf(LearningUnit::Conversation, kTwelveLines, QStringLiteral("Conversation")),
          unitOf(LearningUnit::Conversation, kNoLines, QStringLiteral("Conversation")),
          unitOf(LearningUnit::Vocabulary, kCategory, QStringLiteral("Vocabulary"))}},
        {QStringLiteral("Daily lesson"), {dailyUnit(day, true)}},
        {QStringLiteral("Daily lesson"), {dailyUnit(day.addDays(-1), false), dailyUnit(day.addDays(-2), false)}},
    };

    kit::Window window(device);
    auto screen = std::make_shared<kit::ViewController>();
    window.setRootViewController(screen);
    window.makeKeyAndVisible();
    screen->view()->setBackgroundColor(QColor(46, 40, 66));
    auto *table = new kit::TableView(screen->view()->bounds());
    table->setBackgroundColor(Qt::transparent);
    table->setSeparatorStyle(kit::TableView::SeparatorStyle::None);
    table->setDataSource(&list);
    table->setDelegate(&list);
    screen->view()->addSubview(table);
    table->reloadData();
    // Lets the star chains, bounces and the ring come to rest, so the picture shows final states.
    // Today's countdown, which began at 07 41 09, has run for three seconds by then.
    clock_.advance(3);

    const QString name = kit::Device::name(device);
    ASSERT_TRUE(window.renderImage().save(screenshotPath(QStringLiteral("lessons-list-") + name)));
    // The table goes while its data source, its delegate and the window still exist. The clock
    // step after that lets leftover timed work run before they are destroyed too.
    table->removeFromSuperview();
    delete table;
    clock_.advance(1);
}

INSTANTIATE_TEST_SUITE_P(Devices, LessonsListLooks, ::testing::Values(Device::Phone, Device::Phone4, Device::Pad),
                         deviceName);

} // namespace
