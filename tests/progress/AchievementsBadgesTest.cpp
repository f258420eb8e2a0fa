// The achievements strip: a badge per level reached and per category completed in the target
// language, oldest first, and the scroll that runs once to the latest ones.
#include "server/ServerTestSupport.h"
#include "support/Screenshots.h"

#include "progress/views/AchievementsBadgesView.h"
#include "store/MultiLang.h"
#include "store/ZivSQLiteHelper.h"
#include "store/schema/LanguageTable.h"

#include "kit/foundation/Device.h"
#include "kit/screens/ViewController.h"
#include "kit/views/Window.h"

#include <gtest/gtest.h>

namespace {
// The last lessons of the café (category 5) and of the food (category 2).
constexpr int kCafeLastLesson = 53;
constexpr int kFoodLastLesson = 23;

// Fixes German as the target language, so rows written for German count and rows for another
// language serve as the negative case. The helpers insert straight into the score and completion
// tables, which lets a test choose the dates that decide the badges' order.
class Badges : public servertest::ServerTest
{
protected:
    bool onSampleCourse() const override { return true; }
    void SetUp() override
    {
        servertest::ServerTest::SetUp();
        MultiLang::setTargetLanguage(LanguageTable::kGerman);
    }

    static void scoreRow(int level, const QString &date)
    {
        // A failing ASSERT leaves this helper only; the calling test runs on with the row missing,
        // and the recorded failure still marks it as failed.
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(SQLStatement{
            QStringLiteral("INSERT INTO my_score (target_language_id, score, level, date) VALUES (?, 10, ?, ?)"), {LanguageTable::kGerman, level, date}}));
    }
    static void completed(int lesson, int language, const QString &when)
    {
        ASSERT_TRUE(ZivSQLiteHelper::executeQuery(SQLStatement{
            QStringLiteral("INSERT INTO lesson_complete (lesson_id, finished_count, target_language_id, last_updated) VALUES (?, 1, ?, ?)"),
            {lesson, language, when}}));
    }
    // Flattens each badge to a string so one list comparison checks kind, number, day and order
    // together. A badge without a level is read as a category badge, and the time of day is
    // dropped: a completion at 2026-03-04 10:00:00 reads "category 5 2026-03-04".
    static QStringList described(const QList<AchievementsBadgesView::Badge> &badges)
    {
        QStringList out;
        for (const auto &badge : badges)
            out << QStringLiteral("%1 %2").arg(badge.level ? QStringLiteral("level %1").arg(*badge.level)
                                                           : QStringLiteral("category %1").arg(badge.category.value_or(0)),
                                               badge.date.toString(QStringLiteral("yyyy-MM-dd")));
        return out;
    }
};

} // namespace

TEST_F(Badges, EachLevelOnceFromTheFirstAndEachCompletedCategoryOldestFirst)
{
    scoreRow(1, QStringLiteral("2026-03-01"));
    // The second row for level 1 is a repeat with a later date; the expected badge keeps the first
    // date, 2026-03-01.
    scoreRow(1, QStringLiteral("2026-03-02"));
    scoreRow(0, QStringLiteral("2026-03-03"));
    scoreRow(5, QStringLiteral("not a date"));
    // The scores jump from level 1 to level 3, so the skipped level 2 gets its badge on the same
    // day, 2026-03-05, and stands before level 3.
    scoreRow(3, QStringLiteral("2026-03-05"));
    completed(kCafeLastLesson, LanguageTable::kGerman, QStringLiteral("2026-03-04 10:00:00"));
    completed(kFoodLastLesson, LanguageTable::kSpanish, QStringLiteral("2026-03-04 11:00:00"));
    completed(kCafeLastLesson - 1, LanguageTable::kGerman, QStringLiteral("2026-03-04 12:00:00"));

    EXPECT_EQ(described(AchievementsBadgesView::getAchievements()),
              (QStringList{"level 1 2026-03-01", "category 5 2026-03-04", "level 2 2026-03-05", "level 3 2026-03-05"}))
        << "rows of level 0 or an unreadable date count for nothing; another language's category and a lesson that "
           "is not its category's last give no badge";
}

TEST_F(Badges, TheStripScrollsOnceToItsEndAndStops)
{
    for (int level = 1; level <= 9; ++level)
        scoreRow(level, QStringLiteral("2026-03-%1").arg(level, 2, 10, QLatin1Char('0')));
    kit::Device::setCurrent(kit::Device::Class::Phone);
    AchievementsBadgesView strip(QRectF(0, 0, 320, 80));
    ASSERT_EQ(strip.badges().size(), 9);
    // Nine badges of 80 points each make 720 points of content in a strip 320 wide, so the
    // farthest offset is 720 - 320 = 400.
    EXPECT_EQ(strip.contentSize(), QSizeF(720, 80));
    strip.startAnimation();
    ASSERT_TRUE(strip.isAnimating());
    clock_.advance(1.0 / 60.0);
    EXPECT_DOUBLE_EQ(strip.contentOffset().x(), 6);
    // At 6 points per sixtieth of a second, two more seconds would carry the strip 720 points
    // further, well beyond 400, so this step exercises the clamp at the end.
    clock_.advance(2);
    EXPECT_DOUBLE_EQ(strip.contentOffset().x(), 400) << "up to the end, not past it";
    EXPECT_FALSE(strip.isAnimating());
}

TEST_F(Badges, AnEmptyStripStopsAtItsFirstTick)
{
    AchievementsBadgesView strip(QRectF(0, 0, 320, 80));
    EXPECT_TRUE(strip.badges().isEmpty());
    strip.startAnimation();
    clock_.advance(1.0 / 60.0);
    EXPECT_FALSE(strip.isAnimating());
    EXPECT_EQ(strip.contentOffset(), QPointF(0, 0));
}

TEST_F(Badges, Looks)
{
    scoreRow(2, QStringLiteral("2026-03-01"));
    completed(kCafeLastLesson, LanguageTable::kGerman, QStringLiteral("2026-03-04 10:00:00"));
    kit::Window window(kit::Device::Class::Phone);
    auto root = std::make_shared<kit::ViewController>();
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    auto *strip = new AchievementsBadgesView(QRectF(0, 0, 320, 80));
    strip->setBackgroundColor(QColor(40, 50, 60));
    root->view()->addSubview(strip);
    // The strip's 320 x 80 points are cut out of the rendered window as 640 x 160 pixels, two
    // pixels to a point.
    ASSERT_TRUE(window.renderImage().copy(0, 0, 640, 160).save(screenshotPath(QStringLiteral("achievements-badges"))));
}
