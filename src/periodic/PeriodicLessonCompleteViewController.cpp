/*
 * Builds the result screen after a daily or weekly lesson and runs its timed sequence. loadView
 * lays out the seven-day row, the rating and the hidden weekly popup; viewDidLoad then fixes the
 * lesson type and connects the delegate and the rating; viewDidAppear fills in the texts and
 * begins the word cloud's entrance, whose end starts the sequence. Two members link the stages:
 * completedDayCircle_, built at scale zero and bounced in later, and storedAttempt_, which takes
 * the rating until Continue hands it over. periodicLessonType_ is still the default 0 while
 * loadView runs.
 */
#include "periodic/PeriodicLessonCompleteViewController.h"

#include "periodic/PeriodicLessonController.h"
#include "progress/LearningUnitLog.h"
#include "server/UserManager.h"
#include "shell/ControllerManager.h"
#include "speech/AudioMng.h"
#include "store/MultiLang.h"
#include "store/Util.h"
#include "toolkit/controls/ButtonKVXUtilities.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewKVXUtilities.h"

#include "kit/controls/RatingView.h"
#include "kit/foundation/Clock.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/Device.h"
#include "kit/images/ImageView.h"
#include "kit/layers/Layer.h"
#include "kit/scrolling/ScrollView.h"
#include "kit/text/Font.h"
#include "kit/text/Label.h"

namespace {

// The row's spacing divides by 6, the gaps between seven columns, so a change here needs that
// divisor changed with it.
constexpr int kDays = 7;
// Brain-map screen sources of the two lesson types.
constexpr int kCompleteSourceDaily = 2;
constexpr int kCompleteSourceWeekly = 3;

const QColor kDoneGreen(76, 218, 100);
const QColor kMissedRed(193, 81, 40);
// A day before the learner's first day: nothing was missed then.
const QColor kBeforeTheStart(255, 255, 255, 51);

// The corner radii 35 and 18 are half of the row's diameters 70 and 36. A frame of another size
// would come out as a rounded square.
kit::View *createCircleWithColor(const QColor &colour, const QRectF &frame)
{
    auto *circle = new kit::View(frame);
    circle->setBackgroundColor(colour);
    circle->layer()->setCornerRadius(IOUtilitiesGlobals::isPad() ? 35 : 18);
    return circle;
}

kit::ImageView *createImageWithIcon(const QString &name, const QRectF &frame)
{
    auto *image = new kit::ImageView(kit::Image::named(Util::getImageByDevice(name)));
    image->setFrame(frame);
    return image;
}

// The label starts without text, as viewDidAppear writes it. A long translation may shrink to half
// the font size to fit the frame.
kit::Label *addCaption(kit::View *parent, const QRectF &frame, double size)
{
    auto *label = new kit::Label(frame);
    label->setFont(KVXUtilities::regularFontWithSize(size));
    label->setTextColor(Qt::white);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setAdjustsFontSizeToFitWidth(true);
    label->setMinimumScaleFactor(0.5);
    parent->addSubview(label);
    return label;
}

// Compares calendar days in local time, so ten past midnight and ten to midnight of one day match.
// An invalid date matches nothing, not even another invalid one.
bool isSameDay(const QDateTime &a, const QDateTime &b) { return a.isValid() && b.isValid() && a.toLocalTime().date() == b.toLocalTime().date(); }

} // namespace

PeriodicLessonCompleteViewController::PeriodicLessonCompleteViewController()
    : periodicLessonController_(std::make_unique<PeriodicLessonController>())
{
}

PeriodicLessonCompleteViewController::~PeriodicLessonCompleteViewController()
{
    // A fetch still under way must not reach a screen that is going.
    periodicLessonController_->setDelegate(nullptr);
}

// For a lesson on a Sunday this is the Monday six days earlier. Callers that build a week key from
// it need a valid lesson date first, as offersWeeklyLesson checks.
QDateTime PeriodicLessonCompleteViewController::weekFirstDay() const
{
    if (!periodicLessonDate_.isValid())
        return QDateTime();
    return PeriodicLessonController::firstDayOfWeek(periodicLessonDate_);
}

