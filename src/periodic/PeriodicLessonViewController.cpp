// The popup itself: its views built per device, appearing, the entrance and exit, the tabs and
// their texts, the notifications button and the weekly tab's hint.

#include "periodic/PeriodicLessonViewController.h"
#include "kit/images/ImageView.h"
#include "toolkit/graphics/ImageKVXUtilities.h"

#include "periodic/PeriodicLessonController.h"
#include "periodic/PeriodicLessonLayout.h"
#include "periodic/WeeklyLessonCardView.h"
#include "periodic/WeeklyLessonsViewController.h"
#include "shell/CoachMarkView.h"
#include "shell/HomeScreen.h"
#include "store/MultiLang.h"
#include "store/ScreenResources.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"
#include "toolkit/views/ViewIOUtilities.h"

#include "kit/controls/ActivityIndicatorView.h"
#include "kit/controls/Button.h"
#include "kit/controls/CountdownLabel.h"
#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/Timer.h"
#include "kit/layers/ShapeLayer.h"
#include "kit/text/Label.h"
#include "kit/views/CalendarView.h"
#include "kit/views/View.h"

#include <QDebug>

namespace {

using ScreenResources::text;

// The look every action button of the panels shares.
void styleActionButton(kit::Button *button)
{
    button->setBackgroundColor(KVXUtilities::getVeryDarkGreenColor());
    button->layer()->setShadowRadius(0.5);
    button->layer()->setShadowOpacity(0.3);
    button->layer()->setShadowOffset(QSizeF(0.5, 0.5));
    button->layer()->setShadowColor(Qt::black);
    button->layer()->setCornerRadius(4);
    button->titleLabel()->setFont(KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(28, 20)));
    button->setTitleColor(Qt::white);
}

kit::Label *makeLabel(const QRectF &frame, const QFont &font, int lines = 1)
{
    auto *label = new kit::Label(frame);
    label->setFont(font);
    label->setTextColor(Qt::white);
    label->setTextAlignment(kit::TextAlignment::Center);
    label->setNumberOfLines(lines);
    label->setAdjustsFontSizeToFitWidth(true);
    return label;
}

// Only the bottom corners of a view are round: a mask of that shape.
void roundBottomCorners(kit::View *view, double radius)
{
    const QRectF r = view->bounds();
    QPainterPath path;
    path.moveTo(r.topLeft());
    path.lineTo(r.topRight());
    path.lineTo(r.right(), r.bottom() - radius);
    path.arcTo(QRectF(r.right() - 2 * radius, r.bottom() - 2 * radius, 2 * radius, 2 * radius), 0, -90);
    path.lineTo(r.left() + radius, r.bottom());
    path.arcTo(QRectF(r.left(), r.bottom() - 2 * radius, 2 * radius, 2 * radius), 270, -90);
    path.closeSubpath();
    auto *mask = new kit::ShapeLayer;
    mask->setFrame(r);
    mask->setFillColor(Qt::white);
    mask->setPath(path);
    view->layer()->setMask(mask);
}

} // namespace

PeriodicLessonViewController::PeriodicLessonViewController()
    : periodicLessonController_(std::make_unique<PeriodicLessonController>())
{
}

PeriodicLessonViewController::~PeriodicLessonViewController()
{
    periodicLessonController_->setDelegate(nullptr);
    periodicLessonController_->cancel();
    stopNotificationsJiggle();
    // The views may outlive the screen by a turn: they must not call back into it.
    if (countdown_) {
        countdown_->pause();
        countdown_->setDelegate(nullptr);
    }
    for (kit::CalendarView *calendar : {calendar_.data(), calendarWeek_.data()})
        if (calendar)
            calendar->setDataSource(nullptr);
    if (weeklyLessonsViewController_)
        weeklyLessonsViewController_->setDelegate(nullptr);
}

// ---- Building --------------------------------------------------------------------------------------

