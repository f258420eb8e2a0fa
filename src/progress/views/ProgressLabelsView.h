#pragma once

#include "kit/views/View.h"
#include "progress/views/SectionViewAnimating.h"

#include <QList>

namespace kit {
class ImageView;
}
class ProgressLabel;
class ProgressSlider;

// The three rings of one target language (minutes, words, phrases) beside its flag: a row of the
// statistics tab, the brain map's ring group, and the result screens' gains after a unit.
class ProgressLabelsView : public kit::View, public SectionViewAnimating
{
    Q_OBJECT
public:
    // A new group with its content laid out, as wide as `width` (0: the screen's width).
    static ProgressLabelsView *view(double width = 0);
    // The row height: 82 points on phones, 164 on pad.
    static double getSize();

    kit::View *viewContent() const { return viewContent_; }
    kit::ImageView *imageViewFlag() const { return imageViewFlag_; }
    ProgressLabel *progressLabelMinutes() const { return progressLabelMinutes_; }
    ProgressLabel *progressLabelWords() const { return progressLabelWords_; }
    ProgressLabel *progressLabelPhrases() const { return progressLabelPhrases_; }
    const QList<ProgressLabel *> &progressLabels() const { return progressLabels_; }

    int language() const { return language_; }
    void setLanguage(int language) { language_ = language; }
    ProgressSlider *progressSlider() const { return progressSlider_; }
    void setProgressSlider(ProgressSlider *slider) { progressSlider_ = slider; }
    bool flagImageHidden() const { return flagImageHidden_; }
    void setFlagImageHidden(bool hidden) { flagImageHidden_ = hidden; }
    bool shouldShowDelta() const { return shouldShowDelta_; }
    void setShouldShowDelta(bool show) { shouldShowDelta_ = show; }
    float deltaTimeSpent() const { return deltaTimeSpent_; }
    void setDeltaTimeSpent(float seconds) { deltaTimeSpent_ = seconds; }
    int deltaWordsCount() const { return deltaWordsCount_; }
    void setDeltaWordsCount(int count) { deltaWordsCount_ = count; }
    int totalWordsCount() const { return totalWordsCount_; }
    void setTotalWordsCount(int count) { totalWordsCount_ = count; }
    int deltaPhrasesCount() const { return deltaPhrasesCount_; }
    void setDeltaPhrasesCount(int count) { deltaPhrasesCount_ = count; }
    int totalPhrasesCount() const { return totalPhrasesCount_; }
    void setTotalPhrasesCount(int count) { totalPhrasesCount_ = count; }

    // Configures the flag and the rings from the settings above (types last: each reads its figure).
    void build();
    void startAnimation() override;

    void updateInitialValues();
    void animateFromZeroToInitialProgresses();
    void animateFromCurrentToInitialProgresses();
    void setToInitialProgresses();
    void resetProgresses();
    void updateProgresses();

private:
    explicit ProgressLabelsView(const QRectF &frame);
    void loadContent();

    kit::View *viewContent_ = nullptr;
    kit::ImageView *imageViewFlag_ = nullptr;
    ProgressLabel *progressLabelMinutes_ = nullptr;
    ProgressLabel *progressLabelWords_ = nullptr;
    ProgressLabel *progressLabelPhrases_ = nullptr;
    QList<ProgressLabel *> progressLabels_;
    int language_ = 0;
    ProgressSlider *progressSlider_ = nullptr;
    bool flagImageHidden_ = false;
    bool shouldShowDelta_ = false;
    float deltaTimeSpent_ = 0;
    int deltaWordsCount_ = 0;
    int totalWordsCount_ = 0;
    int deltaPhrasesCount_ = 0;
    int totalPhrasesCount_ = 0;
};