// ---- Building the screen ----

void PeriodicLessonCompleteViewController::loadView()
{
    SuperViewController::loadView();
    // The callback puts this screen's two sections into the shared layout. Each takes the y where
    // it may begin and returns the y where the next one may.
    buildResultViews({}, [this](kit::View *content, double y, double width) {
        y = addLessonsProgress(content, y, width);
        return addRating(content, y, width);
    });
    // Built after the result views, so that the popup and its dark backdrop are added on top of
    // them.
    buildWeeklyPopup();
}

// Needs periodicLessonDate_ to be set before the view loads, because the circle to bounce in is
// picked here. The lesson's completion has to be stored by then too, or its day would be drawn as
// missed.
double PeriodicLessonCompleteViewController::addLessonsProgress(kit::View *content, double y, double width)
{
    const bool pad = IOUtilitiesGlobals::isPad();
    const ResultLayout m = resultLayout();
    const double top = pad ? 90 : 45;
    const double columnHeight = pad ? 120 : 50;
    viewProgressContainer_ = new kit::View(QRectF(0, y, width, top + columnHeight));
    content->addSubview(viewProgressContainer_);
    labelProgressHeader_ = addCaption(viewProgressContainer_, QRectF(m.side, 0, width - 2 * m.side, top), m.captionFont);

    // Today is the last of the seven days; a day the query left out takes the day before's place.
    const QMap<QDateTime, bool> latest = PeriodicLessonController::getLatestCompletedLessons();
    // QMap keeps its keys sorted, so the dates come oldest first without a sort of their own.
    const QList<QDateTime> dates = latest.keys();
    const int d = pad ? 70 : 36;
    const int first = pad ? 80 : 10;
    // Spreads the columns evenly between the two margins. With a width of 320 on a phone: 320 - 20
    // - 252 leaves 48, so 8 per gap and a step of 44; the last column starts at 274 and ends at
    // 310, 10 short of the edge. The gap is rounded down to whole points, so the right margin may
    // be slightly wider.
    const int step = int((width - 2 * first - kDays * d) / 6) + d;
    const QLocale locale = MultiLang::motherLanguageLocale();
    const QDate firstDay = UserManager::sharedManager().getFirstLearningDay();
    // Start values in case even the first day is left out: the columns then show today as not
    // done.
    QDateTime day = kit::Clock::shared().currentDateTime();
    bool done = false;
    for (int i = 0; i < kDays; ++i) {
        if (i < dates.size()) {
            day = dates.at(i);
            done = latest.value(day);
        } else {
            QVariantList list;
            for (const QDateTime &date : dates)
                list << date;
            Util::logFlurryEventFromMethod(QStringLiteral("addLessonsProgress"), Util::Reporter(this), i, list);
        }
        auto *column = new kit::View(QRectF(first + i * step, top, d, columnHeight));
        viewProgressContainer_->addSubview(column);
        // Only the first match counts. A repeated day would match again, and completedDayCircle_
        // would then move to the later column while the earlier circle stayed at scale zero.
        const bool lessonDay = isSameDay(day, periodicLessonDate_) && !completedDayCircle_;
        if (lessonDay) {
            // Where the lesson's day comes in during the sequence.
            kit::View *place = createCircleWithColor(QColor(0, 0, 0, 51), QRectF(0, 0, d, d));
            column->addSubview(place);
        }
        // A day before the learner's first day was not missed: no cross.
        const bool beforeTheStart = !done && firstDay.isValid() && day.toLocalTime().date() < firstDay;
        // Completion wins over the start date: a day done before the first learning day is still
        // green with a check, since beforeTheStart requires the day not to be done.
        kit::View *circle = createCircleWithColor(done ? kDoneGreen : beforeTheStart ? kBeforeTheStart : kMissedRed, QRectF(0, 0, d, d));
        if (!beforeTheStart)
            circle->addSubview(createImageWithIcon(done ? QStringLiteral("daily_check") : QStringLiteral("daily_cross"),
                                                   pad ? QRectF(15, 15, 40, 40) : QRectF(8, 8, 20, 20)));
        column->addSubview(circle);
        dayCircles_ << circle;
        if (lessonDay) {
            completedDayCircle_ = circle;
            // At scale zero the circle can't be seen and only the dark disc beneath it marks the
            // place. The bounce step of the result sequence brings it in.
            circle->setTransform(QTransform::fromScale(0, 0));
        }

        auto *weekday = new kit::Label(QRectF(0, pad ? 90 : 36, d, pad ? 40 : 20));
        weekday->setText(locale.toUpper(locale.toString(day.toLocalTime().date(), QStringLiteral("ddd"))));
        weekday->setTextColor(Qt::white);
        weekday->setTextAlignment(kit::TextAlignment::Center);
        weekday->setFont(KVXUtilities::lightFontWithSize(pad ? 24 : 12));
        weekday->setAdjustsFontSizeToFitWidth(true);
        weekday->setMinimumScaleFactor(0.5);
        column->addSubview(weekday);
    }
    return y + top + columnHeight + m.gap;
}