void PeriodicLessonViewController::loadView()
{
    const QSizeF screen = kit::Device::screenSize();
    const PeriodicLessonLayout m = PeriodicLessonLayout::forScreen(screen);
    auto *view = new kit::View(QRectF(QPointF(), screen));
    auto *blur = new kit::ImageView(view->bounds());
    blur->setContentMode(kit::View::ContentMode::ScaleAspectFill);
    view->addSubview(blur);
    backgroundBlur_ = blur;
    auto *background = new kit::View(view->bounds());
    background->setBackgroundColor(QColor(0, 0, 0, 110));
    IOUtilities::setTapAction(background, [this](kit::GestureRecognizer &) { animateExit(); });
    view->addSubview(background);
    background_ = background;

    auto *popup = new kit::View(m.popup);
    popup->setBackgroundColor(defaultTabButtonColor());
    view->addSubview(popup);
    popupContainer_ = popup;

    // The upper half: the month calendar (built with its strip once the view has loaded) and the
    // weekly tab's container, filled when that tab is first shown.
    auto *calendarContainer = new kit::View(m.upper);
    popup->addSubview(calendarContainer);
    calendarContainer_ = calendarContainer;
    auto *weeklyContainer = new kit::View(m.upper);
    weeklyContainer->setHidden(true);
    popup->addSubview(weeklyContainer);
    weeklyContainer_ = weeklyContainer;
    auto *indicator = new kit::ActivityIndicatorView(kit::ActivityIndicatorView::Style::White);
    indicator->setCenter(QPointF(m.upper.width() / 2, m.upper.height() / 2));
    indicator->startAnimating();
    weeklyContainer->addSubview(indicator);
    weeklyActivityIndicator_ = indicator;

    auto *lower = new kit::View(m.lower);
    lower->setClipsToBounds(true);
    popup->addSubview(lower);
    lowerContainer_ = lower;
    buildPanels(lower);

    // The tabs along the bottom, each with its separator (shown while the tab is selected).
    const double tabWidth = m.popup.width() / 2;
    auto makeTab = [&](int tab) {
        auto *button = new kit::Button(QRectF(tab * tabWidth, m.popup.height() - m.tabHeight, tabWidth, m.tabHeight));
        button->titleLabel()->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(22, 16)));
        button->setTitleColor(Qt::white);
        button->addTarget(this, [this, tab](kit::Control *) { changeToTab(tab); }, kit::Control::TouchUpInside);
        popup->addSubview(button);
        auto *separator = new kit::View(QRectF(tab * tabWidth + tabWidth * 0.2, m.popup.height() - 3, tabWidth * 0.6, 3));
        separator->setBackgroundColor(PeriodicLessonViewController::todayCircleColor());
        separator->layer()->setCornerRadius(1.5);
        separator->setUserInteractionEnabled(false);
        popup->addSubview(separator);
        return std::pair{button, separator};
    };
    std::tie(buttonDailyTab_, separatorDaily_) = makeTab(0);
    std::tie(buttonWeeklyTab_, separatorWeekly_) = makeTab(1);

    auto *close = new kit::Button(QRectF(m.popup.width() - m.topBar, 0, m.topBar, m.topBar));
    close->setTitle(QStringLiteral("\u2715"));
    close->titleLabel()->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(22, 16)));
    close->setTitleColor(Qt::white);
    close->addTarget(this, [this](kit::Control *) { animateExit(); }, kit::Control::TouchUpInside);
    popup->addSubview(close);
    buttonClose_ = close;

    setupNotificationsButton(popup);
    addMaintenanceControls(popup);
    setView(view);
    buildMonthCalendar();
}

