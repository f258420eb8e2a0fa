// The reminder screen: its views, built in code per device (the header, the caption, the switch
// row, the time section and the text shown while reminders are off), and what the switch, the
// picker and the return to the app do with Util's daily reminder.

#include "settings/NotificationsViewController.h"

#include "settings/SettingsTitleBar.h"
#include "settings/TargetLanguageSwitch.h"
#include "store/MultiLang.h"
#include "store/ScreenResources.h"
#include "store/Util.h"
#include "toolkit/foundation/IOUtilitiesGlobals.h"
#include "toolkit/graphics/ColorKVXUtilities.h"
#include "toolkit/graphics/FontKVXUtilities.h"

#include "kit/foundation/Device.h"
#include "kit/foundation/DispatchQueue.h"
#include "kit/foundation/NotificationCenter.h"
#include "kit/images/Image.h"
#include "kit/layers/Layer.h"
#include "kit/screens/Application.h"

#include <QDebug>
#include <algorithm>

namespace {

const QColor kRow(255, 255, 255, 10);

// Where things sit, per device.
struct ReminderMetrics
{
    double header;
    double captionGap;  // between the header and the caption
    double caption;     // the caption's height
    double rowGap;      // between the caption and the switch row
    double row;         // the switch row's height
    double icon;        // the clock icon's side
    double inset;       // the side margins
    double sectionGap;  // between the switch row and the time section
    double titleFont;
    double captionFont;
    double stateFont;
    double inactiveFont;

    static ReminderMetrics forDevice()
    {
        if (IOUtilitiesGlobals::isPad())
            return {60, 48, 40, 24, 84, 44, 60, 48, 28, 28, 24, 24};
        if (IOUtilitiesGlobals::isPhone4())
            return {44, 14, 26, 10, 56, 30, 16, 14, 20, 18, 17, 16};
        return {44, 28, 30, 16, 64, 32, 20, 28, 20, 20, 18, 17};
    }
};

kit::Label *makeReminderLabel(kit::View *parent, const QRectF &frame, const QFont &font)
{
    auto *label = new kit::Label(frame);
    label->setFont(font);
    label->setTextColor(Qt::white);
    parent->addSubview(label);
    return label;
}

using ScreenResources::text;

} // namespace

NotificationsViewController::NotificationsViewController() = default;

NotificationsViewController::~NotificationsViewController() { stopObservingActivation(); }

