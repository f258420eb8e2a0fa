#pragma once

#include "kit/controls/Button.h"
#include "kit/controls/DatePicker.h"
#include "kit/controls/Switch.h"
#include "kit/images/ImageView.h"
#include "kit/screens/ViewController.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QPointer>
#include <QString>

// The daily-lesson reminder's screen, opened from the settings: a switch turns the reminder on or
// off and, while it is on, a picker chooses its time of day. The reminder itself is Util's (stored
// in the user defaults, scheduled on the local notifications); this screen decides when to call
// it and asks for the permission to notify while that is missing. Each time the app becomes
// active the switch follows the permission: it goes off while the permission is missing, and
// comes back on only when it went off for that reason (a switch the learner turned off stays
// off). Laid out in code per device. Main thread only.
class NotificationsViewController : public kit::ViewController
{
    Q_OBJECT
public:
    // The time section and the inactive text cross-fade over this when the switch moves.
    static constexpr double kFadeDuration = 0.4;

    NotificationsViewController();
    ~NotificationsViewController() override;

    void loadView() override;
    void viewDidLoad() override;

    // --- Actions.
    // The switch's value-changed action (also sent by the screen itself with the permission settled).
    void onSwitchTap();
    // The picker's value-changed action: stores the time and schedules the reminder again.
    void onTimeChange();
    // The app became active: the switch follows the permission.
    void applicationDidBecomeActive();
    // Back: stops observing and dismisses the screen.
    void onCloseClick();

    // Shows the view; above 0 s its opacity goes from 0 to 1 over the duration, else it is 1 at once.
    static void fadeInView(kit::View *view, double duration);
    // Above 0 s the opacity goes from 1 to 0 over the duration and the view is hidden when the fade
    // ends (unless it was faded in again meanwhile); else opacity 0 and hidden at once.
    static void fadeOutView(kit::View *view, double duration);

    // Whether the switch is off because the permission to notify was missing (declined in the
    // app's alert, or taken away outside the app), not by the learner's own choice.
    bool isOffForMissingPermission() const { return offForMissingPermission_; }
    // Whether the screen hears the app become active (from loading until closed by Back).
    bool isObservingActivation() const { return observingActivation_; }

    // --- Views (tests and screenshots).
    kit::Label *labelTitle() const { return labelTitle_; }
    kit::Label *labelHeaderText() const { return labelHeaderText_; }
    kit::Label *labelStateText() const { return labelStateText_; }
    kit::Switch *switchNotificationsState() const { return switchNotificationsState_; }
    kit::View *viewNotificationsTime() const { return viewNotificationsTime_; }
    kit::DatePicker *datePickerNotificationsTime() const { return datePickerNotificationsTime_; }
    kit::Label *labelInactiveText() const { return labelInactiveText_; }
    kit::Button *buttonBack() const { return buttonBack_; }
    QString activeStateText() const { return activeStateText_; }
    QString inactiveStateText() const { return inactiveStateText_; }

private:
    void loadHeader(double header);
    // Sets the switch (animated) and runs its action as if the learner had moved it; `forPermission`
    // marks an off that the missing permission caused.
    void setSwitchOnAndNotify(bool on, bool forPermission);
    // The permission alert's answer, on the main queue.
    void permissionAnswered(bool enabled);
    void stopObservingActivation();

    bool offForMissingPermission_ = false;
    // Set just before the screen itself turns the switch off for the permission.
    bool turningOffForPermission_ = false;
    bool observingActivation_ = false;

    QPointer<kit::View> imageViewBackground_;
    QPointer<kit::Button> buttonBack_;
    QPointer<kit::Label> labelTitle_;
    QPointer<kit::View> imageViewSeparator_;
    QPointer<kit::Label> labelHeaderText_;
    QPointer<kit::View> viewSwitchWrapper_;
    QPointer<kit::ImageView> imageViewClockIcon_;
    QPointer<kit::Label> labelStateText_;
    QPointer<kit::Switch> switchNotificationsState_;
    QPointer<kit::View> viewNotificationsTime_;
    QPointer<kit::DatePicker> datePickerNotificationsTime_;
    QPointer<kit::Label> labelInactiveText_;
    QString activeStateText_;
    QString inactiveStateText_;
};
