/*
 * Draws one week as a card, with its number and dates, a circle for each day and an icon for the
 * weekly lesson, and handles its selection. The frame, first day and controller must be set before
 * buildView(), which creates the subviews, places the week relative to now, reads what is
 * completed and then calls updateCard(). The circles are filled in before the icon, because that
 * pass also works out whether all seven days are done, which the icon needs. Selection comes last
 * and goes through the container, which holds the selected card.
 */
#include "periodic/WeeklyLessonCardView.h"

#include "periodic/PeriodicLessonController.h"
#include "periodic/WeeklyLessonsViewController.h"
#include "server/UserManager.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/foundation/DateKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/animation/BasicAnimation.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/Device.h"
#include "kit/images/Image.h"
#include "kit/images/ImageView.h"
#include "kit/text/Label.h"

#include <algorithm>

namespace {

constexpr int kCardDays = 7;
const QColor kCardColor(95, 84, 101);

QDateTime midnightOf(const QDate &date) { return QDateTime(date, QTime(0, 0)); }

kit::Label *makeLabel(kit::View *parent)
{
    auto *label = new kit::Label();
    label->setTextColor(Qt::white);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.6);
    parent->addSubview(label);
    return label;
}

} // namespace

WeeklyLessonCardView::WeeklyLessonCardView() = default;

WeeklyLessonCardView::~WeeklyLessonCardView() = default;

WeeklyLessonsViewController *WeeklyLessonCardView::weeklyLessonsViewController() const { return weeklyLessonsViewController_; }

WeeklyLessonCardView *WeeklyLessonCardView::card()
{
    auto *card = new WeeklyLessonCardView();
    card->setFrame(QRectF(0, 0, IOUtilitiesGlobals::getValueByDeviceForPad(247, 166, 139),
                          IOUtilitiesGlobals::getValueByDeviceForPad(117, 72, 62)));
    return card;
}

// Measures everything from bounds(), so the frame must be final before this runs. A second call
// would add a second set of subviews on top of the first.
void WeeklyLessonCardView::buildSubviews()
{
    const bool pad = kit::Device::isPad();
    const double width = bounds().width();
    const double height = bounds().height();
    const double inset = pad ? 12 : 7;
    // The second limit lets seven circles fit a narrow card: at width 139 with inset 7, 125 / 7 -
    // 2 is about 15.9, just under the 16 wanted. The step below is then about 18.2, which leaves a
    // gap of some 2.3 between circles.
    const double circle = std::min(pad ? 24.0 : 16.0, (width - 2 * inset) / kCardDays - 2);
    const double icon = pad ? 44 : 30;
    const double iconImage = pad ? 30 : 20;

    setBackgroundColor(kCardColor);

    // Top left: "Week" and its number on one line, the days below; the weekly icon at the right.
    labelWeek_ = makeLabel(this);
    labelWeekNumber_ = makeLabel(this);
    labelWeekDaysInterval_ = makeLabel(this);
    const double titleHeight = pad ? 30 : 20;
    const double weekWidth = pad ? 64 : 40;
    labelWeek_->setFrame(QRectF(inset, inset - 2, weekWidth, titleHeight));
    labelWeekNumber_->setFrame(QRectF(inset + weekWidth, inset - 2, width - 2 * inset - weekWidth - icon, titleHeight));
    labelWeekDaysInterval_->setFrame(QRectF(inset, inset - 2 + titleHeight, width - 2 * inset - icon, pad ? 20 : 14));
    labelWeek_->setFont(KVXUtilities::lightFontWithSize(pad ? 18 : 12));
    labelWeekNumber_->setFont(KVXUtilities::regularFontWithSize(pad ? 26 : 17));
    labelWeekDaysInterval_->setFont(KVXUtilities::lightFontWithSize(pad ? 15 : 10));
    labels_ = {labelWeek_, labelWeekNumber_, labelWeekDaysInterval_};

    viewProgressIconWrapper_ = new kit::View(QRectF(width - inset - icon, inset, icon, icon));
    addSubview(viewProgressIconWrapper_);
    imageViewProgressIcon_ = new kit::ImageView(QRectF((icon - iconImage) / 2, (icon - iconImage) / 2, iconImage, iconImage));
    imageViewProgressIcon_->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    viewProgressIconWrapper_->addSubview(imageViewProgressIcon_);

    // The seven circles spread over the width, along the bottom.
    const double step = (width - 2 * inset - circle) / (kCardDays - 1);
    const double y = height - inset - circle;
    for (int i = 0; i < kCardDays; ++i) {
        auto *circleView = new kit::ImageView(QRectF(inset + i * step, y, circle, circle));
        circleView->setContentMode(kit::View::ContentMode::ScaleAspectFit);
        addSubview(circleView);
        imageViewsDailyLessonCircle_ << circleView;
    }
}

