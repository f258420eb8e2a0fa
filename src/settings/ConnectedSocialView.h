#pragma once

#include "toolkit/controls/CheckButtonView.h"

#include "kit/controls/Button.h"
#include "kit/text/Label.h"
#include "kit/views/View.h"

#include <QColor>
#include <QPointer>

class ConnectedSocialView;

// What a log-in badge tells the screen that shows it. The operation is optional.
class ConnectedSocialViewDelegate
{
public:
    virtual ~ConnectedSocialViewDelegate() = default;
    // A badge that is not connected yet was tapped.
    virtual void didTapConnectedSocialView(ConnectedSocialView &view) { (void)view; }
};

// One log-in of the account on the profile screen (e-mail, Facebook or Google): a round button in
// the service's colour with its icon, the service's name under it, and a check mark that pops in
// once the log-in is connected. A connected badge stays connected and ignores taps.
//
// Made like a view loaded from a layout: the owner gives the frame and the type, then calls
// awakeFromNib() to build it. Main thread only.
class ConnectedSocialView : public kit::View
{
    Q_OBJECT
public:
    enum Type : int { Email = 0, Facebook = 1, Google = 2 };
    // The check mark's growth when the badge connects.
    static constexpr double kConnectDuration = 0.2;

    explicit ConnectedSocialView(const QRectF &frame = QRectF(), int type = Email);
    ~ConnectedSocialView() override;

    // Builds the badge for its type (once; later calls do nothing).
    void awakeFromNib();
    void commonInit();

    int connectedSocialViewType() const { return type_; }
    void setConnectedSocialViewType(int type) { type_ = type; }
    bool isConnected() const { return connected_; }
    // Only the change to connected does something: the badge then shows it (`connect`).
    void setConnected(bool connected);
    void connect();
    // The button's action: the delegate hears of a tap on a badge that is not connected.
    void onTap();

    // Not owned; the screen clears it before it goes.
    ConnectedSocialViewDelegate *delegate() const { return delegate_; }
    void setDelegate(ConnectedSocialViewDelegate *delegate) { delegate_ = delegate; }

    // 50 points on phones, 70 on pads.
    static double mainButtonSize();
    // 15 points on phones, 20 on pads.
    static double fontSize();
    // The whole badge's height: the circle and the two-line label under it.
    static double preferredHeight();

    QColor colorMainButton() const { return colorMainButton_; }
    // The icon's image name for the device.
    QString imageMainButton() const { return imageMainButton_; }
    QString statusLabelText() const { return statusLabelText_; }

    kit::View *viewBackground() const { return viewBackground_; }
    kit::Button *buttonMain() const { return buttonMain_; }
    kit::Label *labelStatus() const { return labelStatus_; }
    CheckButtonView *checkButtonView() const { return checkButtonView_; }

private:
    bool built_ = false;
    int type_ = Email;
    bool connected_ = false;
    ConnectedSocialViewDelegate *delegate_ = nullptr;
    QColor colorMainButton_;
    QString imageMainButton_;
    QString statusLabelText_;
    QPointer<kit::View> viewBackground_;
    QPointer<kit::Button> buttonMain_;
    QPointer<kit::Label> labelStatus_;
    QPointer<CheckButtonView> checkButtonView_;
};