void NotificationsViewController::loadView()
{
    // The view is as high as the screen.
    auto *root = new kit::View(QRectF(QPointF(), kit::Device::screenSize()));
    root->setBackgroundColor(SettingsTitleBar::screenColor());
    root->setClipsToBounds(true);
    setView(root);
    imageViewBackground_ = root;

    const ReminderMetrics m = ReminderMetrics::forDevice();
    const double width = root->bounds().width();
    loadHeader(m.header);

    const double captionTop = m.header + m.captionGap;
    labelHeaderText_ = makeReminderLabel(root, QRectF(m.inset, captionTop, width - 2 * m.inset, m.caption), KVXUtilities::lightFontWithSize(m.captionFont));
    labelHeaderText_->setTextAlignment(kit::TextAlignment::Center);
    labelHeaderText_->setAdjustsFontSizeToFitWidth(true);
    labelHeaderText_->setMinimumScaleFactor(0.6);

    // The switch row: the clock, the state text and the switch at the trailing edge.
    auto *wrapper = new kit::View(QRectF(0, captionTop + m.caption + m.rowGap, width, m.row));
    wrapper->setBackgroundColor(kRow);
    root->addSubview(wrapper);
    viewSwitchWrapper_ = wrapper;
    auto *clock = new kit::ImageView(kit::Image::named(QStringLiteral("feature_clock")));
    clock->setContentMode(kit::View::ContentMode::ScaleAspectFit);
    clock->setFrame(QRectF(m.inset, (m.row - m.icon) / 2, m.icon, m.icon));
    wrapper->addSubview(clock);
    imageViewClockIcon_ = clock;
    auto *toggle = new kit::Switch(QRectF(width - m.inset - kit::Switch::kWidth, (m.row - kit::Switch::kHeight) / 2, 0, 0));
    wrapper->addSubview(toggle);
    switchNotificationsState_ = toggle;
    const double stateLeft = clock->frame().right() + 12;
    labelStateText_ = makeReminderLabel(wrapper, QRectF(stateLeft, 0, toggle->frame().left() - 12 - stateLeft, m.row),
                                KVXUtilities::lightFontWithSize(m.stateFont));
    labelStateText_->setAdjustsFontSizeToFitWidth(true);
    labelStateText_->setMinimumScaleFactor(0.6);
    auto *separator = new kit::View(QRectF(0, m.row - 1, width, 1));
    separator->setBackgroundColor(SettingsTitleBar::separatorColor());
    wrapper->addSubview(separator);

    // The time section and the inactive text share the space below the row; one shows at a time.
    const double sectionTop = wrapper->frame().bottom() + m.sectionGap;
    const double pickerWidth = std::min(width - 2 * m.inset, 320.0);
    auto *section = new kit::View(QRectF((width - pickerWidth) / 2, sectionTop, pickerWidth, kit::DatePicker::kHeight));
    section->setBackgroundColor(Qt::white);
    section->setClipsToBounds(true);
    section->layer()->setCornerRadius(10);
    root->addSubview(section);
    viewNotificationsTime_ = section;
    auto *picker = new kit::DatePicker(QRectF(QPointF(), section->bounds().size()));
    section->addSubview(picker);
    datePickerNotificationsTime_ = picker;

    labelInactiveText_ = makeReminderLabel(root, QRectF(m.inset, sectionTop, width - 2 * m.inset, 3 * m.inactiveFont * 1.4),
                                   KVXUtilities::lightFontWithSize(m.inactiveFont));
    labelInactiveText_->setTextAlignment(kit::TextAlignment::Center);
    labelInactiveText_->setNumberOfLines(0);
}

void NotificationsViewController::loadHeader(double header)
{
    const ReminderMetrics m = ReminderMetrics::forDevice();
    const SettingsTitleBar bar = SettingsTitleBar::make(view(), header, QStringLiteral("back_white"), KVXUtilities::regularFontWithSize(m.titleFont),
                                                        this, [this] { onCloseClick(); });
    buttonBack_ = bar.button;
    labelTitle_ = bar.title;
    imageViewSeparator_ = bar.separator;
}

void NotificationsViewController::viewDidLoad()
{
    kit::ViewController::viewDidLoad();
    labelTitle_->setText(text("SETTING_NOTIFICATIONS"));
    labelHeaderText_->setText(text("DAILY_LESSON_SET_REMINDER"));
    labelInactiveText_->setText(text("DAILY_LESSON_DISABLED_REMINDER"));
    // The state text names what the switch would do next: "off" while it is on.
    activeStateText_ = text("DAILY_LESSON_REMINDERS_OFF");
    inactiveStateText_ = text("DAILY_LESSON_REMINDERS_ON");

    kit::Switch *toggle = switchNotificationsState_;
    toggle->setOn(Util::isLocalNotificationsEnabled());
    toggle->setOnTintColor(KVXUtilities::getVeryDarkGreenColor());
    toggle->layer()->setCornerRadius(16);
    toggle->addTarget(this, [this](kit::Control *) { onSwitchTap(); }, kit::Control::ValueChanged);

    datePickerNotificationsTime_->setDate(Util::getLocalNotificationsTime());
    datePickerNotificationsTime_->addTarget(this, [this](kit::Control *) { onTimeChange(); }, kit::Control::ValueChanged);

    // What shows matches the switch from the first frame.
    if (toggle->isOn()) {
        fadeOutView(labelInactiveText_, 0);
        fadeInView(viewNotificationsTime_, 0);
        labelStateText_->setText(activeStateText_);
    } else {
        fadeOutView(viewNotificationsTime_, 0);
        fadeInView(labelInactiveText_, 0);
        labelStateText_->setText(inactiveStateText_);
    }

    kit::NotificationCenter::defaultCenter().addObserver(this, kit::Application::didBecomeActiveNotification(),
                                                         [this](const kit::Notification &) { applicationDidBecomeActive(); });
    observingActivation_ = true;
}

// ---- Actions ----