void WeeklyLessonCardView::buildView()
{
    periodicLessonController_ = std::make_unique<PeriodicLessonController>();
    buildSubviews();
    IOUtilities::setTapAction(this, [this](kit::GestureRecognizer &) { onCardTap(); });
    layer()->setCornerRadius(IOUtilitiesGlobals::getValueByDeviceForPad(8, 4));
    setClipsToBounds(true);
    IOUtilities::setRounded(viewProgressIconWrapper_);
    viewProgressIconWrapper_->setClipsToBounds(true);

    const QDateTime now = kit::Clock::shared().currentDateTime();
    // The order of the tests counts: a week before the anchor stays BeforeAnchor whatever today
    // is, and Current is only tried for a first day already begun. On a Wednesday after the
    // anchor, this week's card is Current, next week's Future and last week's Past.
    if (firstDayDate_ < WeeklyLessonsViewController::anchorDate())
        cardState_ = BeforeAnchor;
    else if (firstDayDate_ > now)
        cardState_ = Future;
    else if (PeriodicLessonController::isSameWeek(firstDayDate_, now))
        cardState_ = Current;
    else
        cardState_ = Past;

    labelWeek_->setText(MultiLang::localizedStringForKey(QStringLiteral("WEEKLY_LESSON_WEEK")));
    // The number follows the word, whatever its length in the mother language.
    const QRectF title = labelWeek_->frame().united(labelWeekNumber_->frame());
    // Measured after the text is set, and limited to half the line so that a long word leaves room
    // for the number. With a line of 100, a word of 35 and a space of 5, the number starts at 40
    // and gets 60.
    const double wordWidth = std::min(labelWeek_->sizeThatFits(title.size()).width(), title.width() / 2);
    const double space = IOUtilitiesGlobals::getValueByDeviceForPad(8, 5);
    labelWeek_->setFrame(QRectF(title.left(), title.top(), wordWidth, title.height()));
    labelWeekNumber_->setFrame(QRectF(title.left() + wordWidth + space, title.top(), title.width() - wordWidth - space, title.height()));
    labelWeekNumber_->setText(QString::number(PeriodicLessonController::weekOfYear(firstDayDate_)));
    const QLocale locale = MultiLang::motherLanguageLocale();
    const QDate monday = firstDayDate_.toLocalTime().date();
    labelWeekDaysInterval_->setText(QStringLiteral("%1 - %2").arg(locale.toString(monday, QStringLiteral("MMM d")),
                                                                  locale.toString(monday.addDays(kCardDays - 1), QStringLiteral("MMM d"))));

    isWeeklyLessonCompleted_ =
        periodicLessonController_->isWeeklyLessonCompletedForDate(KVXUtilities::getWeeklyLessonDateString(firstDayDate_));
    firstLearningDay_ = UserManager::sharedManager().getFirstLearningDay();
    updateCard();
}

// A week before the anchor fades the whole card, a future one only its labels; the future week's
// circles and icon get their dimmed color in the two calls below.
void WeeklyLessonCardView::updateCard()
{
    switch (cardState_) {
    case BeforeAnchor:
        setAlpha(0.5);
        break;
    case Future:
        for (kit::Label *label : labels_)
            label->setAlpha(0.5);
        break;
    default:
        break;
    }
    buildDailyLessonCircleViews();
    updateProgressIcon();
    // Last: selecting tells the container's delegate, which may look at the whole card.
    if (cardState_ == Current)
        setSelected(true);
}