// The 1.3 leaves room between the stars: on a phone five stars of 30 take 195 points, which in a
// width of 320 begin at 62.5.
double PeriodicLessonCompleteViewController::addRating(kit::View *content, double y, double width)
{
    const ResultLayout m = resultLayout();
    labelRatingHeader_ = addCaption(content, QRectF(m.side, y, width - 2 * m.side, m.captionFont * 1.5), m.captionFont);
    y += m.captionFont * 1.5 + m.gap / 2;
    const double star = IOUtilitiesGlobals::getValueByDeviceForPad(44, 30);
    const double stars = 5 * star * 1.3;
    viewRating_ = new kit::RatingView(QRectF((width - stars) / 2, y, stars, star));
    content->addSubview(viewRating_);
    return y + star + m.gap;
}

void PeriodicLessonCompleteViewController::viewDidLoad()
{
    LessonCompleteViewController::viewDidLoad();
    ControllerManager &manager = ControllerManager::sharedManager();
    // Kept as a copy of the manager's type, so that the screen goes on answering for the lesson it
    // shows. The reminder, the learned texts and the weekly offer all depend on it, so it is read
    // before them.
    periodicLessonType_ = manager.periodicLessonType();
    periodicLessonController_->setDelegate(this);

    view()->setFrame(QRectF(QPointF(), kit::Device::screenSize()));
    // scrollToBottom later works out its target from this content size.
    scrollView_->setContentSize(viewScrollViewContent_->bounds().size());
    // Touches come back at the end of the sequence.
    scrollView_->setUserInteractionEnabled(false);
    imageViewBackground_->setImage(getImageForCategory(QStringLiteral("lesson_background_1.jpg")));

    viewRating_->setEmptyImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("rater_star_off"))));
    viewRating_->setFullImage(kit::Image::named(Util::getImageByDevice(QStringLiteral("rater_star_on"))));
    viewRating_->setImageContentMode(kit::View::ContentMode::ScaleAspectFill);
    viewRating_->setMaxRating(5);
    viewRating_->setMinRating(1);
    viewRating_->setHalfRatings(true);
    viewRating_->setEditable(true);
    // Each change is saved at once. After Continue has handed the attempt over, storedAttempt_ is
    // null and further changes are ignored.
    viewRating_->setRatingChangedHandler([this](double rating) {
        if (!storedAttempt_)
            return;
        storedAttempt_->setRating(rating);
        storedAttempt_->saveObject();
    });

    moveReminderAfterTodaysLesson();

    learnedTextResources_ = Util::addLearnedTextResourcesFromPeriodicLessonWithId(getLessonId(), periodicLessonType_).value_or(QVariantMap());
    // Type 1 is weekly; every other value is shown as daily.
    setUpResultSections(periodicLessonType_ == 1 ? kCompleteSourceWeekly : kCompleteSourceDaily);
}

