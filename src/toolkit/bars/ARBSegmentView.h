#pragma once

#include "kit/text/AttributedString.h"
#include "kit/views/View.h"

#include <QColor>
#include <QPointer>
#include <vector>

namespace kit {
class Button;
}
class ARBSegmentButton;
class ARBSegmentButtonDelegate;

// A three-step bar for a form filled in stage by stage: numbered discs on a pipe, a green fill
// that grows from step to step as stages are completed, and a white ring round the selected step.
// Completed steps can be tapped to go back to them. The owner makes it with its frame, then calls
// initWithFrame to build it. Main thread only.
class ARBSegmentView : public kit::View
{
    Q_OBJECT
public:
    static constexpr int kStepCount = 3;

    explicit ARBSegmentView(const QRectF &frame = QRectF());
    ~ARBSegmentView() override;

    // Builds the bar in `frame`: pipe, fill `completeLineHeight` high, three steps (whatever
    // `segmentCount` is; the count only bounds completeStepAtIndex), the first complete and selected.
    void initWithFrame(const QRectF &frame, int segmentCount, double completeLineHeight);

    // Grows the fill to step `index` over 1 s, then colours and selects it; a step already complete
    // is only selected.
    void completeStepAtIndex(int index);
    // Moves the ring to step `index` (0.2 s).
    void updateSelectedStepIndex(int index);
    // Colours step `index` as complete, enables it and selects it (0.2 s).
    void completeButtonAtIndex(int index);
    // Back to the state right after initWithFrame.
    void reset();
    // The action of every step button.
    void onButtonTap(kit::Button *sender);

    // Builders used by initWithFrame.
    ARBSegmentButton *makeButtonWithCenter(const QPointF &center, const QString &text);
    kit::Button *makeButtonBehindWithCenter(const QPointF &center);
    static kit::AttributedString makeButtonAttributedString(const QString &text);

    ARBSegmentButtonDelegate *delegate() const { return delegate_; }
    // Not owned; the owner clears it before it goes away.
    void setDelegate(ARBSegmentButtonDelegate *delegate) { delegate_ = delegate; }
    kit::View *viewSegment() const { return viewSegment_; }
    kit::View *viewPipeFill() const { return viewPipeFill_; }
    QColor colorPipeComplete() const { return colorPipeComplete_; }
    void setColorPipeComplete(const QColor &colour) { colorPipeComplete_ = colour; }
    QColor colorButtonEmpty() const { return colorButtonEmpty_; }
    void setColorButtonEmpty(const QColor &colour) { colorButtonEmpty_ = colour; }
    QColor colorButtonComplete() const { return colorButtonComplete_; }
    void setColorButtonComplete(const QColor &colour) { colorButtonComplete_ = colour; }
    // Kept for owners; the bar's drawing does not use the two border colours.
    QColor colorButtonBorderSelected() const { return colorButtonBorderSelected_; }
    void setColorButtonBorderSelected(const QColor &colour) { colorButtonBorderSelected_ = colour; }
    QColor colorButtonBorderUnselected() const { return colorButtonBorderUnselected_; }
    void setColorButtonBorderUnselected(const QColor &colour) { colorButtonBorderUnselected_ = colour; }
    double pipeCompleteHeight() const { return pipeCompleteHeight_; }
    void setPipeCompleteHeight(double height) { pipeCompleteHeight_ = height; }
    int numberOfSegments() const { return numberOfSegments_; }
    void setNumberOfSegments(int count) { numberOfSegments_ = count; }
    double stepButtonSize() const { return stepButtonSize_; }
    void setStepButtonSize(double size) { stepButtonSize_ = size; }
    const std::vector<ARBSegmentButton *> &stepButtons() const { return stepButtons_; }
    const std::vector<kit::Button *> &stepButtonsBehind() const { return stepButtonsBehind_; }
    int currentStepIndex() const { return currentStepIndex_; }
    void setCurrentStepIndex(int index) { currentStepIndex_ = index; }
    int currentSelectedStepIndex() const { return currentSelectedStepIndex_; }
    void setCurrentSelectedStepIndex(int index) { currentSelectedStepIndex_ = index; }

private:
    bool isStep(int index) const { return index >= 0 && index < int(stepButtons_.size()); }

    ARBSegmentButtonDelegate *delegate_ = nullptr;
    kit::View *viewSegment_ = nullptr;
    kit::View *viewPipeFill_ = nullptr;
    QColor colorPipeComplete_;
    QColor colorButtonEmpty_;
    QColor colorButtonComplete_;
    QColor colorButtonBorderSelected_;
    QColor colorButtonBorderUnselected_;
    double pipeCompleteHeight_ = 0;
    int numberOfSegments_ = 0;
    double stepButtonSize_ = 0;
    std::vector<ARBSegmentButton *> stepButtons_;
    std::vector<kit::Button *> stepButtonsBehind_;
    int currentStepIndex_ = 0;
    int currentSelectedStepIndex_ = 0;
    quint64 generation_ = 0; // bumped by reset, so growths started before it do not complete a step
};