void WeeklyLessonCardView::buildDailyLessonCircleViews()
{
    const QDateTime now = kit::Clock::shared().currentDateTime();
    const QDate today = now.toLocalTime().date();
    const QDate monday = firstDayDate_.toLocalTime().date();
    const bool dimmed = cardState_ == BeforeAnchor || cardState_ == Future;
    // Assumed true until a day is found that is not done, so a single gap among the seven days
    // clears it.
    isWeeklyLessonActive_ = true;
    for (int i = 0; i < kCardDays && i < imageViewsDailyLessonCircle_.size(); ++i) {
        const QDate day = monday.addDays(i);
        const bool done = periodicLessonController_->isDailyLessonCompletedForDate(KVXUtilities::getDailyLessonDateString(midnightOf(day)));
        if (!done)
            isWeeklyLessonActive_ = false;
        kit::ImageView *circle = imageViewsDailyLessonCircle_[i];
        // Image and color are both cleared, since each branch below sets just one of them and the
        // other could be left from an earlier pass.
        circle->setImage(kit::Image());
        circle->setBackgroundColor(Qt::transparent);
        const bool beforeTheStart = firstLearningDay_.isValid() && day < firstLearningDay_ && day != today;
        // The first matching test wins. With a first learning day on Wednesday and today Friday of
        // the same week, an undone Monday or Tuesday is dimmed, an undone Wednesday or Thursday
        // gets the cross, an undone Friday is orange, and Saturday and Sunday are dimmed. A done
        // day up to today gets the check, even one before the first learning day.
        if (dimmed || midnightOf(day) > now || (beforeTheStart && !done))
            circle->setBackgroundColor(dimmedColor());
        else if (done)
            circle->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("daily_check_small"))));
        else if (day == today)
            circle->setBackgroundColor(orangeColor());
        else
            circle->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("daily_cross_small"))));
        IOUtilities::setRounded(circle);
        circle->setClipsToBounds(true);
    }
}

void WeeklyLessonCardView::updateProgressIcon()
{
    // A week that ended before the learner started was not failed; a weekly lesson done then still shows.
    const QDate sunday = firstDayDate_.toLocalTime().date().addDays(kCardDays - 1);
    // Compares the week's Sunday, so the week in which the learner started still counts: with a
    // start on Wednesday that Sunday is later, and a missing weekly lesson shows as failed once
    // the week is past.
    const bool beforeTheStart = firstLearningDay_.isValid() && sunday < firstLearningDay_ && !isWeeklyLessonCompleted_;
    // In the current week the icon stays dimmed until all seven daily lessons are done, which is
    // why isWeeklyLessonActive_ must be up to date here.
    const bool shown = (cardState_ == Past && !beforeTheStart) || (cardState_ == Current && isWeeklyLessonActive_);
    if (!shown) {
        viewProgressIconWrapper_->setBackgroundColor(dimmedColor());
        return;
    }
    if (isWeeklyLessonCompleted_) {
        viewProgressIconWrapper_->setBackgroundColor(greenColor());
        imageViewProgressIcon_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("daily_check_week"))));
        return;
    }
    imageViewProgressIcon_->setImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("daily_cross_week"))));
    // Only an uncompleted weekly lesson gets this far: orange while its week is still running, red
    // once the week is past.
    viewProgressIconWrapper_->setBackgroundColor(cardState_ == Current && isWeeklyLessonActive_ ? orangeColor() : redColor());
}

void WeeklyLessonCardView::onCardTap()
{
    if (isEnabled())
        setSelected(true);
}

void WeeklyLessonCardView::setSelected(bool selected)
{
    isSelected_ = selected;
    const double width = selected ? IOUtilitiesGlobals::getValueByDeviceForPad(3, 2) : 0;
    auto fade = kit::BasicAnimation::make(QStringLiteral("borderWidth"));
    fade->setToValue(width);
    fade->setDuration(kSelectionDuration);
    layer()->setBorderColor(Qt::white);
    layer()->addAnimation(fade, QStringLiteral("borderWidth"));
    layer()->setBorderWidth(width);
    // Deselecting ends here, which keeps the previous->setSelected(false) call below from reaching
    // the container and changing its selected card. Without a container only the border changes.
    if (!selected || !weeklyLessonsViewController_)
        return;
    WeeklyLessonCardView *previous = weeklyLessonsViewController_->selectedCardView();
    // A tap on the card already selected skips the deselection, yet still hands the card to the
    // container again.
    if (previous && previous != this)
        previous->setSelected(false);
    weeklyLessonsViewController_->setSelectedCardView(this);
}