// Acts only on a daily lesson dated today. Making up Monday's lesson on Wednesday leaves
// Wednesday's reminder as it is.
void PeriodicLessonCompleteViewController::moveReminderAfterTodaysLesson()
{
    if (periodicLessonType_ != 0 || !isSameDay(periodicLessonDate_, kit::Clock::shared().currentDateTime()))
        return;
    // The reminder would fire later today for a lesson already done: the next one comes tomorrow.
    // A learner who turned reminders off gets none.
    if (!Util::isLocalNotificationsEnabled())
        return;
    Util::setLocalNotificationsDayOffset(1);
    Util::scheduleLocalNotifications();
}

void PeriodicLessonCompleteViewController::viewDidAppear(bool animated)
{
    LessonCompleteViewController::viewDidAppear(animated);
    // A presentation cut short by the window closing still ends its appearance: the views are gone.
    if (!isViewLoaded())
        return;
    // The end of this entrance calls wordButtonsEntranceAnimationDidFinish, which sets the result
    // sequence going. The texts below are written again on every later appearance, which does no
    // harm as they are simply replaced.
    startWordButtonsAnimationLater();
    writeResultTexts(QStringLiteral("LESSON_COMPLETED"));
    labelProgressHeader_->setText(MultiLang::localizedStringForKey(QStringLiteral("DAILY_LESSON_PROGRESS")));
    labelRatingHeader_->setText(MultiLang::localizedStringForKey(QStringLiteral("DAILY_LESSON_RATE")));
    labelWeeklyTitle_->setText(MultiLang::localizedStringForKey(QStringLiteral("WEEKLY_READY_TITLE")));
    labelWeeklySubtitle_->setText(MultiLang::localizedStringForKey(QStringLiteral("WEEKLY_READY_SUBTITLE")));
    labelWeeklyReady_->setText(MultiLang::localizedStringForKey(QStringLiteral("WEEKLY_LESSON_READY")));
    KVXUtilities::setNormalLocalizedText(buttonWeeklyLessonAvailableStart_, QStringLiteral("CATEGORY_LESSON_START"));
    KVXUtilities::setNormalLocalizedText(buttonWeeklyLessonAvailableContinueLater_, QStringLiteral("WEEKLY_READY_LATER"));
}

// ---- The result sequence ----

void PeriodicLessonCompleteViewController::wordButtonsEntranceAnimationDidFinish()
{
    // The call can come both from the words having flown in and from the learner leaving the
    // cloud; this check decides whether the sequence may start.
    if (!takeResultSequenceStart())
        return;
    // The attempt was stored when the lesson ended; the learner can rate only once the sequence
    // has given the content its touches back, so it is sent when the learner goes on, with the
    // rating given by then.
    showProgressDeltas();
    AudioMng::sharedInstance().playSoundEffect(QStringLiteral("end_lesson_win.mp3"));

    // The steps run later, when the views may be gone, so the circle is held through a QPointer.
    // It is also null when the lesson's day is not among the seven; that step then does nothing
    // and the rest go on.
    QPointer<kit::View> circle = completedDayCircle_;
    // The order matters at the end: the content scrolls down before the chart starts, and the last
    // step gives back the touches that viewDidLoad switched off. The scroll target is the content
    // height less the visible height, so 1400 points of content in a view of 568 scroll to 832.
    runResultSteps(kStepDelay, {[this] { fillXpBar(); }, [this] { startStreakBubbles(); }, [this] { animateProgressRings(); },
                                [circle] {
                                    if (circle)
                                        KVXUtilities::bounce(circle);
                                },
                                [this] { scrollToBottom(QPointF(0, scrollView_->contentSize().height() - scrollView_->bounds().height())); },
                                [this] { startHistoryChartThenTouches(); }});
}
