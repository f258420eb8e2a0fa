#pragma once

#include "settings/records/BugReport.h"

#include "kit/controls/Button.h"
#include "kit/images/ImageView.h"
#include "kit/screens/ViewController.h"
#include "kit/text/Label.h"
#include "kit/text/TextView.h"
#include "kit/views/View.h"

#include <QList>
#include <QPointer>
#include <QRectF>
#include <QVariantMap>
#include <optional>

// The popup that reports a problem with an exercise: whether the learner's answer should have been
// accepted, a message, and the picture of the lesson page taken when the flag was tapped. It lies
// over the whole lesson page that opened it; closing fades it out and hides it (it stays in place
// until the page goes). Sending stores the report and hands it to the server client, which deletes
// it once the server has it. Main thread only.
class BugReportViewController : public kit::ViewController, public kit::TextViewDelegate
{
    Q_OBJECT
public:
    static constexpr double kFadeDuration = 0.4;
    static constexpr double kZoomDuration = 0.3;
    static constexpr double kKeyboardMoveDuration = 0.3;

    BugReportViewController() = default;
    ~BugReportViewController() override;

    // A popup for the lesson page whose exercise area is `view`: the popup moves with the keyboard
    // by that area's top, which is how far the page lifts itself while the keyboard is up.
    static std::shared_ptr<BugReportViewController> initOverView(kit::View *view);

    kit::View *lessonView() const { return lessonView_; }
    const std::optional<BugReport> &bugReport() const { return bugReport_; }
    void setBugReport(const BugReport &report) { bugReport_ = report; }

    bool isKeyboardVisible() const { return isKeyboardVisible_; }
    bool keyboardWasVisible() const { return keyboardWasVisible_; }
    QRectF initialScreenshotFrame() const { return initialScreenshotFrame_; }
    QRectF finalScreenshotFrame() const { return finalScreenshotFrame_; }

    void viewDidLoad() override;
    // Added to the lesson page: the entry runs.
    void didMoveToParentViewController(kit::ViewController *parent) override;
    void viewWillDisappear(bool animated) override;

    // Shows the report's picture, fades in over 0.4 s, then the message takes the keyboard.
    void animateEnter();
    // Ends editing, fades out over 0.4 s, then hides the view.
    void animateExit();
    // Send is enabled while the checkbox is ticked or the message is not empty.
    void updateSendButtonState();

    // Actions.
    void onBackgroundTap();
    void onCloseTap();
    void onOptionTap();
    void onScreenshotTap();
    void onSendTap();

    // The keyboard (once per showing and once per hiding).
    void onKeyboardWillShow(const QVariantMap &info);
    void onKeyboardWillHide(const QVariantMap &info);

    // --- The message.
    // Not while the popup closes or is hidden: hiding the view can hand the focus back to the
    // message, which must not bring up the keyboard over the lesson.
    bool textViewShouldBeginEditing(kit::TextView &view) override;
    bool shouldChangeTextInRange(kit::TextView &view, int location, int length, const QString &replacement) override;
    void textViewDidChange(kit::TextView &view) override;

    // Views (tests and screenshots).
    kit::View *viewBackground() const { return viewBackground_; }
    kit::View *viewPopup() const { return viewPopup_; }
    kit::View *viewHeader() const { return viewHeader_; }
    kit::Button *buttonClose() const { return buttonClose_; }
    kit::Label *labelTitle() const { return labelTitle_; }
    kit::View *viewOption() const { return viewOption_; }
    kit::Button *buttonCheckbox() const { return buttonCheckbox_; }
    kit::Label *labelOptionText() const { return labelOptionText_; }
    kit::TextView *textViewMessage() const { return textViewMessage_; }
    kit::ImageView *imageViewScreenshot() const { return imageViewScreenshot_; }
    kit::Button *buttonSend() const { return buttonSend_; }

private:
    // Loading, in this order.
    void buildViews();
    void styleViews();
    void addKeyboardObservers();
    void removeKeyboardObservers();

    // The popup and (unless it fills the screen) the picture move down by `distance`.
    void movePopupBy(double distance);
    bool isScreenshotAtFullSize() const;
    // How far the lesson page lifts itself while the keyboard is up.
    double keyboardOffset() const;

    QPointer<kit::View> lessonView_;
    std::optional<BugReport> bugReport_;
    bool isKeyboardVisible_ = false;
    bool keyboardWasVisible_ = false;
    bool observing_ = false;
    bool closing_ = false;
    QRectF initialScreenshotFrame_;
    QRectF finalScreenshotFrame_;

    QPointer<kit::View> viewBackground_;
    QPointer<kit::View> viewPopup_;
    QPointer<kit::View> viewHeader_;
    QPointer<kit::Button> buttonClose_;
    QPointer<kit::Label> labelTitle_;
    QPointer<kit::View> viewOption_;
    QPointer<kit::Button> buttonCheckbox_;
    QPointer<kit::Label> labelOptionText_;
    QPointer<kit::TextView> textViewMessage_;
    QPointer<kit::ImageView> imageViewScreenshot_;
    QPointer<kit::Button> buttonSend_;
    QList<QPointer<kit::Button>> buttonsFontRegular_;
};
