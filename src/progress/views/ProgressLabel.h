#pragma once

#include "kit/controls/CircularProgressLabel.h"
#include "progress/views/ProgressSlider.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <functional>

class ProgressSlider;

// One ring with a figure in its middle: minutes, words or phrases learned in a target language
// (types 0, 1, 2), the recorded lines of a conversation (3) or a fixed value (4). In delta mode the
// text counts up the last unit's gain as the ring fills, with the recorded total below it.
class ProgressLabel : public kit::CircularProgressLabel
{
    Q_OBJECT
public:
    static constexpr double kAnimationDuration = 0.6;
    static constexpr float kMaximumSeconds = 144000;
    static constexpr float kMaximumWords = 2800;
    static constexpr float kMaximumPhrases = 2200;

    explicit ProgressLabel(const QRectF &frame = QRectF());
    ~ProgressLabel() override;

    int type() const { return type_; }
    // Configures the ring for the figure and reads it; set everything else first.
    void setType(int type);
    int language() const { return language_; }
    void setLanguage(int language) { language_ = language; }
    int learningUnitId() const { return learningUnitId_; }
    void setLearningUnitId(int id) { learningUnitId_ = id; }
    ProgressSlider *progressSlider() const { return progressSlider_; }
    void setProgressSlider(ProgressSlider *slider) { progressSlider_ = slider; }
    float staticValue() const { return staticValue_; }
    void setStaticValue(float value) { staticValue_ = value; }
    QColor staticProgressColor() const { return staticProgressColor_; }
    void setStaticProgressColor(const QColor &colour) { staticProgressColor_ = colour; }
    QColor staticProgressBackgroundColor() const { return staticProgressBackgroundColor_; }
    void setStaticProgressBackgroundColor(const QColor &colour) { staticProgressBackgroundColor_ = colour; }
    bool shouldShowDelta() const { return shouldShowDelta_; }
    void setShouldShowDelta(bool show) { shouldShowDelta_ = show; }
    float deltaValue() const { return deltaValue_; }
    void setDeltaValue(float value) { deltaValue_ = value; }
    float totalValue() const { return totalValue_; }
    void setTotalValue(float value) { totalValue_ = value; }
    float initialValue() const { return initialValue_; }
    float maximumValue() const { return maximumValue_; }
    QFont valueFont() const { return valueFont_; }
    QFont unitFont() const { return unitFont_; }
    QFont deltaTotalValueFont() const { return deltaTotalValueFont_; }
    QColor progressTextColor() const { return progressTextColor_; }

    // Reads the type's figure; a figure above the maximum raises the maximum (a full ring).
    // May run off the main thread: it sets only the figure and the maximum.
    void updateInitialValue();
    float getInitialProgress() const;
    float getProgressValue() const;
    void animateFromZeroToInitialProgress();
    void animateFromCurrentToInitialProgress(std::function<void()> completion = {});
    void setToInitialProgress();
    void resetProgress();
    // Clamped to 0..1, animated over 0.6 s; the completion runs 0.6 s after the call.
    void setProgressAnimated(float progress, std::function<void()> completion = {});
    // Projects the ring for the slider's dragged value (see projectedProgress).
    void updateProgress();

    // The ring's progress for slider value s with recorded slider progress s0: the part of the way
    // from s0 to the end the slider has come, applied between the recorded figure and the maximum.
    // With s0 = 1 (nothing left to do) the ring shows the recorded figure.
    static float projectedProgress(float s, float s0, float initialValue, float maximumValue);

    // The three parts of the ring's text for the drawn progress (total empty outside delta mode).
    struct Text
    {
        QString value;
        QString unit;
        QString total;
    };
    Text currentText() const;

private:
    void applyText();

    int type_ = -1;
    int language_ = 0;
    int learningUnitId_ = 0;
    QPointer<ProgressSlider> progressSlider_;
    float staticValue_ = 0;
    QColor staticProgressColor_;
    QColor staticProgressBackgroundColor_;
    bool shouldShowDelta_ = false;
    float deltaValue_ = 0;
    float totalValue_ = 0;
    float initialValue_ = 0;
    float maximumValue_ = 0;
    QFont valueFont_;
    QFont unitFont_;
    QFont deltaTotalValueFont_;
    QColor progressTextColor_ = Qt::white;
};