void NotificationsViewController::onSwitchTap()
{
    if (switchNotificationsState_->isOn()) {
        offForMissingPermission_ = false;
        fadeOutView(labelInactiveText_, kFadeDuration);
        fadeInView(viewNotificationsTime_, kFadeDuration);
        labelStateText_->setText(activeStateText_);
        if (Util::shouldRequestNotificationsPermissions()) {
            // The answer may come from another thread: the switch is touched on the main queue only.
            QPointer<NotificationsViewController> self(this);
            Util::showNotificationsRequestAlertIn([self](bool enabled) {
                kit::DispatchQueue::main().async([self, enabled] {
                    if (self)
                        self->permissionAnswered(enabled);
                });
            });
        } else {
            Util::scheduleLocalNotifications();
            Util::setLocalNotificationsEnabled(true);
        }
    } else {
        offForMissingPermission_ = turningOffForPermission_;
        fadeOutView(viewNotificationsTime_, kFadeDuration);
        fadeInView(labelInactiveText_, kFadeDuration);
        labelStateText_->setText(inactiveStateText_);
        Util::removeLocalNotifications();
        Util::setLocalNotificationsEnabled(false);
    }
    turningOffForPermission_ = false;
    qInfo("NOTIFICATIONS: isLocalNotificationsEnabled: %d", int(Util::isLocalNotificationsEnabled()));
    qInfo("NOTIFICATIONS: isLocalNotificationsScheduled: %d", int(Util::isLocalNotificationsScheduled()));
}

void NotificationsViewController::permissionAnswered(bool enabled)
{
    // Declined: the switch goes back off, and remembers why.
    setSwitchOnAndNotify(enabled, !enabled);
}

void NotificationsViewController::onTimeChange()
{
    const QDateTime picked = datePickerNotificationsTime_->date();
    qInfo().noquote() << QStringLiteral("NOTIFICATIONS: onTimeChange: %1").arg(picked.toString(Qt::ISODate));
    Util::setLocalNotificationsTime(picked);
    // Today's lesson is done: the first reminder is tomorrow's.
    if (TargetLanguageSwitch::isTodaysDailyLessonCompleted())
        Util::setLocalNotificationsDayOffset(1);
    Util::scheduleLocalNotifications();
}

void NotificationsViewController::applicationDidBecomeActive()
{
    const bool on = switchNotificationsState_->isOn();
    if (Util::shouldRequestNotificationsPermissions()) {
        if (on)
            setSwitchOnAndNotify(false, true);
    } else if (!on && offForMissingPermission_) {
        // Only a switch the missing permission turned off comes back; the learner's own off stays.
        setSwitchOnAndNotify(true, false);
    }
}

void NotificationsViewController::setSwitchOnAndNotify(bool on, bool forPermission)
{
    switchNotificationsState_->setOn(on, true);
    turningOffForPermission_ = !on && forPermission;
    switchNotificationsState_->sendActionsForControlEvents(kit::Control::ValueChanged);
}

void NotificationsViewController::onCloseClick()
{
    stopObservingActivation();
    dismissViewController(true);
}

void NotificationsViewController::stopObservingActivation()
{
    if (!observingActivation_)
        return;
    kit::NotificationCenter::defaultCenter().removeObserver(this, kit::Application::didBecomeActiveNotification());
    observingActivation_ = false;
}

// ---- Fades ----

void NotificationsViewController::fadeInView(kit::View *view, double duration)
{
    if (!view)
        return;
    view->setHidden(false);
    if (duration > 0) {
        view->setAlpha(0);
        kit::View::animateWithDuration(duration, [view] { view->setAlpha(1); });
    } else {
        view->setAlpha(1);
    }
}

void NotificationsViewController::fadeOutView(kit::View *view, double duration)
{
    if (!view)
        return;
    if (duration > 0) {
        view->setAlpha(1);
        QPointer<kit::View> faded(view);
        kit::View::animateWithDuration(duration, [view] { view->setAlpha(0); }, [faded](bool) {
            // A fade-in that started meanwhile keeps the view.
            if (faded && faded->alpha() == 0)
                faded->setHidden(true);
        });
    } else {
        view->setAlpha(0);
        view->setHidden(true);
    }
}