void PeriodicLessonViewController::buildPanels(kit::View *lower)
{
    const PeriodicLessonLayout m = PeriodicLessonLayout::forScreen(kit::Device::screenSize());
    const QRectF bounds = lower->bounds();
    const QFont headerFont = KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(26, 18));
    auto makePanel = [&] {
        auto *panel = new kit::View(bounds);
        panel->setBackgroundColor(defaultTabButtonColor());
        lower->addSubview(panel);
        return panel;
    };
    auto makeButton = [&](kit::View *panel) {
        auto *button = new kit::Button(m.actionButton);
        styleActionButton(button);
        button->addTarget(this, [this](kit::Control *sender) { onStartClick(sender); }, kit::Control::TouchUpInside);
        panel->addSubview(button);
        return button;
    };

    // Start: the header (also shown by the done panel without countdown) and the start button.
    viewStartScreen_ = makePanel();
    buttonStart_ = makeButton(viewStartScreen_);

    // Done: the text around the countdown, or the start header, and the redo button.
    viewCompleteScreen_ = makePanel();
    buttonRedo_ = makeButton(viewCompleteScreen_);
    auto *block = new kit::View(QRectF(0, m.countdownTop, bounds.width(), m.countdownBlockHeight));
    viewCompleteScreen_->addSubview(block);
    viewCompleteScreenText_ = block;
    const double line = m.countdownBlockHeight / 4;
    labelCompletedTextFirst_ = makeLabel(QRectF(10, 0, bounds.width() - 20, line),
                                         KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(20, 14)));
    block->addSubview(labelCompletedTextFirst_);
    auto *countdown = new kit::CountdownLabel(QRectF(10, line, bounds.width() - 20, 2 * line));
    countdown->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(40, 28)));
    countdown->setTextColor(todayCircleColor());
    countdown->setTextAlignment(kit::TextAlignment::Center);
    block->addSubview(countdown);
    countdown_ = countdown;
    labelCompletedTextLast_ = makeLabel(QRectF(10, 3 * line, bounds.width() - 20, line),
                                        KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(18, 12)));
    block->addSubview(labelCompletedTextLast_);

    // Weekly lesson locked: why, the week's days, and the day's start or redo button.
    viewWeeklyLessonInactive_ = makePanel();
    labelWeeklyLessonInactiveText_ = makeLabel(m.inactiveText, KVXUtilities::lightFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(18, 12)), 2);
    viewWeeklyLessonInactive_->addSubview(labelWeeklyLessonInactiveText_);
    auto *weekHolder = new kit::View(m.weekCalendar);
    viewWeeklyLessonInactive_->addSubview(weekHolder);
    weekCalendarHolder_ = weekHolder;
    buttonWeekDailyLessonStart_ = makeButton(viewWeeklyLessonInactive_);
    buttonWeekDailyLessonRedo_ = makeButton(viewWeeklyLessonInactive_);
    buttonWeekDailyLessonRedo_->setHidden(true);

    // The start header sits over the start and done panels, which share its place.
    labelStartHeaderText_ = makeLabel(m.header, headerFont, 2);
    lower->addSubview(labelStartHeaderText_);

    // Loading: over everything else while it is up.
    viewInProgressScreen_ = makePanel();
    labelProgressHeaderText_ = makeLabel(m.header, headerFont, 2);
    viewInProgressScreen_->addSubview(labelProgressHeaderText_);
    auto *bar = new kit::View(m.loadingBar);
    bar->setBackgroundColor(QColor(0, 0, 0, 51));
    viewInProgressScreen_->addSubview(bar);
    loadingBarBackground_ = bar;
    auto *fill = new kit::View(QRectF(0, 0, 0, m.loadingBar.height()));
    fill->setBackgroundColor(KVXUtilities::getGreenColor());
    bar->addSubview(fill);
    loadingBarIndicator_ = fill;
    buttonCancel_ = new kit::Button(m.actionButton);
    styleActionButton(buttonCancel_);
    buttonCancel_->addTarget(this, [this](kit::Control *) { onCancelClick(); }, kit::Control::TouchUpInside);
    viewInProgressScreen_->addSubview(buttonCancel_);
    viewInProgressScreen_->setHidden(true);
    viewCompleteScreen_->setHidden(true);
    viewWeeklyLessonInactive_->setHidden(true);
}

void PeriodicLessonViewController::setupNotificationsButton(kit::View *popup)
{
    const PeriodicLessonLayout m = PeriodicLessonLayout::forScreen(kit::Device::screenSize());
    auto *button = new kit::Button(m.notificationsButton);
    button->setTitle(QStringLiteral("!"));
    button->titleLabel()->setFont(KVXUtilities::regularFontWithSize(IOUtilitiesGlobals::getValueByDeviceForPad(20, 15)));
    button->setTitleColor(Qt::white);
    button->setBackgroundColor(QColor(0x1d, 0x56, 0x9e));
    button->layer()->setCornerRadius(m.notificationsButton.height() / 2);
    button->layer()->setBorderColor(Qt::white);
    button->layer()->setBorderWidth(1);
    button->addTarget(this, [this](kit::Control *) { onNotificationsTap(); }, kit::Control::TouchUpInside);
    popup->addSubview(button);
    buttonNotifications_ = button;
}

