#pragma once

#include "kit/controls/Control.h"

#include <memory>

class ToggleButtonDataSource;
class ToggleButtonPartView;

// A control of two round parts that trade places when the owner calls toggle(): a large part in
// front on the left and a small, half-transparent part behind it on the right. Each touch that
// ends on it sends its touch-up-inside actions; the toggle never swaps by itself.
class ToggleButton : public kit::Control
{
    Q_OBJECT
public:
    // A toggle whose small side is 0 (nothing sets it in code): only useful for the large part.
    explicit ToggleButton(const QRectF &frame = QRectF());
    // A toggle as a screen's layout makes it: the small side is set before the set-up runs.
    ToggleButton(const QRectF &frame, double viewRightSize);

    // The geometry the leaderboard's toggle has on the running device class.
    static QRectF interfaceFrame();
    static double interfaceViewRightSize();
    // A toggle with that geometry.
    static ToggleButton *fromInterface();

    // Swaps the two parts (an animation of toggleDuration()).
    void toggle();
    // Asks the data source again for part 0 or 1 (any other number: nothing), at the side that
    // part has now.
    void updateToggleButtonPart(int part);
    // Sends the touch-up-inside actions.
    void handleTap();

    double toggleDuration() const { return toggleDuration_; }
    void setToggleDuration(double seconds);
    // Held strongly; asked at the next layout until the parts have their content.
    const std::shared_ptr<ToggleButtonDataSource> &dataSource() const { return dataSource_; }
    void setDataSource(std::shared_ptr<ToggleButtonDataSource> dataSource);

    bool callDataSource() const { return callDataSource_; }
    void setCallDataSource(bool call) { callDataSource_ = call; }
    ToggleButtonPartView *foregroundToggleButtonPartView() const { return foreground_; }
    void setForegroundToggleButtonPartView(ToggleButtonPartView *part) { foreground_ = part; }
    double viewRightSize() const { return viewRightSize_; }
    void setViewRightSize(double side) { viewRightSize_ = side; }
    ToggleButtonPartView *viewLeft() const { return viewLeft_; }
    ToggleButtonPartView *viewRight() const { return viewRight_; }
    double viewLeftSize() const { return viewLeftSize_; }
    void setViewLeftSize(double side) { viewLeftSize_ = side; }

    void layoutSubviews() override;
    void touchesEnded(kit::Touch &touch) override;

private:
    void setUp();

    bool callDataSource_ = true;
    double toggleDuration_ = 0.5;
    ToggleButtonPartView *foreground_ = nullptr;
    std::shared_ptr<ToggleButtonDataSource> dataSource_;
    double viewRightSize_ = 0;
    ToggleButtonPartView *viewLeft_ = nullptr;
    ToggleButtonPartView *viewRight_ = nullptr;
    double viewLeftSize_ = 0;
};
