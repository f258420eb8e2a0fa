/*
 * Builds a horizontal strip of badges from the database and scrolls it to its newest end. The
 * constructor runs loadView, which calls getAchievements once and makes a container for each
 * badge; getAchievements merges level badges from the score log with category badges from
 * completed lessons and sorts them by date. startAnimation sets off a repeating timer whose
 * callback moves the content offset until the end is reached, then invalidates the timer.
 */
#include "progress/views/AchievementsBadgesView.h"

#include "store/MultiLang.h"
#include "store/ZivSQLiteHelper.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"

#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/text/Label.h"

#include <algorithm>

namespace {

// Text that does not match the format gives an invalid QDateTime, which the callers test for and
// skip.
QDateTime readDate(const QString &text, const QString &format)
{
    QDateTime date = QDateTime::fromString(text, format);
    return date.isValid() ? date : QDateTime();
}

} // namespace

AchievementsBadgesView::AchievementsBadgesView(const QRectF &frame) : kit::ScrollView(frame) { loadView(); }

AchievementsBadgesView::~AchievementsBadgesView()
{
    // The timer's callback captures this, so the timer must stop before the view is gone.
    if (scrollViewAnimationTimer_)
        scrollViewAnimationTimer_->invalidate();
}

QList<AchievementsBadgesView::Badge> AchievementsBadgesView::getAchievements()
{
    QList<Badge> badges;

    // The last lesson of every category: completing it completes the category.
    QMap<int, int> categoryOfLesson;
    for (const SQLRow &row : ZivSQLiteHelper::readFromDBForUser(
             false, QStringLiteral("SELECT MAX(id) AS lesson_id, category_id FROM lesson GROUP BY category_id")))
        categoryOfLesson.insert(row.value(QStringLiteral("lesson_id")).toInt(), row.value(QStringLiteral("category_id")).toInt());

    // Each level once, from the first up, dated by the score-log row that reached it.
    int next = 1;
    for (const SQLRow &row : ZivSQLiteHelper::readFromDBForUser(true, QStringLiteral("SELECT level, date FROM my_score ORDER BY date"))) {
        const int level = row.value(QStringLiteral("level")).toInt();
        const QDateTime date = readDate(row.value(QStringLiteral("date")), QStringLiteral("yyyy-MM-dd"));
        // A skipped row leaves next alone, so a later valid row can still supply the levels it
        // would have given.
        if (level == 0 || !date.isValid())
            continue;
        // A jump fills in the levels between: rows with level 1 and then 3 give badge 1 on the
        // first date and badges 2 and 3 both on the second.
        for (int reached = next; reached <= level; ++reached)
            badges << Badge{date, reached, std::nullopt};
        next = level + 1;
    }

    if (!categoryOfLesson.isEmpty()) {
        QStringList marks;
        QVariantList values;
        // One placeholder and one value per lesson; the target language is bound last to match the
        // final ? of the query. Three categories give three placeholders in the list and four
        // values.
        for (auto it = categoryOfLesson.cbegin(); it != categoryOfLesson.cend(); ++it) {
            marks << QStringLiteral("?");
            values << it.key();
        }
        values << int(MultiLang::getTargetLanguage());
        const SQLRows rows = ZivSQLiteHelper::readFromDBForUser(
            true, SQLStatement{QStringLiteral("SELECT lesson_id, last_updated FROM lesson_complete WHERE lesson_id IN (%1) AND "
                                              "target_language_id = ?")
                                   .arg(marks.join(QStringLiteral(", "))),
                               values});
        for (const SQLRow &row : rows) {
            const QDateTime date = readDate(row.value(QStringLiteral("last_updated")), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (date.isValid())
                badges << Badge{date, std::nullopt, categoryOfLesson.value(row.value(QStringLiteral("lesson_id")).toInt())};
        }
    }

    // Level dates carry no time and count as midnight, so they come before completions later on
    // the same day. The stable sort keeps equal dates in the order added, so levels gained in one
    // jump stay ascending.
    std::stable_sort(badges.begin(), badges.end(), [](const Badge &a, const Badge &b) { return a.date < b.date; });
    return badges;
}

void AchievementsBadgesView::loadView()
{
    // Views are added below without removing older ones, so a second run would lay a new set over
    // the first.
    badges_ = getAchievements();
    setShowsHorizontalScrollIndicator(false);
    setContentSize(QSizeF(kBadgeSize * badges_.size(), bounds().height()));
    for (int i = 0; i < badges_.size(); ++i) {
        const Badge &badge = badges_.at(i);
        auto *container = new kit::View(QRectF(kBadgeSize * i, 0, kBadgeSize, kBadgeSize));
        auto *background = new kit::ImageView(container->bounds());
        if (badge.level)
            background->setImage(kit::Image::named(QStringLiteral("level_up_badge.png")));
        else if (badge.category)
            background->setImage(kit::Image::named(QStringLiteral("category_complete_badge.png")));
        container->addSubview(background);
        // 80 less 15 on both sides leaves a 50-point square, and the corner radius of 25 turns the
        // picture into a circle.
        const QRectF inner(kInset, kInset, kBadgeSize - 2 * kInset, kBadgeSize - 2 * kInset);
        if (badge.level) {
            auto *label = new kit::Label(inner);
            label->setText(MultiLang::localizedNumber(*badge.level));
            label->setTextColor(Qt::white);
            label->setTextAlignment(kit::TextAlignment::Center);
            label->setFont(KVXUtilities::regularFontWithSize(28));
            container->addSubview(label);
        } else if (badge.category) {
            auto *picture = new kit::ImageView(inner);
            picture->setImage(kit::Image::named(QStringLiteral("category_%1.jpg").arg(*badge.category)));
            picture->setContentMode(kit::View::ContentMode::ScaleAspectFill);
            picture->setClipsToBounds(true);
            picture->layer()->setCornerRadius(inner.width() / 2);
            container->addSubview(picture);
        }
        addSubview(container);
    }
}

void AchievementsBadgesView::startAnimation()
{
    // A running timer is stopped first, so that two do not step the offset at once.
    if (scrollViewAnimationTimer_)
        scrollViewAnimationTimer_->invalidate();
    scrollViewAnimationTimer_ = kit::Timer::scheduledTimer(1.0 / 60.0, true, [this](kit::Timer &) { onScrollViewAnimationTimerUpdate(); }, this);
}

void AchievementsBadgesView::onScrollViewAnimationTimerUpdate()
{
    // Ten badges in a 320-point view give 800 - 320 = 480, which steps of 6 cover in 80 ticks.
    // Content no wider than the view gives 0 or less, so from offset 0 the first tick already
    // stops the timer.
    const double end = contentSize().width() - bounds().width();
    const QPointF offset = contentOffset();
    if (offset.x() < end) {
        const double step = IOUtilitiesGlobals::getValueByDeviceForPhone(6);
        // The minimum keeps the last step from passing the end; the next tick then finds the end
        // reached and stops.
        setContentOffset(QPointF(std::min(offset.x() + step, end), offset.y()));
        return;
    }
    if (scrollViewAnimationTimer_)
        scrollViewAnimationTimer_->invalidate();
}