void PeriodicLessonViewController::addMaintenanceControls([[maybe_unused]] kit::View *popup)
{
#ifndef NDEBUG
    // Developer tools, small and out of the way at the popup's top left below the calendar bar.
    const PeriodicLessonLayout m = PeriodicLessonLayout::forScreen(kit::Device::screenSize());
    const double size = m.topBar * 0.6;
    const std::pair<const char *, void (PeriodicLessonViewController::*)()> controls[] = {
        {"T", &PeriodicLessonViewController::onTestLessonTap},
        {"L", &PeriodicLessonViewController::onClearLessonsTap},
        {"P", &PeriodicLessonViewController::onClearProgressTap},
    };
    double x = m.popup.width() / 2 - 1.5 * size;
    for (const auto &[title, action] : controls) {
        auto *button = new kit::Button(QRectF(x, m.popup.height() - m.tabHeight - size, size, size));
        button->setTitle(QLatin1String(title));
        button->setTitleColor(QColor(255, 255, 255, 90));
        button->addTarget(this, [this, action](kit::Control *) { (this->*action)(); }, kit::Control::TouchUpInside);
        popup->addSubview(button);
        if (!buttonTestLesson_)
            buttonTestLesson_ = button;
        x += size;
    }
#endif
}

void PeriodicLessonViewController::viewDidLoad()
{
    BaseViewController::viewDidLoad();
    // Invisible until the entrance: the home screen adds the view when the pin is tapped.
    view()->setAlpha(0);
    periodicLessonController_->setDelegate(this);
    countdown_->setTimeFormat(QStringLiteral("HH:mm:ss"));
    countdown_->setDelegate(this);
    const int requested = requestedTab_;
    changeToTab(0);

    kit::View *popup = popupContainer_;
    // The top corners round, the bottom ones belong to the tabs.
    popup->layer()->setCornerRadius(4);
    popup->layer()->setShadowRadius(2);
    popup->layer()->setShadowOpacity(0.4);
    popup->layer()->setShadowColor(Qt::black);
    QPainterPath shadow;
    shadow.addRoundedRect(popup->bounds(), 4, 4);
    popup->layer()->setShadowPath(shadow);
    roundBottomCorners(buttonDailyTab_, 4);
    roundBottomCorners(buttonWeeklyTab_, 4);

    updateTexts();
    loadingBarBackground_->layer()->setCornerRadius(loadingBarBackground_->bounds().height() / 2);
    loadingBarIndicator_->layer()->setCornerRadius(loadingBarBackground_->bounds().height() / 2);
    loadingInProgress_ = false;

    for (kit::Button *button : {buttonPreviousMonth_.data(), buttonToday_.data()}) {
        if (!button)
            continue;
        button->layer()->setCornerRadius(4);
        button->setBackgroundColor(QColor(0, 0, 0, 51));
        button->setContentEdgeInsets(QMarginsF(2, 0, 2, 0));
    }
    buttonNotifications_->setHidden(!Util::shouldRequestNotificationsPermissions());

    weeklyLessonTabCoachMark_ = CoachMark::getCoachMarkById(kWeeklyLessonTabCoachMarkId);
    if (!weeklyLessonTabCoachMark_.done()) {
        coachMarkView_ = CoachMarkView::view();
        view()->addSubview(coachMarkView_);
    }
    if (requested == 1)
        changeToTab(1);
}

// ---- Appearing -------------------------------------------------------------------------------------

