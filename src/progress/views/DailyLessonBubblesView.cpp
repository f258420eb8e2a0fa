/*
 * Builds a row of seven day circles with weekday names from a map of days to completed flags, and
 * bounces them in turn on request. The map comes from one static function shared by the instances,
 * which has to be set before a view is constructed, because the constructor reads it once through
 * loadView(). loadView() fills bubbles_ and days_ in step, and startAnimation() walks bubbles_
 * through a chain of delayed calls.
 */
#include "progress/views/DailyLessonBubblesView.h"

#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"
#include "server/UserManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/views/ViewKVXUtilities.h"

namespace {

// A function-local static is constructed on first use, so the provider can be set at start-up
// whatever the order in which globals are initialised. Until it is set, the function is empty and
// loadView() works with an empty map.
DailyLessonBubblesView::LatestCompletedLessons &provider()
{
    static DailyLessonBubblesView::LatestCompletedLessons latest;
    return latest;
}

const QColor kDoneGreen = QColor::fromRgbF(0.298f, 0.855f, 0.392f, 1.0f);
const QColor kMissedRed = QColor::fromRgbF(0.757f, 0.318f, 0.157f, 1.0f);
// A day before the learner's first day: nothing was missed then.
const QColor kBeforeTheStart = QColor(255, 255, 255, 51);
// In seconds: the seventh bubble starts 6 times 0.05 = 0.3 after the first.
constexpr double kCascadeDelay = 0.05;
constexpr int kDays = 7;

} // namespace

void DailyLessonBubblesView::setLatestCompletedLessonsProvider(LatestCompletedLessons latest) { provider() = std::move(latest); }

DailyLessonBubblesView::DailyLessonBubblesView(const QRectF &frame) : kit::View(frame) { loadView(); }

kit::View *DailyLessonBubblesView::createCircleWithColor(const QColor &colour, const QRectF &frame)
{
    auto *circle = new kit::View(frame);
    circle->setBackgroundColor(colour);
    return circle;
}

kit::ImageView *DailyLessonBubblesView::createImageWithIcon(const QString &name, const QRectF &frame)
{
    auto *image = new kit::ImageView(kit::Image::named(Util::getImageByDevice(name)));
    image->setFrame(frame);
    return image;
}

void DailyLessonBubblesView::loadView()
{
    const QMap<QDateTime, bool> latest = provider() ? provider()() : QMap<QDateTime, bool>();
    const QList<QDateTime> dates = latest.keys(); // in increasing order

    const bool pad = kit::Device::isPad();
    const int diameter = pad ? 70 : 36;
    const int margin = pad ? 80 : 10;
    // Seven circles have six gaps between them. On a phone with a width of 320 the gap is (320 -
    // 20 - 252) / 6 = 8 and the step 44, so the last circle runs from 274 to 310 and leaves the
    // margin of 10.
    const int step = diameter + int((bounds().width() - 2 * margin - kDays * diameter) / 6);
    const QLocale locale = MultiLang::motherLanguageLocale();

    const QDate firstDay = UserManager::sharedManager().getFirstLearningDay();
    QDateTime day;
    bool done = false;
    for (int k = 0; k < kDays; ++k) {
        if (k < dates.size()) {
            day = dates.at(k);
            done = latest.value(day);
        } else {
            // The row stays seven long when the map is short. An empty map gives seven bubbles
            // with the current day, not done; otherwise the last known day and its flag are
            // repeated, as both variables outlive the loop step.
            if (k == 0) {
                day = kit::Clock::shared().currentDateTime();
                done = false;
            }
            QVariantList list;
            for (const QDateTime &date : dates)
                list << date;
            Util::logFlurryEventFromMethod(QStringLiteral("loadView"), Util::Reporter(this), k, list);
        }
        days_.append(day);

        auto *container = new kit::View(QRectF(margin + k * step, 0, diameter, bounds().height()));
        // A completed day stays green even before the first learning day, and without a valid
        // first day nothing counts as early.
        const bool beforeTheStart = !done && firstDay.isValid() && day.toLocalTime().date() < firstDay;
        kit::View *circle =
            createCircleWithColor(done ? kDoneGreen : beforeTheStart ? kBeforeTheStart : kMissedRed, QRectF(0, 0, diameter, diameter));
        // Half the diameter of 70 or 36, which makes the square view round.
        circle->layer()->setCornerRadius(pad ? 35 : 18);
        if (!beforeTheStart)
            circle->addSubview(createImageWithIcon(done ? QStringLiteral("daily_check") : QStringLiteral("daily_cross"),
                                                   pad ? QRectF(15, 15, 40, 40) : QRectF(8, 8, 20, 20)));
        container->addSubview(circle);

        auto *weekday = new kit::Label(QRectF(0, diameter + (pad ? 14 : 10), diameter, pad ? 40 : 20));
        // Upper-cased by the locale, because case rules differ between languages.
        weekday->setText(locale.toUpper(locale.toString(day.date(), QStringLiteral("ddd"))));
        weekday->setTextColor(Qt::white);
        weekday->setTextAlignment(kit::TextAlignment::Center);
        weekday->setFont(kit::Font::named(QStringLiteral("HelveticaNeue-Light"), pad ? 24 : 12));
        weekday->setAdjustsFontSizeToFitWidth(true);
        weekday->setMinimumScaleFactor(0.5);
        container->addSubview(weekday);

        addSubview(container);
        // Holds the circle and not its container, so the weekday stays still while the circle
        // bounces.
        bubbles_.append(circle);
    }
}

void DailyLessonBubblesView::startAnimation() { animateBubbleWithIndex(0); }

// Bounces one bubble and schedules the next, until the list ends. The range check also covers an
// empty list, and the second check avoids a last timer with nothing to do.
void DailyLessonBubblesView::animateBubbleWithIndex(int index)
{
    if (index < 0 || index >= bubbles_.size())
        return;
    KVXUtilities::bounce(bubbles_.at(index));
    if (index + 1 >= bubbles_.size())
        return;
    kit::after(kCascadeDelay, [this, index] { animateBubbleWithIndex(index + 1); }, this);
}
