#pragma once

#include "kit/controls/Slider.h"

#include <QList>
#include <memory>

namespace kit {
class ValueTween;
class Label;
}

// The lessons slider of the brain-map section: the thumb stands at the learner's overall course
// progress in the target language, with "0%" and "100%" at the ends and the value as a percentage
// travelling under the thumb. Dragging it forward previews more progress; the brain map listens.
class ProgressSlider : public kit::Slider
{
    Q_OBJECT
public:
    static constexpr double kMoveDuration = 0.6;
    static constexpr double kLabelFadeDuration = 0.15;

    explicit ProgressSlider(const QRectF &frame = QRectF());
    ~ProgressSlider() override;

    float initialProgress() const { return initialProgress_; }
    void setInitialProgress(float progress) { initialProgress_ = progress; }
    kit::Label *labelStartPercent() const { return labelStartPercent_; }
    kit::Label *labelCurrentPercent() const { return labelCurrentPercent_; }
    kit::Label *labelEndPercent() const { return labelEndPercent_; }
    // Start, current, end.
    const QList<kit::Label *> &percentLabels() const { return percentLabels_; }
    float currentLessonsCompletedCount() const { return currentLessonsCompletedCount_; }
    void setCurrentLessonsCompletedCount(float count) { currentLessonsCompletedCount_ = count; }
    float totalLessonsCount() const { return totalLessonsCount_; }
    void setTotalLessonsCount(float count) { totalLessonsCount_ = count; }

    // The height of the percentages below the slider, which its host leaves free.
    static double percentLabelHeight();
    // Places the labels below the slider once the thumb picture and the frame are set.
    void load();
    // Computes the recorded progress (any thread); the value and labels follow on the main queue.
    void updateInitialProgress();
    // The weighted share of the current target language's content the learner has completed:
    // tutorial intro, every category in list order, daily and weekly lessons. Any thread.
    static float computeRecordedProgress();
    float getInitialProgress() const { return initialProgress_; }
    void animateFromZeroToInitialProgress();
    void animateFromCurrentToInitialProgress();
    void setProgressAnimated(float progress);
    void animateToProgress(float progress);
    void resetView();
    void updateCurrentPercentLabel();
    QString getSliderPercent() const;
    double getSliderLeftPosition() const;

    QRectF trackRectForBounds(const QRectF &bounds) const override;

    void onSliderChanged();
    void onSliderTouchDown();

private:
    void initViews();
    void moveLabelWithThumb();

    float initialProgress_ = 0;
    float currentLessonsCompletedCount_ = 0;
    float totalLessonsCount_ = 0;
    kit::Label *labelStartPercent_ = nullptr;
    kit::Label *labelCurrentPercent_ = nullptr;
    kit::Label *labelEndPercent_ = nullptr;
    QList<kit::Label *> percentLabels_;
    std::unique_ptr<kit::ValueTween> move_;
};