void PeriodicLessonViewController::viewWillAppear(bool animated)
{
    BaseViewController::viewWillAppear(animated);
    const QSizeF size = view()->bounds().size();
    popupContainer_->setCenter(QPointF(size.width() / 2, size.height() / 2));
    background_->setFrame(view()->bounds());
    updateTexts();
    buttonNotifications_->setHidden(!Util::shouldRequestNotificationsPermissions());
    if (firstAppear_) {
        firstAppear_ = false;
    } else {
        // A lesson finished meanwhile may have given the learner their first day.
        readFirstLearningDay();
        // The shown tab's state: a week card's state on the daily tab would hide the day's.
        updateScreenStateForCalendarType(currentSelectedTab_ == 1 ? 1 : 0);
        if (currentSelectedTab_ == 1) {
            if (calendarWeek_)
                calendarWeek_->reloadAppearance();
            if (weeklyLessonsViewController_)
                weeklyLessonsViewController_->reloadView();
        } else {
            calendar_->reloadAppearance();
            calendar_->reloadData();
            calendar_->setCurrentDate(calendar_->selectedDate().isValid() ? calendar_->selectedDate() : calendar_->currentDate());
            // A lesson finished meanwhile may have filled a week's ring.
            initCalendarWeeksProgressPages();
        }
    }
    if (calendarWeek_)
        calendarWeek_->setScrollEnabled(false);
}

void PeriodicLessonViewController::viewDidAppear(bool animated)
{
    BaseViewController::viewDidAppear(animated);
    if (!opened_)
        animateEnter();
}

void PeriodicLessonViewController::updateViewsAnimated(bool animated)
{
    BaseViewController::updateViewsAnimated(animated);
    startNotificationsJiggle();
}

void PeriodicLessonViewController::viewWillDisappear(bool animated)
{
    BaseViewController::viewWillDisappear(animated);
    // The popup's timers run only while it is on screen.
    stopNotificationsJiggle();
    if (countdown_)
        countdown_->pause();
}

void PeriodicLessonViewController::updateProgress()
{
    if (firstAppear_)
        return;
    readFirstLearningDay();
    calendar_->reloadData();
    if (calendarWeek_)
        calendarWeek_->reloadData();
    if (weeklyLessonsViewController_)
        weeklyLessonsViewController_->reloadView();
}

// ---- Entering and leaving ----------------------------------------------------------------------------

void PeriodicLessonViewController::frostScreenBehind()
{
    kit::View *behind = view()->superview();
    if (!backgroundBlur_ || !behind)
        return;
    // The screen as it is now, without the popup (still transparent, but left out all the same).
    const bool hidden = view()->isHidden();
    view()->setHidden(true);
    const kit::Image sharp(Util::getScreenshotOfView(behind), kit::Device::scale());
    view()->setHidden(hidden);
    backgroundBlur_->setFrame(view()->bounds());
    backgroundBlur_->setImage(KVXUtilities::blurredImageWithRadius(sharp, 20, QColor(), 1.4));
}

void PeriodicLessonViewController::animateEnter()
{
    if (opened_ || entering_)
        return;
    entering_ = true;
    leaving_ = false;
    onCalendarTodayTap();
    buttonNotifications_->setHidden(!Util::shouldRequestNotificationsPermissions());
    kit::View *root = view();
    frostScreenBehind();
    kit::View *popup = popupContainer_;
    root->setAlpha(0);
    popup->setTransform(QTransform::fromScale(0.9, 0.9));
    QPointer<PeriodicLessonViewController> self(this);
    const double half = kAnimationDuration / 2;
    kit::View::animateWithDuration(half, [root, popup] {
        root->setAlpha(1);
        popup->setTransform(QTransform::fromScale(1.1, 1.1));
    }, [self, popup, half](bool) {
        if (!self || !self->entering_)
            return;
        kit::View::animateWithDuration(half, [popup] { popup->setTransform(QTransform()); }, [self](bool) {
            if (!self || !self->entering_)
                return;
            self->entering_ = false;
            self->opened_ = true;
            if (self->mainViewController_)
                self->mainViewController_->stopPeriodicLessonPinLoadingIndicator();
        });
    });
}

