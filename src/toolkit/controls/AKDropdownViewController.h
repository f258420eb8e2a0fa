#pragma once

#include "kit/gestures/TapGestureRecognizer.h"
#include "kit/screens/ViewController.h"
#include "kit/views/View.h"

#include <QPointer>

class AKLookupsDelegate;

// Presents its content as a panel that slides down (a 0.4-s spring, damping 1) below an anchor
// view of a host screen, inside a clipping window that keeps `bottomMargin` free below it; a tap
// beside the panel cancels; closing fades the panel out over 0.15 s and takes it out of the host.
// Subclasses give the content and its height. Held by shared_ptr (the host holds it while it is
// shown). Main thread only.
class AKDropdownViewController : public kit::ViewController
{
    Q_OBJECT
public:
    static constexpr double kOpenDuration = 0.4;
    static constexpr double kOpenDamping = 1.0;
    static constexpr double kCloseDuration = 0.15;

    // `host`: the screen the panel is shown in; not kept alive (the host owns what owns the panel).
    explicit AKDropdownViewController(kit::ViewController *host);
    ~AKDropdownViewController() override;

    void viewDidLoad() override;

    AKLookupsDelegate *delegate() const { return delegate_; }
    void setDelegate(AKLookupsDelegate *delegate) { delegate_ = delegate; }
    double topMargin() const { return topMargin_; }
    void setTopMargin(double margin) { topMargin_ = margin; }
    double bottomMargin() const { return bottomMargin_; }
    void setBottomMargin(double margin) { bottomMargin_ = margin; }

    // The sliding content (made on first use) and the clipping window it slides in.
    kit::View *contentView();
    kit::View *maskingView();
    // Under the clipping window while the panel is shown: takes the taps beside it. Null when closed.
    kit::View *dimmingOverlayView() const { return dimmingOverlayView_; }

    // Opens below `anchor`, a view inside the host's view.
    virtual void showDropdownViewBelowView(kit::View *anchor);
    // Closes the panel; nothing happens when it is not open.
    void dismiss();
    // dismiss, then lookupsDidCancel.
    void closeCancel();
    // Opened and not yet dismissed (the closing fade counts as closed).
    bool isShown() const { return shown_; }

    // 320 here; subclasses give their own.
    virtual double contentHeight() const;
    bool isContentFits();
    // Bottom of the window's root view, less the point's y in it, less `bottomMargin`.
    double spaceBelowPoint(const QPointF &pointInMaskingView);

protected:
    // Run inside the opening animation, and after it.
    virtual void contentViewAppearingAction() {}
    virtual void contentViewAppearedAction() {}
    void outsideZoneTapped(kit::GestureRecognizer &tap);
    kit::ViewController *containerViewController() const { return containerViewController_; }

private:
    void setupBackground();
    void removeBackground();
    void finishOpening(quint64 generation);
    void finishClosing(quint64 generation);

    QPointer<kit::ViewController> containerViewController_;
    AKLookupsDelegate *delegate_ = nullptr;
    QPointer<kit::View> contentView_;
    QPointer<kit::View> maskingView_;
    QPointer<kit::View> dimmingOverlayView_;
    kit::TapGestureRecognizer *tap_ = nullptr; // owned by the overlay
    double topMargin_ = 0;
    double bottomMargin_ = 0;
    bool shown_ = false;
    // Each opening and closing takes a new number; the end of an older one does nothing, so a list
    // opened again during its closing fade stays.
    quint64 generation_ = 0;
};