void PeriodicLessonViewController::animateExit()
{
    if (leaving_ || !isViewLoaded() || !view()->superview())
        return;
    leaving_ = true;
    entering_ = false;
    kit::View *root = view();
    QPointer<PeriodicLessonViewController> self(this);
    kit::View::animateWithDuration(kAnimationDuration, 0, kit::AnimationOption::CurveLinear, [root] { root->setAlpha(0); },
                                   [self](bool) {
                                       if (!self || !self->leaving_)
                                           return;
                                       self->leaving_ = false;
                                       kit::View *ownView = self->view();
                                       if (ownView->superview())
                                           ownView->superview()->sendSubviewToBack(ownView);
                                       self->opened_ = false;
                                       self->stopNotificationsJiggle();
                                       self->countdown_->pause();
                                       if (self->mainViewController_)
                                           self->mainViewController_->onPeriodicLessonPinClosed();
                                   });
}

// ---- Tabs ----------------------------------------------------------------------------------------------

void PeriodicLessonViewController::changeToTab(int tab)
{
    tab = tab == 1 ? 1 : 0;
    if (!isViewLoaded()) {
        requestedTab_ = tab;
        return;
    }
    if (tab == currentSelectedTab_ && !weeklyTabPending_)
        return;
    currentSelectedTab_ = tab;
    updateTexts();
    applyTabLook();
    if (tab == 1) {
        if (weeklyContainer_->isHidden()) {
            kit::View::transitionFromView(calendarContainer_, weeklyContainer_, 0.3,
                                          kit::AnimationOption::TransitionCrossDissolve | kit::AnimationOption::ShowHideTransitionViews);
        }
        if (isWeeklyLessonTabLoaded_) {
            weeklyTabPending_ = false;
            updateScreenStateForCalendarType(1);
            return;
        }
        // The container (with its indicator) shows now; the cards are built on a later turn.
        currentSelectedTab_ = 0;
        if (weeklyTabPending_)
            return;
        weeklyTabPending_ = true;
        QPointer<PeriodicLessonViewController> self(this);
        kit::DispatchQueue::background().async([self] {
            kit::DispatchQueue::main().async([self] {
                if (!self || !self->weeklyTabPending_)
                    return;
                self->loadWeeklyLessonTabWithCompletion([self] {
                    if (self && self->weeklyTabPending_)
                        self->changeToTab(1);
                });
            });
        });
        return;
    }
    weeklyTabPending_ = false;
    if (calendarContainer_->isHidden()) {
        kit::View::transitionFromView(weeklyContainer_, calendarContainer_, 0.3,
                                      kit::AnimationOption::TransitionCrossDissolve | kit::AnimationOption::ShowHideTransitionViews);
    }
    updateScreenStateForCalendarType(0);
}

void PeriodicLessonViewController::applyTabLook()
{
    // The selected tab takes the popup's own colour, the other the darker one.
    const bool weekly = currentSelectedTab_ == 1 || weeklyTabPending_;
    buttonDailyTab_->setBackgroundColor(weekly ? selectedTabButtonColor() : defaultTabButtonColor());
    buttonWeeklyTab_->setBackgroundColor(weekly ? defaultTabButtonColor() : selectedTabButtonColor());
    separatorWeekly_->setHidden(!weekly);
    separatorDaily_->setHidden(weekly);
}

void PeriodicLessonViewController::updateTexts()
{
    if (!isViewLoaded())
        return;
    const bool weekly = currentSelectedTab_ == 1;
    buttonDailyTab_->setTitle(text("DAILY_LESSON"));
    buttonWeeklyTab_->setTitle(text("WEEKLY_LESSON"));
    labelProgressHeaderText_->setText(text(weekly ? "WEEKLY_LESSON_PROGRESS" : "DAILY_LESSON_PROGRESS"));
    labelStartHeaderText_->setText(text(weekly ? "WEEKLY_LESSON_READY" : "DAILY_LESSON_READY"));
    if (weekly)
        labelWeeklyLessonInactiveText_->setText(text("WEEKLY_LESSON_ACCESS"));
    labelCompletedTextFirst_->setText(text("DAILY_LESSON_READY_IN_FIRST"));
    const QString last = text("DAILY_LESSON_READY_IN_LAST");
    labelCompletedTextLast_->setText(last);
    // Without a text after it the countdown block stands lower.
    const PeriodicLessonLayout m = PeriodicLessonLayout::forScreen(kit::Device::screenSize());
    QRectF block = viewCompleteScreenText_->frame();
    block.moveTop(last.isEmpty() ? m.countdownTopWithoutLast : m.countdownTop);
    viewCompleteScreenText_->setFrame(block);
    for (kit::Button *button : {buttonStart_.data(), buttonWeekDailyLessonStart_.data()})
        button->setTitle(text("CATEGORY_LESSON_START"));
    buttonCancel_->setTitle(text("MESSAGE_CANCEL"));
    for (kit::Button *button : {buttonRedo_.data(), buttonWeekDailyLessonRedo_.data()})
        button->setTitle(text("MESSAGE_REDO"));
    if (buttonToday_)
        buttonToday_->setTitle(text("Today"));
}

// ---- The notifications button ------------------------------------------------------------------------

void PeriodicLessonViewController::startNotificationsJiggle()
{
    stopNotificationsJiggle();
    QPointer<PeriodicLessonViewController> self(this);
    notificationsInfoButtonTimer_ = kit::Timer::scheduledTimer(kJiggleInterval, true, [self] {
        if (self)
            self->jiggleNotificationsButton();
    }, this);
}

void PeriodicLessonViewController::stopNotificationsJiggle()
{
    if (notificationsInfoButtonTimer_)
        notificationsInfoButtonTimer_->invalidate();
    notificationsInfoButtonTimer_.reset();
}

bool PeriodicLessonViewController::isNotificationsJiggleRunning() const
{
    return notificationsInfoButtonTimer_ && notificationsInfoButtonTimer_->isValid();
}

void PeriodicLessonViewController::jiggleNotificationsButton()
{
    kit::Button *button = buttonNotifications_;
    if (!button || button->isHidden())
        return;
    QTransform left;
    left.rotate(-15);
    QTransform right;
    right.rotate(15);
    QPointer<kit::Button> target(button);
    kit::View::animateWithDuration(0.08, [target, left] { target->setTransform(left); }, [target, right](bool) {
        if (!target)
            return;
        kit::View::animateWithDuration(0.16, [target, right] { target->setTransform(right); }, [target](bool) {
            if (target)
                kit::View::animateWithDuration(0.08, [target] { target->setTransform(QTransform()); });
        });
    });
}

void PeriodicLessonViewController::onNotificationsTap()
{
    QPointer<PeriodicLessonViewController> self(this);
    Util::showNotificationsRequestAlertIn([self](bool) {
        if (self && self->buttonNotifications_)
            self->buttonNotifications_->setHidden(!Util::shouldRequestNotificationsPermissions());
    });
}

// ---- The weekly tab's hint -------------------------------------------------------------------------------

void PeriodicLessonViewController::showCoachMark()
{
    ++coachMarkRequests_;
    if (!opened_ || !coachMarkView_ || weeklyLessonTabCoachMark_.done())
        return;
    CoachMarkView *overlay = coachMarkView_;
    view()->bringSubviewToFront(overlay);
    overlay->setCoachMarkType(CoachMarkView::Tap);
    overlay->setTargetView(buttonWeeklyTab_);
    overlay->setTargetPadding(4);
    overlay->setTargetDescription(text("WEEKLY_LESSON_ACCESS"));
    QPointer<PeriodicLessonViewController> self(this);
    overlay->showWithDelay(kCoachMarkDelay, {}, {}, [self](bool completed) {
        if (!self || !completed)
            return;
        if (self->coachMarkView_)
            self->coachMarkView_->hide();
        self->buttonWeeklyTab_->sendActionsForControlEvents(kit::Control::TouchUpInside);
        self->weeklyLessonTabCoachMark_.setDone(true);
        self->weeklyLessonTabCoachMark_.saveObject();
    });
}

// ---- Maintenance (debug builds) ------------------------------------------------------------------------

void PeriodicLessonViewController::onTestLessonTap() { periodicLessonController_->getLessonWithType(0, QStringLiteral("testLesson")); }

void PeriodicLessonViewController::onClearLessonsTap()
{
    PeriodicLessonController::clearPeriodicLessonTables();
    viewDidAppear(false);
}

void PeriodicLessonViewController::onClearProgressTap() { PeriodicLessonController::clearPeriodicLessonProgress(); }
